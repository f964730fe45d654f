#pragma once

#include <string>

// Text from the inputs made safe for a diagnostic on a terminal: control characters (codes
// below 32 and 127) become "\n", "\r", "\t", "\e" or "\xHH", and a backslash becomes "\\" (except on
// Windows, where it is the path separator), so a section name or a file name cannot move the
// cursor, clear the screen or fake another line. Other bytes, UTF-8 included, are kept.
std::string EscapeForTerminal(const std::string& text);
