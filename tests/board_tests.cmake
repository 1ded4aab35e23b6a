# The Board: set-up, moves, randomised consistency, and (Renju build) forbidden cells.
# board_check and board_diagram are helpers later test groups can reuse.
tarvex_add_rule_test(board_tests
  board_check.cpp
  board_diagram.cpp
  board_setup_tests.cpp
  board_move_tests.cpp
  board_random_tests.cpp)
target_sources(board_tests_r PRIVATE renju_forbidden_tests.cpp)
