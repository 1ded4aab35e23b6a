# The search: root candidates, the searchers and their pool, the search stack, the
# histories and reduction tables, and the search parameters of the INFO key.
list(APPEND TARVEX_CORE_SOURCES
  core/search/root_candidates.cpp
  core/search/searcher.cpp
  core/search/searcher_pool.cpp
  core/search/search_history.cpp
  core/search/search_params.cpp)
