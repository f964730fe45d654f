/*
 * Pins down how TSequence, a growable row, behaves when each position holds either an item or a
 * gap. Items gives null for a gap, while Letters and Text show it as '-'. Rows are built from
 * text, single items or runs of gaps, then packed or cut, and the tests compare text, counts and
 * capacity with worked-out values. Several tests hold item pointers across such changes, because
 * an item must keep its address while its position moves.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "alignment/uSequences.h"
#include "platform/Exception.h"

namespace {

// Runs F and returns the message of the Exception it raises ("" when none).

std::unique_ptr<TSequence> Row(const std::string& text)
{
    auto row = std::make_unique<TSequence>();
    // Numbering starts at 1 and gaps use up numbers, so 'b' in 'a-b' gets 3.
    row->AddText(text, 1);
    return row;
}

TSequenceItem Item(char letter, std::int32_t number)
{
    TSequenceItem item;
    item.Letter = letter;
    item.Number = number;
    return item;
}

// Counts the positions that hold an item, the slow way.
std::int32_t ItemCount(const TSequence& s)
{
    std::int32_t n = 0;
    for (std::int32_t i = 0; i < s.Count(); ++i) n += s.Items(i) != nullptr;
    return n;
}

}  // namespace

TEST(SequencesSequence, NewSequenceIsEmpty)
{
    TProteinText s;
    EXPECT_EQ(s.Count(), 0);
    EXPECT_EQ(s.NonGapCount(), 0);
    EXPECT_EQ(s.Capacity(), 0);
    EXPECT_EQ(s.Text(), "");
    EXPECT_EQ(s.Letters(0), '-');
}

TEST(SequencesSequence, AddTextNumbersItemsAndLowersLetters)
{
    TSequence s;
    s.AddText("Ac-D", 1);
    EXPECT_EQ(s.Count(), 4);
    EXPECT_EQ(s.NonGapCount(), 3);
    EXPECT_EQ(s.Text(), "ac-d");
    EXPECT_EQ(s.Items(2), nullptr);
    // Pairs of position and number. The gap at position 2 uses up number 3, so the last letter
    // gets 4.
    const std::vector<std::pair<int, int>> expected{{0, 1}, {1, 2}, {3, 4}};
    for (auto [pos, number] : expected) {
        ASSERT_NE(s.Items(pos), nullptr);
        EXPECT_EQ(s.Items(pos)->Number, number);
        EXPECT_EQ(s.Items(pos)->InsertionCode, ' ');
        EXPECT_EQ(s.Items(pos)->Residue, nullptr);
    }
    EXPECT_EQ(s.Items(0)->Letter, 'a');
    // Only A to Z are lowered; other characters are taken as they come.
    TSequence t;
    // The literal is split because a hex escape takes in every hex digit that follows, and 'b' is
    // one.
    t.AddText(
        "Z.\xC4"
        "b",
        10);
    EXPECT_EQ(t.Text(),
              "z.\xC4"
              "b");
    EXPECT_EQ(t.Items(3)->Number, 13);
}

TEST(SequencesSequence, AddTextEdgeTexts)
{
    TSequence s;
    s.AddText("", 1);
    EXPECT_EQ(s.Count(), 0);
    s.AddText("---", 1);
    EXPECT_EQ(s.Count(), 3);
    EXPECT_EQ(s.NonGapCount(), 0);
    // A second text appends behind the first, numbered from its own start.
    s.AddText("xY", 7);
    EXPECT_EQ(s.Text(), "---xy");
    EXPECT_EQ(s.Items(4)->Number, 8);
    EXPECT_EQ(s.NonGapCount(), 2);
    // Numbers wrap around at the end of the 32-bit range instead of overflowing.
    TSequence w;
    // The first letter takes the largest number and the second wraps to the smallest.
    w.AddText("ab", INT32_MAX);
    EXPECT_EQ(w.Items(1)->Number, INT32_MIN);
}

TEST(SequencesSequence, OutOfBoundsMessages)
{
    // Insert and InsertGaps accept the count itself as a position, meaning the end, so 6 is the
    // first bad value above for them. Items and DeletePosition need an existing position and
    // already refuse 5.
    auto s = Row("abcde");
    EXPECT_EQ(MessageOf([&] { s->Items(-1); }), "Out of bounds: -1 of 5");
    EXPECT_EQ(MessageOf([&] { s->Items(5); }), "Out of bounds: 5 of 5");
    EXPECT_EQ(MessageOf([&] { s->Items(7); }), "Out of bounds: 7 of 5");
    EXPECT_EQ(MessageOf([&] { s->InsertGaps(6, 1); }), "Out of bounds: 6 of 5");
    EXPECT_EQ(MessageOf([&] { s->InsertGaps(-1, 1); }), "Out of bounds: -1 of 5");
    TSequenceItem item = Item('q', 1);
    EXPECT_EQ(MessageOf([&] { s->Insert(6, &item); }), "Out of bounds: 6 of 5");
    EXPECT_EQ(MessageOf([&] { s->Insert(-1, nullptr); }), "Out of bounds: -1 of 5");
    EXPECT_EQ(MessageOf([&] { s->DeletePosition(5); }), "Out of bounds: 5 of 5");
    // Failed calls change nothing.
    EXPECT_EQ(s->Text(), "abcde");
    EXPECT_EQ(s->NonGapCount(), 5);
    // Appending five letters grows the capacity to 2 at the first and to 6 at the third, so 6
    // shows that the failed calls reserved nothing.
    EXPECT_EQ(s->Capacity(), 6);
}

// Unlike Items, Letters answers '-' outside the row as well, even at the ends of the 32-bit range.
TEST(SequencesSequence, LettersNeverFail)
{
    auto s = Row("a-b");
    EXPECT_EQ(s->Letters(-1), '-');
    EXPECT_EQ(s->Letters(1), '-');
    EXPECT_EQ(s->Letters(3), '-');
    EXPECT_EQ(s->Letters(INT32_MIN), '-');
    EXPECT_EQ(s->Letters(INT32_MAX), '-');
    EXPECT_EQ(s->Letters(2), 'b');
}

TEST(SequencesSequence, InsertGaps)
{
    auto s = Row("abc");
    TSequenceItem* b = s->Items(1);
    // Gaps open in front of the given position, so 'b' moves from 1 to 3.
    s->InsertGaps(1, 2);
    EXPECT_EQ(s->Text(), "a--bc");
    EXPECT_EQ(s->Items(3), b);  // items move by reference, never by copy
    s->InsertGaps(s->Count(), 3);
    EXPECT_EQ(s->Text(), "a--bc---");
    s->InsertGaps(0, 1);
    EXPECT_EQ(s->Text(), "-a--bc---");
    // A count of zero is allowed and changes nothing; a negative one raises.
    s->InsertGaps(4, 0);
    EXPECT_EQ(s->Text(), "-a--bc---");
    EXPECT_EQ(s->NonGapCount(), 3);
    EXPECT_EQ(MessageOf([&] { s->InsertGaps(2, -1); }), "Negative gap count: -1");
    EXPECT_EQ(s->Text(), "-a--bc---");
}

TEST(SequencesSequence, InsertStoresACopyAndCountsOnlyItems)
{
    TSequence s;
    TSequenceItem item = Item('x', 42);
    item.InsertionCode = 'A';
    // The row grows as 'x', '-x', '-xy', '-yxy'. The 'x' ends at position 2 with its old letter,
    // although the caller's item was changed after the call.
    s.Insert(0, &item);
    item.Letter = 'y';  // the row holds its own copy
    s.Insert(0, nullptr);
    s.Insert(2, &item);
    s.Insert(1, &item);
    EXPECT_EQ(s.Text(), "-yxy");
    EXPECT_EQ(s.Count(), 4);
    EXPECT_EQ(s.NonGapCount(), 3);
    EXPECT_EQ(s.Items(2)->Number, 42);
    EXPECT_EQ(s.Items(2)->InsertionCode, 'A');
}

TEST(SequencesSequence, CapacityDoublesAgainstTheNewCount)
{
    TSequence s;
    std::vector<std::int32_t> capacities;
    TSequenceItem item = Item('.', 0);
    // When an item no longer fits, the capacity becomes twice the new count: the first item gives
    // 2, the third 6 and the seventh 14.
    for (int i = 0; i < 7; ++i) {
        s.Insert(s.Count(), &item);
        capacities.push_back(s.Capacity());
    }
    EXPECT_THAT(capacities, testing::ElementsAre(2, 2, 6, 6, 6, 6, 14));
    // AddText grows as appending one by one does.
    TSequence t;
    // One by one, 31 letters pass through 2, 6, 14 and 30 and reach 62 with the last; two more
    // positions then fit.
    t.AddText(std::string(31, 'a'), 1);
    EXPECT_EQ(t.Capacity(), 62);
    t.AddText("--", 1);
    EXPECT_EQ(t.Capacity(), 62);
    // Opening several gaps at once grows to twice the new count.
    TSequence g;
    g.InsertGaps(0, 5);
    EXPECT_EQ(g.Capacity(), 10);
    g.InsertGaps(5, 6);
    EXPECT_EQ(g.Capacity(), 22);
}

TEST(SequencesSequence, Pack)
{
    auto s = Row("a--b-");
    TSequenceItem* b = s->Items(3);
    s->Pack();
    EXPECT_EQ(s->Text(), "ab");
    EXPECT_EQ(s->Count(), 2);
    EXPECT_EQ(s->NonGapCount(), 2);
    // Pack moves the item itself, so the pointer taken at position 3 is now found at 1.
    EXPECT_EQ(s->Items(1), b);
    auto gaps = Row("---");
    gaps->Pack();
    EXPECT_EQ(gaps->Count(), 0);
    EXPECT_EQ(gaps->NonGapCount(), 0);
}

TEST(SequencesSequence, TextRange)
{
    auto s = Row("ab");
    // Both ends belong to the range, and positions outside the row read as gaps: -2 to 0 covers
    // two gaps and 'a'. A range whose end lies before its start is empty.
    const std::vector<std::tuple<int, int, std::string>> cases{{2, 1, ""},   {-2, 0, "--a"}, {1, 3, "b--"},
                                                               {0, 1, "ab"}, {5, 5, "-"},    {-3, -1, "---"}};
    for (const auto& [from, to, text] : cases) EXPECT_EQ(s->TextRange(from, to), text) << from << ".." << to;
    // The difference of these ends does not fit 32 bits, so the empty result must not rest on such
    // a subtraction.
    EXPECT_EQ(s->TextRange(INT32_MAX, INT32_MIN), "");
}

TEST(SequencesSequence, ClearEmptiesEverything)
{
    auto s = Row("ab-c");
    s->Name = "n";
    s->Description = "d";
    s->Clear();
    EXPECT_EQ(s->Count(), 0);
    EXPECT_EQ(s->NonGapCount(), 0);
    EXPECT_EQ(s->Capacity(), 0);
    EXPECT_EQ(s->Name, "");
    EXPECT_EQ(s->Description, "");
    s->AddText("xy", 1);  // usable again
    EXPECT_EQ(s->Text(), "xy");
}

TEST(SequencesSequence, DeletePositionsMatchesOneByOne)
{
    auto fast = Row("ab-cd--ef");
    auto slow = Row("ab-cd--ef");
    // Ascending positions, counted in the row as it was before the call. The row has 9, so 9 and
    // 40 lie past its end and are passed over.
    std::vector<std::int32_t> positions{0, 2, 3, 6, 8, 9, 40};
    fast->DeletePositions(positions);
    // Going from the back keeps the positions still to come unshifted. DeletePosition raises past
    // the end, so the check leaves those out.
    for (auto it = positions.rbegin(); it != positions.rend(); ++it)
        if (*it < slow->Count()) slow->DeletePosition(*it);
    EXPECT_EQ(fast->Text(), slow->Text());
    EXPECT_EQ(fast->Text(), "bd-e");
    EXPECT_EQ(fast->NonGapCount(), 3);
}

TEST(SequencesSequence, ItemReferencesStayValidAndFreedItemsAreReused)
{
    // Many single inserts force several storage blocks; earlier references must not move.
    TSequence s;
    std::vector<TSequenceItem*> refs;
    for (int i = 0; i < 1000; ++i) {
        TSequenceItem item = Item('a' + i % 26, i);
        s.Insert(s.Count(), &item);
        refs.push_back(s.Items(i));
    }
    // Shifts the later half of the items, and the long text behind them forces more growth; the
    // pointers kept in refs must still lead to the same items.
    s.InsertGaps(500, 10);
    s.AddText(std::string(3000, 'k'), 1);
    for (int i = 0; i < 1000; ++i) {
        ASSERT_EQ(refs[i]->Number, i);
        ASSERT_EQ(refs[i]->Letter, 'a' + i % 26);
    }
    // Deleting and inserting again keeps NonGapCount equal to the items present.
    for (int i = 0; i < 600; ++i) s.DeletePosition(i * 3 % s.Count());
    TSequenceItem item = Item('z', -1);
    // Three inserts in four store an item and the fourth opens a gap, at scattered positions, so
    // the kept count has to follow both kinds.
    for (int i = 0; i < 600; ++i) s.Insert(i * 7 % (s.Count() + 1), i % 4 ? &item : nullptr);
    EXPECT_EQ(s.NonGapCount(), ItemCount(s));
    // Were freed storage handed out twice, one address would turn up at two positions.
    std::set<TSequenceItem*> distinct;
    for (std::int32_t i = 0; i < s.Count(); ++i)
        if (s.Items(i)) {
            EXPECT_TRUE(distinct.insert(s.Items(i)).second);
        }
}

TEST(SequencesSequence, TextItemsAreStableItems)
{
    // Items of AddText rows are handed out on demand; they must behave like any other item.
    TSequence s;
    s.AddText("ab-C", 5);
    s.AddText("-DE", 100);
    // The first text fills positions 0 to 3 and the second starts with a gap at 4, numbered 100,
    // so 'd' stands at 5 with number 101.
    TSequenceItem* d = s.Items(5);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(s.Items(5), d);
    EXPECT_EQ(d->Letter, 'd');
    EXPECT_EQ(d->Number, 101);
    EXPECT_EQ(s.Items(3)->Number, 8);
    EXPECT_EQ(s.Items(6)->Number, 102);
    d->Letter = 'q';  // the item handed out is the one the row reads
    EXPECT_EQ(s.Text(), "ab-c-qe");
    // Opens gaps and then packs them away with the older ones, so the item is moved twice and must
    // still be the same object.
    s.InsertGaps(0, 2);
    s.Pack();
    EXPECT_EQ(s.Items(3), d);
    EXPECT_EQ(s.Text(), "abcqe");
    s.DeletePosition(0);
    // After the first deletion position 2 is the item d points to, so d must not be used from here
    // on.
    s.DeletePosition(2);
    EXPECT_EQ(s.Text(), "bce");
    EXPECT_EQ(s.NonGapCount(), 3);
    EXPECT_EQ(s.Items(2)->Number, 102);
    EXPECT_EQ(s.Items(0)->Number, 6);
    // Items inserted behind items made from text stay apart from them.
    TSequenceItem* e = s.Items(2);
    for (int i = 0; i < 200; ++i) {
        TSequenceItem item;
        item.Letter = 'w';
        item.Number = i;
        s.Insert(s.Count(), &item);
    }
    EXPECT_EQ(s.Items(2), e);
    EXPECT_EQ(e->Number, 102);
    // Three items stand before the 200 new ones, so the last of them, numbered 199, is at position
    // 202.
    EXPECT_EQ(s.Items(202)->Number, 199);
    EXPECT_EQ(s.NonGapCount(), 203);
}

// The rows are used and destroyed through pointers to the base class, whichever kind they are.
TEST(SequencesSequence, KindsShareTheBase)
{
    std::unique_ptr<TSequence> a = std::make_unique<TProteinText>();
    std::unique_ptr<TSequence> b = std::make_unique<TPdbProteinText>();
    a->AddText("Q", 1);
    b->AddText("R", 1);
    EXPECT_EQ(a->Text() + b->Text(), "qr");
    EXPECT_EQ(OpenBound, -2147483647);
}
