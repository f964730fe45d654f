// Files are never half-written over, inputs are recognised under any of their names, and the
// standard streams and diagnostics stay safe.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include "RunTool.h"
#include "TestSupport.h"
#include "platform/FileIO.h"
#include "platform/FileIdentity.h"
#include "platform/StandardStreams.h"
#include "platform/TemporaryFiles.h"
#include "platform/TerminalText.h"

namespace fs = std::filesystem;

namespace {

// Gives each test a folder of its own. Tests make files through At and compare Names with the
// exact list they expect, so anything extra left in the folder fails them.
class FileSafety : public ::testing::Test {
protected:
    void SetUp() override { Dir = MakeTempDir("filesafety"); }
    void TearDown() override
    {
        // A test may end with rights on the folder taken away; without them its entries could not
        // be listed or deleted.
        fs::permissions(Dir, fs::perms::owner_all, fs::perm_options::add);
        fs::remove_all(Dir);
    }
    std::string At(const std::string& name) const { return (Dir / name).string(); }
    // Every name in the folder, so a left-over temporary file shows.
    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(Dir)) names.push_back(e.path().filename().string());
        // Directory iteration has no defined order, so the names are sorted to compare with a
        // fixed list.
        std::sort(names.begin(), names.end());
        return names;
    }
    fs::path Dir;
};

TEST_F(FileSafety, SameFileSeesThroughDotsSymlinksAndHardLinks)
{
    WriteWholeFile(At("in.pdb"), "x");
    WriteWholeFile(At("other.pdb"), "x");
    fs::create_symlink(At("in.pdb"), At("link.pdb"));
    fs::create_hard_link(At("in.pdb"), At("hard.pdb"));
    // The folder must exist for "sub/../in.pdb" to resolve, since the system looks up "sub" before
    // it goes back up.
    fs::create_directories(Dir / "sub");
    for (const std::string& name : {At("in.pdb"), At("sub/../in.pdb"), At("./link.pdb"), At("hard.pdb")})
        EXPECT_TRUE(SameFile(name, At("in.pdb"))) << name;
    EXPECT_FALSE(SameFile(At("other.pdb"), At("in.pdb")));
    // A file that does not exist has no identity, so even one and the same name compares as
    // different. SameOutputFile answers this case otherwise, by place.
    EXPECT_FALSE(SameFile(At("missing.pdb"), At("missing.pdb")));
    EXPECT_FALSE(SameFile("", ""));
}

TEST_F(FileSafety, PathProblemNamesDirectoriesLoopsAndUnsearchableFolders)
{
    WriteWholeFile(At("file.pdb"), "x");
    // A symbolic link may name something that does not exist yet, so two links can be made to
    // point at each other.
    fs::create_symlink(At("loop1"), At("loop2"));
    fs::create_symlink(At("loop2"), At("loop1"));
    EXPECT_EQ(PathProblem(At("file.pdb")), "");
    // A missing file is not a path problem; the result is empty, as for a readable file.
    EXPECT_EQ(PathProblem(At("missing.pdb")), "");
    EXPECT_EQ(PathProblem(Dir.string()), "is a directory");
    EXPECT_EQ(PathProblem(At("loop1")), "leads into a loop of symbolic links");
    // The skip leaves the test here, but the checks above have already run for root too.
    if (::geteuid() == 0) GTEST_SKIP() << "root searches every folder";
    fs::create_directories(Dir / "closed");
    WriteWholeFile(At("closed/s.pdb"), "x");
    fs::permissions(Dir / "closed", fs::perms::none);
    EXPECT_EQ(PathProblem(At("closed/s.pdb")), "lies behind a folder that cannot be searched");
    // TearDown gives back rights on the top folder only, so this one must be opened again here or
    // its content could not be removed.
    fs::permissions(Dir / "closed", fs::perms::owner_all);
}

TEST_F(FileSafety, AnAbandonedWriteKeepsTheOldFileAndLeavesNoTemporaryFile)
{
    WriteWholeFile(At("out.scr"), "old\r\n");
    {
        // The new text must stay apart from out.scr until Close; a writer destroyed without Close
        // drops it along with its temporary file.
        TTextWriter w(At("out.scr"));
        w.WriteLine("new, but never closed");
    }  // as when the run fails part way
    EXPECT_EQ(ReadWholeFile(At("out.scr")), "old\r\n");
    EXPECT_EQ(Names(), std::vector<std::string>{"out.scr"});
}

