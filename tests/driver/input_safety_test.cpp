// Whole-tool runs on the real hemoglobin example: the script never destroys an input, a failed
// write keeps the previous script, closed standard streams cannot mix the tool's lines into
// the script, large inputs load in linear time, and odd paths are reported.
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
    // Real copies, not links, because the tests overwrite and rename these files.
    void SetUp() override
    {
        Dir = MakeTempDir("example");
        for (const char* name : {"2hhb.pdb", "globins.fasta", "colmark.ini"})
            fs::copy_file(Example / name, fs::path(Dir) / name);
    }
    void TearDown() override { fs::remove_all(Dir); }
    std::string At(const std::string& name) const { return Dir + "/" + name; }
    // The example's configuration with its [check_task] lines replaced by task.
    void Configure(const std::string& task, const std::string& extra = "")
    {
        // Reads the configuration from the test data and not from Dir, so a second call replaces
        // the first one's settings instead of adding to them.
        std::string ini = ReadFile((Example / "colmark.ini").string());
        // Everything from this section on is kept, so the example must have it as its first part;
        // without it substr would throw.
        std::size_t parts = ini.find("[HBA_HUMAN]");
        WriteFile(At("colmark.ini"), "[check_task]\n" + task + "\n" + ini.substr(parts) + extra);
    }
    TToolResult Run() { return RunProgram(ColmarkPath(), {}, Dir); }
    // Sorted, because a directory is listed in no fixed order. Comparing the full list also
    // reveals a temporary file left behind.
    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(Dir)) names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    std::string Dir;
};

// The same file is reached by its plain name, by longer paths, by a symbolic link and by a hard
// link, so comparing the path texts would not be enough to pass.
TEST_F(ExampleRun, AScriptNamingAnInputIsRefusedBeforeAnythingIsWritten)
{
    fs::create_symlink("2hhb.pdb", At("link.pdb"));
    fs::create_hard_link(At("globins.fasta"), At("hard.fasta"));
    // The folder must exist for sub/../2hhb.pdb to lead to the structure.
    fs::create_directories(At("sub"));
    // Script is the value given to scr_file, Role the wording expected in the message, and Input
    // the file in Dir that must keep its content.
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
        // Read after Configure, which rewrites colmark.ini, itself the input of the last case.
        std::string before = ReadFile(At(c.Input));
        TToolResult r = Run();
        EXPECT_EQ(r.ExitCode, 1) << c.Script;
        EXPECT_EQ(r.Stdout, "") << c.Script;
        // Only the beginning of the message is compared, up to the quote that opens the input's
        // path.
        EXPECT_EQ(
            r.Stderr.rfind(
                std::string("colmark: error: The script file '") + c.Script + "' is the " + c.Role + " '", 0),
            0u)
            << r.Stderr;
        EXPECT_EQ(ReadFile(At(c.Input)), before) << c.Script;
    }
    // A last comparison with the test data, after all cases have gone through the same copy.
    EXPECT_EQ(ReadFile(At("2hhb.pdb")), ReadFile((Example / "2hhb.pdb").string()));
}

TEST_F(ExampleRun, AScriptNamingMatrixIniBesideTheToolIsRefused)
{
    // A copy of the tool with its own matrix.ini, so that the build's copy is never at risk.
    fs::create_directories(At("bin"));
    fs::copy_file(ColmarkPath(), At("bin/colmark"));
    fs::permissions(At("bin/colmark"), fs::perms::owner_all);
    fs::copy_file(fs::path(COLMARK_BINARY_DIR) / "matrix.ini", At("bin/matrix.ini"));
    // A second name for the file in the working folder, so that a relative path reaches it too.
    fs::create_symlink(At("bin/matrix.ini"), At("scores.ini"));
    const std::string matrix = ReadFile(At("bin/matrix.ini"));
    for (const std::string& script : {At("bin/matrix.ini"), std::string("scores.ini")}) {
        Configure("pdb_file=2hhb.pdb\nfasta_file=globins.fasta\nscr_file=" + script);
        // Runs the copied tool, since the matrix.ini in question is the one beside the program
        // that runs.
        TToolResult r = RunProgram(At("bin/colmark"), {}, Dir);
        EXPECT_EQ(r.ExitCode, 1);
        EXPECT_NE(r.Stderr.find("' is the scoring setup '"), std::string::npos) << r.Stderr;
        EXPECT_NE(r.Stderr.find("matrix.ini'"), std::string::npos) << r.Stderr;
        EXPECT_EQ(ReadFile(At("bin/matrix.ini")), matrix);
    }
}

