#include "alignment/uKmerIndex.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "alignment/uKmerCodes.h"

TKmerIndex::TKmerIndex(TKmerAlphabet alphabet)
{
    std::memset(FCode, -1, sizeof FCode);
    const char* letters = alphabet == TKmerAlphabet::Protein ? "acdefghiklmnpqrstvwy" : "acgt";
    for (std::int32_t i = 0; letters[i]; ++i) {
        const auto c = static_cast<unsigned char>(letters[i]);
        FCode[c] = static_cast<std::int8_t>(i);
        FCode[c - 'a' + 'A'] = static_cast<std::int8_t>(i);
    }
    if (alphabet == TKmerAlphabet::NucleicAcid) FCode['u'] = FCode['U'] = FCode['t'];
    FK = alphabet == TKmerAlphabet::Protein ? 3 : 6;
    FBits = alphabet == TKmerAlphabet::Protein ? 5 : 2;
    for (std::size_t c = 0; c < 256; ++c) FDense[c] = FCode[c] < 0 ? 31 : static_cast<std::uint8_t>(FCode[c]);
}

namespace {

// Whether GaplessCodesAvx512 may be called here.
bool CompressesBy64()
{
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
    static const bool available = KmerCodesAvx512Built && __builtin_cpu_supports("avx512vbmi2") &&
                                  __builtin_cpu_supports("avx512vbmi") && __builtin_cpu_supports("avx512bw");
    return available;
#else
    return false;
#endif
}

// Adds bit c of bits(i) to count[c] (c = 0 .. 7) for every i below n. Byte c of a 64-bit sum
// counts bit c, so that no count waits for the one before; the sums go to count before a byte
// can overflow.
template <class TBits>
void CountByBytes(std::size_t n, std::int32_t (&count)[8], TBits bits)
{
    static const auto spread = [] {
        std::array<std::uint64_t, 256> table{};
        for (std::size_t m = 0; m < 256; ++m)
            for (std::size_t c = 0; c < 8; ++c)
                if ((m >> c) & 1) table[m] |= std::uint64_t{1} << (8 * c);
        return table;
    }();
    for (std::size_t from = 0; from < n; from += 255) {
        const std::size_t to = std::min(n, from + 255);
        std::uint64_t sums = 0;
        for (std::size_t i = from; i < to; ++i) sums += spread[bits(i)];
        for (std::size_t c = 0; c < 8; ++c) count[c] += static_cast<std::int32_t>((sums >> (8 * c)) & 0xff);
    }
}

// Protein hits into hits (one per chain, in groups of 8) from the n codes codeAt(i) gives,
// each word being the three codes from i on: every word is three independent loads, with no
// run to keep, and without a branch per word (whether a word is a hit is as good as random).
template <class TCodeAt>
void ProteinHits(const std::vector<std::vector<std::uint8_t>>& groups, std::size_t chainCount, std::size_t n,
                 std::vector<std::int32_t>& hits, TCodeAt codeAt)
{
    hits.assign(chainCount, 0);
    for (std::size_t g = 0; g < groups.size(); ++g) {
        const std::uint8_t* group = groups[g].data();
        const std::size_t chains = std::min<std::size_t>(8, chainCount - 8 * g);
        std::int32_t count[8] = {};
        CountByBytes(n < 3 ? 0 : n - 2, count, [&](std::size_t i) {
            return group[(unsigned{codeAt(i)} << 10) | (unsigned{codeAt(i + 1)} << 5) |
                         unsigned{codeAt(i + 2)}];
        });
        std::copy_n(count, chains, hits.data() + 8 * g);
    }
}

// Calls found(code) for every word of k letters of text, a letter outside the alphabet
// breaking the words through it.
template <class TFound>
void ForEachWord(const char* text, std::size_t length, const std::int8_t* codes, std::int32_t k,
                 std::int32_t bits, TFound found)
{
    const std::uint32_t mask = (std::uint32_t{1} << (k * bits)) - 1;
    std::uint32_t word = 0;
    std::int32_t run = 0;
    for (std::size_t i = 0; i < length; ++i) {
        const std::int8_t code = codes[static_cast<unsigned char>(text[i])];
        if (code < 0) {
            run = 0;
            continue;
        }
        word = ((word << bits) | static_cast<std::uint32_t>(code)) & mask;
        if (++run >= k) found(word);
    }
}

}  // namespace

std::int32_t TKmerIndex::AddChain(const std::string& letters)
{
    const auto chain = static_cast<std::int32_t>(FWordPositions.size());
    if (chain % 8 == 0) FGroups.emplace_back(std::size_t{1} << (FK * FBits), 0);
    std::vector<std::uint8_t>& group = FGroups.back();
    const auto bit = static_cast<std::uint8_t>(1u << (chain % 8));
    std::int32_t positions = 0;
    ForEachWord(letters.data(), letters.size(), FCode, FK, FBits, [&](std::uint32_t word) {
        group[word] |= bit;
        ++positions;
    });
    FWordPositions.push_back(positions);
    return chain;
}

void TKmerIndex::Hits(const char* letters, std::size_t length, std::vector<std::int32_t>& hits) const
{
    if (FBits == 5 && FK == 3) {
        // A letter outside the alphabet reads as code 31, which no chain word has.
        const auto* text = reinterpret_cast<const unsigned char*>(letters);
        ProteinHits(FGroups, FWordPositions.size(), length, hits,
                    [&](std::size_t i) { return FDense[text[i]]; });
        return;
    }
    hits.assign(FWordPositions.size(), 0);
    for (std::size_t g = 0; g < FGroups.size(); ++g) {
        const std::uint8_t* group = FGroups[g].data();
        const std::size_t chains = std::min<std::size_t>(8, FWordPositions.size() - 8 * g);
        std::int32_t count[8] = {};
        ForEachWord(letters, length, FCode, FK, FBits, [&](std::uint32_t word) {
            const unsigned m = group[word];
            for (std::size_t c = 0; c < chains; ++c) count[c] += static_cast<std::int32_t>((m >> c) & 1u);
        });
        std::copy_n(count, chains, hits.data() + 8 * g);
    }
}

void TKmerIndex::RecordHits(const char* record, std::size_t length, std::vector<std::int32_t>& hits) const
{
    const auto* text = reinterpret_cast<const unsigned char*>(record);
    if (FBits != 5 || FK != 3) {
        FLetters.resize(length);
        char* to = FLetters.data();
        std::size_t n = 0;
        for (std::size_t i = 0; i < length; ++i) {
            to[n] = record[i];
            n += static_cast<std::size_t>(text[i] != '-');
        }
        Hits(FLetters.data(), n, hits);
        return;
    }
    // Protein: the letters' codes without the gaps (branch-free: the gaps fall anywhere), then
    // each word from three codes at hand.
    FCodes.resize(length + 64);
    std::uint8_t* codes = FCodes.data();
    std::size_t n = 0;
    if (CompressesBy64()) {
        n = GaplessCodesAvx512(text, length, FDense, codes);
    } else {
        for (std::size_t i = 0; i < length; ++i) {
            codes[n] = FDense[text[i]];
            n += static_cast<std::size_t>(text[i] != '-');
        }
    }
    ProteinHits(FGroups, FWordPositions.size(), n, hits, [codes](std::size_t i) { return codes[i]; });
}
