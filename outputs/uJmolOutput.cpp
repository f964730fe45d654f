#include "outputs/uJmolOutput.h"

#include <map>
#include <set>

#include "check/uResidueNotation.h"
#include "outputs/uColourScores.h"
#include "outputs/uScriptLines.h"
#include "outputs/uStructureFiles.h"

namespace {

// A Jmol string literal.
std::string JmolString(const std::string& text)
{
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        if (static_cast<unsigned char>(c) >= 32) out += c;
    }
    return out + "\"";
}

bool IsSimpleChain(const std::string& chain)
{
    if (chain.size() != 1) return false;
    const char c = chain[0];
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

}  // namespace

// One residue exactly: [name]number^insertion:chain/model, where the model is the MODEL number
// (Jmol numbers a single file's models so), after the file's position and a point when several
// files are loaded. A chain that the colon notation cannot name (blank, several characters,
// punctuation) is compared as a string.
std::string TJmolOutput::ResidueSpec(const TPartInfo& part, const TPlacedResidue& residue) const
{
    std::string spec = "[";
    spec += ResidueNameOf(residue);
    spec += ']';
    spec += std::to_string(residue.ResidueNumber);
    if (residue.InsertionCode != ' ') {
        spec += '^';
        spec += residue.InsertionCode;
    }
    const std::string chain = ChainIdOf(part);
    std::string model = "/";
    if (!FFileModels.empty()) {
        const auto file = FFileModels.find(part.Protein);
        model += std::to_string(file == FFileModels.end() ? 1 : file->second) + ".";
    }
    model += std::to_string(ModelNumberOf(part));
    if (IsSimpleChain(chain)) return spec + ":" + chain + model;
    return "(" + spec + model + " and chain=" + JmolString(chain.empty() ? std::string(" ") : chain) + ")";
}

// The residues of these columns in their score's colour, one select and color pair per colour;
// grey where the column has no score.
void TJmolOutput::ColourLines(std::string& text, const TColourScores& colours,
                              const std::vector<std::vector<TMarkRef>>& columns, std::int32_t first,
                              std::int32_t last) const
{
    std::map<std::string, std::string> byColour;
    for (std::int32_t k = first; k <= last; ++k) {
        const std::optional<double> score = colours.Of(k);
        const std::string colour = score ? colours.JmolColour(*score) : std::string("[x808080]");
        for (const TMarkRef& mark : columns[static_cast<std::size_t>(k - 1)]) {
            std::string& selection = byColour[colour];
            selection += (selection.empty() ? "" : " or ") + ResidueSpec(PartOf(mark), ResidueOf(mark));
        }
    }
    for (const auto& [colour, selection] : byColour) {
        Line(text, "select " + selection);
        Line(text, "color " + colour);
    }
}

void TJmolOutput::WriteOutput()
{
    const TRunInfo& run = Run();
    const std::string& unionSet = run.UnionName;
    const std::vector<std::vector<TMarkRef>> columns = MarksByColumn(true);
    std::string text;

    text += SetsComment(run);
    Line(text, "# The tour stops at each column with residues: type resume to go on.");
    const std::vector<TStructureFile> files = StructureFilesOf(AllParts());
    bool otherFiles = false;
    for (const TStructureFile& file : files) otherFiles = otherFiles || !file.InRunStructure;
    FFileModels.clear();
    if (!otherFiles) {
        Line(text, "load " + JmolString(run.PdbFileName));
        // Jmol shows a file's first model only: parts in other models would be drawn nowhere.
        std::set<std::int32_t> models;
        for (const TRecordedPart& part : AllParts())
            if (part.Finished && part.Info.InRunStructure) models.insert(ModelNumberOf(part.Info));
        if (models.size() > 1) Line(text, "frame all");
    } else {
        // The run's structure first, then the other files, each a model (or models) of its own.
        std::string load = "load FILES " + JmolString(run.PdbFileName);
        std::int32_t position = 1;
        for (const TStructureFile& file : files) {
            if (file.InRunStructure) {
                FFileModels[file.Protein] = 1;
                continue;
            }
            FFileModels[file.Protein] = ++position;
            load += ' ';
            load += JmolString(file.FileName);
        }
        Line(text, load);
        Line(text, "frame all");
        // Every file after the first onto the first, by a 4x4 matrix applied to its atoms.
        for (std::size_t f = 1; f < files.size(); ++f) {
            const std::string said = SuperpositionText(AllParts(), files[f], files.front());
            Line(text, "print " + JmolString("colmark: " + said));
            if (!files[f].Fit.Fitted) continue;
            Line(text, "select */" + std::to_string(FFileModels[files[f].Protein]) + ".0");
            Line(text,
                 "rotateSelected @{" + FitMatrixText(files[f].Fit, {",", "[", "],", "[0,0,0,1]"}) + "}");
        }
    }

    for (std::int32_t k = 1; k <= run.ColumnCount; ++k) {
        const std::vector<TMarkRef>& marks = columns[static_cast<std::size_t>(k - 1)];
        std::string line = "define " + ColumnSetName(k) + " ";
        if (marks.empty()) line += "none";
        for (std::size_t i = 0; i < marks.size(); ++i)
            line += (i == 0 ? "" : " or ") + ResidueSpec(PartOf(marks[i]), ResidueOf(marks[i]));
        Line(text, line);
    }
    {
        std::string line = "define " + unionSet + " none";
        for (std::int32_t k = 1; k <= run.ColumnCount; ++k)
            if (!columns[static_cast<std::size_t>(k - 1)].empty()) line += " or " + ColumnSetName(k);
        Line(text, line);
    }

    // The overview, as the RasMol script draws it.
    for (const std::string& line : OverviewLines(unionSet)) Line(text, line);
    const TColourScores colours = ColourScoresOf(run, AllParts());
    if (colours.Active()) {
        ColourLines(text, colours, columns, 1, run.ColumnCount);
        Line(text, "select " + unionSet);
    }

    // The tour. Jmol draws an echo only where "set echo" placed it; CA spheres of RasMol's size
    // (cpk 80, 0.32 A) are lost in the backbone, spheres of 1.5 A stand out.
    bool anyMarks = false;
    for (const std::vector<TMarkRef>& marks : columns) anyMarks = anyMarks || !marks.empty();
    if (anyMarks) {
        Line(text, "set echo top left");
        Line(text, "font echo 20 sansserif bold");
        Line(text, "color echo yellow");
    }
    for (std::int32_t k = 1; k <= run.ColumnCount; ++k) {
        const std::vector<TMarkRef>& marks = columns[static_cast<std::size_t>(k - 1)];
        if (marks.empty()) continue;
        std::string message = "column " + std::to_string(k) + ":";
        for (const TMarkRef& mark : marks) {
            message += ' ';
            message += ResidueText(PartOf(mark), ResidueOf(mark));
        }
        Line(text, "select " + ColumnSetName(k) + " and *.ca");
        Line(text, "spacefill 1.5");
        Line(text, "color red");
        Line(text, "echo " + JmolString(message));
        Line(text, "pause");
        Line(text, "cpk off");
        if (colours.Active())
            ColourLines(text, colours, columns, k, k);
        else
            Line(text, "color green");
    }
    Line(text, "echo");

    // The final view, as the RasMol script leaves it.
    for (const std::string& line : FinalViewLines(unionSet)) Line(text, line);
    if (colours.Active()) {
        ColourLines(text, colours, columns, 1, run.ColumnCount);
        Line(text, "select " + unionSet + " and *.ca");
    }
    WriteOutputFile("Jmol script", FFileName, text);
}
