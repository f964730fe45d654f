#pragma once

// The structure files of the web page when the parts use more than one: the first file's text
// stays where a single structure's is, the others follow with the fit that moves each onto the
// first (the same fit the PyMOL and Jmol scripts apply), which the page applies to the
// coordinates it reads.

#include <cstdint>
#include <string>
#include <vector>

#include "outputs/uPageStructure.h"
#include "outputs/uRecordedRun.h"
#include "outputs/uStructureFiles.h"

// The file index of each part (its position in files; 0 for a part in none of them).
std::vector<std::int32_t> FileOfParts(const std::vector<TRecordedPart>& parts,
                                      const std::vector<TStructureFile>& files);

// The page's structure of each file.
std::vector<TPageStructure> PageStructuresOf(const std::vector<TStructureFile>& files);

// The names of the chains a structure written from the tree finds by segment code, as a JSON
// object from code to name, for the page to name a chain as the file does; "null" for a
// structure that keeps its own records.
std::string ChainNamesJson(const TPageStructure& page);

// The JSON array of the files: name, model count, chain naming (with the names) and, after the first, the
// structure text, the fit (row-major rotation and translation, moving point x to R x + t) and
// what the scripts say of it.
std::string PageStructureFilesJson(const std::vector<TRecordedPart>& parts,
                                   const std::vector<TStructureFile>& files,
                                   const std::vector<TPageStructure>& pages);
