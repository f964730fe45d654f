/*
 * Sorts in memory until more records arrive than the buffer holds, then goes on in a scratch file.
 * The sorted runs lie there end to end, and Finish merges them into a sequence placed behind the
 * last run. At reads from FBuffer when FRuns is empty, otherwise from the file through FBlock. All
 * calls of Add come first, then one Finish, then At.
 */
#include "platform/RecordSorter.h"

#include <algorithm>
#include <cerrno>
#include <queue>

#include "platform/Exception.h"
#include "platform/FileIO.h"

namespace {

constexpr std::size_t BlockRecords = 1024;

EInOutError SortFileError(int errnoValue)
{
    const EInOutError cause = InOutError(errnoValue);
    return EInOutError("the temporary file of the sort: " + cause.Message(), cause.ErrorCode);
}

}  // namespace

// With a limit of 0 the test in Add would match only an empty buffer, which would then grow
// without bound.
TRecordSorter::TRecordSorter(std::size_t bufferRecords)
    : FBufferRecords(std::max<std::size_t>(bufferRecords, 1))
{
}

TRecordSorter::~TRecordSorter()
{
    if (FFile) std::fclose(FFile);
}

void TRecordSorter::Add(const TSortRecord& record)
{
    // Tested before the push, so exactly FBufferRecords records still sort in memory; with a limit
    // of 3, the fourth Add writes the first run.
    if (FBuffer.size() == FBufferRecords) WriteRun();
    if (FBuffer.capacity() == 0) FBuffer.reserve(std::min<std::size_t>(FBufferRecords, 4096));
    FBuffer.push_back(record);
    ++FCount;
}

// A C stream needs a positioning call between writing and reading, and Merge alternates the two on
// FFile.
void TRecordSorter::SeekRecord(std::uint64_t first)
{
    try {
        SeekFile(FFile, first * sizeof(TSortRecord));
    } catch (const EInOutError& e) {
        throw SortFileError(e.ErrorCode);
    }
}

void TRecordSorter::ReadRecords(std::uint64_t first, std::size_t count, TSortRecord* into)
{
    SeekRecord(first);
    if (std::fread(into, sizeof(TSortRecord), count, FFile) != count)
        throw SortFileError(errno ? errno : EIO);
}

void TRecordSorter::WriteRecords(std::uint64_t first, std::size_t count, const TSortRecord* from)
{
    SeekRecord(first);
    if (std::fwrite(from, sizeof(TSortRecord), count, FFile) != count)
        throw SortFileError(errno ? errno : EIO);
}

void TRecordSorter::WriteRun()
{
    if (!FFile) {
        errno = 0;
        FFile = OpenScratchFile();
        if (!FFile) throw SortFileError(errno ? errno : EIO);
    }
    std::sort(FBuffer.begin(), FBuffer.end());
    // After two runs of 3 records the next one starts at record 6.
    const std::uint64_t first = FRuns.empty() ? 0 : FRuns.back().First + FRuns.back().Count;
    WriteRecords(first, FBuffer.size(), FBuffer.data());
    FRuns.push_back({first, FBuffer.size()});
    FBuffer.clear();
}

void TRecordSorter::Finish()
{
    if (FRuns.empty()) {
        std::sort(FBuffer.begin(), FBuffer.end());
        return;
    }
    if (!FBuffer.empty()) WriteRun();
    FBuffer = {};
    Merge();
}

void TRecordSorter::Merge()
{
    // Each run is read through a block of its own; the smallest head goes out next.
    struct TSource {
        std::vector<TSortRecord> Block;
        std::size_t Next = 0;
        std::uint64_t Read = 0;  // records of the run taken into blocks so far
    };
    std::vector<TSource> sources(FRuns.size());
    // Loads a run's next block and gives false once the run is used up: 2500 records come as 1024,
    // 1024, 452, then none.
    const auto refill = [&](std::size_t r) {
        TSource& s = sources[r];
        const std::size_t n =
            static_cast<std::size_t>(std::min<std::uint64_t>(BlockRecords, FRuns[r].Count - s.Read));
        s.Block.resize(n);
        if (n) ReadRecords(FRuns[r].First + s.Read, n, s.Block.data());
        s.Read += n;
        s.Next = 0;
        return n > 0;
    };
    using THead = std::pair<TSortRecord, std::size_t>;
    // A priority_queue has its largest element on top, so the comparison is reversed to get the
    // smallest.
    const auto later = [](const THead& a, const THead& b) { return b.first < a.first; };
    std::priority_queue<THead, std::vector<THead>, decltype(later)> heads(later);
    for (std::size_t r = 0; r < sources.size(); ++r)
        if (refill(r)) heads.push({sources[r].Block[0], r});
    FSortedFirst = FRuns.back().First + FRuns.back().Count;
    std::vector<TSortRecord> out;
    out.reserve(BlockRecords);
    std::uint64_t written = 0;
    while (!heads.empty()) {
        const auto [record, r] = heads.top();
        heads.pop();
        out.push_back(record);
        if (out.size() == BlockRecords) {
            WriteRecords(FSortedFirst + written, out.size(), out.data());
            written += out.size();
            out.clear();
        }
        TSource& s = sources[r];
        // Each unfinished run keeps one head in the queue, so the top is the smallest record left.
        // A refill sets Next back to 0.
        if (++s.Next < s.Block.size() || refill(r)) heads.push({s.Block[s.Next], r});
    }
    WriteRecords(FSortedFirst + written, out.size(), out.data());
    std::fflush(FFile);
}

// The index must be below Count. With runs on disk the reference points into FBlock, which a call
// for another block overwrites.
const TSortRecord& TRecordSorter::At(std::uint64_t index)
{
    if (FRuns.empty()) return FBuffer[static_cast<std::size_t>(index)];
    if (FBlock.empty() || index < FBlockFirst || index >= FBlockFirst + FBlock.size()) {
        // Index 2500 loads the block that starts at 2048; the last block may be shorter.
        FBlockFirst = index - index % BlockRecords;
        FBlock.resize(static_cast<std::size_t>(std::min<std::uint64_t>(BlockRecords, FCount - FBlockFirst)));
        ReadRecords(FSortedFirst + FBlockFirst, FBlock.size(), FBlock.data());
    }
    return FBlock[static_cast<std::size_t>(index - FBlockFirst)];
}
