#include "alignment/uAlignmentFile.h"

#include <sys/stat.h>
#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "alignment/uClustalFile.h"
#include "alignment/uStockholmFile.h"
#include "platform/DecompressingReader.h"
#include "platform/Exception.h"
#include "platform/FileIO.h"
#include "platform/HeapAdvice.h"
#include "platform/MappedFile.h"

namespace {

constexpr char CtrlZ = 26;

// The characters a sequence line contributes: '-' and the ASCII letters.
constexpr std::array<bool, 256> SequenceCharacters = [] {
    std::array<bool, 256> table{};
    table['-'] = true;
    for (int c = 'A'; c <= 'Z'; ++c) table[c] = true;
    for (int c = 'a'; c <= 'z'; ++c) table[c] = true;
    return table;
}();

// The end of the line from p on (a '\n' or end) when it holds only sequence characters, else p.
// Sequence lines are nearly always clean; the test runs a vector at a time, and such a line is
// copied as it is, without looking at each character again.
const char* CleanSequenceLineEnd(const char* p, const char* end)
{
    const void* found = std::memchr(p, '\n', static_cast<std::size_t>(end - p));
    const char* lineEnd = found ? static_cast<const char*>(found) : end;
    unsigned char odd = 0;  // bytes, so a vector holds as many characters as it can
    for (const char* q = p; q < lineEnd; ++q) {
        const auto c = static_cast<unsigned char>(*q);
        const auto lower = static_cast<unsigned char>(c | 0x20);
        odd |= static_cast<unsigned char>(c != '-' && static_cast<unsigned char>(lower - 'a') >= 26);
    }
    return odd ? p : lineEnd;
}

bool IsBlankOrControl(char c)
{
    return static_cast<unsigned char>(c) <= 32;
}

std::string Stripped(const std::string& text, std::size_t from = 0)
{
    std::size_t begin = from;
    std::size_t end = text.size();
    while (begin < end && IsBlankOrControl(text[begin])) ++begin;
    while (end > begin && IsBlankOrControl(text[end - 1])) --end;
    return text.substr(begin, end - begin);
}

// The end of the text, and what the reading noted.
void FinishLoad(TAlignment& alignment, TAlignmentTextReader& reader)
{
    reader.Finish();
    alignment.LoadNotes = reader.Notes();
    alignment.LoadNotes.BlockFormat = reader.Format() != TAlignmentFormat::Fasta;
}

// Closes a file the reader opened, on every path out.
struct TFileCloser {
    std::FILE* File;
    bool Owned;
    ~TFileCloser()
    {
        if (Owned) std::fclose(File);
    }
};

}  // namespace

TAlignmentTextReader::TAlignmentTextReader(TAlignment& alignment, const TAlignmentReadOptions& options,
                                           std::string source, TRecordFilter* filter)
    : FAlignment(alignment), FOptions(options), FSource(std::move(source)), FFilter(filter)
{
}

TAlignmentTextReader::~TAlignmentTextReader() = default;

bool TAlignmentTextReader::Ended() const
{
    return FLines ? FLines->Ended() : FEnded;
}

void TAlignmentTextReader::Decide(TAlignmentFormat format)
{
    FDecided = true;
    FFormat = format;
    if (format == TAlignmentFormat::Stockholm)
        FLines = std::make_unique<TStockholmReader>(FAlignment, FSource);
    if (format == TAlignmentFormat::Clustal) FLines = std::make_unique<TClustalReader>(FAlignment, FSource);
    if (FLines) {
        FLines->Filter = FFilter;
        FLines->MaxColumns = FOptions.MaxColumns;
    }
    // What the detector took, as the format reads it: the blank lines, then the line begun.
    // Those are copies, not the fed text.
    const bool textStays = FTextStays;
    FTextStays = false;
    static const std::string lineEnds(4096, '\n');
    for (std::int64_t left = FDetector.BlankLines(); left > 0;) {
        const auto n = static_cast<std::size_t>(std::min<std::int64_t>(left, std::ssize(lineEnds)));
        FeedFormat(lineEnds.data(), n);
        left -= static_cast<std::int64_t>(n);
    }
    FeedFormat(FDetector.Held().data(), FDetector.Held().size());
    FTextStays = textStays;
}

void TAlignmentTextReader::Feed(const char* data, std::size_t length)
{
    if (!FDecided) {
        // Most files show their format at their first character, and go on without a copy.
        const std::size_t taken = FDetector.Feed(data, length);
        if (!FDetector.Decided()) return;
        Decide(FDetector.Format());
        data += taken;
        length -= taken;
    }
    FeedFormat(data, length);
}

