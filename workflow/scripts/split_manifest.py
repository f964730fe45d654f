"""Cuts a batch manifest into shards, an alignment's lines kept together in one.

  split_manifest.py MANIFEST SHARD_MANIFEST...

The largest alignments go first, each to the shard with fewest lines so far (the first such on a
tie); a shard may be left with the header alone. Two passes over the manifest, so only the line
count of each alignment is held. Each shard's file is written beside its name and renamed over it
when complete. Standard library only and nothing heavy imported: it runs under `python3 -I -S`.
"""
import os
import sys


def body_lines(f):
    """The manifest's lines after the header, blank ones left out, each ending in a newline."""
    for line in f:
        if line.strip(b"\r\n"):
            yield line if line.endswith(b"\n") else line + b"\n"


def main(argv):
    manifest, targets = argv[1], argv[2:]
    counts = {}
    with open(manifest, "rb") as f:
        header = f.readline()
        for line in body_lines(f):
            fields = line.split(b"\t", 2)
            key = fields[1] if len(fields) > 1 else b""
            counts[key] = counts.get(key, 0) + 1
    sizes = [0] * len(targets)
    shard_of = {}
    for key in sorted(counts, key=lambda a: -counts[a]):  # stable: first appearance on a tie
        k = sizes.index(min(sizes))
        shard_of[key] = k
        sizes[k] += counts[key]
    temps = [os.path.join(os.path.dirname(t) or ".", "." + os.path.basename(t) + ".part") for t in targets]
    outs = [open(t, "wb", buffering=1 << 20) for t in temps]
    try:
        for out in outs:
            out.write(header.rstrip(b"\r\n") + b"\n")
        with open(manifest, "rb") as f:
            f.readline()
            for line in body_lines(f):
                fields = line.split(b"\t", 2)
                outs[shard_of[fields[1] if len(fields) > 1 else b""]].write(line)
    finally:
        for out in outs:
            out.close()
    for temp, target in zip(temps, targets):
        os.replace(temp, target)


if __name__ == "__main__":
    main(sys.argv)
