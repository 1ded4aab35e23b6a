# The move collectors: forced, attack, quiet and (Renju) three-defence moves of the side
# to move, written into a caller's move list.
list(APPEND TARVEX_CORE_SOURCES
  core/move_collectors_writer.cpp
  core/move_collectors_forced.cpp
  core/move_collectors_attack.cpp
  core/move_collectors_quiet.cpp
  core/move_collectors_three.cpp)
