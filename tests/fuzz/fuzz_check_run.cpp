// libFuzzer target: a whole check run. Input: the structure parts of the run configuration,
// the PDB text and the alignment text, separated by NUL bytes; the task section is fixed, so
// the run reads and writes only its own folder. Whatever the inputs, a run that completes
// leaves a script of the fixed shape: CR LF line ends, one empty set per column and the empty
// union, then marked lines of the documented form for columns that exist, then the union
// lines, the overview, one tour per column and the final view.
//   The fuzz program's folder must hold matrix.ini (the build puts the programs there).

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <string>
#include <vector>

#include "app/uCheckRun.h"
#include "app/uConfigurationReader.h"
#include "outputs/uScriptLines.h"
#include "platform/CommandLine.h"
#include "platform/FileIO.h"

namespace {

void Check(bool condition)
{
    if (!condition) std::abort();
}

const char* const Task =
    "[check_task]\r\npdb_file=s.pdb\r\nfasta_file=a.fasta\r\nscr_file=out.scr\r\nrun=0\r\n";

bool Digits(const std::string& s, std::size_t& at)
{
    std::size_t start = at;
    if (at < s.size() && s[at] == '-') ++at;
    std::size_t first = at;
    while (at < s.size() && s[at] >= '0' && s[at] <= '9') ++at;
    return at > first && at - start <= 11;
}

// "define colK colK or NNN<number>[:<chain>][/<model>]" with K in 1..columns.
bool MarkedLineForm(const std::string& line, std::int32_t columns)
{
    const std::string head = "define col";
    if (line.compare(0, head.size(), head) != 0) return false;
    std::size_t at = head.size();
    std::size_t numberStart = at;
    if (!Digits(line, at) || line[numberStart] == '-') return false;
    std::string k = line.substr(numberStart, at - numberStart);
    long column = std::strtol(k.c_str(), nullptr, 10);
    if (column < 1 || column > columns) return false;
    const std::string middle = " col" + k + " or ";
    if (line.compare(at, middle.size(), middle) != 0) return false;
    at += middle.size();
    for (int i = 0; i < 3; ++i, ++at)
        if (at >= line.size() || line[at] < 'A' || line[at] > 'Z') return false;
    if (!Digits(line, at)) return false;
    if (at < line.size() && line[at] == ':') at += 2;
    if (at < line.size() && line[at] == '/') {
        ++at;
        if (!Digits(line, at)) return false;
    }
    return at == line.size();
}

void CheckScript(const std::string& text, const std::string& unionName)
{
    std::vector<std::string> lines;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = text.find("\r\n", pos);
        Check(end != std::string::npos);  // every line ends with CR LF
        lines.push_back(text.substr(pos, end - pos));
        Check(lines.back().find_first_of("\r\n") == std::string::npos);
        pos = end + 2;
    }
    std::size_t at = 0;
    std::int32_t columns = 0;
    while (at < lines.size() && lines[at] == EmptyColumnLine(columns + 1)) ++columns, ++at;
    Check(at < lines.size() && lines[at] == EmptyUnionLine(unionName));
    ++at;
    std::vector<std::string> tail;
    for (std::int32_t k = 1; k <= columns; ++k) tail.push_back(UnionLine(unionName, k));
    for (const std::string& l : OverviewLines(unionName)) tail.push_back(l);
    for (std::int32_t k = 1; k <= columns; ++k)
        for (const std::string& l : ColumnTourLines(k)) tail.push_back(l);
    for (const std::string& l : FinalViewLines(unionName)) tail.push_back(l);
    Check(lines.size() >= at + tail.size());
    // Between the empty sets and the fixed tail: marked lines only (none without columns).
    for (; at < lines.size() - tail.size(); ++at) Check(columns > 0 && MarkedLineForm(lines[at], columns));
    Check(std::vector<std::string>(lines.begin() + static_cast<long>(at), lines.end()) == tail);
}

const std::string& WorkFolder()
{
    // Never destroyed: the exit handler that removes the folder still needs it.
    static std::string* const dir =
        new std::string(std::string(access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp") +
                        "/colmark-fuzz-run-" + std::to_string(::getpid()));
    return *dir;
}

void RemoveWorkFolder()
{
    for (const char* name : {"colmark.ini", "s.pdb", "a.fasta", "out.scr"})
        ::unlink((WorkFolder() + "/" + name).c_str());
    ::rmdir(WorkFolder().c_str());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    static const char* const argv[] = {"colmark"};
    SetCommandLine(1, argv);
    ::mkdir(WorkFolder().c_str(), 0700);
    if (::chdir(WorkFolder().c_str()) != 0) std::abort();
    std::atexit(RemoveWorkFolder);
    // The "error in" lines are not part of the script; keep them off the fuzzer's output.
    int null = ::open("/dev/null", O_WRONLY);
    ::dup2(null, 1);
    ::close(null);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string input(reinterpret_cast<const char*>(data), size);
    std::size_t a = input.find('\0');
    if (a == std::string::npos) return 0;
    std::size_t b = input.find('\0', a + 1);
    if (b == std::string::npos) return 0;
    WriteWholeFile("colmark.ini", Task + input.substr(0, a));
    WriteWholeFile("s.pdb", input.substr(a + 1, b - a - 1));
    WriteWholeFile("a.fasta", input.substr(b + 1));
    ::unlink("out.scr");
    TRunConfiguration run;
    try {
        run = ReadRunConfiguration("colmark.ini");
        TMessages messages;
        messages.SetQuiet(run.Quiet);
        CheckRun(run, messages);
    } catch (const std::exception&) {
        return 0;  // a run that ends with an error; its script is not looked at
    }
    std::string script;
    Check(TryReadWholeFile("out.scr", script));
    CheckScript(script, run.UnionName);
    return 0;
}
