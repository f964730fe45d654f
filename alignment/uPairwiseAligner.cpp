#include "alignment/uPairwiseAligner.h"

#include <algorithm>
#include <cstring>

#include "alignment/uBlosum62.h"
#include "platform/Exception.h"
#include "platform/HeapAdvice.h"

namespace {

// Ties go to left, then up, then the third candidate.
inline void StoreBest(std::int32_t third, std::int32_t up, std::int32_t left, std::uint8_t thirdMove,
                      std::int32_t& score, std::uint8_t& move)
{
    if (left >= third && left >= up) {
        score = left;
        move = MoveLeft;
    } else if (up >= third && up >= left) {
        score = up;
        move = MoveUp;
    } else {
        score = third;
        move = thirdMove;
    }
}

template <typename T>
void GrowTo(std::vector<T>& v, std::int64_t n)
{
    if (static_cast<std::int64_t>(v.size()) < n) v.resize(static_cast<std::size_t>(n));
}

constexpr std::int32_t PlainHeight = 32;  // FillStripPlain writes its moves as a 32-row strip

// Entries of one code's row of the profile for a column text of n letters.
std::size_t ProfileStride(std::int32_t n)
{
    return static_cast<std::size_t>(n) + 3 * MaxStripHeight + 1;
}

std::int32_t HeightOf(iTDpKernel k)
{
    switch (k) {
        case iTDpKernel::Sse2:
            return 8;
        case iTDpKernel::Avx2Short:
            return 16;
        default:
            return 32;
    }
}

iTStripKernel KernelOf(iTDpKernel k)
{
    switch (k) {
        case iTDpKernel::Sse2:
            return FillStripSse2;
        case iTDpKernel::Avx2Short:
            return FillStripAvx2Short;
        case iTDpKernel::Avx512Short:
            return FillStripAvx512Short;
        default:
            return FillStripPlain;
    }
}

bool IsShort(iTDpKernel k)
{
    return k == iTDpKernel::Avx2Short || k == iTDpKernel::Avx512Short;
}

// The kernel that fills any scoring: the 32-bit one, or the plain one where it is missing.
iTDpKernel WideKernel()
{
    return DpKernelAvailable(iTDpKernel::Sse2) ? iTDpKernel::Sse2 : iTDpKernel::Plain;
}

}  // namespace

bool DpKernelAvailable(iTDpKernel kernel)
{
    switch (kernel) {
        case iTDpKernel::Auto:
        case iTDpKernel::Plain:
            return true;
#if defined(__x86_64__) || defined(__i386__)
        case iTDpKernel::Sse2:
#if defined(__SSE2__)
            return true;
#else
            return false;
#endif
        case iTDpKernel::Avx2Short:
            return Avx2ShortBuilt && __builtin_cpu_supports("avx2");
        case iTDpKernel::Avx512Short:
            return Avx512ShortBuilt && __builtin_cpu_supports("avx512bw");
#endif
        default:
            return false;
    }
}

bool ShortScoresSafe(const TScoringSystem& scoring, std::int32_t m, std::int32_t n)
{
    std::int64_t largest = 0;
    for (const std::int32_t value : {scoring.GapExists, scoring.GapExtend, scoring.FlangGapExists,
                                     scoring.FlangGapExtend, scoring.Equal, scoring.NotEqual})
        largest = std::max(largest, value < 0 ? -std::int64_t{value} : std::int64_t{value});
    // A score is a border value plus at most two terms per step of its path (m + n steps), so
    // it stays within 3 (m + n + 1) largest; far from the border gap layer and from wrapping.
    if (scoring.Matrix == TScoringMatrix::Blosum62)
        largest = std::max<std::int64_t>(largest, Blosum62Largest);
    return largest <= ShortMaxValue && 4 * (std::int64_t{m} + n + 2) * largest < (std::int64_t{1} << 29);
}

