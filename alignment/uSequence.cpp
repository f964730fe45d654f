#include <algorithm>
#include <cstring>
#include <limits>

#include "alignment/uSequenceImpl.h"
#include "platform/Exception.h"
#include "platform/HeapAdvice.h"

namespace {

[[noreturn]] void RaiseOutOfBounds(std::int32_t Index, std::int32_t Count)
{
    throw Exception("Out of bounds: " + std::to_string(Index) + " of " + std::to_string(Count));
}

// The capacity after the count has grown to NewCount, growing whenever it is passed: each
// growth makes it twice the count reached at that moment. Appending one at a time thus
// gives 2, 6, 14, 30, ...; appending N at once gives twice the new count.
std::int64_t CapacityAfter(std::int64_t Capacity, std::int64_t NewCount, bool OneByOne)
{
    if (Capacity >= NewCount) return Capacity;
    if (!OneByOne) return 2 * NewCount;
    while (Capacity < NewCount) Capacity = 2 * (Capacity + 1);
    return Capacity;
}

}  // namespace

void TSequence::TImpl::Grow(std::int64_t NewCount, bool OneByOne)
{
    constexpr std::int64_t maxCount = std::numeric_limits<std::int32_t>::max();
    if (NewCount > maxCount) throw Exception("Sequence too long");
    std::int64_t capacity = std::min(CapacityAfter(Capacity, NewCount, OneByOne), maxCount);
    if (capacity == Capacity) return;
    // Slots past the count carry no meaning, so the new array is not cleared.
    std::unique_ptr<std::uint32_t[]> slots(new std::uint32_t[static_cast<std::size_t>(capacity)]);
    if (Count > 0) std::memcpy(slots.get(), Slots.get(), sizeof(std::uint32_t) * Count);
    Slots = std::move(slots);
    Capacity = static_cast<std::int32_t>(capacity);
    AdviseHugePagesForHeapGrowth();
}

TSequenceItem* TSequence::TImpl::ItemAt(std::int32_t Index)
{
    std::uint32_t code = Slots[Index];
    if (code == GapCode) return nullptr;
    if (!IsPoolCode(code)) {
        std::uint32_t index = code - TextFlag;
        auto text = std::upper_bound(TextStarts.begin(), TextStarts.end(), index,
                                     [](std::uint32_t i, const TTextStart& t) { return i < t.FirstIndex; });
        --text;
        // The first item asked for is likely not the last: room for all of them at once.
        Pool.Reserve(static_cast<std::uint32_t>(NonGapCount));
        TSequenceItem item;
        item.Letter = TextLetters[index];
        // Numbers wrap around like every 32-bit sum of the system.
        item.Number =
            static_cast<std::int32_t>(static_cast<std::uint32_t>(text->Start) + (index - text->FirstIndex));
        code = Pool.New(item);
        Slots[Index] = code;
    }
    return &Pool.At(code);
}

bool TSequence::TImpl::Release(std::uint32_t Code)
{
    if (Code == GapCode) return false;
    // A text item owns nothing apart from its character, which goes with the row.
    if (IsPoolCode(Code)) Pool.Free(Code);
    return true;
}

TSequence::TSequence() : FImpl(std::make_unique<TImpl>()) {}

TSequence::~TSequence() = default;

void TSequence::Clear()
{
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

TSequenceItem* TSequence::Items(std::int32_t Index) const
{
    TImpl& d = *FImpl;
    if (Index < 0 || Index >= d.Count) RaiseOutOfBounds(Index, d.Count);
    return d.ItemAt(Index);
}

char TSequence::Letters(std::int32_t Index) const
{
    const TImpl& d = *FImpl;
    if (Index < 0 || Index >= d.Count) return '-';
    return d.LetterOf(d.Slots[Index]);
}

void TSequence::InsertGaps(std::int32_t Index, std::int32_t N)
{
    TImpl& d = *FImpl;
    if (Index < 0 || Index > d.Count) RaiseOutOfBounds(Index, d.Count);
    if (N < 0) throw Exception("Negative gap count: " + std::to_string(N));
    if (N == 0) return;
    std::int32_t oldCount = d.Count;
    d.Grow(static_cast<std::int64_t>(oldCount) + N, false);
    std::uint32_t* slots = d.Slots.get();
    std::memmove(slots + Index + N, slots + Index, sizeof(std::uint32_t) * (oldCount - Index));
    std::fill(slots + Index, slots + Index + N, TImpl::GapCode);
    d.Count = oldCount + N;
}

void TSequence::Insert(std::int32_t Index, const TSequenceItem* Item)
{
    TImpl& d = *FImpl;
    if (Index < 0 || Index > d.Count) RaiseOutOfBounds(Index, d.Count);
    if (!Item) {
        InsertGaps(Index, 1);
        return;
    }
    std::uint32_t code = d.Pool.New(*Item);
    try {
        InsertGaps(Index, 1);
    } catch (...) {
        d.Pool.Free(code);
        throw;
    }
    d.Slots[Index] = code;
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
        slots[kept] = code;
        kept += code != TImpl::GapCode;
    }
    d.Count = kept;
}

