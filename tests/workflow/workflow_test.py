#!/usr/bin/env python3
"""The Snakemake workflow on the golden cases: its merged outputs equal the single runs' maps part
by part (and, with scores=1, their score files alignment by alignment), locally and through a stand-in cluster (submission, status and one retry really run); a
shard killed mid-run leaves no output and is the only one redone on the next call.

Usage: workflow_test.py COLMARK CASES_DIR WORKFLOW_DIR
"""
import gzip
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

COLMARK, CASES, WORKFLOW = (os.path.abspath(a) for a in sys.argv[1:4])
HERE = os.path.dirname(os.path.abspath(__file__))
# Debian's snakemake runs on Debian's Python.
ENV = dict(os.environ, PATH="/usr/bin:" + os.environ.get("PATH", ""))

# (case, structure, alignment, row/label, chain) as the cases' colmark.ini configure them.
PARTS = [
    ("hemoglobin_2hhb", "2hhb.pdb", "globins.fasta", "HBA_HUMAN", "A"),
    ("hemoglobin_2hhb", "2hhb.pdb", "globins.fasta", "HBB_HUMAN", "B"),
    ("hemoglobin_2hhb", "2hhb.pdb", "globins.fasta", "HBB_HORSE", "D"),
    ("hiv_protease_hivp", "hivp.pdb", "hivp_xray.fa", "d1hpva_", "A"),
    ("hiv_protease_hivp", "hivp.pdb", "hivp_xray.fa", "d1hpvb_", "B"),
    ("elastase_1ppg_insertion_codes", "1PPG_E.pdb", "three_pdb.fasta", "1PPG", "E"),
    ("ferredoxin_1a70", "1a70.pdb", "uniref50.fa", "FER1_SPIOL", ""),
]
HEADER = "structure\talignment\trow\tchain\tmodel\tlabel\n"
FAILING = "no such row"

failures = []


def check(condition, what):
    if not condition:
        failures.append(what)
        print("FAILED: " + what, flush=True)


def manifest_lines():
    lines = ["%s/%s/%s\t%s/%s/%s\t%s\t%s\t\t%s\n" % (CASES, c, s, CASES, c, a, r, ch, r) for c, s, a, r, ch in PARTS]
    lines.append("%s/hemoglobin_2hhb/2hhb.pdb\t%s/hemoglobin_2hhb/globins.fasta\tNOPE\tA\t\t%s\n" % (CASES, CASES, FAILING))
    return lines


def by_label(text):
    parts = {}
    for line in text.splitlines()[1:]:
        parts.setdefault(line.split("\t", 1)[0], []).append(line)
    return parts


