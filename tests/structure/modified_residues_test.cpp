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
             {"MSEX", 0}}) {
        EXPECT_EQ(ModifiedAminoAcidLetter(c.Name), c.Letter) << c.Name;
    }
}
