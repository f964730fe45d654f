#pragma once

#include <memory>
#include <vector>

#include "check/uCheckEvents.h"
#include "check/uRunConfiguration.h"

// The outputs named by keys of the configuration beyond the RasMol script, in a fixed order.
std::vector<std::unique_ptr<TCheckOutput>> MakeConfiguredOutputs(const TRunConfiguration& run);
