# The built-in benchmark: its position texts, and whole runs that check the search's
# node totals against the recorded signatures. The runs are skipped under the
# sanitizers and in unoptimised builds, where they would be slow and their speed
# meaningless.
tarvex_add_engine_test(benchmark_tests benchmark_tests.cpp)
if(TARVEX_SANITIZE STREQUAL "" AND NOT CMAKE_BUILD_TYPE STREQUAL "Debug")
  target_compile_definitions(benchmark_tests PRIVATE TARVEX_BENCHMARK_RUNS)
endif()
