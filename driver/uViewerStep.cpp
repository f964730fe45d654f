#include "driver/uViewerStep.h"

#include <cstdio>

void ShowScriptInViewer(const std::string& ScriptFileName)
{
    // Placeholder until the viewer link exists on this platform.
    std::fprintf(stderr, "colmark: no viewer link exists yet; run the script yourself: script %s\n",
                 ScriptFileName.c_str());
}
