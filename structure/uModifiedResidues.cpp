#include "structure/uModifiedResidues.h"

#include <string>

// gemmi's headers are slow to compile: only this file includes them.
#include <gemmi/resinfo.hpp>

#include "platform/Ascii.h"
#include "structure/uAANames.h"

char ModifiedAminoAcidLetter(std::string_view name)
{
    if (name.empty() || ResidueIndexOfName(name) >= 0) return 0;
    const gemmi::ResidueInfo info = gemmi::find_tabulated_residue(ToUpperAscii(std::string(name)));
    if (!info.is_amino_acid()) return 0;
    const char code = ToUpperAscii(info.one_letter_code);
    return code >= 'A' && code <= 'Z' ? code : 0;
}
