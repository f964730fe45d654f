#pragma once

#include <string>

// The process's command line, recorded once by the entry point.
void SetCommandLine(int argc, const char* const* argv);
// Number of arguments after the program name.
int ParamCount();
// Argument Index (1 to ParamCount); 0 is the program name. Out of range gives "".
std::string ParamStr(int index);
