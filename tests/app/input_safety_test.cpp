// Whole-tool runs on the real hemoglobin example: no output destroys an input or another
// output, a failed or interrupted write keeps the previous script and leaves no temporary
// file, standard output failing costs no file, closed standard streams cannot mix the tool's
// lines into the script, large inputs load in linear time, and odd paths are reported.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "RunTool.h"

namespace fs = std::filesystem;

namespace {

const fs::path Example = fs::path(COLMARK_TEST_DATA) / "cases" / "hemoglobin_2hhb";

std::string Expected(const std::string& name)
{
    return ReadFile((Example / "expected" / name).string());
}

// A fresh copy of the example (2hhb.pdb, globins.fasta, colmark.ini with scr_file=out.scr).
class ExampleRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        Dir = MakeTempDir("example");
        for (const char* name : {"2hhb.pdb", "globins.fasta", "colmark.ini"})
            fs::copy_file(Example / name, fs::path(Dir) / name);
    }
    void TearDown() override
    {
        fs::permissions(Dir, fs::perms::owner_all, fs::perm_options::add);
        fs::remove_all(Dir);
        fs::remove(ErrorFile());
    }
    std::string At(const std::string& name) const { return Dir + "/" + name; }
    // Standard error of a run begun by Start, beside the folder so that Names does not see it.
    std::string ErrorFile() const { return Dir + ".stderr"; }
    // How Start sets up the tool's process.
    struct TStart {
        int Out = -1;                  // the descriptor for standard output; -1: closed
        std::string In = "/dev/null";  // the file standard input reads
        bool AsNobody = false;         // as the user nobody (root may write any folder)
        rlim_t AddressSpace = 0;       // the most bytes of address space; 0: no limit
    };
    // Starts the tool in the folder, with the interrupts at their default action.
    pid_t Start(const TStart& how) const
    {
        const std::string tool = ColmarkPath();
        const pid_t pid = ::fork();
        if (pid != 0) return pid;
        int err = ::open(ErrorFile().c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (::chdir(Dir.c_str()) != 0 || err < 0) ::_exit(126);
        int in = ::open(how.In.c_str(), O_RDONLY);
        if (in < 0) ::_exit(126);
        ::dup2(in, 0);
        ::dup2(err, 2);
        if (how.Out < 0)
            ::close(1);
        else
            ::dup2(how.Out, 1);
        sigset_t none;
        sigemptyset(&none);
        ::sigprocmask(SIG_SETMASK, &none, nullptr);
        for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) std::signal(sig, SIG_DFL);
        if (how.AsNobody && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(125);
        const rlimit limit{how.AddressSpace, how.AddressSpace};
        if (how.AddressSpace && ::setrlimit(RLIMIT_AS, &limit) != 0) ::_exit(125);
        ::execl(tool.c_str(), tool.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    static int WaitFor(pid_t pid)
    {
        int status = 0;
        ::waitpid(pid, &status, 0);
        return status;
    }
    // The example's configuration with its [check_task] lines replaced by task.
    void Configure(const std::string& task, const std::string& extra = "")
    {
        std::string ini = ReadFile((Example / "colmark.ini").string());
        std::size_t parts = ini.find("[HBA_HUMAN]");
        WriteFile(At("colmark.ini"), "[check_task]\n" + task + "\n" + ini.substr(parts) + extra);
    }
    TToolResult Run() { return RunProgram(ColmarkPath(), {}, Dir); }
    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(Dir)) names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    std::string Dir;
};

TEST_F(ExampleRun, AScriptNamingAnInputIsRefusedBeforeAnythingIsWritten)
{
    fs::create_symlink("2hhb.pdb", At("link.pdb"));
    fs::create_hard_link(At("globins.fasta"), At("hard.fasta"));
    fs::create_directories(At("sub"));
    struct TCase {
        const char* Script;
        const char* Role;
        const char* Input;
    };
    const std::vector<TCase> cases{{"2hhb.pdb", "structure file", "2hhb.pdb"},
                                   {"./2hhb.pdb", "structure file", "2hhb.pdb"},
                                   {"sub/../2hhb.pdb", "structure file", "2hhb.pdb"},
                                   {"link.pdb", "structure file", "2hhb.pdb"},
                                   {"globins.fasta", "alignment file", "globins.fasta"},
                                   {"hard.fasta", "alignment file", "globins.fasta"},
                                   {"colmark.ini", "run configuration", "colmark.ini"}};
    for (const TCase& c : cases) {
        Configure(std::string("pdb_file=2hhb.pdb\nfasta_file=globins.fasta\nscr_file=") + c.Script);
        std::string before = ReadFile(At(c.Input));
        TToolResult r = Run();
        EXPECT_EQ(r.ExitCode, 1) << c.Script;
        EXPECT_EQ(r.Stdout, "") << c.Script;
        EXPECT_EQ(
            r.Stderr.rfind(
                std::string("colmark: error: The script file '") + c.Script + "' is the " + c.Role + " '", 0),
            0u)
            << r.Stderr;
        EXPECT_EQ(ReadFile(At(c.Input)), before) << c.Script;
    }
    EXPECT_EQ(ReadFile(At("2hhb.pdb")), ReadFile((Example / "2hhb.pdb").string()));
}

TEST_F(ExampleRun, AScriptNamingMatrixIniBesideTheToolIsRefused)
{
    // A copy of the tool with its own matrix.ini, so that the build's copy is never at risk.
    fs::create_directories(At("bin"));
    fs::copy_file(ColmarkPath(), At("bin/colmark"));
    fs::permissions(At("bin/colmark"), fs::perms::owner_all);
    fs::copy_file(fs::path(COLMARK_BINARY_DIR) / "matrix.ini", At("bin/matrix.ini"));
    fs::create_symlink(At("bin/matrix.ini"), At("scores.ini"));
    const std::string matrix = ReadFile(At("bin/matrix.ini"));
    for (const std::string& script : {At("bin/matrix.ini"), std::string("scores.ini")}) {
        Configure("pdb_file=2hhb.pdb\nfasta_file=globins.fasta\nscr_file=" + script);
        TToolResult r = RunProgram(At("bin/colmark"), {}, Dir);
        EXPECT_EQ(r.ExitCode, 1);
        EXPECT_NE(r.Stderr.find("' is the scoring setup '"), std::string::npos) << r.Stderr;
        EXPECT_NE(r.Stderr.find("matrix.ini'"), std::string::npos) << r.Stderr;
        EXPECT_EQ(ReadFile(At("bin/matrix.ini")), matrix);
    }
}

TEST_F(ExampleRun, AWriteThatFailsPartWayKeepsThePreviousScript)
{
    ASSERT_EQ(Run().ExitCode, 0);
    const std::string good = ReadFile(At("out.scr"));
    ASSERT_EQ(good, Expected("out.scr"));
    // A file-size limit below the script's size; the signal it raises is ignored, so the
    // write fails with an error the tool must report.
    rlimit old{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small{8192, old.rlim_max};
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    TToolResult r = Run();
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_EQ(r.ExitCode, 1);
    // The limit stops the script while a part writes its lines: the script's failure, no part's.
    EXPECT_EQ(r.Stdout, "");
    EXPECT_EQ(WithoutNotes(r.Stderr), "colmark: error: script file 'out.scr': File too large\n");
    EXPECT_EQ(r.Stderr.find("error in"), std::string::npos) << r.Stderr;
    EXPECT_EQ(ReadFile(At("out.scr")), good);
    EXPECT_EQ(Names(), (std::vector<std::string>{"2hhb.pdb", "colmark.ini", "globins.fasta", "out.scr"}));
}

TEST_F(ExampleRun, AClosedStandardOutputNeverSendsTheToolsLinesIntoTheScript)
{
    for (int closed : {0, 1, 2}) {
        pid_t pid = ::fork();
        if (pid == 0) {
            if (::chdir(Dir.c_str()) != 0) ::_exit(126);
            // The tool's messages stay out of the test's output.
            int null = ::open("/dev/null", O_WRONLY);
            ::dup2(null, 2);
            ::close(null);
            ::close(closed);
            std::string tool = ColmarkPath();
            ::execl(tool.c_str(), tool.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        int status = 0;
        ::waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFEXITED(status)) << closed;
        EXPECT_EQ(WEXITSTATUS(status), 0) << closed;
        EXPECT_EQ(ReadFile(At("out.scr")), Expected("out.scr")) << "descriptor " << closed << " closed";
    }
}

TEST_F(ExampleRun, TwoOutputsNamingOneFileAreRefusedBeforeAnythingIsWritten)
{
    ASSERT_EQ(Run().ExitCode, 0);
    const std::string good = ReadFile(At("out.scr"));
    fs::create_symlink("out.scr", At("link.scr"));
    fs::create_hard_link(At("out.scr"), At("hard.scr"));
    fs::create_directories(At("sub"));
    fs::create_symlink("new.pml", At("dangling.pml"));  // leads to a file yet to be made
    struct TCase {
        std::string Keys;
        std::string Message;  // the start of the error
    };
    const std::vector<TCase> cases{
        {"scr_file=out.scr\nhtml_file=out.scr",
         "The web page 'out.scr' is the same file as the script file 'out.scr'"},
        {"scr_file=out.scr\nhtml_file=./out.scr",
         "The web page './out.scr' is the same file as the script file"},
        {"scr_file=link.scr\nmap_file=out.scr",
         "The residue map 'out.scr' is the same file as the script file"},
        {"scr_file=out.scr\npymol_file=hard.scr",
         "The PyMOL script 'hard.scr' is the same file as the script file"},
        {"scr_file=out.scr\npymol_file=new.pml\njmol_file=sub/../new.pml",
         "The Jmol script 'sub/../new.pml' is the same file as the PyMOL script 'new.pml'"},
        {"scr_file=out.scr\npymol_file=dangling.pml\nmap_file=new.pml",
         "The residue map 'new.pml' is the same file as the PyMOL script 'dangling.pml'"},
        {"pymol_file=new.pml\nhtml_file=" + At("new.pml"),
         "The web page '" + At("new.pml") + "' is the same"},
    };
    for (const TCase& c : cases) {
        Configure("pdb_file=2hhb.pdb\nfasta_file=globins.fasta\n" + c.Keys);
        TToolResult r = Run();
        EXPECT_EQ(r.ExitCode, 1) << c.Keys;
        EXPECT_EQ(r.Stdout, "") << c.Keys;
        EXPECT_EQ(r.Stderr.rfind("colmark: error: " + c.Message, 0), 0u) << r.Stderr;
        EXPECT_NE(r.Stderr.find("; nothing was written\n"), std::string::npos) << r.Stderr;
        EXPECT_EQ(ReadFile(At("out.scr")), good) << c.Keys;
        EXPECT_FALSE(fs::exists(At("new.pml"))) << c.Keys;
    }
    EXPECT_EQ(Names(), (std::vector<std::string>{"2hhb.pdb", "colmark.ini", "dangling.pml", "globins.fasta",
                                                 "hard.scr", "link.scr", "out.scr", "sub"}));
    // The null device is no file: any number of outputs may be sent there.
    Configure(
        "pdb_file=2hhb.pdb\nfasta_file=globins.fasta\nscr_file=/dev/null\nhtml_file=/dev/null\nmap_file=/dev/"
        "null");
    EXPECT_EQ(Run().ExitCode, 0);
    // Standard output sent to the file an output replaces: the script on it would be lost.
    Configure("pdb_file=2hhb.pdb\nfasta_file=globins.fasta\nhtml_file=page.html");
    TToolResult r = RunProgram(ColmarkPath(), {}, Dir, "", At("page.html"));
    EXPECT_EQ(r.ExitCode, 1);
    EXPECT_EQ(r.Stderr,
              "colmark: error: The web page 'page.html' is the file standard output is written to; "
              "nothing was written\n");
    EXPECT_EQ(ReadFile(At("page.html")), "");
    // The script over the file standard input gives the alignment from.
    Configure("pdb_file=2hhb.pdb\nscr_file=in.fasta");
    WriteFile(At("in.fasta"), ReadFile(At("globins.fasta")));
    const int status = WaitFor(Start({.Out = -1, .In = At("in.fasta")}));
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << "status " << status;
    EXPECT_EQ(ReadFile(ErrorFile()),
              "colmark: error: The script file 'in.fasta' is the file standard input reads "
              "the alignment from; nothing was written\n");
    EXPECT_EQ(ReadFile(At("in.fasta")), ReadFile(At("globins.fasta")));
}

TEST_F(ExampleRun, AnInterruptedRunRemovesItsTemporaryFileAndEndsByTheSignal)
{
    ASSERT_EQ(Run().ExitCode, 0);
    const std::string good = ReadFile(At("out.scr"));
    // Parts that fail at once, each with an "error in" line: standard output is a pipe nobody
    // reads, so the run stops with its temporary script open once the pipe is full.
    std::string extra;
    for (int i = 0; i < 10000; ++i) extra += "[x" + std::to_string(i) + "]\nchain=Z\n";
    Configure("pdb_file=2hhb.pdb\nfasta_file=globins.fasta\nscr_file=out.scr\nquiet=1", "\n" + extra);
    const std::vector<std::string> before = Names();
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
        int fds[2];
        ASSERT_EQ(::pipe2(fds, O_CLOEXEC), 0);
        const pid_t pid = Start({.Out = fds[1]});
        ::close(fds[1]);
        bool seen = false;
        for (int i = 0; i < 2000 && !seen; ++i) {
            for (const std::string& name : Names()) seen = seen || name.rfind(".out.scr.", 0) == 0;
            if (!seen) ::usleep(10000);
        }
        EXPECT_TRUE(seen) << "no temporary script appeared";
        ::kill(pid, sig);
        const int status = WaitFor(pid);
        ::close(fds[0]);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig)
            << "signal " << sig << ", status " << status;
        EXPECT_EQ(Names(), before) << "signal " << sig;
        EXPECT_EQ(ReadFile(At("out.scr")), good) << "signal " << sig;
    }
}

TEST_F(ExampleRun, AReaderThatLeavesEarlyCostsNoFile)
{
    Configure("pdb_file=2hhb.pdb\nfasta_file=globins.fasta\nmap_file=m.txt");
    ASSERT_EQ(Run().ExitCode, 0);
    const std::string map = ReadFile(At("m.txt"));
    fs::remove(At("m.txt"));
    struct TCase {
        std::string Script;  // scr_file
        std::string Error;
    };
    const std::vector<TCase> cases{
        {"out.scr",
         "colmark: error: standard output: Broken pipe; the script file 'out.scr' and the other files were "
         "written all the same\n"},
        {"", "colmark: error: script (standard output): Broken pipe\n"}};
    for (const TCase& c : cases) {
        Configure("pdb_file=2hhb.pdb\nfasta_file=globins.fasta\nquiet=1\nmap_file=m.txt\nscr_file=" +
                  c.Script);
        int fds[2];
        ASSERT_EQ(::pipe2(fds, O_CLOEXEC), 0);
        ::close(fds[0]);  // as grep -q does once it has found its line
        const int status = WaitFor(Start({.Out = fds[1]}));
        ::close(fds[1]);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << c.Script << ": status " << status;
        EXPECT_EQ(ReadFile(ErrorFile()), c.Error);
        if (!c.Script.empty()) {
            EXPECT_EQ(ReadFile(At(c.Script)), Expected("out.scr"));
        }
        EXPECT_EQ(ReadFile(At("m.txt")), map) << c.Script;
        fs::remove(At("m.txt"));
        fs::remove(At("out.scr"));
        EXPECT_EQ(Names(), (std::vector<std::string>{"2hhb.pdb", "colmark.ini", "globins.fasta"}));
    }
    // A full disk under standard output is the standard output's failure, not the script's.
    Configure("pdb_file=2hhb.pdb\nfasta_file=globins.fasta\nquiet=1\nscr_file=out.scr");
    TToolResult r = RunProgram(ColmarkPath(), {}, Dir, "", "/dev/full");
    EXPECT_EQ(r.ExitCode, 1);
    EXPECT_EQ(r.Stderr,
              "colmark: error: standard output: Disk full; the script file 'out.scr' and the other "
              "files were written all the same\n");
    EXPECT_EQ(ReadFile(At("out.scr")), Expected("out.scr"));
    for (const char* word : {"--help", "--version"}) {
        r = RunProgram(ColmarkPath(), {word}, Dir, "", "/dev/full");
        EXPECT_EQ(r.ExitCode, 1) << word;
        EXPECT_EQ(r.Stderr, "colmark: error: standard output: Disk full\n") << word;
    }
}

TEST_F(ExampleRun, AScriptForAClosedStandardOutputIsAnError)
{
    Configure("pdb_file=2hhb.pdb\nfasta_file=globins.fasta\nmap_file=m.txt");
    const int status = WaitFor(Start({}));
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << "status " << status;
    EXPECT_EQ(
        WithoutNotes(ReadFile(ErrorFile())),
        "colmark: error: no scr_file in [check_task] and standard output is closed: the script would go "
        "nowhere; nothing was written\n");
    EXPECT_FALSE(fs::exists(At("m.txt")));
}

TEST_F(ExampleRun, AnExistingScriptIsNeverWrittenOverInPlace)
{
    // A folder the tool may not write: no temporary file can be made beside the script.
    fs::create_directories(At("ro"));
    WriteFile(At("ro/out.scr"), "old\r\n");
    fs::permissions(At("ro/out.scr"), fs::perms::all);  // the file itself may be written
    fs::permissions(At("ro"), fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                  fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
    const bool asNobody = ::geteuid() == 0;
    struct TCase {
        std::string Script;
        std::string Error;
    };
    const std::vector<TCase> cases{
        {"ro/out.scr",
         "colmark: error: script file 'ro/out.scr': no temporary file can be made beside it to replace "
         "it "
         "safely (File access denied); it is left as it was\n"},
        {"ro/new.scr", "colmark: error: script file 'ro/new.scr': File access denied\n"}};
    for (const TCase& c : cases) {
        Configure("pdb_file=2hhb.pdb\nfasta_file=globins.fasta\nquiet=1\nscr_file=" + c.Script);
        const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        const int status = WaitFor(Start({.Out = null, .AsNobody = asNobody}));
        ::close(null);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << c.Script << ": status " << status;
        EXPECT_EQ(ReadFile(ErrorFile()), c.Error);
        EXPECT_EQ(ReadFile(At("ro/out.scr")), "old\r\n");
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(At("ro"))) names.push_back(e.path().filename().string());
        EXPECT_EQ(names, std::vector<std::string>{"out.scr"});
    }
}

TEST_F(ExampleRun, RunningOutOfMemoryNamesTheFileBeingRead)
{
#ifdef __SANITIZE_ADDRESS__
    GTEST_SKIP() << "the sanitizer's shadow memory needs more address space than the limit leaves";
#endif
    // Address space for the tool to start and read its configuration, not for the structure.
    const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    const int status = WaitFor(Start({.Out = null, .AddressSpace = 12 << 20}));
    ::close(null);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << "status " << status;
    EXPECT_EQ(ReadFile(ErrorFile()),
              "colmark: error: out of memory while reading the structure file '2hhb.pdb'\n");
}

TEST_F(ExampleRun, TwoHundredThousandPartsRunInLinearTime)
{
    // Sections that fail at once (no chain Z), each reported once; anything that costs more
    // per section the more sections there are does not finish within the test's time limit.
    const int count = 200000;
    std::string extra, expectedStdout;
    extra.reserve(static_cast<std::size_t>(count) * 24);
    for (int i = 0; i < count; ++i) {
        extra += "[x" + std::to_string(i) + "]\nchain=Z\n";
        expectedStdout += "error in x" + std::to_string(i) + "\r\n";
    }
    Configure("pdb_file=2hhb.pdb\nfasta_file=globins.fasta\nscr_file=out.scr", "\n" + extra);
    TToolResult r = Run();
    EXPECT_EQ(r.ExitCode, 0);
    // Each failed part says why, once.
    std::size_t reasons = 0;
    for (std::size_t at = r.Stderr.find("colmark: error in x"); at != std::string::npos;
         at = r.Stderr.find("colmark: error in x", at + 1))
        ++reasons;
    EXPECT_EQ(reasons, static_cast<std::size_t>(count));
    EXPECT_TRUE(r.Stdout == expectedStdout + "\r\n") << r.Stdout.substr(0, 200);
    EXPECT_EQ(ReadFile(At("out.scr")), Expected("out.scr"));
}

TEST_F(ExampleRun, FourHundredThousandWatersInOneResidueLoadInLinearTime)
{
    std::string pdb = ReadFile(At("2hhb.pdb"));
    std::size_t end = pdb.find("\nMASTER");
    if (end == std::string::npos) end = pdb.find("\nEND");
    ASSERT_NE(end, std::string::npos);
    const std::string water =
        "\nHETATM99999  O   HOH W 900      10.000  10.000  10.000  1.00 20.00           O  ";
    std::string waters;
    waters.reserve(water.size() * 400000);
    for (int i = 0; i < 400000; ++i) waters += water;
    pdb.insert(end, waters);
    WriteFile(At("2hhb.pdb"), pdb);
    TToolResult r = Run();
    EXPECT_EQ(r.ExitCode, 0);
    EXPECT_EQ(WithoutNotes(r.Stderr), "");
    EXPECT_EQ(ReadFile(At("out.scr")), Expected("out.scr"));
}

TEST_F(ExampleRun, AStructurePathThatIsNoFileIsReportedAndItsPartsFail)
{
    fs::create_directories(At("folder.pdb"));
    fs::create_symlink("loop2.pdb", At("loop1.pdb"));
    fs::create_symlink("loop1.pdb", At("loop2.pdb"));
    const std::string failures = "error in HBA_HUMAN\r\nerror in HBB_HUMAN\r\nerror in HBB_HORSE\r\n\r\n";
    for (const auto& [name, what] : std::vector<std::pair<std::string, std::string>>{
             {"folder.pdb", "is a directory"}, {"loop1.pdb", "leads into a loop of symbolic links"}}) {
        Configure("pdb_file=" + name + "\nfasta_file=globins.fasta\nscr_file=out.scr");
        TToolResult r = Run();
        EXPECT_EQ(r.ExitCode, 0);
        EXPECT_EQ(r.Stdout, failures);
        EXPECT_EQ(r.Stderr.substr(0, r.Stderr.find('\n') + 1),
                  "colmark: warning: the structure file '" + name + "' " + what + "; every part fails\n");
        EXPECT_NE(r.Stderr.find("colmark: error in HBA_HUMAN: structure file '" + name + "' " + what + "\n"),
                  std::string::npos)
            << r.Stderr;
    }
    // A structure file that is simply missing: no warning ahead, each part says why it failed.
    Configure("pdb_file=missing.pdb\nfasta_file=globins.fasta\nscr_file=out.scr");
    TToolResult r = Run();
    EXPECT_EQ(r.Stdout, failures);
    EXPECT_EQ(r.Stderr.find("warning"), std::string::npos) << r.Stderr;
    EXPECT_NE(r.Stderr.find("colmark: error in HBA_HUMAN: structure file 'missing.pdb' not found\n"),
              std::string::npos)
        << r.Stderr;
}

TEST_F(ExampleRun, ControlCharactersReachStandardErrorOnlyEscaped)
{
    Configure("pdb_file=2hhb.pdb\nfasta_file=globins.fasta\nscr_file=out.scr\nunion_name=\x1b[2Jx");
    TToolResult r = Run();
    EXPECT_EQ(r.ExitCode, 0);
    EXPECT_NE(r.Stderr.find("union_name '\\e[2Jx'"), std::string::npos) << r.Stderr;
    EXPECT_EQ(r.Stderr.find('\x1b'), std::string::npos);

    // A part whose name carries control characters: standard output keeps its bytes.
    Configure("pdb_file=2hhb.pdb\nfasta_file=globins.fasta\nscr_file=out.scr",
              "[b\x1b"
              "ad]\nchain=A\n");
    r = Run();
    EXPECT_EQ(r.Stdout,
              "error in b\x1b"
              "ad\r\n\r\n");

    // A message that ends the run quotes the structure's field text.
    std::string pdb = ReadFile(At("2hhb.pdb"));
    pdb.replace(pdb.find("ATOM      2"), 11, "ATOM    \x1b[2");
    WriteFile(At("2hhb.pdb"), pdb);
    Configure("pdb_file=2hhb.pdb\nfasta_file=globins.fasta\nscr_file=out.scr");
    r = Run();
    EXPECT_EQ(r.ExitCode, 1);
    EXPECT_EQ(
        r.Stderr,
        "colmark: error: structure file '2hhb.pdb', line 208: serial number '  \\e[2' (columns 7-11) is not "
        "an "
        "integer (a field the check does not use: pdb_lenient=1 in [check_task] reads such fields as 0)\n");
}

// Every message goes through one sink: the inputs' control characters are escaped whatever
// part of the run names them.
TEST_F(ExampleRun, EveryMessageEscapesTheInputsControlCharacters)
{
    // The one warning of a lenient read quotes the malformed field.
    std::string pdb = ReadFile(At("2hhb.pdb"));
    const std::size_t atom = pdb.find("ATOM      2");
    pdb.replace(atom + 54, 6, "\x1b[2J12");
    WriteFile(At("2hhb.pdb"), pdb);
    Configure("pdb_file=2hhb.pdb\nfasta_file=globins.fasta\nscr_file=out.scr\npdb_lenient=1");
    TToolResult r = Run();
    EXPECT_EQ(r.ExitCode, 0);
    EXPECT_NE(r.Stderr.find("line 208, occupancy '\\e[2J12'\n"), std::string::npos) << r.Stderr;
    EXPECT_EQ(r.Stderr.find('\x1b'), std::string::npos) << r.Stderr;

    // A configuration file named on the command line that is not there.
    r = RunProgram(ColmarkPath(), {"a\x1b[2Jb.ini"}, Dir);
    EXPECT_NE(r.Stderr.find("colmark: warning: configuration file 'a\\e[2Jb.ini' not found"),
              std::string::npos)
        << r.Stderr;
    EXPECT_EQ(r.Stderr.find('\x1b'), std::string::npos) << r.Stderr;
}

// The viewer step with a stand-in viewer that records its arguments.
class ExampleViewerRun : public ExampleRun {
protected:
    void SetUp() override
    {
        ExampleRun::SetUp();
        fs::create_directories(At("config/colmark"));
        // It stays up past the tool's short watch, as a real viewer does.
        WriteFile(At("viewer"),
                  "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"" + At("viewer.args") + "\"\nexec sleep 1\n");
        fs::permissions(At("viewer"), fs::perms::owner_all);
        WriteFile(At("config/colmark/RasCom.ini"), "[RasWin]\nexe=" + At("viewer") + "\n");
        Set("XDG_CONFIG_HOME", At("config"));
        Set("XDG_STATE_HOME", At("state"));
        Set("COLMARK_VIEWER_WATCH_MS", "300");
        Set("DISPLAY", std::nullopt);
        Set("WAYLAND_DISPLAY", std::nullopt);
    }
    void TearDown() override
    {
        for (const auto& [name, value] : Saved)
            value ? ::setenv(name.c_str(), value->c_str(), 1) : ::unsetenv(name.c_str());
        ExampleRun::TearDown();
    }
    void Set(const std::string& name, const std::optional<std::string>& value)
    {
        const char* old = std::getenv(name.c_str());
        Saved.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
        value ? ::setenv(name.c_str(), value->c_str(), 1) : ::unsetenv(name.c_str());
    }
    std::vector<std::pair<std::string, std::optional<std::string>>> Saved;
};

TEST_F(ExampleViewerRun, AScriptOnStandardOutputStartsNoViewerAndSaysWhy)
{
    Configure("pdb_file=2hhb.pdb\nfasta_file=globins.fasta\nrun=1");
    TToolResult r = Run();
    EXPECT_EQ(r.ExitCode, 0);
    EXPECT_NE(r.Stderr.find("there is no script file for the viewer to run"), std::string::npos) << r.Stderr;
    EXPECT_EQ(r.Stdout.rfind("load 2hhb.pdb\r\n", 0), 0u) << r.Stdout.substr(0, 80);
    ::usleep(300000);
    EXPECT_FALSE(fs::exists(At("viewer.args")));
}

// quiet=1 holds for the viewer step's warnings too.
TEST_F(ExampleViewerRun, QuietKeepsTheViewerStepSilent)
{
    Configure("pdb_file=2hhb.pdb\nfasta_file=globins.fasta\nrun=1\nquiet=1");
    TToolResult r = Run();
    EXPECT_EQ(r.ExitCode, 0);
    EXPECT_EQ(r.Stderr, "");
}

TEST_F(ExampleViewerRun, AStructurePathWithABlankIsWarnedAboutWhenTheViewerRuns)
{
    fs::rename(At("2hhb.pdb"), At("hemo globin.pdb"));
    Configure("pdb_file=hemo globin.pdb\nfasta_file=globins.fasta\nscr_file=out.scr\nrun=1");
    TToolResult r = Run();
    EXPECT_EQ(r.ExitCode, 0);
    EXPECT_NE(r.Stderr.find("the structure file 'hemo globin.pdb' has a blank in its path"),
              std::string::npos)
        << r.Stderr;
    // Without the viewer the blank does no harm and is not mentioned.
    Configure("pdb_file=hemo globin.pdb\nfasta_file=globins.fasta\nscr_file=out.scr\nrun=0");
    EXPECT_EQ(WithoutNotes(Run().Stderr), "");
}

}  // namespace
