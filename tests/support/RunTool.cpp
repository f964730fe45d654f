#include "RunTool.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void WriteFile(const std::string& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary);
    out << text;
}

std::string MakeTempDir(const std::string& tag)
{
    static int counter = 0;
    auto dir = std::filesystem::temp_directory_path() /
               ("colmark-" + tag + "-" + std::to_string(::getpid()) + "-" + std::to_string(++counter));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir.string();
}

std::string ColmarkPath()
{
    return std::string(COLMARK_BINARY_DIR) + "/colmark";
}

namespace {

bool WriteAll(int fd, const std::string& text)
{
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// The descriptor the program reads as its standard input (-1 when it could not be made), and
// for a pipe or a terminal the end the text is written into once the program runs (written
// before, a text longer than the pipe's or the terminal's buffer would never be taken). The
// terminal's controlling side stays open until the program has ended: closing it would hang
// the terminal up under the program.
struct TInputEnds {
    int Program = -1;
    int Writer = -1;
    bool Terminal = false;
    std::string Text;
};

TInputEnds OpenStandardInput(TStandardInput input, const std::string& fileName, std::string text)
{
    TInputEnds ends;
    if (input == TStandardInput::File) {
        WriteFile(fileName, text);
        ends.Program = ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC);
        return ends;
    }
    if (input == TStandardInput::Pipe) {
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0) return ends;
        ends.Program = fds[0];
        ends.Writer = fds[1];
    } else {
        ends.Terminal = true;
        ends.Writer = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (ends.Writer < 0 || ::grantpt(ends.Writer) != 0 || ::unlockpt(ends.Writer) != 0) return ends;
        ends.Program = ::open(::ptsname(ends.Writer), O_RDWR | O_NOCTTY | O_CLOEXEC);
        // No echo: nobody reads the controlling side.
        termios mode{};
        if (ends.Program >= 0 && ::tcgetattr(ends.Program, &mode) == 0) {
            mode.c_lflag &= ~static_cast<tcflag_t>(ECHO);
            ::tcsetattr(ends.Program, TCSANOW, &mode);
        }
        text += '\x04';  // Ctrl-D at a line start ends the input
    }
    ends.Text = std::move(text);
    return ends;
}

}  // namespace

TToolResult RunProgram(const std::string& program, const std::vector<std::string>& args,
                       const std::string& workingDirectory, const std::string& stdinText,
                       const std::string& stdoutFile, TStandardInput input)
{
    std::string dir = MakeTempDir("run");
    std::string in = dir + "/stdin", out = stdoutFile.empty() ? dir + "/stdout" : stdoutFile,
                err = dir + "/stderr";
    TInputEnds ends = OpenStandardInput(input, in, stdinText);
    pid_t pid = ::fork();
    if (pid == 0) {
        if (::chdir(workingDirectory.c_str()) != 0) ::_exit(126);
        int fi = ends.Program;
        int fo = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int fe = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fi < 0 || fo < 0 || fe < 0) ::_exit(126);
        ::dup2(fi, 0);
        ::dup2(fo, 1);
        ::dup2(fe, 2);
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(program.c_str()));
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execv(program.c_str(), argv.data());
        ::_exit(127);
    }
    if (ends.Program >= 0) ::close(ends.Program);
    if (ends.Writer >= 0) {
        // A program that ends before reading all of it must not take this process with it.
        void (*before)(int) = std::signal(SIGPIPE, SIG_IGN);
        WriteAll(ends.Writer, ends.Text);  // a short write shows as missing input in the result
        std::signal(SIGPIPE, before);
        if (!ends.Terminal) ::close(ends.Writer);  // the end of a pipe's input
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (ends.Terminal && ends.Writer >= 0) ::close(ends.Writer);
    TToolResult r;
    r.ExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    if (stdoutFile.empty()) r.Stdout = ReadFile(out);
    r.Stderr = ReadFile(err);
    std::filesystem::remove_all(dir);
    return r;
}

std::string WithoutNotes(const std::string& stderrText)
{
    std::string kept;
    std::size_t pos = 0;
    while (pos < stderrText.size()) {
        std::size_t end = stderrText.find('\n', pos);
        end = end == std::string::npos ? stderrText.size() : end + 1;
        const std::string line = stderrText.substr(pos, end - pos);
        if (line.rfind("colmark: ", 0) != 0 || line.rfind("colmark: error", 0) == 0) kept += line;
        pos = end;
    }
    return kept;
}

const char* const DefaultUnionNameNote =
    "colmark: note: the union set has the default name 'align', which RasMol 2.7.6 takes for a command "
    "word: it rejects the script's lines that use it. For that RasMol set union_name=aligned (or another "
    "name) in [check_task]\n";

std::string RunEndLines()
{
    return std::string(DefaultUnionNameNote) + "colmark: wrote RasMol script 'out.scr'\n";
}
