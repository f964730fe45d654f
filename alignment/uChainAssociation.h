#pragma once

// Associating the polymer chains of a model with the alignment rows they match best, so that
// a run needs no list of which chain goes into which row.
//
// A chain's match with a row is counted as a part aligned into that row counts it: the
// chain's letters are aligned to the row's letters by the parts' dynamic programming, a
// residue is placed when it stands in a loaded column (opposite a row letter, or in a column
// the row has a gap in that another row filled), and identical when it stands under the same
// letter. A k-mer prefilter (uKmerIndex.h) picks the rows worth aligning.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "alignment/uNamedRowLoad.h"
#include "alignment/uPairwiseAligner.h"
#include "alignment/uScoringSystem.h"
#include "alignment/uSequences.h"

class TChain;
class TModel;

// The counts of one chain against one row, as the part's summary has them.
struct TPartCounts {
    std::int32_t Residues = 0;   // residues of the chain with a letter
    std::int32_t Placed = 0;     // of them in a loaded column
    std::int32_t Identical = 0;  // of them under the same letter of the row
};

// Counts chainText (the chain's letters as the parts' sequence has them: lower case, '-' for
// a residue without a letter) against a row whose letters are rowLetters (no gaps) and whose
// gap run behind its first k letters is rowGaps[k] columns (k = 0 .. rowLetters.size()), in
// the alignment the parts see (gap columns removed). Raises for an empty text, as the part does.
TPartCounts CountPart(iTAlignerState& state, const TScoringSystem& scoring, const std::string& rowLetters,
                      const std::vector<std::int32_t>& rowGaps, const std::string& chainText);
// The same for row `row` of alignment (its scoring).
TPartCounts CountPart(iTAlignerState& state, const TAlignment& alignment, std::int32_t row,
                      const std::string& chainText);
// The chain's letters as a part's structure sequence has them.
std::string ChainText(const TChain& chain);

struct TAssociationOptions {
    double MinIdentityPercent = 30.0;  // identical residues per residue of the chain
    double MinPlacedPercent = 50.0;    // placed residues per residue of the chain
    // false: every row of the chain's kind is aligned (the definition the prefilter is
    // checked against).
    bool Prefilter = true;
};

// One polymer chain and the row it matches best.
struct TChainAssociation {
    const TChain* Chain = nullptr;
    std::string ChainName;     // as the file writes it
    bool NucleicAcid = false;  // compared with nucleic-acid rows only; else protein rows only
    bool Associated = false;   // the best row passes both thresholds
    // The best row (index into the alignment; -1 when no row of the chain's kind has letters),
    // associated or only the best candidate, and its counts.
    std::int32_t Row = -1;
    std::string RowName;
    TPartCounts Counts;
    double IdentityPercent = 0;
    // A later row with as many identical residues (the first such), or -1; the earlier wins.
    std::int32_t TiedRow = -1;
    std::string TiedRowName;
    // Rows aligned by dynamic programming for this chain, and whether the prefilter's bound
    // proved that no row left out can match as well (see uChainAssociation.cpp).
    std::int32_t RowsAligned = 0;
    bool Proven = false;
    // The line for standard error, without the program's prefix, e.g.
    // "chain A -> row HBA_HUMAN: 141 of 141 identical (100.0%)".
    std::string Report;
};

// Whether a row's letters look like nucleic acid: at least 90% of its first 200 letters are
// A, C, G, T, U or N.
bool LooksLikeNucleicAcid(const std::string& letters);
bool LooksLikeNucleicAcid(const char* letters, std::size_t length);
// Whether a chain is nucleic acid: more of its residues are nucleotides than amino acids.
bool IsNucleicAcidChain(const TChain& chain);

// Associates every chain of model with a residue that has a letter (in model order) with the
// row of alignment it matches best. Alignment is the one the parts will be aligned into (gap
// columns removed); a column ruler or unnamed row in it is never taken. Several chains may
// get the same row. On equal identical counts the earlier row wins and the tie is reported.
std::vector<TChainAssociation> AssociateChains(const TAlignment& alignment, const TModel& model,
                                               const TAssociationOptions& options = {});
// The same for the given chains.
std::vector<TChainAssociation> AssociateChains(const TAlignment& alignment,
                                               const std::vector<const TChain*>& chains,
                                               const TAssociationOptions& options = {});
// The same against the compact text of every row (rows, as LoadNamedRows keeps it), compared
// by scoring, so that no row needs a row object; only rows whose name takes accepts (every
// named row without it) are candidates. Row and TiedRow index rows.Names. Gives the same
// associations as the alignment of the same rows would.
std::vector<TChainAssociation> AssociateChains(const TEveryRow& rows, const TScoringSystem& scoring,
                                               const std::vector<const TChain*>& chains,
                                               const TAssociationOptions& options = {},
                                               const std::function<bool(const std::string&)>& takes = {});

// Association while the alignment is read, so that no row's text need be kept: LoadNamedRows
// hands the scan every record, whose letters go through the k-mer prefilter there and then;
// only each chain's first rows by hits (keep of them, the rows its search aligns first) keep
// their record. Should a search go on past them, the file (fileName, read by readOptions) is
// read again for the next rows. With everyRow (filled by the same reading) the texts are taken
// from there; from standard input (no fileName) or a pipe every taken record is kept. The chains, options
// and takes are AssociateChains's; Associate, after the reading, gives what AssociateChains gives
// for the rows of the file (with nucleicAcidScoring, when given, for the nucleic-acid chains).
class TAssociationScan : public TRecordWatcher {
public:
    TAssociationScan(const std::vector<const TChain*>& chains, const TAssociationOptions& options,
                     std::function<bool(const std::string&)> takes, std::string fileName,
                     const TAlignmentReadOptions& readOptions, const TEveryRow* everyRow = nullptr,
                     std::size_t keep = 128);
    ~TAssociationScan() override;
    TAssociationScan(const TAssociationScan&) = delete;
    TAssociationScan& operator=(const TAssociationScan&) = delete;

    void Record(const std::string& name, const char* letters, std::size_t length) override;
    void Finished(const std::vector<unsigned char>& hasLetter) override;

    // After the reading: every record's name, in file order (Row and TiedRow index them).
    const std::vector<std::string>& Names() const;
    std::vector<TChainAssociation> Associate(const TScoringSystem& scoring,
                                             const TScoringSystem* nucleicAcidScoring = nullptr);
    // A row's letters as TEveryRow holds them, up to its record's columns.
    std::string RowText(std::int32_t row) const;
    // How often the file was read again.
    std::int32_t ReReads() const;

    struct TImpl;  // the reading's state, in uChainAssociation.cpp

private:
    std::unique_ptr<TImpl> FImpl;
};
