# The search's building blocks: root candidates in each rule build; the searcher
# threads (also under ThreadSanitizer), the search stack, histories and reduction
# tables, and the search parameters, which do not depend on the rule.
tarvex_add_rule_test(root_candidate_tests board_check.cpp root_candidate_tests.cpp)
tarvex_add_engine_test(searcher_tests THREADED searcher_tests.cpp)
tarvex_add_engine_test(history_tests history_tests.cpp)
tarvex_add_engine_test(search_params_tests search_params_tests.cpp)
