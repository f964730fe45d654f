#!/usr/bin/python3
"""Writes parts.tsv of a scores case: the CA atom of every residue the map places on a letter of
its part's row (first CA in file order, that is the first alternate location), read with gemmi.

  make_parts.py STRUCTURE ALIGNMENT MAP > parts.tsv

Coordinates are written with repr, so a reader gets the same doubles gemmi read.
"""
import sys

import gemmi


def rows_of(path):
    rows, name = {}, None
    lines = open(path).read().splitlines()
    if lines and lines[0].startswith("CLUSTAL"):
        for l in lines[1:]:
            if l.strip() and l[0] not in " \t" and len(l.split()) >= 2:
                n, s = l.split()[:2]
                rows[n] = rows.get(n, "") + s
    else:
        for l in lines:
            if l.startswith(">"):
                name = l[1:].split()[0]
                rows[name] = ""
            elif name is not None:
                rows[name] += "".join(c for c in l if c.isalpha() or c in "-.")
    return {k: "".join("-" if c in "-." else c for c in v) for k, v in rows.items()}


def main():
    structure, alignment, mapfile = sys.argv[1:4]
    lines = [l.rstrip("\n")[:66] if l.startswith(("ATOM  ", "HETATM")) else l.rstrip("\n")
             for l in open(structure)]
    st = gemmi.read_pdb_string("\n".join(lines) + "\n")
    cas = {}
    for model in st:
        for ch in model:
            for res in ch:
                key = (ch.name, res.seqid.num, res.seqid.icode.strip())
                if key in cas:
                    continue
                for atom in res:
                    if atom.name == "CA" and atom.element.name != "Ca":
                        cas[key] = atom.pos
                        break
    rows = rows_of(alignment)
    print("part\trow\tcolumn\tx\ty\tz")
    with open(mapfile) as f:
        header = f.readline().rstrip("\n").split("\t")
        for line in f:
            rec = dict(zip(header, line.rstrip("\n").split("\t")))
            if not rec["column"]:
                continue
            column = int(rec["column"])
            if rows[rec["part"]][column - 1] == "-":
                continue
            pos = cas.get((rec["chain"], int(rec["number"]), rec["insertion_code"]))
            if pos is None:
                continue
            print("%s\t%s\t%d\t%r\t%r\t%r" % (rec["part"], rec["part"], column, pos.x, pos.y, pos.z))


main()
