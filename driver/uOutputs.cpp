/*
 * Turns the run configuration's output file names into output objects: each non-empty name yields
 * one, owned by the returned vector, and an empty name yields none. ReadRunConfiguration has to
 * fill the names first.
 */
#include "driver/uOutputs.h"

#include "driver/uHtmlOutput.h"
#include "driver/uJmolOutput.h"
#include "driver/uPymolOutput.h"
#include "driver/uResidueMapOutput.h"
#include "driver/uRunConfiguration.h"

std::vector<std::unique_ptr<TCheckOutput>> MakeConfiguredOutputs()
{
    std::vector<std::unique_ptr<TCheckOutput>> outputs;
    if (!PymolFileName.empty()) outputs.push_back(std::make_unique<TPymolOutput>(PymolFileName));
    if (!JmolFileName.empty()) outputs.push_back(std::make_unique<TJmolOutput>(JmolFileName));
    if (!MapFileName.empty()) outputs.push_back(std::make_unique<TResidueMapOutput>(MapFileName));
    if (!HtmlFileName.empty()) outputs.push_back(std::make_unique<THtmlOutput>(HtmlFileName));
    return outputs;
}
