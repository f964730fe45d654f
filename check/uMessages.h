#pragma once

// The messages of a run for the user, each one line behind "colmark: " on standard error
// (standard output and the scripts never carry them). One sink and one threshold: quiet=1 keeps
// the errors only. Every text is made safe for a terminal here (EscapeForTerminal), once: a
// message is built from the names as they are.

#include <functional>
#include <string>

enum class TMessageKind {
    Error,    // always written
    Warning,  // "warning: ..."
    Summary   // what a part found, the files written
};

class TMessages {
public:
    // Receives each whole line, "colmark: " in front, without its line end.
    using TSink = std::function<void(TMessageKind kind, const std::string& line)>;

    TMessages();  // to standard error
    explicit TMessages(TSink sink) : FSink(std::move(sink)) {}

    // Messages of a kind past the threshold are dropped: Error keeps the errors only.
    void SetThreshold(TMessageKind threshold) { FThreshold = threshold; }
    void SetQuiet(bool quiet) { FThreshold = quiet ? TMessageKind::Error : TMessageKind::Summary; }

    void Warn(const std::string& text);    // "warning: " + text
    void Inform(const std::string& text);  // text as it is
    void Error(const std::string& text);   // "error: " + text
    // A failed part: "error in <label>: " + text.
    void ErrorIn(const std::string& label, const std::string& text);

private:
    void Write(TMessageKind kind, const std::string& text);

    TSink FSink;
    TMessageKind FThreshold = TMessageKind::Summary;
};

// A file as every message names it: its name in quotes, behind what it is ("structure file
// '2hhb.pdb'"); with NamedInput an empty name is standard input ("alignment file (standard
// input)").
std::string Quoted(const std::string& fileName);
std::string NamedFile(const std::string& what, const std::string& fileName);
std::string NamedInput(const std::string& what, const std::string& fileName);

// The sink of the tool: the line and a line end to standard error, standard output flushed first
// so the two keep their order on a shared terminal.
void WriteToStandardError(TMessageKind kind, const std::string& line);
