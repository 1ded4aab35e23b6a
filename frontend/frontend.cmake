# The board commands, the INFO settings, swap2 opening play and the lead searcher's
# search driver, which places and answers the engine's move through the front end.
list(APPEND TARVEX_CORE_SOURCES
  core/search_driver.cpp
  frontend/board_commands.cpp
  frontend/info_settings.cpp
  frontend/swap2.cpp
  frontend/swap2_balancing.cpp)
