#!/usr/bin/env python3
"""The batch mode at scale (standard library only, deterministic data).

  batch_scale.py --tool COLMARK [--data DIR] [--parts N] [--structures S] [--alignments A]
                 [--single-sample K] [--rounds R] [--large-parts M] [--workflow/--no-workflow]

Generates S structure files of two chains each (backbone atoms, ~150-250 residues a chain) and A
family alignments; structure s belongs to family s % A, whose alignment holds, for each chain of
each of its structures, P = N / (2 S) mutated and gapped copies of the chain's sequence
(s<s>_<X>_<k>) and the parts align each chain into each of its rows. Measures:
  - the batch mode on the whole manifest: parts per second (one process, one core) and peak RSS,
    and the peak RSS on a manifest of M lines (the lines repeated under new labels);
  - one colmark process per part, on K parts drawn across the manifest: parts per second;
  - the Snakemake workflow with 4 shards on 2 cores against the bare batch mode with the same 4
    shards run two at a time (the workflow's own cost: its start, the split, the join), R times
    each, the two alternating; and against half the one-process time on the whole manifest.
"""
import argparse
import os
import random
import shutil
import subprocess
import sys
import time

AA = "ARNDCQEGHILKMFPSTWYV"
THREE = dict(A="ALA", R="ARG", N="ASN", D="ASP", C="CYS", Q="GLN", E="GLU", G="GLY", H="HIS",
             I="ILE", L="LEU", K="LYS", M="MET", F="PHE", P="PRO", S="SER", T="THR", W="TRP",
             Y="TYR", V="VAL")
HEADER = "structure\talignment\trow\tchain\tmodel\tlabel\n"


def pdb_text(chains):
    out, serial = [], 1
    for cid, seq in chains:
        for i, aa in enumerate(seq):
            for name, el in (("N", "N"), ("CA", "C"), ("C", "C"), ("O", "O")):
                x, y, z = i * 3.8, (serial % 7) * 1.1, (serial % 5) * 0.9
                out.append("ATOM  %5d  %-3s %3s %s%4d    %8.3f%8.3f%8.3f  1.00 20.00           %s\n"
                           % (serial % 100000, name, THREE[aa], cid, i + 1, x, y, z, el))
                serial += 1
        out.append("TER\n")
    out.append("END\n")
    return "".join(out)


def mutated(rng, seq):
    """A row for the chain: about 80% identical, a few deletions and insertions."""
    row = []
    for aa in seq:
        r = rng.random()
        if r < 0.03:
            continue
        row.append(aa if r < 0.83 else rng.choice(AA))
        if rng.random() < 0.02:
            row.append(rng.choice(AA))
    return "".join(row)


