// The viewer link on Linux, with stand-in programs for the viewer and the file chooser.
// The real viewer under Xvfb is tested by xvfb-test.sh.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <thread>

#include "RunTool.h"
#include "TestSupport.h"
#include "platform/Exception.h"
#include "platform/FileIO.h"
#include "viewer/uRasCom.h"

namespace fs = std::filesystem;

namespace {

// Sets environment variables for one test and restores them afterwards.
class TEnvironment {
public:
    // An empty optional stands for a variable that did not exist, so it is removed again instead
    // of being set to an empty text.
    ~TEnvironment()
    {
        for (const auto& [name, value] : FSaved) {
            if (value)
                ::setenv(name.c_str(), value->c_str(), 1);
            else
                ::unsetenv(name.c_str());
        }
    }
    void Set(const std::string& name, const std::optional<std::string>& value)
    {
        // Only the first change of a name saves the old value. GraphicalChooser sets DISPLAY a
        // second time after SetUp, and what comes back must be the value from before the test. The
        // text is copied because setenv may invalidate getenv's pointer.
        if (!FSaved.count(name)) {
            const char* old = std::getenv(name.c_str());
            FSaved[name] = old ? std::optional<std::string>(old) : std::nullopt;
        }
        if (value)
            ::setenv(name.c_str(), value->c_str(), 1);
        else
            ::unsetenv(name.c_str());
    }

private:
    std::map<std::string, std::optional<std::string>> FSaved;
};

// A stand-in viewer: records its directory, arguments, session and whether its standard input
// ends, and writes a line to its standard output.
const char* const FakeViewer = R"(#!/bin/bash
echo "hello from the viewer"
{
  printf 'cwd=%s\n' "$PWD"
  printf 'arg=%s\n' "$@"
  read -r -a st < /proc/$$/stat
  [ "${st[5]}" = "$$" ] && echo "session=own" || echo "session=shared"
  if read -r -t 1 line; then echo "stdin=data"; else [ $? -gt 128 ] && echo "stdin=open" || echo "stdin=ended"; fi
} > "$FAKE_LOG.tmp"
mv "$FAKE_LOG.tmp" "$FAKE_LOG"
)";

// Gives each test its own folder as current directory, with settings, state, home and the first
// PATH entry inside it. No viewer path is stored at the start: a test calls StorePath or
// StoreSettings, or leaves the link to ask for one.
class ViewerLinkLinux : public ::testing::Test {
protected:
    void SetUp() override
    {
        FDir = MakeTempDir("viewer-test");
        FOldDir = fs::current_path();
        fs::current_path(FDir);
        fs::create_directories(FDir / "bin");
        Env.Set("XDG_CONFIG_HOME", (FDir / "config").string());
        Env.Set("XDG_STATE_HOME", (FDir / "state").string());
        Env.Set("HOME", (FDir / "home").string());
        Env.Set("DISPLAY", std::nullopt);
        Env.Set("WAYLAND_DISPLAY", std::nullopt);
        Env.Set("PATH", (FDir / "bin").string() + ":/usr/bin:/bin");
        Env.Set("COLMARK_VIEWER_WATCH_MS", "300");
        Env.Set("FAKE_LOG", (FDir / "viewer.out").string());
        Viewer = Program("bin/fakeviewer", FakeViewer);
        // Nobody at the terminal unless a test puts one there.
        FOldInput = ::dup(0);
        int null = ::open("/dev/null", O_RDONLY);
        ::dup2(null, 0);
        ::close(null);
    }

    // The current directory must be left before its folder is removed. The environment comes back
    // later, when Env is destroyed with the fixture.
    void TearDown() override
    {
        ::dup2(FOldInput, 0);
        ::close(FOldInput);
        fs::current_path(FOldDir);
        std::error_code ignored;
        // The error_code form keeps a failed removal from throwing out of the teardown.
        fs::remove_all(FDir, ignored);
    }

