// A stand-in for RasWin in the link's tests: one top-level window of class "RasWinClass" and
// one of class "RasCliClass". The command window logs every WM_CHAR it receives, and every
// command line it completes, to "viewer-<pid>.log" in the current directory. A "script FILE"
// line also logs what the file holds, to show that it was complete when the command came.
//   TESTVIEWER_MODE=exit       ends at once with exit code 3
//   TESTVIEWER_MODE=nowindows  runs without windows
//   TESTVIEWER_MODE=nocli      shows only the main window
// The viewer ends by itself after five minutes, so a failed test leaves nothing behind.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

std::FILE* Log = nullptr;
std::string Line;

void Write(const std::string& text)
{
    if (!Log) return;
    std::fputs((text + "\n").c_str(), Log);
    std::fflush(Log);
}

std::string Hex(HWND window)
{
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%llx",
                  static_cast<unsigned long long>(reinterpret_cast<UINT_PTR>(window)));
    return buffer;
}

void LogScript(const std::string& name)
{
    std::FILE* f = std::fopen(name.c_str(), "rb");
    if (!f) {
        Write("script " + name + " missing");
        return;
    }
    std::string text;
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) text.append(buffer, n);
    std::fclose(f);
    int lines = 0;
    std::string first, last, current;
    for (char c : text) {
        if (c == '\n') {
            if (!current.empty() && current.back() == '\r') current.pop_back();
            if (lines == 0) first = current;
            last = current;
            ++lines;
            current.clear();
        } else {
            current += c;
        }
    }
    Write("script " + name + " lines=" + std::to_string(lines) + " first=" + first + " last=" + last +
          (current.empty() ? "" : " unterminated=" + current));
}

LRESULT CALLBACK CommandProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
        case WM_CHAR: {
            unsigned code = static_cast<unsigned>(wParam);
            Write("char " + std::to_string(code));
            if (code == 13) {
                Write("line " + Line);
                if (Line.rfind("script ", 0) == 0) LogScript(Line.substr(7));
                Line.clear();
            } else {
                Line += static_cast<char>(code);
            }
            return 0;
        }
        case WM_SHOWWINDOW:
            Write(std::string("show ") + (wParam ? "1" : "0"));
            break;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

LRESULT CALLBACK MainProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_TIMER || message == WM_DESTROY) {
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

HWND Create(const char* className, WNDPROC proc, HINSTANCE instance)
{
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = proc;
    windowClass.hInstance = instance;
    windowClass.lpszClassName = className;
    RegisterClassA(&windowClass);
    // Visible from the start, so that the link's hiding and showing show up as WM_SHOWWINDOW.
    return CreateWindowA(className, className, WS_OVERLAPPEDWINDOW | WS_VISIBLE, CW_USEDEFAULT, CW_USEDEFAULT,
                         400, 300, nullptr, nullptr, instance, nullptr);
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int)
{
    const char* modeText = std::getenv("TESTVIEWER_MODE");
    std::string mode = modeText ? modeText : "";
    std::string logName = "viewer-" + std::to_string(GetCurrentProcessId()) + ".log";
    Log = std::fopen(logName.c_str(), "wb");
    char dir[MAX_PATH] = {};
    GetCurrentDirectoryA(MAX_PATH, dir);
    Write("start mode=" + mode + " cwd=" + dir + " cmdline=" + GetCommandLineA());
    if (mode == "exit") return 3;
    if (mode == "nowindows") {
        Sleep(300000);
        return 0;
    }
    // The command window comes first and whole, so that the link, which looks for the main
    // window first, always finds the command window visible and its hiding shows in the log.
    HWND cli = mode == "nocli" ? nullptr : Create("RasCliClass", CommandProc, instance);
    HWND main = Create("RasWinClass", MainProc, instance);
    Write("windows main=" + Hex(main) + " cli=" + Hex(cli));
    SetTimer(main, 1, 300000, nullptr);
    MSG message;
    while (GetMessageA(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    Write("end");
    return 0;
}
