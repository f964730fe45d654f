#!/usr/bin/env bash
# The golden cases and the modified-residue runs with their structures' mmCIF copies
# (tests/data/cif): in Debian's RasMol each
# column set must select exactly the atoms of the residues the run's map marks in that column
# (counted by gemmi, with Debian's python3), as rasmol_client_test.sh checks them.
set -u
tool=$1
data=$2
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for src in "$data"/cases/*/ "$data"/modified/*/; do
  name=$(basename "$src")
  copy=$name.cif.gz
  [ "$(basename "$(dirname "$src")")" = modified ] && copy=modified_$copy
  dir="$work/$name"
  mkdir -p "$dir"
  # The runs' own selections give way to the counted ones.
  find "$src" -maxdepth 1 -xtype f ! -name '*.pdb' ! -name rasmol_selections -exec cp {} "$dir"/ \;
  cp "$data/cif/$copy" "$dir"/
  # The structure key names the copy; the line ends become LF for the counting script.
  tr -d '\r' < "$src/colmark.ini" | sed "s/^pdb_file=.*/pdb_file=$copy/" > "$dir/colmark.ini"
  /usr/bin/python3 "$data/cif_rasmol/make_selections.py" "$tool" "$dir" || { echo "$name: counting failed"; exit 1; }
done
exec bash "$here/rasmol_client_test.sh" "$tool" "$work"
