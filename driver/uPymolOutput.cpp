/*
 * Turns a recorded run into a PyMOL script, gathered in one string and written to disk at the end.
 * The marks are taken column by column, and the helpers turn each into a selection expression and
 * a label. The order of the commands matters: objects are loaded or created before selections name
 * them, column selections come before the union built from them, and the overview's colours are
 * set before the scenes that change and then restore them.
 */
#include "driver/uPymolOutput.h"

#include <map>

#include "driver/uResidueNotation.h"

namespace {

const char* const StructureObject = "structure";

std::string Col(std::int32_t k)
{
    return "col" + std::to_string(k);
}

// A path PyMOL's command parser takes as it is; other paths are loaded through its Python API.
bool IsPlainPath(const std::string& path)
{
    // Blanks inside a path pass; an empty path or one with a blank at either end goes to the
    // Python form instead.
    if (path.empty() || path.front() == ' ' || path.back() == ' ') return false;
    for (char c : path)
        if (c == ',' || c == ';' || c == '"' || c == '\'' || c == '#' || c == '\\' ||
            static_cast<unsigned char>(c) < 32)
            return false;
    return true;
}

std::string PythonString(const std::string& text)
{
    std::string out = "\"";
    for (char c : text) {
        if (c == '\\' || c == '"') {
            // The backslash goes in front, so a\b becomes a\\b and Python reads the single
            // backslash back.
            out += '\\';
            out += c;
        } else if (static_cast<unsigned char>(c) < 32) {
            // Control bytes become two hex digits: a tab, 9, has high half 0 and low half 9 and is
            // written \x09.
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

// A text inside a PyMOL quoted argument: its quotes and backslashes would end or escape it.
std::string Quoted(const std::string& text)
{
    std::string out = "\"";
    for (char c : text)
        if (c != '"' && c != '\\' && static_cast<unsigned char>(c) >= 32) out += c;
    return out + "\"";
}

std::string ObjectOf(const TRunInfo& run, const TPartInfo& part)
{
    // With one model the loaded object serves directly; with several, a part of MODEL 3 is looked
    // up in "model3", an object that WriteOutput has to create first.
    if (ModelCountOf(run) <= 1) return StructureObject;
    return "model" + std::to_string(ModelNumberOf(part));
}

// One residue exactly: object (model), chain, number with insertion code, name.
std::string ResidueSelection(const TRunInfo& run, const TPartInfo& part, const TPlacedResidue& residue)
{
    // Residue GLY 186 with insertion code A in chain E of a one-model file gives (structure and
    // chain E and resi 186A and resn GLY). Number -5 is written \-5. The outer parentheses let
    // callers join the result with "or" and "and".
    std::string resi;
    if (residue.ResidueNumber < 0) resi += '\\';  // a bare '-' would make a range
    resi += std::to_string(residue.ResidueNumber);
    if (residue.InsertionCode != ' ') resi += residue.InsertionCode;
    const std::string chain = ChainIdOf(part);
    std::string selection = "(";
    selection += ObjectOf(run, part);
    selection += " and chain ";
    // A blank chain needs the quoted empty name, or the word after "chain" would be missing.
    selection += chain.empty() ? std::string("''") : chain;
    selection += " and resi ";
    selection += resi;
    // A residue number alone can also name a water or ligand of the chain.
    selection += " and resn ";
    selection += ResidueNameOf(residue);
    selection += ')';
    return selection;
}

}  // namespace

// Needs the finished parts of the run; the marks hold indexes into them, so names and numbers are
// fetched through PartOf and ResidueOf.
void TPymolOutput::WriteOutput()
{
    const TRunInfo& run = Run();
    const std::string& unionSet = run.UnionName;
    const std::vector<std::vector<TMarkRef>> columns = MarksByColumn();
    std::string text;

    text += SetsComment(run);
    Line(text, "# The tour: one scene per column with residues, PageDown and PageUp step through them.");
    if (IsPlainPath(run.PdbFileName))
        Line(text, "load " + run.PdbFileName + ", " + StructureObject);
    else
        Line(text, "/cmd.load(" + PythonString(run.PdbFileName) + ", \"" + StructureObject + "\")");

    // One object per model the parts use, when the file has several.
    bool modelObjects = ModelCountOf(run) > 1;
    if (modelObjects) {
        // Keyed by object name, so parts that share a model give one create line. The state is the
        // model's position in the file, not its MODEL number; the copy always lands in state 1 of
        // the new object.
        std::map<std::string, std::int32_t> objects;
        for (const TRecordedPart& part : Parts())
            objects.emplace(ObjectOf(run, part.Info), ModelPositionOf(run, part.Info));
        for (const auto& [name, state] : objects)
            Line(text, "create " + name + ", " + StructureObject + ", " + std::to_string(state) + ", 1");
    }

    for (std::int32_t k = 1; k <= run.ColumnCount; ++k) {
        const std::vector<TMarkRef>& marks = columns[static_cast<std::size_t>(k - 1)];
        if (marks.empty()) {
            // An empty column still gets its name, because the union below lists every column from
            // 1 to ColumnCount.
            Line(text, "select " + Col(k) + ", none, enable=0");
            continue;
        }
        for (std::size_t i = 0; i < marks.size(); ++i) {
            std::string residue = ResidueSelection(run, PartOf(marks[i]), ResidueOf(marks[i]));
            // The first residue defines the set and each later one is added to the set itself, so
            // a command never holds more than one new residue.
            Line(text,
                 "select " + Col(k) + ", " + (i == 0 ? residue : Col(k) + " or " + residue) + ", enable=0");
        }
    }
    // The union must exist before the lines below, which each extend it by naming it. They take up
    // to 20 columns at a time: 45 columns give lines for 1 to 20, 21 to 40 and 41 to 45.
    Line(text, "select " + unionSet + ", none, enable=0");
    for (std::int32_t k = 1; k <= run.ColumnCount; k += 20) {
        std::string line = "select " + unionSet + ", " + unionSet;
        for (std::int32_t j = k; j < k + 20 && j <= run.ColumnCount; ++j) line += " or " + Col(j);
        Line(text, line + ", enable=0");
    }

    // The overview.
    const std::string shown = modelObjects ? std::string("model*") : std::string(StructureObject);
    Line(text, "hide everything");
    // Labels in front of the spheres they name.
    Line(text, "set float_labels, on");
    Line(text, "set label_position, (0, 0, 6)");
    Line(text, "set label_size, 20");
    if (modelObjects) Line(text, std::string("disable ") + StructureObject);
    Line(text, "show cartoon, " + shown);
    Line(text, "color grey80, " + shown);
    Line(text, "color green, " + unionSet);
    bool anyMarks = false;
    for (const std::vector<TMarkRef>& marks : columns) anyMarks = anyMarks || !marks.empty();
    // Only prepared here and issued after the tour, since each zoom moves the camera. Without
    // marks the union is empty, so the view is set on the whole structure.
    const std::string overview = "orient " + (anyMarks ? unionSet : shown);

    // The tour.
    for (std::int32_t k = 1; k <= run.ColumnCount; ++k) {
        const std::vector<TMarkRef>& marks = columns[static_cast<std::size_t>(k - 1)];
        if (marks.empty()) continue;
        std::string message = "column " + std::to_string(k) + ":";
        Line(text, "hide labels");
        Line(text, "color red, " + Col(k));
        Line(text, "show spheres, " + Col(k));
        for (const TMarkRef& mark : marks) {
            const std::string name = ResidueText(PartOf(mark), ResidueOf(mark));
            message += " " + name;
            // Limiting the label to the CA atom gives a residue one label instead of one per atom.
            Line(text, "label " + ResidueSelection(run, PartOf(mark), ResidueOf(mark)) + " and name CA, " +
                           Quoted(name));
        }
        Line(text, "zoom " + Col(k) + ", 8");
        // The scene is stored while the column is still red, shown as spheres and labelled. The
        // lines after it undo that, so the next scene starts from the overview's look; the labels
        // go at the start of the next step or after the loop.
        Line(text, "scene column" + std::to_string(k) + ", store, " + Quoted(message));
        Line(text, "hide spheres, " + Col(k));
        Line(text, "color green, " + Col(k));
    }
    Line(text, "hide labels");
    Line(text, overview);
    Line(text, "deselect");
    WriteOutputFile("PyMOL script", FFileName, text);
}
