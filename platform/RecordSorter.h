#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

// Records sorted in bounded memory: they gather in a buffer; a full buffer is sorted and written
// to an unnamed temporary file as a run, and Finish merges the runs there into one sorted
// sequence, which At then reads block by block. Records that fit the buffer never reach the disk.
struct TSortRecord {
    std::uint64_t Key = 0;
    std::uint64_t Offset = 0;
    std::uint32_t Line = 0;
    std::uint32_t Check = 0;  // carried along, not sorted by: what the record's user checks it by
};

// By Key, then Line.
inline bool operator<(const TSortRecord& a, const TSortRecord& b)
{
    return a.Key != b.Key ? a.Key < b.Key : a.Line < b.Line;
}

class TRecordSorter {
public:
    explicit TRecordSorter(std::size_t bufferRecords = std::size_t{1} << 17);
    ~TRecordSorter();
    TRecordSorter(const TRecordSorter&) = delete;
    TRecordSorter& operator=(const TRecordSorter&) = delete;

    // Raises EInOutError when the temporary file cannot be made or written.
    void Add(const TSortRecord& record);
    // After the last Add.
    void Finish();

    std::uint64_t Count() const { return FCount; }
    // The record at a place of the sorted sequence (after Finish); best read in order.
    const TSortRecord& At(std::uint64_t index);

private:
    struct TRun {
        std::uint64_t First;  // record index in the file
        std::uint64_t Count;
    };
    void WriteRun();
    void Merge();
    void SeekRecord(std::uint64_t first);
    void ReadRecords(std::uint64_t first, std::size_t count, TSortRecord* into);
    void WriteRecords(std::uint64_t first, std::size_t count, const TSortRecord* from);

    std::size_t FBufferRecords;
    std::vector<TSortRecord> FBuffer;
    std::vector<TRun> FRuns;
    std::FILE* FFile = nullptr;
    std::uint64_t FCount = 0;
    std::uint64_t FSortedFirst = 0;   // where the merged sequence starts in the file
    std::vector<TSortRecord> FBlock;  // the block of the sorted sequence At read last
    std::uint64_t FBlockFirst = 0;
};