def single_runs(work):
    """The single runs' maps by label and their score files' column lines by alignment path."""
    maps, scores = {}, {}
    for case in sorted({p[0] for p in PARTS}):
        d = os.path.join(work, "single", case)
        shutil.copytree(os.path.join(CASES, case), d)
        ini = open(os.path.join(d, "colmark.ini")).read().replace(
            "[check_task]\n", "[check_task]\nmap_file=map.tsv\nscore_file=scores.tsv\n", 1)
        open(os.path.join(d, "colmark.ini"), "w").write(ini)
        subprocess.run([COLMARK], cwd=d, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        maps.update(by_label(open(os.path.join(d, "map.tsv")).read()))
        alignment = next(p[2] for p in PARTS if p[0] == case)
        scores["%s/%s/%s" % (CASES, case, alignment)] = open(os.path.join(d, "scores.tsv")).read()
    return maps, scores


def check_columns(out, single_scores, what):
    columns = gzip.open(os.path.join(out, "columns.tsv.gz"), "rt").read()
    header = next(iter(single_scores.values())).split("\n", 1)[0]
    check(columns.startswith("alignment\t" + header + "\n") and columns.count("alignment\tcolumn") == 1,
          what + ": one header in columns.tsv.gz")
    merged = {}
    for line in columns.splitlines(True)[1:]:
        alignment, rest = line.split("\t", 1)
        merged[alignment] = merged.get(alignment, "") + rest
    check(merged == {a: text.split("\n", 1)[1] for a, text in single_scores.items()},
          what + ": each alignment's columns equal its single run's score file")


def snakemake(work, manifest, out, shards, colmark, *extra, config=()):
    args = ["snakemake", "-s", os.path.join(WORKFLOW, "Snakefile"), "--config", "manifest=" + manifest,
            "outdir=" + out, "shards=%d" % shards, "colmark=" + colmark] + list(config) + list(extra)
    return subprocess.run(args, cwd=work, env=ENV, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)


def check_merged(out, single, what, extra_labels=0):
    residues = gzip.open(os.path.join(out, "residues.tsv.gz"), "rt").read()
    check(residues.startswith("label\tmodel\tchain\t") and residues.count("label\tmodel") == 1, what + ": one header")
    merged = by_label(residues)
    for label, lines in single.items():
        check(merged.get(label) == lines, what + ": map of " + label)
    check(len(merged) == len(single) + extra_labels, what + ": %d parts in the map" % len(merged))
    parts = open(os.path.join(out, "parts.tsv")).read().splitlines()
    labels = [l.split("\t")[0] for l in parts[1:]]
    check(parts[0].startswith("label\tstatus\t") and len(labels) == len(set(labels)) == len(PARTS) + 1 + extra_labels,
          what + ": every manifest line once in parts.tsv")
    failed = [l for l in parts if l.startswith(FAILING + "\t")]
    check(failed == [FAILING + "\tfailed\tno alignment row named 'NOPE'\t\t\t\t\t"], what + ": the failing line")


def write(path, text, mode=0o644):
    with open(path, "w") as f:
        f.write(text)
    os.chmod(path, mode)


def main():
    work = tempfile.mkdtemp(prefix="colmark-workflow-")
    single, single_scores = single_runs(work)
    manifest = os.path.join(work, "manifest.tsv")
    write(manifest, HEADER + "".join(manifest_lines()))

    # Locally, with more shards than fit the cores, and the column scores.
    r = snakemake(work, manifest, os.path.join(work, "local"), 3, COLMARK, "--cores", "2", config=["scores=1"])
    check(r.returncode == 0, "local run: exit 0\n" + r.stdout)
    if r.returncode == 0:
        check_merged(os.path.join(work, "local"), single, "local")
        check_columns(os.path.join(work, "local"), single_scores, "local")

    # Through the stand-in cluster; one shard's first try fails, its retry succeeds.
    state = os.path.join(work, "cluster-state")
    os.mkdir(state)
    flaky = os.path.join(work, "flaky-colmark.sh")
    write(flaky, "#!/bin/sh\ncase \"$2\" in *0001/manifest.tsv) [ -e '%s/failed-once' ] || "
          "{ touch '%s/failed-once'; exit 3; } ;; esac\nexec '%s' \"$@\"\n" % (state, state, COLMARK), 0o755)
    r = snakemake(work, manifest, os.path.join(work, "cluster"), 3, flaky, "--jobs", "3", "--cluster",
                  os.path.join(HERE, "standin-submit.sh") + " " + state, "--cluster-status",
                  os.path.join(HERE, "standin-status.sh") + " " + state, "--restart-times", "1",
                  "--latency-wait", "5", "--max-status-checks-per-second", "10")
    check(r.returncode == 0, "cluster run: exit 0\n" + r.stdout)
    submitted = open(os.path.join(state, "submitted")).read().splitlines() if os.path.exists(os.path.join(state, "submitted")) else []
    check(len(submitted) == 4, "cluster run: 3 shards and 1 retry submitted, not %d" % len(submitted))
    check(os.path.exists(os.path.join(state, "queried")), "cluster run: the status command was asked")
    check(os.path.exists(os.path.join(state, "failed-once")), "cluster run: the first try failed")
    if r.returncode == 0:
        check_merged(os.path.join(work, "cluster"), single, "cluster")

    # A shard killed mid-run: one alignment of many parts makes the long shard 0000.
    big_alignment = os.path.join(work, "globins_copy.fasta")
    shutil.copy(os.path.join(CASES, "hemoglobin_2hhb", "globins.fasta"), big_alignment)
    many = 60000
    big = ["%s/hemoglobin_2hhb/2hhb.pdb\t%s\tHBB_HUMAN\tB\t\tmany %d\n" % (CASES, big_alignment, i) for i in range(many)]
    killed_manifest = os.path.join(work, "killed.tsv")
    write(killed_manifest, HEADER + "".join(manifest_lines() + big))
    calls = os.path.join(work, "calls")
    recording = os.path.join(work, "recording-colmark.sh")
    # Notes which shard ran and its pid, then becomes colmark (the same process).
    write(recording, "#!/bin/sh\necho \"$4\" >>'%s'\necho $$ >\"$4/colmark.pid\"\nexec '%s' \"$@\"\n" % (calls, COLMARK), 0o755)
    out = os.path.join(work, "killed")
    args = ["snakemake", "-s", os.path.join(WORKFLOW, "Snakefile"), "--cores", "3", "--config",
            "manifest=" + killed_manifest, "outdir=" + out, "shards=3", "colmark=" + recording]
    run = subprocess.Popen(args, cwd=work, env=ENV, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    pid_file = os.path.join(out, "shards", "0000", "colmark.pid")
    deadline = time.time() + 120
    while not (os.path.exists(pid_file) and open(pid_file).read().strip()) and time.time() < deadline:
        time.sleep(0.05)
    time.sleep(1.0)  # well inside the shard's seconds of work
    killed_while_running = run.poll() is None
    try:
        os.kill(int(open(pid_file).read()), signal.SIGKILL)
    except (OSError, ValueError) as e:
        check(False, "kill: " + str(e))
    first = run.communicate(timeout=300)[0]
    check(killed_while_running, "kill: the workflow was still running")
    check(run.returncode != 0, "kill: the call fails")
    shard0 = os.path.join(out, "shards", "0000")
    check(not os.path.exists(os.path.join(shard0, "residues.tsv.gz")) and not os.path.exists(os.path.join(shard0, "parts.tsv")),
          "kill: no output of the killed shard: " + str(os.listdir(shard0)))
    check(not os.path.exists(os.path.join(out, "parts.tsv")), "kill: no merged output")
    finished = {}
    for s in ("0001", "0002"):
        p = os.path.join(out, "shards", s, "parts.tsv")
        check(os.path.exists(p), "kill: shard %s finished\n%s" % (s, first))
        if os.path.exists(p):
            finished[s] = os.stat(p).st_mtime_ns
    open(calls, "w").close()
    r = snakemake(work, killed_manifest, out, 3, recording, "--cores", "3")
    check(r.returncode == 0, "after kill: exit 0\n" + r.stdout)
    check(open(calls).read().splitlines() == [shard0], "after kill: only the killed shard ran again: " + open(calls).read())
    for s, mtime in finished.items():
        check(os.stat(os.path.join(out, "shards", s, "parts.tsv")).st_mtime_ns == mtime, "after kill: shard %s kept" % s)
    if r.returncode == 0:
        check_merged(out, single, "after kill", many)
        parts = open(os.path.join(out, "parts.tsv")).read()
        check(parts.count("\tok\t") == len(PARTS) + many, "after kill: every part ok")

    if failures:
        print("%d checks failed; files kept in %s" % (len(failures), work))
        return 1
    shutil.rmtree(work)
    print("workflow: all checks passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
