#!/usr/bin/env bash
# One program start (clock seed 1, answered "y") against the draw-only floor,
# alternated so both see the same machine, five of each; prints the median CPU
# times and their ratio. Usage: bench/floor_ratio.sh [build folder]
set -euo pipefail
build=${1:-build}
start=()
floor=()
for _ in 1 2 3 4 5; do
  start+=("$("$build"/bench/stackgep-start --seed 1 | awk '{print $1}')")
  floor+=("$("$build"/bench/stackgep-start --floor 11378832 | awk '{print $1}')")
done
median() { printf '%s\n' "$@" | sort -g | sed -n 3p; }
s=$(median "${start[@]}")
f=$(median "${floor[@]}")
echo "program start: ${start[*]} ms, median $s ms"
echo "draw floor:    ${floor[*]} ms, median $f ms"
awk -v s="$s" -v f="$f" 'BEGIN { printf "ratio: %.2f\n", s / f }'
