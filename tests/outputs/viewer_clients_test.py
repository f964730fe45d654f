#!/usr/bin/python3
"""The viewing outputs of the real cases against their clients.

    viewer_clients_test.py map|pymol|jmol COLMARK CASES_DIR...

Every case (a folder with colmark.ini) runs with pymol_file, jmol_file and map_file set; where the
case holds expected output, its exit code and RasMol script must stay as expected. Then
  map:   the header is exact, identical is yes exactly where letter and row letter agree, and the
         identical=yes lines are, column by column, the residues the RasMol script marks;
  pymol: Debian's PyMOL runs the script headless with no error or warning, every colK selection
         and the union hold exactly the atoms of the map's residues (atoms counted in the PDB
         file); PageDown, pressed as the viewer window sends it, steps through the columns with
         residues in order, each drawn as spheres with a label per CA and its column and residues
         as the message, then back to the overview; PageUp and Home step back; a column rendered
         to PNG shows the molecule;
  jmol:  Debian's Jmol on a private Xvfb display runs the script with no error, the column sets
         and the union hold the map's atoms, each tour step echoes its column and residues; in
         Jmol's window, at the tour's first pause, the column's name and its residues are drawn.
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

THREE = dict(zip("ARDNCQEGHILKMFPSTWYV",
                 "ALA ARG ASP ASN CYS GLN GLU GLY HIS ILE LEU LYS MET PHE PRO SER THR TRP TYR VAL".split()))
HEADER = "part\tmodel\tchain\tresidue\tnumber\tinsertion_code\tletter\tcolumn\trow_letter\tidentical"

failures = []


def fail(case, message):
    failures.append(f"{case}: {message}")
    print(f"FAIL {case}: {message}", flush=True)


def prepare(tool, source, work, extra_keys):
    """Copies a case, adds the output keys to check_task (keeping its line ends) and runs the tool."""
    case = os.path.basename(source.rstrip("/"))
    d = os.path.join(work, case)
    shutil.copytree(source, d, ignore=shutil.ignore_patterns("expected"))
    ini = os.path.join(d, "colmark.ini")
    text = open(ini, "rb").read().decode("latin-1")
    eol = "\r\n" if "\r\n" in text else "\n"
    keys = {"pymol_file": "out.pml", "jmol_file": "out.spt", "map_file": "out.tsv", **extra_keys}
    added = "".join(f"{k}={v}{eol}" for k, v in keys.items())
    text = re.sub(r"(\[check_task\]\r?\n)", lambda m: m.group(1) + added, text, count=1)
    open(ini, "wb").write(text.encode("latin-1"))
    r = subprocess.run([tool], cwd=d, capture_output=True, timeout=300)
    expected = os.path.join(source, "expected")
    want_code = int(open(os.path.join(expected, "exit_code")).read()) if os.path.isdir(expected) else 0
    if r.returncode != want_code:
        fail(case, f"exit code {r.returncode}: {r.stderr.decode(errors='replace')}")
    if os.path.isdir(expected) and not extra_keys and open(os.path.join(d, "out.scr"), "rb").read() != open(os.path.join(expected, "out.scr"), "rb").read():
        fail(case, "the RasMol script differs from the expected one")
    pdb = re.search(r"^pdb_file=(.*?)\r?$", text, re.M).group(1)
    return case, d, pdb


def rasmol_marks(path):
    """Column -> [(name, number, chain)] as the RasMol script's define lines mark them."""
    marks = {}
    for line in open(path, encoding="latin-1").read().splitlines():
        m = re.match(r"^define col(\d+) col\1 or ([A-Z ]{3}|[A-Z]+)(-?\d+)(?::(.))?(?:/(\d+))?$", line)
        if m:
            marks.setdefault(int(m.group(1)), []).append((m.group(2), int(m.group(3)), m.group(4) or ""))
    return marks


