"""The three-file globin case of the superposition tests and their checks of a client's coordinates.

2HHB chains A, B and D, one file each, in rows HBA_HUMAN, HBB_HUMAN and HBB_HORSE of the globin
alignment: the three chains sit at different places of the tetramer, so the files differ by a
real rotation. A client's residues are keyed (name, chain, number), the name being the object or
model the client gives the part's file (the `names` maps below).
"""
import atexit
import math
import os
import re
import shutil
import subprocess
import tempfile

failures = []
PARTS = {"HBA_HUMAN": ("A", "2hhbA.pdb.gz"), "HBB_HUMAN": ("B", "2hhbB.pdb.gz"),
         "HBB_HORSE": ("D", "2hhbD.pdb.gz")}


def fail(message):
    failures.append(message)
    print("FAIL " + message, flush=True)


def prepare(data, prefix):
    """A work folder with the three files and the alignment."""
    work = tempfile.mkdtemp(prefix=prefix)
    # COLMARK_KEEP_TEST_FILES=1 keeps the folder (its screenshots) to look at.
    if not os.environ.get("COLMARK_KEEP_TEST_FILES"):
        atexit.register(shutil.rmtree, work, True)
    split = os.path.join(data, "scores", "globin3_2hhb", "split")
    for chain in "ABD":
        shutil.copy(os.path.join(split, f"2hhb{chain}.pdb.gz"), work)
    shutil.copy(os.path.join(data, "scores", "globin3_2hhb", "globins.fasta"), work)
    return work


def run_colmark(tool, work, outputs, extra=""):
    """colmark on the case with the viewer output lines `outputs`; its result, or None after a failure."""
    with open(os.path.join(work, "colmark.ini"), "w") as f:
        f.write("[check_task]\npdb_file=2hhbA.pdb.gz\nfasta_file=globins.fasta\nscr_file=out.scr\n" + outputs +
                "map_file=out.tsv\nunion_name=aligned\n" + extra)
        for name, (chain, pdb) in PARTS.items():
            f.write(f"[{name}]\nchain={chain}\n" + (f"pdb_file={pdb}\n" if name != "HBA_HUMAN" else ""))
    r = subprocess.run([tool], cwd=work, capture_output=True, text=True, timeout=120)
    if r.returncode != 0:
        fail(f"colmark exit {r.returncode}: {r.stderr}")
        return None
    return r


def run_case(tool, work, outputs, names):
    """colmark on the case: the fits it reports and the map (read_map), or None after a failure."""
    r = run_colmark(tool, work, outputs)
    said = r and reported_fits(r.stderr)
    return said and (said, *read_map(work, names))


def reported_fits(stderr):
    """(moving, fixed, rmsd, pairs, all pairs) of each fit colmark reports, or None after a failure."""
    said = re.findall(r"^colmark: superposition: part '(\w+)' .* onto part '(\w+)' .*: RMSD (\d+\.\d{3}) A "
                      r"over (\d+) of (\d+) CA pairs$", stderr, re.M)
    if [s[:2] for s in said] != [("HBB_HUMAN", "HBA_HUMAN"), ("HBB_HORSE", "HBA_HUMAN")]:
        fail(f"superposition lines on standard error: {said} in {stderr}")
        return None
    return said


def read_map_rows(work):
    header, *rows = open(os.path.join(work, "out.tsv")).read().splitlines()
    return [dict(zip(header.split("\t"), line.split("\t"))) for line in rows]


def read_map(work, names):
    """part -> column -> residue number of the placed residues; column -> {(name, chain, number)}
    of the identical ones; the column count."""
    rows = read_map_rows(work)
    placed, identical = {}, {}
    for row in rows:
        if row["row_letter"] != "-" and row["column"] != "0":
            placed.setdefault(row["part"], {})[int(row["column"])] = row["number"]
        if row["identical"] == "yes":
            identical.setdefault(int(row["column"]), set()).add((names[row["part"]], row["chain"], row["number"]))
    return placed, identical, max(int(row["column"]) for row in rows)


def check_fits(client, out, echo, said, placed, names, ca, raw):
    """The client's output `out` prints each fit once (after `echo`); the CA pairs of the columns
    both parts fill, within 2 A after the fit (coordinates `ca`), are as many as reported with the
    reported RMSD, and lie far apart in the files' own coordinates (`raw`)."""
    for moving, fixed, rmsd, pairs, all_pairs in said:
        if out.count(f"{echo}colmark: superposition: part '{moving}'") != 1:
            fail(f"{moving}: the {client} script does not print its superposition once")
        chain, fchain = PARTS[moving][0], PARTS[fixed][0]
        mn, fn = names[moving], names[fixed]
        shared = sorted(set(placed[moving]) & set(placed[fixed]))
        both = [(placed[moving][c], placed[fixed][c]) for c in shared]
        both = [(m, f) for m, f in both if (mn, chain, m) in ca and (fn, fchain, f) in ca]
        if len(both) != int(all_pairs):
            fail(f"{moving}: {len(both)} CA pairs in shared columns, colmark says {all_pairs}")
        d2 = [math.dist(ca[(mn, chain, m)], ca[(fn, fchain, f)]) ** 2 for m, f in both]
        kept = [d for d in d2 if d <= 4.0]
        got = math.sqrt(sum(kept) / len(kept)) if kept else float("nan")
        print(f"{moving} onto {fixed}: {len(kept)} of {len(both)} pairs within 2 A, RMSD {got:.4f} "
              f"(reported {rmsd} over {pairs})")
        if len(kept) != int(pairs) or f"{got:.3f}" != rmsd:
            fail(f"{moving}: {client}'s CA pairs give RMSD {got:.4f} over {len(kept)}, colmark says {rmsd} over {pairs}")
        before = [math.dist(raw[(mn, chain, m)], raw[(fn, fchain, f)]) ** 2 for m, f in both]
        if math.sqrt(sum(before) / len(before)) < 10.0:
            fail(f"{moving}: the files' own coordinates already lie together: no real transform tested")


def check_sets(client, out, identical, names, columns):
    """The client's "COL k name:chain:number ..." and "UNION n" lines against the map."""
    found = 0
    for m in re.finditer(r"^COL (\d+) ?(.*)$", out, re.M):
        found += 1
        k, sel = int(m.group(1)), set(tuple(s.split(":")) for s in m.group(2).split())
        if sel != identical.get(k, set()):
            fail(f"col{k}: {client} selects {sorted(sel)}, the map has {sorted(identical.get(k, set()))}")
    if found != columns:
        fail(f"{found} column sets printed of {columns}")
    used = {n for s in identical.values() for n, _, _ in s}
    if used != set(names.values()):
        fail(f"the map's identical residues come from {used} only")
    m = re.search(r"^UNION (\d+)$", out, re.M)
    if not m or int(m.group(1)) != sum(len(s) for s in identical.values()):
        fail(f"the union holds {m and m.group(1)} CA atoms, the map {sum(len(s) for s in identical.values())}")


def finish():
    if failures:
        print(f"{len(failures)} failures")
        raise SystemExit(1)
    print("ok")
