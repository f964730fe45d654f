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

#include "platform/DecompressingReader.h"
#include "platform/Exception.h"
#include "platform/FileIO.h"
#include "platform/HeapAdvice.h"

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

void TAlignmentTextReader::Feed(const char* Data, std::size_t Length)
{
    const char* p = Data;
    const char* end = Data + Length;
    while (p < end && !FEnded) {
        if (FAtLineStart) {
            FAtLineStart = false;
            if (*p == '>') {
                FinishRecord();
                FInHeader = true;
                FHeader.clear();
                ++p;
                continue;
            }
        }
        // The rest of the current line within this piece.
        const char* stop = p;
        while (stop < end && *stop != '\n' && *stop != CtrlZ) ++stop;
        if (FInHeader) {
            FHeader.append(p, stop);
        } else if (stop > p) {
            std::size_t need = FFill + static_cast<std::size_t>(stop - p);
            if (FBuffer.size() < need) FBuffer.resize(std::max(need, 2 * FBuffer.size()));
            char* out = FBuffer.data() + FFill;
            for (const char* q = p; q < stop; ++q) {
                *out = *q;
                out += SequenceCharacters[static_cast<unsigned char>(*q)];
            }
            FFill = static_cast<std::size_t>(out - FBuffer.data());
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

void TAlignmentTextReader::Finish()
{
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
    auto row = std::make_unique<TProteinText>();
    row->AddLetters(FBuffer.data(), FFill, 1);
    row->Name = FName;
    row->Description = FDescription;
    FFill = 0;
    FAlignment.AddRow(std::move(row));
}

void TAlignment::LoadFromFile(const std::string& FileName)
{
    std::FILE* file = stdin;
    if (!FileName.empty()) {
        errno = 0;
        file = std::fopen(FileName.c_str(), "rb");
        if (!file) throw InOutError(errno ? errno : EIO);
        // A directory opens on some systems; it is refused like a file that may not be read.
        struct stat st {};
        if (::fstat(fileno(file), &st) == 0 && S_ISDIR(st.st_mode)) {
            std::fclose(file);
            throw InOutError(EISDIR);
        }
    }
    TFileCloser closer{file, !FileName.empty()};
    AdviseHugePagesForHeapGrowth();
    TAlignmentTextReader reader(*this);
    // A gzip file (or gzip data on standard input) is read as the text it holds.
    // Read failures raise; the record being read is lost, finished rows stay.
#ifdef _WIN32
    // Gzip bytes must reach the reader unchanged; the text reader handles CR LF and Ctrl-Z itself.
    if (FileName.empty()) _setmode(_fileno(stdin), _O_BINARY);
#endif
    TDecompressingReader input(file);
    std::vector<char> block(1 << 16);
    while (!reader.Ended()) {
        const std::size_t n = input.Read(block.data(), block.size());
        if (n == 0) break;
        reader.Feed(block.data(), n);
    }
    reader.Finish();
}
