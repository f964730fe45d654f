/*
 * Builds the text of viewer script commands, one string per line and without a line end. The sets
 * grow by redefinition: a set is first defined as none, then each further line defines it as
 * itself or something more, so the empty lines have to precede the lines that add. Marked lines
 * are put together from a residue selection or an atom range, and FitMatrixText spells a
 * superposition as a matrix.
 */
#include "outputs/uScriptLines.h"

#include <cstdio>

#include "platform/Ascii.h"
#include "structure/uAANames.h"

std::string ColumnSetName(std::int32_t k)
{
    std::string name = "col";
    name += std::to_string(k);
    return name;
}

std::string LoadLine(const std::string& pdbFileName, bool cif)
{
    return (cif ? "load cif " : "load ") + pdbFileName;
}

std::string EmptyColumnLine(std::int32_t k)
{
    return "define " + ColumnSetName(k) + " none";
}

std::string EmptyUnionLine(const std::string& unionSet)
{
    return "define " + unionSet + " none";
}

std::string UnionLine(const std::string& unionSet, std::int32_t k)
{
    return "define " + unionSet + " " + unionSet + " or " + ColumnSetName(k);
}

std::vector<std::string> OverviewLines(const std::string& unionSet)
{
    return {"restrict none", "select " + unionSet, "center selected", "backbone 40", "color white"};
}

std::vector<std::string> ColumnTourLines(std::int32_t k)
{
    // The selection made first stays in force through the pause, so the last two commands remove
    // the spheres and recolor the same CA atoms.
    return {"select " + ColumnSetName(k) + " and *.ca",
            "cpk 80",
            "color red",
            "echo " + ColumnSetName(k),
            "pause",
            "cpk off",
            "color green"};
}

std::vector<std::string> FinalViewLines(const std::string& unionSet)
{
    // The order matters, as later commands override earlier ones for the union: its CA spheres go
    // from 40 to 80 and its backbone from white to green.
    return {"select all",  "backbone",    "color white",
            "select *.ca", "cpk 40",      "select " + unionSet,
            "backbone 40", "color green", "select " + unionSet + " and *.ca",
            "cpk 80"};
}

namespace {

// The residue as RasMol selects it by name.
std::string ScriptResidueName(char letter, std::string_view residueName)
{
    std::string name;
    const std::int8_t index = ResidueIndexOfName(residueName);
    // Names outside the table (negative index) and deoxynucleotides, whose indices start at
    // FirstDeoxyNucleotide, go on to the file's own spelling below.
    if (residueName.empty() || (index >= 0 && static_cast<std::size_t>(index) < FirstDeoxyNucleotide)) {
        for (char c : ThreeLetterName(ToUpperAscii(letter))) name += ToUpperAscii(c);
        return name;
    }
    // A deoxynucleotide's letter is no amino acid's: RasMol names it as the file does ("DA").
    bool lettersOnly = true;
    // Blanks are skipped before the letter test, so " DA" gives DA without brackets, while "5MC"
    // gives [5MC].
    for (char c : residueName) {
        if (c == ' ') continue;
        name += ToUpperAscii(c);
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))) lettersOnly = false;
    }
    return lettersOnly ? name : "[" + name + "]";
}

}  // namespace

std::string ResidueSelection(char letter, std::string_view residueName, std::int32_t residueNumber,
                             char chainLetter, std::int32_t modelNumber)
{
    std::string selection = ScriptResidueName(letter, residueName);
    selection += std::to_string(residueNumber);
    // A chain of '-' or a model of -1 leaves its suffix out: LEU 12 with chain '-' and model 2
    // gives LEU12/2.
    if (chainLetter != '-') {
        selection += ':';
        selection += chainLetter;
    }
    if (modelNumber != -1) {
        selection += '/';
        selection += std::to_string(modelNumber);
    }
    return selection;
}

std::string AtomRangeSelection(std::int32_t first, std::int32_t last)
{
    if (first == last) return "atomno=" + std::to_string(first);
    return "(atomno>=" + std::to_string(first) + " and atomno<=" + std::to_string(last) + ")";
}

std::string MarkedSelectionLine(std::int32_t k, const std::string& selection)
{
    return "define " + ColumnSetName(k) + " " + ColumnSetName(k) + " or " + selection;
}

std::string MarkedLine(std::int32_t k, char letter, std::string_view residueName, std::int32_t residueNumber,
                       char chainLetter, std::int32_t modelNumber)
{
    return MarkedSelectionLine(
        k, ResidueSelection(letter, residueName, residueNumber, chainLetter, modelNumber));
}

std::string FitMatrixText(const TSuperposition& fit, const TMatrixLayout& layout)
{
    std::string matrix = "[";
    char number[40];
    // Separator follows each rotation number, so the translation needs none before it. RowClose
    // ends the third row too and LastRow comes straight after, so whatever parts the rows belongs
    // in RowClose.
    for (std::size_t i = 0; i < 3; ++i) {
        matrix += layout.RowOpen;
        for (std::size_t j = 0; j < 3; ++j) {
            std::snprintf(number, sizeof number, "%.9f", fit.Rotation[i][j]);
            matrix += number;
            matrix += layout.Separator;
        }
        std::snprintf(number, sizeof number, "%.6f", fit.Translation[i]);
        matrix += number;
        matrix += layout.RowClose;
    }
    matrix += layout.LastRow;
    return matrix + "]";
}
