/*
 * Serves the letters of alignment rows from two kinds of storage: places in a mapped text and
 * strings held here. Each row is described by its start, its length and its letters a line, and
 * reading steps over one line end after every full line. Rows that stand in lines must share one
 * line length, so a row that breaks it is turned into a copy in one piece. Mapped letters can
 * change underneath, which is why CheckUnchanged comes after a reading.
 */
#include "alignment/uRowTexts.h"

#include <algorithm>
#include <cstring>

#include "platform/Exception.h"
#include "platform/FileIO.h"
#include "platform/MappedFile.h"

namespace {

// A short copy in place: lines are some 60 letters, too few to be worth a call of memcpy.
inline void CopyShort(char* out, const char* from, std::size_t n)
{
    constexpr std::size_t chunk = 16;
    if (n < chunk) {
        for (std::size_t i = 0; i < n; ++i) out[i] = from[i];
        return;
    }
    // With n = 60 the loop copies letters 0 to 47 and the last chunk 44 to 59. That chunk cannot
    // start before out, because n is at least 16 here.
    for (std::size_t i = 0; i + chunk <= n; i += chunk) std::memcpy(out + i, from + i, chunk);
    std::memcpy(out + n - chunk, from + n - chunk, chunk);  // the rest, overlapping what is done
}

}  // namespace

void TRowTexts::Copy(std::size_t row, std::size_t first, std::size_t count, char* out) const
{
    // This also keeps an empty row, whose Line may be 0, away from the division below.
    if (count == 0) return;
    const TRow& r = FRows[row];
    // Each line is followed by one line end.
    std::size_t column = first;
    const std::size_t end = first + count;
    std::size_t line = column / r.Line;
    const char* from = r.At + column + line;
    while (column < end) {
        const std::size_t n = std::min(end, (line + 1) * r.Line) - column;
        CopyShort(out, from, n);
        out += n;
        column += n;
        from += n + 1;
        ++line;
    }
}

std::string_view TRowTexts::Contiguous(std::size_t row) const
{
    const TRow& r = FRows[row];
    if (r.Line < r.Length) return {};
    return {r.At, r.Length};
}

std::string TRowTexts::Text(std::size_t row) const
{
    std::string text(FRows[row].Length, '\0');
    Copy(row, 0, text.size(), text.data());
    return text;
}

std::size_t TRowTexts::Line() const
{
    return FLine ? FLine : std::max<std::size_t>(FLongest, 1);
}

std::size_t TRowTexts::LineStride(std::size_t row) const
{
    const TRow& r = FRows[row];
    // A row in one piece is walked as if cut into lines of Line() letters, with no line end to
    // skip.
    return r.Line < r.Length ? r.Line + 1 : Line();
}

void TRowTexts::AddInPlace(const TLettersInText& where, std::size_t length)
{
    FRows.push_back({where.At, length, where.Line == 0 ? length : where.Line, nullptr});
    FLongest = std::max(FLongest, length);
    if (where.Line != 0 && where.Line < length) {
        // In lines: the kernels that read every row go a line at a time, all rows in step.
        if (FLine == 0) FLine = where.Line;
        // The row had to be pushed first, because Text reads it through FRows.
        if (where.Line != FLine) Replace(FRows.size() - 1, Text(FRows.size() - 1));
    }
}

void TRowTexts::AddCopy(std::string_view letters)
{
    std::string* copy = &FCopies.emplace_back(letters);
    FRows.push_back({copy->data(), copy->size(), copy->size(), copy});
    FLongest = std::max(FLongest, copy->size());
}

void TRowTexts::Replace(std::size_t row, std::string text)
{
    TRow& r = FRows[row];
    if (r.Copy) {
        *r.Copy = std::move(text);
    } else {
        r.Copy = &FCopies.emplace_back(std::move(text));
    }
    // Taken after the assignment, which may have given the string another buffer.
    r.At = r.Copy->data();
    r.Length = r.Line = r.Copy->size();
    FLongest = std::max(FLongest, r.Length);
}

void TRowTexts::CheckUnchanged() const
{
    if (FFile && FFile->Changed())
        throw Exception(ChangedWhileRead(FFile->FileName(), "its size or time of change differ"));
}
