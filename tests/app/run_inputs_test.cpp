// The run's own inputs end to end: where the configuration is found, configuration and scoring
// files that are there but cannot be read, and what the viewer step says when no viewer starts.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "PdbText.h"
#include "RunTool.h"

namespace fs = std::filesystem;

namespace {

const char* const Task = "[check_task]\npdb_file=s.pdb\nfasta_file=a.fasta\nscr_file=out.scr\n";

class RunInputs : public ::testing::Test {
protected:
    void SetUp() override { Dir = MakeTempDir("inputs"); }
    void TearDown() override { fs::remove_all(Dir); }
    std::string At(const std::string& name) const { return Dir + "/" + name; }
    // A run of one part whose chain MKAGW matches its row letter for letter.
    void WriteRun(const std::string& ini)
    {
        WriteFile(At("colmark.ini"), ini);
        WriteFile(At("s.pdb"), AtomLines({{"MET", 'A', 1, ' '},
                                          {"LYS", 'A', 2, ' '},
                                          {"ALA", 'A', 3, ' '},
                                          {"GLY", 'A', 4, ' '},
                                          {"TRP", 'A', 5, ' '}}));
        WriteFile(At("a.fasta"), ">r1\nMKAGW\n>r2\nMKAGW\n");
    }
    std::string Dir;
};

// An absolute configuration path is used as it is, from any folder; the file names inside stay
// relative to the current directory.
TEST_F(RunInputs, AnAbsoluteConfigurationPathIsFound)
{
    const fs::path golden = fs::path(COLMARK_TEST_DATA) / "cases" / "hemoglobin_2hhb";
    for (const char* name : {"2hhb.pdb", "globins.fasta"}) fs::copy_file(golden / name, At(name));
    fs::create_directory(At("config"));
    fs::copy_file(golden / "colmark.ini", At("config/run.ini"));
    TToolResult r = RunProgram(ColmarkPath(), {At("config/run.ini")}, Dir);
    EXPECT_EQ(r.ExitCode, 0) << r.Stderr;
    EXPECT_EQ(r.Stdout, ReadFile((golden / "expected" / "stdout").string()));
    EXPECT_EQ(ReadFile(At("out.scr")), ReadFile((golden / "expected" / "out.scr").string()));
    EXPECT_EQ(r.Stderr.find("not found"), std::string::npos) << r.Stderr;
}

// A configuration that is there but cannot be read ends the run before anything is read or
// written (it would otherwise wait for an alignment on standard input).
TEST_F(RunInputs, AnUnreadableConfigurationEndsTheRun)
{
    fs::create_directory(At("folder.ini"));
    fs::create_symlink("/proc/self/mem", At("eio.ini"));
    for (const auto& [name, cause] : {std::pair<std::string, std::string>{"folder.ini", "Is a directory"},
                                      {"eio.ini", "Input/output error"},
                                      {At("folder.ini"), "Is a directory"}}) {
        TToolResult r = RunProgram(ColmarkPath(), {name}, Dir, ">r1\nMKAGW\n", "", TStandardInput::Pipe);
        EXPECT_EQ(r.ExitCode, 1) << name;
        EXPECT_EQ(r.Stderr,
                  "colmark: error: configuration file '" + name + "' cannot be read: " + cause + "\n");
        EXPECT_EQ(r.Stdout, "") << name;
    }
}

// The cause users meet most: a file they may not read. Root reads every file, so as root the
// tool runs as nobody.
TEST_F(RunInputs, AConfigurationThatMayNotBeReadEndsTheRun)
{
    WriteRun(std::string(Task) + "[r1]\nchain=A\n");
    fs::permissions(At("colmark.ini"), fs::perms::none);
    std::string program = ColmarkPath();
    std::vector<std::string> args;
    if (::geteuid() == 0) {
        if (!fs::exists("/usr/bin/setpriv")) GTEST_SKIP() << "root, and no setpriv to run as nobody";
        program = "/usr/bin/setpriv";
        args = {"--reuid=65534", "--regid=65534", "--clear-groups", ColmarkPath()};
    }
    TToolResult r = RunProgram(program, args, Dir);
    EXPECT_EQ(r.ExitCode, 1);
    EXPECT_EQ(r.Stderr,
              "colmark: error: configuration file 'colmark.ini' cannot be read: Permission denied\n");
    EXPECT_FALSE(fs::exists(At("out.scr")));
}

// A scoring file that cannot be read is an error; one without its section warns as a missing
// one does, instead of leaving the reader to blame the chain for the meaningless scores.
TEST_F(RunInputs, AnUnreadableOrSectionlessScoringFileIsNamed)
{
    fs::copy_file(ColmarkPath(), At("colmark"));
    WriteRun(std::string(Task) + "[r1]\nchain=A\n");
    fs::create_directory(At("matrix.ini"));
    TToolResult r = RunProgram(At("colmark"), {}, Dir);
    EXPECT_EQ(r.ExitCode, 1);
    EXPECT_EQ(r.Stderr,
              "colmark: error: scoring file '" + At("matrix.ini") + "' cannot be read: Is a directory\n");
    EXPECT_FALSE(fs::exists(At("out.scr")));

    fs::remove(At("matrix.ini"));
    WriteFile(At("matrix.ini"), "[scores]\nEqual=5\n");
    r = RunProgram(At("colmark"), {}, Dir);
    EXPECT_EQ(r.ExitCode, 0);
    EXPECT_NE(r.Stderr.find("colmark: warning: scoring file '" + At("matrix.ini") +
                            "' has no [id_matrix] section; every score is then 2147483647"),
              std::string::npos)
        << r.Stderr;
}

// A section of blanks has the empty label, which names no row: the internal column ruler,
// whose name is empty too, is never aligned to.
TEST_F(RunInputs, ASectionOfBlanksNamesNoRow)
{
    WriteRun(std::string(Task) + "[   ]\nchain=A\n[r1]\nchain=A\n");
    TToolResult r = RunProgram(ColmarkPath(), {}, Dir);
    EXPECT_EQ(r.ExitCode, 0);
    EXPECT_NE(r.Stderr.find("colmark: error in : no alignment row named ''"), std::string::npos) << r.Stderr;
    EXPECT_NE(r.Stdout.find("error in "), std::string::npos) << r.Stdout;
    // The script is the one of r1 alone.
    const std::string script = ReadFile(At("out.scr"));
    WriteRun(std::string(Task) + "[r1]\nchain=A\n");
    EXPECT_EQ(RunProgram(ColmarkPath(), {}, Dir).ExitCode, 0);
    EXPECT_EQ(script, ReadFile(At("out.scr")));
}

// run=1 with no viewer stored and nobody to ask (no display, no terminal): the run ends well,
// and says that no viewer was started and where its path belongs.
TEST_F(RunInputs, NoViewerToStartIsSaid)
{
    WriteRun(std::string(Task) + "run=1\n[r1]\nchain=A\n");
    const std::string config = At("config");
    const char* keep[] = {"XDG_CONFIG_HOME", "DISPLAY", "WAYLAND_DISPLAY"};
    std::string saved[3];
    bool had[3];
    for (int i = 0; i < 3; ++i) {
        const char* value = std::getenv(keep[i]);
        had[i] = value != nullptr;
        saved[i] = value ? value : "";
    }
    ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    ::unsetenv("DISPLAY");
    ::unsetenv("WAYLAND_DISPLAY");
    TToolResult r = RunProgram(ColmarkPath(), {}, Dir);
    for (int i = 0; i < 3; ++i)
        if (had[i])
            ::setenv(keep[i], saved[i].c_str(), 1);
        else
            ::unsetenv(keep[i]);
    EXPECT_EQ(r.ExitCode, 0) << r.Stderr;
    EXPECT_NE(r.Stderr.find("colmark: warning: run=1, but no viewer executable is known (none is stored in " +
                            config +
                            "/colmark/RasCom.ini, section [RasWin], key exe, and none was chosen): "
                            "the viewer is not started; the script is out.scr\n"),
              std::string::npos)
        << r.Stderr;
    EXPECT_TRUE(fs::exists(At("out.scr")));
}

}  // namespace
