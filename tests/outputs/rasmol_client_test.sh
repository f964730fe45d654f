#!/usr/bin/env bash
# Feeds the scripts that colmark writes for the real cases to Debian's RasMol (no display).
# With union_name=aligned RasMol must report no error at all; with the default name "align",
# which RasMol 2.7.6 treats as a command word, exactly the lines that use that name.
set -u
tool=$1
cases=$2
rasmol=${RASMOL:-/usr/lib/rasmol/rasmol.32}
[ -x "$rasmol" ] || { echo "RasMol not found at $rasmol (Debian package rasmol)"; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0

load_line() {  # structure file -> RasMol's command that loads it (it reads PDB unless told)
  case "$1" in
    *.cif|*.cif.gz) printf 'load cif %s\n' "$1" ;;
    *) printf 'load %s\n' "$1" ;;
  esac
}

run_rasmol() {  # dir pdb script -> RasMol's output on stdout
  # Every "pause" takes one line of input, so plenty of "quit" lines follow the script.
  (cd "$1" && { load_line "$2"; printf 'script %s\n' "$3"; yes quit | head -n 5000; } |
     timeout 120 "$rasmol" -nodisplay 2>&1)
}

for src in "$cases"/*/; do
  name=$(basename "$src")
  for union in default aligned; do
    dir="$work/$name-$union"
    mkdir -p "$dir"
    cp "$src"/* "$dir"/ 2>/dev/null
    pdb=$(sed -n 's/^pdb_file=\([^\r]*\)\r\{0,1\}$/\1/p' "$dir/colmark.ini")
    if [ "$union" = aligned ]; then
      # Insert the key into the check_task section, keeping the file's line ends.
      awk '{print} /^\[check_task\]/{ if ($0 ~ /\r$/) print "union_name=aligned\r"; else print "union_name=aligned" }' \
        "$dir/colmark.ini" > "$dir/c.ini" && mv "$dir/c.ini" "$dir/colmark.ini"
    fi
    (cd "$dir" && "$tool" >/dev/null 2>"$dir/err") || { echo "$name/$union: colmark failed: $(cat "$dir/err")"; status=1; continue; }
    # colmark notes the default name, the one this RasMol rejects, and nothing of a chosen one.
    noted=no
    grep -q "^colmark: note: the union set has the default name 'align'.*union_name=aligned" "$dir/err" && noted=yes
    if [ "$union" = default ] && [ $noted = no ]; then echo "$name: no note on the default union name"; status=1; fi
    if [ "$union" = aligned ] && [ $noted = yes ]; then echo "$name/aligned: a note on the union name"; status=1; fi
    out=$(run_rasmol "$dir" "$pdb" out.scr)
    # The script lines RasMol rejected: it echoes each one, then a caret line, then the message.
    # (Its line numbers drift in scripts with pauses, so the texts are compared.)
    reported=$(printf '%s\n' "$out" | awk '/^"out.scr", line [0-9]+: /{print back2} {back2=back1; back1=$0}' | sort | tr '\n' '|')
    if [ "$union" = aligned ]; then
      expected=""
      if printf '%s\n' "$out" | grep -q -i -E 'error|invalid|unknown|not found'; then
        echo "$name/aligned: RasMol reported errors:"; printf '%s\n' "$out" | grep -i -E 'error|invalid|unknown|not found' | head
        status=1
      fi
    else
      expected=$(tr -d '\r' < "$dir/out.scr" | grep -E '^(define align |select align( and \*\.ca)?$)' | sort | tr '\n' '|')
      [ -n "$expected" ] || { echo "$name: no align lines found"; status=1; }
    fi
    if [ "$reported" != "$expected" ]; then
      echo "$name/$union: RasMol rejected lines [$reported], expected [$expected]"
      status=1
    fi
    printf '%s\n' "$out" | grep -q 'RasMol> quit' || { echo "$name/$union: RasMol did not reach the end of the script"; status=1; }
    # A case may list selections that must hold after its script: "expression<TAB>RasMol's count line".
    # They run in one session after the script; each gives one count line, the last ones of the output.
    if [ -f "$dir/rasmol_selections" ]; then
      tr -d '\r' < "$dir/out.scr" | grep -v '^pause$' > "$dir/nopause.scr"
      cut -f2 "$dir/rasmol_selections" > "$dir/want"
      n=$(wc -l < "$dir/want")
      (cd "$dir" && { load_line "$pdb"; echo 'script nopause.scr'; cut -f1 rasmol_selections | sed 's/^/select /'; echo quit; } |
         timeout 120 "$rasmol" -nodisplay 2>&1 | grep -E 'selected!|rror' | tail -n "$n") > "$dir/got"
      if ! cmp -s "$dir/want" "$dir/got"; then
        echo "$name/$union: selections differ (expression, expected, RasMol's):"
        paste "$dir/rasmol_selections" "$dir/got" | awk -F'\t' '$2 != $3' | head
        status=1
      fi
    fi
  done
done
[ $status = 0 ] && echo "RasMol accepted every script"
exit $status
