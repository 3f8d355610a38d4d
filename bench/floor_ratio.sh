#!/usr/bin/env bash
# One program start (clock seed 1, answered "y") against the draw-only floor,
# alternated so both see the same machine, five pairs by default; prints the
# median CPU times, their ratio, and the median of the ratios pair by pair
# (each start against the floor run right after it, which holds up better when
# the machine's speed changes between runs).
# Settings NAME=VALUE, anywhere among the arguments, run a start of those
# settings (`stackgep-lab settings` names them); the floor draws as many raw
# values as that start makes, which a first start, not timed, tells.
# STACKGEP_VECTORS chooses the start's vector path, as for every program.
# Both run on one processor (by default the one the script starts on, where
# taskset is installed): a machine's processors can differ in speed, and
# processes started one after another may take turns on them, which would put
# every start on one and every floor on the other. Last, the floor is checked
# against the same loop timed by stackgep_bench, where that is built.
# The floor's loop is the same instructions in every build, yet on an AMD Zen 3
# its time moved by up to 4% between builds of different commits (the loop at
# the same offset in its cache line, at another place in the binary). To
# compare two builds against one floor, FLOOR_FROM names the build folder
# whose floor both are timed against (by default the start's own).
# Usage: bench/floor_ratio.sh [build folder] [pairs] [processor] [NAME=VALUE...]
set -euo pipefail
source "$(dirname "$0")/timing.sh"
split_arguments "$@"
build=${positional[0]:-build}
pairs=${positional[1]:-5}
pin=()
if command -v taskset >/dev/null; then
  cpu=${positional[2]:-$(awk '{print $39}' /proc/self/stat)}
  pin=(taskset -c "$cpu")
  echo "on processor $cpu"
fi
floor_build=${FLOOR_FROM:-$build}
echo "vector path: ${STACKGEP_VECTORS:-the widest the processor has}"
echo "floor from: $floor_build"
echo "settings: ${settings[*]:-classic}"
# The start's last field is the raw draws it made.
draws=$("$build"/bench/stackgep-start --seed 1 "${settings[@]}" | awk '{print $(NF - 1)}')
echo "draws of the start: $draws"
start=()
floor=()
paired=()
for _ in $(seq "$pairs"); do
  s=$("${pin[@]}" "$build"/bench/stackgep-start --seed 1 "${settings[@]}" | awk '{print $1}')
  f=$("${pin[@]}" "$floor_build"/bench/stackgep-start --floor "$draws" | awk '{print $1}')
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
# 1.4 times too high): the same loop in stackgep_bench, the classic start's
# 11,378,832 draws, is timed as a check, scaled to this start's draws.
if [ -x "$floor_build"/bench/stackgep_bench ]; then
  check=$("${pin[@]}" "$floor_build"/bench/stackgep_bench --benchmark_filter='^draw_floor$' \
    --benchmark_format=csv 2>/dev/null | awk -F, -v d="$draws" '/^"draw_floor"/ { printf "%.2f", $4 * d / 11378832 }')
  echo "draw_floor in stackgep_bench, for $draws draws: $check ms"
  awk -v f="$f" -v c="$check" 'BEGIN { if (c > 0 && (f > 1.15 * c || f < c / 1.15)) exit 1 }' ||
    echo "warning: the two floors differ by more than 15%; look at how each loop was compiled"
fi
