// Drives the viewer link the way the check run does, for the wine tests: LaunchViewer,
// ShowViewer with SW_SHOWNORMAL, SendViewerCommand. Prints what it found.
//   linkdriver [--via-main] [--high] [--prestart N EXE] TEXT
//     --via-main  address the viewer by its main window instead of its command window
//     --high      append the bytes 128, 233 and 255 to TEXT
//     --prestart  (Windows) start N viewers from EXE first and wait for their windows
// Exit code 1 with the message on standard error when the link raises.
#include "platform/Exception.h"
#include "viewer/uRasCom.h"

#ifdef _WIN32
#include <windows.h>
#endif

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

#ifdef _WIN32
unsigned long OwnerOf(TWindowHandle window)
{
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    return owner;
}

bool HasWindow(const char* className, DWORD process)
{
    for (HWND w = FindWindowExA(nullptr, nullptr, className, nullptr); w;
         w = FindWindowExA(nullptr, w, className, nullptr))
        if (OwnerOf(w) == process) return true;
    return false;
}

void Prestart(int count, const std::string& exe)
{
    for (int i = 0; i < count; ++i) {
        STARTUPINFOA startup{};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION process{};
        if (!CreateProcessA(exe.c_str(), nullptr, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                            &process))
            throw Exception("prestart failed: " + exe);
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
        ULONGLONG deadline = GetTickCount64() + 30000;
        while (!(HasWindow("RasWinClass", process.dwProcessId) &&
                 HasWindow("RasCliClass", process.dwProcessId))) {
            if (GetTickCount64() > deadline) throw Exception("prestarted viewer showed no windows");
            Sleep(20);
        }
        std::printf("prestarted pid=%lu\n", static_cast<unsigned long>(process.dwProcessId));
    }
}

std::string Show(TWindowHandle window)
{
    return std::to_string(reinterpret_cast<UINT_PTR>(window)) + " owner=" + std::to_string(OwnerOf(window));
}
#else
std::string Show(TWindowHandle window)
{
    return std::to_string(window);
}
#endif

}  // namespace

int main(int argc, char** argv)
{
    bool viaMain = false, high = false;
    int prestart = 0;
    std::string prestartExe, text;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--via-main") == 0) {
            viaMain = true;
        } else if (std::strcmp(argv[i], "--high") == 0) {
            high = true;
        } else if (std::strcmp(argv[i], "--prestart") == 0 && i + 2 < argc) {
            prestart = std::atoi(argv[++i]);
            prestartExe = argv[++i];
        } else {
            text = argv[i];
        }
    }
    if (high) text += "\x80\xe9\xff";
    try {
#ifdef _WIN32
        Prestart(prestart, prestartExe);
#else
        (void)prestart;
#endif
        TViewerInfo viewer = LaunchViewer();
        if (viewer.MainWindow == TViewerInfo{}.MainWindow) {
            std::printf("none\n");
        } else {
            std::printf("viewer main=%s cli=%s\n", Show(viewer.MainWindow).c_str(),
                        Show(viewer.CommandWindow).c_str());
        }
        std::fflush(stdout);
        TWindowHandle target = viaMain ? viewer.MainWindow : viewer.CommandWindow;
        ShowViewer(target, SW_SHOWNORMAL);
        SendViewerCommand(text, target);
        std::printf("sent\n");
    } catch (const std::exception& e) {
        std::fflush(stdout);
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
