#pragma once

#include "driver/uCheckCore.h"

// The tool's main routine: reads the run configuration and carries out one check run.
// Failures outside a structure part are raised to the caller. Release: see RunCheckCore.
void CheckRun(TStructureRelease release = TStructureRelease::AtRunEnd);
