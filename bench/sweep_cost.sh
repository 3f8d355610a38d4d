#!/usr/bin/env bash
# What a sweep costs beside the program starts it runs. Alternated rounds on
# one processor (taskset):
#   starts: bench/stackgep-start --seeds 1-N population=P for each population,
#           the starts of every point in one process each, CPU times added
#   sweep:  stackgep-lab sweep --vary population=P1,P2,... --seeds 1-N --jobs 1
#           (console only), CPU time
#   tables: the same with --out (tables, records, summary and plot), CPU time
# Prints each round and the medians of sweep / starts and tables / starts.
# Usage: bench/sweep_cost.sh [build folder] [seeds per point] [rounds] [processor] [populations]
set -euo pipefail
source "$(dirname "$0")/timing.sh"
build=${1:-build}
seeds=${2:-20}
rounds=${3:-3}
cpu=${4:-$(awk '{print $39}' /proc/self/stat)}
populations=${5:-10,100}
lab=$build/stackgep-lab
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
pin=(taskset -c "$cpu")
echo "on processor $cpu, populations $populations, seeds 1-$seeds, $rounds rounds"
sweep_ratios=()
table_ratios=()
for round in $(seq "$rounds"); do
  starts=0
  for population in ${populations//,/ }; do
    ms=$("${pin[@]}" "$build"/bench/stackgep-start --seeds "1-$seeds" "population=$population" |
      awk '{print $1}')
    starts=$(awk -v a="$starts" -v b="$ms" 'BEGIN { print a + b }')
  done
  sweep=$(cpu_ms "${pin[@]}" "$lab" sweep --vary "population=$populations" --seeds "1-$seeds" \
    --jobs 1 --quiet)
  rm -rf "$work/out"
  tables=$(cpu_ms "${pin[@]}" "$lab" sweep --vary "population=$populations" --seeds "1-$seeds" \
    --jobs 1 --quiet --out "$work/out")
  sweep_ratios+=("$(awk -v s="$sweep" -v b="$starts" 'BEGIN { printf "%.3f", s / b }')")
  table_ratios+=("$(awk -v s="$tables" -v b="$starts" 'BEGIN { printf "%.3f", s / b }')")
  printf 'round %s: starts %.0f ms, sweep %s ms (%s), with --out %s ms (%s)\n' "$round" \
    "$starts" "$sweep" "${sweep_ratios[-1]}" "$tables" "${table_ratios[-1]}"
done
echo "sweep / starts: median $(median "${sweep_ratios[@]}")"
echo "sweep with --out / starts: median $(median "${table_ratios[@]}")"