// The definition of a strip, straight from the recurrences, one cell after the other; every
// other kernel must match it bit for bit (tests/alignment/aligner_pairwise_test.cpp).
//   up   = gap(i - 1, j) - GapExtend      left = gap(i, j - 1) - GapExtend
//   main(i, j) = best of left, up, main(i - 1, j - 1) + pair score of A[i] and B[j]
//   gap(i, j)  = best of left, up, main(i, j) - GapExists
// with ties to left, then up (then the diagonal, or the opening); sums wrap in 32 bits. Column 0 holds the
// end-gap scores.
bool FillStripPlain(const iTStripJob& j)
{
    const std::int32_t cols = j.Cols;
    const std::int32_t borderGap = WrapSub(MinusInfinity, j.GE);
    std::vector<std::int32_t> aboveMain(j.InMain, j.InMain + cols);
    std::vector<std::int32_t> aboveGap(j.InGapExt, j.InGapExt + cols);
    std::vector<std::int32_t> main(static_cast<std::size_t>(cols));
    std::vector<std::int32_t> gap(static_cast<std::size_t>(cols));  // minus GapExtend
    if (j.Moves) std::fill_n(j.Moves, 3 * static_cast<std::size_t>(cols + PlainHeight - 2), 0u);
    for (std::int32_t k = 0; k < j.Active; ++k) {
        const std::int32_t r = j.FirstRow + k;
        main[0] = BorderMain(j, r);
        gap[0] = borderGap;
        for (std::int32_t col = 1; col < cols; ++col) {
            const std::int32_t up = aboveGap[static_cast<std::size_t>(col)];
            const std::int32_t left = gap[static_cast<std::size_t>(col - 1)];
            const std::int32_t pair = PairOf(j, j.A[r], j.B[col]);
            std::int32_t mainScore, gapScore;
            std::uint8_t mainMove, gapMove;
            StoreBest(WrapAdd(pair, aboveMain[static_cast<std::size_t>(col - 1)]), up, left, MoveDiagonal,
                      mainScore, mainMove);
            StoreBest(WrapSub(mainScore, j.GX), up, left, MoveOpen, gapScore, gapMove);
            main[static_cast<std::size_t>(col)] = mainScore;
            gap[static_cast<std::size_t>(col)] = WrapSub(gapScore, j.GE);
            if (j.Moves) {
                std::uint32_t* words = j.Moves + 3 * static_cast<std::size_t>(col + k - 1);
                words[0] |= std::uint32_t{left >= up} << k;
                words[1] |= std::uint32_t{mainMove != MoveDiagonal} << k;
                words[2] |= std::uint32_t{gapMove != MoveOpen} << k;
            }
        }
        j.EndDiag[k] = aboveMain[static_cast<std::size_t>(cols - 1)];
        j.EndGapExt[k] = gap[static_cast<std::size_t>(cols - 1)];
        aboveMain.swap(main);
        aboveGap.swap(gap);
    }
    std::copy(aboveMain.begin(), aboveMain.end(), j.OutMain);
    std::copy(aboveGap.begin(), aboveGap.end(), j.OutGapExt);
    return true;
}

iTAlignerState& AlignerState()
{
    static iTAlignerState state;
    return state;
}

std::size_t iTNWMatrix::WordsFor(std::int32_t r, std::int32_t c, std::int32_t h)
{
    const std::size_t innerRows = r > 2 ? static_cast<std::size_t>(r - 2) : 0;
    const std::size_t strips = (innerRows + static_cast<std::size_t>(h) - 1) / static_cast<std::size_t>(h);
    return strips * 3 * static_cast<std::size_t>(c + h - 3);
}

void iTAlignerState::SizeNWMatrix(std::int32_t r, std::int32_t c, std::int32_t h)
{
    const std::size_t words = iTNWMatrix::WordsFor(r, c, h);
    if (NWMatrix.Rows < r || NWMatrix.Cols < c || NWMatrix.MovesWords < words) {
        NWMatrix.Moves.reset();
        NWMatrix.MovesWords = 0;
        NWMatrix.Rows = 0;
        NWMatrix.Cols = 0;
        NWMatrix.Moves = std::make_unique_for_overwrite<std::uint32_t[]>(words);
        // A big matrix is megabytes written once: fault it in large pages.
        AdviseHugePages(NWMatrix.Moves.get(), words * sizeof(std::uint32_t));
        NWMatrix.MovesWords = words;
        NWMatrix.Rows = r;
        NWMatrix.Cols = c;
    }
}

