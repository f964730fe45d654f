/*
 * Turns recorded parts into the input of the column scores. RunColumnScores drives the rest:
 * ScoredParts drops the parts that did not finish or whose row RowNamed does not find, and
 * ScoredResidues reduces the others to columns and CA positions. The structure is read during the
 * call, and the coordinates are copied into the result.
 */
#include "outputs/uScoredParts.h"

#include <optional>
#include <string_view>

#include "structure/uPDBStructure.h"

namespace {

// The residue's CA atom: the first in file order, which is its first alternate location.
std::optional<TPoint3> CaOf(const TResidue* residue)
{
    if (!residue) return std::nullopt;
    for (std::int32_t a = 0; a < residue->Count(); ++a) {
        const TAtom& atom = *residue->Atoms(a);
        std::string_view name = atom.AtomName.view();
        while (!name.empty() && name.front() == ' ') name.remove_prefix(1);
        while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
        // An atom with an unset coordinate is passed over, so a later CA of the same residue can
        // still serve.
        if (name != "CA" || atom.X == NotSetNumber || atom.Y == NotSetNumber || atom.Z == NotSetNumber)
            continue;
        // Coordinates are kept in thousandths: 12345 becomes 12.345.
        return TPoint3{atom.X / 1000.0, atom.Y / 1000.0, atom.Z / 1000.0};
    }
    return std::nullopt;
}

}  // namespace

TScoredPart ScoredResidues(const std::string& label, std::int32_t row,
                           const std::vector<TPlacedResidue>& residues)
{
    TScoredPart scored{label, row, {}};
    // Column numbers start at 1 but scored ones at 0, so column 7 is stored as 6. A residue
    // without a usable CA stays in, with an empty position.
    for (const TPlacedResidue& r : residues)
        if (r.Column > 0 && r.RowLetter != '-') scored.Residues.push_back({r.Column - 1, CaOf(r.Residue)});
    return scored;
}

std::int32_t RowNamed(const TEveryRow& rows, const std::string& name)
{
    for (std::size_t r = 0; r < rows.Names.size(); ++r)
        if (rows.Names[r] == name) return static_cast<std::int32_t>(r);
    return -1;
}

std::vector<TScoredPart> ScoredParts(const TEveryRow& rows, const std::vector<TRecordedPart>& parts)
{
    std::vector<TScoredPart> scored;
    for (const TRecordedPart& part : parts) {
        if (!part.Finished) continue;
        const std::int32_t row = RowNamed(rows, part.Info.RowName);
        if (row >= 0) scored.push_back(ScoredResidues(part.Info.Label, row, part.Residues));
    }
    return scored;
}

TColumnScores RunColumnScores(const TEveryRow& rows, const std::vector<TRecordedPart>& parts,
                              bool conservation)
{
    const TRowLetters letters = RowLettersOf(rows.Letters);
    if (!conservation) return ScoreStructures(letters, ScoredParts(rows, parts));
    return ScoreColumns(letters, ScoredParts(rows, parts), rows.Conservation());
}
