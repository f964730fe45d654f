#pragma once

#include <string>
#include <vector>

// Runs the built colmark (or another program) in a directory and collects what it wrote.
struct TToolResult {
    int ExitCode = -1;
    std::string Stdout;
    std::string Stderr;
};

// Where the program reads its standard input from. File: a file holding the text. Pipe: a pipe
// that ends behind the text. Terminal: a pseudo-terminal on which the text is typed ahead and
// ended with Ctrl-D, so the text must end with a line end. Pipe and terminal take the text
// before the program starts: a few KiB at most.
enum class TStandardInput { File, Pipe, Terminal };

TToolResult RunProgram(const std::string& program, const std::vector<std::string>& args,
                       const std::string& workingDirectory, const std::string& stdinText = "",
                       const std::string& stdoutFile = "", TStandardInput input = TStandardInput::File);

// The colmark executable of this build.
std::string ColmarkPath();

// A fresh empty directory under the temporary directory.
std::string MakeTempDir(const std::string& tag);

std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& text);

// Standard error without the tool's summaries and warnings ("colmark: " lines that are no
// errors): what the rules alone write there.
std::string WithoutNotes(const std::string& stderrText);

// The last lines of standard error of a run that keeps the default union name and writes the
// RasMol script to out.scr, and nothing else.
extern const char* const DefaultUnionNameNote;
std::string RunEndLines();
