#include "outputs/uScoreFileOutput.h"

#include <string_view>
#include <vector>

#include "alignment/uColumnScores.h"
#include "alignment/uConservation.h"
#include "alignment/uNamedRowLoad.h"
#include "outputs/uScoredParts.h"

std::optional<TScoredPart> ScoredPartOf(const TEveryRow& rows, const TPartInfo& part,
                                        const std::vector<TPlacedResidue>& residues)
{
    const std::int32_t row = RowNamed(rows, part.RowName);
    if (row < 0) return std::nullopt;
    return ScoredResidues(part.Label, row, residues);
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
    const TColumnScores scores = RunColumnScores(rows, AllParts(), true);
    WriteOutputFile("score file", FFileName, ColumnScoresHeader() + ScoreFileLines(scores));

    // The line comes whole, with the tool's prefix and line end, which the messages add.
    std::string line = ConsistencyLine(scores);
    constexpr std::string_view prefix = "colmark: ";
    if (line.starts_with(prefix)) line.erase(0, prefix.size());
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    FMessages.Inform(line);
}
