#!/usr/bin/env bash
# Two commits' program starts compared over several code layouts. A change
# anywhere in the engine moves the routines after it in the binary, and on
# some processors that alone moves a whole start by a few percent either way
# (up to 3% on an AMD Zen 3), as much as many changes gain. So each commit is
# built four times, with a never-called function of 0, 6, 12 and 18
# statements compiled into the engine ahead of the rest (in a copy of the
# sources taken by git archive; the work tree is not touched). The starts of
# all eight builds (clock seed 1, answered "y") then run in turn, pinned to
# one processor, in an order reversed every other round. Printed: each
# build's median CPU time, the mean of those medians over each commit's four
# layouts, and the ratio of the second commit's mean to the first's.
# Settings NAME=VALUE, anywhere among the arguments, run starts of those
# settings; STACKGEP_VECTORS chooses the vector path, as for every program.
# Usage: bench/layout_ab.sh BEFORE AFTER [rounds] [processor] [NAME=VALUE...]
set -euo pipefail
source "$(dirname "$0")/timing.sh"
repository=$(git -C "$(dirname "$0")" rev-parse --show-toplevel)
split_arguments "$@"
if [ "${#positional[@]}" -lt 2 ]; then
  echo "usage: bench/layout_ab.sh BEFORE AFTER [rounds] [processor] [NAME=VALUE...]" >&2
  exit 2
fi
before=${positional[0]}
after=${positional[1]}
rounds=${positional[2]:-11}
pin=()
if command -v taskset >/dev/null; then
  pin=(taskset -c "${positional[3]:-$(awk '{print $39}' /proc/self/stat)}")
fi
for commit in "$before" "$after"; do
  git -C "$repository" rev-parse --verify --quiet "$commit^{commit}" >/dev/null ||
    { echo "not a commit: $commit" >&2; exit 2; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Builds commit $1 with a probe of $2 statements into $work/$3.
build_layout() {
  local source="$work/source-$3"
  mkdir -p "$source"
  git -C "$repository" archive "$1" | tar -x -C "$source"
  if [ "$2" -gt 0 ]; then
    local body=""
    for ((i = 0; i < $2; ++i)); do
      body+="  x = x * $((2 * i + 3)) + $i;"$'\n'
    done
    local probe="[[gnu::used, gnu::noinline]] int layout_probe(int x) {"$'\n'"$body  return x;"$'\n'"}"
    awk -v probe="$probe" '!done && /^namespace stackgep \{$/ { print; print probe; done = 1; next } { print }' \
      "$source/settings/experiment.cpp" >"$source/probed.cpp"
    mv "$source/probed.cpp" "$source/settings/experiment.cpp"
    # Without the probe every layout of a commit would be the same one.
    grep -q layout_probe "$source/settings/experiment.cpp" ||
      { echo "no place for the probe in settings/experiment.cpp of $1" >&2; exit 3; }
  fi
  cmake -S "$source" -B "$source/build" -DCMAKE_BUILD_TYPE=Release -DSTACKGEP_TESTS=OFF >/dev/null
  cmake --build "$source/build" -j"$(nproc)" --target stackgep-start >/dev/null
  cp "$source/build/bench/stackgep-start" "$work/$3"
  rm -rf "$source"
}

builds=()
for side in before after; do
  commit=${!side}
  for statements in 0 6 12 18; do
    echo "building $commit with a probe of $statements statements" >&2
    build_layout "$commit" "$statements" "$side-$statements"
    builds+=("$side-$statements")
  done
done

echo "vector path: ${STACKGEP_VECTORS:-the widest the processor has}"
echo "settings: ${settings[*]:-classic}"
declare -A times
for round in $(seq "$rounds"); do
  order=("${builds[@]}")
  if ((round % 2 == 0)); then
    mapfile -t order < <(printf '%s\n' "${builds[@]}" | tac)
  fi
  for build in "${order[@]}"; do
    times[$build]+="$("${pin[@]}" "$work/$build" --seed 1 "${settings[@]}" | awk '{print $1}') "
  done
done
declare -A sums
for build in "${builds[@]}"; do
  # shellcheck disable=SC2086
  m=$(median ${times[$build]})
  echo "$build: median $m ms"
  sums[${build%-*}]=$(awk -v s="${sums[${build%-*}]:-0}" -v m="$m" 'BEGIN { print s + m }')
done
awk -v b="${sums[before]}" -v a="${sums[after]}" -v bc="$before" -v ac="$after" 'BEGIN {
  printf "mean over layouts: %s %.2f ms, %s %.2f ms, ratio %.3f\n", bc, b / 4, ac, a / 4, a / b }'
