#pragma once

// The link to the molecular viewer: starts RasWin (Windows) or RasMol (Linux), keeps a list of
// the viewers started by this process and hands command lines to them.
//
// Windows: the viewer's two top-level windows ("RasWinClass", "RasCliClass") are found after the
// start and commands are typed into the command window with WM_CHAR messages.
// Linux: X11 builds of RasMol take no typed commands from another process, so the viewer is
// started when it is sent its first command, "script FILE", which becomes "-script FILE" on its
// command line. The window handles are then this layer's own tokens for a registered viewer.
//
// The viewer's executable is stored in "RasCom.ini", section "RasWin", key "exe":
//   Windows: %APPDATA%\colmark\RasCom.ini, and the older shared file in the Windows directory,
//            which is still read (the per-user file wins when it holds the key).
//   Linux:   $XDG_CONFIG_HOME/colmark/RasCom.ini (default ~/.config/colmark/RasCom.ini).
// Environment (mainly for tests):
//   COLMARK_VIEWER_TIMEOUT   seconds to wait for the viewer's windows (Windows, default 30)
//   COLMARK_VIEWER_WATCH_MS  milliseconds a started viewer is watched for ending at once
//                            (Linux, default 1000)
// Failures raise Exception with a message that names the executable.

#include <cstdint>
#include <string>
#include <vector>

#ifdef _WIN32
struct HWND__;
using TWindowHandle = HWND__*;  // HWND, without pulling <windows.h> into every user
// Show commands, as in <windows.h>.
#ifndef SW_HIDE
#define SW_HIDE 0
#endif
#ifndef SW_SHOWNORMAL
#define SW_SHOWNORMAL 1
#endif
#ifndef SW_SHOW
#define SW_SHOW 5
#endif
#else
// A registered viewer's window token; 0 is no window.
using TWindowHandle = std::intptr_t;
// Show commands with the values Windows gives them.
constexpr int SW_HIDE = 0;
constexpr int SW_SHOWNORMAL = 1;
constexpr int SW_SHOW = 5;
#endif

// The two top-level windows of a started viewer; the empty record has no window in either.
struct TViewerInfo {
    TWindowHandle MainWindow{};     // class "RasWinClass"
    TWindowHandle CommandWindow{};  // class "RasCliClass", the command line
};

// Every viewer started by LaunchViewer in this process, in start order.
extern std::vector<TViewerInfo> Viewers;

// Finds or asks for the viewer's executable, starts a new viewer, waits (bounded) for its two
// windows, hides the command window and registers the viewer. The empty record when no
// executable is known (none is stored, and none was chosen or there was nobody to ask). A
// stored or chosen path that is no file raises Exception naming it and the settings file.
TViewerInfo LaunchViewer();

// The settings file in which the viewer's executable is stored (the one written when the user
// chooses it), for messages that tell where to set it.
std::string ViewerSettingsFile();

// Applies the show command to the command window of the registered viewer that owns window;
// nothing for a window of no registered viewer.
void ShowViewer(TWindowHandle window, int showCommand);

// Sends one command line to the registered viewer that owns window; nothing for a window of
// no registered viewer. A text with a control character is refused, as it would make more
// than one command line.
void SendViewerCommand(const std::string& text, TWindowHandle window);

// Index in Viewers of the viewer whose command window is window, else of the first whose main
// window is window, else -1.
int IndexOfViewer(TWindowHandle window);
