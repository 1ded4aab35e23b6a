# Judging a position without a search: the threat outcome, the must-defend and Renju
# forbidden-trap tests, and the static score.
list(APPEND TARVEX_CORE_SOURCES
  core/eval/threat_outcome.cpp
  core/eval/static_score.cpp)
