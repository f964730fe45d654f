#include "alignment/uKmerIndex.h"

#include <algorithm>
#include <cstring>

TKmerIndex::TKmerIndex(TKmerAlphabet alphabet)
{
    std::memset(FCode, -1, sizeof FCode);
    const char* letters = alphabet == TKmerAlphabet::Protein ? "acdefghiklmnpqrstvwy" : "acgt";
    FLetters = static_cast<std::int32_t>(std::strlen(letters));
    for (std::int32_t i = 0; i < FLetters; ++i) {
        const auto c = static_cast<unsigned char>(letters[i]);
        FCode[c] = static_cast<std::int8_t>(i);
        FCode[c - 'a' + 'A'] = static_cast<std::int8_t>(i);
    }
    if (alphabet == TKmerAlphabet::NucleicAcid) FCode['u'] = FCode['U'] = FCode['t'];
    FK = alphabet == TKmerAlphabet::Protein ? 3 : 6;
    FWords = 1;
    for (std::int32_t i = 0; i < FK; ++i) FWords *= FLetters;
}

std::int32_t TKmerIndex::AddChain(const std::string& letters)
{
    const auto chain = static_cast<std::int32_t>(FWordPositions.size());
    std::int32_t positions = 0;
    std::int32_t word = 0;
    std::int32_t run = 0;  // letters of the alphabet in a row up to here
    std::int32_t top = FWords / FLetters;
    for (const char c : letters) {
        const std::int8_t code = FCode[static_cast<unsigned char>(c)];
        if (code < 0) {
            run = 0;
            word = 0;
            continue;
        }
        word = (run >= FK ? word % top : word) * FLetters + code;
        if (run < FK) ++run;
        if (run == FK) {
            FPending.emplace_back(word, chain);
            ++positions;
        }
    }
    FWordPositions.push_back(positions);
    FBuilt = false;
    return chain;
}

void TKmerIndex::Build()
{
    std::sort(FPending.begin(), FPending.end());
    FStart.assign(static_cast<std::size_t>(FWords) + 1, 0);
    FChainOf.clear();
    FTimes.clear();
    for (std::size_t i = 0; i < FPending.size();) {
        std::size_t j = i;
        while (j < FPending.size() && FPending[j] == FPending[i]) ++j;
        FChainOf.push_back(FPending[i].second);
        FTimes.push_back(static_cast<std::int32_t>(j - i));
        ++FStart[static_cast<std::size_t>(FPending[i].first) + 1];
        i = j;
    }
    for (std::int32_t w = 0; w < FWords; ++w)
        FStart[static_cast<std::size_t>(w) + 1] += FStart[static_cast<std::size_t>(w)];
    FSeen.assign(static_cast<std::size_t>(FWords), 0);
    FRowStamp = 0;
    FBuilt = true;
}

void TKmerIndex::Cover(const char* letters, std::size_t length, std::vector<std::int32_t>& coverage)
{
    if (!FBuilt) Build();
    coverage.assign(FWordPositions.size(), 0);
    if (++FRowStamp == 0) {  // the stamps wrapped: start afresh
        std::fill(FSeen.begin(), FSeen.end(), 0);
        FRowStamp = 1;
    }
    const std::int32_t top = FWords / FLetters;
    std::int32_t word = 0;
    std::int32_t run = 0;
    for (std::size_t i = 0; i < length; ++i) {
        const std::int8_t code = FCode[static_cast<unsigned char>(letters[i])];
        if (code < 0) {
            // A gap inside the row does not break a word: the row's letters are what the
            // chain is aligned to. Anything else does.
            if (letters[i] != '-') run = word = 0;
            continue;
        }
        word = (run >= FK ? word % top : word) * FLetters + code;
        if (run < FK) ++run;
        if (run < FK || FSeen[static_cast<std::size_t>(word)] == FRowStamp) continue;
        FSeen[static_cast<std::size_t>(word)] = FRowStamp;
        const std::int32_t end = FStart[static_cast<std::size_t>(word) + 1];
        for (std::int32_t e = FStart[static_cast<std::size_t>(word)]; e < end; ++e)
            coverage[static_cast<std::size_t>(FChainOf[static_cast<std::size_t>(e)])] +=
                FTimes[static_cast<std::size_t>(e)];
    }
}
