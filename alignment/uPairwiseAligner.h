#pragma once

// Pairwise alignment of two letter texts by dynamic programming (affine inner gaps, separate
// end-gap costs, an end marker behind each text); the result is one pairing of gap lists.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "alignment/uGapProfile.h"
#include "alignment/uPairwiseKernels.h"
#include "alignment/uScoringSystem.h"

// Which strip kernel fills the matrix. Auto takes the fastest the processor offers: a 16-bit
// kernel (AVX-512BW, then AVX2) where the scoring lets no 32-bit sum wrap, else the 32-bit
// SSE2 kernel; a 16-bit kernel that meets a score near its lane limits hands the whole matrix
// to the 32-bit one. The others force one kernel (tests and benchmarks).
enum class iTDpKernel { Auto, Plain, Sse2, Avx2Short, Avx512Short };

// Whether this build and this processor can run the kernel.
bool DpKernelAvailable(iTDpKernel kernel);
// Whether the scoring keeps every 32-bit sum of the recurrences from wrapping for texts of m and
// N letters, with values small enough for the 16-bit kernels.
bool ShortScoresSafe(const TScoringSystem& scoring, std::int32_t m, std::int32_t n);

// The dynamic-programming matrix. Only the moves of the inner cells are kept (three bits a
// cell, in the strip order of uPairwiseKernels.h), plus the end column and end row with their
// scores; of the inner scores only one row at a time. For big matrices the moves are not kept
// at all: the fill saves the scores of every BandRows-th row, and the trace back refills one
// band of rows at a time from its saved row, up to the column it has reached.
struct iTNWMatrix {
    std::unique_ptr<std::uint32_t[]> Moves;  // reused between calls; grows only when too small
    std::size_t MovesWords = 0;              // its size
    std::int32_t Rows = 0;                   // the shape it was last allocated for
    std::int32_t Cols = 0;
    std::vector<std::int32_t> RowMain[2];      // main layer of the last finished row, and the next
    std::vector<std::int32_t> RowGapExt[2];    // gap layer of those rows minus GapExtend
    std::vector<std::int32_t> EndColumn;       // main(i, n), i = 0 .. m
    std::vector<std::int32_t> EndRow;          // main(m, j), j = 0 .. n
    std::vector<std::uint8_t> EndColumnMoves;  // bits 0-1 main layer, 2-3 gap layer
    std::vector<std::uint8_t> EndRowMoves;
    std::unique_ptr<std::int32_t[]> Saved;  // banded: main and gap rows above each band's top
    std::size_t SavedWords = 0;             // its size
    std::vector<std::int32_t> BReversed32;  // TextB backwards for the kernels' lanes
    std::vector<std::int16_t> BReversed16;
    std::vector<std::int16_t> Profile16;  // with a table: per code, its scores against BReversed16

    // Words of moves for the inner cells of a matrix of r rows and c columns, in strips of h rows.
    static std::size_t WordsFor(std::int32_t r, std::int32_t c, std::int32_t h);
};

// The aligner's working state: gap lists, pairing table, scoring copy and matrix.
// One instance is reused from call to call and only grows.
struct iTAlignerState : iTGapProfile {
    TScoringSystem Scores;
    iTNWMatrix NWMatrix;
    // Scratch of the merge, and each row's gaps as they were before the rows were packed
    // (keyed by item index), to put the rows back when adding a sequence fails: row i's runs
    // are SavedRuns[SavedStarts[i]] up to SavedRuns[SavedStarts[i + 1]].
    std::vector<iTGapEntry> MergeScratch;
    std::vector<TSequence::TGapRun> SavedRuns;
    std::vector<std::size_t> SavedStarts;
    std::vector<TSequence::TGapRun> RunScratch;
    // Scratch of the widening: per grown anchor run, the column behind it and the gaps added.
    std::vector<iTGapEntry> WidenScratch;

    // Appends the pairing of the two texts as pairing AlignInfoCount (0: TextA's gaps,
    // 1: TextB's gaps) and counts it. Fails when either text is empty.
    void AlignTexts(const TScoringSystem& scoring, const std::string& textA, const std::string& textB);

    // Letters (or, with a table, letter codes) x and y facing each other.
    std::int32_t PairScore(char x, char y) const
    {
        if (Subst) return Subst[static_cast<unsigned char>(x) * SubstSide + static_cast<unsigned char>(y)];
        return x == y ? Scores.Equal : Scores.NotEqual;
    }
    // Makes the move storage hold an r x c matrix in strips of h rows; reallocates to exactly
    // that when it has fewer rows, columns or words.
    void SizeNWMatrix(std::int32_t r, std::int32_t c, std::int32_t h);

    // Switches for tests and benchmarks: the kernel, and the rows of a band (0: banded only when
    // the moves of the whole matrix would pass FullMovesBytes; else rounded up to 32 rows).
    iTDpKernel Kernel = iTDpKernel::Auto;
    std::int32_t BandRows = 0;
    static constexpr std::size_t FullMovesBytes = std::size_t{16} << 20;
    // 512 rows: for 20,000 columns 6 MiB of saved rows and 4 MiB of band moves, near the least
    // memory both together can take.
    static constexpr std::int32_t DefaultBandRows = 512;
    // What the last call used: the kernel that filled the matrix, and 0 or its band rows.
    iTDpKernel UsedKernel = iTDpKernel::Auto;
    std::int32_t UsedBandRows = 0;
    // Moves of inner cell (i, j) after a call without bands: bits 0-1 main, 2-3 gap layer.
    std::uint8_t InnerMoves(std::int32_t i, std::int32_t j) const;
    // Bytes of working memory the matrix holds now.
    std::size_t MatrixBytes() const;

private:
    // With a substitution table: the table and the two texts as letter codes.
    const std::int32_t* Subst = nullptr;
    std::string CodedA, CodedB;
    const std::string* FTextA = nullptr;
    const std::string* FTextB = nullptr;
    // The band whose moves the storage holds: rows From .. To - 1, columns up to Cols - 1.
    struct iTBand {
        std::int32_t From = 0, To = 0, Cols = 0, Height = 1;
    } FBand;
    int FLast = 0;  // which of the two row buffers holds the last filled row

    void InitNWMatrix();
    bool FillNWMatrix(iTDpKernel k, std::int32_t band);
    bool FillRows(iTDpKernel k, std::int32_t from, std::int32_t to, std::int32_t cols,
                  const std::int32_t* inMain, const std::int32_t* inGapExt, bool storeMoves, bool endColumn,
                  std::int32_t saveEvery);
    void FillNWMatrixEnds();
    void LoadBand(std::int32_t a, std::int32_t b);
    std::uint8_t MovesAt(std::int32_t a, std::int32_t b);
    void TraceBack();
};

// The process-wide working state used by TAlignment::AddStructureSequence.
iTAlignerState& AlignerState();
