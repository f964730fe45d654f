#include "viewer/uRasCom.h"

#include <cstdlib>

#include "platform/Exception.h"
#include "platform/FileIO.h"
#include "platform/NumberConversion.h"
#include "viewer/uRasComPlatform.h"

std::vector<TViewerInfo> Viewers;

namespace {

// The text with each control character shown as <code>, fit for a one-line message.
std::string Printable(const std::string& text)
{
    std::string out;
    for (char c : text) {
        unsigned char code = static_cast<unsigned char>(c);
        if (code < 32 || code == 127)
            out += "<" + std::to_string(code) + ">";
        else
            out += c;
    }
    return out;
}

}  // namespace

int EnvironmentNumber(const char* name, int defaultValue)
{
    const char* text = std::getenv(name);
    std::int32_t value = 0;
    if (!text || !TryStrToInt(text, value) || value < 1) return defaultValue;
    return value;
}

TViewerInfo LaunchViewer()
{
    std::string path = ReadViewerPath();
    if (!FileExists(path)) {
        std::string chosen;
        if (AskForViewerPath(chosen)) {
            path = chosen;
            StoreViewerPath(path);
        }
    }
    // A cancelled dialog over a stored path whose file is gone means no viewer as well:
    // starting the missing file could only fail.
    if (path == Missing) return TViewerInfo{};
    if (!FileExists(path)) {
        ReportUnusableViewerPath(path);
        return TViewerInfo{};
    }
    TViewerInfo viewer = StartViewer(path);
    Viewers.push_back(viewer);
    return viewer;
}

int IndexOfViewer(TWindowHandle window)
{
    for (std::size_t i = 0; i < Viewers.size(); ++i)
        if (Viewers[i].CommandWindow == window) return static_cast<int>(i);
    for (std::size_t i = 0; i < Viewers.size(); ++i)
        if (Viewers[i].MainWindow == window) return static_cast<int>(i);
    return -1;
}

void ShowViewer(TWindowHandle window, int showCommand)
{
    int i = IndexOfViewer(window);
    if (i != -1) ShowCommandWindow(static_cast<std::size_t>(i), showCommand);
}

void SendViewerCommand(const std::string& text, TWindowHandle window)
{
    int i = IndexOfViewer(window);
    if (i == -1) return;
    // The viewer carries out its command line at a carriage return; a control character inside
    // the text would cut it into several commands or edit the line.
    for (char c : text) {
        unsigned char code = static_cast<unsigned char>(c);
        if (code < 32 || code == 127)
            throw Exception("The viewer command contains the control character " + std::to_string(code) +
                            " and is not sent: " + Printable(text));
    }
    TypeCommand(static_cast<std::size_t>(i), text);
}