std::string TSequence::Text() const
{
    return TextRange(0, FImpl->Count - 1);
}

std::string TSequence::TextRange(std::int32_t From, std::int32_t To) const
{
    if (To < From) return {};
    std::int64_t length = static_cast<std::int64_t>(To) - From + 1;
    std::string text(static_cast<std::size_t>(length), '-');
    for (std::int64_t k = 0; k < length; ++k) text[k] = Letters(static_cast<std::int32_t>(From + k));
    return text;
}

void TSequence::AddText(const std::string& Text, std::int32_t Start)
{
    AddLetters(Text.data(), Text.size(), Start);
}

void TSequence::AddLetters(const char* Text, std::size_t Length, std::int32_t Start)
{
    TImpl& d = *FImpl;
    if (Length == 0) return;
    if (Length > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max() - d.Count) ||
        Length > TImpl::MaxTextLetters - d.TextLetters.size())
        throw Exception("Sequence too long");
    // One position at a time as far as the capacity is concerned, but one allocation.
    d.Grow(static_cast<std::int64_t>(d.Count) + static_cast<std::int64_t>(Length), true);
    std::uint32_t first = static_cast<std::uint32_t>(d.TextLetters.size());
    if (d.TextLetters.empty()) d.TextLetters.reserve(Length);
    d.TextLetters.append(Text, Length);
    AdviseHugePagesForHeapGrowth();
    d.TextStarts.push_back({first, Start});
    char* letters = d.TextLetters.data() + first;
    std::uint32_t* slots = d.Slots.get() + d.Count;
    std::int32_t items = 0;
    for (std::size_t i = 0; i < Length; ++i) {
        char c = letters[i];
        if (c == '-') {
            slots[i] = TImpl::GapCode;
        } else {
            if (c >= 'A' && c <= 'Z') letters[i] = static_cast<char>(c - 'A' + 'a');
            slots[i] = TImpl::TextFlag + first + static_cast<std::uint32_t>(i);
            ++items;
        }
    }
    d.Count += static_cast<std::int32_t>(Length);
    d.NonGapCount += items;
}

void TSequence::DeletePosition(std::int32_t Index)
{
    TImpl& d = *FImpl;
    if (Index < 0 || Index >= d.Count) RaiseOutOfBounds(Index, d.Count);
    std::uint32_t* slots = d.Slots.get();
    if (d.Release(slots[Index])) --d.NonGapCount;
    std::memmove(slots + Index, slots + Index + 1, sizeof(std::uint32_t) * (d.Count - Index - 1));
    --d.Count;
}

void TSequence::KeepGapPositions(std::vector<std::int32_t>& Positions) const
{
    const TImpl& d = *FImpl;
    const std::uint32_t* slots = d.Slots.get();
    std::size_t kept = 0;
    for (std::int32_t p : Positions) {
        bool gap = p < 0 || p >= d.Count || slots[p] == TImpl::GapCode || d.LetterOf(slots[p]) == '-';
        if (gap) Positions[kept++] = p;
    }
    Positions.resize(kept);
}

void TSequence::DeletePositions(const std::vector<std::int32_t>& Positions)
{
    TImpl& d = *FImpl;
    std::uint32_t* slots = d.Slots.get();
    std::int32_t count = d.Count;
    std::size_t k = 0;
    while (k < Positions.size() && Positions[k] < 0) ++k;
    if (k == Positions.size() || Positions[k] >= count) return;
    std::int32_t write = Positions[k];
    while (k < Positions.size() && Positions[k] < count) {
        std::int32_t removed = Positions[k];
        if (d.Release(slots[removed])) --d.NonGapCount;
        ++k;
        std::int32_t next = (k < Positions.size() && Positions[k] < count) ? Positions[k] : count;
        std::int32_t run = next - removed - 1;
        if (run > 0) std::memmove(slots + write, slots + removed + 1, sizeof(std::uint32_t) * run);
        write += run;
    }
    d.Count = write;
}
