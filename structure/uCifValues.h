#pragma once

// The parts of mmCIF reading that need no CIF parser: integers of the _atom_site table and the
// line of a value in the text. Kept out of uCifReader.cpp, the one file with the parser.

#include <cstddef>
#include <cstdint>
#include <string_view>

// A CIF integer as gemmi reads one (blanks around an optional sign and digits); false for other
// text and for a number past 32 bits, which gemmi would wrap around.
bool ParseCifInt32(std::string_view value, std::int32_t& number);

// The line (1-based) of the token that stands tokens tokens after the one that starts line
// startLine (the loop_ keyword: its tags, then its values row by row). Text is valid CIF.
std::int64_t LineOfCifToken(std::string_view text, std::int64_t startLine, std::size_t tokens);
