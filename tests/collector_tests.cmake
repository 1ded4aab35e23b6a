# The move collectors in each rule build: forced, attack, quiet and three-defence moves in
# every colour form, and the bound of their lists.
tarvex_add_rule_test(collector_tests
  board_check.cpp
  collector_test_support.cpp
  collector_forced_tests.cpp
  collector_attack_quiet_tests.cpp
  collector_three_tests.cpp
  collector_list_tests.cpp)