def read_map(case, path):
    lines = open(path, encoding="latin-1").read().split("\n")
    if lines[0] != HEADER:
        fail(case, f"map header {lines[0]!r}")
    if lines[-1] != "":
        fail(case, "map does not end with a line end")
    rows = [dict(zip(HEADER.split("\t"), l.split("\t"))) for l in lines[1:-1]]
    for r in rows:
        if len(r) != 10:
            fail(case, f"map line with {len(r)} fields: {r}")
            return []
        if r["identical"] != ("yes" if r["column"] and r["letter"] == r["row_letter"] else "no"):
            fail(case, f"identical wrong in {r}")
    return rows


def map_columns(rows):
    """Column -> the identical=yes rows of that column, in map order."""
    columns = {}
    for r in rows:
        if r["identical"] == "yes":
            columns.setdefault(int(r["column"]), []).append(r)
    return columns


def residue_text(r, with_model):
    """A residue as the tour names it; "/model" for the parts that name their model."""
    text = r["residue"] + r["number"] + r["insertion_code"]
    text += ":" + r["chain"] if r["chain"] else ""
    return text + ("/" + r["model"] if r["part"] in with_model else "")


def parts_with_model(case_dir):
    """The labels of the configuration's sections that name a model."""
    labels, label = set(), None
    for line in open(os.path.join(case_dir, "colmark.ini"), encoding="latin-1").read().splitlines():
        m = re.match(r"^\[(.*)\]\s*$", line)
        if m:
            label = m.group(1).strip()
        elif label and label != "check_task" and re.match(r"^model\s*=", line):
            labels.add(label)
    return labels


def atom_stats(pdb_path):
    """(model, chain, number, insertion code, name) -> [atoms, sum of their x + y + z, CA atoms] in
    the file; model 1 without MODEL records. The coordinate sum tells models with the same atoms
    apart."""
    stats = {}
    model = 1
    for line in open(pdb_path, encoding="latin-1"):
        if line.startswith("MODEL "):
            model = int(line[10:14])
        elif line.startswith(("ATOM  ", "HETATM")):
            key = (model, line[21].strip(), int(line[22:26]), line[26].strip(), line[17:20].strip())
            entry = stats.setdefault(key, [0, 0.0, 0])
            entry[0] += 1
            entry[1] += float(line[30:38]) + float(line[38:46]) + float(line[46:54])
            entry[2] += line[12:16] == " CA "
    return stats


def expected_stats(case_dir, pdb, rows):
    """Column -> (atoms, coordinate sum, CA atoms) of the map's identical residues; a residue that
    two parts mark is in the set once."""
    stats = atom_stats(os.path.join(case_dir, pdb))
    per_column = {}
    union = set()
    for k, rs in map_columns(rows).items():
        keys = {(int(r["model"]), r["chain"], int(r["number"]), r["insertion_code"], r["residue"]) for r in rs}
        union |= keys
        found = [stats.get(key, [0, 0.0, 0]) for key in keys]
        per_column[k] = tuple(sum(f[i] for f in found) for i in range(3))
    per_column["union"] = sum(stats.get(key, [0, 0.0, 0])[0] for key in union)
    return per_column


def column_count(scr):
    return sum(1 for l in open(scr, encoding="latin-1") if re.match(r"^define col\d+ none\r?$", l))


def check_map(case, d):
    marks = rasmol_marks(os.path.join(d, "out.scr"))
    rows = read_map(case, os.path.join(d, "out.tsv"))
    got = {k: [(THREE.get(r["letter"], r["residue"]), int(r["number"]), r["chain"]) for r in rs]
           for k, rs in map_columns(rows).items()}
    if got != marks:
        bad = sorted(k for k in set(got) | set(marks) if got.get(k) != marks.get(k))
        fail(case, f"map and RasMol script differ in columns {bad[:10]}: "
                   f"{[(k, got.get(k), marks.get(k)) for k in bad[:3]]}")
    if not marks:
        fail(case, "no marked residue at all")
    return rows