std::size_t iTAlignerState::MatrixBytes() const
{
    const iTNWMatrix& x = NWMatrix;
    std::size_t bytes = x.MovesWords * 4 + x.SavedWords * 4 + x.BReversed32.capacity() * 4 +
                        x.BReversed16.capacity() * 2 + x.Profile16.capacity() * 2 +
                        x.EndColumn.capacity() * 4 + x.EndRow.capacity() * 4 + x.EndColumnMoves.capacity() +
                        x.EndRowMoves.capacity();
    for (int i = 0; i < 2; ++i) bytes += (x.RowMain[i].capacity() + x.RowGapExt[i].capacity()) * 4;
    return bytes;
}

void iTAlignerState::AlignTexts(const TScoringSystem& scoring, const std::string& textA,
                                const std::string& textB)
{
    if (textA.empty() || textB.empty())
        throw Exception("An empty sequence does not allowed in the alignment");
    Scores = scoring;
    Subst = nullptr;
    if (scoring.Matrix == TScoringMatrix::Blosum62) {
        // The kernels look the matrix up by letter code.
        auto code = [](const std::string& text, std::string& coded) {
            coded.resize(text.size());
            for (std::size_t i = 0; i < text.size(); ++i) coded[i] = static_cast<char>(Blosum62Code(text[i]));
        };
        code(textA, CodedA);
        code(textB, CodedB);
        Subst = Blosum62Table();
    }
    if (static_cast<std::int32_t>(AlignInfos.size()) <= AlignInfoCount)
        AlignInfos.resize(static_cast<std::size_t>(AlignInfoCount) + 1);
    FTextA = Subst ? &CodedA : &textA;
    FTextB = Subst ? &CodedB : &textB;
    const auto m = static_cast<std::int32_t>(textA.size());
    const auto n = static_cast<std::int32_t>(textB.size());

    iTDpKernel k = DpKernelAvailable(Kernel) ? Kernel : iTDpKernel::Auto;
    const bool shortSafe = ShortScoresSafe(Scores, m, n);
    if (k == iTDpKernel::Auto)
        k = !shortSafe                                   ? WideKernel()
            : DpKernelAvailable(iTDpKernel::Avx512Short) ? iTDpKernel::Avx512Short
            : DpKernelAvailable(iTDpKernel::Avx2Short)   ? iTDpKernel::Avx2Short
                                                         : WideKernel();
    else if (IsShort(k) && !shortSafe)
        k = WideKernel();
    // Rows of a band: a multiple of every kernel's height, so a band's top row ends a strip.
    auto bandFor = [&](iTDpKernel kind) -> std::int32_t {
        if (BandRows > 0) return (BandRows + 31) / 32 * 32;
        const std::size_t bytes = iTNWMatrix::WordsFor(m + 1, n + 1, HeightOf(kind)) * 4;
        return bytes > FullMovesBytes ? DefaultBandRows : 0;
    };
    InitNWMatrix();
    if (!FillNWMatrix(k, bandFor(k))) {
        k = WideKernel();
        InitNWMatrix();
        FillNWMatrix(k, bandFor(k));
    }
    FillNWMatrixEnds();
    TraceBack();
    FTextA = nullptr;
    FTextB = nullptr;
    ++AlignInfoCount;
}

