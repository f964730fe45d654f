// The viewer link on Windows: RasWin is started, its two windows are found by class and owning
// process, and commands are typed into its command window.
#ifdef _WIN32

// clang-format off
// windows.h first: the other Windows headers need its definitions.
#include <windows.h>
#include <commdlg.h>
#include <shlobj.h>
// clang-format on

#include <string>
#include <vector>

#include "platform/Exception.h"
#include "platform/FileIO.h"
#include "platform/IniFile.h"
#include "viewer/uRasCom.h"
#include "viewer/uRasComPlatform.h"

namespace {

const char* const SettingsName = "RasCom.ini";

// The system's text for an error code, without its line end.
std::string SystemErrorText(DWORD code)
{
    char* buffer = nullptr;
    DWORD n = FormatMessageA(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
        code, 0, reinterpret_cast<char*>(&buffer), 0, nullptr);
    std::string text = n && buffer ? std::string(buffer, n) : std::string();
    if (buffer) LocalFree(buffer);
    while (!text.empty() &&
           (text.back() == '\r' || text.back() == '\n' || text.back() == ' ' || text.back() == '.'))
        text.pop_back();
    return (text.empty() ? std::string("system error") : text) + " (code " + std::to_string(code) + ")";
}

// The shared settings file of older installations: the ini functions' home for a bare name.
std::string WindowsDirectorySettings()
{
    char buffer[MAX_PATH + 1] = {};
    UINT n = GetWindowsDirectoryA(buffer, MAX_PATH);
    if (n == 0 || n > MAX_PATH) return std::string();
    std::string dir(buffer, n);
    if (dir.back() != '\\') dir += '\\';
    return dir + SettingsName;
}

// The user's own folder for colmark's settings; a standard user may not write the Windows
// directory, so the chosen path is stored here.
std::string UserSettingsFolder()
{
    char buffer[MAX_PATH + 1] = {};
    if (FAILED(SHGetFolderPathA(nullptr, CSIDL_APPDATA | CSIDL_FLAG_CREATE, nullptr, SHGFP_TYPE_CURRENT,
                                buffer)))
        return std::string();
    std::string dir(buffer);
    if (dir.empty()) return dir;
    if (dir.back() != '\\') dir += '\\';
    return dir + "colmark";
}

// Closes a process handle however the wait for the viewer's windows ends.
class THandleGuard {
public:
    explicit THandleGuard(HANDLE handle) : FHandle(handle) {}
    ~THandleGuard() { CloseHandle(FHandle); }
    THandleGuard(const THandleGuard&) = delete;
    THandleGuard& operator=(const THandleGuard&) = delete;

private:
    HANDLE FHandle;
};

// Walks the top-level windows of the class, pass after pass, until one belongs to the started
// process. Ends with an error when the process has ended or the time is up.
HWND FindWindowOfProcess(const char* className, const PROCESS_INFORMATION& process, ULONGLONG deadline,
                         const std::string& path, int timeoutSeconds)
{
    HWND window = nullptr;
    for (;;) {
        window = FindWindowExA(nullptr, window, className, nullptr);
        if (window) {
            DWORD owner = 0;
            GetWindowThreadProcessId(window, &owner);
            if (owner == process.dwProcessId) return window;
            continue;
        }
        // One pass is over: give the viewer a moment, and notice when it has gone.
        if (WaitForSingleObject(process.hProcess, 10) == WAIT_OBJECT_0) {
            DWORD code = 0;
            GetExitCodeProcess(process.hProcess, &code);
            throw Exception("The viewer " + path + " ended before it showed its " + className +
                            " window (exit code " + std::to_string(code) + ")");
        }
        if (GetTickCount64() >= deadline)
            throw Exception("The viewer " + path + " showed no " + className + " window within " +
                            std::to_string(timeoutSeconds) + " s");
    }
}

}  // namespace

