#!/usr/bin/env bash
# Web page benchmark: colmark writes the page of a case, then headless Chromium (software WebGL)
# opens it RUNS times, each time taking STEPS steps of the column tour with the arrow keys.
# Prints one JSON line a run (html_client_test.mjs --measure) and a summary, medians over the
# runs: the first contentful paint, the frame after the 3D view's first drawing, every row of the
# alignment unpacked and drawn, the page's size against its budget, the median and
# the slowest tour step (key event until the frame after its drawing) and the browser's CPU
# seconds a step; then clicks on columns, the mouse over cells of the grid and over residues of
# the 3D view (each until the frame after its answer), and the frames while the grid scrolls by
# wheel events (time between frames and the grid's drawing time, median and worst).
#
#   bench/page_load.sh COLMARK [CASE]
#
# CASE  a folder with colmark.ini, its structure and its alignment (default
#       /tmp/colmark-bench/bigpdb: gen_cases.py --size bigpdb, 99,999 atoms). Needs node_modules
#       (npm ci) and Debian's chromium. Environment: RUNS (default 3), COLUMN (the column the
#       page opens at, default 30), STEPS (default 20), OUT (a file for the JSON lines).
set -euo pipefail
TOOL=${1:?usage: page_load.sh COLMARK [CASE]}
CASE=${2:-/tmp/colmark-bench/bigpdb}
RUNS=${RUNS:-3}
COLUMN=${COLUMN:-30}
export STEPS=${STEPS:-20}
TOOL=$(cd "$(dirname "$TOOL")" && pwd)/$(basename "$TOOL")
here=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$CASE"/* "$work"/ 2>/dev/null || true
[ -e "$work/matrix.ini" ] && cp "$work/matrix.ini" "$(dirname "$TOOL")/matrix.ini"
grep -v '^html_file=' "$CASE/colmark.ini" | tr -d '\r' |
  awk '{print} /^\[check_task\]/{print "html_file=page.html"}' > "$work/colmark.ini"
(cd "$work" && "$TOOL" >/dev/null 2>&1)
# The size budget of a page that carries every row: 1.2 times the alignment file's gzip size,
# plus the structure and the viewer library it embeds.
alignment=$(tr -d '\r' < "$work/colmark.ini" | sed -n 's/^fasta_file=//p' | head -1)
structure=$(tr -d '\r' < "$work/colmark.ini" | sed -n 's/^pdb_file=//p' | head -1)
budget=$(( $(gzip -c "$work/$alignment" | wc -c) * 12 / 10 + $(stat -c %s "$work/$structure") +
           $(stat -c %s "$here/node_modules/3dmol/build/3Dmol-min.js") ))
echo "page: $(du -h "$work/page.html" | cut -f1), $(stat -c %s "$work/page.html") bytes, budget $budget bytes, case $(basename "$CASE")"
for _ in $(seq "$RUNS"); do
  node "$here/tests/outputs/html_client_test.mjs" --measure "$work/page.html" "$COLUMN"
done | tee "$work/runs.json"
[ -z "${OUT:-}" ] || cp "$work/runs.json" "$OUT"
node -e '
  const runs = require("fs").readFileSync(process.argv[1], "utf8").trim().split("\n").map(JSON.parse);
  const median = (values) => { const v = values.filter((x) => x !== null && x !== undefined).sort((a, b) => a - b);
                               return v.length ? v[Math.floor(v.length / 2)] : "-"; };
  const steps = runs.map((r) => r.steps).filter(Boolean);
  console.log(`medians over ${runs.length} runs: ready ${median(runs.map((r) => r.loadMilliseconds))} ms, ` +
              `first paint ${median(runs.map((r) => r.firstPaintMilliseconds))} ms, ` +
              `3D view shown ${median(runs.map((r) => r.viewShownMilliseconds))} ms, ` +
              `every row shown ${median(runs.map((r) => r.rowsShownMilliseconds))} ms` +
              (steps.length ? `; tour step ${median(steps.map((s) => s.medianMilliseconds))} ms ` +
                              `(slowest ${median(steps.map((s) => s.maxMilliseconds))} ms), ` +
                              `${median(steps.map((s) => s.cpuSecondsPerStep))} CPU s a step` : "") +
              (runs.some((r) => r.clicks) ? `; click on a column ${median(runs.map((r) => r.clicks && r.clicks.medianMilliseconds))} ms ` +
                                            `(slowest ${median(runs.map((r) => r.clicks && r.clicks.maxMilliseconds))} ms)` : "") +
              (runs.some((r) => r.cellHovers) ? `; hover of a cell ${median(runs.map((r) => r.cellHovers && r.cellHovers.medianMilliseconds))} ms ` +
                                                `(slowest ${median(runs.map((r) => r.cellHovers && r.cellHovers.maxMilliseconds))} ms)` : "") +
              (runs.some((r) => r.viewHovers) ? `; hover of a residue in 3D ${median(runs.map((r) => r.viewHovers && r.viewHovers.medianMilliseconds))} ms ` +
                                                `(slowest ${median(runs.map((r) => r.viewHovers && r.viewHovers.maxMilliseconds))} ms)` : "") +
              (runs.some((r) => r.scroll) ? `; scrolling: frame ${median(runs.map((r) => r.scroll && r.scroll.frameMedianMilliseconds))} ms ` +
                                            `(worst ${median(runs.map((r) => r.scroll && r.scroll.frameMaxMilliseconds))} ms), grid drawing ` +
                                            `${median(runs.map((r) => r.scroll && r.scroll.drawMedianMilliseconds))} ms ` +
                                            `(worst ${median(runs.map((r) => r.scroll && r.scroll.drawMaxMilliseconds))} ms)` : ""));
' "$work/runs.json"
