#include "structure/uModifiedResidues.h"

#include <string>

// gemmi's headers are slow to compile: only this file includes them.
#include <gemmi/resinfo.hpp>

#include "platform/Ascii.h"
#include "structure/uAANames.h"

namespace {

// gemmi's residue table by name. It holds ASCII names only, and its lookup shifts the name's
// characters as signed values, undefined for a byte above 0x7F: such a name never reaches it.
gemmi::ResidueInfo TabulatedResidue(std::string_view name)
{
    for (char c : name)
        if (static_cast<unsigned char>(c) > 0x7F) return gemmi::find_tabulated_residue("");  // unknown
    return gemmi::find_tabulated_residue(std::string(name));
}

}  // namespace

bool IsStandardResidueName(std::string_view name)
{
    return TabulatedResidue(name).is_standard();
}

char ModifiedAminoAcidLetter(std::string_view name)
{
    if (name.empty() || ResidueIndexOfName(name) >= 0) return 0;
    const gemmi::ResidueInfo info = TabulatedResidue(ToUpperAscii(std::string(name)));
    if (!info.is_amino_acid()) return 0;
    const char code = ToUpperAscii(info.one_letter_code);
    return code >= 'A' && code <= 'Z' ? code : 0;
}
