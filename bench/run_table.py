#!/usr/bin/env python3
"""Side-by-side table of colmark against its peers on the four generated cases.

  run_table.py --tool BUILD/colmark --peer-bin BUILD/bench/peer_anchors_gemmi
               [--data DIR] [--rounds N] [--cases large,large_scores,medium,long,bigpdb]
               [--page-cases demo,large,long,bigpdb] [--page-runs N]

Each round runs colmark and then the case's peer once (after one warm-up of each) and keeps
the ratio of their wall times; the table shows the median of these per-round ratios, the
median wall times and the median peak RSS (GNU time). The machines are shared, so only the
ratios of one run mean much. Missing cases are generated with gen_cases.py. Then the tables of
alignment_scale.py (unless --no-alignment-scale): blank lines in front of an alignment, and
alignments at the column limit.

large_scores is large with score_file set (conservation over its 50,000 rows).

Peers: large, large_scores and medium, the gemmi script (peers/peer_gemmi.py, the whole job); long, gemmi's
C++ global alignment with trace back of the chain against the row; bigpdb, gemmi's C++ reading
of the PDB file alone.

A second table times the web page in headless Chromium (bench/page_load.sh): the demo
(examples/hemoglobin_2hhb, 164 columns), large (50,000 rows x 1,500 columns), long (8 rows x
22,000 columns) and bigpdb (99,999 atoms). Size: the page against 1.2 times the alignment file's
gzip size plus the structure and the viewer library (the page carries every row). First screen:
the later of the frames after the 3D view's and every row's first drawing, from the navigation;
a tour step: from the arrow key's event until the frame after its drawing (median of 20 steps;
the table shows the median over the runs; target 50 ms on the demo, 100 ms on the bench cases);
the same for clicks on columns, the mouse over cells and over residues in 3D, and the frames
while the grid scrolls by wheel events (median and worst).
--page-cases "" leaves it out.

A third table times the tool against itself or the gemmi script in the variants of
--variant-cases: long-blosum62, the long case's configuration with scoring=blosum62 against the
same run by identity (target: within 1.5x); large-stockholm, the large case's alignment as one
Stockholm block (as Pfam's full alignments come) against the gemmi script; large-two-file, the large case as the two-file call
(colmark --script out2.scr struct.pdb aln.fasta: each chain's row found among the 50,000 rows)
against the gemmi script's whole job, and the association's cost alone: the two-file call less
the configured run (which names the rows), per round, against the gemmi script (target 0.1x).

Then the PyMOL script (pymol_file) of the cases in --pymol-cases: each round opens the script in
headless PyMOL (pymol -cq out.pml) and then the structure alone (pymol -cq struct.pdb), and the
table shows the medians of the per-round ratios of wall time and of peak RSS.
"""
import json
import argparse
import contextlib
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

import alignment_scale

HERE = os.path.dirname(os.path.abspath(__file__))
TARGETS = dict(large=(0.1, 100), medium=(0.1, None), long=(0.2, 64), bigpdb=(0.5, 32), large_scores=(0.15, 160))
# A case run again with the column scores (score_file): its folder and configuration.
SCORED = dict(large_scores="large")
# The page: first-screen target (ms; the demo only) and the column it opens at.
PAGE_FIRST_SCREEN_MS = dict(demo=1000, large=3000, long=3000)
PAGE_STEP_MS = dict(demo=50)  # the bench cases: 100
PAGE_COLUMN = dict(demo=30, large=700, long=30, bigpdb=30)
# The PyMOL script against PyMOL loading the structure alone: wall time and peak RSS ratios.
PYMOL_TARGETS = (1.5, 2.0)


def peer_command(case, peer_bin, python):
    if case in ("large", "medium", "large_scores"):
        return [python, os.path.join(HERE, "peers", "peer_gemmi.py"), "colmark.ini"], "peer_gemmi.py"
    if case == "long":
        return [peer_bin, "align", "anchor.fa", "chainA.fa"], "gemmi C++ align_sequences"
    return [peer_bin, "pdb", "struct.pdb"], "gemmi C++ read_pdb_file"


