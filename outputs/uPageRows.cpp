/*
 * Gathers the alignment's rows for the web page and packs text so that it fits inside the page.
 * PageRowsOf takes the rows from the run's own copy if there is one, else from a second reading of
 * the alignment file, and falls back to KeptRows when neither works. Each path leaves Letters as
 * one flat string, in which row r starts at r * Width. PageRowsPayload relies on that layout,
 * since it finds a letter's column as its index modulo Width. GzipBase64 knows nothing of rows and
 * packs any text.
 */
#include "outputs/uPageRows.h"

#include <zlib.h>

#include <algorithm>
#include <exception>
#include <memory>

#include "alignment/uAlignmentFile.h"
#include "alignment/uNamedRowLoad.h"
#include "alignment/uSequences.h"

namespace {

// Takes every record's letters and keeps none as a row: the page wants the text alone.
class TRecordCollector : public TRecordFilter {
public:
    // Returning false refuses the record, so its letters live on only in the copy made here. Names
    // and Rows grow together and share an index.
    bool Keep(const std::string& name, const char* letters, std::size_t length) override
    {
        Names.push_back(name);
        Rows.emplace_back(letters, length);
        return false;
    }

    std::vector<std::string> Names;
    std::vector<std::string> Rows;
};

// The rows the run kept (the parts' own), without the column ruler.
TPageRows KeptRows(const TRunInfo& run, std::string note)
{
    TPageRows rows;
    rows.Whole = false;
    rows.Note = std::move(note);
    rows.Width = run.ColumnCount;
    // Without an alignment the result has no rows, but Width and Note are still set.
    if (!run.Alignment) return rows;
    for (std::int32_t i = 0; i < run.Alignment->Count(); ++i) {
        const TSequence& row = run.Alignment->Rows(i);
        if (dynamic_cast<const TColumnRuler*>(&row)) continue;
        rows.Names.push_back(row.Name);
        for (std::int32_t k = 0; k < rows.Width; ++k) rows.Letters += row.Letters(k);
    }
    return rows;
}

}  // namespace

TPageRows PageRowsOf(const TRunInfo& run)
{
    if (run.EveryRow) {  // kept by the run's own reading
        TPageRows rows;
        rows.Width = run.ColumnCount;
        rows.Names = run.EveryRow->Names;
        rows.Letters.reserve(rows.Names.size() * static_cast<std::size_t>(std::max(rows.Width, 0)));
        const TRowTexts& letters = run.EveryRow->Letters;
        const auto width = static_cast<std::size_t>(std::max(rows.Width, 0));
        for (std::size_t r = 0; r < letters.size(); ++r) {
            // A row longer than the width is cut and a shorter one keeps the '-' fill: with width
            // 5, a row of 3 letters ends in "--".
            const std::size_t n = std::min(letters.Length(r), width);
            const std::size_t at = rows.Letters.size();
            rows.Letters.resize(at + width, '-');
            letters.Copy(r, 0, n, rows.Letters.data() + at);
        }
        letters.CheckUnchanged();
        return rows;
    }
    if (run.AlignmentFileName.empty())
        return KeptRows(run, "the alignment was read from standard input: only the parts' rows are shown");
    TRecordCollector collector;
    try {
        TAlignment scratch;
        LoadAlignmentFile(scratch, run.AlignmentFileName, run.ReadOptions, &collector);
    } catch (const std::exception&) {
        return KeptRows(run, "the alignment file could not be read again: only the parts' rows are shown");
    }
    // The loaded columns are the file's columns that hold a letter in some row.
    std::size_t width = 0;
    // Rows may differ in length here, so the longest sets the range to scan.
    for (const std::string& row : collector.Rows) width = std::max(width, row.size());
    std::vector<bool> kept(width, false);
    for (const std::string& row : collector.Rows)
        for (std::size_t k = 0; k < row.size(); ++k)
            if (row[k] != '-') kept[k] = true;
    std::vector<std::size_t> columns;
    for (std::size_t k = 0; k < width; ++k)
        if (kept[k]) columns.push_back(k);
    // Letters is laid out by Width, so a different column count would shift every row after the
    // first.
    if (static_cast<std::int64_t>(columns.size()) != run.ColumnCount)
        return KeptRows(run, "the alignment file changed since it was read: only the parts' rows are shown");

    TPageRows rows;
    rows.Width = run.ColumnCount;
    rows.Names = std::move(collector.Names);
    rows.Letters.reserve(rows.Names.size() * columns.size());
    // For the rows "A-C" and "G-" the kept columns are 0 and 2, which gives "AC" and "G-"; a row
    // that ends early is filled with '-'.
    for (const std::string& row : collector.Rows)
        for (std::size_t k : columns) rows.Letters += k < row.size() ? row[k] : '-';
    return rows;
}

