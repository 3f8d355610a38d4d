#!/usr/bin/env bash
# The tables of a study and a sweep load into pandas as the README shows, each
# with a unique key.
# Usage: pandas_test.sh STACKGEP_LAB
set -euo pipefail
lab=$1
# Debian's Python, where python3-pandas is installed, before any other.
python=""
for candidate in /usr/bin/python3 python3; do
  if command -v "$candidate" >/dev/null && "$candidate" -c "import pandas" 2>/dev/null; then
    python=$candidate
    break
  fi
done
if [ -z "$python" ]; then
  echo "pandas is not installed (scripts/deps installs python3-pandas); skipped"
  exit 77
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
"$lab" study --seeds 1-2 --jobs 2 --quiet --out study >/dev/null
"$lab" sweep --vary population=10,20 --set runs=4 --set generations=30 --seeds 1-3 --jobs 2 \
  --quiet --out sweep >/dev/null
"$python" - <<'PYTHON'
import pandas as pd

runs = pd.read_csv("study/runs.csv", index_col=["seed", "run"])
assert runs.index.is_unique and len(runs) == 200
assert runs.success.dtype == bool and runs.loc[(1, 0), "success_generation"] == 36
assert runs.success.sum() == 54 + 59

starts = pd.read_csv("study/starts.csv", index_col="seed")
assert starts.index.is_unique and starts.loc[1, "success_rate"] == 0.54

generations = pd.read_csv("study/generations.csv", index_col=["seed", "run", "generation", "pass"])
assert generations.index.is_unique
assert (generations.fitness_min <= generations.fitness_max).all()

for table, key in [("starts", ["seed"]), ("runs", ["seed", "run"]),
                   ("generations", ["seed", "run", "generation", "pass"])]:
    lines = pd.read_json(f"study/{table}.jsonl", lines=True).set_index(key)
    assert lines.index.is_unique
    assert list(lines.columns) == list(pd.read_csv(f"study/{table}.csv", index_col=key).columns)
# A sweep's tables are keyed by the varied setting as well.
sweep = pd.read_csv("sweep/runs.csv", index_col=["population", "seed", "run"])
assert sweep.index.is_unique and len(sweep) == 2 * 3 * 4
assert (sweep.runs == 4).all() and (sweep.generations == 30).all()
by_population = sweep.groupby(level="population").success.mean()
assert list(by_population.index) == [10, 20]
print("2 passed, 0 failed")
PYTHON