def ensure_case(data, case, python):
    """The case's folder and colmark's configuration there; a scored case is its base case with
    score_file set (the peer keeps the base configuration)."""
    base = SCORED.get(case, case)
    cdir = os.path.join(data, base)
    if not os.path.exists(os.path.join(cdir, "colmark.ini")):
        subprocess.run([python, os.path.join(HERE, "gen_cases.py"), data, base], check=True)
    if base == case:
        return cdir, "colmark.ini"
    with open(os.path.join(cdir, "colmark.ini")) as f:
        text = f.read()
    with open(os.path.join(cdir, "colmark_scores.ini"), "w") as f:
        f.write(text.replace("[check_task]\n", "[check_task]\nscore_file=scores.tsv\n", 1))
    return cdir, "colmark_scores.ini"


def run(cmd, cwd, stdin=None, fails=False, env=None):
    """Wall seconds and peak RSS MiB of one run (standard input from the file stdin when given);
    raises when it fails, or with fails when it does not."""
    fd, tfile = tempfile.mkstemp(prefix="colmark-bench-")
    os.close(fd)
    try:
        with open(stdin, "rb") if stdin else contextlib.nullcontext() as inp:
            t0 = time.perf_counter()
            p = subprocess.run(["/usr/bin/time", "-f", "%M", "-o", tfile] + cmd, cwd=cwd, stdin=inp, env=env,
                               stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
            wall = time.perf_counter() - t0
        if (p.returncode != 0) != fails:
            raise RuntimeError("%s failed (%d): %s" % (" ".join(cmd), p.returncode, p.stderr[-300:]))
        with open(tfile) as f:
            rss = int(f.read().split()[-1]) / 1024.0
    finally:
        os.unlink(tfile)
    return wall, rss


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--tool", required=True)
    ap.add_argument("--peer-bin", required=True)
    ap.add_argument("--data", default="/tmp/colmark-bench")
    ap.add_argument("--rounds", type=int, default=5)
    ap.add_argument("--cases", default="large,large_scores,long,bigpdb,medium")
    ap.add_argument("--python", default="/usr/bin/python3", help="a Python that imports gemmi")
    ap.add_argument("--page-cases", default="demo,large,long,bigpdb")
    ap.add_argument("--page-runs", type=int, default=3)
    ap.add_argument("--alignment-scale", action=argparse.BooleanOptionalAction, default=True,
                    help="also the tables of alignment_scale.py (blank lines in front, the column limit)")
    ap.add_argument("--variant-cases", default="long-blosum62,large-two-file,large-stockholm",
                    help="empty: no variant table")
    ap.add_argument("--pymol-cases", default="oligomer,large,long", help="empty: no PyMOL table")
    ap.add_argument("--pymol", default="/usr/bin/pymol")
    a = ap.parse_args()
    tool = os.path.abspath(a.tool)
    peer_bin = os.path.abspath(a.peer_bin)
    rows = []
    for case in filter(None, a.cases.split(",")):
        cdir, ini = ensure_case(a.data, case, a.python)
        # colmark reads matrix.ini next to its executable.
        shutil.copyfile(os.path.join(cdir, "matrix.ini"), os.path.join(os.path.dirname(tool), "matrix.ini"))
        peer, peer_name = peer_command(case, peer_bin, a.python)
        run([tool, ini], cdir)
        run(peer, cdir)
        ratios, tw, pw, tr, pr = [], [], [], [], []
        for _ in range(a.rounds):
            w1, r1 = run([tool, ini], cdir)
            w2, r2 = run(peer, cdir)
            ratios.append(w1 / w2)
            tw.append(w1)
            pw.append(w2)
            tr.append(r1)
            pr.append(r2)
        rows.append((case, peer_name, statistics.median(ratios), min(ratios), max(ratios), statistics.median(tw),
                     statistics.median(pw), statistics.median(tr), statistics.median(pr)))
        sys.stderr.write("%s done\n" % case)
    if rows:
        print_table(a, rows)
    if a.alignment_scale:
        print()
        print("\n".join(alignment_scale.table(run, tool, a.data, a.rounds,
                                               os.path.join(HERE, os.pardir, "matrix.ini"))))
    if a.variant_cases:
        variant_table(a, tool)
    if a.pymol_cases:
        pymol_table(a, tool)
    page_table(a, tool)


def print_table(a, rows):
    print("| case | peer | colmark / peer (median of %d rounds, min-max) | target | colmark s | peer s "
          "| colmark MiB | peer MiB | MiB target |" % a.rounds)
    print("|---|---|---|---|---|---|---|---|---|")
    for case, peer_name, ratio, lo, hi, t1, t2, r1, r2 in rows:
        target, mib = TARGETS.get(case, (None, None))
        ok = "ok" if target and ratio <= target else "MISSED"
        okm = "" if mib is None else (" ok" if r1 <= mib else " MISSED")
        print("| %s | %s | %.3fx (%.3f-%.3f) | <= %sx %s | %.3f | %.3f | %.1f | %.1f | %s |" % (
            case, peer_name, ratio, lo, hi, target, ok, t1, t2, r1, r2,
            "-" if mib is None else "<= %d%s" % (mib, okm)))


# Per variant: its case, the timed command, what it is timed against, the target of the ratio,
# and whether the ratio is taken of the command less the case's configured run.
VARIANTS = {
    "long-blosum62": ("long", ["colmark_blosum62.ini"], "colmark by identity", 1.5, False),
    "large-two-file": ("large", ["--quiet", "--script", "out2.scr", "struct.pdb", "aln.fasta"],
                       "peer_gemmi.py", None, False),
    "large-association": ("large", ["--quiet", "--script", "out2.scr", "struct.pdb", "aln.fasta"],
                          "peer_gemmi.py", 0.1, True),
    # The large case's alignment as Pfam gives its full alignments: Stockholm, a row a line.
    "large-stockholm": ("large", ["colmark_stockholm.ini"], "peer_gemmi.py", None, False),
}


def write_stockholm(cdir):
    """aln.sto: aln.fasta as one Stockholm block, and colmark_stockholm.ini reading it."""
    target = os.path.join(cdir, "aln.sto")
    if not os.path.exists(target):
        with open(os.path.join(cdir, "aln.fasta")) as f, open(target + ".part", "w") as out:
            out.write("# STOCKHOLM 1.0\n")
            name, letters = None, []
            for line in f:
                if line.startswith(">"):
                    if name is not None:
                        out.write("%s %s\n" % (name, "".join(letters)))
                    name, letters = line[1:].split()[0], []
                else:
                    letters.append(line.strip())
            if name is not None:
                out.write("%s %s\n" % (name, "".join(letters)))
            out.write("//\n")
        os.replace(target + ".part", target)
    with open(os.path.join(cdir, "colmark.ini")) as f:
        ini = f.read()
    with open(os.path.join(cdir, "colmark_stockholm.ini"), "w") as f:
        f.write(ini.replace("fasta_file=aln.fasta", "fasta_file=aln.sto"))


def variant_table(a, tool):
    """The tool in another form against the same case's plain run or the gemmi script."""
    names = []
    for name in filter(None, a.variant_cases.split(",")):
        names.append(name)
        if name == "large-two-file":
            names.append("large-association")
    print()
    print("| variant | against | ratio (median of %d rounds, min-max) | target | variant s | against s "
          "| variant MiB |" % a.rounds)
    print("|---|---|---|---|---|---|---|")
    for name in names:
        case, args, against, target, less_configured = VARIANTS[name]
        cdir, _ = ensure_case(a.data, case, a.python)
        shutil.copyfile(os.path.join(cdir, "matrix.ini"), os.path.join(os.path.dirname(tool), "matrix.ini"))
        with open(os.path.join(cdir, "colmark.ini")) as f:
            ini = f.read()
        with open(os.path.join(cdir, "colmark_blosum62.ini"), "w") as f:
            f.write(ini.replace("[check_task]\n", "[check_task]\nscoring=blosum62\n", 1))
        if name == "large-stockholm":
            write_stockholm(cdir)
        other = [tool, "colmark.ini"] if against.startswith("colmark") else \
            [a.python, os.path.join(HERE, "peers", "peer_gemmi.py"), "colmark.ini"]
        command = [tool] + args
        run(command, cdir)
        run(other, cdir)
        ratios, tv, to, rv = [], [], [], []
        for _ in range(a.rounds):
            wv, mv = run(command, cdir)
            wo, _ = run(other, cdir)
            if less_configured:
                wv -= run([tool, "colmark.ini"], cdir)[0]
            ratios.append(wv / wo)
            tv.append(wv)
            to.append(wo)
            rv.append(mv)
        ratio = statistics.median(ratios)
        verdict = "-" if target is None else "<= %sx %s" % (target, "ok" if ratio <= target else "MISSED")
        print("| %s | %s | %.3fx (%.3f-%.3f) | %s | %.3f | %.3f | %.1f |" % (
            name, against, ratio, min(ratios), max(ratios), verdict, statistics.median(tv),
            statistics.median(to), statistics.median(rv)))
        sys.stderr.write("variant %s done\n" % name)


# The page's answers to clicks, hovers and scrolling (html_client_test.mjs --measure): the
# medians over the runs of these fields.
PAGE_ANSWERS = [("clicks", "medianMilliseconds"), ("cellHovers", "medianMilliseconds"),
                ("viewHovers", "medianMilliseconds"), ("scroll", "frameMedianMilliseconds"),
                ("scroll", "frameMaxMilliseconds")]


def median_of(runs, key, field):
    values = [r[key][field] for r in runs if r.get(key) and r[key].get(field) is not None]
    return statistics.median(values) if values else None


def page_table(a, tool):
    """Times the page of each page case with bench/page_load.sh and prints the table."""
    rows = []
    for case in filter(None, a.page_cases.split(",")):
        cdir = os.path.join(os.path.dirname(HERE), "examples", "hemoglobin_2hhb") if case == "demo" \
            else os.path.join(a.data, case)
        if not os.path.exists(os.path.join(cdir, "colmark.ini")):
            subprocess.run([a.python, os.path.join(HERE, "gen_cases.py"), a.data, case], check=True)
        fd, out = tempfile.mkstemp(prefix="colmark-page-")
        os.close(fd)
        try:
            env = dict(os.environ, RUNS=str(a.page_runs), COLUMN=str(PAGE_COLUMN.get(case, 1)), STEPS="20", OUT=out)
            p = subprocess.run(["bash", os.path.join(HERE, "page_load.sh"), tool, cdir], env=env,
                               stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
            if p.returncode != 0:
                raise RuntimeError("page_load.sh %s failed (%d): %s" % (case, p.returncode, p.stderr[-300:]))
            with open(out) as f:
                runs = [json.loads(line) for line in f if line.strip()]
        finally:
            os.unlink(out)
        # "page: 30M, 30652143 bytes, budget 41042157 bytes, case large"
        line = next((line for line in p.stdout.splitlines() if line.startswith("page: ")), "")
        fields = line[len("page: "):].split(", ")
        size = fields[0] if fields else "-"
        if len(fields) >= 3:
            size_bytes, budget = int(fields[1].split()[0]), int(fields[2].split()[1])
            # The budget holds for the many-row case; the others show where they stand.
            verdict = ("ok" if size_bytes <= budget else "MISSED") if case == "large" else ""
            size += " (%.0f%% of budget%s)" % (100.0 * size_bytes / budget, " " + verdict if verdict else "")
        problems = sorted({problem for r in runs for problem in r["problems"]})
        rows.append((case, size, statistics.median(r["firstPaintMilliseconds"] for r in runs),
                     statistics.median(max(r["viewShownMilliseconds"], r.get("rowsShownMilliseconds") or 0) for r in runs),
                     statistics.median(r["steps"]["medianMilliseconds"] for r in runs),
                     statistics.median(r["steps"]["maxMilliseconds"] for r in runs),
                     statistics.median(r["steps"]["cpuSecondsPerStep"] for r in runs),
                     statistics.median(float(r["loadAverage"]) for r in runs), problems,
                     [median_of(runs, key, field) for key, field in PAGE_ANSWERS]))
        sys.stderr.write("page %s done\n" % case)
    if not rows:
        return
    print()
    print("| page | size (budget: 1.2x alignment gzip + structure + library) | first paint ms "
          "| first screen ms (3D view and every row drawn) | target | tour step ms "
          "(median of 20) | target | slowest step ms | browser CPU s a step | load average | problems "
          "| click ms | hover of a cell ms | hover of a residue in 3D ms | scrolling: frame ms median | worst frame ms |")
    print("|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|")
    for case, size, paint, screen, step, slowest, cpu, load, problems, answers in rows:
        target = PAGE_FIRST_SCREEN_MS.get(case)
        print("| %s | %s | %.0f | %.0f | %s | %.1f | <= %d %s | %.1f | %.3f | %.1f | %s |" % (
            case, size, paint, screen, "-" if target is None else "<= %d %s" % (target, "ok" if screen <= target else "MISSED"),
            step, PAGE_STEP_MS.get(case, 100), "ok" if step <= PAGE_STEP_MS.get(case, 100) else "MISSED", slowest, cpu, load,
            "; ".join(problems) or "none") +
            " %s |" % " | ".join("-" if v is None else "%.1f" % v for v in answers))



def pymol_table(a, tool):
    """The PyMOL script of each case against PyMOL loading the case's structure alone."""
    # Debian's PyMOL runs on Debian's Python, which must come first on PATH.
    env = dict(os.environ, PATH="/usr/bin:" + os.environ.get("PATH", ""))
    rows = []
    for case in filter(None, a.pymol_cases.split(",")):
        cdir, _ = ensure_case(a.data, case, a.python)
        shutil.copyfile(os.path.join(cdir, "matrix.ini"), os.path.join(os.path.dirname(tool), "matrix.ini"))
        work = tempfile.mkdtemp(prefix="colmark-bench-pymol-")
        try:
            for name in ("struct.pdb", "aln.fasta"):
                os.symlink(os.path.join(cdir, name), os.path.join(work, name))
            with open(os.path.join(cdir, "colmark.ini")) as f:
                ini = f.read().replace("[check_task]\n", "[check_task]\npymol_file=out.pml\n", 1)
            with open(os.path.join(work, "colmark.ini"), "w") as f:
                f.write(ini)
            run([tool, "colmark.ini"], work)
            script = [a.pymol, "-cq", "out.pml"]
            alone = [a.pymol, "-cq", "struct.pdb"]
            run(script, work, env=env)
            run(alone, work, env=env)
            times, mems, tw, pw, tr, pr = [], [], [], [], [], []
            for _ in range(a.rounds):
                w1, r1 = run(script, work, env=env)
                w2, r2 = run(alone, work, env=env)
                times.append(w1 / w2)
                mems.append(r1 / r2)
                tw.append(w1)
                pw.append(w2)
                tr.append(r1)
                pr.append(r2)
            with open(os.path.join(work, "out.pml")) as f:
                columns = sum(1 for line in f if line.startswith("    ("))
        finally:
            shutil.rmtree(work, ignore_errors=True)
        rows.append((case, columns, statistics.median(times), min(times), max(times), statistics.median(tw),
                     statistics.median(pw), statistics.median(mems), statistics.median(tr), statistics.median(pr)))
        sys.stderr.write("pymol %s done\n" % case)
    print()
    print("| case | tour columns | PyMOL script / structure alone, wall (median of %d rounds, min-max) | target "
          "| script s | alone s | peak RSS ratio | target | script MiB | alone MiB |" % a.rounds)
    print("|---|---|---|---|---|---|---|---|---|---|")
    for case, columns, ratio, lo, hi, t1, t2, mem, r1, r2 in rows:
        print("| %s | %d | %.2fx (%.2f-%.2f) | <= %.1fx %s | %.2f | %.2f | %.2fx | <= %.1fx %s | %.0f | %.0f |" % (
            case, columns, ratio, lo, hi, PYMOL_TARGETS[0], "ok" if ratio <= PYMOL_TARGETS[0] else "MISSED", t1, t2,
            mem, PYMOL_TARGETS[1], "ok" if mem <= PYMOL_TARGETS[1] else "MISSED", r1, r2))


if __name__ == "__main__":
    main()