void iTAlignerState::InitNWMatrix()
{
    const std::string& a = *FTextA;
    const std::string& b = *FTextB;
    const auto m = static_cast<std::int32_t>(a.size());
    const auto n = static_cast<std::int32_t>(b.size());
    for (int i = 0; i < 2; ++i) {
        GrowTo(NWMatrix.RowMain[i], n);
        GrowTo(NWMatrix.RowGapExt[i], n);
    }
    GrowTo(NWMatrix.EndColumn, m + 1);
    GrowTo(NWMatrix.EndRow, n + 1);
    GrowTo(NWMatrix.EndColumnMoves, m + 1);
    GrowTo(NWMatrix.EndRowMoves, n + 1);

    const std::int32_t fx = Scores.FlangGapExists;
    const std::int32_t fe = Scores.FlangGapExtend;
    const std::int32_t borderGap = WrapSub(MinusInfinity, Scores.GapExtend);
    std::int32_t* main = NWMatrix.RowMain[0].data();
    std::int32_t* gapExt = NWMatrix.RowGapExt[0].data();
    main[0] = PairScore(a[0], b[0]);
    gapExt[0] = borderGap;
    for (std::int32_t j = 1; j < n; ++j) {
        main[j] = WrapSub(PairScore(a[0], b[j]), EndGapCost(fx, fe, j));
        gapExt[j] = borderGap;
    }
    // The column border of rows 1 .. m - 1 is set by the kernels.
    NWMatrix.EndRow[0] = WrapSub(0, EndGapCost(fx, fe, n));     // A wholly in front of B
    NWMatrix.EndColumn[0] = WrapSub(0, EndGapCost(fx, fe, m));  // B wholly in front of A

    // TextB backwards, padded on both sides, so that the letters the lanes of one step
    // face (B[t], B[t - 1], ...) lie side by side.
    const std::int64_t padded = n + 2 * MaxStripHeight + 1;
    GrowTo(NWMatrix.BReversed32, padded);
    GrowTo(NWMatrix.BReversed16, padded);
    // Identity: a padding letter matches no letter; a table: codes must stay inside it.
    const std::int16_t pad = Subst ? 0 : -2;
    std::fill_n(NWMatrix.BReversed32.begin(), padded, pad);
    std::fill_n(NWMatrix.BReversed16.begin(), padded, pad);
    for (std::int32_t j = 0; j < n; ++j) {
        const auto letter = static_cast<unsigned char>(b[static_cast<std::size_t>(j)]);
        NWMatrix.BReversed32[static_cast<std::size_t>(n - 1 - j + MaxStripHeight)] = letter;
        NWMatrix.BReversed16[static_cast<std::size_t>(n - 1 - j + MaxStripHeight)] = letter;
    }
    if (Subst) {
        // Per code its scores against BReversed16, with MaxStripHeight zeros in front: the
        // AVX-512 kernel's last block of steps reaches that far below index 0. 25 rows of n
        // letters: a few per cent of the matrix.
        const std::size_t stride = ProfileStride(n);
        GrowTo(NWMatrix.Profile16, static_cast<std::int64_t>(Blosum62Codes * stride));
        for (std::int32_t c = 0; c < Blosum62Codes; ++c) {
            const std::int32_t* row = Subst + c * SubstSide;
            std::int16_t* out = NWMatrix.Profile16.data() + static_cast<std::size_t>(c) * stride;
            std::fill_n(out, MaxStripHeight, std::int16_t{0});
            for (std::size_t p = 0; p < static_cast<std::size_t>(padded); ++p)
                out[MaxStripHeight + p] = static_cast<std::int16_t>(row[NWMatrix.BReversed16[p]]);
        }
    }
}

// Fills inner rows From .. To - 1, columns up to Cols - 1, from the row above From, strip by
// strip; the last row filled ends in RowMain[FLast]. StoreMoves keeps the moves (from the start
// of the storage), EndColumn fills the end column, saveEvery > 0 saves the row above every
// SaveEvery-th row (counted from row 1).
bool iTAlignerState::FillRows(iTDpKernel k, std::int32_t from, std::int32_t to, std::int32_t cols,
                              const std::int32_t* inMain, const std::int32_t* inGapExt, bool storeMoves,
                              bool endColumn, std::int32_t saveEvery)
{
    const std::string& a = *FTextA;
    const auto m = static_cast<std::int32_t>(a.size());
    const auto n = static_cast<std::int32_t>(FTextB->size());
    const std::int32_t h = HeightOf(k);
    const iTStripKernel fill = KernelOf(k);
    const std::size_t stripWords = 3 * static_cast<std::size_t>(cols + h - 2);
    const std::int32_t fx = Scores.FlangGapExists;
    const std::int32_t fe = Scores.FlangGapExtend;
    std::int32_t endDiag[MaxStripHeight];
    std::int32_t endGapExt[MaxStripHeight];

    iTStripJob j;
    j.A = reinterpret_cast<const unsigned char*>(a.data());
    j.B = reinterpret_cast<const unsigned char*>(FTextB->data());
    j.BReversed = IsShort(k) ? static_cast<const void*>(NWMatrix.BReversed16.data())
                             : static_cast<const void*>(NWMatrix.BReversed32.data());
    j.N = n;
    j.Cols = cols;
    j.GX = Scores.GapExists;
    j.GE = Scores.GapExtend;
    j.FX = fx;
    j.FE = fe;
    j.EQ = Scores.Equal;
    j.NE = Scores.NotEqual;
    j.Subst = Subst;
    if (Subst && IsShort(k)) {
        j.Profile = NWMatrix.Profile16.data() + MaxStripHeight;
        j.ProfileStride = ProfileStride(n);
    }
    j.EndDiag = endDiag;
    j.EndGapExt = endGapExt;
    FLast = inMain == NWMatrix.RowMain[0].data() ? 0 : 1;
    for (std::int32_t i = from; i < to; i += h) {
        if (saveEvery > 0 && (i - 1) % saveEvery == 0) {
            std::int32_t* saved =
                NWMatrix.Saved.get() + static_cast<std::size_t>((i - 1) / saveEvery) * 2 * n;
            std::copy_n(inMain, n, saved);
            std::copy_n(inGapExt, n, saved + n);
        }
        const int next = FLast ^ 1;
        j.FirstRow = i;
        j.Active = std::min(h, to - i);
        j.InMain = inMain;
        j.InGapExt = inGapExt;
        j.OutMain = NWMatrix.RowMain[next].data();
        j.OutGapExt = NWMatrix.RowGapExt[next].data();
        j.Moves = storeMoves ? NWMatrix.Moves.get() + static_cast<std::size_t>((i - from) / h) * stripWords
                             : nullptr;
        if (!fill(j)) return false;
        FLast = next;
        inMain = j.OutMain;
        inGapExt = j.OutGapExt;
        // End column: A[r] against B's end marker, or B's end marker against a gap.
        if (endColumn)
            for (std::int32_t lane = 0; lane < j.Active; ++lane) {
                const std::int32_t r = i + lane;
                const std::int32_t f = EndGapCost(fx, fe, m - 1 - r);
                StoreBest(WrapSub(WrapAdd(PairScore(a[static_cast<std::size_t>(r)], '\0'), endDiag[lane]), f),
                          Impossible, WrapSub(endGapExt[lane], f), MoveDiagonal, NWMatrix.EndColumn[r],
                          NWMatrix.EndColumnMoves[r]);
            }
    }
    return true;
}