void TAlignmentTextReader::FeedFormat(const char* data, std::size_t length)
{
    if (FLines) {
        FLines->Feed(data, length);
    } else {
        FeedFasta(data, length);
    }
}

void TAlignmentTextReader::FeedFasta(const char* data, std::size_t length)
{
    const char* p = data;
    const char* end = data + length;
    while (p < end && !FEnded) {
        if (FAtLineStart) {
            FAtLineStart = false;
            if (!FNotes.SawText) {
                if (static_cast<unsigned char>(*p) > 32) {
                    FNotes.SawText = true;
                    FNotes.StartsWithHeader = *p == '>';
                }
            }
            if (*p == '>') {
                FinishRecord();
                FInHeader = true;
                FSawHeader = true;
                FHeader.clear();
                ++p;
                continue;
            }
        }
        // The rest of the current line within this piece.
        const char* clean = FInHeader ? p : CleanSequenceLineEnd(p, end);
        const char* stop = clean;
        while (stop < end && *stop != '\n' && *stop != CtrlZ) ++stop;
        if (FInHeader) {
            FHeader.append(p, stop);
            if (std::ssize(FHeader) > MaxLineLength(FOptions.MaxColumns))
                throw EAlignmentTooWide(FSource + ": " + TooLongLine(FOptions.MaxColumns));
        } else if (stop > p) {
            if (FTextStays) NoteLetters(p, stop, !FOptions.DotIsGap && clean == stop);
            std::size_t need = FFill + static_cast<std::size_t>(stop - p);
            if (FBuffer.size() < need) FBuffer.resize(std::max(need, 2 * FBuffer.size()));
            char* out = FBuffer.data() + FFill;
            if (FOptions.DotIsGap) {
                for (const char* q = p; q < stop; ++q) {
                    *out = *q == '.' ? '-' : *q;
                    out += SequenceCharacters[static_cast<unsigned char>(*out)];
                }
            } else {
                std::memcpy(out, p, static_cast<std::size_t>(clean - p));
                out += clean - p;
                for (const char* q = clean; q < stop; ++q) {
                    *out = *q;
                    out += SequenceCharacters[static_cast<unsigned char>(*q)];
                }
            }
            // Dropped characters are rare (a CR, blanks); only then look for dots, which some
            // formats use as gaps and whose loss shifts every letter behind them.
            if (out - (FBuffer.data() + FFill) != stop - p) CountDots(p, stop);
            FFill = static_cast<std::size_t>(out - FBuffer.data());
            if (static_cast<std::int64_t>(FFill) > FOptions.MaxColumns) FailTooWide();
        }
        p = stop;
        if (p == end) break;
        if (*p == CtrlZ) {
            FEnded = true;
            break;
        }
        // A line end. A CR in front of it belongs to the line end; headers are stripped of
        // it and sequence lines drop it anyway.
        if (FInHeader) FinishHeader();
        FAtLineStart = true;
        ++p;
    }
}

// Letters [from, to) of a sequence line are about to join the record (FFill letters so far),
// copied as they are when unchanged.
void TAlignmentTextReader::NoteLetters(const char* from, const char* to, bool unchanged)
{
    if (!unchanged) {
        FLettersIn = {};
    } else if (FFill == 0) {
        FLettersIn = {from, 0};
        FLineStart = 0;
    } else if (FLettersIn.At && from != FPieceEnd) {  // else the line goes on in this piece
        // The next line: right behind one line end, and the line before as long as the first.
        const std::size_t line = FFill - FLineStart;
        if (from != FPieceEnd + 1 || *FPieceEnd != '\n' ||
            (FLettersIn.Line != 0 && line != FLettersIn.Line)) {
            FLettersIn = {};
        } else {
            FLettersIn.Line = line;
            FLineStart = FFill;
        }
    }
    FPieceEnd = to;
}

void TAlignmentTextReader::FailTooWide() const
{
    const std::string row = FSawHeader ? "row '" + FName + "'" : "the text before the first '>' line";
    throw EAlignmentTooWide(FSource + ": " +
                            TooWideRow(row, static_cast<std::int64_t>(FFill), FOptions.MaxColumns));
}

void TAlignmentTextReader::CountDots(const char* from, const char* to)
{
    std::int64_t dots = 0;
    for (const char* q = from; q < to; ++q) dots += *q == '.';
    if (dots == 0) return;
    if (FNotes.DroppedDots == 0) FNotes.FirstRowWithDots = FName;
    FNotes.DroppedDots += dots;
}

