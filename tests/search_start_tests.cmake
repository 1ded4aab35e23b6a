# Starting and running searches: the texts the search reports in, the time plan and
# limit polling, the root candidates of a search start, and iterative deepening.
tarvex_add_rule_test(search_text_tests search_text_tests.cpp)
tarvex_add_rule_test(time_budget_tests time_budget_tests.cpp)
tarvex_add_rule_test(search_start_tests THREADED search_start_tests.cpp)
tarvex_add_rule_test(iterative_deepening_tests iterative_deepening_tests.cpp)