// The whole matrix but its end row, keeping the moves (band 0) or the top rows of the bands.
bool iTAlignerState::FillNWMatrix(iTDpKernel k, std::int32_t band)
{
    const auto m = static_cast<std::int32_t>(FTextA->size());
    const auto n = static_cast<std::int32_t>(FTextB->size());
    UsedKernel = k;
    UsedBandRows = band;
    FBand = iTBand{};
    if (band == 0) {
        SizeNWMatrix(m + 1, n + 1, HeightOf(k));
        FBand = iTBand{1, m, n, HeightOf(k)};
    } else {
        const std::size_t words =
            static_cast<std::size_t>((m - 2) / band + 1) * 2 * static_cast<std::size_t>(n);
        if (NWMatrix.SavedWords < words) {
            NWMatrix.Saved.reset();
            NWMatrix.SavedWords = 0;
            NWMatrix.Saved = std::make_unique_for_overwrite<std::int32_t[]>(words);
            AdviseHugePages(NWMatrix.Saved.get(), words * sizeof(std::int32_t));
            NWMatrix.SavedWords = words;
        }
    }
    return FillRows(k, 1, m, n, NWMatrix.RowMain[0].data(), NWMatrix.RowGapExt[0].data(), band == 0, true,
                    band);
}

void iTAlignerState::FillNWMatrixEnds()
{
    const std::string& b = *FTextB;
    const auto n = static_cast<std::int32_t>(b.size());
    const std::int32_t fx = Scores.FlangGapExists;
    const std::int32_t fe = Scores.FlangGapExtend;
    const std::int32_t* main = NWMatrix.RowMain[FLast].data();  // row m - 1 now
    const std::int32_t* gapExt = NWMatrix.RowGapExt[FLast].data();
    std::uint8_t* endMoves = NWMatrix.EndRowMoves.data();
    // The end column was filled with its rows; here the end row and the corner.
    for (std::int32_t j = 1; j < n; ++j) {
        const std::int32_t f = EndGapCost(fx, fe, n - 1 - j);
        StoreBest(WrapSub(WrapAdd(PairScore('\0', b[static_cast<std::size_t>(j)]), main[j - 1]), f),
                  WrapSub(gapExt[j], f), Impossible, MoveDiagonal, NWMatrix.EndRow[j], endMoves[j]);
    }
    const auto m = static_cast<std::int32_t>(FTextA->size());
    const std::int32_t corner = WrapAdd(PairScore('\0', '\0'), main[n - 1]);
    NWMatrix.EndRow[n] = corner;
    NWMatrix.EndColumn[m] = corner;
    endMoves[n] = MoveDiagonal;
}

