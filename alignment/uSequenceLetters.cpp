#include <algorithm>

#include "alignment/uSequenceImpl.h"

void TSequence::AppendLetters(std::string& out) const
{
    const TImpl& d = *FImpl;
    const std::size_t start = out.size();
    // A row read from a file and since only re-gapped or stripped of gap positions holds its
    // letters in its one text, in order: read there, one byte a position instead of a slot
    // and a byte. Its letters are then exactly the text's non-gap characters.
    if (d.TextStarts.size() == 1 && d.Pool.NeverUsed()) {
        const std::string& text = d.TextLetters;
        out.resize(start + text.size());
        char* to = out.data() + start;
        std::size_t kept = 0;
        for (const char c : text) {
            to[kept] = c;
            kept += c != '-';
        }
        out.resize(start + kept);
        if (kept == static_cast<std::size_t>(d.NonGapCount)) return;
        out.resize(start);  // letters were deleted: the slots tell which remain
    }
    out.resize(start + static_cast<std::size_t>(d.Count));
    char* to = out.data() + start;
    const std::uint32_t* slots = d.Slots.get();
    const char* text = d.TextLetters.data();
    std::size_t kept = 0;
    for (std::int32_t i = 0; i < d.Count; ++i) {
        const std::uint32_t code = slots[i];
        if (code == TImpl::GapCode) continue;
        const char c = TImpl::IsPoolCode(code) ? d.Pool.At(code).Letter : text[code - TImpl::TextFlag];
        // An item's letter may be '-' (a residue without one); Letters shows it as a gap.
        to[kept] = c;
        kept += c != '-';
    }
    out.resize(start + kept);
}
