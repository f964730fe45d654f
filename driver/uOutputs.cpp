#include "driver/uOutputs.h"

#include "driver/uHtmlOutput.h"
#include "driver/uRunConfiguration.h"

std::vector<std::unique_ptr<TCheckOutput>> MakeConfiguredOutputs()
{
    std::vector<std::unique_ptr<TCheckOutput>> outputs;
    if (!HtmlFileName.empty()) outputs.push_back(std::make_unique<THtmlOutput>(HtmlFileName));
    return outputs;
}
