#pragma once

// The format of a structure file, found from its first characters rather than its name.

#include <cstddef>
#include <string_view>

#include "structure/uPDBStructure.h"

// mmCIF when the first line that is neither blank nor a comment ('#') starts with "data_"
// (any case), else PDB. Head is the start of the text; whole says it is the whole text.
// Decided is false when head ends before the answer is known (read more and ask again).
TStructureFormat FormatOfText(std::string_view head, bool whole, bool& decided);

// The same answer for text that arrives in pieces: each call is given the whole text so far and
// looks only at what came since the last call, so a long run of blanks or comments before the
// first text is read once.
class TStructureFormatScan {
public:
    // True once the format is known; whole says text is the whole text.
    bool Decide(std::string_view text, bool whole);
    TStructureFormat Format() const { return FFormat; }

private:
    std::size_t FPosition = 0;  // blanks and comments end here
    bool FStarted = false;      // the byte order mark has been looked for
    bool FInComment = false;    // FPosition lies inside a comment
    TStructureFormat FFormat = TStructureFormat::Pdb;
};
