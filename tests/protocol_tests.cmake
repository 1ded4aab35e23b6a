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

# Swap2 opening play: its pieces alone in each rule build, and end to end.
tarvex_add_rule_test(swap2_tests swap2_tests.cpp board_diagram.cpp)
tarvex_add_test(protocol_swap2_tests THREADED protocol_swap2_tests.cpp)

# Answer times as a manager sees them; run by hand (see bench/answer_times.cpp).
add_executable(answer_times ${PROJECT_SOURCE_DIR}/bench/answer_times.cpp)
target_link_libraries(answer_times PRIVATE tarvex_test_support)

# The protocol fuzzer, run by hand for long runs (see tests/fuzz/protocol_fuzzer.cpp); its
# own Renju Board judges forbidden cells. CI runs a short smoke against every program,
# for crashes, sanitizer reports, hangs and illegal moves; its answer-time allowance is
# wide, since the sanitizer builds and small CI machines run slower than their clocks.
add_executable(protocol_fuzzer ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/protocol_fuzzer.cpp)
target_link_libraries(protocol_fuzzer PRIVATE tarvex_engine_r tarvex_test_support)
add_dependencies(protocol_fuzzer tarvex)
add_test(NAME protocol_fuzzer_smoke
         COMMAND protocol_fuzzer --folder $<TARGET_FILE_DIR:tarvex_f> --program tarvex_f,tarvex_s,tarvex_r,tarvex
                 --seconds 20 --grace-ms 5000 --findings ${CMAKE_CURRENT_BINARY_DIR}/protocol_fuzzer_findings)
set_tests_properties(protocol_fuzzer_smoke PROPERTIES LABELS unit TIMEOUT 120)
