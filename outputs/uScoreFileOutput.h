#pragma once

// The column scores of the run (score_file): per column of the loaded alignment the structural
// consistency of the finished parts in different rows (APDB, iRMSD) and the conservation over
// every row, as a tab-separated table; and the whole alignment's totals as one line on standard
// error.

#include <optional>
#include <string>
#include <vector>

#include "alignment/uColumnScores.h"
#include "alignment/uNamedRowLoad.h"
#include "check/uMessages.h"
#include "outputs/uRecordedRun.h"

// A finished part as the column scores take it: its row among rows and the residues the map
// places on letters of that row, each with its CA atom read now (so the structure may be
// released after). None when the part's row is not among rows.
std::optional<TScoredPart> ScoredPartOf(const TEveryRow& rows, const TPartInfo& part,
                                        const std::vector<TPlacedResidue>& residues);

// The score file's lines of the columns, numbered from 1, each after prefix (the header is
// ColumnScoresHeader()).
std::string ScoreFileLines(const TColumnScores& scores, const std::string& prefix = {});

class TScoreFileOutput : public TRecordedRun {
public:
    TScoreFileOutput(std::string fileName, TMessages& messages)
        : FFileName(std::move(fileName)), FMessages(messages)
    {
    }

private:
    void WriteOutput() override;

    std::string FFileName;
    TMessages& FMessages;
};
