/*
 * Stores a row of an alignment as an array of 32-bit codes, one a position: a gap, a letter of the
 * text the row was loaded from, or an item in a pool. Loading only appends letters and codes; a
 * letter becomes a pool item when Items first asks for it, and its slot is then rewritten. Edits
 * move codes, not items, and keep NonGapCount equal to the slots that are not GapCode. Growing may
 * replace the slot array, so a pointer into it has to be fetched after Grow.
 */
#include <algorithm>
#include <cstring>
#include <limits>

#include "alignment/uSequenceImpl.h"
#include "platform/Ascii.h"
#include "platform/Exception.h"
#include "platform/HeapAdvice.h"

namespace {

[[noreturn]] void RaiseOutOfBounds(std::int32_t index, std::int32_t count)
{
    throw Exception("Out of bounds: " + std::to_string(index) + " of " + std::to_string(count));
}

// The capacity after the count has grown to newCount, growing whenever it is passed: each
// growth makes it twice the count reached at that moment. Appending one at a time thus
// gives 2, 6, 14, 30, ...; appending n at once gives twice the new count.
std::int64_t CapacityAfter(std::int64_t capacity, std::int64_t newCount, bool oneByOne)
{
    // Ten positions added to an empty row give capacity 14 when counted one by one (2, 6, 14) and
    // 20 when added at once. The sums are 64-bit, so doubling near the 32-bit limit does not
    // overflow.
    if (capacity >= newCount) return capacity;
    if (!oneByOne) return 2 * newCount;
    while (capacity < newCount) capacity = 2 * (capacity + 1);
    return capacity;
}

}  // namespace

void TSequence::TImpl::Grow(std::int64_t newCount, bool oneByOne)
{
    constexpr std::int64_t maxCount = std::numeric_limits<std::int32_t>::max();
    if (newCount > maxCount) throw Exception("Sequence too long");
    // Doubling may pass the largest 32-bit count although newCount itself fits, so the capacity is
    // capped there.
    std::int64_t capacity = std::min(CapacityAfter(Capacity, newCount, oneByOne), maxCount);
    if (capacity == Capacity) return;
    // Slots past the count carry no meaning, so the new array is not cleared.
    std::unique_ptr<std::uint32_t[]> slots(new std::uint32_t[static_cast<std::size_t>(capacity)]);
    if (Count > 0) std::memcpy(slots.get(), Slots.get(), sizeof(std::uint32_t) * Count);
    // The old array is given up only now: had the allocation thrown, the row would be as it was.
    Slots = std::move(slots);
    Capacity = static_cast<std::int32_t>(capacity);
    AdviseHugePagesForHeapGrowth();
}

TSequenceItem* TSequence::TImpl::ItemAt(std::int32_t index)
{
    std::uint32_t code = Slots[index];
    if (code == GapCode) return nullptr;
    if (!IsPoolCode(code)) {
        // The search finds the first run that starts after textIndex, so the run before it holds
        // the letter. With runs starting at 0 and 10, the second numbered from 100, index 12 gets
        // number 102. The first run starts at 0, so there is always one to step back to.
        std::uint32_t textIndex = code - TextFlag;
        auto text = std::upper_bound(TextStarts.begin(), TextStarts.end(), textIndex,
                                     [](std::uint32_t i, const TTextStart& t) { return i < t.FirstIndex; });
        --text;
        // The first item asked for is likely not the last: room for all of them at once.
        Pool.Reserve(static_cast<std::uint32_t>(NonGapCount));
        TSequenceItem item;
        item.Letter = TextLetters[textIndex];
        // Numbers wrap around like every 32-bit sum of the system.
        item.Number = static_cast<std::int32_t>(static_cast<std::uint32_t>(text->Start) +
                                                (textIndex - text->FirstIndex));
        code = Pool.New(item);
        // From now on the slot names the pool item, so later calls reach the same item and changes
        // made to it last.
        Slots[index] = code;
    }
    return &Pool.At(code);
}

// The result tells the caller whether NonGapCount has to drop by one. The slot itself is left as
// it is, for the caller to overwrite.
bool TSequence::TImpl::Release(std::uint32_t code)
{
    if (code == GapCode) return false;
    // A text item owns nothing apart from its character, which goes with the row.
    if (IsPoolCode(code)) Pool.Free(code);
    return true;
}

