# The Board: data model and set-up, placing and taking back stones, position keys and
# the Renju forbidden-cell refinement.
list(APPEND TARVEX_CORE_SOURCES
  core/board/board_setup.cpp
  core/board/board_moves.cpp
  core/board/renju_forbidden.cpp
  core/board/zobrist.cpp)

# Benchmark of the Board's make and take-back, one program per rule build; run by hand.
find_package(benchmark QUIET)
if(benchmark_FOUND)
  foreach(letter IN ITEMS f s r)
    add_executable(board_bench_${letter} bench/board_bench.cpp)
    target_link_libraries(board_bench_${letter} PRIVATE tarvex_engine_${letter} benchmark::benchmark)
    tarvex_lto_program(board_bench_${letter})
  endforeach()
endif()
