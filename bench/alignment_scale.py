"""The alignment reading at scale, for run_table.py: how the run time grows with blank lines in
front of the first text, and what an alignment at the column limit costs.

  prefix  an alignment behind 16 and 64 MiB of blank lines, as a plain file, as a gzip file and
          as gzip data on standard input. Reading is linear when 4x the blanks take at most
          about 4x the time (quadratic: 16x); the target allows 6x for the start-up share.
  width   an alignment of exactly max_columns (the default, 1,000,000) columns: the time, the
          peak memory and the script size at the limit; one column more, refused; and a
          1 G-column row in gzip (1 MiB of file), refused after the first million columns.

The data (in DATA/alnscale) is made on first use: a chain of 300 residues and rows over it.
"""
import gzip
import os
import random
import shutil
import statistics

import gen_cases

LIMIT = 1000000  # the default of max_columns
PREFIX_MIB = (16, 64)
GROWTH_TARGET = 6.0


def _ini(name, fasta, script="out.scr"):
    lines = ["[check_task]", "pdb_file=struct.pdb", "scr_file=" + script, "quiet=1"]
    if fasta:
        lines.insert(2, "fasta_file=" + fasta)
    with open(name, "w") as f:
        f.write("\n".join(lines) + "\n\n[target_A]\nchain=A\n")


def _blank_lines(f, mib):
    """mib MiB of lines of 63 blanks and tabs."""
    line = (" " * 31 + "\t" + " " * 31 + "\n").encode()
    block = line * (1 << 14)  # 1 MiB
    for _ in range(mib):
        f.write(block)


def generate(out, matrix):
    os.makedirs(out, exist_ok=True)
    rng = random.Random(1)
    chain = gen_cases.letters(rng, 300)
    gen_cases.write_pdb(os.path.join(out, "struct.pdb"), rng, [("A", chain)], False)
    shutil.copyfile(matrix, os.path.join(out, "matrix.ini"))
    body = ">target_A\n%s\n>other\n%s\n" % (chain, gen_cases.mutate(rng, chain, 0.3))
    for mib in PREFIX_MIB:
        with open(os.path.join(out, "prefix%d.fa" % mib), "wb") as f:
            _blank_lines(f, mib)
            f.write(body.encode())
        with gzip.open(os.path.join(out, "prefix%d.fa.gz" % mib), "wb", compresslevel=6) as f:
            _blank_lines(f, mib)
            f.write(body.encode())
        _ini(os.path.join(out, "prefix%d.ini" % mib), "prefix%d.fa" % mib)
        _ini(os.path.join(out, "prefix%dgz.ini" % mib), "prefix%d.fa.gz" % mib)
        _ini(os.path.join(out, "prefix%dstdin.ini" % mib), "")
    # Rows of exactly LIMIT columns (the chain's row padded with gaps, a row of letters beside it
    # so no column is gap-only), and of one more.
    for width in (LIMIT, LIMIT + 1):
        gen_cases.write_fasta(os.path.join(out, "wide%d.fa" % width),
                              [("target_A", chain + "-" * (width - len(chain))),
                               ("other", gen_cases.letters(rng, width))])
        _ini(os.path.join(out, "wide%d.ini" % width), "wide%d.fa" % width)
    with gzip.open(os.path.join(out, "huge.fa.gz"), "wb", compresslevel=9) as f:
        f.write(b">target_A\n")
        block = b"A" * (1 << 24)
        for _ in range(64):  # 1 GiB of columns
            f.write(block)
        f.write(b"\n")
    _ini(os.path.join(out, "huge.ini"), "huge.fa.gz")
    with open(os.path.join(out, "done"), "w") as f:
        f.write("1\n")


def _median(run, tool, cdir, ini, rounds, stdin=None, fails=False):
    """Median wall seconds and peak MiB of rounds runs (after one warm-up)."""
    runs = [run([tool, ini], cdir, stdin=stdin, fails=fails) for _ in range(rounds + 1)][1:]
    return statistics.median(w for w, _ in runs), statistics.median(r for _, r in runs)


def table(run, tool, data, rounds, matrix):
    """The two tables, as lines of Markdown."""
    cdir = os.path.join(data, "alnscale")
    if not os.path.exists(os.path.join(cdir, "done")):
        generate(cdir, matrix)
    shutil.copyfile(os.path.join(cdir, "matrix.ini"), os.path.join(os.path.dirname(tool), "matrix.ini"))
    return prefix_table(run, tool, cdir, rounds) + [""] + width_table(run, tool, cdir, rounds)


def prefix_table(run, tool, cdir, rounds):
    lines = ["| blank lines before the alignment | %s | growth (linear: 4x) | target |" %
             " | ".join("%d MiB s (MiB peak)" % m for m in PREFIX_MIB),
             "|---|%s---|---|" % ("---|" * len(PREFIX_MIB))]
    for form, suffix, piped in (("plain file", "", False), ("gzip file", "gz", False),
                                ("gzip on standard input", "stdin", True)):
        figures = []
        for mib in PREFIX_MIB:
            stdin = os.path.join(cdir, "prefix%d.fa.gz" % mib) if piped else None
            figures.append(_median(run, tool, cdir, "prefix%d%s.ini" % (mib, suffix), rounds, stdin))
        growth = figures[-1][0] / figures[0][0]
        lines.append("| %s | %s | %.1fx | <= %.0fx %s |" % (
            form, " | ".join("%.3f (%.1f)" % f for f in figures), growth, GROWTH_TARGET,
            "ok" if growth <= GROWTH_TARGET else "MISSED"))
    return lines


def width_table(run, tool, cdir, rounds):
    lines = ["| alignment width (max_columns=%d) | s | MiB peak | script MB | exit |" % LIMIT,
              "|---|---|---|---|---|"]
    for what, ini, fails in (("%d columns, at the limit" % LIMIT, "wide%d.ini" % LIMIT, False),
                             ("%d columns, refused" % (LIMIT + 1), "wide%d.ini" % (LIMIT + 1), True),
                             ("1 G columns in gzip, refused", "huge.ini", True)):
        script = os.path.join(cdir, "out.scr")
        if os.path.exists(script):
            os.unlink(script)
        wall, rss = _median(run, tool, cdir, ini, rounds, fails=fails)
        size = os.path.getsize(script) / 1e6 if os.path.exists(script) else 0.0
        lines.append("| %s | %.3f | %.1f | %.1f | %d |" % (what, wall, rss, size, 1 if fails else 0))
    return lines
