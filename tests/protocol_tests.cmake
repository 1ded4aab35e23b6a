# The protocol end to end on the real engine programs: the board and search commands,
# the simple commands and INFO settings, and complete self-play games; and the lead
# searcher's score-change messages, which need no engine program.
tarvex_add_test(protocol_board_tests THREADED protocol_board_tests.cpp)
tarvex_add_test(protocol_settings_tests THREADED protocol_settings_tests.cpp)
tarvex_add_engine_test(protocol_score_change_tests protocol_score_change_tests.cpp)

tarvex_add_test(self_play_tests THREADED self_play_tests.cpp ${PROJECT_SOURCE_DIR}/bench/self_play_game.cpp)
target_include_directories(self_play_tests PRIVATE ${PROJECT_SOURCE_DIR})

# The self-play bench shares the tests' game driver; run by hand (see bench/self_play.cpp).
add_executable(self_play ${PROJECT_SOURCE_DIR}/bench/self_play.cpp ${PROJECT_SOURCE_DIR}/bench/self_play_game.cpp)
target_include_directories(self_play PRIVATE ${PROJECT_SOURCE_DIR})
target_link_libraries(self_play PRIVATE tarvex_test_support)

# Swap2 opening play: its pieces alone in each rule build, and end to end.
tarvex_add_rule_test(swap2_tests swap2_tests.cpp board_diagram.cpp)
tarvex_add_test(protocol_swap2_tests THREADED protocol_swap2_tests.cpp)

# Answer times as a manager sees them; run by hand (see bench/answer_times.cpp).
add_executable(answer_times ${PROJECT_SOURCE_DIR}/bench/answer_times.cpp)
target_link_libraries(answer_times PRIVATE tarvex_test_support)
