/*
 * Translates residue names and letters through two parallel tables: position i in one belongs to
 * position i in the other, so both must change together. ThreeLetterName goes from letter to index
 * to name.
 */
#include "structure/uAANames.h"

#include "platform/Ascii.h"

// The deoxynucleotides come last, as PDB's columns 18-20 write them; the readers pass them
// without the blank ("DA"), as mmCIF writes them.
const std::array<std::string_view, 36> ResidueNames = {
    "ALA", "ARG", "ASP", "ASN", "CYS", "GLN", "GLU", "GLY", "HIS", "ILE", "LEU", "LYS",
    "MET", "PHE", "PRO", "SER", "THR", "TRP", "TYR", "VAL", "  G", "  C", "  A", "  T",
    "  U", " +G", " +C", " +A", " +T", " +U", " DA", " DC", " DG", " DT", " DI", " DU"};

// Some letters repeat and the search takes the first: 'G' gives 7 (GLY), not 20.
const std::string_view ResidueLetters = "ARDNCQEGHILKMFPSTWYVGCATUgcatuacgtiu";

const std::size_t FirstDeoxyNucleotide = 30;

std::int8_t ResidueIndexOfName(std::string_view name)
{
    char upper[3];
    const std::size_t n = name.size() < 3 ? name.size() : 3;
    for (std::size_t i = 0; i < n; ++i) upper[i] = ToUpperAscii(name[i]);
    const std::string_view key(upper, n);
    // "DA" matches row 30, " DA" less its blank; an empty name matches no row and gives -1.
    for (std::size_t i = 0; i < ResidueNames.size(); ++i)
        if (ResidueNames[i] == key || (i >= FirstDeoxyNucleotide && ResidueNames[i].substr(1) == key))
            return static_cast<std::int8_t>(i);
    return -1;
}

std::int8_t ResidueIndexOfLetter(char letter)
{
    // Case matters for these: 'g' gives 25 (" +G"), but upper-cased it would give 7 (GLY).
    const bool nucleotide = letter == 'a' || letter == 'c' || letter == 'g' || letter == 't' || letter == 'u';
    const std::size_t i = ResidueLetters.find(nucleotide ? letter : ToUpperAscii(letter));
    return i == std::string_view::npos ? std::int8_t{-1} : static_cast<std::int8_t>(i);
}

std::string ThreeLetterName(char letter)
{
    const std::int8_t i = ResidueIndexOfLetter(letter);
    return i < 0 ? std::string("XXX") : std::string(ResidueNames[static_cast<std::size_t>(i)]);
}
