#include "app/uOutputs.h"

#include "outputs/uHtmlOutput.h"
#include "outputs/uJmolOutput.h"
#include "outputs/uPymolOutput.h"
#include "outputs/uResidueMapOutput.h"

std::vector<std::unique_ptr<TCheckOutput>> MakeConfiguredOutputs(const TRunConfiguration& run)
{
    std::vector<std::unique_ptr<TCheckOutput>> outputs;
    for (const TOutputRequest& output : run.Outputs) {
        if (output.Key == "pymol_file") outputs.push_back(std::make_unique<TPymolOutput>(output.FileName));
        if (output.Key == "jmol_file") outputs.push_back(std::make_unique<TJmolOutput>(output.FileName));
        if (output.Key == "map_file") outputs.push_back(std::make_unique<TResidueMapOutput>(output.FileName));
        if (output.Key == "html_file") outputs.push_back(std::make_unique<THtmlOutput>(output.FileName));
    }
    return outputs;
}
