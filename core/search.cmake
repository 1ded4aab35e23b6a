# The search: root candidates, the searchers and their pool, the search stack, the
# histories and reduction tables, and the search parameters of the INFO key.
list(APPEND TARVEX_CORE_SOURCES
  core/root_candidates.cpp
  core/searcher.cpp
  core/searcher_pool.cpp
  core/search_history.cpp
  core/search_params.cpp)
