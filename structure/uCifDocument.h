#pragma once

// Parsing mmCIF text into gemmi's document: the one file that instantiates gemmi's parser, so
// that the compiler inlines it alike whatever the reading code around it.

#include <gemmi/cifdoc.hpp>
#include <string>
#include <string_view>

// The document of text; text that is not valid CIF raises EPdbException with gemmi's message
// (which names fileName and the line).
gemmi::cif::Document ReadCifDocument(std::string_view text, const std::string& fileName);
