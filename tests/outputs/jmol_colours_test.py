#!/usr/bin/python3
"""color_by in Debian's Jmol on a private Xvfb display.

    jmol_colours_test.py COLMARK DATA_DIR

2HHB chains A, B and D in rows HBA_HUMAN, HBB_HUMAN and HBB_HORSE of the globin alignment, with
color_by=apdb and the score file: after the script (tour included), every marked residue's CA has
the colour of its column's APDB: blue at 100, red at 0, white midway, grey where the column has
none; never the tour's green. A screenshot of the final view shows blue and red-ish residues.
"""
import atexit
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


def expected(value):
    if value == "":
        return (128, 128, 128)
    t = float(value) / 100.0
    r = 255 if t <= 0.5 else round(255 * 2 * (1 - t))
    b = 255 if t >= 0.5 else round(255 * 2 * t)
    return (r, b if t <= 0.5 else r, b)


def main():
    tool, data = sys.argv[1], sys.argv[2]
    work = tempfile.mkdtemp(prefix="colmark-jmol-colours-")
    # COLMARK_KEEP_TEST_FILES=1 keeps the folder (its screenshots) to look at.
    if not os.environ.get("COLMARK_KEEP_TEST_FILES"):
        atexit.register(shutil.rmtree, work, True)
    shutil.copy(os.path.join(data, "cases", "hemoglobin_2hhb", "2hhb.pdb"), work)
    shutil.copy(os.path.join(data, "scores", "globin3_2hhb", "globins.fasta"), work)
    with open(os.path.join(work, "colmark.ini"), "w") as f:
        f.write("[check_task]\npdb_file=2hhb.pdb\nfasta_file=globins.fasta\nscr_file=out.scr\njmol_file=out.spt\n"
                "map_file=out.tsv\nscore_file=scores.tsv\ncolor_by=apdb\nunion_name=aligned\n"
                "[HBA_HUMAN]\nchain=A\n[HBB_HUMAN]\nchain=B\n[HBB_HORSE]\nchain=D\n")
    r = subprocess.run([tool], cwd=work, capture_output=True, text=True, timeout=120)
    if r.returncode != 0:
        fail(f"colmark exit {r.returncode}: {r.stderr}")
        return
    header, *lines = open(os.path.join(work, "scores.tsv")).read().splitlines()
    at = header.split("\t").index("apdb")
    apdb = {int(l.split("\t")[0]): l.split("\t")[at] for l in lines}
    header, *rows = open(os.path.join(work, "out.tsv")).read().splitlines()
    rows = [dict(zip(header.split("\t"), l.split("\t"))) for l in rows]
    marked = [r for r in rows if r["identical"] == "yes"]
    with open(os.path.join(work, "probe.spt"), "w") as f:
        f.write("script out.spt\n")
        for m in marked:
            f.write(f'print "CA {m["chain"]} {m["number"]} " + {{{m["number"]}:{m["chain"]} and *.ca}}.color\n')
        f.write('write image 800 600 png "shot.png"\nexitJmol\n')
    out = run_jmol(work, "probe.spt")
    if re.search(r"rror|xception", out):
        fail(f"jmol: {out[-2000:]}")
    got = {(m.group(1), m.group(2)): tuple(round(float(x)) for x in m.group(3).split())
           for m in re.finditer(r"^CA (\S+) (\S+) \{(.*)\}$", out, re.M)}
    seen = set()
    for m in marked:
        want = expected(apdb[int(m["column"])])
        have = got.get((m["chain"], m["number"]))
        seen.add(want)
        if have is None or max(abs(a - b) for a, b in zip(have, want)) > 1:
            fail(f"{m['part']} {m['chain']}{m['number']} column {m['column']} (APDB {apdb[int(m['column'])]!r}): "
                 f"colour {have}, want {want}")
    print(f"{len(marked)} marked residues in {len(seen)} score colours")
    if len(seen) < 3:
        fail("fewer than three colours: the scores do not show")
    shot = os.path.join(work, "shot.png")
    blue = subprocess.run(["convert", shot, "-alpha", "off", "-fuzz", "10%", "-fill", "black", "+opaque", "#0000ff",
                           "-fill", "white", "-opaque", "#0000ff", "-format", "%[fx:int(mean*w*h+0.5)]", "info:"],
                          capture_output=True, text=True).stdout
    print(f"screenshot {shot}: {blue} blue pixels")
    if not blue.strip().isdigit() or int(blue) < 500:
        fail(f"the screenshot shows {blue!r} blue pixels")


main()
if failures:
    print(f"{len(failures)} failures")
    sys.exit(1)
print("ok")
