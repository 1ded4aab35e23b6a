# The board commands, the INFO settings, the position database and its commands, and
# the lead searcher's search driver, which places and answers the engine's move through
# the front end and lets the database learn from the search.
list(APPEND TARVEX_CORE_SOURCES
  core/search_driver.cpp
  frontend/board_commands.cpp
  frontend/database_commands.cpp
  frontend/position_database.cpp
  frontend/info_settings.cpp)
