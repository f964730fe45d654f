#pragma once

// The structure files the finished parts use, as the viewer scripts load them: the run's own
// structure first (when a part uses it), then the others in the order of their first part. Every
// file after the first comes with its superposition onto the first through the alignment: the CA
// atoms of the columns that the first finished part of each file shares, least squares, pairs
// farther apart than 2 A dropped and the fit repeated.

#include <cstdint>
#include <string>
#include <vector>

#include "alignment/uSuperposition.h"
#include "outputs/uRecordedRun.h"

struct TStructureFile {
    std::string FileName;               // as configured
    const TProtein* Protein = nullptr;  // one per file read
    bool InRunStructure = false;        // the run's own structure
    std::vector<std::int32_t> Parts;    // the finished parts in it, indices into AllParts
    TSuperposition Fit;                 // onto the first file; identity for the first
};

std::vector<TStructureFile> StructureFilesOf(const std::vector<TRecordedPart>& parts);

// What a viewer script says of a file's fit onto the first, for example "superposition: part
// 'HBB_HUMAN' (structure file '2hhbB.pdb') onto part 'HBA_HUMAN' (structure file '2hhbA.pdb'):
// RMSD 0.912 A over 128 of 141 CA pairs"; without three pairs it says it is left where it is.
std::string SuperpositionText(const std::vector<TRecordedPart>& parts, const TStructureFile& moving,
                              const TStructureFile& fixed);
