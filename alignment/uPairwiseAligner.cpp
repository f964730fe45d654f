#include "alignment/uPairwiseAligner.h"

#include <algorithm>
#include <cstring>

#include "platform/Exception.h"
#include "platform/HeapAdvice.h"

namespace {

// Ties go to Left, then Up, then the third candidate.
inline void StoreBest(std::int32_t Third, std::int32_t Up, std::int32_t Left, std::uint8_t ThirdMove,
                      std::int32_t& Score, std::uint8_t& Move)
{
    if (Left >= Third && Left >= Up) {
        Score = Left;
        Move = MoveLeft;
    } else if (Up >= Third && Up >= Left) {
        Score = Up;
        Move = MoveUp;
    } else {
        Score = Third;
        Move = ThirdMove;
    }
}

template <typename T>
void GrowTo(std::vector<T>& V, std::int64_t N)
{
    if (static_cast<std::int64_t>(V.size()) < N) V.resize(static_cast<std::size_t>(N));
}

constexpr std::int32_t PlainHeight = 32;  // FillStripPlain writes its moves as a 32-row strip

std::int32_t HeightOf(iTDpKernel K)
{
    switch (K) {
        case iTDpKernel::Sse2:
            return 8;
        case iTDpKernel::Avx2Short:
            return 16;
        default:
            return 32;
    }
}

iTStripKernel KernelOf(iTDpKernel K)
{
    switch (K) {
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

bool IsShort(iTDpKernel K)
{
    return K == iTDpKernel::Avx2Short || K == iTDpKernel::Avx512Short;
}

// The kernel that fills any scoring: the 32-bit one, or the plain one where it is missing.
iTDpKernel WideKernel()
{
    return DpKernelAvailable(iTDpKernel::Sse2) ? iTDpKernel::Sse2 : iTDpKernel::Plain;
}

}  // namespace

bool DpKernelAvailable(iTDpKernel Kernel)
{
    switch (Kernel) {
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

bool ShortScoresSafe(const TScoringSystem& Scoring, std::int32_t M, std::int32_t N)
{
    std::int64_t Largest = 0;
    for (const std::int32_t Value : {Scoring.GapExists, Scoring.GapExtend, Scoring.FlangGapExists,
                                     Scoring.FlangGapExtend, Scoring.Equal, Scoring.NotEqual})
        Largest = std::max(Largest, Value < 0 ? -std::int64_t{Value} : std::int64_t{Value});
    // A score is a border value plus at most two terms per step of its path (M + N steps), so
    // it stays within 3 (M + N + 1) Largest; far from the border gap layer and from wrapping.
    return Largest <= ShortMaxValue && 4 * (std::int64_t{M} + N + 2) * Largest < (std::int64_t{1} << 29);
}

// The definition of a strip, straight from the recurrences, one cell after the other; every
// other kernel must match it bit for bit (tests/alignment/aligner_pairwise_test.cpp).
//   Up   = gap(i - 1, j) - GapExtend      Left = gap(i, j - 1) - GapExtend
//   main(i, j) = best of Left, Up, main(i - 1, j - 1) + pair score of A[i] and B[j]
//   gap(i, j)  = best of Left, Up, main(i, j) - GapExists
// with ties to Left, then Up; sums wrap in 32 bits. Column 0 holds the end-gap scores.
bool FillStripPlain(const iTStripJob& J)
{
    const std::int32_t Cols = J.Cols;
    const std::int32_t BorderGap = WrapSub(MinusInfinity, J.GE);
    std::vector<std::int32_t> AboveMain(J.InMain, J.InMain + Cols);
    std::vector<std::int32_t> AboveGap(J.InGapExt, J.InGapExt + Cols);
    std::vector<std::int32_t> Main(static_cast<std::size_t>(Cols));
    std::vector<std::int32_t> Gap(static_cast<std::size_t>(Cols));  // minus GapExtend
    if (J.Moves) std::fill_n(J.Moves, 3 * static_cast<std::size_t>(Cols + PlainHeight - 2), 0u);
    for (std::int32_t k = 0; k < J.Active; ++k) {
        const std::int32_t r = J.FirstRow + k;
        Main[0] = BorderMain(J, r);
        Gap[0] = BorderGap;
        for (std::int32_t j = 1; j < Cols; ++j) {
            const std::int32_t Up = AboveGap[static_cast<std::size_t>(j)];
            const std::int32_t Left = Gap[static_cast<std::size_t>(j - 1)];
            const std::int32_t Pair = J.A[r] == J.B[j] ? J.EQ : J.NE;
            std::int32_t MainScore, GapScore;
            std::uint8_t MainMove, GapMove;
            StoreBest(WrapAdd(Pair, AboveMain[static_cast<std::size_t>(j - 1)]), Up, Left, MoveDiagonal,
                      MainScore, MainMove);
            StoreBest(WrapSub(MainScore, J.GX), Up, Left, MoveOpen, GapScore, GapMove);
            Main[static_cast<std::size_t>(j)] = MainScore;
            Gap[static_cast<std::size_t>(j)] = WrapSub(GapScore, J.GE);
            if (J.Moves) {
                std::uint32_t* Words = J.Moves + 3 * static_cast<std::size_t>(j + k - 1);
                Words[0] |= std::uint32_t{Left >= Up} << k;
                Words[1] |= std::uint32_t{MainMove != MoveDiagonal} << k;
                Words[2] |= std::uint32_t{GapMove != MoveOpen} << k;
            }
        }
        J.EndDiag[k] = AboveMain[static_cast<std::size_t>(Cols - 1)];
        J.EndGapExt[k] = Gap[static_cast<std::size_t>(Cols - 1)];
        AboveMain.swap(Main);
        AboveGap.swap(Gap);
    }
    std::copy(AboveMain.begin(), AboveMain.end(), J.OutMain);
    std::copy(AboveGap.begin(), AboveGap.end(), J.OutGapExt);
    return true;
}

iTAlignerState& AlignerState()
{
    static iTAlignerState State;
    return State;
}

std::size_t iTNWMatrix::WordsFor(std::int32_t R, std::int32_t C, std::int32_t H)
{
    const std::size_t InnerRows = R > 2 ? static_cast<std::size_t>(R - 2) : 0;
    const std::size_t Strips = (InnerRows + static_cast<std::size_t>(H) - 1) / static_cast<std::size_t>(H);
    return Strips * 3 * static_cast<std::size_t>(C + H - 3);
}

void iTAlignerState::SizeNWMatrix(std::int32_t R, std::int32_t C, std::int32_t H)
{
    const std::size_t Words = iTNWMatrix::WordsFor(R, C, H);
    if (NWMatrix.Rows < R || NWMatrix.Cols < C || NWMatrix.MovesWords < Words) {
        NWMatrix.Moves.reset();
        NWMatrix.MovesWords = 0;
        NWMatrix.Rows = 0;
        NWMatrix.Cols = 0;
        NWMatrix.Moves = std::make_unique_for_overwrite<std::uint32_t[]>(Words);
        // A big matrix is megabytes written once: fault it in large pages.
        AdviseHugePages(NWMatrix.Moves.get(), Words * sizeof(std::uint32_t));
        NWMatrix.MovesWords = Words;
        NWMatrix.Rows = R;
        NWMatrix.Cols = C;
    }
}

std::size_t iTAlignerState::MatrixBytes() const
{
    const iTNWMatrix& X = NWMatrix;
    std::size_t Bytes = X.MovesWords * 4 + X.SavedWords * 4 + X.BReversed32.capacity() * 4 +
                        X.BReversed16.capacity() * 2 + X.EndColumn.capacity() * 4 + X.EndRow.capacity() * 4 +
                        X.EndColumnMoves.capacity() + X.EndRowMoves.capacity();
    for (int I = 0; I < 2; ++I) Bytes += (X.RowMain[I].capacity() + X.RowGapExt[I].capacity()) * 4;
    return Bytes;
}

void iTAlignerState::AlignTexts(const TScoringSystem& Scoring, const std::string& TextA,
                                const std::string& TextB)
{
    if (TextA.empty() || TextB.empty())
        throw Exception("An empty sequence does not allowed in the alignment");
    Scores = Scoring;
    if (static_cast<std::int32_t>(AlignInfos.size()) <= AlignInfoCount)
        AlignInfos.resize(static_cast<std::size_t>(AlignInfoCount) + 1);
    FTextA = &TextA;
    FTextB = &TextB;
    const auto m = static_cast<std::int32_t>(TextA.size());
    const auto n = static_cast<std::int32_t>(TextB.size());

    iTDpKernel K = DpKernelAvailable(Kernel) ? Kernel : iTDpKernel::Auto;
    const bool Short = ShortScoresSafe(Scores, m, n);
    if (K == iTDpKernel::Auto)
        K = !Short                                       ? WideKernel()
            : DpKernelAvailable(iTDpKernel::Avx512Short) ? iTDpKernel::Avx512Short
            : DpKernelAvailable(iTDpKernel::Avx2Short)   ? iTDpKernel::Avx2Short
                                                         : WideKernel();
    else if (IsShort(K) && !Short)
        K = WideKernel();
    // Rows of a band: a multiple of every kernel's height, so a band's top row ends a strip.
    auto BandFor = [&](iTDpKernel Kind) -> std::int32_t {
        if (BandRows > 0) return (BandRows + 31) / 32 * 32;
        const std::size_t Bytes = iTNWMatrix::WordsFor(m + 1, n + 1, HeightOf(Kind)) * 4;
        return Bytes > FullMovesBytes ? DefaultBandRows : 0;
    };
    InitNWMatrix();
    if (!FillNWMatrix(K, BandFor(K))) {
        K = WideKernel();
        InitNWMatrix();
        FillNWMatrix(K, BandFor(K));
    }
    FillNWMatrixEnds();
    TraceBack();
    FTextA = nullptr;
    FTextB = nullptr;
    ++AlignInfoCount;
}

void iTAlignerState::InitNWMatrix()
{
    const std::string& A = *FTextA;
    const std::string& B = *FTextB;
    const auto m = static_cast<std::int32_t>(A.size());
    const auto n = static_cast<std::int32_t>(B.size());
    for (int I = 0; I < 2; ++I) {
        GrowTo(NWMatrix.RowMain[I], n);
        GrowTo(NWMatrix.RowGapExt[I], n);
    }
    GrowTo(NWMatrix.EndColumn, m + 1);
    GrowTo(NWMatrix.EndRow, n + 1);
    GrowTo(NWMatrix.EndColumnMoves, m + 1);
    GrowTo(NWMatrix.EndRowMoves, n + 1);

    const std::int32_t FX = Scores.FlangGapExists;
    const std::int32_t FE = Scores.FlangGapExtend;
    const std::int32_t BorderGap = WrapSub(MinusInfinity, Scores.GapExtend);
    std::int32_t* Main = NWMatrix.RowMain[0].data();
    std::int32_t* GapExt = NWMatrix.RowGapExt[0].data();
    Main[0] = PairScore(A[0], B[0]);
    GapExt[0] = BorderGap;
    for (std::int32_t j = 1; j < n; ++j) {
        Main[j] = WrapSub(PairScore(A[0], B[j]), EndGapCost(FX, FE, j));
        GapExt[j] = BorderGap;
    }
    // The column border of rows 1 .. m - 1 is set by the kernels.
    NWMatrix.EndRow[0] = WrapSub(0, EndGapCost(FX, FE, n));     // A wholly in front of B
    NWMatrix.EndColumn[0] = WrapSub(0, EndGapCost(FX, FE, m));  // B wholly in front of A

    // TextB backwards, padded on both sides, so that the letters the lanes of one step
    // face (B[t], B[t - 1], ...) lie side by side.
    const std::int64_t Padded = n + 2 * MaxStripHeight + 1;
    GrowTo(NWMatrix.BReversed32, Padded);
    GrowTo(NWMatrix.BReversed16, Padded);
    std::fill_n(NWMatrix.BReversed32.begin(), Padded, -2);
    std::fill_n(NWMatrix.BReversed16.begin(), Padded, std::int16_t{-2});
    for (std::int32_t j = 0; j < n; ++j) {
        const auto Letter = static_cast<unsigned char>(B[static_cast<std::size_t>(j)]);
        NWMatrix.BReversed32[static_cast<std::size_t>(n - 1 - j + MaxStripHeight)] = Letter;
        NWMatrix.BReversed16[static_cast<std::size_t>(n - 1 - j + MaxStripHeight)] = Letter;
    }
}

// Fills inner rows From .. To - 1, columns up to Cols - 1, from the row above From, strip by
// strip; the last row filled ends in RowMain[FLast]. StoreMoves keeps the moves (from the start
// of the storage), EndColumn fills the end column, SaveEvery > 0 saves the row above every
// SaveEvery-th row (counted from row 1).
bool iTAlignerState::FillRows(iTDpKernel K, std::int32_t From, std::int32_t To, std::int32_t Cols,
                              const std::int32_t* InMain, const std::int32_t* InGapExt, bool StoreMoves,
                              bool EndColumn, std::int32_t SaveEvery)
{
    const std::string& A = *FTextA;
    const auto m = static_cast<std::int32_t>(A.size());
    const auto n = static_cast<std::int32_t>(FTextB->size());
    const std::int32_t H = HeightOf(K);
    const iTStripKernel Fill = KernelOf(K);
    const std::size_t StripWords = 3 * static_cast<std::size_t>(Cols + H - 2);
    const std::int32_t FX = Scores.FlangGapExists;
    const std::int32_t FE = Scores.FlangGapExtend;
    std::int32_t EndDiag[MaxStripHeight];
    std::int32_t EndGapExt[MaxStripHeight];

    iTStripJob J;
    J.A = reinterpret_cast<const unsigned char*>(A.data());
    J.B = reinterpret_cast<const unsigned char*>(FTextB->data());
    J.BReversed = IsShort(K) ? static_cast<const void*>(NWMatrix.BReversed16.data())
                             : static_cast<const void*>(NWMatrix.BReversed32.data());
    J.N = n;
    J.Cols = Cols;
    J.GX = Scores.GapExists;
    J.GE = Scores.GapExtend;
    J.FX = FX;
    J.FE = FE;
    J.EQ = Scores.Equal;
    J.NE = Scores.NotEqual;
    J.EndDiag = EndDiag;
    J.EndGapExt = EndGapExt;
    FLast = InMain == NWMatrix.RowMain[0].data() ? 0 : 1;
    for (std::int32_t i = From; i < To; i += H) {
        if (SaveEvery > 0 && (i - 1) % SaveEvery == 0) {
            std::int32_t* Saved =
                NWMatrix.Saved.get() + static_cast<std::size_t>((i - 1) / SaveEvery) * 2 * n;
            std::copy_n(InMain, n, Saved);
            std::copy_n(InGapExt, n, Saved + n);
        }
        const int Next = FLast ^ 1;
        J.FirstRow = i;
        J.Active = std::min(H, To - i);
        J.InMain = InMain;
        J.InGapExt = InGapExt;
        J.OutMain = NWMatrix.RowMain[Next].data();
        J.OutGapExt = NWMatrix.RowGapExt[Next].data();
        J.Moves = StoreMoves ? NWMatrix.Moves.get() + static_cast<std::size_t>((i - From) / H) * StripWords
                             : nullptr;
        if (!Fill(J)) return false;
        FLast = Next;
        InMain = J.OutMain;
        InGapExt = J.OutGapExt;
        // End column: A[r] against B's end marker, or B's end marker against a gap.
        if (EndColumn)
            for (std::int32_t k = 0; k < J.Active; ++k) {
                const std::int32_t r = i + k;
                const std::int32_t F = EndGapCost(FX, FE, m - 1 - r);
                StoreBest(WrapSub(WrapAdd(PairScore(A[static_cast<std::size_t>(r)], '\0'), EndDiag[k]), F),
                          Impossible, WrapSub(EndGapExt[k], F), MoveDiagonal, NWMatrix.EndColumn[r],
                          NWMatrix.EndColumnMoves[r]);
            }
    }
    return true;
}

// The whole matrix but its end row, keeping the moves (Band 0) or the top rows of the bands.
bool iTAlignerState::FillNWMatrix(iTDpKernel K, std::int32_t Band)
{
    const auto m = static_cast<std::int32_t>(FTextA->size());
    const auto n = static_cast<std::int32_t>(FTextB->size());
    UsedKernel = K;
    UsedBandRows = Band;
    FBand = iTBand{};
    if (Band == 0) {
        SizeNWMatrix(m + 1, n + 1, HeightOf(K));
        FBand = iTBand{1, m, n, HeightOf(K)};
    } else {
        const std::size_t Words =
            static_cast<std::size_t>((m - 2) / Band + 1) * 2 * static_cast<std::size_t>(n);
        if (NWMatrix.SavedWords < Words) {
            NWMatrix.Saved.reset();
            NWMatrix.SavedWords = 0;
            NWMatrix.Saved = std::make_unique_for_overwrite<std::int32_t[]>(Words);
            AdviseHugePages(NWMatrix.Saved.get(), Words * sizeof(std::int32_t));
            NWMatrix.SavedWords = Words;
        }
    }
    return FillRows(K, 1, m, n, NWMatrix.RowMain[0].data(), NWMatrix.RowGapExt[0].data(), Band == 0, true,
                    Band);
}

void iTAlignerState::FillNWMatrixEnds()
{
    const std::string& B = *FTextB;
    const auto n = static_cast<std::int32_t>(B.size());
    const std::int32_t FX = Scores.FlangGapExists;
    const std::int32_t FE = Scores.FlangGapExtend;
    const std::int32_t* Main = NWMatrix.RowMain[FLast].data();  // row m - 1 now
    const std::int32_t* GapExt = NWMatrix.RowGapExt[FLast].data();
    std::uint8_t* EndMoves = NWMatrix.EndRowMoves.data();
    // The end column was filled with its rows; here the end row and the corner.
    for (std::int32_t j = 1; j < n; ++j) {
        const std::int32_t F = EndGapCost(FX, FE, n - 1 - j);
        StoreBest(WrapSub(WrapAdd(PairScore('\0', B[static_cast<std::size_t>(j)]), Main[j - 1]), F),
                  WrapSub(GapExt[j], F), Impossible, MoveDiagonal, NWMatrix.EndRow[j], EndMoves[j]);
    }
    const auto m = static_cast<std::int32_t>(FTextA->size());
    const std::int32_t Corner = WrapAdd(PairScore('\0', '\0'), Main[n - 1]);
    NWMatrix.EndRow[n] = Corner;
    NWMatrix.EndColumn[m] = Corner;
    EndMoves[n] = MoveDiagonal;
}

// Refills the band of row A, rows from its top down to A and columns up to B, from its saved
// top row; the 32-bit kernel takes over if a 16-bit one meets its limits.
void iTAlignerState::LoadBand(std::int32_t A, std::int32_t B)
{
    const auto n = static_cast<std::int32_t>(FTextB->size());
    const std::int32_t Band = UsedBandRows;
    const std::int32_t Index = (A - 1) / Band;
    const std::int32_t* Saved = NWMatrix.Saved.get() + static_cast<std::size_t>(Index) * 2 * n;
    const std::int32_t From = 1 + Index * Band;
    iTDpKernel K = UsedKernel;
    SizeNWMatrix(Band + 2, n + 1, HeightOf(K));
    if (!FillRows(K, From, A + 1, B + 1, Saved, Saved + n, true, false, 0)) {
        K = WideKernel();
        SizeNWMatrix(Band + 2, n + 1, HeightOf(K));
        FillRows(K, From, A + 1, B + 1, Saved, Saved + n, true, false, 0);
    }
    FBand = iTBand{From, A + 1, B + 1, HeightOf(K)};
}

std::uint8_t iTAlignerState::InnerMoves(std::int32_t I, std::int32_t J) const
{
    const std::int32_t H = FBand.Height;
    const std::int32_t Lane = (I - FBand.From) % H;
    const std::uint32_t* Words =
        NWMatrix.Moves.get() +
        static_cast<std::size_t>((I - FBand.From) / H) * 3 * static_cast<std::size_t>(FBand.Cols + H - 2) +
        3 * static_cast<std::size_t>(J + Lane - 1);
    const int Bit = Lane * (32 / H);
    return DecodeMoves((Words[0] >> Bit) & 1, (Words[1] >> Bit) & 1, (Words[2] >> Bit) & 1);
}

std::uint8_t iTAlignerState::MovesAt(std::int32_t A, std::int32_t B)
{
    const auto m = static_cast<std::int32_t>(FTextA->size());
    const auto n = static_cast<std::int32_t>(FTextB->size());
    if (A == m) return NWMatrix.EndRowMoves[static_cast<std::size_t>(B)];
    if (B == n) return NWMatrix.EndColumnMoves[static_cast<std::size_t>(A)];
    if (A < FBand.From || A >= FBand.To || B >= FBand.Cols) LoadBand(A, B);
    return InnerMoves(A, B);
}

void iTAlignerState::TraceBack()
{
    const auto m = static_cast<std::int32_t>(FTextA->size());
    const auto n = static_cast<std::int32_t>(FTextB->size());
    std::int32_t a = m;
    std::int32_t b = n;
    std::int32_t Best = NWMatrix.EndColumn[m];
    for (std::int32_t i = 0; i < m; ++i)
        if (NWMatrix.EndColumn[i] > Best) {
            Best = NWMatrix.EndColumn[i];
            a = i;
            b = n;
        }
    for (std::int32_t j = 0; j < n; ++j)
        if (NWMatrix.EndRow[j] > Best) {
            Best = NWMatrix.EndRow[j];
            a = m;
            b = j;
        }

    iTGapInfo& E0 = AlignInfos[AlignInfoCount][0];
    iTGapInfo& E1 = AlignInfos[AlignInfoCount][1];
    AddGaps(E0, m, n - b);
    AddGaps(E1, n, m - a);
    // A gap-layer state of the end row or column is never computed; its bits are 0 and it
    // reads as an up move (only reachable when an Impossible candidate won).
    int Layer = 1;
    while (a > 0 && b > 0) {
        const std::uint8_t Cell = MovesAt(a, b);
        const std::uint8_t Move = Layer == 1 ? (Cell & 3) : ((Cell >> 2) & 3);
        switch (Move) {
            case MoveLeft:
                AddGaps(E0, a + 1, 1);
                --b;
                break;
            case MoveUp:
                AddGaps(E1, b + 1, 1);
                --a;
                break;
            case MoveDiagonal:
                --a;
                --b;
                break;
            default:  // open: only the layer changes
                break;
        }
        Layer = Move >> 1;
    }
    AddGaps(E0, 0, b);
    AddGaps(E1, 0, a);
}
