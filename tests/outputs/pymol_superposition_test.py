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
import atexit
import math
import os
import re
import shutil
import subprocess
import sys
import tempfile

failures = []
PAGE_DOWN, HOME = 105, 106  # GLUT's keys, as PyMOL's window sends them


def fail(message):
    failures.append(message)
    print("FAIL " + message, flush=True)


def run_colmark(tool, work, parts, extra):
    with open(os.path.join(work, "colmark.ini"), "w") as f:
        f.write("[check_task]\npdb_file=2hhbA.pdb.gz\nfasta_file=globins.fasta\nscr_file=out.scr\n"
                "pymol_file=out.pml\nmap_file=out.tsv\nunion_name=aligned\n" + extra)
        for name, (chain, pdb) in parts.items():
            f.write(f"[{name}]\nchain={chain}\n" + (f"pdb_file={pdb}\n" if name != "HBA_HUMAN" else ""))
    r = subprocess.run([tool], cwd=work, capture_output=True, text=True, timeout=120)
    if r.returncode != 0:
        fail(f"colmark exit {r.returncode}: {r.stderr}")
        return None
    return r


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


def check_colours(tool, work, parts, objects):
    for score, field in (("apdb", "apdb"), ("irmsd", "irmsd"), ("conservation", "jsd")):
        if run_colmark(tool, work, parts, f"color_by={score}\nscore_file=scores.tsv\n") is None:
            return
        header, *lines = open(os.path.join(work, "scores.tsv")).read().splitlines()
        at = header.split("\t").index(field)
        value = {int(l.split("\t")[0]): l.split("\t")[at] for l in lines}
        header, *rows = open(os.path.join(work, "out.tsv")).read().splitlines()
        rows = [dict(zip(header.split("\t"), line.split("\t"))) for line in rows]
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
    work = tempfile.mkdtemp(prefix="colmark-superpose-")
    # COLMARK_KEEP_TEST_FILES=1 keeps the folder (its screenshots) to look at.
    if not os.environ.get("COLMARK_KEEP_TEST_FILES"):
        atexit.register(shutil.rmtree, work, True)
    split = os.path.join(data, "scores", "globin3_2hhb", "split")
    for chain in "ABD":
        shutil.copy(os.path.join(split, f"2hhb{chain}.pdb.gz"), work)
    shutil.copy(os.path.join(data, "scores", "globin3_2hhb", "globins.fasta"), work)
    parts = {"HBA_HUMAN": ("A", "2hhbA.pdb.gz"), "HBB_HUMAN": ("B", "2hhbB.pdb.gz"),
             "HBB_HORSE": ("D", "2hhbD.pdb.gz")}
    objects = {"HBA_HUMAN": "structure", "HBB_HUMAN": "structure2", "HBB_HORSE": "structure3"}
    r = run_colmark(tool, work, parts, "")
    if r is None:
        return
    said = re.findall(r"^colmark: superposition: part '(\w+)' .* onto part '(\w+)' .*: RMSD (\d+\.\d{3}) A "
                      r"over (\d+) of (\d+) CA pairs$", r.stderr, re.M)
    if [s[:2] for s in said] != [("HBB_HUMAN", "HBA_HUMAN"), ("HBB_HORSE", "HBA_HUMAN")]:
        fail(f"superposition lines on standard error: {said} in {r.stderr}")
        return

    header, *rows = open(os.path.join(work, "out.tsv")).read().splitlines()
    rows = [dict(zip(header.split("\t"), line.split("\t"))) for line in rows]
    placed = {}  # part -> column -> residue number
    identical = {}  # column -> {(object, chain, number)}
    for row in rows:
        if row["row_letter"] != "-" and row["column"] != "0":
            placed.setdefault(row["part"], {})[int(row["column"])] = row["number"]
        if row["identical"] == "yes":
            identical.setdefault(int(row["column"]), set()).add(
                (objects[row["part"]], row["chain"], row["number"]))
    columns = max(int(row["column"]) for row in rows)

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
    for (moving, fixed, rmsd, pairs, all_pairs), obj, raw in zip(said, ("structure2", "structure3"),
                                                                  ("raw2", "raw3")):
        echoed = f" colmark: superposition: part '{moving}'"
        if out.count(echoed) != 1:
            fail(f"{moving}: the script does not print its superposition once")
        chain, fchain = parts[moving][0], parts[fixed][0]
        shared = sorted(set(placed[moving]) & set(placed[fixed]))
        both = [(placed[moving][c], placed[fixed][c]) for c in shared]
        both = [(m, f) for m, f in both if (obj, chain, m) in ca and ("structure", fchain, f) in ca]
        if len(both) != int(all_pairs):
            fail(f"{moving}: {len(both)} CA pairs in shared columns, colmark says {all_pairs}")
        d2 = [math.dist(ca[(obj, chain, m)], ca[("structure", fchain, f)]) ** 2 for m, f in both]
        kept = [d for d in d2 if d <= 4.0]
        got = math.sqrt(sum(kept) / len(kept)) if kept else float("nan")
        print(f"{moving} onto {fixed}: {len(kept)} of {len(both)} pairs within 2 A, RMSD {got:.4f} "
              f"(reported {rmsd} over {pairs})")
        if len(kept) != int(pairs) or f"{got:.3f}" != rmsd:
            fail(f"{moving}: PyMOL's CA pairs give RMSD {got:.4f} over {len(kept)}, colmark says {rmsd} over {pairs}")
        before = [math.dist(ca[(raw, chain, m)], ca[("structure", fchain, f)]) ** 2 for m, f in both]
        if math.sqrt(sum(before) / len(before)) < 10.0:
            fail(f"{moving}: the files' own coordinates already lie together: no real transform tested")
    union = 0
    for m in re.finditer(r"^COL (\d+) ?(.*)$", out, re.M):
        k, sel = int(m.group(1)), set(tuple(s.split(":")) for s in m.group(2).split())
        union += len(sel)
        if sel != identical.get(k, set()):
            fail(f"col{k}: PyMOL selects {sorted(sel)}, the map has {sorted(identical.get(k, set()))}")
    objects_used = {o for s in identical.values() for o, _, _ in s}
    if objects_used != set(objects.values()):
        fail(f"the map's identical residues come from {objects_used} only")
    m = re.search(r"^UNION (\d+)$", out, re.M)
    if not m or int(m.group(1)) != sum(len(s) for s in identical.values()):
        fail(f"the union holds {m and m.group(1)} CA atoms, the map {sum(len(s) for s in identical.values())}")
    check_colours(tool, work, parts, objects)
    print("the coloured overviews: " + work)


main()
if failures:
    print(f"{len(failures)} failures")
    sys.exit(1)
print("ok")
