#!/usr/bin/env bash
# The README's recipes for studies on many machines, run on this one: GNU
# parallel with shards in files, GNU parallel through --sshlogin with the
# records on its output, and the Slurm job array's script with the variables
# Slurm would set; for a study and for a sweep. Each merge must give the files
# one unsplit run gives.
# Usage: recipes_test.sh STACKGEP_LAB SOURCE_FOLDER
set -euo pipefail
lab=$1
source_folder=$2
if ! command -v parallel >/dev/null; then
  echo "GNU parallel is not installed (scripts/deps installs it); skipped"
  exit 77
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
failed=0

# The files of one --out folder against the unsplit run's, records aside.
same_outputs() {
  local folder=$1 name
  for name in starts.csv starts.jsonl runs.csv runs.jsonl generations.csv generations.jsonl \
    summary.json plot.svg; do
    if ! cmp -s "unsplit/$name" "$folder/$name"; then
      echo "FAILED: $PWD/$folder/$name differs from the unsplit run's"
      failed=1
    fi
  done
}

# Every recipe for one study or sweep, in a folder of its own.
recipes() {
  local name=$1
  shift
  local study=("$@")
  mkdir "$work/$name"
  cd "$work/$name"
  "$lab" "${study[@]}" --jobs 1 --out unsplit >/dev/null

  # One machine: four shards, two at a time, each into a file of its own.
  parallel --jobs 2 "$lab" "${study[@]}" --jobs 1 --shard {}/4 --records shard-{}.jsonl \
    ::: 1 2 3 4 >/dev/null
  "$lab" merge shard-*.jsonl --out parallel >/dev/null
  same_outputs parallel

  # Several hosts: here ":" is this machine without ssh; the records come back
  # on each job's output, whole lines, into one file.
  parallel --sshlogin 2/: --line-buffer "$lab" "${study[@]}" --jobs 1 --shard {}/4 --records - \
    ::: 1 2 3 4 >records.jsonl
  "$lab" merge records.jsonl --out hosts >/dev/null
  same_outputs hosts

  # Slurm: the array's script for tasks 1..3 of 3, one run again as a requeued
  # task would be.
  for task in 1 2 3 3; do
    SLURM_ARRAY_TASK_ID=$task SLURM_ARRAY_TASK_COUNT=3 SLURM_ARRAY_TASK_MIN=1 STACKGEP_LAB=$lab \
      bash "$source_folder/scripts/slurm/study-shard.sbatch" slurm-records "${study[@]}" >/dev/null
  done
  "$lab" merge slurm-records/shard-*.jsonl --out slurm >/dev/null
  same_outputs slurm
}

recipes study study --seeds 1-5,40 --quiet
recipes sweep sweep --vary population=10,20 --set runs=4 --set generations=30 --seeds 1-6 --quiet

if [ "$failed" -ne 0 ]; then
  exit 1
fi
echo "6 passed, 0 failed"
