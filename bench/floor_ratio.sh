#!/usr/bin/env bash
# One program start (clock seed 1, answered "y") against the draw-only floor,
# alternated so both see the same machine, five pairs by default; prints the
# median CPU times, their ratio, and the median of the ratios pair by pair
# (each start against the floor run right after it, which holds up better when
# the machine's speed changes between runs).
# Both run on one processor (by default the one the script starts on, where
# taskset is installed): a machine's processors can differ in speed, and
# processes started one after another may take turns on them, which would put
# every start on one and every floor on the other.
# Usage: bench/floor_ratio.sh [build folder] [pairs] [processor]
set -euo pipefail
source "$(dirname "$0")/timing.sh"
build=${1:-build}
pairs=${2:-5}
pin=()
if command -v taskset >/dev/null; then
  cpu=${3:-$(awk '{print $39}' /proc/self/stat)}
  pin=(taskset -c "$cpu")
  echo "on processor $cpu"
fi
start=()
floor=()
paired=()
for _ in $(seq "$pairs"); do
  s=$("${pin[@]}" "$build"/bench/stackgep-start --seed 1 | awk '{print $1}')
  f=$("${pin[@]}" "$build"/bench/stackgep-start --floor 11378832 | awk '{print $1}')
  start+=("$s")
  floor+=("$f")
  paired+=("$(awk -v s="$s" -v f="$f" 'BEGIN { printf "%.3f", s / f }')")
done
s=$(median "${start[@]}")
f=$(median "${floor[@]}")
echo "program start: ${start[*]} ms, median $s ms"
echo "draw floor:    ${floor[*]} ms, median $f ms"
awk -v s="$s" -v f="$f" 'BEGIN { printf "ratio: %.2f\n", s / f }'
echo "paired ratios: ${paired[*]}, median $(median "${paired[@]}")"
