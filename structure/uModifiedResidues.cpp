/*
 * Maps a residue name to its parent's letter through gemmi's residue table, once empty names and
 * names in the program's own table have been answered with 0.
 */
#include "structure/uModifiedResidues.h"

#include <string>

// gemmi's headers are slow to compile: only this file includes them.
#include <gemmi/resinfo.hpp>

#include "structure/uAANames.h"

char ModifiedAminoAcidLetter(std::string_view name)
{
    if (name.empty() || ResidueIndexOfName(name) >= 0) return 0;
    std::string key(name);
    for (char& c : key)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    const gemmi::ResidueInfo info = gemmi::find_tabulated_residue(key);
    if (!info.is_amino_acid()) return 0;
    const char code = info.one_letter_code;
    // gemmi gives modified residues a lower-case letter, so 'm' for MSE becomes 'M'.
    if (code >= 'a' && code <= 'z') return static_cast<char>(code - 'a' + 'A');
    return code >= 'A' && code <= 'Z' ? code : 0;
}