TSequence::TSequence() : FImpl(std::make_unique<TImpl>()) {}

TSequence::~TSequence() = default;

void TSequence::Clear()
{
    // Slots and Capacity must be reset together, since Grow relies on Capacity alone to decide
    // whether the array is large enough.
    FImpl->Slots.reset();
    FImpl->Capacity = 0;
    FImpl->Count = 0;
    FImpl->NonGapCount = 0;
    FImpl->Pool.Clear();
    FImpl->TextLetters = std::string();
    FImpl->TextStarts = std::vector<TImpl::TTextStart>();
    Name.clear();
    Description.clear();
}

std::int32_t TSequence::Count() const
{
    return FImpl->Count;
}

std::int32_t TSequence::NonGapCount() const
{
    return FImpl->NonGapCount;
}

std::int32_t TSequence::Capacity() const
{
    return FImpl->Capacity;
}

// Gives null for a gap. Although const, it may create the pool item and rewrite the slot, so it is
// not a pure read when threads share a row.
TSequenceItem* TSequence::Items(std::int32_t index) const
{
    TImpl& d = *FImpl;
    if (index < 0 || index >= d.Count) RaiseOutOfBounds(index, d.Count);
    return d.ItemAt(index);
}

char TSequence::Letters(std::int32_t index) const
{
    const TImpl& d = *FImpl;
    // Positions outside the row read as gaps instead of raising, which TextRange and rows of
    // unequal length can rely on.
    if (index < 0 || index >= d.Count) return '-';
    return d.LetterOf(d.Slots[index]);
}

void TSequence::InsertGaps(std::int32_t index, std::int32_t n)
{
    TImpl& d = *FImpl;
    if (index < 0 || index > d.Count) RaiseOutOfBounds(index, d.Count);
    if (n < 0) throw Exception("Negative gap count: " + std::to_string(n));
    if (n == 0) return;
    std::int32_t oldCount = d.Count;
    d.Grow(static_cast<std::int64_t>(oldCount) + n, false);
    std::uint32_t* slots = d.Slots.get();
    // An index equal to the count appends: nothing is moved and the gaps go to the end.
    // NonGapCount stays, as only gaps are added.
    std::memmove(slots + index + n, slots + index, sizeof(std::uint32_t) * (oldCount - index));
    std::fill(slots + index, slots + index + n, TImpl::GapCode);
    d.Count = oldCount + n;
}

void TSequence::Insert(std::int32_t index, const TSequenceItem* item)
{
    TImpl& d = *FImpl;
    if (index < 0 || index > d.Count) RaiseOutOfBounds(index, d.Count);
    if (!item) {
        InsertGaps(index, 1);
        return;
    }
    // The item is created before the row is touched. If making room then fails, the item is freed
    // again and both counts are unchanged.
    std::uint32_t code = d.Pool.New(*item);
    try {
        InsertGaps(index, 1);
    } catch (...) {
        d.Pool.Free(code);
        throw;
    }
    d.Slots[index] = code;
    ++d.NonGapCount;
}

void TSequence::Pack()
{
    TImpl& d = *FImpl;
    std::uint32_t* slots = d.Slots.get();
    std::int32_t kept = 0;
    // Without a branch per position: gaps and letters alternate unpredictably.
    for (std::int32_t i = 0; i < d.Count; ++i) {
        std::uint32_t code = slots[i];
        // Each code is written, but a gap does not advance kept, so the next code overwrites it.
        // Since kept never passes i, no unread slot is lost. Only gaps drop out, so NonGapCount
        // stays right.
        slots[kept] = code;
        kept += code != TImpl::GapCode;
    }
    d.Count = kept;
}

std::string TSequence::Text() const
{
    return TextRange(0, FImpl->Count - 1);
}

std::string TSequence::TextRange(std::int32_t from, std::int32_t to) const
{
    // Covers an empty row too, for which Text asks for 0 to -1.
    if (to < from) return {};
    std::int64_t length = static_cast<std::int64_t>(to) - from + 1;
    std::string text(static_cast<std::size_t>(length), '-');
    for (std::int64_t k = 0; k < length; ++k) text[k] = Letters(static_cast<std::int32_t>(from + k));
    return text;
}

