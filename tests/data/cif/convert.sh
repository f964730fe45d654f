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
