#!/usr/bin/env bash
# One shard of a study or sweep per task of a Slurm job array; merge the
# records when every task is done.
#
#   jobid=$(sbatch --parsable --array=1-16 scripts/slurm/study-shard.sbatch records \
#             study --seeds 1-2000)
#   sbatch --dependency=afterok:$jobid --wrap "stackgep-lab merge records/shard-*.jsonl --out study"
#
# The first argument is the folder for the records (made if missing), the
# rest the lab's subcommand and options as on one machine. Task K of an array
# of N tasks runs shard K/N into FOLDER/shard-K.jsonl; a task that is run
# again (requeued, or resubmitted with --array=K) goes on from its records.
# STACKGEP_LAB names the lab when it is not on the PATH.
#SBATCH --job-name=stackgep-study
#SBATCH --cpus-per-task=1
#SBATCH --output=stackgep-study-%A_%a.out
set -euo pipefail
if [ $# -lt 2 ]; then
  echo "usage: sbatch --array=1-N $0 RECORDS_FOLDER study|sweep OPTIONS..." >&2
  exit 2
fi
folder=$1
shift
: "${SLURM_ARRAY_TASK_ID:?run as a task of a job array (sbatch --array=1-N)}"
: "${SLURM_ARRAY_TASK_COUNT:?run as a task of a job array (sbatch --array=1-N)}"
# Shards are numbered 1..N whatever numbers the array's tasks carry.
shard=$((SLURM_ARRAY_TASK_ID - ${SLURM_ARRAY_TASK_MIN:-1} + 1))
mkdir -p "$folder"
records="$folder/shard-$shard.jsonl"
resume=()
if [ -s "$records" ]; then
  resume=(--resume "$records")
fi
exec "${STACKGEP_LAB:-stackgep-lab}" "$@" --jobs "${SLURM_CPUS_PER_TASK:-1}" --quiet \
  --shard "$shard/$SLURM_ARRAY_TASK_COUNT" --records "$records" "${resume[@]}"
