#pragma once

// The k-mer prefilter of chain association: how many of a row's short words the chain has,
// counted in one pass over the row. The chains are indexed, not the rows: a structure has a
// few chains and an alignment up to tens of thousands of rows, so one pass over every row's
// letters against a small table of the chains' words costs less time and far less memory
// than an index of all rows' words.

#include <cstdint>
#include <string>
#include <vector>

// Which alphabet words are read in.
enum class TKmerAlphabet { Protein, NucleicAcid };

class TKmerIndex {
public:
    // Words of k letters: k = 3 over the 20 amino acids (5 bits a letter: 32,768 codes, a
    // byte each, a table that stays in the cache), 6 over A, C, G, T/U (4,096 codes;
    // nucleic-acid letters are few, so words must be longer to mean anything).
    explicit TKmerIndex(TKmerAlphabet alphabet);

    std::int32_t K() const { return FK; }
    // Adds a chain's letters (any other character breaks the words through it) and returns
    // its number, from 0 in the order added.
    std::int32_t AddChain(const std::string& letters);
    // The chain's positions at which a whole word starts.
    std::int32_t WordPositions(std::int32_t chain) const
    {
        return FWordPositions[static_cast<std::size_t>(chain)];
    }

    // Hits of each chain in a row's letters (no gaps): the number of the row's word positions
    // whose word the chain has. hits gets one entry per chain.
    void Hits(const char* letters, std::size_t length, std::vector<std::int32_t>& hits) const;
    // The same for a record as the alignment file has it, gaps ('-') and all: the hits of its
    // letters without the gaps. Saves taking the gaps out first; not for concurrent use.
    void RecordHits(const char* record, std::size_t length, std::vector<std::int32_t>& hits) const;

private:
    std::int32_t FK;
    std::int32_t FBits;        // bits a letter takes in a word's code
    std::int8_t FCode[256];    // letter code, -1 outside the alphabet
    std::uint8_t FDense[256];  // the same with 31 outside it (protein: a code no word has)
    std::vector<std::int32_t> FWordPositions;
    // Per group of 8 chains, per word code: bit c set when chain 8 g + c has the word.
    std::vector<std::vector<std::uint8_t>> FGroups;
    mutable std::vector<std::uint8_t> FCodes;  // RecordHits' letters as codes
    mutable std::string FLetters;              // RecordHits' letters
};
