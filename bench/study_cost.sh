#!/usr/bin/env bash
# What a study costs beside the program starts it runs, and what a second
# thread gives. Alternated rounds on one processor (taskset):
#   starts:  bench/stackgep-start --seed S for S in the seeds, CPU times added
#   in one: bench/stackgep-start --seeds 1-N, the same starts in one process
#   study:   stackgep-lab study --seeds 1-N --jobs 1 (console only), CPU time
#   tables:  the same with --out (tables, records, summary and plot), CPU time
# then, on two processors, the wall time of the study with --jobs 1 and 2.
# Prints each round and the medians: the ratios study / starts, study / in
# one and tables / starts, and the throughput of two jobs over one.
# Usage: bench/study_cost.sh [build folder] [seeds per round] [rounds] [processor]
set -euo pipefail
source "$(dirname "$0")/timing.sh"
build=${1:-build}
seeds=${2:-40}
rounds=${3:-5}
cpu=${4:-$(awk '{print $39}' /proc/self/stat)}
lab=$build/stackgep-lab
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
pin=(taskset -c "$cpu")
wall_ms() {
  local from to
  from=$(date +%s%N)
  "$@" >/dev/null 2>&1
  to=$(date +%s%N)
  echo $(((to - from) / 1000000))
}
echo "on processor $cpu, seeds 1-$seeds, $rounds rounds"
study_ratios=()
single_ratios=()
table_ratios=()
for round in $(seq "$rounds"); do
  starts=0
  for seed in $(seq "$seeds"); do
    ms=$("${pin[@]}" "$build"/bench/stackgep-start --seed "$seed" | awk '{print $1}')
    starts=$(awk -v a="$starts" -v b="$ms" 'BEGIN { print a + b }')
  done
  single=$("${pin[@]}" "$build"/bench/stackgep-start --seeds "1-$seeds" | awk '{print $1}')
  study=$(cpu_ms "${pin[@]}" "$lab" study --seeds "1-$seeds" --jobs 1 --quiet)
  rm -rf "$work/out"
  tables=$(cpu_ms "${pin[@]}" "$lab" study --seeds "1-$seeds" --jobs 1 --quiet --out "$work/out")
  study_ratios+=("$(awk -v s="$study" -v b="$starts" 'BEGIN { printf "%.3f", s / b }')")
  single_ratios+=("$(awk -v s="$study" -v b="$single" 'BEGIN { printf "%.3f", s / b }')")
  table_ratios+=("$(awk -v s="$tables" -v b="$starts" 'BEGIN { printf "%.3f", s / b }')")
  printf 'round %s: starts %.0f ms, in one %.0f ms, study %s ms (%s, %s), with --out %s ms (%s)\n' \
    "$round" "$starts" "$single" "$study" "${study_ratios[-1]}" "${single_ratios[-1]}" "$tables" \
    "${table_ratios[-1]}"
done
echo "study / starts: median $(median "${study_ratios[@]}")"
echo "study / starts in one process: median $(median "${single_ratios[@]}")"
echo "study with --out / starts: median $(median "${table_ratios[@]}")"
speedups=()
for round in $(seq "$rounds"); do
  one=$(wall_ms taskset -c 0,1 "$lab" study --seeds "1-$seeds" --jobs 1 --quiet)
  two=$(wall_ms taskset -c 0,1 "$lab" study --seeds "1-$seeds" --jobs 2 --quiet)
  speedups+=("$(awk -v a="$one" -v b="$two" 'BEGIN { printf "%.3f", a / b }')")
  echo "round $round: --jobs 1 $one ms, --jobs 2 $two ms, throughput x${speedups[-1]}"
done
echo "throughput of two jobs over one: median $(median "${speedups[@]}")"
