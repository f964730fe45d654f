#include "outputs/uScoreFileOutput.h"

#include <string_view>
#include <vector>

#include "alignment/uColumnScores.h"
#include "alignment/uConservation.h"
#include "alignment/uNamedRowLoad.h"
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
        if (name != "CA" || atom.X == NotSetNumber || atom.Y == NotSetNumber || atom.Z == NotSetNumber)
            continue;
        return TPoint3{atom.X / 1000.0, atom.Y / 1000.0, atom.Z / 1000.0};
    }
    return std::nullopt;
}

// The first row of that name, or -1.
std::int32_t RowNamed(const TEveryRow& rows, const std::string& name)
{
    for (std::size_t r = 0; r < rows.Names.size(); ++r)
        if (rows.Names[r] == name) return static_cast<std::int32_t>(r);
    return -1;
}

// The finished parts with the residues the map places on letters of their rows.
std::vector<TScoredPart> ScoredParts(const TEveryRow& rows, const std::vector<TRecordedPart>& parts)
{
    std::vector<TScoredPart> scored;
    for (const TRecordedPart& part : parts)
        if (part.Finished)
            if (std::optional<TScoredPart> s = ScoredPartOf(rows, part.Info, part.Residues))
                scored.push_back(std::move(*s));
    return scored;
}

}  // namespace

std::optional<TScoredPart> ScoredPartOf(const TEveryRow& rows, const TPartInfo& part,
                                        const std::vector<TPlacedResidue>& residues)
{
    TScoredPart scored{part.Label, RowNamed(rows, part.RowName), {}};
    if (scored.Row < 0) return std::nullopt;
    for (const TPlacedResidue& r : residues)
        if (r.Column > 0 && r.RowLetter != '-') scored.Residues.push_back({r.Column - 1, CaOf(r.Residue)});
    return scored;
}

std::string ScoreFileLines(const TColumnScores& scores, const std::string& prefix)
{
    std::string text;
    for (std::size_t c = 0; c < scores.Columns.size(); ++c)
        text += prefix + ColumnScoreLine(static_cast<std::int32_t>(c + 1), scores.Columns[c]);
    return text;
}

void TScoreFileOutput::WriteOutput()
{
    // The configuration asks for every row with this output (StoreEveryRow); a caller that
    // loads the alignment itself may not have kept them.
    if (!Run().EveryRow)
        throw EOutputFailure(NamedFile("score file", FFileName) + ": the run kept only the parts' rows");
    const TEveryRow& rows = *Run().EveryRow;
    const TColumnScores scores = ScoreColumns(RowLettersOf(rows.Letters), ScoredParts(rows, AllParts()));
    WriteOutputFile("score file", FFileName, ColumnScoresHeader() + ScoreFileLines(scores));

    // The line comes whole, with the tool's prefix and line end, which the messages add.
    std::string line = ConsistencyLine(scores);
    constexpr std::string_view prefix = "colmark: ";
    if (line.starts_with(prefix)) line.erase(0, prefix.size());
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    FMessages.Inform(line);
}