void TSequence::AddText(const std::string& text, std::int32_t start)
{
    AddLetters(text.data(), text.size(), start);
}

void TSequence::AddLetters(const char* text, std::size_t length, std::int32_t start)
{
    TImpl& d = *FImpl;
    if (length == 0) return;
    // Both tests subtract before comparing, so a huge length cannot overflow. The letters have a
    // bound of their own because deleted positions leave their characters in TextLetters, which
    // can therefore outgrow the count.
    if (length > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max() - d.Count) ||
        length > TImpl::MaxTextLetters - d.TextLetters.size())
        throw Exception("Sequence too long");
    // One position at a time as far as the capacity is concerned, but one allocation.
    d.Grow(static_cast<std::int64_t>(d.Count) + static_cast<std::int64_t>(length), true);
    std::uint32_t first = static_cast<std::uint32_t>(d.TextLetters.size());
    if (d.TextLetters.empty()) d.TextLetters.reserve(length);
    d.TextLetters.append(text, length);
    AdviseHugePagesForHeapGrowth();
    d.TextStarts.push_back({first, start});
    // Fetched after the append, which may have moved the letters.
    char* letters = d.TextLetters.data() + first;
    std::uint32_t* slots = d.Slots.get() + d.Count;
    std::int32_t items = 0;
    for (std::size_t i = 0; i < length; ++i) {
        char c = letters[i];
        // The dash stays in TextLetters, so a letter's index still tells its place in the text and
        // gaps use up numbers: "AC-D" from 5 numbers its letters 5, 6 and 8.
        if (c == '-') {
            slots[i] = TImpl::GapCode;
        } else {
            letters[i] = ToLowerAscii(c);
            slots[i] = TImpl::TextFlag + first + static_cast<std::uint32_t>(i);
            ++items;
        }
    }
    d.Count += static_cast<std::int32_t>(length);
    d.NonGapCount += items;
}

void TSequence::DeletePosition(std::int32_t index)
{
    TImpl& d = *FImpl;
    if (index < 0 || index >= d.Count) RaiseOutOfBounds(index, d.Count);
    std::uint32_t* slots = d.Slots.get();
    if (d.Release(slots[index])) --d.NonGapCount;
    std::memmove(slots + index, slots + index + 1, sizeof(std::uint32_t) * (d.Count - index - 1));
    --d.Count;
}

// Keeps, in their order, the positions where this row shows a gap; those outside the row count as
// gaps. Passing one list through several rows leaves the columns that are gaps in all of them.
void TSequence::KeepGapPositions(std::vector<std::int32_t>& positions) const
{
    const TImpl& d = *FImpl;
    const std::uint32_t* slots = d.Slots.get();
    std::size_t kept = 0;
    for (std::int32_t p : positions) {
        // An item can carry the letter '-' without its slot being GapCode, hence the second test.
        bool gap = p < 0 || p >= d.Count || slots[p] == TImpl::GapCode || d.LetterOf(slots[p]) == '-';
        if (gap) positions[kept++] = p;
    }
    positions.resize(kept);
}

// Positions must ascend without duplicates: a repeated one would be released twice and make run
// negative. Those before or past the row are ignored.
void TSequence::DeletePositions(const std::vector<std::int32_t>& positions)
{
    TImpl& d = *FImpl;
    std::uint32_t* slots = d.Slots.get();
    std::int32_t count = d.Count;
    std::size_t k = 0;
    while (k < positions.size() && positions[k] < 0) ++k;
    if (k == positions.size() || positions[k] >= count) return;
    std::int32_t write = positions[k];
    while (k < positions.size() && positions[k] < count) {
        std::int32_t removed = positions[k];
        if (d.Release(slots[removed])) --d.NonGapCount;
        ++k;
        // Each pass moves the run between two deleted positions once. With 10 slots and positions
        // 2 and 5, slots 3 and 4 move to 2 and 3, then 6 to 9 move to 4 to 7, and the count
        // becomes 8.
        std::int32_t next = (k < positions.size() && positions[k] < count) ? positions[k] : count;
        std::int32_t run = next - removed - 1;
        if (run > 0) std::memmove(slots + write, slots + removed + 1, sizeof(std::uint32_t) * run);
        write += run;
    }
    d.Count = write;
}
