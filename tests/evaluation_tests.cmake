# Judging positions without a search, in each rule build: the threat outcome, the
# must-defend and forbidden-trap tests, and the static score.
tarvex_add_rule_test(evaluation_tests
  board_check.cpp
  board_diagram.cpp
  threat_outcome_tests.cpp
  must_defend_tests.cpp
  static_score_tests.cpp)
