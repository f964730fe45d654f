#pragma once

// The events of a check run kept until its end, for the outputs that write their whole file at
// once (the viewer scripts, the residue map, the web page): they need every column's residues
// before the first line. The marks are those of the parts that finished; AllParts() keeps the
// failed ones too, with what they reported before they failed.

#include <cstdint>
#include <string>
#include <vector>

#include "check/uCheckEvents.h"

struct TRecordedPart {
    TPartInfo Info;                        // as the part's last event gave it
    std::vector<TPlacedResidue> Residues;  // every residue of the chain, chain order
    bool Finished = false;
    TPartSummary Summary;  // when Finished
    std::string Failure;   // when failed: the failure's message, "failed" when it has none
};

// A marked residue: its part (in AllParts) and its place in that part's residues.
struct TMarkRef {
    std::int32_t Part = 0;
    std::int32_t Residue = 0;
};

class TRecordedRun : public TCheckOutput {
public:
    void RunStarted(const TRunInfo& info) override;
    void PartStarted(const TPartInfo& part) override;
    void ResiduePlaced(const TPartInfo& part, const TPlacedResidue& residue) override;
    void PartFinished(const TPartInfo& part, const TPartSummary& summary) override;
    void PartFailed(const TPartInfo& part, const TPartFailureInfo& failure) override;
    void RunFinished() override;

protected:
    // Writes the whole text to the file; any failure raises an Exception naming the file:
    // "<what> '<file>': <reason>".
    static void WriteOutputFile(const std::string& what, const std::string& fileName,
                                const std::string& text);

    // Called once at the end of the run with everything recorded.
    virtual void WriteOutput() = 0;

    const TRunInfo& Run() const { return FRun; }
    // Every part in configuration order; the scripts and the map take the Finished ones.
    const std::vector<TRecordedPart>& AllParts() const { return FParts; }
    const TPlacedResidue& ResidueOf(const TMarkRef& mark) const
    {
        return FParts[static_cast<std::size_t>(mark.Part)].Residues[static_cast<std::size_t>(mark.Residue)];
    }
    const TPartInfo& PartOf(const TMarkRef& mark) const
    {
        return FParts[static_cast<std::size_t>(mark.Part)].Info;
    }
    // The marked residues of every column: element k - 1 holds column k's, in part order then
    // chain order. Parts in a structure file of their own are left out unless everyFile: some
    // scripts load the run's structure only.
    std::vector<std::vector<TMarkRef>> MarksByColumn(bool everyFile = false) const;

private:
    // The record of the part an event is about: the last one, or a new one for a new part.
    TRecordedPart& Current(const TPartInfo& part);

    TRunInfo FRun;
    std::vector<TRecordedPart> FParts;
};

// Appends Line and a line end (LF: the viewers' scripts are read on every system).
void Line(std::string& text, const std::string& line);
// The comment lines that open a viewer script: what the column sets and the union hold.
std::string SetsComment(const TRunInfo& run);