def problems(output, allowed=()):
    """Lines of a client's output that report an error or a warning, except the allowed ones."""
    out = []
    for line in output.splitlines():
        # PyMOL echoes the script's commands ("PyMOL>") and its Python block's lines ("  12:").
        if line.startswith(("PyMOL>", "COUNT ")) or re.match(r" *\d+:", line) or any(a in line for a in allowed):
            continue
        if re.search(r"error|warning|traceback|invalid|unknown|not found", line, re.I):
            out.append(line)
    return out


def compare_sets(case, client, output, expected, ncol, union):
    """The client's COUNT and XYZ lines against the atoms of the map's residues."""
    counts = {m.group(1): int(m.group(2)) for m in re.finditer(r"^COUNT (\S+) (\d+)$", output, re.M)}
    sums = {m.group(1): float(m.group(2)) for m in re.finditer(r"^XYZ (\S+) (-?[\d.]+)$", output, re.M)}
    want_union = expected["union"]
    for k in range(1, ncol + 1):
        atoms, xyz, _ = expected.get(k, (0, 0.0, 0))
        if counts.get(f"col{k}") != atoms:
            fail(case, f"{client}: col{k} holds {counts.get(f'col{k}')} atoms, the map's residues {atoms}")
            break
        if atoms and abs(sums.get(f"col{k}", float("nan")) - xyz) > 0.01 + 0.001 * atoms:
            fail(case, f"{client}: col{k} atoms at coordinate sum {sums.get(f'col{k}')}, the map's residues {xyz:.3f}")
            break
    if counts.get(union) != want_union:
        fail(case, f"{client}: {union} holds {counts.get(union)} atoms, the map's residues {want_union}")


# PyMOL's codes of the keys its window passes on (pymol.internal.special_key_codes).
PAGE_UP, PAGE_DOWN, HOME = 104, 105, 106


def run_pymol(case, d, pdb, rows, shot_dir):
    ncol = column_count(os.path.join(d, "out.scr"))
    columns = map_columns(rows)
    tour = sorted(columns)
    probe = os.path.join(d, "probe.pml")
    with open(probe, "w") as f:
        f.write("python\nfrom pymol import cmd\n")
        f.write(f"for k in range(1, {ncol + 1}):\n"
                "    print('COUNT col%d %d' % (k, cmd.count_atoms('col%d' % k)))\n"
                "    xyz = cmd.get_coords('col%d' % k, 1)\n"
                "    print('XYZ col%d %.3f' % (k, 0.0 if xyz is None else float(xyz.sum())))\n")
        f.write("print('COUNT align %d' % cmd.count_atoms('align'))\n")
        # What a key press leaves drawn: sphere atoms, labelled atoms and the message shown.
        f.write("def drawn(what):\n"
                "    w = cmd.get_wizard()\n"
                "    message = '|'.join(w.message) if w is not None and hasattr(w, 'message') else '-'\n"
                "    print('DRAWN %s %d %d %s' % (what, cmd.count_atoms('rep spheres'),"
                " cmd.count_atoms('rep labels'), message))\n")
        f.write(f"for i in range({len(tour) + 1}):\n"
                f"    cmd._special({PAGE_DOWN}, 0, 0)\n"
                "    drawn('down%d' % i)\n")
        f.write(f"cmd._special({PAGE_UP}, 0, 0)\ndrawn('up')\n")
        f.write(f"cmd._special({HOME}, 0, 0)\ndrawn('home')\n")
        f.write("python end\n")
        if tour:
            f.write(f"column {tour[0]}\npng shot.png, width=400, height=300, ray=0\n")
    env = dict(os.environ, PATH="/usr/bin:" + os.environ.get("PATH", ""))
    # The file's own coordinates: PyMOL moves a structure whose SCALE records disagree with its
    # cell (2hhb) unless told not to.
    r = subprocess.run(["/usr/bin/pymol", "-cq", "-d", "set pdb_insure_orthogonal, 0", "out.pml", "probe.pml"], cwd=d, env=env,
                       capture_output=True, text=True, timeout=600)
    output = r.stdout + r.stderr
    bad = problems(output)
    if r.returncode != 0 or bad:
        fail(case, f"pymol: exit {r.returncode}, reports {bad[:5]}")
    expected = expected_stats(d, pdb, rows)
    compare_sets(case, "pymol", output, expected, ncol, "align")
    drawn = {m.group(1): (int(m.group(2)), int(m.group(3)), m.group(4))
             for m in re.finditer(r"^DRAWN (\S+) (\d+) (\d+) (.*)$", output, re.M)}
    with_model = parts_with_model(d)

    def shows(k):
        """Column k as the tour draws it: its atoms as spheres, its CAs labelled, its message."""
        return (expected[k][0], expected[k][2],
                f"column {k}: " + " ".join(residue_text(r, with_model) for r in columns[k]))

    overview = (0, 0, "-")
    want = {f"down{i}": shows(k) for i, k in enumerate(tour)}
    want[f"down{len(tour)}"] = overview
    want["up"] = shows(tour[-1]) if tour else overview
    want["home"] = overview
    for what in [f"down{i}" for i in range(len(tour) + 1)] + ["up", "home"]:
        if drawn.get(what) != want[what]:
            fail(case, f"pymol: after {what} the tour draws {drawn.get(what)}, want {want[what]}")
            break
    if tour:
        shot = os.path.join(d, "shot.png")
        pixels = non_background_pixels(shot) if os.path.exists(shot) else 0
        print(f"{case}: pymol column {tour[0]}: {pixels} non-background pixels", flush=True)
        if pixels < 2000:
            fail(case, f"pymol: the rendered column shows no molecule ({pixels} pixels)")
        if shot_dir:
            shutil.copy(shot, os.path.join(shot_dir, f"pymol-{case}.png"))


