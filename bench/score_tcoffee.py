#!/usr/bin/env python3
"""The column scores against T-Coffee's evaluation of the same alignment, side by side.

  score_tcoffee.py --tool BUILD/colmark [--rounds N]

The cases, in tests/data/scores: tnfr4 (four TNF-receptor domains in a 23-row alignment, the four
chains of one file) and proteases6 (six trypsin-like serine proteases in t-coffee-examples'
19-row, 402-column proteases_small alignment, one structure file each, placed by BLOSUM62).
colmark runs the whole check with score_file set; T-Coffee runs `t_coffee -other_pg irmsd` on the
structures threaded onto colmark's map (one file each, so that it scores the same residue pairs).
Each round runs one and then the other (after one warm-up of each) and keeps the ratio of their
wall times; the table shows the median ratio, and both totals lines follow, which must agree.
"""
import argparse
import gzip
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
DATA = os.path.join(HERE, os.pardir, "tests", "data", "scores")
TARGET = 0.01
# Per case: its folder, title, alignment, the files colmark reads (gunzipped first where named
# so), the [check_task] lines besides the alignment and the outputs, and the parts (label, row,
# structure file or None for [check_task]'s, chain).
CASES = [
    dict(name="tnfr4", title="tnfr4 (4 structures, 56 columns)", aln="sample_3Dseq1.aln",
         files=["combined.pdb.gz"], task="pdb_file=combined.pdb\n",
         parts=[("TNFR10-2", None, None, "A"), ("TNFR14-2", None, None, "B"), ("TNFR16-2", None, None, "C"),
                ("TNFR2-2", None, None, "D")]),
    dict(name="proteases6", title="proteases6 (6 structures, 402 columns)", aln="proteases_small.aln",
         files=[], task="pdb_file=1MZDA.pdb.gz\nscoring=blosum62\npdb_lenient=1\n",
         parts=[("GRAK_MOUSE", "sp|O35205|GRAK_MOUSE", "1MZDA.pdb.gz", "A"),
                ("GRAE_MOUSE", "sp|P08884|GRAE_MOUSE", "3G01B.pdb.gz", "B"),
                ("MCPT5_MOUSE", "sp|P21844|MCPT5_MOUSE", "2RDLB.pdb.gz", "B"),
                ("GRZ2_RAT", "sp|Q06606|GRZ2_RAT", "1EUFA.pdb.gz", "A"),
                ("GRAA_BOVIN", "sp|Q7YRZ7|GRAA_BOVIN", "1OP8F.pdb.gz", "F"),
                ("KLK4_HUMAN", "sp|Q9Y5K2|KLK4_HUMAN", "4KGAB.pdb.gz", "B")]),
]


def gunzip(source, target):
    with gzip.open(source, "rb") as f, open(target, "wb") as out:
        shutil.copyfileobj(f, out)


def timed(cmd, cwd, env=None):
    t0 = time.perf_counter()
    p = subprocess.run(cmd, cwd=cwd, env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    wall = time.perf_counter() - t0
    if p.returncode != 0:
        raise RuntimeError("%s failed (%d): %s" % (" ".join(cmd), p.returncode, p.stderr[-300:]))
    return wall, p


def prepare(case, work):
    """Copies the case into work and writes colmark's configuration there."""
    source = os.path.join(DATA, case["name"])
    for name in os.listdir(source):
        path = os.path.join(source, name)
        if name in case["files"]:
            gunzip(path, os.path.join(work, name[:-3]))
        elif os.path.isfile(path):
            shutil.copy(path, work)
    for name in sorted(os.listdir(os.path.join(source, "tcoffee"))):
        path = os.path.join(source, "tcoffee", name)
        if name.endswith(".gz"):
            gunzip(path, os.path.join(work, name[:-3]))
        else:
            shutil.copy(path, work)
    with open(os.path.join(work, "colmark.ini"), "w") as f:
        f.write("[check_task]\n%sfasta_file=%s\nscr_file=out.scr\nunion_name=aligned\nscore_file=scores.tsv\n"
                % (case["task"], case["aln"]))
        for label, row, structure, chain in case["parts"]:
            f.write("[%s]\n" % label)
            if row:
                f.write("row=%s\n" % row)
            if structure:
                f.write("pdb_file=%s\n" % structure)
            f.write("chain=%s\n" % chain)


def compare(case, tool, t_coffee, rounds):
    """The per-round ratios and wall times, and the two tools' last outputs."""
    work = tempfile.mkdtemp(prefix="colmark-bench-scores-")
    try:
        prepare(case, work)
        # T-Coffee keeps its caches and lock files under HOME.
        env = dict(os.environ, HOME=os.path.join(work, "home"))
        os.makedirs(env["HOME"])
        colmark = [tool, "colmark.ini"]
        tcoffee = [t_coffee, "-other_pg", "irmsd", "-aln", case["aln"], "-template_file", "template"]
        _, mine = timed(colmark, work)
        _, theirs = timed(tcoffee, work, env)
        ratios, tm, tt = [], [], []
        for _ in range(rounds):
            w1, mine = timed(colmark, work)
            w2, theirs = timed(tcoffee, work, env)
            ratios.append(w1 / w2)
            tm.append(w1)
            tt.append(w2)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    return ratios, tm, tt, mine, theirs


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--tool", required=True)
    ap.add_argument("--rounds", type=int, default=5)
    ap.add_argument("--t-coffee", default="t_coffee")
    a = ap.parse_args()
    tool = os.path.abspath(a.tool)
    results = [(case, compare(case, tool, a.t_coffee, a.rounds)) for case in CASES]
    print("| case | colmark / t_coffee -other_pg irmsd (median of %d rounds, min-max) | target | colmark s "
          "| t_coffee s |" % a.rounds)
    print("|---|---|---|---|---|")
    for case, (ratios, tm, tt, _, _) in results:
        ratio = statistics.median(ratios)
        print("| %s | %.4fx (%.4f-%.4f) | <= %gx %s | %.4f | %.3f |" % (
            case["title"], ratio, min(ratios), max(ratios), TARGET, "ok" if ratio <= TARGET else "MISSED",
            statistics.median(tm), statistics.median(tt)))
    for case, (_, _, _, mine, theirs) in results:
        line = next((l for l in mine.stderr.splitlines() if "structural consistency" in l), "(none)")
        totals = [l.strip() for l in theirs.stdout.splitlines() if l.strip().startswith("TOTAL ")]
        print()
        print("%s colmark:  %s" % (case["name"], line))
        print("%s T-Coffee: %s" % (case["name"], "; ".join(" ".join(t.split()) for t in totals)))
    sys.stdout.flush()


if __name__ == "__main__":
    main()
