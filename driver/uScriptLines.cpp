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

std::string LoadLine(const std::string& PdbFileName)
{
    return "load " + PdbFileName;
}

std::string EmptyColumnLine(std::int32_t k)
{
    return "define " + Col(k) + " none";
}

std::string EmptyUnionLine(const std::string& UnionSet)
{
    return "define " + UnionSet + " none";
}

std::string UnionLine(const std::string& UnionSet, std::int32_t k)
{
    return "define " + UnionSet + " " + UnionSet + " or " + Col(k);
}

std::vector<std::string> OverviewLines(const std::string& UnionSet)
{
    return {"restrict none", "select " + UnionSet, "center selected", "backbone 40", "color white"};
}

std::vector<std::string> ColumnTourLines(std::int32_t k)
{
    return {"select " + Col(k) + " and *.ca",
            "cpk 80",
            "color red",
            "echo " + Col(k),
            "pause",
            "cpk off",
            "color green"};
}

std::vector<std::string> FinalViewLines(const std::string& UnionSet)
{
    return {"select all",  "backbone",    "color white",
            "select *.ca", "cpk 40",      "select " + UnionSet,
            "backbone 40", "color green", "select " + UnionSet + " and *.ca",
            "cpk 80"};
}

namespace {

// The residue as RasMol selects it by name.
std::string ScriptResidueName(char Letter, std::string_view ResidueName)
{
    std::string name;
    if (ResidueName.empty() || ResidueIndexOfName(ResidueName) >= 0) {
        for (char c : ThreeLetterName(Upper(Letter))) name += Upper(c);
        return name;
    }
    bool lettersOnly = true;
    for (char c : ResidueName) {
        name += Upper(c);
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))) lettersOnly = false;
    }
    return lettersOnly ? name : "[" + name + "]";
}

}  // namespace

std::string MarkedLine(std::int32_t k, char Letter, std::string_view ResidueName, std::int32_t ResidueNumber,
                       char ChainLetter, std::int32_t ModelNumber)
{
    std::string line = "define " + Col(k) + " " + Col(k) + " or ";
    line += ScriptResidueName(Letter, ResidueName);
    line += std::to_string(ResidueNumber);
    if (ChainLetter != '-') {
        line += ':';
        line += ChainLetter;
    }
    if (ModelNumber != -1) {
        line += '/';
        line += std::to_string(ModelNumber);
    }
    return line;
}
