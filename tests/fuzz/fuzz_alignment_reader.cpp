// libFuzzer target: alignment file text of any bytes, fed in pieces of a size taken from the
// first input byte. Checks the row invariants, that the pieces do not matter (also for the
// message of a malformed Stockholm or Clustal text), and that RemoveGapColumns gives what
// deleting gap columns one at a time gives.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "alignment/uAlignmentFile.h"
#include "alignment/uSequences.h"

namespace {

void Check(bool condition)
{
    if (!condition) std::abort();
}

// Reads the text; returns the message of a format error, or an empty text.
std::string Read(TAlignment& a, const char* data, std::size_t size, std::size_t piece)
{
    try {
        TAlignmentTextReader reader(a);
        for (std::size_t at = 0; at < size; at += piece) reader.Feed(data + at, std::min(piece, size - at));
        reader.Finish();
    } catch (const EAlignmentFormatError& e) {
        Check(!e.Message().empty());
        Check(a.Count() == 0);
        return e.Message();
    }
    return {};
}

void CheckRows(const TAlignment& a)
{
    for (std::int32_t r = 0; r < a.Count(); ++r) {
        const TSequence& row = a.Rows(r);
        std::int32_t items = 0;
        for (std::int32_t p = 0; p < row.Count(); ++p) {
            TSequenceItem* item = row.Items(p);
            items += item != nullptr;
            Check((item == nullptr) == (row.Letters(p) == '-'));
        }
        Check(items == row.NonGapCount());
        Check(row.Count() <= row.Capacity());
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0) return 0;
    std::size_t piece = data[0] % 17 + 1;
    const char* text = reinterpret_cast<const char*>(data + 1);
    std::size_t length = size - 1;

    TAlignment whole, pieces, reference;
    std::string error = Read(whole, text, length, length + 1);
    Check(Read(pieces, text, length, piece) == error);
    Read(reference, text, length, length + 1);
    Check(whole.Count() == pieces.Count());
    for (std::int32_t r = 0; r < whole.Count(); ++r) {
        Check(whole.Rows(r).Name == pieces.Rows(r).Name);
        Check(whole.Rows(r).Description == pieces.Rows(r).Description);
        Check(whole.Rows(r).Text() == pieces.Rows(r).Text());
        Check(whole.Rows(r).Count() > 0);
    }
    CheckRows(pieces);

    pieces.RemoveGapColumns();
    std::int32_t width = reference.Width();
    for (std::int32_t p = 0; p < width;) {
        if (reference.IsGapColumn(p)) {
            reference.DeleteColumn(p);
            --width;
        } else {
            ++p;
        }
    }
    Check(pieces.Width() == reference.Width());
    for (std::int32_t r = 0; r < pieces.Count(); ++r) {
        Check(pieces.Rows(r).Text() == reference.Rows(r).Text());
        Check(pieces.Rows(r).NonGapCount() == reference.Rows(r).NonGapCount());
    }
    for (std::int32_t p = 0; p < pieces.Width(); ++p) Check(!pieces.IsGapColumn(p));
    CheckRows(pieces);
    return 0;
}
