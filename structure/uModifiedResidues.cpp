#include "structure/uModifiedResidues.h"

#include <string>

// gemmi's headers are slow to compile: only this file includes them.
#include <gemmi/resinfo.hpp>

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
    std::string key(name);
    for (char& c : key)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    const gemmi::ResidueInfo info = TabulatedResidue(key);
    if (!info.is_amino_acid()) return 0;
    const char code = info.one_letter_code;
    if (code >= 'a' && code <= 'z') return static_cast<char>(code - 'a' + 'A');
    return code >= 'A' && code <= 'Z' ? code : 0;
}