// Refills the band of row A, rows from its top down to A and columns up to B, from its saved
// top row; the 32-bit kernel takes over if a 16-bit one meets its limits.
void iTAlignerState::LoadBand(std::int32_t a, std::int32_t b)
{
    const auto n = static_cast<std::int32_t>(FTextB->size());
    const std::int32_t band = UsedBandRows;
    const std::int32_t index = (a - 1) / band;
    const std::int32_t* saved = NWMatrix.Saved.get() + static_cast<std::size_t>(index) * 2 * n;
    const std::int32_t from = 1 + index * band;
    iTDpKernel k = UsedKernel;
    SizeNWMatrix(band + 2, n + 1, HeightOf(k));
    if (!FillRows(k, from, a + 1, b + 1, saved, saved + n, true, false, 0)) {
        k = WideKernel();
        SizeNWMatrix(band + 2, n + 1, HeightOf(k));
        FillRows(k, from, a + 1, b + 1, saved, saved + n, true, false, 0);
    }
    FBand = iTBand{from, a + 1, b + 1, HeightOf(k)};
}

std::uint8_t iTAlignerState::InnerMoves(std::int32_t i, std::int32_t j) const
{
    const std::int32_t h = FBand.Height;
    const std::int32_t lane = (i - FBand.From) % h;
    const std::uint32_t* words =
        NWMatrix.Moves.get() +
        static_cast<std::size_t>((i - FBand.From) / h) * 3 * static_cast<std::size_t>(FBand.Cols + h - 2) +
        3 * static_cast<std::size_t>(j + lane - 1);
    const int bit = lane * (32 / h);
    return DecodeMoves((words[0] >> bit) & 1, (words[1] >> bit) & 1, (words[2] >> bit) & 1);
}

std::uint8_t iTAlignerState::MovesAt(std::int32_t a, std::int32_t b)
{
    const auto m = static_cast<std::int32_t>(FTextA->size());
    const auto n = static_cast<std::int32_t>(FTextB->size());
    if (a == m) return NWMatrix.EndRowMoves[static_cast<std::size_t>(b)];
    if (b == n) return NWMatrix.EndColumnMoves[static_cast<std::size_t>(a)];
    if (a < FBand.From || a >= FBand.To || b >= FBand.Cols) LoadBand(a, b);
    return InnerMoves(a, b);
}

void iTAlignerState::TraceBack()
{
    const auto m = static_cast<std::int32_t>(FTextA->size());
    const auto n = static_cast<std::int32_t>(FTextB->size());
    std::int32_t a = m;
    std::int32_t b = n;
    std::int32_t best = NWMatrix.EndColumn[m];
    for (std::int32_t i = 0; i < m; ++i)
        if (NWMatrix.EndColumn[i] > best) {
            best = NWMatrix.EndColumn[i];
            a = i;
            b = n;
        }
    for (std::int32_t j = 0; j < n; ++j)
        if (NWMatrix.EndRow[j] > best) {
            best = NWMatrix.EndRow[j];
            a = m;
            b = j;
        }

    iTGapInfo& e0 = AlignInfos[AlignInfoCount][0];
    iTGapInfo& e1 = AlignInfos[AlignInfoCount][1];
    AddGaps(e0, m, n - b);
    AddGaps(e1, n, m - a);
    // A gap-layer state of the end row or column is never computed; its bits are 0 and it
    // reads as an up move (only reachable when an Impossible candidate won).
    int layer = 1;
    while (a > 0 && b > 0) {
        const std::uint8_t cell = MovesAt(a, b);
        const std::uint8_t move = layer == 1 ? (cell & 3) : ((cell >> 2) & 3);
        switch (move) {
            case MoveLeft:
                AddGaps(e0, a + 1, 1);
                --b;
                break;
            case MoveUp:
                AddGaps(e1, b + 1, 1);
                --a;
                break;
            case MoveDiagonal:
                --a;
                --b;
                break;
            default:  // open: only the layer changes
                break;
        }
        layer = move >> 1;
    }
    AddGaps(e0, 0, b);
    AddGaps(e1, 0, a);
}
