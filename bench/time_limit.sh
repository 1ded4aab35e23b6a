#!/usr/bin/env bash
# How long the engine takes to answer a move under a turn time limit. For each rule
# build and each limit it sets up a few positions with BOARD, times each answer from the
# DONE line to the move reply, and prints the longest answer beside the limit.
#
#   bench/time_limit.sh [build folder] [limits in ms...]
#
# Run it on an otherwise idle machine: the figures are wall-clock times.
set -euo pipefail

build=${1:-build}
shift || true
limits=("$@")
[ ${#limits[@]} -gt 0 ] || limits=(100 500 2000)

# Open positions as BOARD lines (x,y,who: 1 the engine, 2 the opponent), in which no
# quick proof ends the search before its time does.
positions=(
  "7,7,1"
  "7,7,2 8,8,1"
  "7,7,2 8,8,1 8,6,2"
  "7,7,1 8,8,2 6,8,1 8,6,2"
)

now_ms() { echo $(( $(date +%s%N) / 1000000 )); }

run_build() {
  local rule=$1 limit=$2 engine=$build/tarvex_$1
  local workdir
  workdir=$(mktemp -d)
  coproc ENGINE { cd "$workdir" && exec "$OLDPWD/$engine" HASH_SIZE 65536; }
  local longest=0 line
  echo "START 15" >&"${ENGINE[1]}"
  read -r -t 10 line <&"${ENGINE[0]}"
  printf '%s\n' "INFO TIMEOUT_MATCH 100000000" "INFO TIME_LEFT 100000000" "INFO TIMEOUT_TURN $limit" >&"${ENGINE[1]}"
  for position in "${positions[@]}"; do
    echo "BOARD" >&"${ENGINE[1]}"
    for stone in $position; do echo "$stone" >&"${ENGINE[1]}"; done
    local start
    start=$(now_ms)
    echo "DONE" >&"${ENGINE[1]}"
    while read -r -t $(( limit / 1000 + 10 )) line <&"${ENGINE[0]}"; do
      line=${line%$'\r'}
      [[ $line =~ ^[0-9]+,[0-9]+$ ]] && break
    done
    local took=$(( $(now_ms) - start ))
    [ "$took" -gt "$longest" ] && longest=$took
  done
  echo "END" >&"${ENGINE[1]}"
  wait "$ENGINE_PID" 2>/dev/null || true
  rm -rf "$workdir"
  printf '%-8s limit %6d ms   longest answer %6d ms   over the limit %+6d ms\n' "tarvex_$rule" "$limit" "$longest" \
    $(( longest - limit ))
}

for rule in f s r; do
  for limit in "${limits[@]}"; do run_build "$rule" "$limit"; done
done
