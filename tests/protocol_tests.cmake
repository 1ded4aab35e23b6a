# The protocol end to end on the real engine programs: the board and search commands,
# the simple commands and INFO settings, and complete self-play games; and the lead
# searcher's score-change messages, which need no engine program.
tarvex_add_test(protocol_board_tests THREADED protocol_board_tests.cpp)
tarvex_add_test(protocol_settings_tests THREADED protocol_settings_tests.cpp)
tarvex_add_test(protocol_robustness_tests THREADED protocol_robustness_tests.cpp)
tarvex_add_engine_test(protocol_score_change_tests protocol_score_change_tests.cpp)

tarvex_add_test(self_play_tests THREADED self_play_tests.cpp ${PROJECT_SOURCE_DIR}/bench/self_play_game.cpp)
target_include_directories(self_play_tests PRIVATE ${PROJECT_SOURCE_DIR})

# The self-play bench shares the tests' game driver; run by hand (see bench/self_play.cpp).
add_executable(self_play ${PROJECT_SOURCE_DIR}/bench/self_play.cpp ${PROJECT_SOURCE_DIR}/bench/self_play_game.cpp)
target_include_directories(self_play PRIVATE ${PROJECT_SOURCE_DIR})
target_link_libraries(self_play PRIVATE tarvex_test_support)