TEST_F(ExampleRun, AWriteThatFailsPartWayKeepsThePreviousScript)
{
    // The first run has no limit and leaves the complete script that the second one must not
    // damage.
    ASSERT_EQ(Run().ExitCode, 0);
    const std::string good = ReadFile(At("out.scr"));
    ASSERT_EQ(good, Expected("out.scr"));
    // A file-size limit below the script's size; the signal it raises is ignored, so the
    // write fails with an error the tool must report.
    rlimit old{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    // By default this signal ends the process. Ignored signals and resource limits pass to child
    // processes, so the tool sees a failed write instead of being killed.
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    // Only the soft limit drops, to 8192 bytes. The hard limit stays, because a process without
    // privileges could not raise it again afterwards.
    rlimit small{8192, old.rlim_max};
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    TToolResult r = Run();
    ::setrlimit(RLIMIT_FSIZE, &old);
    // The signal gets its old handling back only after the limit is lifted.
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_EQ(r.ExitCode, 1);
    EXPECT_NE(r.Stderr, "");
    EXPECT_EQ(ReadFile(At("out.scr")), good);
    // No partly written file may remain beside the previous script.
    EXPECT_EQ(Names(), (std::vector<std::string>{"2hhb.pdb", "colmark.ini", "globins.fasta", "out.scr"}));
}

TEST_F(ExampleRun, AClosedStandardOutputNeverSendsTheToolsLinesIntoTheScript)
{
    // A newly opened file gets the lowest free descriptor. With 1 closed at the start, the script
    // file could become descriptor 1 and collect everything meant for standard output; 0 and 2 are
    // tried in the same way.
    for (int closed : {0, 1, 2}) {
        pid_t pid = ::fork();
        // The child leaves only through execl or _exit, so it never runs on into the test
        // framework. Codes 126 and 127 tell a failed chdir from a failed start of the tool.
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
        // The exit code is only meaningful when the process ended by itself and not by a signal.
        ASSERT_TRUE(WIFEXITED(status)) << closed;
        EXPECT_EQ(WEXITSTATUS(status), 0) << closed;
        EXPECT_EQ(ReadFile(At("out.scr")), Expected("out.scr")) << "descriptor " << closed << " closed";
    }
}

TEST_F(ExampleRun, TwoHundredThousandPartsRunInLinearTime)
{
    // Sections that fail at once (no chain Z), each reported once; anything that costs more
    // per section the more sections there are does not finish within the test's time limit.
    const int count = 200000;
    std::string extra, expectedStdout;
    // The longest section, "[x199999]" and "chain=Z" with their line ends, takes 18 characters, so
    // 24 for each avoids regrowing the string.
    extra.reserve(static_cast<std::size_t>(count) * 24);
    for (int i = 0; i < count; ++i) {
        extra += "[x" + std::to_string(i) + "]\nchain=Z\n";
        expectedStdout += "error in x" + std::to_string(i) + "\r\n";
    }
    // The leading line break keeps the first added section off the example's last line.
    Configure("pdb_file=2hhb.pdb\nfasta_file=globins.fasta\nscr_file=out.scr", "\n" + extra);
    TToolResult r = Run();
    EXPECT_EQ(r.ExitCode, 0);
    // Each failed part says why, once.
    std::size_t reasons = 0;
    // Counts every occurrence by resuming one character after the last hit. The example's own
    // parts do not start with x and would not be counted.
    for (std::size_t at = r.Stderr.find("colmark: error in x"); at != std::string::npos;
         at = r.Stderr.find("colmark: error in x", at + 1))
        ++reasons;
    EXPECT_EQ(reasons, static_cast<std::size_t>(count));
    // EXPECT_TRUE instead of EXPECT_EQ, because a mismatch would otherwise print several
    // megabytes; the first 200 characters are shown instead.
    EXPECT_TRUE(r.Stdout == expectedStdout + "\r\n") << r.Stdout.substr(0, 200);
    // Failed parts leave no trace in the script, so it equals the one of the plain example.
    EXPECT_EQ(ReadFile(At("out.scr")), Expected("out.scr"));
}

// All added atoms share one residue and one name. Comparing each new atom with those before it
// would take about 80 billion steps for 400,000 atoms.
TEST_F(ExampleRun, FourHundredThousandWatersInOneResidueLoadInLinearTime)
{
    std::string pdb = ReadFile(At("2hhb.pdb"));
    // Finds the line break in front of the record. Each water line starts with a line break and
    // ends without one, so the block fits in exactly there.
    std::size_t end = pdb.find("\nMASTER");
    if (end == std::string::npos) end = pdb.find("\nEND");
    ASSERT_NE(end, std::string::npos);
    const std::string water =
        "\nHETATM99999  O   HOH W 900      10.000  10.000  10.000  1.00 20.00           O  ";
    std::string waters;
    // 81 characters for each line make about 32 MB, reserved in one go.
    waters.reserve(water.size() * 400000);
    for (int i = 0; i < 400000; ++i) waters += water;
    pdb.insert(end, waters);
    WriteFile(At("2hhb.pdb"), pdb);
    TToolResult r = Run();
    EXPECT_EQ(r.ExitCode, 0);
    EXPECT_EQ(WithoutNotes(r.Stderr), "");
    // The waters are in a chain that no part uses, so the script must not change.
    EXPECT_EQ(ReadFile(At("out.scr")), Expected("out.scr"));
}

TEST_F(ExampleRun, AStructurePathThatIsNoFileIsReportedAndItsPartsFail)
{
    fs::create_directories(At("folder.pdb"));
    fs::create_symlink("loop2.pdb", At("loop1.pdb"));
    fs::create_symlink("loop1.pdb", At("loop2.pdb"));
    // The example's three parts in the order of the configuration, then the closing empty line.
    const std::string failures = "error in HBA_HUMAN\r\nerror in HBB_HUMAN\r\nerror in HBB_HORSE\r\n\r\n";
    for (const auto& [name, what] : std::vector<std::pair<std::string, std::string>>{
             {"folder.pdb", "is a directory"}, {"loop1.pdb", "leads into a loop of symbolic links"}}) {
        Configure("pdb_file=" + name + "\nfasta_file=globins.fasta\nscr_file=out.scr");
        TToolResult r = Run();
        EXPECT_EQ(r.ExitCode, 0);
        EXPECT_EQ(r.Stdout, failures);
        // Takes the first line with its line break, which shows that the warning comes before the
        // first part's error.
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
    // The escape character arrives through the configuration and would clear a terminal if it were
    // printed as it is.
    Configure("pdb_file=2hhb.pdb\nfasta_file=globins.fasta\nscr_file=out.scr\nunion_name=\x1b[2Jx");
    TToolResult r = Run();
    EXPECT_EQ(r.ExitCode, 0);
    // Expects a backslash and the letter e in place of the escape character, with the rest of the
    // name unchanged.
    EXPECT_NE(r.Stderr.find("union_name '\\e[2Jx'"), std::string::npos) << r.Stderr;
    EXPECT_EQ(r.Stderr.find('\x1b'), std::string::npos);

    // A part whose name carries control characters: standard output keeps its bytes.
    Configure("pdb_file=2hhb.pdb\nfasta_file=globins.fasta\nscr_file=out.scr",
              "[b\x1b"
              "ad]\nchain=A\n");
    r = Run();
    // The literal is split because a hexadecimal escape takes in every hex digit that follows, and
    // the a and d of "ad" are such digits.
    EXPECT_EQ(r.Stdout,
              "error in b\x1b"
              "ad\r\n\r\n");

    // A message that ends the run quotes the structure's field text.
    std::string pdb = ReadFile(At("2hhb.pdb"));
    // Replaces 11 characters by 11. Columns 7 to 11 then hold two blanks, the escape character,
    // "[" and "2", which is the field the message quotes.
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

// The viewer step with a stand-in viewer that records its arguments.
class ExampleViewerRun : public ExampleRun {
protected:
    void SetUp() override
    {
        // Goes first, because it creates the Dir that all paths below are built from.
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
        // Values go back in the order they were saved, so a name should be Set only once in a
        // test. An empty optional means that the variable did not exist and is removed again.
        for (const auto& [name, value] : Saved)
            value ? ::setenv(name.c_str(), value->c_str(), 1) : ::unsetenv(name.c_str());
        ExampleRun::TearDown();
    }
    void Set(const std::string& name, const std::optional<std::string>& value)
    {
        const char* old = std::getenv(name.c_str());
        // The old value is copied before the change, since the pointer from getenv may not survive
        // setenv.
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
    // With run=1 the script starts by loading the structure, and it still goes to standard output
    // in full view of the caller.
    EXPECT_EQ(r.Stdout.rfind("load 2hhb.pdb\r\n", 0), 0u) << r.Stdout.substr(0, 80);
    ::usleep(300000);
    EXPECT_FALSE(fs::exists(At("viewer.args")));
}

TEST_F(ExampleViewerRun, AStructurePathWithABlankIsWarnedAboutWhenTheViewerRuns)
{
    // The blank is in the file's real name, so the run itself succeeds and only the warning is at
    // stake.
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
