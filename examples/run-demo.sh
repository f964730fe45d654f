#!/usr/bin/env bash
# Runs colmark on a bundled example, then says where the script and the other outputs went and how
# many residues each structure part marked.
set -eu
tool=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
cd "$2"
echo "Running colmark in $(pwd)"
"$tool"
script=$(sed -n 's/^scr_file=\([^\r]*\)\r\{0,1\}$/\1/p' colmark.ini | head -n 1)
page=$(sed -n 's/^html_file=\([^\r]*\)\r\{0,1\}$/\1/p' colmark.ini | head -n 1)
[ -z "$page" ] || echo "Web page written to $(pwd)/$page: open file://$(pwd)/$page in a browser"
for key in pymol_file jmol_file map_file; do
  file=$(sed -n "s/^$key=\([^\r]*\)\r\{0,1\}\$/\1/p" colmark.ini | head -n 1)
  case $key in pymol_file) what="PyMOL script (pymol $file)";; jmol_file) what="Jmol script (jmol $file)";;
    *) what="residue map (TSV)";; esac
  [ -z "$file" ] || echo "$what written to $(pwd)/$file"
done
[ -n "$script" ] || { echo "(the script went to standard output)"; exit 0; }
echo
echo "Script written to $(pwd)/$script ($(wc -l < "$script") lines)"
# Each marked line ends with the residue number, then ":chain" and "/model" as configured.
awk -v script="$script" '
  function flush() {
    if (label == "") return
    suffix = (chain != "-" ? ":" chain : "") (model != "" ? "/" model : "")
    n = 0
    while ((getline line < script) > 0) {
      sub(/\r$/, "", line)
      if (line ~ /^define col[0-9]+ col[0-9]+ or /) {
        tail = line; sub(/^.* or [^0-9-]*-?[0-9]+/, "", tail)
        if (tail == suffix) n++
      }
    }
    close(script)
    printf "  part %-12s chain %s%s: %d residues marked\n", label, chain, (model != "" ? ", model " model : ""), n
  }
  { sub(/\r$/, "") }
  /^\[/ { flush(); label = substr($0, 2, length($0) - 2); chain = "-"; model = "";
          if (label == "check_task") label = ""; next }
  /^chain=/ { chain = substr($0, 7, 1) }
  /^model=/ { model = substr($0, 7) }
  END { flush() }
' colmark.ini
