#pragma once

// The tool's main routine: reads the run configuration and carries out one check run.
// Failures outside a structure part are raised to the caller.
void CheckRun();
