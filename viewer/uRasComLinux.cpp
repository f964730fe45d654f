// The viewer link on Linux. X11 builds of RasMol offer no channel into a running viewer (the
// GTK build ignores its standard input; the classic build reads it but resumes every pause
// at its end), yet every build runs "-script FILE" given at start. So a registered viewer is
// started when it is sent its first command, "script FILE": detached, in the tool's current
// directory, with a standard input that never ends, and watched for a moment to report a
// viewer that ends at once (no display, a broken executable).
#ifndef _WIN32

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "platform/Ascii.h"
#include "platform/Exception.h"
#include "platform/FileIO.h"
#include "platform/IniFile.h"
#include "platform/Paths.h"
#include "viewer/uRasCom.h"
#include "viewer/uRasComPlatform.h"

namespace {

const char* const DialogTitle = "Select RasMol executable file";

// What the link knows of a registered viewer beyond its two tokens.
struct TLinuxViewer {
    std::string Executable;
    bool Started = false;
};
// Keyed by the viewer's command-window token.
std::map<std::intptr_t, TLinuxViewer> LinuxViewers;
std::intptr_t LastToken = 0;

std::string Environment(const char* name)
{
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

std::string HomeDirectory()
{
    std::string home = Environment("HOME");
    if (!home.empty()) return home;
    if (const passwd* entry = ::getpwuid(::getuid()); entry && entry->pw_dir) return entry->pw_dir;
    return "/";
}

// An XDG base folder: the variable when it holds an absolute path, else the fallback under HOME.
std::string BaseFolder(const char* variable, const char* fallback)
{
    std::string dir = Environment(variable);
    if (dir.empty() || dir[0] != '/') dir = HomeDirectory() + "/" + fallback;
    return dir + "/colmark";
}

std::string SettingsFile()
{
    return BaseFolder("XDG_CONFIG_HOME", ".config") + "/RasCom.ini";
}

// Creates the folder and its missing parents; failures show when the folder is used.
void MakeFolders(const std::string& dir)
{
    for (std::size_t at = 1; at <= dir.size(); ++at)
        if (at == dir.size() || dir[at] == '/') ::mkdir(dir.substr(0, at).c_str(), 0700);
}

bool IsExecutableFile(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

// The first executable of that name on PATH, or "".
std::string FindOnPath(const std::string& name)
{
    std::string path = Environment("PATH");
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = path.find(':', start);
        if (end == std::string::npos) end = path.size();
        std::string dir = path.substr(start, end - start);
        if (!dir.empty()) {
            std::string candidate = dir + "/" + name;
            if (IsExecutableFile(candidate)) return candidate;
        }
        start = end + 1;
    }
    return std::string();
}

std::string Absolute(const std::string& path)
{
    if (path.empty() || path[0] == '/') return path;
    if (path.size() >= 2 && path[0] == '~' && path[1] == '/') return HomeDirectory() + path.substr(1);
    return CurrentDirectory() + path;
}

// Runs a dialog program (no shell) and gives its exit code and standard output; -1 when it
// could not be run.
int RunDialogProgram(const std::vector<std::string>& args, std::string& output)
{
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    int out[2];
    if (::pipe2(out, O_CLOEXEC) != 0) return -1;
    pid_t pid = ::fork();
    if (pid < 0) {
        ::close(out[0]);
        ::close(out[1]);
        return -1;
    }
    if (pid == 0) {
        ::dup2(out[1], 1);
        int null = ::open("/dev/null", O_RDWR | O_CLOEXEC);
        if (null >= 0) ::dup2(null, 2);  // toolkit warnings stay out of the tool's streams
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(out[1]);
    output.clear();
    char buffer[4096];
    for (;;) {
        ssize_t n = ::read(out[0], buffer, sizeof buffer);
        if (n > 0)
            output.append(buffer, static_cast<std::size_t>(n));
        else if (n == 0 || errno != EINTR)
            break;
    }
    ::close(out[0]);
    int status = 0;
    pid_t waited;
    while ((waited = ::waitpid(pid, &status, 0)) < 0 && errno == EINTR) {
    }
    if (waited != pid || !WIFEXITED(status)) return -1;
    while (!output.empty() && (output.back() == '\n' || output.back() == '\r')) output.pop_back();
    return WEXITSTATUS(status);
}

enum class TDialogResult { Chosen, Cancelled, Unavailable };

// A graphical file chooser: zenity, else kdialog, when a display is there.
TDialogResult AskGraphically(std::string& path, const std::string& suggestion)
{
    if (Environment("DISPLAY").empty() && Environment("WAYLAND_DISPLAY").empty())
        return TDialogResult::Unavailable;
    std::string start = suggestion.empty() ? std::string("/usr/bin/") : suggestion;
    std::vector<std::vector<std::string>> choosers;
    if (std::string zenity = FindOnPath("zenity"); !zenity.empty())
        choosers.push_back(
            {zenity, "--file-selection", std::string("--title=") + DialogTitle, "--filename=" + start});
    if (std::string kdialog = FindOnPath("kdialog"); !kdialog.empty())
        choosers.push_back({kdialog, "--title", DialogTitle, "--getopenfilename", start});
    for (const auto& chooser : choosers) {
        std::string output;
        int code = RunDialogProgram(chooser, output);
        if (code == 0 && !output.empty()) {
            path = Absolute(output);
            return TDialogResult::Chosen;
        }
        if (code == 1) return TDialogResult::Cancelled;
        // Any other end (no usable display, a crash): try the next way of asking.
    }
    return TDialogResult::Unavailable;
}

void WriteError(const std::string& text)
{
    std::fputs(text.c_str(), stderr);
    std::fflush(stderr);
}

// A prompt on the terminal, on standard error so that standard output keeps only the tool's
// own lines. An empty answer takes the suggestion; end of input chooses nothing.
bool AskOnTerminal(std::string& path, const std::string& suggestion)
{
    std::clearerr(stdin);  // a terminal may be read again after an earlier end of input
    for (;;) {
        WriteError(std::string(DialogTitle) +
                   (suggestion.empty() ? std::string(" (Ctrl-D for none): ")
                                       : " [" + suggestion + "] (Enter to take it, Ctrl-D for none): "));
        std::string line;
        int c;
        while ((c = std::fgetc(stdin)) != EOF && c != '\n') line += static_cast<char>(c);
        if (c == EOF && line.empty()) {
            WriteError("\n");
            return false;
        }
        while (!line.empty() && (line.back() == ' ' || line.back() == '\r' || line.back() == '\t'))
            line.pop_back();
        std::size_t b = line.find_first_not_of(" \t");
        line = b == std::string::npos ? std::string() : line.substr(b);
        if (line.empty()) {
            if (suggestion.empty()) return false;
            line = suggestion;
        }
        std::string chosen = Absolute(line);
        if (FileExists(chosen)) {
            path = chosen;
            return true;
        }
        WriteError("No such file: " + chosen + "\n");
        if (c == EOF) return false;
    }
}

// Splits "script FILE" (the keyword in any case) into FILE; false for any other command.
bool ScriptOfCommand(const std::string& text, std::string& file)
{
    const std::string keyword = "script";
    std::size_t b = text.find_first_not_of(' ');
    if (b == std::string::npos || text.size() - b < keyword.size()) return false;
    if (!EqualsIgnoringAsciiCase(std::string_view(text).substr(b, keyword.size()), keyword)) return false;
    std::size_t rest = b + keyword.size();
    if (rest < text.size() && text[rest] != ' ') return false;
    std::size_t f = text.find_first_not_of(' ', rest);
    file = f == std::string::npos ? std::string() : text.substr(f);
    return true;
}

// The last non-empty line of a small log file, for an error message.
std::string LastLine(const std::string& fileName)
{
    std::string text;
    if (!TryReadWholeFile(fileName, text)) return std::string();
    if (text.size() > 4096) text = text.substr(text.size() - 4096);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' '))
        text.pop_back();
    std::size_t cut = text.find_last_of('\n');
    return cut == std::string::npos ? text : text.substr(cut + 1);
}

// Marks every descriptor above 2 close-on-exec; used in the child between fork and exec.
void KeepOnlyStandardDescriptorsAcrossExec()
{
#ifdef SYS_close_range
    if (::syscall(SYS_close_range, 3u, ~0u, 4u /* CLOSE_RANGE_CLOEXEC */) == 0) return;
#endif
    long last = ::sysconf(_SC_OPEN_MAX);
    if (last < 0 || last > 65536) last = 65536;
    for (int fd = 3; fd < last; ++fd) {
        int flags = ::fcntl(fd, F_GETFD);
        if (flags != -1) ::fcntl(fd, F_SETFD, flags | FD_CLOEXEC);
    }
}

// Starts the viewer detached and gives its process id; raises when it cannot be started.
pid_t SpawnViewer(const std::string& executable, const std::vector<std::string>& arguments, int logFile)
{
    std::vector<std::string> args{executable};
    args.insert(args.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    int report[2];  // carries errno of a failed exec; closes unread on success
    if (::pipe2(report, O_CLOEXEC) != 0)
        throw Exception("Cannot start the viewer " + executable + ": " + std::strerror(errno));
    pid_t pid = ::fork();
    if (pid < 0) {
        int err = errno;
        ::close(report[0]);
        ::close(report[1]);
        throw Exception("Cannot start the viewer " + executable + ": " + std::strerror(err));
    }
    if (pid == 0) {
        // A session of its own: the viewer outlives the tool and its terminal.
        ::setsid();
        // The viewer gets none of the tool's other descriptors (an inherited output file or
        // pipe would stay open as long as the viewer runs). Before the input pipe is made.
        KeepOnlyStandardDescriptorsAcrossExec();
        // Standard input: a pipe whose write end the viewer itself holds, so reading it waits
        // for ever instead of meeting the end of input.
        int input[2];
        if (::pipe(input) == 0) {
            ::dup2(input[0], 0);
            if (input[0] != 0) ::close(input[0]);
        }
        if (logFile >= 0) {
            ::dup2(logFile, 1);
            ::dup2(logFile, 2);
        } else {
            // Never the tool's own streams: a reader of them would wait until the viewer ends.
            ::close(1);
            ::close(2);
        }
        ::signal(SIGPIPE, SIG_DFL);
        ::execv(argv[0], argv.data());
        int err = errno;
        ssize_t ignored = ::write(report[1], &err, sizeof err);
        (void)ignored;
        ::_exit(127);
    }
    ::close(report[1]);
    int err = 0;
    ssize_t n;
    while ((n = ::read(report[0], &err, sizeof err)) < 0 && errno == EINTR) {
    }
    ::close(report[0]);
    if (n == static_cast<ssize_t>(sizeof err)) {
        int status = 0;
        ::waitpid(pid, &status, 0);
        throw Exception("Cannot start the viewer " + executable + ": " + std::strerror(err));
    }
    return pid;
}

}  // namespace

std::string ReadViewerPath()
{
    return TIniFile(SettingsFile()).ReadString(Section, Key, Missing);
}

void StoreViewerPath(const std::string& path)
{
    MakeFolders(BaseFolder("XDG_CONFIG_HOME", ".config"));
    TIniFile(SettingsFile()).WriteString(Section, Key, path);
}

bool AskForViewerPath(std::string& path)
{
    std::string suggestion = FindOnPath("rasmol");
    switch (AskGraphically(path, suggestion)) {
        case TDialogResult::Chosen:
            return true;
        case TDialogResult::Cancelled:
            return false;
        case TDialogResult::Unavailable:
            break;
    }
    if (::isatty(0)) return AskOnTerminal(path, suggestion);
    return false;  // nobody to ask: as if the dialog was cancelled
}

std::string ViewerSettingsFile()
{
    return SettingsFile();
}

void ReportUnusableViewerPath(const std::string& path)
{
    struct stat st {};
    bool directory = ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
    throw Exception("The viewer " + path + (directory ? " is a directory" : " does not exist") +
                    "; choose the RasMol executable in " + SettingsFile() + " (section [" + Section +
                    "], key " + Key + ")");
}

TViewerInfo StartViewer(const std::string& path)
{
    TViewerInfo viewer;
    viewer.MainWindow = ++LastToken;
    viewer.CommandWindow = ++LastToken;
    LinuxViewers[viewer.CommandWindow] = TLinuxViewer{path, false};
    return viewer;
}

void ShowCommandWindow(std::size_t, int)
{
    // RasMol's X11 builds keep their command line inside the one window the viewer opens
    // itself; there is nothing to show or hide from here.
}

void TypeCommand(std::size_t index, const std::string& text)
{
    auto found = LinuxViewers.find(Viewers[index].CommandWindow);
    if (found == LinuxViewers.end())
        throw Exception("No viewer was started for this window; not sent: " + text);
    TLinuxViewer& viewer = found->second;
    if (viewer.Started)
        throw Exception("The viewer " + viewer.Executable +
                        " is running and takes no further commands; not sent: " + text);
    std::string script;
    if (!ScriptOfCommand(text, script))
        throw Exception("The viewer " + viewer.Executable +
                        " can only be started with a script; not sent: " + text);
    std::vector<std::string> arguments;
    if (!script.empty()) arguments = {"-script", script};

    // The viewer's messages go to a log, not to the tool's streams: a viewer holding the
    // tool's output open would keep a reader of that output waiting until the viewer ends.
    std::string logDir = BaseFolder("XDG_STATE_HOME", ".local/state");
    MakeFolders(logDir);
    std::string logName = logDir + "/viewer.log";
    int log = ::open(logName.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_APPEND | O_CLOEXEC, 0600);
    if (log < 0) {
        logName.clear();
        log = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    }
    pid_t pid;
    try {
        pid = SpawnViewer(viewer.Executable, arguments, log);
    } catch (...) {
        if (log >= 0) ::close(log);
        throw;
    }
    if (log >= 0) ::close(log);
    viewer.Started = true;

    // A viewer that cannot open its display ends at once; one that keeps running is left alone.
    auto watch = std::chrono::milliseconds(EnvironmentNumber("COLMARK_VIEWER_WATCH_MS", 1000));
    auto until = std::chrono::steady_clock::now() + watch;
    for (;;) {
        int status = 0;
        pid_t done = ::waitpid(pid, &status, WNOHANG);
        if (done == pid) {
            std::string how = WIFEXITED(status)
                                  ? "with exit code " + std::to_string(WEXITSTATUS(status))
                                  : "by signal " + std::to_string(WIFSIGNALED(status) ? WTERMSIG(status) : 0);
            std::string message = "The viewer " + viewer.Executable + " ended at once " + how;
            std::string last = logName.empty() ? std::string() : LastLine(logName);
            if (!last.empty()) message += ": " + last;
            if (!logName.empty()) message += " (its output: " + logName + ")";
            throw Exception(message);
        }
        if (std::chrono::steady_clock::now() >= until) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

#endif  // _WIN32