    // Writes an executable script into the test folder and gives its full path.
    std::string Program(const std::string& name, const std::string& text)
    {
        std::string path = (FDir / name).string();
        WriteWholeFile(path, text);
        ::chmod(path.c_str(), 0755);
        return path;
    }

    // Holds only while XDG_CONFIG_HOME is as SetUp left it; GraphicalChooser unsets it and builds
    // its own path.
    std::string SettingsFile() const { return (FDir / "config/colmark/RasCom.ini").string(); }
    void StorePath(const std::string& path) { StoreSettings("[RasWin]\nexe=" + path + "\n"); }
    void StoreSettings(const std::string& text)
    {
        fs::create_directories(FDir / "config/colmark");
        WriteWholeFile(SettingsFile(), text);
    }
    std::string Settings() const
    {
        std::string text;
        return TryReadWholeFile(SettingsFile(), text) ? text : std::string("<none>");
    }

    // The stand-in viewer's record, once it has finished writing it.
    std::string ViewerRecord()
    {
        std::string text;
        // Waits up to 200 times 50 ms, about 10 seconds. The script renames its finished record
        // into place, so a successful read never gets half of it.
        for (int i = 0; i < 200; ++i) {
            if (TryReadWholeFile((FDir / "viewer.out").string(), text)) return text;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return "<no record>";
    }
    // The .tmp file counts too, since the script creates it first and may then wait a second for
    // input before the rename.
    bool ViewerRan() const { return fs::exists(FDir / "viewer.out") || fs::exists(FDir / "viewer.out.tmp"); }

    TEnvironment Env;
    fs::path FDir, FOldDir;
    std::string Viewer;
    int FOldInput = -1;
};

}  // namespace

TEST_F(ViewerLinkLinux, StoredPathStartsTheViewerDetachedWithTheScript)
{
    // The comment line and the bare LF line ends would show a rewrite: the link's own settings
    // files have CR LF and only the section and its key.
    StoreSettings("; mine\n[RasWin]\nexe=" + Viewer + "\n");
    std::string before = Settings();
    // Launching only hands out two window handles. The process starts with the first script
    // command, which is why nothing may have run before SendViewerCommand.
    TViewerInfo viewer = LaunchViewer();
    ASSERT_NE(viewer.MainWindow, 0);
    ASSERT_NE(viewer.CommandWindow, 0);
    EXPECT_NE(viewer.MainWindow, viewer.CommandWindow);
    EXPECT_FALSE(ViewerRan()) << "started before it had a command";
    ShowViewer(viewer.CommandWindow, SW_SHOWNORMAL);
    SendViewerCommand("script my file.scr", viewer.CommandWindow);
    // The file name stays one argument despite its blank. The session is the viewer's own when the
    // session id in /proc equals its process id, and "open" means that the script's read timed out
    // without data or end of input.
    EXPECT_EQ(ViewerRecord(),
              "cwd=" + FDir.string() + "\narg=-script\narg=my file.scr\nsession=own\nstdin=open\n");
    EXPECT_EQ(Settings(), before) << "settings rewritten without a dialog";
    std::string log;
    ASSERT_TRUE(TryReadWholeFile((FDir / "state/colmark/viewer.log").string(), log));
    EXPECT_EQ(log, "hello from the viewer\n");

    // Nothing reaches a running viewer any more: further commands are refused, not lost.
    EXPECT_NE(MessageOf([&] { SendViewerCommand("script other.scr", viewer.CommandWindow); }).find(Viewer),
              std::string::npos);
}

TEST_F(ViewerLinkLinux, MainWindowActsOnThatViewer)
{
    StorePath(Viewer);
    TViewerInfo first = LaunchViewer();
    TViewerInfo second = LaunchViewer();
    ShowViewer(second.MainWindow, SW_SHOWNORMAL);
    // The command word is taken in any case and both blanks behind it are skipped, so the argument
    // is plain "x.scr".
    SendViewerCommand("SCRIPT  x.scr", second.MainWindow);
    EXPECT_EQ(ViewerRecord(), "cwd=" + FDir.string() + "\narg=-script\narg=x.scr\nsession=own\nstdin=open\n");
    EXPECT_EQ(IndexOfViewer(first.CommandWindow) + 1, IndexOfViewer(second.CommandWindow));
}

