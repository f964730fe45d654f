#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The fixed lines of the RasMol script. k runs over the column numbers 1 to ColumnCount;
// UnionSet is the name of the union of all column sets.

std::string LoadLine(const std::string& PdbFileName);
std::string EmptyColumnLine(std::int32_t k);
std::string EmptyUnionLine(const std::string& UnionSet);
std::string UnionLine(const std::string& UnionSet, std::int32_t k);
std::vector<std::string> OverviewLines(const std::string& UnionSet);
std::vector<std::string> ColumnTourLines(std::int32_t k);
std::vector<std::string> FinalViewLines(const std::string& UnionSet);

// "define colK colK or " + residue name + number + optional ":chain" and "/model".
// A residue of the residue table (or an empty ResidueName) is named from the upper-case form of
// Letter, the structure row's letter; any other residue (a modified amino acid such as MSE) by
// ResidueName in upper case, in brackets when it holds a character other than a letter
// ("[M3L]"), the only form RasMol reads for such names.
std::string MarkedLine(std::int32_t k, char Letter, std::string_view ResidueName, std::int32_t ResidueNumber,
                       char ChainLetter, std::int32_t ModelNumber);
