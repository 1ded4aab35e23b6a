# The move collectors: forced, attack, quiet and (Renju) three-defence moves of the side
# to move, written into a caller's move list.
list(APPEND TARVEX_CORE_SOURCES
  core/movegen/move_collectors_writer.cpp
  core/movegen/move_collectors_forced.cpp
  core/movegen/move_collectors_attack.cpp
  core/movegen/move_collectors_quiet.cpp
  core/movegen/move_collectors_three.cpp)
