#include "outputs/uPymolOutput.h"

#include <cstdio>
#include <map>

#include "check/uResidueNotation.h"
#include "outputs/uColourScores.h"
#include "outputs/uScriptLines.h"
#include "outputs/uStructureFiles.h"

namespace {

const char* const StructureObject = "structure";

// A path PyMOL's command parser takes as it is; other paths are loaded through its Python API.
bool IsPlainPath(const std::string& path)
{
    if (path.empty() || path.front() == ' ' || path.back() == ' ') return false;
    for (char c : path)
        if (c == ',' || c == ';' || c == '"' || c == '\'' || c == '#' || c == '\\' ||
            static_cast<unsigned char>(c) < 32)
            return false;
    return true;
}

// A Python string literal; ';' escaped too, which PyMOL's command parser would split a line at.
std::string PythonString(const std::string& text)
{
    std::string out = "\"";
    for (char c : text) {
        if (c == '\\' || c == '"') {
            out += '\\';
            out += c;
        } else if (static_cast<unsigned char>(c) < 32 || c == ';') {
            const char* hex = "0123456789abcdef";
            out += "\\x";
            out += hex[(c >> 4) & 15];
            out += hex[c & 15];
        } else {
            out += c;
        }
    }
    return out + "\"";
}

// The object of a structure file other than the run's: structure2, structure3 ... in load order.
std::string FileObject(std::size_t position)
{
    return StructureObject + std::to_string(position + 1);
}

std::string ObjectOf(const TRunInfo& run, const TPartInfo& part, const std::vector<TStructureFile>& files)
{
    if (!part.InRunStructure) {
        std::size_t other = 1;
        for (const TStructureFile& file : files) {
            if (file.InRunStructure) continue;
            if (file.Protein == part.Protein) return FileObject(other);
            ++other;
        }
    }
    if (ModelCountOf(run) <= 1) return StructureObject;
    return "model" + std::to_string(ModelNumberOf(part));
}

// The selections and the tour, run by PyMOL's Python. The atoms of every marked residue are found
// in one pass over each object's atoms and each selection is made from their indices: a
// selection expression per residue, or a stored scene per column, reads or copies the whole
// structure again and made large alignments take minutes to open. The tour keeps one column
// drawn at a time; the keys step through _colmark_columns (column, message, residues).
const char* const TourCode = R"py(def _colmark_open(count, union, shown, columns):
    from pymol import cmd
    residues = {mark[:4]: ([], []) for _, _, marks in columns for mark in marks}

    def atom(model, chain, resi, resn, name, index):
        found = residues.get((model, chain, resi, resn))
        if found is not None:
            found[0].append(index)
            if name == "CA":
                found[1].append(index)

    objects = sorted({key[0] for key in residues})
    for obj in objects:
        cmd.iterate(obj, "atom(model, chain, resi, resn, name, index)", space={"atom": atom})

    missing = sorted(mark[4] for _, _, marks in columns for mark in marks if not residues[mark[:4]][0])
    if missing:
        print(" colmark: not found in the structure, left out of the selections: " + " ".join(missing))

    def select(name, marks):
        atoms = {}
        for mark in marks:
            atoms.setdefault(mark[0], set()).update(residues[mark[:4]][0])
        parts = [(obj, sorted(indices)) for obj, indices in sorted(atoms.items()) if indices]
        if len(parts) == 1 or (not parts and objects):
            # An empty list gives an empty selection without reading every atom as "none" does.
            obj, indices = parts[0] if parts else (objects[0], [])
            cmd.select_list(name, obj, indices, mode="index")
            return
        cmd.select(name, "none", enable=0)
        for obj, indices in parts:
            cmd.select_list("_colmark_part", obj, indices, mode="index")
            cmd.select(name, name + " or _colmark_part", enable=0)
        cmd.delete("_colmark_part")

    # PyMOL compares each new name with every name before it, and these settings add rounds.
    quick = ("auto_hide_selections", "auto_show_selections", "ignore_case")
    saved = [(name, cmd.get_setting_text(name)) for name in quick]
    for name in quick:
        cmd.set(name, 0, quiet=1)
    marked = {k: marks for k, _, marks in columns}
    try:
        for k in range(1, count + 1):
            select("col%d" % k, marked.get(k, ()))
        select(union, [mark for _, _, marks in columns for mark in marks])
    finally:
        for name, value in saved:
            cmd.set(name, value, quiet=1)

    tour = [(k, message, [(mark[0], ca, mark[4]) for mark in marks for ca in residues[mark[:4]][1]])
            for k, message, marks in columns]
    now = [-1]

