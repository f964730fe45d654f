#!/usr/bin/env python3
"""Synthetic cases for the side-by-side benchmark (standard library only, deterministic).

  gen_cases.py OUT [large|medium|long|bigpdb|oligomer ...]     (default: all)

Each case folder gets struct.pdb, aln.fasta (rows wrapped at 60), colmark.ini naming one row
target_X per chain X, matrix.ini (the shipped scoring); long also anchor.fa and chainA.fa (the
row's letters and the chain's, for the pairwise peer).

  large   2 chains of 1,000 residues, 50,000 rows x ~1,500 columns
  medium  4 chains of 500 residues, 2,000 rows x ~700 columns
  long    1 chain of 20,000 residues, 8 rows x ~22,000 columns
  bigpdb  8 chains of ~1,600 residues with side chains (99,999 atoms), 8 short rows
  oligomer  bigpdb's kind of structure, each chain against its own full row: 8 rows x ~1,700
            columns (the viewer scripts' case: many columns of several residues each)
"""
import os
import random
import sys

CASES = {
    # chains, residues per chain, rows, columns, side-chain atoms, short rows
    "large": (2, 1000, 50000, 1500, False, False),
    "medium": (4, 500, 2000, 700, False, False),
    "long": (1, 20000, 8, 22000, False, False),
    "bigpdb": (8, 1600, 8, 0, True, True),
    "oligomer": (8, 1600, 8, 1700, True, False),
}
AA = "ARNDCQEGHILKMFPSTWYV"
THREE = dict(A="ALA", R="ARG", N="ASN", D="ASP", C="CYS", Q="GLN", E="GLU", G="GLY", H="HIS",
             I="ILE", L="LEU", K="LYS", M="MET", F="PHE", P="PRO", S="SER", T="THR", W="TRP",
             Y="TYR", V="VAL")
# Side-chain atoms beyond CB, enough for ~7.8 atoms per residue on average.
SIDE = dict(G=(), A=(), S=("OG",), C=("SG",), V=("CG1", "CG2"), T=("OG1", "CG2"),
            P=("CG", "CD"), D=("CG", "OD1", "OD2"), N=("CG", "OD1", "ND2"), I=("CG1", "CG2", "CD1"),
            L=("CG", "CD1", "CD2"), M=("CG", "SD", "CE"), E=("CG", "CD", "OE1", "OE2"),
            Q=("CG", "CD", "OE1", "NE2"), K=("CG", "CD", "CE", "NZ"), H=("CG", "ND1", "CD2", "CE1", "NE2"),
            F=("CG", "CD1", "CD2", "CE1", "CE2", "CZ"), R=("CG", "CD", "NE", "CZ", "NH1", "NH2"),
            Y=("CG", "CD1", "CD2", "CE1", "CE2", "CZ", "OH"),
            W=("CG", "CD1", "CD2", "NE1", "CE2", "CE3", "CZ2", "CZ3", "CH2"))
MAX_ATOMS = 99999


def letters(rng, n):
    return "".join(rng.choice(AA) for _ in range(n))


def mutate(rng, text, rate):
    """Substitutes about rate of the letters."""
    chars = list(text)
    for i in rng.sample(range(len(chars)), int(rate * len(chars))):
        if chars[i] != "-":
            chars[i] = rng.choice(AA)
    return "".join(chars)


def gapped(rng, native, width):
    """Spreads the native letters over width columns: runs of insertion columns between them."""
    extra = max(0, width - len(native))
    before = [0] * (len(native) + 1)
    for _ in range(extra):
        before[rng.randrange(1, len(native))] += 1
    return before


