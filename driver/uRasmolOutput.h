#pragma once

#include <memory>

#include "driver/uCheckEvents.h"
#include "driver/uRasmolCifSelection.h"
#include "platform/FileIO.h"

// The RasMol script (to the script file, or standard output when none is named) and the
// lines the run writes to standard output: "error in <label>" for each failed part and the
// empty line after the parts.
class TRasmolOutput : public TCheckOutput {
public:
    void RunStarted(const TRunInfo& run) override;
    void ResidueMarked(const TPartInfo& part, const TPlacedResidue& residue) override;
    void PartFailed(const TPartInfo& part, const TPartFailureInfo& failure) override;
    void RunFinished() override;

private:
    void Start(const TRunInfo& run);
    void Finish();

    std::string FScriptFileName;
    std::unique_ptr<TTextWriter> FScript;
    std::int32_t FColumnCount = 0;
    std::string FUnionName;
    std::unique_ptr<TRasmolCifSelection> FCifSelection;  // set for an mmCIF structure
};
