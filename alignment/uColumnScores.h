#pragma once

// Structural consistency of the alignment columns without superposition, as T-Coffee's APDB and
// iRMSD define it: for two structures in different rows and a column where both have a CA atom,
// the neighbours are the other shared columns whose CA atoms lie within the bubble radius in both
// structures (sequence neighbours excluded); a neighbour is conserved when its two CA-CA
// distances differ by less than the threshold, and the pair-column is correct when more than the
// similarity share of its neighbours is conserved. Conservation per column comes with it.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "alignment/uConservation.h"

struct TPoint3 {
    double X = 0.0;
    double Y = 0.0;
    double Z = 0.0;
};

// A residue the map places on a letter of its part's row.
struct TScoredResidue {
    std::int32_t Column = 0;    // alignment column, from 0
    std::optional<TPoint3> Ca;  // its CA atom (first alternate location); none: never scored
};

// One structure part: a chain mapped into one row.
struct TScoredPart {
    std::string Name;
    std::int32_t Row = 0;                  // index into the rows of TRowLetters
    std::vector<TScoredResidue> Residues;  // at most one per column
};

struct TScoreParameters {
    double Radius = 10.0;      // Angstrom; a neighbour lies strictly closer in both structures
    double Threshold = 1.0;    // Angstrom; conserved when the distances differ strictly less
    double Similarity = 70.0;  // percent; correct when strictly more neighbours are conserved
    // Sequence neighbours (|i - j| <= Exclude in either row's ungapped positions) are never
    // neighbours; -1: T-Coffee's int(radius / 1.57), 6 for 10 A.
    std::int32_t Exclude = -1;
};

struct TColumnScore {
    std::int32_t Structures = 0;         // parts with a scored residue here
    std::int32_t Pairs = 0;              // compared pairs with a scored residue here in both
    std::int32_t PairsEvaluated = 0;     // of those, pairs with at least one neighbour
    std::int32_t Neighbours = 0;         // neighbours summed over the evaluated pairs
    std::optional<double> Apdb;          // percent of evaluated pairs that are correct
    std::optional<double> ApdbFraction;  // mean percent of conserved neighbours
    std::optional<double> Irmsd;         // mean iRMSD of the evaluated pairs, Angstrom
    std::optional<double> Entropy;
    std::optional<double> GapFraction;
    std::optional<double> Jsd;
    std::optional<double> JsdW3;
};

// The whole-alignment figures of one pair or of all pairs (T-Coffee's PAIRWISE and TOTAL).
struct TConsistencyTotals {
    std::int64_t Evaluated = 0;  // pair-columns with at least one neighbour
    std::int64_t Correct = 0;
    double IrmsdSum = 0.0;    // over the evaluated pair-columns
    std::int64_t Length = 0;  // the shorter row's letters, summed over pairs
    std::optional<double> EvaluatedPercent() const;
    std::optional<double> ApdbPercent() const;
    std::optional<double> Irmsd() const;
    std::optional<double> Nirmsd() const;  // iRMSD x length / evaluated
};

struct TPairScores {
    std::int32_t First = 0;  // part indices, First < Second
    std::int32_t Second = 0;
    TConsistencyTotals Totals;
};

// A scored residue of a part, as the viewers colour it: the mean over the partners with at
// least one neighbour in this column.
struct TResidueScore {
    std::int32_t Column = 0;
    std::int32_t Partners = 0;
    std::optional<double> ApdbFraction;  // percent
    std::optional<double> Irmsd;
    // T-Coffee's colour digit 0-9 of ApdbFraction; -1 without partners.
    std::int32_t Digit() const;
};

struct TPartScores {
    std::int32_t OffRow = 0;              // residues given on a gap of the row: not scored
    std::int32_t NoCa = 0;                // residues without a CA atom: not scored
    std::vector<TResidueScore> Residues;  // the scored ones, by column
};

struct TColumnScores {
    std::vector<TColumnScore> Columns;  // one per alignment column
    std::vector<TPairScores> Pairs;     // parts in different rows, in part order
    std::vector<TPartScores> Parts;     // in the order given
    TConsistencyTotals Totals;
    std::int32_t Structures = 0;  // the parts given
};

// Scores every column. Throws Exception for a part whose row does not exist or which places two
// residues in one column.
TColumnScores ScoreColumns(const TRowLetters& rows, const std::vector<TScoredPart>& parts,
                           const TScoreParameters& parameters = {});
// Only the structural fields; conservation stays empty (the same figures, without the rows'
// second reading).
TColumnScores ScoreStructures(const TRowLetters& rows, const std::vector<TScoredPart>& parts,
                              const TScoreParameters& parameters = {});
// Every column with the rows' conservation as ColumnConservation gave it.
TColumnScores ScoreColumns(const TRowLetters& rows, const std::vector<TScoredPart>& parts,
                           const std::vector<TColumnConservation>& conservation,
                           const TScoreParameters& parameters = {});

// The score file: the header line and one line per column (column numbered from 1), each with
// its line end; an undefined score is an empty field.
std::string ColumnScoresHeader();
// A score as the score file prints it, with that many decimals; empty where undefined.
std::string ScoreText(const std::optional<double>& value, int digits);
std::string ColumnScoreLine(std::int32_t column, const TColumnScore& score);
// The line for standard error, with its line end, for example
// "colmark: structural consistency: evaluated 77.34%, APDB 73.72%, iRMSD 0.62 A, NiRMSD 0.80 A
// (3 structures, 3 pairs)", or why nothing was scored.
std::string ConsistencyLine(const TColumnScores& scores);
