/*
 * Checks a batch manifest in one pass and then serves its lines in grouped order without holding
 * them in memory. The constructor streams the file through TLineReader and ParseLine and gives
 * each part two small records, one keyed by alignment and structure, one by the hash of its label.
 * The sorted label records bring repeated labels together; the sorted group records give the order
 * that Line follows. LineAt goes back to the file by offset and compares a hash, so a manifest
 * edited during the batch is noticed. The group sorter is finished last, once the manifest has
 * passed.
 */
#include "app/uBatchManifest.h"

#include <sys/stat.h>

#include <cerrno>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "check/uMessages.h"
#include "platform/Exception.h"
#include "platform/FileIO.h"
#include "platform/FileIdentity.h"
#include "platform/NumberConversion.h"

namespace {

const char* const ManifestHeader = "structure\talignment\trow\tchain\tmodel\tlabel";

std::string Where(const std::string& fileName, std::int32_t lineNumber)
{
    return NamedFile("manifest", fileName) + ", line " + std::to_string(lineNumber) + ": ";
}

// Prefers the most specific cause: what PathProblem says of the path, else whether the file is
// there but unreadable or not found.
[[noreturn]] void ThrowUnreadable(const std::string& fileName)
{
    const std::string problem = PathProblem(fileName);
    throw Exception(
        NamedFile("manifest", fileName) +
        (problem.empty() ? (FileExists(fileName) ? " cannot be read" : " not found") : " " + problem));
}

// A part's line, its fields viewed in the line; raises naming the line when it is malformed.
struct TLineFields {
    // Views into the caller's line, so they hold only while that string is neither changed nor
    // destroyed.
    std::string_view Field[6];
    std::int32_t Model = -1;
};

// Splits at each tab, keeping empty fields, then checks the count, the required fields and the
// model, in that order; the first problem found is the one raised.
TLineFields ParseLine(std::string_view line, const std::string& fileName, std::int32_t lineNumber)
{
    TLineFields parsed;
    std::size_t count = 0;
    std::size_t start = 0;
    for (;;) {
        const std::size_t tab = line.find('\t', start);
        const std::string_view field = line.substr(start, tab == std::string_view::npos ? tab : tab - start);
        // Fields past the sixth are counted but not stored, so the message can give the true
        // number without writing beyond the array.
        if (count < 6) parsed.Field[count] = field;
        ++count;
        if (tab == std::string_view::npos) break;
        start = tab + 1;
    }
    if (count != 6)
        throw Exception(Where(fileName, lineNumber) + std::to_string(count) +
                        " tab-separated fields where the header names 6");
    // The chain and the model have no name here because they may be empty and are not among the
    // fields tested below.
    const char* const names[] = {"structure", "alignment", "row", "", "", "label"};
    for (std::size_t f : {0u, 1u, 2u, 5u})
        if (parsed.Field[f].empty())
            throw Exception(Where(fileName, lineNumber) + "the " + names[f] + " is empty");
    const std::string model(parsed.Field[4]);
    // An empty model keeps the default -1. "0" and "-1" are accepted; "-2" and "x" are refused.
    if (!model.empty() && (!TryStrToInt(model, parsed.Model) || (parsed.Model < 0 && parsed.Model != -1)))
        throw Exception(Where(fileName, lineNumber) + "the model '" + model +
                        "' is no model number (a whole number, -1 or empty for the first model)");
    return parsed;
}

std::uint64_t TextHash(std::string_view text)
{
    std::uint64_t hash = 14695981039346656037ull;  // FNV-1a
    // Read as unsigned char, so that bytes above 127 are not sign-extended into the upper bits of
    // the hash.
    for (unsigned char c : text) hash = (hash ^ c) * 1099511628211ull;
    return hash;
}

// A line's check, by which a line read again is known to be the line read first.
std::uint32_t LineCheck(std::string_view line)
{
    // Keeps the low 32 bits of the hash, to fit the record's check field.
    return static_cast<std::uint32_t>(TextHash(line));
}

// The lines of a file with the offset of each, read in blocks; each block also written to copy
// when given.
class TLineReader {
public:
    TLineReader(std::FILE* file, std::FILE* copy) : FFile(file), FCopy(copy) {}
    // False at the end; raises EReadError when the file cannot be read.
    bool Next(std::string& line, std::uint64_t& offset)
    {
        line.clear();
        // The offset of the line's first byte, which LineAt later seeks to.
        offset = FOffset;
        for (;;) {
            if (FNext == FBuffer.size()) {
                FBuffer.resize(std::size_t{1} << 20);
                errno = 0;
                // The buffer shrinks to what was read, so a short block is handled like a full one
                // and an empty one marks the end.
                FBuffer.resize(std::fread(FBuffer.data(), 1, FBuffer.size(), FFile));
                FNext = 0;
                if (std::ferror(FFile)) throw EReadError{errno ? errno : EIO};
                if (FCopy && std::fwrite(FBuffer.data(), 1, FBuffer.size(), FCopy) != FBuffer.size())
                    throw ECopyError{errno ? errno : EIO};
                // A last line without a newline is still returned; the call after it finds nothing
                // and returns false.
                if (FBuffer.empty()) return !line.empty();
            }
            const std::size_t end = FBuffer.find('\n', FNext);
            const std::size_t stop = end == std::string::npos ? FBuffer.size() : end;
            // Appended rather than assigned, because a line may run across the end of one block
            // into the next.
            line.append(FBuffer, FNext, stop - FNext);
            FOffset += stop - FNext;
            FNext = stop;
            if (end != std::string::npos) {
                ++FNext;
                // The newline counts towards the offset too, though it is not part of the line. A
                // carriage return is still in the line here and is counted with it.
                ++FOffset;
                return true;
            }
        }
    }

