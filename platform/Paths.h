#pragma once

#include <string>

// The current directory of the process, ending with a path separator.
std::string CurrentDirectory();

// The full path of the running executable.
std::string ExecutablePath();

// The directory of the running executable, ending with a path separator.
std::string ExecutableDirectory();

// The path separator of this platform.
char PathSeparator();

// A path that names its file without the current directory, used as it is. POSIX: one that
// starts with '/'. Windows: one with a drive letter (C:\x, C:x), a UNC or device path
// (\\server\share, \\?\C:\x) or one that starts at the current drive's root (\x); '/' is taken
// for '\' throughout.
bool IsAbsolutePath(const std::string& path);
// The rules of each platform, so that both can be tested anywhere.
bool IsPosixAbsolutePath(const std::string& path);
bool IsWindowsAbsolutePath(const std::string& path);
