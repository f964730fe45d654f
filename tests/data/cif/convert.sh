#!/bin/bash
# Makes the mmCIF copies of the golden cases' structures with gemmi (Debian package gemmi):
#   bash convert.sh
# Three of the entries are old-style, with an identifier in columns 73-80, so every entry is
# read as 72 columns (--old-pdb); the columns after them (element, charge) play no part in the
# marks. gemmi 0.5.7 writes the blank chain of 1a70 as an empty value in _struct_ref_seq, which
# its own parser refuses, so that category is left out. The copies are stored gzip-compressed.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
for pdb in "$here"/../cases/*/*.pdb; do
    name=$(basename "$(dirname "$pdb")")
    gemmi convert --old-pdb --skip-category=_struct_ref_seq "$pdb" "$here/$name.cif"
    gzip -9nf "$here/$name.cif"
done
# The entries with modified amino acids, the same way.
for pdb in "$here"/../modified/*/*.pdb; do
    name=modified_$(basename "$(dirname "$pdb")")
    gemmi convert --old-pdb --skip-category=_struct_ref_seq "$pdb" "$here/$name.cif"
    gzip -9nf "$here/$name.cif"
done
# hiv_protease_hivp with author chain names longer than one character (A: AX, B: CHAINB), for
# the web page, which finds such chains by a code of its own.
zcat "$here/hiv_protease_hivp.cif.gz" |
    awk '/^_atom_site\.pdbx_PDB_model_num/ { rows = 1; print; next }
         rows && NF == 18 { if ($17 == "A") $17 = "AX"; else if ($17 == "B") $17 = "CHAINB" } { print }' |
    gzip -9n > "$here/hiv_protease_hivp_long_chain_names.cif.gz"
