// The k-mer prefilter's hits of a record with its gaps are the hits of its letters alone.

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "alignment/uKmerIndex.h"

// Random chains and records over letters of both cases, letters outside the alphabets (X, '*',
// '.', bytes from 128 up) and gaps in runs and alone, of every length around the 64 columns the
// wide path takes at a time, against 1 to 9 chains (more than one group of 8).
TEST(KmerIndex, RecordHitsAreTheHitsOfTheLettersWithoutTheGaps)
{
    std::mt19937 random(7);
    const std::string protein = "ACDEFGHIKLMNPQRSTVWYacdefghiklmnpqrstvwyXx*.";
    const std::string nucleic = "ACGTUacgtuNn.";
    const auto pick = [&](const std::string& from) {
        return from[std::uniform_int_distribution<std::size_t>(0, from.size() - 1)(random)];
    };
    for (const TKmerAlphabet alphabet : {TKmerAlphabet::Protein, TKmerAlphabet::NucleicAcid}) {
        const std::string& letters = alphabet == TKmerAlphabet::Protein ? protein : nucleic;
        for (std::int32_t chains = 1; chains <= 9; chains += 4) {
            TKmerIndex index(alphabet);
            std::vector<std::string> chainTexts;
            for (std::int32_t c = 0; c < chains; ++c) {
                std::string text;
                // Short chains over few letters, so that records share their words.
                for (int i = 0; i < 40; ++i) text += letters[static_cast<std::size_t>(random() % 6)];
                index.AddChain(text);
                chainTexts.push_back(text);
            }
            for (std::size_t length = 0; length <= 200; ++length) {
                SCOPED_TRACE(length);
                const double gapShare = static_cast<double>(length % 5) / 5;
                std::string record;
                for (std::size_t i = 0; i < length; ++i) {
                    const double draw = std::uniform_real_distribution<double>(0, 1)(random);
                    if (draw < gapShare) {
                        record += '-';
                    } else if (draw < gapShare + 0.02) {
                        record += static_cast<char>(0x80 + random() % 128);
                    } else {
                        // Mostly a chain's own letters, so that there are hits.
                        record += draw < 0.8 ? chainTexts[random() % chainTexts.size()][random() % 40]
                                             : pick(letters);
                    }
                }
                std::string withoutGaps;
                for (const char c : record)
                    if (c != '-') withoutGaps += c;
                std::vector<std::int32_t> expected, got;
                index.Hits(withoutGaps.data(), withoutGaps.size(), expected);
                index.RecordHits(record.data(), record.size(), got);
                EXPECT_EQ(got, expected);
            }
        }
    }
}
