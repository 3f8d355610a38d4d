#!/usr/bin/env bash
# One program start (clock seed 1, answered "y") against the draw-only floor,
# alternated so both see the same machine, five pairs by default; prints the
# median CPU times, their ratio, and the median of the ratios pair by pair
# (each start against the floor run right after it, which holds up better when
# the machine's speed changes between runs).
# Both run on one processor (by default the one the script starts on, where
# taskset is installed): a machine's processors can differ in speed, and
# processes started one after another may take turns on them, which would put
# every start on one and every floor on the other. Last, the floor is checked
# against the same loop timed by stackgep_bench, where that is built.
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
# The floor is a plain loop, and how the compiler builds it decides its cost
# (it once made the modulo a hardware division, which made the floor about
# 1.4 times too high): the same loop in stackgep_bench is timed as a check.
if [ -x "$build"/bench/stackgep_bench ]; then
  check=$("${pin[@]}" "$build"/bench/stackgep_bench --benchmark_filter='^draw_floor$' \
    --benchmark_format=csv 2>/dev/null | awk -F, '/^"draw_floor"/ { print $4 }')
  echo "draw_floor in stackgep_bench: $check ms"
  awk -v f="$f" -v c="$check" 'BEGIN { if (c > 0 && (f > 1.15 * c || f < c / 1.15)) exit 1 }' ||
    echo "warning: the two floors differ by more than 15%; look at how each loop was compiled"
fi
