#include <gtest/gtest.h>

#include <string>

#include "TestSupport.h"
#include "alignment/uSequences.h"
#include "platform/Exception.h"
#include "structure/uPDBErrors.h"
#include "structure/uPDBStructure.h"

namespace {

// A chain of residues given by name-table index (-1: a name without a one-letter code).
void AddResidue(TChain& chain, std::int8_t nameIndex, std::int32_t number, char insertionCode = ' ')
{
    auto residue = std::make_unique<TResidue>();
    residue->NameIndex = nameIndex;
    residue->ResidueNumber = number;
    residue->InsertionCode = insertionCode;
    chain.Add(std::move(residue));
}

}  // namespace

TEST(SequencesResidues, WholeChain)
{
    TChain chain;
    AddResidue(chain, 0, 10);       // A
    AddResidue(chain, -1, 11);      // no one-letter code
    AddResidue(chain, 1, 11, 'B');  // R with an insertion code
    AddResidue(chain, 28, 12);      // a nucleotide letter, already lower case
    TPdbProteinText s;
    s.AddResidues(chain, OpenBound, OpenBound);
    ASSERT_EQ(s.Count(), 4);
    EXPECT_EQ(s.Text(), "a-rt");
    // The residue without a code is a real item: counted, returned, with its residue.
    EXPECT_EQ(s.NonGapCount(), 4);
    ASSERT_NE(s.Items(1), nullptr);
    EXPECT_EQ(s.Items(1)->Letter, '-');
    EXPECT_EQ(s.Items(1)->Residue, chain.Residues(1));
    EXPECT_EQ(s.Items(2)->Number, 11);
    EXPECT_EQ(s.Items(2)->InsertionCode, 'B');
    EXPECT_EQ(s.Items(0)->Residue, chain.Residues(0));
}

TEST(SequencesResidues, Ranges)
{
    TChain chain;
    for (int i = 0; i < 5; ++i) AddResidue(chain, static_cast<std::int8_t>(i), 100 + i);
    TSequence s;
    s.AddResidues(chain, 2, 2);
    EXPECT_EQ(s.Text(), "d");
    s.AddResidues(chain, OpenBound, 1);
    s.AddResidues(chain, 3, OpenBound);
    EXPECT_EQ(s.Text(), "darnc");
    EXPECT_EQ(MessageOf([&] { s.AddResidues(chain, 3, 2); }), "Right < Left");
    EXPECT_EQ(s.Count(), 5);
    // Past the chain's end the chain's own error passes through; what came before it stays.
    EXPECT_THROW(s.AddResidues(chain, 4, 6), EPdbException);
    EXPECT_EQ(s.Text(), "darncc");
    TChain empty;
    EXPECT_EQ(MessageOf([&] { s.AddResidues(empty, OpenBound, OpenBound); }), "Right < Left");
}