def generate(data, parts, structures, alignments):
    stamp = os.path.join(data, "manifest.tsv")
    key = "%d %d %d\n" % (parts, structures, alignments)
    if os.path.exists(stamp) and open(os.path.join(data, "key")).read() == key:
        return stamp
    shutil.rmtree(data, ignore_errors=True)
    os.makedirs(os.path.join(data, "structures"))
    os.makedirs(os.path.join(data, "alignments"))
    rows_per_chain = max(1, parts // (2 * structures))
    rng = random.Random(23)
    families = [[] for _ in range(alignments)]
    lines = []
    for s in range(structures):
        chains = [(cid, "".join(rng.choice(AA) for _ in range(rng.randint(150, 250)))) for cid in "AB"]
        path = os.path.join(data, "structures", "s%05d.pdb" % s)
        with open(path, "w") as f:
            f.write(pdb_text(chains))
        fam = s % alignments
        aln = os.path.join(data, "alignments", "f%04d.fasta" % fam)
        for cid, seq in chains:
            for k in range(rows_per_chain):
                name = "s%05d_%s_%d" % (s, cid, k)
                families[fam].append((name, mutated(rng, seq)))
                lines.append("%s\t%s\t%s\t%s\t\t%s\n" % (path, aln, name, cid, name))
    for fam, rows in enumerate(families):
        width = max(len(r) for _, r in rows) + 20
        with open(os.path.join(data, "alignments", "f%04d.fasta" % fam), "w") as f:
            for name, r in rows:
                lead = rng.randint(0, width - len(r))
                f.write(">%s\n%s\n" % (name, "-" * lead + r + "-" * (width - len(r) - lead)))
    with open(stamp, "w") as f:
        f.write(HEADER + "".join(lines))
    open(os.path.join(data, "key"), "w").write(key)
    return stamp


def timed(cmd, cwd, env=None):
    """Wall seconds and peak RSS (KiB, from GNU time) of a command that must succeed."""
    t0 = time.perf_counter()
    r = subprocess.run(["/usr/bin/time", "-f", "%M"] + cmd, cwd=cwd, env=env, stdout=subprocess.DEVNULL,
                       stderr=subprocess.PIPE, text=True)
    wall = time.perf_counter() - t0
    if r.returncode != 0:
        sys.exit("failed: %s\n%s" % (" ".join(cmd), r.stderr[-2000:]))
    return wall, int(r.stderr.strip().splitlines()[-1])


def single_runs(tool, manifest, work, sample):
    lines = open(manifest).read().splitlines()[1:]
    step = max(1, len(lines) // sample)
    picked = lines[::step][:sample]
    for i, line in enumerate(picked):
        structure, alignment, row, chain, _, label = line.split("\t")
        d = os.path.join(work, "p%05d" % i)
        os.makedirs(d, exist_ok=True)
        with open(os.path.join(d, "colmark.ini"), "w") as f:
            f.write("[check_task]\npdb_file=%s\nfasta_file=%s\nscr_file=out.scr\nmap_file=map.tsv\nrun=0\nquiet=1\n\n"
                    "[%s]\nchain=%s\n" % (structure, alignment, label, chain))
    t0 = time.perf_counter()
    for i in range(len(picked)):
        subprocess.run([tool], cwd=os.path.join(work, "p%05d" % i), check=True, stdout=subprocess.DEVNULL)
    return len(picked), time.perf_counter() - t0


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--tool", required=True)
    ap.add_argument("--data", default="/tmp/colmark-bench/batch")
    ap.add_argument("--parts", type=int, default=100000)
    ap.add_argument("--structures", type=int, default=5000)
    ap.add_argument("--alignments", type=int, default=500)
    ap.add_argument("--single-sample", type=int, default=500)
    ap.add_argument("--rounds", type=int, default=3)
    ap.add_argument("--large-parts", type=int, default=1000000)
    ap.add_argument("--workflow", action=argparse.BooleanOptionalAction, default=True)
    a = ap.parse_args()
    tool = os.path.abspath(a.tool)
    t0 = time.perf_counter()
    manifest = generate(a.data, a.parts, a.structures, a.alignments)
    n = len(open(manifest).read().splitlines()) - 1
    print("batch scale: %d parts over %d structures and %d alignments (generated in %.0f s)"
          % (n, a.structures, a.alignments, time.perf_counter() - t0), flush=True)
    work = os.path.join(a.data, "work")
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)

    wall, rss = timed([tool, "--batch", manifest, "--out", os.path.join(work, "batch")], work)
    batch_rate = n / wall
    print("  batch mode, 1 process:     %8.1f s  %9.0f parts/s  peak RSS %6.1f MiB  (goal < 256 MiB)"
          % (wall, batch_rate, rss / 1024.0), flush=True)
    k, swall = single_runs(tool, manifest, os.path.join(work, "single"), a.single_sample)
    single_rate = k / swall
    print("  one process per part:      %8.1f s  %9.1f parts/s  (%d parts drawn across the manifest)"
          % (swall, single_rate, k))
    print("  batch / single per core:   %8.1fx  (goal >= 20x)" % (batch_rate / single_rate), flush=True)

    if a.large_parts > n:
        large = repeated(manifest, a.large_parts)
        lwall, lrss = timed([tool, "--batch", large, "--out", os.path.join(work, "large")], work)
        print("  batch mode, %d lines: %8.1f s  %9.0f parts/s  peak RSS %6.1f MiB  (goal < 256 MiB)"
              % (a.large_parts, lwall, a.large_parts / lwall, lrss / 1024.0), flush=True)
        shutil.rmtree(os.path.join(work, "large"))

    if not a.workflow:
        return
    here = os.path.dirname(os.path.abspath(__file__))
    workflow = os.path.join(here, "..", "workflow")
    env = dict(os.environ, PATH="/usr/bin:" + os.environ.get("PATH", ""))
    # The bare batch mode on the shards the workflow makes of the manifest, two at a time.
    shard_dir = os.path.join(work, "bare-shards")
    shards = [os.path.join(shard_dir, "%04d.tsv" % k) for k in range(4)]
    os.makedirs(shard_dir)
    subprocess.run([sys.executable, os.path.join(workflow, "scripts", "split_manifest.py"), manifest] + shards,
                   check=True)
    print("  workflow, 4 shards, 2 cores, against the bare batch mode on the same 4 shards two at a time:")
    ratios = []
    for r in range(a.rounds):
        cmds = ["%s --batch %s --out %s" % (tool, s, os.path.join(work, "bare-%d" % r, "%d" % k))
                for k, s in enumerate(shards)]
        bwall, _ = timed(["sh", "-c", "printf '%s\\n' \"$@\" | xargs -P 2 -I{} sh -c {}", "sh"] + cmds, work)
        out = os.path.join(work, "workflow-%d" % r)
        wwall, _ = timed(["snakemake", "-s", os.path.join(workflow, "Snakefile"), "--cores", "2", "--quiet",
                          "--config", "manifest=" + manifest, "outdir=" + out, "shards=4", "colmark=" + tool],
                         work, env)
        ratios.append(wwall / bwall)
        print("    round %d: bare %6.2f s, workflow %6.2f s (%.0f parts/s): %+.1f%%  against half the 1-process"
              " time: %+.1f%%" % (r + 1, bwall, wwall, n / wwall, 100.0 * (wwall / bwall - 1),
                                 100.0 * (wwall / (wall / 2) - 1)), flush=True)
        shutil.rmtree(out)
        shutil.rmtree(os.path.join(work, "bare-%d" % r))
    ratios.sort()
    print("  workflow overhead, median of %d: %+.1f%% (goal < 15%%)" % (len(ratios), 100.0 * (ratios[len(ratios) // 2] - 1)))


def repeated(manifest, lines):
    """A manifest of the given number of lines: the manifest's lines again and again, new labels."""
    path = manifest[: -len(".tsv")] + "-%d.tsv" % lines
    if os.path.exists(path):
        return path
    body = open(manifest).read().splitlines()[1:]
    with open(path + ".part", "w") as f:
        f.write(HEADER)
        for i in range(lines):
            fields = body[i % len(body)].rsplit("\t", 1)
            f.write("%s\t%s#%d\n" % (fields[0], fields[1], i // len(body)))
    os.replace(path + ".part", path)
    return path


if __name__ == "__main__":
    main()
