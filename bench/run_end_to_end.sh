#!/usr/bin/env bash
# Whole-run benchmark: colmark on generated benchmark cases, wall time and peak memory,
# optionally side by side with a peer script that does the same job.
#
#   bench/run_end_to_end.sh COLMARK [DATA]
#
# COLMARK  the colmark executable (a Release build); each case's matrix.ini is copied next
#          to it, where colmark reads it.
# DATA     folder holding one sub-folder per case with colmark.ini, its structure and its
#          alignment (default /tmp/bench-data); cases that are missing are skipped.
#
# Environment: CASES (default "medium large"), RUNS (default 5; one warm-up run is not
# counted), PEER (optional: a Python script run as "PY PEER colmark.ini" in each case
# folder, for instance the gemmi peer script), PY (default: the first python3 that imports
# gemmi, else python3).
#
# Prints a Markdown table: median and min wall seconds, median peak RSS MiB (GNU time).
set -euo pipefail

TOOL=${1:?usage: run_end_to_end.sh COLMARK [DATA]}
DATA=${2:-/tmp/bench-data}
CASES=${CASES:-medium large}
RUNS=${RUNS:-5}
TOOL=$(cd "$(dirname "$TOOL")" && pwd)/$(basename "$TOOL")
command -v /usr/bin/time >/dev/null || { echo "GNU time is needed (apt-get install time)" >&2; exit 1; }
if [ -z "${PY:-}" ]; then
  PY=python3
  for c in python3 /usr/bin/python3; do
    if "$c" -c 'import gemmi' 2>/dev/null; then PY=$c; break; fi
  done
fi

# The median of sorted numbers on standard input.
median() {
  awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

# measure NAME DIR CMD...: one warm-up, then RUNS runs; prints one table row.
measure() {
  local name=$1 dir=$2; shift 2
  local log
  log=$(mktemp)
  (cd "$dir" && "$@" >/dev/null 2>&1) || true
  for _ in $(seq "$RUNS"); do
    (cd "$dir" && /usr/bin/time -a -o "$log" -f "%e %M" "$@" >/dev/null 2>&1) || true
  done
  # Medians and minimum from sorted columns (plain POSIX tools, no gawk needed).
  local n mw minw mr
  n=$(wc -l < "$log")
  if [ "$n" -eq 0 ]; then
    echo "| $name | 0 | - | - | - |"
  else
    mw=$(cut -d' ' -f1 "$log" | sort -g | median)
    minw=$(cut -d' ' -f1 "$log" | sort -g | head -n1)
    mr=$(cut -d' ' -f2 "$log" | sort -g | median)
    awk -v name="$name" -v n="$n" -v mw="$mw" -v minw="$minw" -v mr="$mr" \
      'BEGIN { printf "| %s | %d | %.2f | %.2f | %.0f |\n", name, n, mw, minw, mr / 1024 }'
  fi
  rm -f "$log"
}

echo "| what | runs | median wall s | min wall s | median peak RSS MiB |"
echo "|---|---|---|---|---|"
for c in $CASES; do
  dir=$DATA/$c
  if [ ! -f "$dir/colmark.ini" ]; then
    echo "| $c: no case in $dir | | | | |"
    continue
  fi
  cp "$dir/matrix.ini" "$(dirname "$TOOL")/matrix.ini"
  measure "$c: colmark" "$dir" "$TOOL" colmark.ini
  if [ -n "${PEER:-}" ]; then
    measure "$c: $(basename "$PEER" .py)" "$dir" "$PY" "$PEER" colmark.ini
  fi
done