TEST_F(ViewerLinkLinux, RefusedCommandsStartNothing)
{
    StorePath(Viewer);
    TViewerInfo viewer = LaunchViewer();
    // The control character is refused wherever it stands: inside the name, at its end, or as the
    // tab between the word and the name.
    for (const char* text :
         {"script a\nb.scr", "script a.scr\r", "script\ta.scr", "script a\x7f", "script \x1b"})
        EXPECT_NE(MessageOf([&] { SendViewerCommand(text, viewer.CommandWindow); }).find("control character"),
                  std::string::npos)
            << text;
    // This text has no control character; it is refused because a viewer not yet started takes
    // nothing but a script.
    EXPECT_NE(MessageOf([&] {
                  SendViewerCommand("zap", viewer.CommandWindow);
              }).find("only be started with a script"),
              std::string::npos);
    // Gives a wrongly started viewer time to create its file before the check that none exists.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_FALSE(ViewerRan());
    // Codes above 127 are ordinary characters of a file name.
    SendViewerCommand("script caf\xc3\xa9.scr", viewer.CommandWindow);
    // The refused commands did not use up the viewer: the same window still starts it, and both
    // bytes of the accented letter arrive unchanged.
    EXPECT_EQ(ViewerRecord(),
              "cwd=" + FDir.string() + "\narg=-script\narg=caf\xc3\xa9.scr\nsession=own\nstdin=open\n");
}

TEST_F(ViewerLinkLinux, WindowsOfNoViewerAreIgnored)
{
    // Viewers is shared by all tests in the process, so the invented handles are taken out again
    // at the end.
    std::vector<TViewerInfo> saved = Viewers;
    Viewers.push_back({1000001, 1000002});
    // 1000001 is now the main window of the first added entry and the command window of the
    // second. With nothing saved before, it gives index 1, as does 1000003, while 1000002 gives 0.
    Viewers.push_back({1000003, 1000001});
    EXPECT_EQ(IndexOfViewer(1000001), static_cast<int>(saved.size()) + 1);  // command windows first
    EXPECT_EQ(IndexOfViewer(1000003), static_cast<int>(saved.size()) + 1);
    EXPECT_EQ(IndexOfViewer(1000002), static_cast<int>(saved.size()));
    EXPECT_EQ(IndexOfViewer(0), -1);
    EXPECT_EQ(IndexOfViewer(999), -1);
    ShowViewer(0, SW_SHOWNORMAL);
    SendViewerCommand("script x.scr", 0);
    SendViewerCommand("script \n", 999);  // nothing to send to, so nothing to refuse
    Viewers = saved;
    EXPECT_FALSE(ViewerRan());
}

TEST_F(ViewerLinkLinux, ViewerThatCannotRunIsAnErrorNamingIt)
{
    // The script complains on standard error and exits with 1. The raised message must hold its
    // path, the exit code and that complaint.
    StorePath(
        Program("bin/nodisplay", "#!/bin/sh\necho 'Gtk-WARNING: cannot open display: :99' >&2\nexit 1\n"));
    TViewerInfo viewer = LaunchViewer();
    std::string message = MessageOf([&] { SendViewerCommand("script x.scr", viewer.CommandWindow); });
    EXPECT_NE(message.find((FDir / "bin/nodisplay").string() + " ended at once with exit code 1"),
              std::string::npos)
        << message;
    EXPECT_NE(message.find("cannot open display: :99"), std::string::npos) << message;

    std::string plain = (FDir / "bin/plain").string();
    // Written without Program, so the file gets no execute permission. Launching still succeeds,
    // and the error comes only when the command tries to start it.
    WriteWholeFile(plain, "not a program\n");
    StorePath(plain);
    viewer = LaunchViewer();
    message = MessageOf([&] { SendViewerCommand("script x.scr", viewer.CommandWindow); });
    EXPECT_EQ(message, "Cannot start the viewer " + plain + ": Permission denied");
}