    // The file could not be read; the copy could not be written.
    struct EReadError {
        int Errno;
    };
    struct ECopyError {
        int Errno;
    };

private:
    std::FILE* FFile;
    std::FILE* FCopy;
    std::string FBuffer;
    std::size_t FNext = 0;
    std::uint64_t FOffset = 0;
};

void StripCarriageReturn(std::string& line)
{
    if (!line.empty() && line.back() == '\r') line.pop_back();
}

bool IsRegularFile(std::FILE* file)
{
    // Asks about the open stream rather than the name, so the answer is about the very file being
    // read.
    struct stat st {};
    return ::fstat(fileno(file), &st) == 0 && S_ISREG(st.st_mode);
}

// The sort's scratch file failed (its message says so).
[[noreturn]] void ThrowSortFault(const std::string& fileName, const EInOutError& e)
{
    throw EInOutError(NamedFile("manifest", fileName) + ": " + e.Message(), e.ErrorCode);
}

[[noreturn]] void ThrowCopyUnwritable(const std::string& fileName, int errnoValue)
{
    throw Exception(NamedFile("manifest", fileName) +
                    ": its copy in a temporary file cannot be written: " + InOutError(errnoValue).Message());
}

}  // namespace

// Reads, checks and sorts the whole manifest. A malformed line stops the reading, but is raised
// only after the labels before it have been compared, so that the earliest fault in the file is
// the one reported.
TManifestIndex::TManifestIndex(const std::string& fileName, std::size_t bufferRecords)
    : FFileName(fileName), FGroups(bufferRecords)
{
    std::unique_ptr<std::FILE, TCloser> stream(std::fopen(fileName.c_str(), "rb"));
    if (!stream) ThrowUnreadable(fileName);
    std::FILE* copy = nullptr;
    if (IsRegularFile(stream.get())) {
        // A second, separate stream, so that later seeks have nothing to do with the reader's
        // position.
        FFile.reset(std::fopen(fileName.c_str(), "rb"));
        if (!FFile) ThrowUnreadable(fileName);
        // Must come before any other operation on the stream. Without a buffer, each jump to a
        // line reads the 512 bytes asked for and not a larger block.
        std::setvbuf(FFile.get(), nullptr, _IONBF, 0);
    } else {
        errno = 0;
        FFile.reset(OpenScratchFile());
        if (!FFile) ThrowCopyUnwritable(fileName, errno ? errno : EIO);
        copy = FFile.get();
    }
    TRecordSorter labels(bufferRecords);
    std::optional<Exception> fault;  // the first malformed line; the lines before it are checked for labels
    std::int32_t faultLine = 0;
    try {
        TLineReader reader(stream.get(), copy);
        std::unordered_map<std::string, std::uint32_t> alignmentIds;
        std::unordered_map<std::string, std::uint32_t> pairIds;  // alignment id, then the structure
        std::string line;
        std::string pairKey;
        std::uint64_t offset = 0;
        std::int32_t lineNumber = 0;
        bool headerSeen = false;
        while (reader.Next(line, offset)) {
            ++lineNumber;
            StripCarriageReturn(line);
            if (!headerSeen) {
                if (line != ManifestHeader)
                    throw Exception(Where(fileName, lineNumber) +
                                    "the header must be the six tab-separated names " +
                                    "'structure alignment row chain model label'");
                headerSeen = true;
                continue;
            }
            // Empty lines are skipped but have been counted, so line numbers match those an editor
            // shows.
            if (line.empty()) continue;
            TLineFields fields;
            try {
                fields = ParseLine(line, fileName, lineNumber);
            } catch (const Exception& e) {
                fault.emplace(e);
                faultLine = lineNumber;
                break;
            }
            // Ids are given in order of first appearance: alignments A, B, A get 0, 1, 0. The
            // map's size is taken before the insertion and is used only when the name is new.
            const std::uint32_t alignment =
                alignmentIds.try_emplace(std::string(fields.Field[1]), alignmentIds.size()).first->second;
            // The id takes a fixed number of bytes in front of the structure's name, so two
            // different pairs cannot yield the same key.
            pairKey.assign(reinterpret_cast<const char*>(&alignment), sizeof alignment);
            pairKey.append(fields.Field[0]);
            const std::uint32_t pair = pairIds.try_emplace(pairKey, pairIds.size()).first->second;
            const auto number = static_cast<std::uint32_t>(lineNumber);
            const std::uint32_t check = LineCheck(line);
            // The alignment id fills the upper half of the key and the pair id the lower.
            // Alignment 1 with pair 3 gives 4294967299, and shifting that right by 32 bits gives 1
            // again, as AlignmentGroupOf does.
            FGroups.Add({(std::uint64_t{alignment} << 32) | pair, offset, number, check});
            labels.Add({TextHash(fields.Field[5]), offset, number, check});
        }
        if (!headerSeen)
            throw Exception(NamedFile("manifest", fileName) + " is empty; its first line must be the header");
    } catch (const TLineReader::EReadError&) {
        ThrowUnreadable(fileName);
    } catch (const EInOutError& e) {
        ThrowSortFault(fileName, e);
    } catch (const TLineReader::ECopyError& e) {
        ThrowCopyUnwritable(fileName, e.Errno);
    }
    stream.reset();
    // Writes out what stdio still holds of the copy, so that a full disk is reported here and not
    // as an unreadable line later.
    if (copy && std::fflush(copy) != 0) ThrowCopyUnwritable(fileName, errno ? errno : EIO);

    // A label already used: the first such line, named with the line of the label's first use.
    const auto finish = [&](TRecordSorter& sorter) {
        try {
            sorter.Finish();
        } catch (const EInOutError& e) {
            ThrowSortFault(fileName, e);
        }
    };
    finish(labels);
    std::int32_t again = 0;
    std::int32_t first = 0;
    std::string label;
    // Walks over runs of equal hashes. Writing i + 1 < Count() also covers an empty manifest,
    // where Count() - 1 would wrap around; a single record left at the end cannot repeat anything.
    for (std::uint64_t i = 0; i + 1 < labels.Count();) {
        std::uint64_t end = i + 1;
        while (end < labels.Count() && labels.At(end).Key == labels.At(i).Key) ++end;
        // Only runs of two or more are read back from the file, so a manifest of distinct labels
        // costs hardly any reads here.
        if (end - i > 1) {
            // Equal hashes: the labels themselves decide.
            std::vector<std::pair<std::string, std::int32_t>> seen;
            for (std::uint64_t k = i; k < end; ++k) {
                const TSortRecord r = labels.At(k);
                const auto number = static_cast<std::int32_t>(r.Line);
                std::string text = LineAt(r).Label;
                bool known = false;
                for (const auto& [l, firstLine] : seen)
                    if (l == text) {
                        known = true;
                        if (again == 0 || number < again) {
                            again = number;
                            first = firstLine;
                            label = text;
                        }
                        break;
                    }
                if (!known) seen.emplace_back(std::move(text), number);
            }
        }
        i = end;
    }
    // Only lines before the malformed one were recorded, so a repeated label found here stands
    // earlier in the file and is raised in its place.
    if (again != 0 && (!fault || again < faultLine))
        throw Exception(Where(fileName, again) + "the label '" + label + "' is already on line " +
                        std::to_string(first));
    if (fault) throw *fault;
    finish(FGroups);
}