std::string PageRowsPayload(const TPageRows& rows)
{
    std::string out;
    for (const std::string& name : rows.Names) {
        // A line break inside a name would read as the end of that name and shift the names after
        // it.
        for (char c : name) out += c == '\n' || c == '\r' ? ' ' : c;
        out += '\n';
    }
    out += '\n';
    // Each column's most common character, then the rows with a 0 wherever they have it: rows
    // of one family differ in few places, and the runs of zeros pack a third smaller.
    const std::size_t width = static_cast<std::size_t>(std::max(rows.Width, 0));
    std::string common(width, '-');
    if (width > 0) {
        // One flat table with 256 counters per column; the cast to unsigned char keeps bytes above
        // 127 from giving a negative index.
        std::vector<std::uint32_t> counts(width * 256, 0);
        for (std::size_t i = 0; i < rows.Letters.size(); ++i)
            ++counts[i % width * 256 + static_cast<unsigned char>(rows.Letters[i])];
        for (std::size_t k = 0; k < width; ++k) {
            std::size_t best = 0;
            // The strict comparison gives a tie to the lower byte value, so '-' wins over a
            // letter.
            for (std::size_t c = 1; c < 256; ++c)
                if (counts[k * 256 + c] > counts[k * 256 + best]) best = c;
            common[k] = static_cast<char>(best);
        }
    }
    out += common;
    out.reserve(out.size() + rows.Letters.size());
    // The rows "AC", "AG" and "AC" have the common characters "AC", so only the G is written as
    // itself and the other five places become 0 bytes.
    for (std::size_t i = 0; i < rows.Letters.size(); ++i)
        out += rows.Letters[i] == common[i % width] ? '\0' : rows.Letters[i];
    return out;
}

std::string GzipBase64(std::string_view text)
{
    z_stream z{};
    // Level 6: level 9 takes seven times as long on the zero runs for 4% less.
    if (deflateInit2(&z, 6, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::bad_alloc();
    // The output is sized for the worst case because deflate is called just once, with no loop to
    // supply more room.
    std::string packed(deflateBound(&z, static_cast<uLong>(text.size())) + 32, '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    z.avail_in = static_cast<uInt>(text.size());
    z.next_out = reinterpret_cast<Bytef*>(packed.data());
    z.avail_out = static_cast<uInt>(packed.size());
    const int result = deflate(&z, Z_FINISH);
    packed.resize(z.total_out);
    // The stream is released before the result is tested, so the throw below does not leak it.
    deflateEnd(&z);
    if (result != Z_STREAM_END) throw std::bad_alloc();

    static constexpr char digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    out.reserve((packed.size() + 2) / 3 * 4);
    std::size_t i = 0;
    // Three bytes make 24 bits, read as four 6-bit digits: "Man" becomes "TWFu".
    for (; i + 2 < packed.size(); i += 3) {
        const std::uint32_t v = static_cast<std::uint32_t>(static_cast<unsigned char>(packed[i])) << 16 |
                                static_cast<std::uint32_t>(static_cast<unsigned char>(packed[i + 1])) << 8 |
                                static_cast<unsigned char>(packed[i + 2]);
        out += digits[v >> 18 & 63];
        out += digits[v >> 12 & 63];
        out += digits[v >> 6 & 63];
        out += digits[v & 63];
    }
    if (i < packed.size()) {
        // One or two bytes are left over, and '=' fills the group to four characters: "M" gives
        // "TQ==" and "Ma" gives "TWE=".
        const bool two = i + 1 < packed.size();
        const std::uint32_t v =
            static_cast<std::uint32_t>(static_cast<unsigned char>(packed[i])) << 16 |
            (two ? static_cast<std::uint32_t>(static_cast<unsigned char>(packed[i + 1])) << 8 : 0U);
        out += digits[v >> 18 & 63];
        out += digits[v >> 12 & 63];
        out += two ? digits[v >> 6 & 63] : '=';
        out += '=';
    }
    return out;
}
