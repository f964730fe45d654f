#pragma once

// The web page output: one self-contained HTML file with a 3D view of the structure (3Dmol.js),
// the aligned strip of every part, the column tour and a summary table. Written at RunFinished.

#include <cstdint>
#include <string>
#include <vector>

#include "check/uCheckEvents.h"

class THtmlOutput : public TCheckOutput {
public:
    explicit THtmlOutput(std::string fileName);

    void RunStarted(const TRunInfo& run) override;
    void PartStarted(const TPartInfo& part) override;
    void ResiduePlaced(const TPartInfo& part, const TPlacedResidue& residue) override;
    void PartFinished(const TPartInfo& part, const TPartSummary& summary) override;
    void PartFailed(const TPartInfo& part, const TPartFailureInfo& failure) override;
    // Writes the page; a failure raises an Exception that names the file.
    void RunFinished() override;

    // The page's text for what the events reported so far.
    std::string PageText() const;

private:
    struct TPart {
        TPartInfo Info;
        std::int32_t ModelIndex = -1;  // the model's place in the structure file, -1: unknown
        bool Finished = false;
        TPartSummary Summary;
        std::string Failure;
        std::vector<TPlacedResidue> Residues;
    };
    TPart& Current(const TPartInfo& part);
    std::string DataJson() const;

    std::string FFileName;
    TRunInfo FRun;
    std::vector<TPart> FParts;
};

// Text as a JSON string literal that is also safe inside an HTML <script> element: '<', '>'
// and '&' (and the JavaScript line separators) are escaped, so "</script>" and "<!--" in a
// label or a structure file cannot end or change the element.
std::string JsonString(const std::string& text);
