#pragma once

// The column scores of the run (score_file): per column of the loaded alignment the structural
// consistency of the finished parts in different rows (APDB, iRMSD) and the conservation over
// every row, as a tab-separated table; and the whole alignment's totals as one line on standard
// error.

#include <string>

#include "check/uMessages.h"
#include "outputs/uRecordedRun.h"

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
