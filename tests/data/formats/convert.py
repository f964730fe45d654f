#!/usr/bin/env python3
"""Writes a FASTA-like alignment as Stockholm and as Clustal, the way the usual tools lay them out.

    convert.py IN.fasta OUT_STEM [--id ID --ac ACCESSION --de DESCRIPTION]

writes OUT_STEM.sto (interleaved, 60 columns a block, Pfam-style markup, '.' for the gaps of
columns where most rows have a gap, '-' elsewhere) and OUT_STEM.aln (CLUSTAL 2.1 layout: names
padded, residue counts at line end, the conservation line of ClustalW). Used once to make the
committed fixtures; the tests never run it.
"""
import argparse
from collections import Counter

WIDTH = 60  # columns a block
STRONG = ["STA", "NEQK", "NHQK", "NDEQ", "QHRK", "MILV", "MILF", "HY", "FYW"]
WEAK = ["CSA", "ATV", "SAG", "STNK", "STPA", "SGND", "SNDEQK", "NDEQHK", "NEQHRK", "FVLIM", "HFY"]


def read_fasta(path):
    """Rows as the tool reads them: first word of the header, letters and '-' only."""
    rows = []
    with open(path, "rb") as f:
        for raw in f.read().decode("latin-1").split("\n"):
            if raw.startswith(">"):
                rows.append([raw[1:].split()[0] if raw[1:].split() else "", []])
            elif rows:
                rows[-1][1].extend(c for c in raw if c.isascii() and (c.isalpha() or c == "-"))
    rows = [(name, "".join(seq).upper()) for name, seq in rows if seq]
    width = len(rows[0][1])
    assert all(len(seq) == width for _, seq in rows), "rows of unequal length"
    return rows, width


def conservation(column):
    if "-" in column:
        return " "
    residues = set(column)
    if len(residues) == 1:
        return "*"
    if any(residues <= set(group) for group in STRONG):
        return ":"
    if any(residues <= set(group) for group in WEAK):
        return "."
    return " "


def write_clustal(rows, width, path):
    pad = max(len(name) for name, _ in rows) + 6
    counts = [0] * len(rows)
    out = ["CLUSTAL 2.1 multiple sequence alignment", "", ""]
    for start in range(0, width, WIDTH):
        for i, (name, seq) in enumerate(rows):
            piece = seq[start:start + WIDTH]
            counts[i] += sum(c != "-" for c in piece)
            line = name.ljust(pad) + piece
            # ClustalW prints the count only once the row has residues.
            if counts[i] > 0:
                line += " " + str(counts[i])
            out.append(line)
        cons = "".join(conservation([seq[c] for _, seq in rows])
                       for c in range(start, min(width, start + WIDTH)))
        out.append(" " * pad + cons)
        out.append("")
    with open(path, "w", newline="\n") as f:
        f.write("\n".join(out) + "\n")


def write_stockholm(rows, width, path, ident, accession, description):
    insert = [sum(seq[c] == "-" for _, seq in rows) * 2 > len(rows) for c in range(width)]

    def styled(seq):
        return "".join((c.lower() if c != "-" else ".") if insert[k] else c for k, c in enumerate(seq))

    pad = max(len(name) for name, _ in rows) + 1
    gc = "#=GC seq_cons"
    pad = max(pad, len(gc) + 1)
    out = ["# STOCKHOLM 1.0", "#=GF ID   " + ident, "#=GF AC   " + accession, "#=GF DE   " + description,
           "#=GF AU   colmark test data", "#=GF SQ   " + str(len(rows))]
    for name, seq in rows:
        out.append("#=GS " + name + " DE " + description)
    out.append("")
    styled_rows = [(name, styled(seq)) for name, seq in rows]
    for start in range(0, width, WIDTH):
        for name, seq in styled_rows:
            out.append(name.ljust(pad) + seq[start:start + WIDTH])
        cons = []
        for c in range(start, min(width, start + WIDTH)):
            letters = Counter(seq[c] for _, seq in rows if seq[c] != "-")
            top = letters.most_common(1)
            cons.append(top[0][0].lower() if insert[c] or not top else top[0][0])
        out.append(gc.ljust(pad) + ("".join(cons) if not all(insert[start:start + WIDTH]) else
                                    "." * len(cons)))
        out.append("")
    out[-1] = "//"
    with open(path, "w", newline="\n") as f:
        f.write("\n".join(out) + "\n")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("fasta")
    parser.add_argument("stem")
    parser.add_argument("--id", default="Alignment")
    parser.add_argument("--ac", default="PF00000.1")
    parser.add_argument("--de", default="Alignment")
    args = parser.parse_args()
    rows, width = read_fasta(args.fasta)
    write_stockholm(rows, width, args.stem + ".sto", args.id, args.ac, args.de)
    write_clustal(rows, width, args.stem + ".aln")


if __name__ == "__main__":
    main()
