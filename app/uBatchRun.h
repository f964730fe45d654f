#pragma once

// Many parts in one process: colmark --batch MANIFEST --out DIR. The manifest is a table
// (tab-separated, LF or CR LF) with the header
//   structure alignment row chain model label
// and one part a line: an empty chain is no chain given, a model of -1 or empty the first model,
// a label unique and without a tab. File names are taken in the current directory.
//
// The parts are grouped by alignment and, within it, by structure (each in order of first
// appearance, the parts of a group in manifest order): an alignment is read once with the rows
// its parts name, a structure once for each alignment it goes with, and each is released when
// its group's last part is done. The manifest itself is not held (uBatchManifest.h). Into DIR (made when
// missing), each file put in place whole:
//   residues.tsv.gz  the residue map's lines of every finished part, the column part named label
//   parts.tsv        label status reason chain_residues in_row_letters under_gaps identical
//                    identity_percent: one line per manifest line, in the order of the groups
//   columns.tsv.gz   with scores (--scores): per alignment, the score file's lines of its columns
//                    over every finished part of the alignment, whatever its structure, the
//                    column named alignment first (such an alignment is read with every row)
// The header line of residues.tsv.gz (and of columns.tsv.gz) is a gzip member of its own, so the files of
// several batches join behind one header by their bytes (gzip readers read the members as one text). A part
// that fails (and every part of an input that cannot be read) is a failed line with its reason; a manifest
// that is missing or malformed raises before anything is written.

#include <string>
#include <vector>

#include "check/uMessages.h"

// Runs every part of the manifest and writes DIR's files; raises what ends the batch.
void RunBatch(const std::string& manifestFileName, const std::string& outDirectory, TMessages& messages,
              bool scores = false);

// The command line behind --batch: "--batch MANIFEST --out DIR" in either order, with
// "--scores" anywhere. Returns the
// exit code: 0 once both files are written, 2 for a wrong command line.
int BatchCommand(const std::vector<std::string>& args, TMessages& messages);
