# The tree search in each rule build: the move selector of its nodes, and the alpha-beta
# and tactic searches on positions with known results.
tarvex_add_rule_test(move_selector_tests board_check.cpp board_diagram.cpp move_selector_tests.cpp)
tarvex_add_rule_test(alpha_beta_tests board_check.cpp board_diagram.cpp alpha_beta_tests.cpp)
