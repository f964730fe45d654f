#pragma once

// One check run as a value: what to read, what to write and how. The configuration file gives
// it (ReadRunConfiguration); the core and the outputs take it as it is.

#include <cstdint>
#include <string>
#include <vector>

#include "alignment/uAlignmentFormat.h"

// One configured structure part: a chain of a model, tied by its label to an alignment row.
struct TChainSpec {
    std::string Label;              // section name, trimmed of codes <= 32, at most 255 characters
    std::string RowName;            // the alignment row (key row); empty: the row named as the label
    std::int32_t ModelNumber = -1;  // -1: the structure's first model, no model in the script
    std::string Chain = "-";        // the whole configured value, case kept; "-": no chain given
    std::string PdbFileName;        // the part's own structure (key pdb_file); empty: the run's

    // The structure file the part is in: its own, or the run's when it names none.
    const std::string& StructureFile(const std::string& runPdbFileName) const
    {
        return PdbFileName.empty() ? runPdbFileName : PdbFileName;
    }

    // The row the part is aligned into: RowName, or the label when none is given.
    const std::string& Row() const { return RowName.empty() ? Label : RowName; }
};

// An output file asked for by its key, e.g. pymol_file=view.pml. Taken as written, like scr_file.
struct TOutputRequest {
    std::string Key;
    std::string FileName;
};

constexpr const char* DefaultUnionName = "align";

// A run without configured parts: each polymer chain of one model becomes a part of the row it
// matches best by sequence (the two-file call).
struct TChainFinding {
    bool Enabled = false;
    std::vector<std::string> Chains;  // only these chains (as the file names them); empty: all
    std::vector<std::string> Rows;    // only these rows; empty: every row
    std::int32_t ModelNumber = -1;    // -1: the first model
    double MinIdentityPercent = 30.0;
    double MinPlacedPercent = 50.0;
};

struct TRunConfiguration {
    // The configuration file as the user named it (argument or "colmark.ini"), the file read
    // (behind the working directory unless absolute), and whether it was there.
    std::string ConfigurationFileName;
    std::string ConfigurationPath;
    bool ConfigurationFileFound = false;
    // What the configuration itself gives reason to warn about, in file order (without prefix).
    std::vector<std::string> Warnings;

    std::string PdbFileName;
    std::string AlignmentFileName;  // empty: standard input
    std::string ScriptFileName;     // empty: standard output
    std::string ScoringFileName;    // matrix.ini next to the executable
    // How a chain is aligned to its row: "identity" (the scoring file's) or "blosum62";
    // nucleic-acid chains always by identity.
    std::string ScoringName = "identity";
    bool RunViewer = false;
    bool PdbLenient = false;     // malformed structure fields that the check never uses read as 0
    bool DotIsGap = false;       // the alignment is aligned FASTA in which '.' marks a gap (A2M)
    bool Quiet = false;          // no summaries and no warnings on standard error
    bool StoreEveryRow = false;  // every row's letters are kept as well, for an output that reads them all
    bool ScoresAsked = false;    // an output writes the column scores, or colours by one
    std::int64_t MaxColumns = DefaultMaxColumns;  // the widest alignment the run reads
    // Name of the union set in the script, and whether union_name gave it (a valid value;
    // "align" too).
    std::string UnionName = DefaultUnionName;
    bool UnionNameConfigured = false;
    // The column score the PyMOL and Jmol scripts colour the marked residues by (color_by):
    // "apdb", "irmsd" or "conservation"; empty: their own colours.
    std::string ColorBy;
    // The optional outputs asked for, in the order of the output table.
    std::vector<TOutputRequest> Outputs;
    std::vector<TChainSpec> Parts;
    // Set: the parts are found by sequence instead of Parts.
    TChainFinding FindChains;
    // false: no RasMol script at all, not even to standard output.
    bool WriteScript = true;
};