TEST_F(ViewerLinkLinux, NobodyToAskIsACancelledDialog)
{
    // With no stored path, no display and no terminal on standard input, the launch returns zero
    // handles. Showing and sending to them does nothing, so a caller need not treat a cancelled
    // choice separately.
    TViewerInfo viewer = LaunchViewer();
    EXPECT_EQ(viewer.MainWindow, 0);
    EXPECT_EQ(viewer.CommandWindow, 0);
    EXPECT_EQ(Settings(), "<none>");
    ShowViewer(viewer.CommandWindow, SW_SHOWNORMAL);
    SendViewerCommand("script x.scr", viewer.CommandWindow);

    // A stored path whose file is gone is not started either, and says so.
    StorePath((FDir / "gone/rasmol").string());
    std::string before = Settings();
    // A launch that raises must not leave an entry behind in the shared list.
    const std::size_t registered = Viewers.size();
    std::string message = MessageOf([] { LaunchViewer(); });
    // Searching backwards from position 0 can match only at the start, so this checks a prefix.
    EXPECT_EQ(message.rfind("The viewer " + (FDir / "gone/rasmol").string() + " does not exist;", 0), 0u)
        << message;
    EXPECT_NE(message.find(SettingsFile()), std::string::npos) << message;
    EXPECT_EQ(Settings(), before);
    EXPECT_FALSE(ViewerRan());
    EXPECT_EQ(Viewers.size(), registered);
}

TEST_F(ViewerLinkLinux, AStoredDirectoryIsNamedAsSuch)
{
    // The path exists, so it must get a message of its own instead of the one for a missing file.
    StorePath((FDir / "bin").string());
    std::string message = MessageOf([] { LaunchViewer(); });
    EXPECT_EQ(message.rfind("The viewer " + (FDir / "bin").string() + " is a directory;", 0), 0u) << message;
    EXPECT_FALSE(ViewerRan());
}

TEST_F(ViewerLinkLinux, TheViewerInheritsNoOtherDescriptorOfTheTool)
{
    StorePath(Program("bin/fdviewer",
                      "#!/bin/bash\n"
                      "{ [ -e /proc/$$/fd/57 ] && echo fd57=open || echo fd57=closed\n"
                      "  read -r -t 1 line; [ $? -gt 128 ] && echo stdin=open || echo stdin=ended\n"
                      "} > \"$FAKE_LOG.tmp\"\nmv \"$FAKE_LOG.tmp\" \"$FAKE_LOG\"\n"));
    int file = ::open((FDir / "held.txt").string().c_str(), O_WRONLY | O_CREAT, 0644);  // no O_CLOEXEC
    ASSERT_GE(file, 0);
    // The copy made by dup2 has no close-on-exec flag, so 57 would pass into the viewer unless the
    // link closes it. It stays open here until the command has been sent.
    ASSERT_EQ(::dup2(file, 57), 57);
    TViewerInfo viewer = LaunchViewer();
    SendViewerCommand("script x.scr", viewer.CommandWindow);
    ::close(57);
    ::close(file);
    EXPECT_EQ(ViewerRecord(), "fd57=closed\nstdin=open\n");
}

