# Starting and running a search: the limits and the time plan, the search start with its
# root candidates, iterative deepening, and the move, score and search-info texts the
# search reports in.
list(APPEND TARVEX_CORE_SOURCES
  core/search_limits.cpp
  core/time_budget.cpp
  core/search_start.cpp
  core/iterative_deepening.cpp
  frontend/move_text.cpp)
