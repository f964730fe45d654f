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
import atexit
import math
import os
import re
import shutil
import subprocess
import sys
import tempfile

from jmol_run import run_jmol

failures = []


def fail(message):
    failures.append(message)
    print("FAIL " + message, flush=True)


def main():
    tool, data = sys.argv[1], sys.argv[2]
    work = tempfile.mkdtemp(prefix="colmark-jmol-superpose-")
    if not os.environ.get("COLMARK_KEEP_TEST_FILES"):
        atexit.register(shutil.rmtree, work, True)
    split = os.path.join(data, "scores", "globin3_2hhb", "split")
    for chain in "ABD":
        shutil.copy(os.path.join(split, f"2hhb{chain}.pdb.gz"), work)
    shutil.copy(os.path.join(data, "scores", "globin3_2hhb", "globins.fasta"), work)
    parts = {"HBA_HUMAN": ("A", "2hhbA.pdb.gz"), "HBB_HUMAN": ("B", "2hhbB.pdb.gz"),
             "HBB_HORSE": ("D", "2hhbD.pdb.gz")}
    models = {"HBA_HUMAN": "1.1", "HBB_HUMAN": "2.1", "HBB_HORSE": "3.1"}
    with open(os.path.join(work, "colmark.ini"), "w") as f:
        # The PyMOL script too: the run says the fits on standard error once for both.
        f.write("[check_task]\npdb_file=2hhbA.pdb.gz\nfasta_file=globins.fasta\nscr_file=out.scr\n"
                "jmol_file=out.spt\npymol_file=out.pml\nmap_file=out.tsv\nunion_name=aligned\n")
        for name, (chain, pdb) in parts.items():
            f.write(f"[{name}]\nchain={chain}\n" + (f"pdb_file={pdb}\n" if name != "HBA_HUMAN" else ""))
    r = subprocess.run([tool], cwd=work, capture_output=True, text=True, timeout=120)
    if r.returncode != 0:
        fail(f"colmark exit {r.returncode}: {r.stderr}")
        return
    said = re.findall(r"^colmark: superposition: part '(\w+)' .* onto part '(\w+)' .*: RMSD (\d+\.\d{3}) A "
                      r"over (\d+) of (\d+) CA pairs$", r.stderr, re.M)
    if [s[:2] for s in said] != [("HBB_HUMAN", "HBA_HUMAN"), ("HBB_HORSE", "HBA_HUMAN")]:
        fail(f"superposition lines on standard error: {said} in {r.stderr}")
        return

    header, *rows = open(os.path.join(work, "out.tsv")).read().splitlines()
    rows = [dict(zip(header.split("\t"), line.split("\t"))) for line in rows]
    placed = {}  # part -> column -> residue number
    identical = {}  # column -> {(model, chain, number)}
    for row in rows:
        if row["row_letter"] != "-" and row["column"] != "0":
            placed.setdefault(row["part"], {})[int(row["column"])] = row["number"]
        if row["identical"] == "yes":
            identical.setdefault(int(row["column"]), set()).add((models[row["part"]], row["chain"], row["number"]))
    columns = max(int(row["column"]) for row in rows)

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
    for moving, fixed, rmsd, pairs, all_pairs in said:
        if out.count(f"colmark: superposition: part '{moving}'") != 1:
            fail(f"{moving}: the Jmol script does not print its superposition once")
        chain, fchain = parts[moving][0], parts[fixed][0]
        mm, fm = models[moving], models[fixed]
        shared = sorted(set(placed[moving]) & set(placed[fixed]))
        both = [(placed[moving][c], placed[fixed][c]) for c in shared]
        both = [(m, f) for m, f in both if (mm, chain, m) in ca and (fm, fchain, f) in ca]
        if len(both) != int(all_pairs):
            fail(f"{moving}: {len(both)} CA pairs in shared columns, colmark says {all_pairs}")
        d2 = [math.dist(ca[(mm, chain, m)], ca[(fm, fchain, f)]) ** 2 for m, f in both]
        kept = [d for d in d2 if d <= 4.0]
        got = math.sqrt(sum(kept) / len(kept)) if kept else float("nan")
        print(f"{moving} onto {fixed}: {len(kept)} of {len(both)} pairs within 2 A, RMSD {got:.4f} "
              f"(reported {rmsd} over {pairs})")
        if len(kept) != int(pairs) or f"{got:.3f}" != rmsd:
            fail(f"{moving}: Jmol's CA pairs give RMSD {got:.4f} over {len(kept)}, colmark says {rmsd} over {pairs}")
        before = [math.dist(raw[(mm, chain, m)], raw[(fm, fchain, f)]) ** 2 for m, f in both]
        if math.sqrt(sum(before) / len(before)) < 10.0:
            fail(f"{moving}: the files' own coordinates already lie together: no real transform tested")
    found = 0
    for m in re.finditer(r"^COL (\d+) ?(.*)$", out, re.M):
        found += 1
        k, sel = int(m.group(1)), set(tuple(s.split(":")) for s in m.group(2).split())
        if sel != identical.get(k, set()):
            fail(f"col{k}: Jmol selects {sorted(sel)}, the map has {sorted(identical.get(k, set()))}")
    if found != columns:
        fail(f"{found} column sets printed of {columns}")
    if {mdl for s in identical.values() for mdl, _, _ in s} != set(models.values()):
        fail("the map's identical residues do not come from every file")
    m = re.search(r"^UNION (\d+)$", out, re.M)
    if not m or int(m.group(1)) != sum(len(s) for s in identical.values()):
        fail(f"the union holds {m and m.group(1)} CA atoms, the map {sum(len(s) for s in identical.values())}")


main()
if failures:
    print(f"{len(failures)} failures")
    sys.exit(1)
print("ok")
