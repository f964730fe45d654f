"""Joins the shards' files of colmark's batch mode behind one header.

  join_shards.py OUTDIR NAME... -- SHARD_DIR...

Each NAME in OUTDIR is made of the files of that name in the shards' folders, in turn. A .gz
file (residues.tsv.gz, columns.tsv.gz) has its header line alone in its first gzip member: the
first shard's file is taken whole, the others without that member, so nothing is decompressed
beyond the header nor compressed again. Any other file (parts.tsv) is a text whose first line,
the header, is kept from the first shard only. Each is written beside its name and renamed over
it when complete, in the order named (parts.tsv last: a complete parts.tsv, a complete join).
Standard library only and nothing heavy imported: it runs under `python3 -I -S`.
"""
import os
import sys
import zlib


def header_member_length(f):
    """The bytes of the file's first gzip member; the file is left just behind them."""
    d = zlib.decompressobj(31)
    head = b""
    while not d.eof:
        chunk = f.read(1 << 16)
        if not chunk:
            raise SystemExit("%s: no header member" % f.name)
        head += chunk
        d.decompress(chunk)
    length = len(head) - len(d.unused_data)
    f.seek(length)
    return length


def header_line_length(f):
    length = len(f.readline())
    f.seek(length)
    return length


def copy_rest(src, dst):
    """The rest of src onto dst, in the kernel where it can."""
    start = src.tell()
    left = os.fstat(src.fileno()).st_size - start
    copy = getattr(os, "copy_file_range", None)
    try:
        while left > 0 and copy:
            n = copy(src.fileno(), dst.fileno(), min(left, 1 << 30), start)
            if n == 0:
                break
            start += n
            left -= n
        if left <= 0:
            return
    except OSError:
        pass  # a file system without it: copied by hand below
    src.seek(start)
    while True:
        chunk = src.read(1 << 20)
        if not chunk:
            return
        dst.write(chunk)


def join(target, sources):
    skip_header = header_member_length if target.endswith(".gz") else header_line_length
    temp = os.path.join(os.path.dirname(target) or ".", "." + os.path.basename(target) + ".part")
    with open(temp, "wb", buffering=0) as dst:  # unbuffered: the kernel copies at its position
        for k, source in enumerate(sources):
            with open(source, "rb") as src:
                if k > 0:
                    skip_header(src)
                copy_rest(src, dst)
    os.replace(temp, target)


def main(argv):
    split = argv.index("--")
    outdir, names, shards = argv[1], argv[2:split], argv[split + 1 :]
    for name in names:
        join(os.path.join(outdir, name), [os.path.join(shard, name) for shard in shards])


if __name__ == "__main__":
    main(sys.argv)
