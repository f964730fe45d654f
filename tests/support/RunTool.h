#pragma once

#include <string>
#include <vector>

// Runs the built colmark (or another program) in a directory and collects what it wrote.
struct TToolResult {
    int ExitCode = -1;
    std::string Stdout;
    std::string Stderr;
};

TToolResult RunProgram(const std::string& program, const std::vector<std::string>& args,
                       const std::string& workingDirectory, const std::string& stdinText = "",
                       const std::string& stdoutFile = "");

// The colmark executable of this build.
std::string ColmarkPath();

// A fresh empty directory under the temporary directory.
std::string MakeTempDir(const std::string& tag);

std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& text);

// Standard error without the tool's summaries and warnings ("colmark: " lines that are no
// errors): what the rules alone write there.
std::string WithoutNotes(const std::string& stderrText);
