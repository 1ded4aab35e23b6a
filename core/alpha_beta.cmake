# The tree search: the move selector, the alpha-beta search, and the leaf values and
# tactic search below its depth.
list(APPEND TARVEX_CORE_SOURCES
  core/movegen/move_selector.cpp
  core/search/alpha_beta.cpp
  core/search/tactic_search.cpp)

# Benchmark of fixed-depth searches, one program per rule build; run by hand.
find_package(benchmark QUIET)
if(benchmark_FOUND)
  foreach(letter IN ITEMS f s r)
    add_executable(search_bench_${letter} bench/search_bench.cpp)
    target_link_libraries(search_bench_${letter} PRIVATE tarvex_engine_${letter} benchmark::benchmark)
    tarvex_lto_program(search_bench_${letter})
  endforeach()
endif()
