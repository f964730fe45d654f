#!/usr/bin/python3
"""Several structure files in Debian's PyMOL: the superposition and the selections.

    pymol_superposition_test.py COLMARK DATA_DIR

2HHB chains A, B and D, one file each, in rows HBA_HUMAN, HBB_HUMAN and HBB_HORSE of the globin
alignment: the three chains sit at different places of the tetramer, so the files differ by a
real rotation. After the script runs headless, for every file after the first:
  - the CA pairs of the columns both parts fill (the map's residues on row letters) that lie
    within 2 A of each other are as many as colmark reported on standard error and in the script,
    and their RMSD computed from PyMOL's coordinates equals the reported one to 3 decimals;
  - before the fit the same pairs lie far apart (the test would pass with no transform otherwise);
  - every colK selection holds exactly the CA atoms of the map's identical residues of column K,
    each in its own file's object, and the union all of them.
"""
import os
import re
import subprocess
import sys

from superposition_case import check_fits, check_sets, fail, finish, prepare, read_map_rows, run_case, run_colmark

PAGE_DOWN, HOME = 105, 106  # GLUT's keys, as PyMOL's window sends them
PYMOL_ENV = dict(os.environ, PATH="/usr/bin:" + os.environ.get("PATH", ""))


def run_pymol(work, probe, what):
    """The script, then the probe, headless; their output, or None after a failure."""
    p = subprocess.run(["/usr/bin/pymol", "-cq", "out.pml", probe], cwd=work, env=PYMOL_ENV,
                       capture_output=True, text=True, timeout=300)
    out = p.stdout + p.stderr
    if p.returncode != 0 or re.search(r"Error|Traceback|Exception", out):
        fail(f"{what}: pymol exit {p.returncode}: {out[-2000:]}")
        return None
    return out


def check_colours(tool, work, objects):
    for score, field in (("apdb", "apdb"), ("irmsd", "irmsd"), ("conservation", "jsd")):
        if run_colmark(tool, work, "pymol_file=out.pml\n", f"color_by={score}\nscore_file=scores.tsv\n") is None:
            return
        header, *lines = open(os.path.join(work, "scores.tsv")).read().splitlines()
        at = header.split("\t").index(field)
        value = {int(l.split("\t")[0]): l.split("\t")[at] for l in lines}
        rows = read_map_rows(work)
        marked = [(objects[r["part"]], r["chain"], r["number"], int(r["column"])) for r in rows if r["identical"] == "yes"]
        probe = os.path.join(work, "colours.py")
        with open(probe, "w") as f:
            f.write("from pymol import cmd\n"
                    "got = []\n"
                    "cmd.iterate('aligned', 'got.append((model, chain, resi, b, color))', space={'got': got})\n"
                    "for g in got:\n    print('B %s %s %s %.4f %d' % g)\n"
                    "grey = cmd.get_color_index('grey50')\ngreen = cmd.get_color_index('green')\n"
                    "print('GREY %d GREEN %d' % (grey, green))\n"
                    f"cmd.png('colour_{score}.png', width=640, height=480, ray=1)\n"
                    f"cmd._special({PAGE_DOWN}, 0, 0)\ncmd._special({HOME}, 0, 0)\n"
                    "after = []\n"
                    "cmd.iterate('col1 or col20 or col60', 'after.append(color)', space={'after': after})\n"
                    "print('GREENAFTER %d' % sum(1 for c in after if c == green))\n")
        out = run_pymol(work, "colours.py", score)
        if out is None:
            continue
        grey, green = map(int, re.search(r"^GREY (-?\d+) GREEN (-?\d+)$", out, re.M).groups())
        atoms = {}
        for m in re.finditer(r"^B (\S+) (\S+) (\S+) (\S+) (-?\d+)$", out, re.M):
            atoms.setdefault((m.group(1), m.group(2), m.group(3)), set()).add((float(m.group(4)), int(m.group(5))))
        scored = unscored = 0
        for obj, chain, number, column in marked:
            got = atoms.get((obj, chain, number), set())
            want = value[column]
            bs = {b for b, _ in got}
            colours = {c for _, c in got}
            if want == "":
                unscored += 1
                if bs != {-1.0} or colours != {grey}:
                    fail(f"{score}: {obj} {chain} {number} (column {column}, no score): b {bs}, colours {colours}")
            else:
                scored += 1
                if len(bs) != 1 or abs(bs.pop() - float(want)) > 0.5 * 10 ** -len(want.partition(".")[2]) + 1e-4 or colours & {grey, green}:
                    fail(f"{score}: {obj} {chain} {number} (column {column}): b {sorted(b for b, _ in got)}, "
                         f"score {want}, colours {colours}")
        print(f"{score}: {scored} marked residues carry their column's score, {unscored} without one are grey")
        if scored == 0:
            fail(f"{score}: no residue coloured")
        if int(re.search(r"^GREENAFTER (\d+)$", out, re.M).group(1)):
            fail(f"{score}: the tour left green residues behind")


def main():
    tool, data = sys.argv[1], sys.argv[2]
    work = prepare(data, "colmark-superpose-")
    objects = {"HBA_HUMAN": "structure", "HBB_HUMAN": "structure2", "HBB_HORSE": "structure3"}
    case = run_case(tool, work, "pymol_file=out.pml\n", objects)
    if case is None:
        return
    said, placed, identical, columns = case

    probe = os.path.join(work, "probe.py")
    with open(probe, "w") as f:
        f.write(
            "from pymol import cmd\n"
            "cmd.load('2hhbB.pdb.gz', 'raw2')\ncmd.load('2hhbD.pdb.gz', 'raw3')\n"
            "got = []\n"
            "for obj in ('structure', 'structure2', 'structure3', 'raw2', 'raw3'):\n"
            "    cmd.iterate_state(1, obj + ' and name CA', 'got.append((model, chain, resi, x, y, z))',"
            " space={'got': got})\n"
            "for g in got:\n    print('CA %s %s %s %.4f %.4f %.4f' % g)\n"
            f"for k in range(1, {columns + 1}):\n"
            "    sel = []\n"
            "    cmd.iterate('col%d and name CA' % k, 'sel.append((model, chain, resi))', space={'sel': sel})\n"
            "    print('COL %d %s' % (k, ' '.join('%s:%s:%s' % s for s in sel)))\n"
            "print('UNION %d' % cmd.count_atoms('aligned and name CA'))\n")
    out = run_pymol(work, "probe.py", "superposition")
    if out is None:
        return
    ca = {}
    for m in re.finditer(r"^CA (\S+) (\S+) (\S+) (\S+) (\S+) (\S+)$", out, re.M):
        ca[(m.group(1), m.group(2), m.group(3))] = tuple(float(m.group(i)) for i in (4, 5, 6))
    # The files' own coordinates: the first object, which stays put, and the raw copies of the others.
    own = {"structure": "structure", "raw2": "structure2", "raw3": "structure3"}
    raw = {(own[o], c, n): xyz for (o, c, n), xyz in ca.items() if o in own}
    check_fits("PyMOL", out, " ", said, placed, objects, ca, raw)
    check_sets("PyMOL", out, identical, objects, columns)
    check_colours(tool, work, objects)
    print("the coloured overviews: " + work)


main()
finish()
