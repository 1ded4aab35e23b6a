#!/usr/bin/env bash
# Answer times of the engine programs as a manager sees them, on a fresh process per run:
# start to the first reply, the board commands, "BEGIN" on an empty board, and the first
# and tenth move at turn limits of 50, 100, 300 and 1000 ms on 15x15, 20x20 and 12x18,
# with the default hash and with HASH_SIZE 1024. Prints the longest answer of the runs
# (20 each unless told otherwise; see bench/answer_times.cpp for the options).
#
#   bench/answer_times.sh [build folder] [engine folder] [options...]
#
# The helper comes from the build folder (target answer_times); the engine programs from
# the engine folder, the build folder when not given, so that another build (an older
# commit, say) can be measured with the same helper. Run it by hand on an otherwise idle
# machine: the figures are wall-clock times.
set -euo pipefail

build=${1:-build}
engines=${2:-$build}
shift $(( $# < 2 ? $# : 2 ))
exec "$build/answer_times" --engine-dir "$engines" "$@"