    def show(at):
        if now[0] >= 0:
            cmd.hide("spheres", "col%d" % tour[now[0]][0])
            cmd.color("green", "col%d" % tour[now[0]][0])
            cmd.hide("labels")
        now[0] = at
        wizard = cmd.get_wizard()
        ours = wizard is not None and getattr(wizard, "colmark_tour", False)
        if at < 0:
            if ours:
                cmd.wizard()
            cmd.orient(union if tour else shown)
            return
        k, message, labels = tour[at]
        cmd.color("red", "col%d" % k)
        cmd.show("spheres", "col%d" % k)
        for obj, ca, text in labels:
            cmd.label("%s and index %d" % (obj, ca), repr(text))
        cmd.zoom("col%d" % k, 8)
        (cmd.replace_wizard if ours else cmd.wizard)("message", message)
        cmd.get_wizard().colmark_tour = True

    def step(by):
        show((now[0] + 1 + by) % (len(tour) + 1) - 1)

    def column(k):
        """column K: shows column K of the tour, column 0 the overview."""
        k = int(k)
        at = [entry[0] for entry in tour].index(k) if k in marked else -1
        if k != 0 and at < 0:
            print(" column %d holds no residues" % k)
        show(at)

    cmd.set_key("pgdn", step, (1,))
    cmd.set_key("pgup", step, (-1,))
    cmd.set_key("home", show, (-1,))
    cmd.extend("column", column)
)py";

const char* const LeftColumnColour = R"py(cmd.color("green", "col%d" % tour[now[0]][0]))py";

// The marked residues coloured by their column's score, which each atom carries as its B-factor
// (-1 where the column has none): spectrum over the scored, grey for the others. The tour gives
// a column it leaves these colours back.
std::string ScoreColouring(const TColourScores& colours, const std::string& objects,
                           const std::string& unionSet, const std::string& scores)
{
    char range[64];
    std::snprintf(range, sizeof range, "minimum=%.6g, maximum=%.6g", colours.Low, colours.High);
    std::string text;
    Line(text, "python");
    Line(text, "_colmark_b = {");
    text += scores;
    Line(text, "}");
    Line(text, "cmd.alter(" + PythonString(objects) +
                   ", \"b = _colmark_b.get((model, chain, resi, resn), -1.0)\", space={\"_colmark_b\": "
                   "_colmark_b})");
    Line(text, "def _colmark_recolour(selection):");
    Line(text, "    from pymol import cmd");
    Line(text, "    if cmd.count_atoms(\"(%s) and not b < 0\" % selection):");
    Line(text, "        cmd.spectrum(\"b\", \"" + std::string(colours.PymolPalette()) +
                   "\", \"(%s) and not b < 0\" % selection, " + range + ")");
    Line(text, "    cmd.color(\"grey50\", \"(%s) and b < 0\" % selection)");
    Line(text, "_colmark_recolour(" + PythonString(unionSet) + ")");
    Line(text, "del _colmark_b");
    Line(text, "python end");
    return text;
}

}  // namespace