def non_background_pixels(png):
    """Pixels that differ from the corner pixel's colour (ImageMagick)."""
    r = subprocess.run(["convert", png, "-alpha", "off", "(", "+clone", "-fill", "%[pixel:p{0,0}]",
                        "-colorize", "100", ")", "-compose", "difference", "-composite", "-threshold", "5%",
                        "-format", "%[fx:int(mean*w*h+0.5)]", "info:"], capture_output=True, text=True)
    try:
        return int(r.stdout.strip())
    except ValueError:
        print(r.stderr)
        return 0


class Xvfb:
    """A private X display, started and ended by the test."""

    def __enter__(self):
        rfd, wfd = os.pipe()
        self.proc = subprocess.Popen(["Xvfb", "-displayfd", str(wfd), "-screen", "0", "800x600x24", "-nolisten", "tcp"],
                                     pass_fds=(wfd,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(wfd)
        with os.fdopen(rfd) as f:
            number = f.readline().strip()
        if not number:
            raise RuntimeError("Xvfb did not start")
        self.display = ":" + number
        return self

    def __exit__(self, *exc):
        self.proc.terminate()
        self.proc.wait(timeout=30)


def run_jmol(case, d, pdb, rows, union, display):
    ncol = column_count(os.path.join(d, "out.scr"))
    columns = map_columns(rows)
    with open(os.path.join(d, "probe.spt"), "w") as f:
        f.write("script out.spt\n")
        for k in range(1, ncol + 1):
            f.write(f'print "COUNT col{k} " + {{col{k}}}.size\n')
            if k in columns:
                f.write(f'print "XYZ col{k} " + ({{col{k}}}.x.sum + {{col{k}}}.y.sum + {{col{k}}}.z.sum)\n')
        f.write(f'print "COUNT {union} " + {{{union}}}.size\n')
        f.write("exitJmol\n")
    env = dict(os.environ, DISPLAY=display)
    r = subprocess.run(["jmol", "-n", "-o", "-s", "probe.spt"], cwd=d, env=env, capture_output=True, text=True,
                       timeout=600)
    output = r.stdout + r.stderr
    # Jmol warns once that the default union name "align" is also one of its command words.
    allowed = ("WARNING: redefining align;",) if union == "align" else ()
    bad = problems(output, allowed)
    if bad:
        fail(case, f"jmol ({union}): reports {bad[:5]}")
    compare_sets(case, f"jmol ({union})", output, expected_stats(d, pdb, rows), ncol, union)
    echoed = re.findall(r"^(column \d+: .*)$", output, re.M)
    with_model = parts_with_model(d)
    want = [f"column {k}: " + " ".join(residue_text(r, with_model) for r in columns[k]) for k in sorted(columns)]
    if echoed != want:
        fail(case, f"jmol ({union}): tour echoes {echoed[:3]}..., want {want[:3]}...")


def colour_pixels(png, colour, fuzz, crop):
    """Pixels within fuzz of the colour in the crop (WxH+X+Y) of the image (ImageMagick)."""
    r = subprocess.run(["convert", png, "-crop", crop, "-alpha", "off", "-fuzz", fuzz, "-fill", "black", "+opaque", colour,
                        "-fill", "white", "-opaque", colour, "-format", "%[fx:int(mean*w*h+0.5)]", "info:"],
                       capture_output=True, text=True)
    try:
        return int(r.stdout.strip())
    except ValueError:
        print(r.stderr)
        return 0


def jmol_window(case, d, display, shot_dir):
    """Jmol's window at the tour's first pause: the echo (yellow) names the column and the
    column's residues stand out as red spheres. Jmol waits there for resume and is ended."""
    env = dict(os.environ, DISPLAY=display)
    shot = os.path.join(d, "window.png")
    proc = subprocess.Popen(["jmol", "-o", "-L", "-g800x600", "-s", "out.spt"], cwd=d, env=env,
                            stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    try:
        paused = False
        for line in proc.stdout:
            if line.startswith("column "):
                paused = True
                break
        text = spheres = 0
        # The pause comes before the window is painted; a busy machine paints late.
        deadline = time.monotonic() + 60
        while paused and time.monotonic() < deadline:
            time.sleep(1)
            subprocess.run(["import", "-display", display, "-window", "root", shot], capture_output=True)
            if os.path.exists(shot):
                # The molecule's panel, below the window's menu and tool bars (which hold red).
                panel = "800x560+0+60"
                text = colour_pixels(shot, "yellow", "10%", panel)
                spheres = colour_pixels(shot, "#c00000", "25%", panel)
                if text >= 500 and spheres >= 500:
                    break
    finally:
        proc.kill()
        proc.wait(timeout=30)
    print(f"{case}: jmol window at the first pause: {text} echo pixels, {spheres} sphere pixels", flush=True)
    if not paused:
        fail(case, "jmol window: the tour did not reach its first pause")
    elif text < 500 or spheres < 500:
        fail(case, f"jmol window: at the first pause the echo has {text} pixels, the spheres {spheres}")
    if shot_dir and os.path.exists(shot):
        shutil.copy(shot, os.path.join(shot_dir, f"jmol-{case}.png"))


def main():
    mode, tool = sys.argv[1], os.path.abspath(sys.argv[2])
    shot_dir = os.environ.get("VIEWER_TEST_KEEP")
    sources = sorted(os.path.join(os.path.abspath(c), n) for c in sys.argv[3:] for n in os.listdir(c)
                     if os.path.isfile(os.path.join(c, n, "colmark.ini")))
    work = tempfile.mkdtemp(prefix="colmark-viewers-")
    try:
        if mode == "jmol":
            with Xvfb() as x:
                for source in sources:
                    case, d, pdb = prepare(tool, source, work, {})
                    run_jmol(case, d, pdb, check_map(case, d), "align", x.display)
                    jmol_window(case, d, x.display, shot_dir)
                # Under another union name Jmol reports nothing at all.
                other = os.path.join(work, "renamed")
                os.mkdir(other)
                golden = next(s for s in sources if s.endswith("hemoglobin_2hhb"))
                case, d, pdb = prepare(tool, golden, other, {"union_name": "aligned"})
                run_jmol(case, d, pdb, check_map(case, d), "aligned", x.display)
        else:
            for source in sources:
                case, d, pdb = prepare(tool, source, work, {})
                rows = check_map(case, d)
                if mode == "pymol":
                    run_pymol(case, d, pdb, rows, shot_dir)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    print(f"{len(sources)} cases, {len(failures)} failures")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
