# The board commands, the INFO settings and the lead searcher's search driver, which
# places and answers the engine's move through the front end.
list(APPEND TARVEX_CORE_SOURCES
  core/search_driver.cpp
  frontend/board_commands.cpp
  frontend/info_settings.cpp)
