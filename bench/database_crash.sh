#!/usr/bin/env bash
# Kills the engine (SIGKILL) at random instants while it saves a database of 100,000
# records, until that many kills (default 200) have struck a running engine, and checks
# after every session that the database path (or, were it missing, its ".bak") holds a
# whole file with either the old records or the old and the learned ones. Run by hand,
# not in CI:
#   bench/database_crash.sh [build folder, default build] [kills, default 200]
set -euo pipefail
build=$(realpath "${1:-build}")
kills=${2:-200}
engine=$build/tarvex_f
tool=$build/database_tool
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
"$tool" make old.db 100000

# Starts the engine on a fresh copy of old.db, lets one search learn, sends END (the
# save), waits $1 seconds and kills it; prints the engine's exit status. With "wait"
# instead, prints the nanoseconds from END to the engine's exit.
run_once() {
  cp old.db db
  rm -f db.bak db.tmp
  coproc ENGINE { exec "$engine" HASH_SIZE 1024 DATABASE db 2>/dev/null; }
  local pid=$ENGINE_PID in=${ENGINE[1]} out=${ENGINE[0]} line
  printf 'START 15\nINFO USEDATABASE 1\nBEGIN\n' >&"$in"
  while read -r line <&"$out"; do [[ $line == 7,7 ]] && break; done
  local ended
  ended=$(date +%s%N)
  printf 'END\n' >&"$in"
  if [[ $1 == wait ]]; then
    wait "$pid" || true
    echo $(( $(date +%s%N) - ended ))
    return
  fi
  sleep "$1"
  kill -9 "$pid" 2>/dev/null || true
  wait "$pid" && echo 0 || echo $?
}

# How long the end with its save takes here: the kills fall anywhere in that time.
save_ns=$(run_once wait)
[[ $("$tool" check db old.db) == new ]]
echo "END to exit, with the save: $((save_ns / 1000000)) ms"

sessions=0 killed=0 whole=0 old=0 new=0 broken=0
for ((i = 0; killed < kills; i++)); do
  sessions=$((sessions + 1))
  delay=$(awk -v r="$RANDOM" -v ns="$save_ns" 'BEGIN { printf "%.4f", r / 32767 * ns / 1e9 }')
  status=$(run_once "$delay")
  [[ $status == 137 ]] && killed=$((killed + 1))
  file=db
  [[ -e db ]] || file=db.bak
  if result=$("$tool" check "$file" old.db); then
    whole=$((whole + 1))
    [[ $result == old ]] && old=$((old + 1)) || new=$((new + 1))
  else
    broken=$((broken + 1))
    echo "kill $i after ${delay}s: $file is $result"
  fi
done
echo "sessions: $sessions, killed while running: $killed"
echo "whole files after the sessions: $whole (old records: $old, new records: $new), broken: $broken"
[[ $broken -eq 0 ]]