def row_over(rng, native, before, fill, cut):
    """A family member over the layout: insertion columns filled at rate fill, a few deleted
    runs, ragged ends of up to cut columns."""
    out = []
    for k, a in enumerate(native):
        out.extend(rng.choice(AA) if rng.random() < fill else "-" for _ in range(before[k]))
        out.append(a)
    out.extend("-" * before[-1])
    for _ in range(len(native) // 100):
        at, n = rng.randrange(len(out)), rng.randint(1, 6)
        out[at:at + n] = "-" * len(out[at:at + n])
    lead, trail = rng.randrange(cut + 1), rng.randrange(cut + 1)
    out[:lead] = "-" * lead
    if trail:
        out[-trail:] = "-" * trail
    return "".join(out)


def write_pdb(path, rng, chains, side):
    lines = ["HEADER    SYNTHETIC BENCHMARK STRUCTURE".ljust(80) + "\n",
             "CRYST1  999.000  999.000  999.000  90.00  90.00  90.00 P 1           1".ljust(80) + "\n"]
    serial = 0
    for ci, (cid, seq) in enumerate(chains):
        x, y, z = 100.0 * ci, 0.0, 0.0
        for k, a in enumerate(seq):
            # Four columns for the number: past 9999 it restarts with an insertion code.
            num, icode = k % 9999 + 1, " ABCDEFGH"[k // 9999]
            # A walk kept inside a box, so every coordinate fits its 8 columns.
            x, y, z = (v + d if abs(v + d - c) < 150 else v - d
                       for v, c, d in ((x, 100.0 * ci, rng.uniform(-2.2, 2.2)), (y, 0.0, rng.uniform(-2.2, 2.2)),
                                       (z, 0.0, rng.uniform(-2.2, 2.2))))
            names = ["N", "CA", "C", "O"] + ([] if a == "G" else ["CB"]) + list(SIDE[a] if side else ())
            for j, name in enumerate(names):
                if serial >= MAX_ATOMS:
                    break
                serial += 1
                aname = name if len(name) == 4 else " " + name.ljust(3)
                lines.append("ATOM  %5d %-4s %3s %1s%4d%1s   %8.3f%8.3f%8.3f%6.2f%6.2f          %2s  \n" % (
                    serial, aname, THREE[a], cid, num, icode, x + 0.3 * j, y - 0.2 * j, z + 0.1 * j, 1.0,
                    rng.uniform(10, 60), name[0]))
        if serial < MAX_ATOMS:
            serial += 1
            lines.append("TER   %5d      %3s %1s%4d%1s\n" % (serial, THREE[seq[-1]], cid, num, icode))
    lines.append("END\n")
    with open(path, "w") as f:
        f.writelines(lines)
    return serial


def write_fasta(path, rows):
    with open(path, "w") as f:
        for name, text in rows:
            f.write(">" + name + "\n" + "".join(text[i:i + 60] + "\n" for i in range(0, len(text), 60)))


def generate(out, case, seed=1):
    nchains, length, nrows, width, side, short = CASES[case]
    rng = random.Random(seed)
    os.makedirs(out, exist_ok=True)
    ids = "ABCDEFGH"[:nchains]
    native = letters(rng, length + 20)
    # Each chain: a window of the native sequence with a few substitutions.
    chains = []
    for _ in ids:
        start = rng.randrange(21)
        chains.append(mutate(rng, native[start:start + length], 0.03))
    atoms = write_pdb(os.path.join(out, "struct.pdb"), rng, list(zip(ids, chains)), side)
    if short:
        rows = [("target_" + c, letters(rng, 60)) for c in ids]
    else:
        before = gapped(rng, native, width)
        pool = [mutate(rng, row_over(rng, native, before, rng.uniform(0.05, 0.3), width // 25),
                       rng.uniform(0.1, 0.5)) for _ in range(min(256, nrows))]
        rows = [("seq%06d" % r, mutate(rng, rng.choice(pool), 0.02)) for r in range(nrows - nchains)]
        for i, c in enumerate(ids):
            target = mutate(rng, row_over(rng, native, before, 0.02, 10), 0.03)
            rows.insert((i + 1) * len(rows) // (nchains + 1), ("target_" + c, target))
    write_fasta(os.path.join(out, "aln.fasta"), rows)
    if case == "long":
        with open(os.path.join(out, "anchor.fa"), "w") as f:
            f.write(">target_A\n" + dict(rows)["target_A"].replace("-", "") + "\n")
        with open(os.path.join(out, "chainA.fa"), "w") as f:
            f.write(">chainA\n" + chains[0] + "\n")
    with open(os.path.join(out, "colmark.ini"), "w") as f:
        f.write("[check_task]\npdb_file=struct.pdb\nfasta_file=aln.fasta\nscr_file=out.scr\nrun=0\n")
        for c in ids:
            f.write("\n[target_%s]\nchain=%s\n" % (c, c))
    with open(os.path.join(out, "matrix.ini"), "w") as f:
        f.write("[id_matrix]\nGapExists=3\nGapExtend=1\nFlangGapExists=0\nFlangGapExtend=0\n"
                "Equal=5\nNotEqual=-3\n")
    print("%s: %d rows x %d columns, %d chains, %d atoms" % (
        case, len(rows), max(len(t) for _, t in rows), nchains, atoms))


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    for case in sys.argv[2:] or list(CASES):
        if case not in CASES:
            sys.exit("unknown case " + case)
        generate(os.path.join(sys.argv[1], case), case)


if __name__ == "__main__":
    main()
