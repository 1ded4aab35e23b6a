#!/usr/bin/env bash
# How long the engine takes to answer SWAP2BOARD under a turn time limit on 15 x 15.
# For each rule build and each limit it sends a set of swap2 positions (no stone, three
# stones, five stones), each on a fresh board, times each answer from the DONE line to
# the answer line, and prints the longest answer beside the limit, then the longest for
# each stone count.
#
#   bench/swap2_time.sh [build folder] [rounds] [limits in ms...]
#
# Each engine first answers one untimed five-stone position, so that the figures show
# the swap2 answers rather than the cost of a process's first search; set COLD=1 to
# time from a fresh process instead.
#
# Run it on an otherwise idle machine: the figures are wall-clock times.
set -euo pipefail

build=${1:-build}
rounds=${2:-3}
shift 2 || shift $# || true
limits=("$@")
[ ${#limits[@]} -gt 0 ] || limits=(1000 5000)

# Stones as x,y lines in the order played: black, white, black, white, black.
positions=(
  ""
  "7,7 8,8 7,9"
  "7,7 7,8 6,9"
  "6,6 7,7 8,6"
  "3,3 4,4 3,4"
  "7,7 12,12 8,7"
  "7,7 8,8 7,9 6,8 9,9"
  "7,7 7,8 8,9 6,6 5,5"
)

now_ms() { echo $(( $(date +%s%N) / 1000000 )); }

# An answer: "SWAP", one move, two stones or the three stones of an opening.
is_answer() { [[ $1 =~ ^(SWAP|[0-9]+,[0-9]+( [0-9]+,[0-9]+){0,2})$ ]]; }

run_build() {
  local rule=$1 limit=$2 engine=$build/tarvex_$1
  local workdir
  workdir=$(mktemp -d)
  coproc ENGINE { cd "$workdir" && exec "$OLDPWD/$engine" HASH_SIZE 65536; }
  local longest=0 longest_case="" line
  local -A longest_by_count=([0]=0 [3]=0 [5]=0)
  printf '%s\n' "INFO TIMEOUT_MATCH 100000000" "INFO TIME_LEFT 100000000" "INFO TIMEOUT_TURN $limit" >&"${ENGINE[1]}"
  if [ "${COLD:-0}" != 1 ]; then
    printf '%s\n' "START 15" SWAP2BOARD 7,7 8,8 7,9 6,8 9,9 DONE >&"${ENGINE[1]}"
    while read -r -t $(( limit / 1000 + 10 )) line <&"${ENGINE[0]}"; do
      line=${line%$'\r'}
      is_answer "$line" && break
    done
  fi
  for (( round = 0; round < rounds; ++round )); do
    for position in "${positions[@]}"; do
      echo "START 15" >&"${ENGINE[1]}"
      read -r -t 10 line <&"${ENGINE[0]}"
      echo "SWAP2BOARD" >&"${ENGINE[1]}"
      for stone in $position; do echo "$stone" >&"${ENGINE[1]}"; done
      local start answer=""
      start=$(now_ms)
      echo "DONE" >&"${ENGINE[1]}"
      while read -r -t $(( limit / 1000 + 10 )) line <&"${ENGINE[0]}"; do
        line=${line%$'\r'}
        if is_answer "$line"; then answer=$line; break; fi
      done
      local took=$(( $(now_ms) - start ))
      local -a stones=($position)
      local count=${#stones[@]}
      [ "$took" -gt "${longest_by_count[$count]}" ] && longest_by_count[$count]=$took
      if [ "$took" -gt "$longest" ]; then longest=$took; longest_case="[${position:-no stone}] -> ${answer:-none}"; fi
    done
  done
  echo "END" >&"${ENGINE[1]}"
  wait "$ENGINE_PID" 2>/dev/null || true
  rm -rf "$workdir"
  printf '%-8s limit %6d ms   longest answer %6d ms   over the limit %+6d ms   %s\n' "tarvex_$rule" "$limit" \
    "$longest" $(( longest - limit )) "$longest_case"
  printf '%-8s   by stone count: 0 -> %d ms, 3 -> %d ms, 5 -> %d ms\n' "" "${longest_by_count[0]}" \
    "${longest_by_count[3]}" "${longest_by_count[5]}"
}

for rule in f s r; do
  for limit in "${limits[@]}"; do run_build "$rule" "$limit"; done
done