void TPymolOutput::WriteOutput()
{
    const TRunInfo& run = Run();
    const std::string& unionSet = run.UnionName;
    const std::vector<std::vector<TMarkRef>> columns = MarksByColumn(true);
    const std::vector<TStructureFile> files = StructureFilesOf(AllParts());
    std::string text;

    text += SetsComment(run);
    Line(text,
         "# The tour: PageDown and PageUp step through the columns with residues, Home shows the "
         "overview, \"column K\" column K.");
    // The fits hold for the files' own coordinates, which PyMOL otherwise moves where a file's
    // SCALE records disagree with its cell.
    bool otherFiles = false;
    for (const TStructureFile& file : files) otherFiles = otherFiles || !file.InRunStructure;
    if (otherFiles) Line(text, "set pdb_insure_orthogonal, 0");
    if (IsPlainPath(run.PdbFileName))
        Line(text, "load " + run.PdbFileName + ", " + StructureObject);
    else
        Line(text, "/cmd.load(" + PythonString(run.PdbFileName) + ", \"" + StructureObject + "\")");
    // The other structure files, each an object of its own, moved onto the first by the fit.
    std::string others;
    for (std::size_t f = 0, other = 1; f < files.size(); ++f) {
        if (files[f].InRunStructure) continue;
        const std::string object = FileObject(other++);
        others += " or " + object;
        Line(text, "/cmd.load(" + PythonString(files[f].FileName) + ", \"" + object + "\")");
        if (f == 0) continue;
        const std::string said = SuperpositionText(AllParts(), files[f], files.front());
        Line(text, "/print(" + PythonString(" colmark: " + said) + ")");
        if (!files[f].Fit.Fitted) continue;
        // Floats throughout: an integer in the list crashes Debian's PyMOL 2.5.
        const std::string matrix = FitMatrixText(files[f].Fit, {", ", "", ", ", "0.0, 0.0, 0.0, 1.0"});
        Line(text, "/cmd.transform_selection(\"" + object + "\", " + matrix + ", state=0, homogenous=1)");
    }

    // One object per model the parts use, when the file has several.
    bool modelObjects = ModelCountOf(run) > 1;
    if (modelObjects) {
        std::map<std::string, std::int32_t> objects;
        for (const TRecordedPart& part : AllParts())
            if (part.Finished && part.Info.InRunStructure)
                objects.emplace(ObjectOf(run, part.Info, files), ModelPositionOf(part.Info));
        for (const auto& [name, state] : objects)
            Line(text, "create " + name + ", " + StructureObject + ", " + std::to_string(state) + ", 1");
    }
    const std::string shown = (modelObjects ? std::string("model*") : std::string(StructureObject)) + others;

    // Every column with residues: its number, the tour's message and each residue as object,
    // chain, residue number with insertion code and name (as PyMOL reads them) and its label.
    const TColourScores colours = ColourScoresOf(run, AllParts());
    std::string scoreLines;  // the marked residues' scores, one dictionary entry a line
    Line(text, "python");
    Line(text, "_colmark_columns = [");
    bool anyMarks = false;
    for (std::int32_t k = 1; k <= run.ColumnCount; ++k) {
        const std::vector<TMarkRef>& marks = columns[static_cast<std::size_t>(k - 1)];
        if (marks.empty()) continue;
        anyMarks = true;
        std::string message = "column " + std::to_string(k) + ":";
        std::string residues;
        for (const TMarkRef& mark : marks) {
            const TPartInfo& part = PartOf(mark);
            const TPlacedResidue& residue = ResidueOf(mark);
            const std::string name = ResidueText(part, residue);
            message += " " + name;
            std::string resi = std::to_string(residue.ResidueNumber);
            if (residue.InsertionCode != ' ') resi += residue.InsertionCode;
            residues += residues.empty() ? "[(" : ", (";
            const char* separator = "";
            for (const std::string& field :
                 {ObjectOf(run, part, files), ChainIdOf(part), resi, ResidueNameOf(residue), name}) {
                residues += separator + PythonString(field);
                separator = ", ";
            }
            residues += ')';
            if (const std::optional<double> score = colours.Of(k)) {
                char value[32];
                std::snprintf(value, sizeof value, "%.6g", *score);
                scoreLines += "    (" + PythonString(ObjectOf(run, part, files)) + ", " +
                              PythonString(ChainIdOf(part)) + ", " + PythonString(resi) + ", " +
                              PythonString(ResidueNameOf(residue)) + "): " + value + ",\n";
            }
        }
        Line(text, "    (" + std::to_string(k) + ", " + PythonString(message) + ", " + residues + "]),");
    }
    Line(text, "]");
    std::string tourCode = TourCode;
    if (colours.Active())
        tourCode.replace(tourCode.find(LeftColumnColour), std::string(LeftColumnColour).size(),
                         "_colmark_recolour(\"col%d\" % tour[now[0]][0])");
    text += tourCode;
    Line(text, "_colmark_open(" + std::to_string(run.ColumnCount) + ", " + PythonString(unionSet) + ", " +
                   PythonString(shown) + ", _colmark_columns)");
    Line(text, "del _colmark_columns, _colmark_open");
    Line(text, "python end");

    // The overview.
    Line(text, "hide everything");
    // Labels in front of the spheres they name.
    Line(text, "set float_labels, on");
    Line(text, "set label_position, (0, 0, 6)");
    Line(text, "set label_size, 20");
    if (modelObjects) Line(text, std::string("disable ") + StructureObject);
    Line(text, "show cartoon, " + shown);
    Line(text, "color grey80, " + shown);
    Line(text, "color green, " + unionSet);
    if (colours.Active()) text += ScoreColouring(colours, shown, unionSet, scoreLines);
    Line(text, "orient " + (anyMarks ? unionSet : shown));
    Line(text, "deselect");
    WriteOutputFile("PyMOL script", FFileName, text);
}
