#pragma once

// Pairwise alignment of two letter texts by dynamic programming (affine inner gaps, separate
// end-gap costs, an end marker behind each text); the result is one pairing of gap lists.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "alignment/uGapProfile.h"
#include "alignment/uScoringSystem.h"

// Gap layer of the border cells: far enough above the smallest value that subtracting a
// penalty does not wrap.
constexpr std::int32_t MinusInfinity = -1073741823;
// A candidate that does not exist in the end row and the end column; only compared.
constexpr std::int32_t Impossible = -2147483647;

// Moves of the trace back. The layer a move comes from follows from the move itself:
// up and left come from the gap layer, diagonal and open from the main layer.
constexpr std::uint8_t MoveUp = 0;
constexpr std::uint8_t MoveLeft = 1;
constexpr std::uint8_t MoveDiagonal = 2;
constexpr std::uint8_t MoveOpen = 3;

// The dynamic-programming matrix. Only the moves are kept per cell, one byte for both layers
// (bits 0-1 the main layer, bits 2-3 the gap layer); scores are kept for the last finished
// row, the end column and the end row, which is all the recurrences and the trace back read.
// The inner rows are filled NWStrip at a time, staggered by one column per row, and their
// moves are stored in that order (see MoveIndex); the end column and end row follow.
constexpr std::int32_t NWStrip = 8;

struct iTNWMatrix {
    std::unique_ptr<std::uint8_t[]> Moves;  // reused between calls; grows only when too small
    std::int32_t Rows = 0;                  // the shape it was allocated for
    std::int32_t Cols = 0;
    std::vector<std::int32_t> Main;       // main layer of the last finished row
    std::vector<std::int32_t> GapExt;     // gap layer of that row minus GapExtend
    std::vector<std::int32_t> EndColumn;  // main(i, n), i = 0 .. m
    std::vector<std::int32_t> EndRow;     // main(m, j), j = 0 .. n
    std::vector<std::int32_t> BReversed;  // TextB backwards, padded for the strips

    // Bytes of moves for a matrix of R rows and C columns.
    static std::size_t MovesBytes(std::int32_t R, std::int32_t C);
    // Where the moves of cell (I, J) stand, for texts of M and N letters.
    static std::size_t MoveIndex(std::int32_t I, std::int32_t J, std::int32_t M, std::int32_t N);
};

// The aligner's working state: gap lists, pairing table, scoring copy and matrix.
// One instance is reused from call to call and only grows.
struct iTAlignerState : iTGapProfile {
    TScoringSystem Scores;
    iTNWMatrix NWMatrix;
    // Scratch of the merge, and each row's gaps as they were before the rows were packed
    // (keyed by item index), to put the rows back when adding a sequence fails: row I's runs
    // are SavedRuns[SavedStarts[I]] up to SavedRuns[SavedStarts[I + 1]].
    std::vector<iTGapEntry> MergeScratch;
    std::vector<TSequence::TGapRun> SavedRuns;
    std::vector<std::size_t> SavedStarts;
    std::vector<TSequence::TGapRun> RunScratch;
    // Scratch of the widening: per grown anchor run, the column behind it and the gaps added.
    std::vector<iTGapEntry> WidenScratch;

    // Appends the pairing of the two texts as pairing AlignInfoCount (0: TextA's gaps,
    // 1: TextB's gaps) and counts it. Fails when either text is empty.
    void AlignTexts(const TScoringSystem& Scoring, const std::string& TextA, const std::string& TextB);

    std::int32_t PairScore(char X, char Y) const { return X == Y ? Scores.Equal : Scores.NotEqual; }
    // Reallocates to exactly R x C cells when the matrix has fewer rows or columns.
    void SizeNWMatrix(std::int32_t R, std::int32_t C);

private:
    const std::string* FTextA = nullptr;
    const std::string* FTextB = nullptr;

    void InitNWMatrix();
    void FillNWMatrix();
    void FillNWMatrixEnds();
    void TraceBack();
    void FillStrip(std::int32_t FirstRow, std::int32_t Active);
};

// The process-wide working state used by TAlignment::AddStructureSequence.
iTAlignerState& AlignerState();
