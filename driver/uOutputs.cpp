#include "driver/uOutputs.h"

#include "driver/uRunConfiguration.h"

std::vector<std::unique_ptr<TCheckOutput>> MakeConfiguredOutputs()
{
    std::vector<std::unique_ptr<TCheckOutput>> outputs;
    return outputs;
}
