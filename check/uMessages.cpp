/*
 * Builds the wording of user messages and passes them to one sink. Warn, Inform, Error and ErrorIn
 * add their prefix and meet in Write, which filters by kind, escapes the text and calls the sink.
 */
#include "check/uMessages.h"

#include <cstdio>

#include "platform/TerminalText.h"

void WriteToStandardError(TMessageKind, const std::string& line)
{
    std::fflush(stdout);
    // Joined first, so the line and its end go out in one fwrite call.
    const std::string text = line + "\n";
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fflush(stderr);
}

std::string Quoted(const std::string& fileName)
{
    std::string text(1, '\'');  // appending: "'" + a temporary trips GCC 12's -Wrestrict at -O3
    return text.append(fileName).append(1, '\'');
}

std::string NamedFile(const std::string& what, const std::string& fileName)
{
    return what + " " + Quoted(fileName);
}

std::string NamedInput(const std::string& what, const std::string& fileName)
{
    return fileName.empty() ? what + " (standard input)" : NamedFile(what, fileName);
}

TMessages::TMessages() : FSink(WriteToStandardError) {}

void TMessages::Write(TMessageKind kind, const std::string& text)
{
    // Relies on the order of TMessageKind: with the threshold at Warning (1), Summary (2) is
    // dropped, while Error (0) passes every threshold.
    if (static_cast<int>(kind) > static_cast<int>(FThreshold)) return;
    FSink(kind, "colmark: " + EscapeForTerminal(text));
}

void TMessages::Warn(const std::string& text)
{
    Write(TMessageKind::Warning, "warning: " + text);
}

void TMessages::Inform(const std::string& text)
{
    Write(TMessageKind::Summary, text);
}

void TMessages::Error(const std::string& text)
{
    Write(TMessageKind::Error, "error: " + text);
}

void TMessages::ErrorIn(const std::string& label, const std::string& text)
{
    Write(TMessageKind::Error, "error in " + label + ": " + text);
}
