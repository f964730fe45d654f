#!/usr/bin/python3
"""Several structure files in Debian's Jmol: the superposition and the selections.

    jmol_superposition_test.py COLMARK DATA_DIR

2HHB chains A, B and D, one file each, in rows HBA_HUMAN, HBB_HUMAN and HBB_HORSE of the globin
alignment, loaded as models 1.1, 2.1 and 3.1. After the script runs on a private Xvfb display, for
every file after the first:
  - the CA pairs of the columns both parts fill that lie within 2 A of each other are as many as
    colmark reported on standard error, and their RMSD from Jmol's coordinates equals the
    reported one to 3 decimals;
  - before the fit the same pairs lie far apart (the test would pass with no transform otherwise);
  - every colK set holds exactly the CA atoms of the map's identical residues of column K, each in
    its own file's model, and the union all of them.
"""
import os
import re
import sys

from jmol_run import run_jmol
from superposition_case import check_fits, check_sets, fail, finish, prepare, run_case


def main():
    tool, data = sys.argv[1], sys.argv[2]
    work = prepare(data, "colmark-jmol-superpose-")
    models = {"HBA_HUMAN": "1.1", "HBB_HUMAN": "2.1", "HBB_HORSE": "3.1"}
    # The PyMOL script too: the run says the fits on standard error once for both.
    case = run_case(tool, work, "jmol_file=out.spt\npymol_file=out.pml\n", models)
    if case is None:
        return
    said, placed, identical, columns = case

    # The sets first: the probe's second load, of the files as they are, replaces the models.
    with open(os.path.join(work, "probe.spt"), "w") as f:
        f.write("script out.spt\n")
        for k in range(1, columns + 1):
            f.write(f'print "COL {k} " + {{col{k} and *.ca}}.label("%M:%c:%R").join(" ")\n')
        f.write('print "UNION " + {aligned and *.ca}.count\n'
                'print {*.ca}.label("CA %M %c %R %x %y %z")\n'
                'load FILES "2hhbA.pdb.gz" "2hhbB.pdb.gz" "2hhbD.pdb.gz"\n'
                'print {*.ca}.label("RAW %M %c %R %x %y %z")\nexitJmol\n')

    out = run_jmol(work, "probe.spt")
    if re.search(r"rror|xception", out):
        fail(f"jmol: {out[-2000:]}")
    ca, raw = {}, {}
    for m in re.finditer(r"^(CA|RAW) (\S+) (\S+) (\S+) (\S+) (\S+) (\S+)$", out, re.M):
        (ca if m.group(1) == "CA" else raw)[(m.group(2), m.group(3), m.group(4))] = tuple(
            float(m.group(i)) for i in (5, 6, 7))
    check_fits("Jmol", out, "", said, placed, models, ca, raw)
    check_sets("Jmol", out, identical, models, columns)


main()
finish()
