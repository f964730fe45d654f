#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "structure/uModifiedResidues.h"

TEST(ModifiedResiduesTest, LettersOfModifiedAminoAcidsOnly)
{
    struct Case {
        std::string Name;
        char Letter;
    };
    for (const Case& c : std::vector<Case>{
             {"MSE", 'M'},
             {"mse", 'M'},
             {"Mse", 'M'},  // compared in upper case
             {"M3L", 'K'},
             {"SEP", 'S'},
             {"TPO", 'T'},
             {"PTR", 'Y'},
             {"HYP", 'P'},
             {"PCA", 'E'},
             {"CSO", 'C'},
             {"SEC", 'U'},
             {"DAL", 'A'},  // a D-amino acid is one too
             {"UNK", 'X'},
             // Names of the residue table keep their own letters.
             {"MET", 0},
             {"ALA", 0},
             {"lys", 0},
             // Water, ligands, ions, sugars, nucleotides, a name without a letter, unknown names.
             {"HOH", 0},
             {"HEM", 0},
             {"SO4", 0},
             {"NAG", 0},
             {"ZN", 0},
             {"DA", 0},
             {"3FG", 0},
             {"XYZ", 0},
             {"", 0},
             {"MSEX", 0},
             // Bytes above 0x7F (Latin-1, UTF-8): no name of any table.
             {"\xe9\xe9\xe9", 0},
             {"M\xc9"
              "E",
              0},
             {"\xff", 0}}) {
        EXPECT_EQ(ModifiedAminoAcidLetter(c.Name), c.Letter) << c.Name;
    }
}

TEST(ModifiedResiduesTest, StandardResidueNames)
{
    for (const char* name : {"ALA", "MET", "HOH", "MSE", "\xe9\xe9\xe9",
                             "A\x80"
                             "A",
                             "DA", "U", "ala"}) {
        const std::string_view n(name);
        const bool standard = n == "ALA" || n == "MET" || n == "DA" || n == "U";
        EXPECT_EQ(IsStandardResidueName(n), standard) << name;
    }
}
