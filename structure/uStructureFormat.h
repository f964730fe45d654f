#pragma once

// The format of a structure file, found from its first characters rather than its name.

#include <string_view>

#include "structure/uPDBStructure.h"

// mmCIF when the first line that is neither blank nor a comment ('#') starts with "data_"
// (any case), else PDB. Head is the start of the text; whole says it is the whole text.
// Decided is false when head ends before the answer is known (read more and ask again).
TStructureFormat FormatOfText(std::string_view head, bool whole, bool& decided);
