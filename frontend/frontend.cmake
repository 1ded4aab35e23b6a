# The board commands, the INFO settings, swap2 opening play, the position database and
# its commands, and the lead searcher's search driver, which places and answers the
# engine's move through the front end and lets the database learn from the search.
list(APPEND TARVEX_CORE_SOURCES
  core/search/search_driver.cpp
  frontend/board_commands.cpp
  frontend/database_commands.cpp
  core/database/position_database.cpp
  frontend/info_settings.cpp
  frontend/swap2.cpp
  frontend/swap2_balancing.cpp)

# The database's measuring tools, run by hand: the Google Benchmark of loading, looking
# up and saving, and the helper of bench/database_crash.sh.
add_executable(database_tool bench/database_tool.cpp bench/database_records.cpp)
target_link_libraries(database_tool PRIVATE tarvex_engine_f)
find_package(benchmark QUIET)
if(benchmark_FOUND)
  add_executable(database_bench bench/database_bench.cpp bench/database_records.cpp)
  target_link_libraries(database_bench PRIVATE tarvex_engine_f benchmark::benchmark)
endif()
