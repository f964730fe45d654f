#pragma once

#include <string>

#include "check/uCheckCore.h"

// The tool's main routine: reads the run configuration of that name (as the user gave it) and
// carries out one check run. Failures outside a structure part are raised to the caller.
// Release: see RunCheckCore.
void CheckRun(const std::string& configurationName, TMessages& messages,
              TStructureRelease release = TStructureRelease::AtRunEnd);
// Carries out the check run of a configuration already read.
void CheckRun(const TRunConfiguration& run, TMessages& messages,
              TStructureRelease release = TStructureRelease::AtRunEnd);
