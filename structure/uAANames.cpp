#include "structure/uAANames.h"

const std::array<std::string_view, 30> ResidueNames = {
    "ALA", "ARG", "ASP", "ASN", "CYS", "GLN", "GLU", "GLY", "HIS", "ILE", "LEU", "LYS", "MET", "PHE", "PRO",
    "SER", "THR", "TRP", "TYR", "VAL", "  G", "  C", "  A", "  T", "  U", " +G", " +C", " +A", " +T", " +U"};

const std::string_view ResidueLetters = "ARDNCQEGHILKMFPSTWYVGCATUgcatu";

namespace {

char UpCase(char c)
{
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

}  // namespace

std::int8_t ResidueIndexOfName(std::string_view Name)
{
    char name[3];
    const std::size_t n = Name.size() < 3 ? Name.size() : 3;
    for (std::size_t i = 0; i < n; ++i) name[i] = UpCase(Name[i]);
    const std::string_view key(name, n);
    for (std::size_t i = 0; i < ResidueNames.size(); ++i)
        if (ResidueNames[i] == key) return static_cast<std::int8_t>(i);
    return -1;
}

std::int8_t ResidueIndexOfLetter(char Letter)
{
    const bool nucleotide = Letter == 'a' || Letter == 'c' || Letter == 'g' || Letter == 't' || Letter == 'u';
    const std::size_t i = ResidueLetters.find(nucleotide ? Letter : UpCase(Letter));
    return i == std::string_view::npos ? std::int8_t{-1} : static_cast<std::int8_t>(i);
}

std::string ThreeLetterName(char Letter)
{
    const std::int8_t i = ResidueIndexOfLetter(Letter);
    return i < 0 ? std::string("XXX") : std::string(ResidueNames[static_cast<std::size_t>(i)]);
}
