#pragma once

// What the structure reading benchmarks share: the atom counts that show a reader read the
// whole file, and the peak memory of one load in a fresh process.

#include <cstddef>
#include <string>

#ifdef COLMARK_HAVE_GEMMI
#include <gemmi/model.hpp>
#endif

// Loads the file with colmark's reader; the atoms of every model.
std::size_t ColmarkAtoms(const std::string& path);

#ifdef COLMARK_HAVE_GEMMI
// The atoms of every model.
std::size_t CountAtoms(const gemmi::Structure& st);
#endif

// The argument that makes a benchmark program a peak child: `PROGRAM --peak-child READER FILE`
// loads FILE once with READER and prints what PrintPeak prints.
constexpr const char* PeakChildFlag = "--peak-child";

// Peak in KiB of a fresh run of this program as a peak child; -1 on failure.
long PeakOf(const std::string& reader, const std::string& path);

// The peak child's answer: the atom count and the peak resident set of this process.
int PrintPeak(std::size_t atoms);
