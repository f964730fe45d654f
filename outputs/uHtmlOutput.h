#pragma once

// The web page output: one self-contained HTML file with a 3D view of the structure (3Dmol.js),
// the aligned strip of every part, the column tour and a summary table. Written at RunFinished.

#include <cstdint>
#include <string>
#include <vector>

#include "outputs/uRecordedRun.h"

class THtmlOutput : public TRecordedRun {
public:
    explicit THtmlOutput(std::string fileName);

    // The page's text for what the events reported so far.
    std::string PageText() const;

protected:
    // Writes the page; a failure raises an EInOutError that names the file.
    void WriteOutput() override;

private:
    std::string DataJson() const;

    std::string FFileName;
};

// Text as a JSON string literal that is also safe inside an HTML <script> element: '<', '>'
// and '&' (and the JavaScript line separators) are escaped, so "</script>" and "<!--" in a
// label or a structure file cannot end or change the element.
std::string JsonString(const std::string& text);
