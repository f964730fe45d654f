#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "alignment/uSuperposition.h"

// The fixed lines of the RasMol script. k runs over the column numbers 1 to ColumnCount;
// UnionSet is the name of the union of all column sets.

// The set of column k's residues in every viewer's script: "colK".
std::string ColumnSetName(std::int32_t k);

// "load X", or "load cif X" for an mmCIF file (RasMol reads PDB unless told).
std::string LoadLine(const std::string& pdbFileName, bool cif = false);
std::string EmptyColumnLine(std::int32_t k);
std::string EmptyUnionLine(const std::string& unionSet);
std::string UnionLine(const std::string& unionSet, std::int32_t k);
std::vector<std::string> OverviewLines(const std::string& unionSet);
std::vector<std::string> ColumnTourLines(std::int32_t k);
std::vector<std::string> FinalViewLines(const std::string& unionSet);

// "define colK colK or " + residue name + number + optional ":chain" and "/model".
// An amino acid of the residue table (or an empty residueName) is named from the upper-case form of
// Letter, the structure row's letter; any other residue (a modified amino acid such as MSE) by
// ResidueName in upper case, in brackets when it holds a character other than a letter
// ("[M3L]"), the only form RasMol reads for such names. A deoxynucleotide is named as the file
// names it ("DA").
std::string MarkedLine(std::int32_t k, char letter, std::string_view residueName, std::int32_t residueNumber,
                       char chainLetter, std::int32_t modelNumber);
// The parts of a marked line: the residue as MarkedLine names it ("LEU12:A/2"), a range of atom
// serial numbers ("(atomno>=5 and atomno<=12)", "atomno=5"), and the line around either.
std::string ResidueSelection(char letter, std::string_view residueName, std::int32_t residueNumber,
                             char chainLetter, std::int32_t modelNumber);
std::string AtomRangeSelection(std::int32_t first, std::int32_t last);
std::string MarkedSelectionLine(std::int32_t k, const std::string& selection);

// A fit as the 4x4 matrix a viewer's command takes, between brackets: three rows of the rotation
// (9 decimals) and the translation (6 decimals), the numbers parted by Separator and each row
// between RowOpen and RowClose, then LastRow, the viewer's spelling of 0 0 0 1.
struct TMatrixLayout {
    std::string_view Separator;
    std::string_view RowOpen;
    std::string_view RowClose;
    std::string_view LastRow;
};
std::string FitMatrixText(const TSuperposition& fit, const TMatrixLayout& layout);