TEST_F(FileSafety, AWriteOverTheFileSizeLimitKeepsTheOldFile)
{
    WriteWholeFile(At("out.scr"), "old\r\n");
    // The limit is set in a child because it holds for the whole process, and an ordinary user
    // cannot raise a lowered hard limit again.
    pid_t pid = ::fork();
    if (pid == 0) {
        // By default this signal kills the process. Ignored, it lets the write fail with an error
        // that the writer can raise.
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{4096, 4096};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        std::string message = MessageOf([&] {
            TTextWriter w(At("out.scr"));
            // At 29 bytes a line this comes to 2.9 million bytes, far beyond the limit of 4096, so
            // buffering cannot hide the failure.
            for (int i = 0; i < 100000; ++i) w.WriteLine("define col1 col1 or ALA52:A");
            w.Close();
        });
        ::_exit(message.empty() ? 2 : 0);  // the failure must be raised
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    // The exit code means something only after a normal exit, so that is checked first. A code of
    // 2 says that no error was raised.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(ReadWholeFile(At("out.scr")), "old\r\n");
    EXPECT_EQ(Names(), std::vector<std::string>{"out.scr"});
}

TEST_F(FileSafety, AFinishedWriteReplacesTheFileKeepingItsModeAndSymlinks)
{
    WriteWholeFile(At("target.scr"), "old\r\n");
    fs::permissions(At("target.scr"), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    // The relative target counts from the link's own folder, not from the working directory.
    // Replacing the link itself instead of its target would fail the checks below.
    fs::create_symlink("target.scr", At("link.scr"));
    TTextWriter w(At("link.scr"));
    w.WriteLine("new");
    w.Close();
    EXPECT_TRUE(fs::is_symlink(At("link.scr")));
    EXPECT_EQ(ReadWholeFile(At("target.scr")), "new\r\n");
    EXPECT_EQ(fs::status(At("target.scr")).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_EQ(Names(), (std::vector<std::string>{"link.scr", "target.scr"}));
    // A new file gets the usual permissions, not a temporary file's.
    mode_t mask = ::umask(022);
    // With a umask of 022 the usual 0666 becomes 0644: read and write for the owner, read for
    // group and others.
    WriteWholeFile(At("fresh.scr"), "x");
    ::umask(mask);
    EXPECT_EQ(
        fs::status(At("fresh.scr")).permissions() & fs::perms::all,
        fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);
}

TEST_F(FileSafety, AFileThatMayNotBeWrittenIsNotReplaced)
{
    if (::geteuid() == 0) GTEST_SKIP() << "root may write every file";
    WriteWholeFile(At("locked.scr"), "old\r\n");
    fs::permissions(At("locked.scr"), fs::perms::owner_read);
    // Replacing a file by renaming needs write access to the folder only, which is given here, so
    // the refusal has to come from looking at the file's own mode.
    EXPECT_EQ(MessageOf([&] { WriteWholeFile(At("locked.scr"), "new"); }), "File access denied");
    EXPECT_EQ(ReadWholeFile(At("locked.scr")), "old\r\n");
}

TEST_F(FileSafety, OutputsAreOneFileByIdentityOrByPlaceWhenNew)
{
    WriteWholeFile(At("out.scr"), "x");
    WriteWholeFile(At("other.scr"), "x");
    fs::create_symlink("out.scr", At("link.scr"));
    fs::create_hard_link(At("out.scr"), At("hard.scr"));
    fs::create_directories(Dir / "sub");
    fs::create_symlink("sub/new.pml", At("dangling.pml"));
    fs::create_symlink("dangling.pml", At("chain.pml"));  // a link to a link to no file yet
    struct TCase {
        std::string A, B;
        bool Same;
    };
    // Files that exist are compared by identity, so links and hard links match. Where neither
    // exists, the place each would be created counts: chain.pml leads through dangling.pml to
    // sub/new.pml and so equals that name.
    const std::vector<TCase> cases{
        {At("out.scr"), At("out.scr"), true},
        {At("out.scr"), At("sub/../out.scr"), true},
        {At("link.scr"), At("out.scr"), true},
        {At("hard.scr"), At("out.scr"), true},
        {At("out.scr"), At("other.scr"), false},
        {At("new.pml"), At("sub/../new.pml"), true},  // neither exists yet
        {At("new.pml"), At("new.jmol"), false},
        {At("new.pml"), At("sub/new.pml"), false},
        {At("chain.pml"), At("sub/new.pml"), true},
        {At("dangling.pml"), At("./sub/new.pml"), true},
        {At("out.scr"), At("sub/out.scr"), false},  // one exists, the other not
        {"/dev/null", "/dev/null", false},          // no file: both may go there
        {Dir.string(), Dir.string(), false},
        {"", "", false},
    };
    for (const TCase& c : cases) EXPECT_EQ(SameOutputFile(c.A, c.B), c.Same) << c.A << " / " << c.B;
    // The links are followed to the end even when the last one names no file, and each relative
    // target is joined to the folder of its link. A plain file comes back unchanged.
    EXPECT_EQ(FileBehindLinks(At("chain.pml")), At("sub/new.pml"));
    EXPECT_EQ(FileBehindLinks(At("link.scr")), At("out.scr"));
    EXPECT_EQ(FileBehindLinks(At("out.scr")), At("out.scr"));

    const int fd = ::open(At("out.scr").c_str(), O_RDONLY | O_CLOEXEC);
    EXPECT_TRUE(IsFileOfDescriptor(At("link.scr"), fd));
    EXPECT_FALSE(IsFileOfDescriptor(At("other.scr"), fd));
    ::close(fd);
    // Path and descriptor lead to the same device, yet the answer is no, in line with
    // SameOutputFile for /dev/null.
    const int null = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    EXPECT_FALSE(IsFileOfDescriptor("/dev/null", null));
    ::close(null);
}

TEST_F(FileSafety, AWriteThroughADanglingLinkMakesTheFileItNames)
{
    fs::create_directories(Dir / "sub");
    // The target does not exist yet; the write has to create it in sub and leave the link in
    // place.
    fs::create_symlink("sub/new.scr", At("link.scr"));
    WriteWholeFile(At("link.scr"), "new\r\n");
    EXPECT_TRUE(fs::is_symlink(At("link.scr")));
    EXPECT_EQ(ReadWholeFile(At("sub/new.scr")), "new\r\n");
    fs::create_symlink(At("loop2.scr"), At("loop1.scr"));
    fs::create_symlink(At("loop1.scr"), At("loop2.scr"));
    EXPECT_EQ(MessageOf([&] { WriteWholeFile(At("loop1.scr"), "x"); }), "Too many levels of symbolic links");
}

// Runs step in a child process as a user who may not write the folder (root: the user
// nobody, for whom the files are opened up first) and returns its exit status.
template <class TStep>
int InChildWithoutWriteAccess(const fs::path& folder, TStep step)
{
    // The rights go before the fork, while the parent still may change them; a child that has
    // become another user could not.
    fs::permissions(folder, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    const pid_t pid = ::fork();
    if (pid == 0) {
        // The group is changed first because a process that has given up root may no longer change
        // it. Exit code 125 marks a failed switch, apart from the codes of step.
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(125);
        ::_exit(step());
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    fs::permissions(folder, fs::perms::owner_all, fs::perm_options::add);
    // This is the raw status from waitpid; callers take it apart with WIFEXITED and WEXITSTATUS.
    return status;
}

TEST_F(FileSafety, AFileIsNeverWrittenOverInPlaceWhereNoTemporaryFileCanBeMade)
{
    WriteWholeFile(At("out.scr"), "old\r\n");
    fs::permissions(At("out.scr"), fs::perms::all);  // the file itself may be written
    // A failed expectation in the child would not reach the parent's results, so the step reports
    // by exit code: 2 for a wrong message on the existing file, 3 for one on the new file, 0 when
    // both are right.
    const int status = InChildWithoutWriteAccess(Dir, [&] {
        const std::string existing = MessageOf([&] { WriteWholeFile(At("out.scr"), "new\r\n"); });
        const std::string fresh = MessageOf([&] { WriteWholeFile(At("new.scr"), "new\r\n"); });
        if (existing !=
            "no temporary file can be made beside it to replace it safely (File access denied); "
            "it is left as it was")
            return 2;
        return fresh == "File access denied" ? 0 : 3;
    });
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(ReadWholeFile(At("out.scr")), "old\r\n");
    EXPECT_EQ(Names(), std::vector<std::string>{"out.scr"});
}

TEST_F(FileSafety, AnInterruptRemovesTheTemporaryFilesAndEndsByTheSignal)
{
    WriteWholeFile(At("out.scr"), "old\r\n");
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
        const pid_t pid = ::fork();
        if (pid == 0) {
            // A child inherits ignored signals, and RemoveTemporaryFilesOnInterrupt leaves those
            // ignored, so the default action is set before the call.
            std::signal(sig, SIG_DFL);
            RemoveTemporaryFilesOnInterrupt();
            // Two writers are open at once, one over an existing file and one for a new name, so
            // the clean-up has to cover more than a single temporary file.
            TTextWriter a(At("out.scr"));
            TTextWriter b(At("page.html"));
            a.WriteLine("new");
            ::raise(sig);
            ::_exit(0);
        }
        int status = 0;
        ::waitpid(pid, &status, 0);
        // The child must die by the signal itself, not exit with a code, so that its parent can
        // tell an interrupt from an ordinary end. Surviving the raise would lead to exit code 0
        // and fail here.
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << sig << ": " << status;
        EXPECT_EQ(ReadWholeFile(At("out.scr")), "old\r\n");
        EXPECT_EQ(Names(), std::vector<std::string>{"out.scr"}) << sig;
    }
    // A signal ignored from the start, as under nohup, stays ignored.
    const pid_t pid = ::fork();
    if (pid == 0) {
        // The order matters: the signal is ignored before the handlers are installed, and reaching
        // exit code 0 after the raise proves that it stayed so.
        std::signal(SIGHUP, SIG_IGN);
        RemoveTemporaryFilesOnInterrupt();
        ::raise(SIGHUP);
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

TEST(StandardStreams, ClosedDescriptorsGetTheNullDevice)
{
    // The child closes its own descriptors, which leaves the test runner's input and output
    // untouched.
    pid_t pid = ::fork();
    if (pid == 0) {
        ::close(0);
        ::close(1);
        // The system hands out the lowest free descriptor, so without this call the next file
        // opened would become number 0 and act as standard input.
        OpenNullOnClosedStandardStreams();
        // A file opened later takes no standard number (the test runner may hold 3 and up).
        int next = ::open("/dev/null", O_RDONLY);
        struct stat a {
        }, b{};
        // Device nodes are compared by st_rdev, the device they stand for; st_dev would only tell
        // the file system that holds the node.
        bool same = ::fstat(1, &a) == 0 && ::stat("/dev/null", &b) == 0 && a.st_rdev == b.st_rdev;
        bool readable = ::fcntl(0, F_GETFL) != -1 && (::fcntl(0, F_GETFL) & O_ACCMODE) == O_RDONLY;
        ::_exit(next > 2 && same && readable ? 0 : 1);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(TerminalText, ControlCharactersAreEscapedAndOtherBytesKept)
{
    // The backslash is escaped as well, so a literal "\n" in the input cannot be mistaken for an
    // escaped line feed. The string with a zero byte gets an explicit length, as it would
    // otherwise end at the zero.
    const std::vector<std::pair<std::string, std::string>> cases{
        {"HBA_HUMAN", "HBA_HUMAN"},           {"a\x1b[2Jb", "a\\e[2Jb"},
        {"line\nfake", "line\\nfake"},        {std::string("x\0y", 3), "x\\x00y"},
        {"\r\t\x7f\x01", "\\r\\t\\x7F\\x01"}, {"back\\slash", "back\\\\slash"},
        {"h\xc3\xa4m", "h\xc3\xa4m"},  // UTF-8 stays
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(EscapeForTerminal(in), out);
}

}  // namespace
