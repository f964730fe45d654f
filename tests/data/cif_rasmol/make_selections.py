#!/usr/bin/python3
"""Writes a run folder's rasmol_selections: for every column that holds marked residues, the
count line RasMol must print for "select colK", taken from the residue map of the tool's run and
the atoms that gemmi reads for those residues (author chain, name, number and insertion code,
in the map's model). Run with Debian's python3 (python3-gemmi):
    /usr/bin/python3 make_selections.py TOOL FOLDER [EXPR<TAB>COUNT-LINE ...]
Further arguments are appended as they are (selections that must select nothing, say)."""
import collections
import os
import shutil
import subprocess
import sys
import tempfile

import gemmi

tool, folder = sys.argv[1], sys.argv[2]
work = tempfile.mkdtemp()
try:
    for name in os.listdir(folder):
        shutil.copy(os.path.join(folder, name), work)
    ini = open(os.path.join(work, 'colmark.ini')).read()
    ini = ini.replace('[check_task]\n', '[check_task]\nmap_file=map.tsv\n', 1)
    open(os.path.join(work, 'colmark.ini'), 'w').write(ini)
    subprocess.run([tool], cwd=work, check=True, capture_output=True)
    structure_file = [l.split('=', 1)[1] for l in ini.splitlines() if l.startswith('pdb_file=')][0]
    structure = gemmi.read_structure(os.path.join(work, structure_file))
    lines = open(os.path.join(work, 'map.tsv')).read().splitlines()
finally:
    shutil.rmtree(work)

header = lines[0].split('\t')
atoms = collections.Counter()
for line in lines[1:]:
    row = dict(zip(header, line.split('\t')))
    if row['identical'] != 'yes':
        continue
    model = next(m for m in structure if m.name == row['model'])
    found = [r for r in model[row['chain']] if r.name == row['residue'] and r.seqid.num == int(row['number'])
             and r.seqid.icode.strip() == row['insertion_code']]
    assert len(found) == 1, line
    atoms[int(row['column'])] += len(found[0])


def count_line(n):
    return 'No atoms selected!' if n == 0 else '1 atom selected!' if n == 1 else '%d atoms selected!' % n


with open(os.path.join(folder, 'rasmol_selections'), 'w') as out:
    for column in sorted(atoms):
        out.write('col%d\t%s\n' % (column, count_line(atoms[column])))
    for extra in sys.argv[3:]:
        out.write(extra + '\n')
