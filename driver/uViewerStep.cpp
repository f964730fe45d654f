#include "driver/uViewerStep.h"

#include "viewer/uRasCom.h"

void ShowScriptInViewer(const std::string& ScriptFileName)
{
    TViewerInfo Viewer = LaunchViewer();
    ShowViewer(Viewer.CommandWindow, SW_SHOWNORMAL);
    SendViewerCommand("script " + ScriptFileName, Viewer.CommandWindow);
}
