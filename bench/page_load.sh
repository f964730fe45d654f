#!/usr/bin/env bash
# Web page benchmark: colmark writes the page of a generated case, then headless Chromium
# (software WebGL) opens it RUNS times; prints the page size and the load times (navigation
# until the page is ready, and the page's own phases), median first.
#
#   bench/page_load.sh COLMARK [CASE]
#
# CASE  a folder with colmark.ini, its structure and its alignment (default
#       /tmp/bench-data/bigpdb: gen_case.py --size bigpdb, 99,999 atoms). Needs node_modules
#       (npm ci) and Debian's chromium. Environment: RUNS (default 3), COLUMN (default 700).
set -euo pipefail
TOOL=${1:?usage: page_load.sh COLMARK [CASE]}
CASE=${2:-/tmp/bench-data/bigpdb}
RUNS=${RUNS:-3}
COLUMN=${COLUMN:-700}
TOOL=$(cd "$(dirname "$TOOL")" && pwd)/$(basename "$TOOL")
here=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$CASE"/* "$work"/
cp "$work/matrix.ini" "$(dirname "$TOOL")/matrix.ini" 2>/dev/null || true
awk '{print} /^\[check_task\]/{print "html_file=page.html"}' "$CASE/colmark.ini" | tr -d '\r' > "$work/colmark.ini"
(cd "$work" && "$TOOL" >/dev/null)
echo "page: $(du -h "$work/page.html" | cut -f1), $(grep -c '^ATOM\|^HETATM' "$CASE"/*.pdb | head -1) atom lines"
for _ in $(seq "$RUNS"); do
  node "$here/tests/driver/html_client_test.mjs" --measure "$work/page.html" "$COLUMN"
done | tee "$work/runs.json"
node -e '
  const runs = require("fs").readFileSync(process.argv[1], "utf8").trim().split("\n").map(JSON.parse);
  const ms = runs.map((r) => r.loadMilliseconds).sort((a, b) => a - b);
  console.log(`median load ${ms[Math.floor(ms.length / 2)]} ms (min ${ms[0]}, max ${ms[ms.length - 1]}) over ${ms.length} runs`);
' "$work/runs.json"
