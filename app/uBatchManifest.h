#pragma once

// The manifest of a batch (see uBatchRun.h), read in bounded memory: one streaming pass checks
// every line and sorts a small record of each (its place in the file and its group) outside the
// heap when there are many; the batch then reads each group's lines again from the file. What is
// kept in memory grows with the alignments and (alignment, structure) pairs, not with the lines.

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "platform/RecordSorter.h"

struct TManifestLine {
    std::string Structure;
    std::string Alignment;
    std::string Row;
    std::string Chain;  // "-": none given
    std::int32_t Model = -1;
    std::string Label;
    std::int32_t LineNumber = 0;  // in the manifest file
};

class TManifestIndex {
public:
    // Reads and checks the whole manifest; raises an Exception naming the file and, for its
    // text, the first line at fault (a label already used counts on its second line).
    // bufferRecords: the records sorted in memory before they go to disk (small in tests).
    explicit TManifestIndex(const std::string& fileName, std::size_t bufferRecords = std::size_t{1} << 17);
    TManifestIndex(const TManifestIndex&) = delete;
    TManifestIndex& operator=(const TManifestIndex&) = delete;

    // The parts, grouped by alignment and within it by structure, each group in order of first
    // appearance and its lines in manifest order.
    std::uint64_t Count() const { return FGroups.Count(); }
    // Equal for parts of one alignment group; for parts of one structure group in it.
    std::uint64_t AlignmentGroupOf(std::uint64_t index) { return FGroups.At(index).Key >> 32; }
    std::uint64_t StructureGroupOf(std::uint64_t index) { return FGroups.At(index).Key; }
    // The part's line, read again from the file.
    TManifestLine Line(std::uint64_t index);

private:
    TManifestLine LineAt(const TSortRecord& record);

    struct TCloser {
        void operator()(std::FILE* file) const { std::fclose(file); }
    };
    std::string FFileName;
    // Unbuffered: the lines are read back one by one. A manifest that cannot be read twice
    // (a pipe) is read back from a copy in a scratch file.
    std::unique_ptr<std::FILE, TCloser> FFile;
    TRecordSorter FGroups;
};