// Reads one line from its recorded offset and proves it unchanged before using it. It moves the
// position of the shared FFile, so two calls must not run at the same time.
TManifestLine TManifestIndex::LineAt(const TSortRecord& record)
{
    const auto lineNumber = static_cast<std::int32_t>(record.Line);
    std::string line;
    std::size_t length = 0;
    bool complete = false;
    try {
        SeekFile(FFile.get(), record.Offset);
        while (!complete) {
            line.resize(length + 512);
            errno = 0;
            const std::size_t got = std::fread(line.data() + length, 1, 512, FFile.get());
            if (std::ferror(FFile.get())) throw InOutError(errno ? errno : EIO);
            // The search starts at the new bytes. Those beyond what was read are zeros from the
            // resize, so they cannot match a newline.
            const std::size_t end = line.find('\n', length);
            if (end < length + got) {
                line.resize(end);
                complete = true;
            } else {
                length += got;
                line.resize(length);
                // Nothing more to read ends a last line that has no newline. A line of 700 bytes
                // takes two reads: the first 512 bytes hold no newline, the second read finds it.
                complete = got == 0;
            }
        }
    } catch (const EInOutError&) {
        ThrowUnreadable(FFileName);
    }
    StripCarriageReturn(line);
    const auto changed = [&] {
        return Exception(Where(FFileName, lineNumber) + "changed while the batch ran");
    };
    // The carriage return has been removed first, as it was in the constructor; otherwise the
    // hashes of a CRLF file would differ.
    if (LineCheck(line) != record.Check) throw changed();
    TLineFields fields;
    try {
        fields = ParseLine(line, FFileName, lineNumber);
    } catch (const Exception&) {
        // The line parsed when it was first read, so a failure now means different text that
        // happens to have the same 32-bit check.
        throw changed();
    }
    TManifestLine part;
    // The fields are copied into strings here, as the views end with the local line.
    part.Structure = fields.Field[0];
    part.Alignment = fields.Field[1];
    part.Row = fields.Field[2];
    part.Chain = fields.Field[3].empty() ? "-" : std::string(fields.Field[3]);
    part.Model = fields.Model;
    part.Label = fields.Field[5];
    part.LineNumber = lineNumber;
    return part;
}

TManifestLine TManifestIndex::Line(std::uint64_t index)
{
    // The index counts in the sorted order of the groups, not in the order of the file.
    return LineAt(FGroups.At(index));
}
