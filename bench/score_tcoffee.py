#!/usr/bin/env python3
"""The column scores against T-Coffee's evaluation of the same alignment, side by side.

  score_tcoffee.py --tool BUILD/colmark [--rounds N]

The case: tests/data/scores/tnfr4 (four TNF-receptor domains in a 23-row alignment). colmark runs
the whole check with score_file set on the four chains of one file; T-Coffee runs
`t_coffee -other_pg irmsd` on the domains threaded onto colmark's map (one file each, so that it
scores the same residue pairs). Each round runs one and then the other (after one warm-up of
each) and keeps the ratio of their wall times; the table shows the median ratio and both totals
lines, which must agree.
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
CASE = os.path.join(HERE, os.pardir, "tests", "data", "scores", "tnfr4")
TARGET = 0.01
PARTS = [("TNFR10-2", "A"), ("TNFR14-2", "B"), ("TNFR16-2", "C"), ("TNFR2-2", "D")]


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


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--tool", required=True)
    ap.add_argument("--rounds", type=int, default=5)
    ap.add_argument("--t-coffee", default="t_coffee")
    a = ap.parse_args()
    tool = os.path.abspath(a.tool)
    work = tempfile.mkdtemp(prefix="colmark-bench-scores-")
    try:
        shutil.copy(os.path.join(CASE, "sample_3Dseq1.aln"), work)
        gunzip(os.path.join(CASE, "combined.pdb.gz"), os.path.join(work, "combined.pdb"))
        for name in sorted(os.listdir(os.path.join(CASE, "tcoffee"))):
            source = os.path.join(CASE, "tcoffee", name)
            if name.endswith(".gz"):
                gunzip(source, os.path.join(work, name[:-3]))
            else:
                shutil.copy(source, work)
        with open(os.path.join(work, "colmark.ini"), "w") as f:
            f.write("[check_task]\npdb_file=combined.pdb\nfasta_file=sample_3Dseq1.aln\nscr_file=out.scr\n"
                    "union_name=aligned\nscore_file=scores.tsv\n")
            for label, chain in PARTS:
                f.write("[%s]\nchain=%s\n" % (label, chain))
        # T-Coffee keeps its caches and lock files under HOME.
        env = dict(os.environ, HOME=os.path.join(work, "home"))
        os.makedirs(env["HOME"])
        colmark = [tool, "colmark.ini"]
        tcoffee = [a.t_coffee, "-other_pg", "irmsd", "-aln", "sample_3Dseq1.aln", "-template_file", "template"]
        _, mine = timed(colmark, work)
        _, theirs = timed(tcoffee, work, env)
        ratios, tm, tt = [], [], []
        for _ in range(a.rounds):
            w1, _ = timed(colmark, work)
            w2, _ = timed(tcoffee, work, env)
            ratios.append(w1 / w2)
            tm.append(w1)
            tt.append(w2)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    ratio = statistics.median(ratios)
    print("| case | colmark / t_coffee -other_pg irmsd (median of %d rounds, min-max) | target | colmark s "
          "| t_coffee s |" % a.rounds)
    print("|---|---|---|---|---|")
    print("| tnfr4 (4 structures, 56 columns) | %.4fx (%.4f-%.4f) | <= %gx %s | %.4f | %.3f |" % (
        ratio, min(ratios), max(ratios), TARGET, "ok" if ratio <= TARGET else "MISSED",
        statistics.median(tm), statistics.median(tt)))
    line = next((l for l in mine.stderr.splitlines() if "structural consistency" in l), "(none)")
    totals = [l.strip() for l in theirs.stdout.splitlines() if l.strip().startswith("TOTAL ")]
    print()
    print("colmark:  " + line)
    print("T-Coffee: " + "; ".join(" ".join(t.split()) for t in totals))
    sys.stdout.flush()


if __name__ == "__main__":
    main()
