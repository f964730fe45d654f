#pragma once

// The k-mer prefilter of chain association: how much of each chain's letters a row shares in
// short words, counted in one pass over the row. The chains are indexed, not the rows: a
// structure has a few chains and an alignment up to tens of thousands of rows, so one pass
// over every row's letters against a small table of the chains' words costs less time and far
// less memory than an index of all rows' words.

#include <cstdint>
#include <string>
#include <vector>

// Which alphabet words are read in.
enum class TKmerAlphabet { Protein, NucleicAcid };

class TKmerIndex {
public:
    // Words of k letters: k = 3 over the 20 amino acids (8,000 words, a table that stays in
    // the cache), 6 over A, C, G, T/U (4,096 words; nucleic-acid letters are few, so words
    // must be longer to mean anything).
    explicit TKmerIndex(TKmerAlphabet alphabet);

    std::int32_t K() const { return FK; }
    // Adds a chain's letters (lower case; any other character breaks the words through it)
    // and returns its number, from 0 in the order added.
    std::int32_t AddChain(const std::string& letters);
    // The chain's positions at which a whole word starts.
    std::int32_t WordPositions(std::int32_t chain) const
    {
        return FWordPositions[static_cast<std::size_t>(chain)];
    }

    // Coverage of each chain by a row's letters (gaps may be there and break words): the
    // number of the chain's word positions whose word occurs anywhere in the row. coverage
    // gets one entry per chain. The first call after the last AddChain finishes the table.
    void Cover(const char* letters, std::size_t length, std::vector<std::int32_t>& coverage);

private:
    std::int32_t FK;
    std::int32_t FLetters;  // alphabet size
    std::int32_t FWords;    // FLetters^FK
    std::int8_t FCode[256];
    std::vector<std::int32_t> FWordPositions;
    // Gathered by AddChain: (word, chain) once per word position.
    std::vector<std::pair<std::int32_t, std::int32_t>> FPending;
    bool FBuilt = false;
    // Per word the chains that hold it and how often: entries FStart[w] .. FStart[w + 1].
    std::vector<std::int32_t> FStart;
    std::vector<std::int32_t> FChainOf;
    std::vector<std::int32_t> FTimes;
    // The row a word was last counted for, so that a word counts once per row.
    std::vector<std::uint32_t> FSeen;
    std::uint32_t FRowStamp = 0;

    void Build();
};
