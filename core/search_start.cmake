# Starting and running a search: the limits and the time plan, the search start with its
# root candidates, iterative deepening, and the move, score and search-info texts the
# search reports in.
list(APPEND TARVEX_CORE_SOURCES
  core/search/search_limits.cpp
  core/search/time_budget.cpp
  core/search/search_start.cpp
  core/search/iterative_deepening.cpp
  core/search/move_text.cpp)
