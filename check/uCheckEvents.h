#pragma once

// What a check run finds, as a stream of events for the outputs (the RasMol script, the
// diagnostics on standard error, other viewers' scripts, maps). The core finds the marks once;
// each output turns the same events into its own text. Events arrive in this order:
//   RunStarted, then per part: PartStarted, ResiduePlaced/ResidueMarked (chain order),
//   PartFinished or PartFailed; then RunFinished.
// A part that fails part way may already have reported residues.

#include <cstdint>
#include <string>
#include <vector>

#include "alignment/uAlignmentFormat.h"
#include "platform/Exception.h"

class TAlignment;
struct TEveryRow;
class TChain;
class TModel;
class TProtein;
class TResidue;

struct TRunInfo {
    std::int32_t ColumnCount = 0;      // columns of the loaded alignment after gap-column removal
    std::string UnionName;             // name of the union set
    bool UnionNameConfigured = false;  // whether union_name gave it
    std::string PdbFileName;           // the structure file as configured
    std::string AlignmentFileName;     // as configured; empty: standard input
    std::string ScriptFileName;        // as configured; empty: standard output
    bool RunViewer = false;
    std::string ColorBy;                // the column score the scripts colour by; empty: none
    bool ScoresAsked = false;           // a score file or color_by: the page shows the scores too
    const TProtein* Protein = nullptr;  // the loaded structure; lives until RunFinished
    // The loaded rows (gap columns removed) followed by the column ruler; lives until RunFinished.
    const TAlignment* Alignment = nullptr;
    // Every row's name and letters, when an output asked for them (StoreEveryRow); else nullptr.
    const TEveryRow* EveryRow = nullptr;
    // Row lengths as read (before gap-column removal): in a true alignment all are equal.
    std::int32_t ShortestRow = 0;
    std::int32_t LongestRow = 0;
    std::string ShortestRowName;
    std::string LongestRowName;
    // How the alignment file was read: an output that reads it again for every row reads it alike.
    TAlignmentReadOptions ReadOptions;
};

struct TPartInfo {
    std::int32_t Index = 0;               // 0-based, in configuration order
    std::string Label;                    // the section's label
    std::string RowName;                  // the alignment row it names (key row, default the label)
    std::int32_t ModelNumber = -1;        // as configured; -1: the first model, none in the script
    std::string ChainId;                  // as configured; "-": no chain given
    std::string FoundChainId;             // the chain that was aligned, as the file writes it (after start)
    std::int32_t FoundModelNumber = 0;    // the model whose chain was aligned
    std::int32_t FoundModelPosition = 0;  // its 1-based position in the file; 0: no model found
    // The structure file the part is in (its own pdb_file, or the run's), whether that is the
    // run's, and the structure loaded from it (lives until RunFinished).
    std::string PdbFileName;
    bool InRunStructure = true;
    const TProtein* Protein = nullptr;
    // The model and chain found (the model from a missing chain on, the chain from a missing row
    // on); they live until RunFinished.
    const TModel* Model = nullptr;
    const TChain* Chain = nullptr;
    // The chain as the RasMol script names it: the found chain's id, or "-" / " " as configured
    // when no chain was given.
    std::string ScriptChainId = "-";
    // False for a chain named by more than one character: RasMol cannot select it, so the
    // RasMol script leaves the part's residues out.
    bool RasMolCanSelect = true;
};

// One residue of the part's chain, where it stands after the part was aligned.
struct TPlacedResidue {
    std::int32_t Column = 0;  // 1-based column of the loaded alignment; 0: a column only the structure opened
    std::string ResidueName;  // as the file writes it, e.g. "LEU", "MSE"
    std::int32_t ResidueNumber = 0;
    char InsertionCode = ' ';
    char Letter = '-';                  // the structure row's letter (upper case)
    char RowLetter = '-';               // the named row's letter in that column (upper case), '-' for a gap
    bool Identical = false;             // Letter == RowLetter: the residue is marked in column Column
    const TResidue* Residue = nullptr;  // the residue itself; lives until RunFinished
};

// Counts of a part that finished.
struct TPartSummary {
    std::int32_t ChainResidues = 0;  // residues in the chain's letters
    std::int32_t Placed = 0;         // residues standing in a column of the loaded alignment
    std::int32_t Identical = 0;      // marked residues
    std::int32_t FirstColumn = 0;    // first and last column holding a marked residue; 0 when none
    std::int32_t LastColumn = 0;
    // Residues of the chain left out of its letters (name not in the residue table), as
    // messages write them, e.g. "NH2 25" (ResidueForMessages).
    std::vector<std::string> ResiduesWithoutLetter;
    // The aligned strip, position by position over the part's working layout: the named row's
    // letters, the structure's letters ('-' for gaps) and the loaded column (0: opened by the
    // structure only).
    std::string RowText;
    std::string StructureText;
    std::vector<std::int32_t> ColumnOfPosition;
};

enum class TFailureKind {
    NoStructure,  // the structure file is missing or holds no model
    NoModel,      // the model does not exist
    NoChain,      // the model has no such chain
    NoRow,        // no alignment row of that name
    EmptyChain,   // the chain has no residue letters
    EmptyRow,     // the named row has no letters
    Other         // anything else raised while aligning the part
};

struct TPartFailureInfo {
    TFailureKind Kind = TFailureKind::Other;
    std::string Message;  // the exception's message, or a message in a user's words
};

// Raised by an output that cannot write its file: it ends the run, also when raised while a
// part is handled (the part itself did not fail).
class EOutputFailure : public Exception {
public:
    using Exception::Exception;
};

class TCheckOutput {
public:
    virtual ~TCheckOutput() = default;
    virtual void RunStarted(const TRunInfo&) {}
    virtual void PartStarted(const TPartInfo&) {}
    // Every residue of the chain in chain order, marked or not.
    virtual void ResiduePlaced(const TPartInfo&, const TPlacedResidue&) {}
    // Right after ResiduePlaced for a residue with Identical set.
    virtual void ResidueMarked(const TPartInfo&, const TPlacedResidue&) {}
    virtual void PartFinished(const TPartInfo&, const TPartSummary&) {}
    virtual void PartFailed(const TPartInfo&, const TPartFailureInfo&) {}
    // Every part was handled; outputs finish their files here. A raise ends the run with exit 1.
    virtual void RunFinished() {}
};
