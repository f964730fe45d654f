/*
 * Builds the text of RasMol commands, one string per command and without a line end. Nothing is
 * stored between calls, so the result depends on the order in which the caller emits the lines. A
 * set has to be defined before a later line extends or selects it: the empty definitions come
 * first, marked residues and unions then grow the sets, and the display lines select from them.
 */
#include "driver/uScriptLines.h"

#include "structure/uAANames.h"

namespace {

char Upper(char c)
{
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

std::string Col(std::int32_t k)
{
    std::string name = "col";
    name += std::to_string(k);
    return name;
}

}  // namespace

std::string LoadLine(const std::string& pdbFileName)
{
    return "load " + pdbFileName;
}

std::string EmptyColumnLine(std::int32_t k)
{
    return "define " + Col(k) + " none";
}

std::string EmptyUnionLine(const std::string& unionSet)
{
    return "define " + unionSet + " none";
}

std::string UnionLine(const std::string& unionSet, std::int32_t k)
{
    // The set is redefined as itself or one more column, so lines for successive k accumulate:
    // "align" and 3 give "define align align or col3".
    return "define " + unionSet + " " + unionSet + " or " + Col(k);
}

std::vector<std::string> OverviewLines(const std::string& unionSet)
{
    return {"restrict none", "select " + unionSet, "center selected", "backbone 40", "color white"};
}

std::vector<std::string> ColumnTourLines(std::int32_t k)
{
    // The last two commands act on the atoms still selected after the pause and undo the marking,
    // so one column at a time stands out in red.
    return {"select " + Col(k) + " and *.ca",
            "cpk 80",
            "color red",
            "echo " + Col(k),
            "pause",
            "cpk off",
            "color green"};
}

std::vector<std::string> FinalViewLines(const std::string& unionSet)
{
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
    if (residueName.empty() || ResidueIndexOfName(residueName) >= 0) {
        for (char c : ThreeLetterName(Upper(letter))) name += Upper(c);
        return name;
    }
    bool lettersOnly = true;
    for (char c : residueName) {
        name += Upper(c);
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))) lettersOnly = false;
    }
    return lettersOnly ? name : "[" + name + "]";
}

}  // namespace

std::string MarkedLine(std::int32_t k, char letter, std::string_view residueName, std::int32_t residueNumber,
                       char chainLetter, std::int32_t modelNumber)
{
    // For k 2, residue name "MSE", number 57, chain 'B' and model 1 the line reads "define col2
    // col2 or MSE57:B/1"; with '-' and -1 it ends after 57.
    std::string line = "define " + Col(k) + " " + Col(k) + " or ";
    line += ScriptResidueName(letter, residueName);
    line += std::to_string(residueNumber);
    if (chainLetter != '-') {
        line += ':';
        line += chainLetter;
    }
    if (modelNumber != -1) {
        line += '/';
        line += std::to_string(modelNumber);
    }
    return line;
}
