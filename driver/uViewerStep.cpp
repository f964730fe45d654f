#include "driver/uViewerStep.h"

#include <cstdio>

#include "viewer/uRasCom.h"

void ShowScriptInViewer(const std::string& scriptFileName)
{
    // A script on standard output leaves no file to name in "script FILE"; a viewer started
    // without one would show nothing.
    if (scriptFileName.empty()) {
        std::fputs(
            "colmark: warning: run=1, but the script went to standard output (scr_file is empty): "
            "there is no script file for the viewer to run; the viewer is not started\n",
            stderr);
        return;
    }
    TViewerInfo viewer = LaunchViewer();
    ShowViewer(viewer.CommandWindow, SW_SHOWNORMAL);
    SendViewerCommand("script " + scriptFileName, viewer.CommandWindow);
}
