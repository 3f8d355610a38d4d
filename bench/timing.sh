# Timing helpers of the benchmark scripts; sourced, not run.

# The median of the numbers given.
median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# The user and system CPU time of a command, in milliseconds; the time is
# kept in the folder named by $work.
cpu_ms() {
  /usr/bin/time -f "%U %S" -o "$work/time" "$@" >/dev/null 2>&1
  awk '{ printf "%.0f", ($1 + $2) * 1000 }' "$work/time"
}

# Splits a script's arguments into its settings NAME=VALUE, which may stand
# anywhere among them (the array `settings`), and the others in order (the
# array `positional`).
split_arguments() {
  positional=()
  settings=()
  local argument
  for argument in "$@"; do
    case $argument in
      *=*) settings+=("$argument") ;;
      *) positional+=("$argument") ;;
    esac
  done
}