TEST_F(ViewerLinkLinux, GraphicalChooser)
{
    Env.Set("DISPLAY", ":77");
    // Without this variable the link falls back on HOME, which SetUp pointed into the test folder.
    Env.Set("XDG_CONFIG_HOME", std::nullopt);  // the settings go to ~/.config then
    Program("bin/rasmol", "#!/bin/sh\n");
    Program("bin/zenity", "#!/bin/bash\nprintf '%s\\n' \"$@\" > \"" + (FDir / "zenity.args").string() +
                              "\"\n[ -e \"" + (FDir / "cancel").string() + "\" ] && exit 1\necho \"" +
                              Viewer + "\"\n");
    std::string settings = (FDir / "home/.config/colmark/RasCom.ini").string();

    WriteWholeFile((FDir / "cancel").string(), "");
    EXPECT_EQ(LaunchViewer().CommandWindow, 0);
    EXPECT_FALSE(FileExists(settings));
    std::string args;
    ASSERT_TRUE(TryReadWholeFile((FDir / "zenity.args").string(), args));
    // The rasmol script found on PATH is offered as the preselected file.
    EXPECT_EQ(args, "--file-selection\n--title=Select RasMol executable file\n--filename=" +
                        (FDir / "bin/rasmol").string() + "\n");

    fs::remove(FDir / "cancel");
    TViewerInfo viewer = LaunchViewer();
    ASSERT_NE(viewer.CommandWindow, 0);
    std::string stored;
    ASSERT_TRUE(TryReadWholeFile(settings, stored));
    EXPECT_EQ(stored, "[RasWin]\r\nexe=" + Viewer + "\r\n");
    SendViewerCommand("script x.scr", viewer.CommandWindow);
    EXPECT_NE(ViewerRecord().find("arg=x.scr"), std::string::npos);

    // A chooser that cannot open the display leaves the terminal, here none.
    Program("bin/zenity", "#!/bin/sh\nexit 255\n");
    // A stored path would be used without asking, so it has to go before the chooser is tried
    // again.
    fs::remove(settings);
    EXPECT_EQ(LaunchViewer().CommandWindow, 0);
}

TEST_F(ViewerLinkLinux, TerminalPromptOffersTheViewerOnPath)
{
    std::string rasmol = Program("bin/rasmol", std::string(FakeViewer));
    // What is written to the master side arrives on the terminal as typed input. The terminal can
    // be opened only after grantpt and unlockpt.
    int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(::grantpt(master), 0);
    ASSERT_EQ(::unlockpt(master), 0);
    int terminal = ::open(::ptsname(master), O_RDWR | O_NOCTTY);
    ASSERT_GE(terminal, 0);
    ::dup2(terminal, 0);
    ::close(terminal);

    // A missing file is asked again; an empty answer takes the offered one.
    std::string answers = "missing/rasmol\n\n";
    // The answers are typed ahead because LaunchViewer reads them in this same thread. The first
    // names no file, so the prompt comes again and the empty line takes bin/rasmol from PATH.
    ASSERT_EQ(::write(master, answers.data(), answers.size()), static_cast<ssize_t>(answers.size()));
    TViewerInfo viewer = LaunchViewer();
    ASSERT_NE(viewer.CommandWindow, 0);
    EXPECT_EQ(Settings(), "[RasWin]\r\nexe=" + rasmol + "\r\n");

    // A relative answer is taken from the current directory; end of input chooses nothing.
    fs::remove(SettingsFile());
    // The current directory is the test folder, so this answer is stored as the full path in
    // Viewer.
    answers = "bin/fakeviewer\n";
    ASSERT_EQ(::write(master, answers.data(), answers.size()), static_cast<ssize_t>(answers.size()));
    EXPECT_NE(LaunchViewer().CommandWindow, 0);
    EXPECT_EQ(Settings(), "[RasWin]\r\nexe=" + Viewer + "\r\n");
    fs::remove(SettingsFile());
    // Ctrl-D at the start of a line makes the read return no bytes, which the prompt takes as the
    // end of input.
    answers = "\x04";
    ASSERT_EQ(::write(master, answers.data(), answers.size()), static_cast<ssize_t>(answers.size()));
    EXPECT_EQ(LaunchViewer().CommandWindow, 0);
    EXPECT_EQ(Settings(), "<none>");
    ::close(master);
}
