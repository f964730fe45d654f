#include "app/uViewerStep.h"

#include "viewer/uRasCom.h"

void ShowScriptInViewer(const std::string& scriptFileName, TMessages& messages)
{
    // A script on standard output leaves no file to name in "script FILE"; a viewer started
    // without one would show nothing.
    if (scriptFileName.empty()) {
        messages.Warn(
            "run=1, but the script went to standard output (scr_file is empty): there is no script file for "
            "the "
            "viewer to run; the viewer is not started");
        return;
    }
    TViewerInfo viewer = LaunchViewer();
    if (viewer.CommandWindow == TWindowHandle{}) {
        messages.Warn(
            "run=1, but no viewer executable is known (none is stored in " + ViewerSettingsFile() +
            ", section [RasWin], key exe, and none was chosen): the viewer is not started; the script is " +
            scriptFileName);
        return;
    }
    ShowViewer(viewer.CommandWindow, SW_SHOWNORMAL);
    SendViewerCommand("script " + scriptFileName, viewer.CommandWindow);
}
