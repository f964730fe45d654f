#pragma once

// Messages for the user on standard error, each behind "colmark: ". Standard output and the
// script never carry them.

#include <cstdint>
#include <map>
#include <set>
#include <string>

#include "check/uCheckEvents.h"
#include "check/uMessages.h"

// The reason of a failed part in a user's words, without the label.
std::string FailureText(const TRunInfo& run, const TPartInfo& part, const TPartFailureInfo& failure);

// Per part: why it failed, or what it found, and the warnings its results call for.
class TDiagnosticsOutput : public TCheckOutput {
public:
    explicit TDiagnosticsOutput(TMessages& messages) : FMessages(messages) {}
    void RunStarted(const TRunInfo& run) override;
    void PartStarted(const TPartInfo& part) override;
    void ResiduePlaced(const TPartInfo& part, const TPlacedResidue& residue) override;
    void ResidueMarked(const TPartInfo& part, const TPlacedResidue& residue) override;
    void PartFinished(const TPartInfo& part, const TPartSummary& summary) override;
    void PartFailed(const TPartInfo& part, const TPartFailureInfo& failure) override;
    // Warns about the default union name, which the script then holds.
    void RunFinished() override;

    // Below this share of the chain's residues identical, the chain may be the wrong one.
    static constexpr double LowIdentityPercent = 30.0;

private:
    void Warn(const std::string& text) { FMessages.Warn(text); }
    void Inform(const std::string& text) { FMessages.Inform(text); }

    TMessages& FMessages;
    TRunInfo FRun;
    // Marked residue numbers of the current part and the insertion codes seen with each.
    std::map<std::int32_t, std::set<char>> FCodesOfNumber;
    // Residues of the current part standing under a letter of its row.
    std::int32_t FInRowLetters = 0;
};
