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