std::string ReadViewerPath()
{
    std::string folder = UserSettingsFolder();
    if (!folder.empty()) {
        // A value no path can have tells a missing key from a stored one.
        const std::string absent(1, '\0');
        std::string value = TIniFile(folder + "\\" + SettingsName).ReadString(Section, Key, absent);
        if (value != absent) return value;
    }
    std::string shared = WindowsDirectorySettings();
    if (shared.empty()) return Missing;
    return TIniFile(shared).ReadString(Section, Key, Missing);
}

void StoreViewerPath(const std::string& path)
{
    std::string folder = UserSettingsFolder();
    if (folder.empty()) throw Exception("No folder for the user's settings to store the viewer path " + path);
    CreateDirectoryA(folder.c_str(), nullptr);  // an existing folder is fine; a failure shows on writing
    TIniFile(folder + "\\" + SettingsName).WriteString(Section, Key, path);
}

bool AskForViewerPath(std::string& path)
{
    std::vector<char> file(32768, '\0');
    static const char filter[] = "Exe files\0*.exe\0";
    OPENFILENAMEA dialog{};
    dialog.lStructSize = sizeof dialog;
    dialog.lpstrFilter = filter;
    dialog.nFilterIndex = 1;
    dialog.lpstrFile = file.data();
    dialog.nMaxFile = static_cast<DWORD>(file.size());
    dialog.lpstrTitle = "Select RasWin executable file";
    // The dialog must not move the current directory: the viewer starts there and resolves the
    // script's relative name against it.
    dialog.Flags = OFN_EXPLORER | OFN_HIDEREADONLY | OFN_ENABLESIZING | OFN_NOCHANGEDIR | OFN_FILEMUSTEXIST |
                   OFN_PATHMUSTEXIST;
    if (!GetOpenFileNameA(&dialog)) {
        DWORD error = CommDlgExtendedError();
        if (error != 0)
            throw Exception("The dialog to select the RasWin executable failed (error " +
                            std::to_string(error) + ")");
        return false;
    }
    path = file.data();
    return true;
}

std::string ViewerSettingsFile()
{
    std::string folder = UserSettingsFolder();
    return folder.empty() ? std::string("%APPDATA%\\colmark\\") + SettingsName : folder + "\\" + SettingsName;
}

void ReportUnusableViewerPath(const std::string& path)
{
    DWORD attributes = GetFileAttributesA(path.c_str());
    bool directory = attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
    throw Exception("The viewer " + path + (directory ? " is a directory" : " does not exist") +
                    "; choose the RasWin executable in " + ViewerSettingsFile() + " (section [" + Section +
                    "], key " + Key + ")");
}

TViewerInfo StartViewer(const std::string& path)
{
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessA(path.c_str(), nullptr, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &process))
        throw Exception("Cannot start the viewer " + path + ": " + SystemErrorText(GetLastError()));
    CloseHandle(process.hThread);
    // The process handle is kept only while the windows are awaited; the viewer is never
    // waited for or ended otherwise and outlives the tool.
    THandleGuard processGuard(process.hProcess);

    int timeoutSeconds = EnvironmentNumber("COLMARK_VIEWER_TIMEOUT", 30);
    ULONGLONG deadline = GetTickCount64() + static_cast<ULONGLONG>(timeoutSeconds) * 1000;
    TViewerInfo viewer;
    viewer.MainWindow = FindWindowOfProcess("RasWinClass", process, deadline, path, timeoutSeconds);
    viewer.CommandWindow = FindWindowOfProcess("RasCliClass", process, deadline, path, timeoutSeconds);
    ShowWindow(viewer.CommandWindow, SW_HIDE);
    return viewer;
}

void ShowCommandWindow(std::size_t index, int showCommand)
{
    ShowWindow(Viewers[index].CommandWindow, showCommand);
}

void TypeCommand(std::size_t index, const std::string& text)
{
    HWND window = Viewers[index].CommandWindow;
    for (char c : text) SendMessageA(window, WM_CHAR, static_cast<WPARAM>(static_cast<unsigned char>(c)), 0);
    SendMessageA(window, WM_CHAR, 13, 0);
}

#endif  // _WIN32