void TAlignmentTextReader::Finish()
{
    if (!FDecided) {
        FDetector.Finish();
        Decide(FDetector.Format());
    }
    if (FLines) {
        FLines->Finish();
        return;
    }
    if (FInHeader) FinishHeader();
    FinishRecord();
    FAtLineStart = true;
}

void TAlignmentTextReader::FinishHeader()
{
    FInHeader = false;
    std::string text = Stripped(FHeader);
    std::size_t blank = text.find(' ');
    if (blank == std::string::npos) {
        FName = std::move(text);
        FDescription.clear();
    } else {
        FName = text.substr(0, blank);
        FDescription = Stripped(text, blank);
    }
}

void TAlignmentTextReader::FinishRecord()
{
    if (FFill == 0) return;
    // Row lengths as read: in a true alignment all are equal.
    const auto length = static_cast<std::int64_t>(FFill);
    if (FNotes.Records == 0 || length < FNotes.ShortestRow) {
        FNotes.ShortestRow = length;
        FNotes.ShortestRowName = FName;
    }
    if (FNotes.Records == 0 || length > FNotes.LongestRow) {
        FNotes.LongestRow = length;
        FNotes.LongestRowName = FName;
    }
    ++FNotes.Records;
    TLettersInText where = FLettersIn;
    FLettersIn = {};
    if (where.At && where.Line > 0 && FFill - FLineStart > where.Line) where = {};  // a longer last line
    if (FFilter && !FFilter->KeepFrom(FName, FBuffer.data(), FFill, where)) {
        FFill = 0;
        return;
    }
    auto row = std::make_unique<TProteinText>();
    row->AddLetters(FBuffer.data(), FFill, 1);
    row->Name = FName;
    row->Description = FDescription;
    FFill = 0;
    FAlignment.AddRow(std::move(row));
}

void TAlignment::LoadFromFile(const std::string& fileName, const TAlignmentReadOptions& options)
{
    LoadAlignmentFile(*this, fileName, options, nullptr);
}

void LoadAlignmentFile(TAlignment& alignment, const std::string& fileName,
                       const TAlignmentReadOptions& options, TRecordFilter* filter,
                       std::shared_ptr<const TMappedFile>& mapped)
{
    mapped.reset();
    std::shared_ptr<const TMappedFile> file = fileName.empty() ? nullptr : TMappedFile::Open(fileName);
    if (!file || StartsWithGzipMagic(file->Text())) {
        LoadAlignmentFile(alignment, fileName, options, filter);
        return;
    }
    TAlignmentTextReader reader(alignment, options, "alignment file '" + fileName + "'", filter);
    reader.TextStays();
    reader.Feed(file->Text().data(), file->Text().size());
    FinishLoad(alignment, reader);
    mapped = std::move(file);
}

void LoadAlignmentFile(TAlignment& alignment, const std::string& fileName,
                       const TAlignmentReadOptions& options, TRecordFilter* filter)
{
    std::FILE* file = stdin;
    if (!fileName.empty()) {
        errno = 0;
        file = std::fopen(fileName.c_str(), "rb");
        if (!file) throw InOutError(errno ? errno : EIO);
        // A directory opens on some systems; it is refused like a file that may not be read.
        struct stat st {};
        if (::fstat(fileno(file), &st) == 0 && S_ISDIR(st.st_mode)) {
            std::fclose(file);
            throw InOutError(EISDIR);
        }
    }
    TFileCloser closer{file, !fileName.empty()};
    AdviseHugePagesForHeapGrowth();
    TAlignmentTextReader reader(
        alignment, options,
        fileName.empty() ? "alignment on standard input" : "alignment file '" + fileName + "'", filter);
    // A gzip file (or gzip data on standard input) is read as the text it holds.
    // Read failures raise; the record being read is lost, finished rows stay.
#ifdef _WIN32
    // Gzip bytes must reach the reader unchanged; the text reader handles CR LF and Ctrl-Z itself.
    if (fileName.empty()) _setmode(_fileno(stdin), _O_BINARY);
#endif
    TDecompressingReader input(file);
    std::vector<char> block(1 << 16);
    while (!reader.Ended()) {
        const std::size_t n = input.Read(block.data(), block.size());
        if (n == 0) break;
        reader.Feed(block.data(), n);
    }
    FinishLoad(alignment, reader);
}
