#pragma once

// Messages for the user on standard error, each behind "colmark: ". Standard output and the
// script never carry them.

#include <cstdint>
#include <map>
#include <set>
#include <string>

#include "driver/uCheckEvents.h"
#include "platform/TerminalText.h"  // EscapeForTerminal, for every message built from inputs

// "colmark: warning: " + Text, unless quiet=1.
void Warn(const std::string& Text);
// "colmark: " + Text, unless quiet=1 (summaries).
void Inform(const std::string& Text);
// "colmark: error: " + Text, always.
void ReportError(const std::string& Text);

// The hint for a row name that is not in the alignment: the row the user most likely meant
// (same name in another case, a Pfam-style "/start-end" suffix, the last field of a
// "db|accession|name" header), or empty.
std::string NearMissRowName(const TAlignment& Alignment, const std::string& RowName);
// Whether a row of that Name is such a hint for RowName.
bool IsNearMissRowName(const std::string& Name, const std::string& RowName);

// The reason of a failed part in a user's words, without the label.
std::string FailureText(const TRunInfo& Run, const TPartInfo& Part, const TPartFailureInfo& Failure);

// Per part: why it failed, or what it found, and the warnings its results call for.
class TDiagnosticsOutput : public TCheckOutput {
public:
    void RunStarted(const TRunInfo& Run) override;
    void PartStarted(const TPartInfo& Part) override;
    void ResidueMarked(const TPartInfo& Part, const TPlacedResidue& Residue) override;
    void PartFinished(const TPartInfo& Part, const TPartSummary& Summary) override;
    void PartFailed(const TPartInfo& Part, const TPartFailureInfo& Failure) override;

    // Below this share of the chain's residues identical, the chain may be the wrong one.
    static constexpr double LowIdentityPercent = 30.0;

private:
    TRunInfo FRun;
    // Marked residue numbers of the current part and the insertion codes seen with each.
    std::map<std::int32_t, std::set<char>> FCodesOfNumber;
};
