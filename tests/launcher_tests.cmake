# The launcher's tests. End to end they run the launcher with a stand-in engine that
# records its arguments and input; the engine tests run it with the real engines.
add_executable(launcher_fake_engine launcher_fake_engine.cpp)

tarvex_add_test(launcher_tests THREADED launcher_tests.cpp)
target_compile_definitions(launcher_tests PRIVATE
  TARVEX_LAUNCHER="$<TARGET_FILE:tarvex>"
  TARVEX_FAKE_ENGINE="$<TARGET_FILE:launcher_fake_engine>")
add_dependencies(launcher_tests tarvex launcher_fake_engine)

tarvex_add_test(launcher_engine_tests THREADED launcher_engine_tests.cpp)
target_compile_definitions(launcher_engine_tests PRIVATE TARVEX_LAUNCHER="$<TARGET_FILE:tarvex>")
add_dependencies(launcher_engine_tests tarvex)

tarvex_add_test(launcher_path_tests launcher_path_tests.cpp)
target_link_libraries(launcher_path_tests PRIVATE tarvex_launcher)
