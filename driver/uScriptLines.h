#pragma once

#include <cstdint>
#include <string>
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
// Letter is the structure row's letter; the name comes from its upper-case form.
std::string MarkedLine(std::int32_t k, char Letter, std::int32_t ResidueNumber, char ChainLetter,
                       std::int32_t ModelNumber);
