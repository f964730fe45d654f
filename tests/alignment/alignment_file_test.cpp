/*
 * Checks how aligned sequences become rows of a TAlignment, read from disk files, from standard
 * input and from text fed piecewise to TAlignmentTextReader. The fixture owns a temporary
 * directory; a typical test writes bytes there, loads them and compares plain copies of name,
 * description and lower-cased text. Loading appends, so a test that wants only its own rows starts
 * from a new TAlignment. The last test needs no temporary directory and compares stored alignments
 * with counted figures.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "RunTool.h"
#include "alignment/uAlignmentFile.h"
#include "alignment/uSequences.h"
#include "platform/Exception.h"

namespace {

namespace fs = std::filesystem;

// A detached copy of one row, so that whole alignments compare with == and ElementsAre. It is
// filled by position, and since all three members are strings, reordering them would still compile
// and mix up the expected values.
struct TRowView {
    std::string Name, Description, Text;
    bool operator==(const TRowView&) const = default;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// TRowView. PrintToString escapes control bytes that would be invisible in a failure message.
void PrintTo(const TRowView& r, std::ostream* os)
{
    *os << "{" << testing::PrintToString(r.Name) << ", " << testing::PrintToString(r.Description) << ", "
        << testing::PrintToString(r.Text) << "}";
}

std::vector<TRowView> Rows(const TAlignment& a)
{
    std::vector<TRowView> rows;
    for (std::int32_t i = 0; i < a.Count(); ++i)
        rows.push_back({a.Rows(i).Name, a.Rows(i).Description, a.Rows(i).Text()});
    return rows;
}

class AlignmentFile : public testing::Test {
protected:
    void SetUp() override { FDir = MakeTempDir("alignment-file"); }
    // Runs after a failed ASSERT too. The file that one test leaves without permissions still
    // goes, because deleting an entry depends on the rights of its directory.
    void TearDown() override { fs::remove_all(FDir); }

    // Binary mode keeps CR LF, NUL and Ctrl-Z bytes as given. The stream is a temporary destroyed
    // at the end of its statement, so the file is flushed and closed before the path is returned.
    // A second call with the same name replaces the earlier content.
    std::string Write(const std::string& content, const std::string& name = "aln.fa")
    {
        fs::path path = FDir / name;
        std::ofstream(path, std::ios::binary) << content;
        return path.string();
    }

    // The rows that reading Content gives, through the file.
    std::vector<TRowView> Load(const std::string& content)
    {
        TAlignment a;
        a.LoadFromFile(Write(content));
        return Rows(a);
    }

    fs::path FDir;
};

}  // namespace

// Number is the one-based column in the row, gaps counted: "AC-D" and "ef" join to "ac-def", whose
// third column has a null item, so D carries 4 and not 3.
TEST_F(AlignmentFile, RecordsAndNumbers)
{
    TAlignment a;
    a.LoadFromFile(Write(">seqA\nAC-D\nef\n>seqB\nACDEF-\n"));
    ASSERT_EQ(a.Count(), 2);
    EXPECT_THAT(Rows(a),
                testing::ElementsAre(TRowView{"seqA", "", "ac-def"}, TRowView{"seqB", "", "acdef-"}));
    const TSequence& row = a.Rows(0);
    std::vector<std::int32_t> numbers;
    for (std::int32_t i = 0; i < row.Count(); ++i)
        if (row.Items(i)) numbers.push_back(row.Items(i)->Number);
    EXPECT_THAT(numbers, testing::ElementsAre(1, 2, 4, 5, 6));
    EXPECT_EQ(row.Items(0)->InsertionCode, ' ');
    EXPECT_EQ(row.Items(0)->Residue, nullptr);
    EXPECT_NE(dynamic_cast<const TProteinText*>(&row), nullptr);
}

TEST_F(AlignmentFile, FormatRules)
{
    struct Case {
        const char* what;
        std::string content;
        std::vector<TRowView> rows;
    };
    // Some outcomes are easy to misread. The name ends at the first space but not at a tab; a
    // header with no sequence after it makes no row; '>' counts only as the first character of a
    // line, so " >y B" adds "yb". The NUL case passes its length, 10, because a string built from
    // the bare literal would stop at the NUL.
    const std::vector<Case> cases{
        {"name and description", ">seq1 human kinase\nA\n", {{"seq1", "human kinase", "a"}}},
        {"stripped header", ">  seq1   human kinase \t \nA\n", {{"seq1", "human kinase", "a"}}},
        {"tab stays in the name", ">a\tb c\nA\n", {{"a\tb", "c", "a"}}},
        {"control characters stripped", ">\x01name\x1f\nA\n", {{"name", "", "a"}}},
        {"empty header", ">\nA\n", {{"", "", "a"}}},
        {"header without lines", ">a\n>b\nC\n>c\n", {{"b", "", "c"}}},
        {"lines before the first header", "AB\n>x\nC\n", {{"", "", "ab"}, {"x", "", "c"}}},
        {"dropped characters", ">x\nAC.DE 12 fg*\n", {{"x", "", "acdefg"}}},
        {"indented marker is a sequence line", ">x\nA\n >y B\n", {{"x", "", "ayb"}}},
        {"gaps only", ">x\n---\n", {{"x", "", "---"}}},
        {"blank and empty lines", ">x\n\nA\n   \n\nB\n\n>y\n\nC", {{"x", "", "ab"}, {"y", "", "c"}}},
        {"CR LF", ">x d\r\nAC\r\n\r\nD\r\n>y\r\nE\r\n", {{"x", "d", "acd"}, {"y", "", "e"}}},
        {"CR alone does not end a line", ">x\rAB\nC\r>y\rD\n", {{"x\rAB", "", "cyd"}}},
        {"no final line end", ">x\nAB", {{"x", "", "ab"}}},
        {"no final line end on a header", ">x\nAB\n>y", {{"x", "", "ab"}}},
        {"Ctrl-Z ends the text", ">x\nAB\x1a\n>y\nCD\n", {{"x", "", "ab"}}},
        {"Ctrl-Z inside a header", ">x\nA\n>y z\x1a w\nB\n", {{"x", "", "a"}}},
        {"NUL and high bytes dropped", std::string(">x\nA\0B\xff\x80-\n", 10), {{"x", "", "ab-"}}},
        {"high bytes kept in names", ">\xe9t\xe9 \xa0\nA\n", {{"\xe9t\xe9", "\xa0", "a"}}},
        {"same name twice", ">x\nA\n>x\nB\n", {{"x", "", "a"}, {"x", "", "b"}}},
        {"empty file", "", {}},
        {"only a marker", ">", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(Load(c.content), c.rows) << c.what;
}

TEST_F(AlignmentFile, LongLinesAndPieceBoundaries)
{
    // A line far longer than any read block, and one header split across blocks.
    std::string letters(300000, 'K');
    std::string name(100000, 'n');
    auto rows = Load(">" + name + " d\n" + letters + "\n>y\n" + letters + letters + "\n");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].Name, name);
    EXPECT_EQ(rows[0].Description, "d");
    EXPECT_EQ(rows[0].Text, std::string(300000, 'k'));
    EXPECT_EQ(rows[1].Text.size(), 600000u);
    // Feeding the same text in pieces of every size gives the same rows as feeding it whole.
    const std::string text = "AB\n>x  one two \r\nA-C\r\n\r\n>y\n\nd e\n>z\n>w\nQ\x1aZZ";
    TAlignment whole;
    {
        TAlignmentTextReader reader(whole);
        reader.Feed(text.data(), text.size());
        reader.Finish();
    }
    // Piece 1 splits everything that can be split, including CR from LF and '>' from its name.
    // min() shortens the last piece: with 42 characters and pieces of 5, eight full pieces are
    // followed by one of 2.
    for (std::size_t piece = 1; piece <= text.size(); ++piece) {
        TAlignment a;
        TAlignmentTextReader reader(a);
        for (std::size_t at = 0; at < text.size(); at += piece)
            reader.Feed(text.data() + at, std::min(piece, text.size() - at));
        reader.Finish();
        ASSERT_EQ(Rows(a), Rows(whole)) << "pieces of " << piece;
    }
    // Pins the rows themselves, as the loop would also pass if every piece size were wrong in the
    // same way. z has no sequence and vanishes; ZZ stands after Ctrl-Z and is not read.
    EXPECT_THAT(Rows(whole), testing::ElementsAre(TRowView{"", "", "ab"}, TRowView{"x", "one two", "a-c"},
                                                  TRowView{"y", "", "de"}, TRowView{"w", "", "q"}));
}

TEST_F(AlignmentFile, AppendsToTheRowsThere)
{
    std::string path = Write(">x\nA\n>y\nB\n");
    TAlignment a;
    a.LoadFromFile(path);
    a.LoadFromFile(path);
    EXPECT_THAT(Rows(a), testing::ElementsAre(TRowView{"x", "", "a"}, TRowView{"y", "", "b"},
                                              TRowView{"x", "", "a"}, TRowView{"y", "", "b"}));
}

TEST_F(AlignmentFile, OpenFailuresLeaveTheAlignmentUnchanged)
{
    TAlignment a;
    a.LoadFromFile(Write(">x\nA\n"));
    // Works on the captured alignment, so all failures hit the same object and the check at the
    // end covers them together. Only EInOutError is turned into text; an unrelated exception fails
    // the test.
    auto messageOf = [&](const std::string& name) {
        try {
            a.LoadFromFile(name);
        } catch (const EInOutError& e) {
            return e.Message();
        }
        return std::string("no error");
    };
    EXPECT_EQ(messageOf((FDir / "missing.fa").string()), "File not found");
    EXPECT_EQ(messageOf((FDir / "missing" / "x.fa").string()), "File not found");
    EXPECT_EQ(messageOf(FDir.string()), "Is a directory");
    // Root may open a file whatever its permission bits say, so the denied case needs another
    // user.
    if (::geteuid() != 0) {
        std::string locked = Write(">y\nB\n", "locked.fa");
        fs::permissions(locked, fs::perms::none);
        EXPECT_EQ(messageOf(locked), "File access denied");
    }
    EXPECT_THAT(Rows(a), testing::ElementsAre(TRowView{"x", "", "a"}));
}

TEST_F(AlignmentFile, EmptyNameReadsStandardInput)
{
    std::string path = Write(">in put\nAB\n>z\nC");
    // Redirects standard input for the whole process. Stopping here on failure keeps LoadFromFile
    // from waiting on the terminal or reading the runner's own input.
    ASSERT_NE(std::freopen(path.c_str(), "rb", stdin), nullptr);
    TAlignment a;
    a.LoadFromFile("");
    EXPECT_THAT(Rows(a), testing::ElementsAre(TRowView{"in", "put", "ab"}, TRowView{"z", "", "c"}));
    // A read failure after opening (standard input is a directory here) raises the
    // platform's error; rows already there stay.
    ASSERT_NE(std::freopen(FDir.string().c_str(), "rb", stdin), nullptr);
    try {
        a.LoadFromFile("");
        ADD_FAILURE() << "no error";
    } catch (const EInOutError& e) {
        EXPECT_EQ(e.Message(), "Is a directory");
    }
    EXPECT_EQ(a.Count(), 2);
    // Later tests in this process must not inherit a stream on the directory that TearDown
    // removes.
    ASSERT_NE(std::freopen("/dev/null", "rb", stdin), nullptr);
}

TEST_F(AlignmentFile, FuzzedBytesKeepTheInvariants)
{
    // Random bytes from a small alphabet rich in the characters that matter.
    const std::string alphabet = ">\n\r\x1a -aZ.\t\x01\xff";
    // The fixed seed repeats the same texts on each run with a given standard library. A length of
    // 0 can be drawn as well, which is the empty file.
    std::mt19937 rng(7);
    for (int round = 0; round < 200; ++round) {
        std::string text;
        int length = std::uniform_int_distribution<int>(0, 200)(rng);
        for (int i = 0; i < length; ++i)
            text += alphabet[std::uniform_int_distribution<std::size_t>(0, alphabet.size() - 1)(rng)];
        TAlignment a;
        a.LoadFromFile(Write(text));
        std::string kept = text.substr(0, text.find('\x1a'));
        std::size_t characters = 0;
        for (std::int32_t r = 0; r < a.Count(); ++r) {
            const TSequence& row = a.Rows(r);
            ASSERT_GT(row.Count(), 0);
            characters += static_cast<std::size_t>(row.Count());
            std::int32_t items = 0;
            for (std::int32_t i = 0; i < row.Count(); ++i) items += row.Items(i) != nullptr;
            ASSERT_EQ(items, row.NonGapCount());
            ASSERT_EQ(row.Text().find_first_not_of("-az"), std::string::npos);
        }
        // Every '-' and letter outside header lines ends up in some row.
        std::size_t expected = 0;
        // A second, much simpler model of the format. The header flag is decided on the first
        // character of a line and holds until the next '\n'; a lone CR changes nothing. For
        // ">a\nZ-" the 'a' is skipped while Z and '-' are counted, giving 2.
        bool header = false, lineStart = true;
        for (char c : kept) {
            if (lineStart) header = c == '>';
            lineStart = c == '\n';
            if (!header && (c == '-' || c == 'a' || c == 'Z')) ++expected;
        }
        ASSERT_EQ(characters, expected) << testing::PrintToString(text);
    }
}

TEST(AlignmentFileReal, RealAlignments)
{
    struct Case {
        const char* caseName;  // the golden case whose alignment it is
        const char* file;
        std::int32_t rows;
        std::int32_t length;  // every row of these files has the same length
        TRowView first, last;
        std::int32_t firstLetters, lastLetters;
    };
    // Figures counted in the files themselves (grep -c '^>', awk over the sequence lines).
    // clang-format off
    const std::vector<Case> cases{
        {"cytochrome_c_d1yeb", "cytc.fasta", 10, 109, {"d1yeb__.pdb", "", ""}, {"d1lfma_.pdb", "", ""},
         108, 103},
        {"hemoglobin_2hhb", "globins.fasta", 7, 164, {"HBB_HUMAN", "", ""}, {"LGB2_LUPLU", "", ""}, 146, 153},
        {"hiv_protease_hivp", "hivp_xray.fa", 425, 101, {"d1hhp__", "", ""}, {"d7upj_b", "", ""}, 99, 99},
        {"elastase_1ppg_insertion_codes", "three_pdb.fasta", 3, 229, {"1PPG", "", ""}, {"1FI8", "", ""},
         212, 220},
        {"ferredoxin_1a70", "uniref50.fa", 15, 157, {"FER_CAPAA", "Ferredoxin", ""},
         {"O80429_MAIZE", "Ferredoxin", ""}, 97, 140},
    };
    // clang-format on
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        TAlignment a;
        a.LoadFromFile(std::string(COLMARK_TEST_DATA) + "/cases/" + c.caseName + "/" + c.file);
        // Has to stop the test on a mismatch, because c.rows - 1 is used as an index below.
        ASSERT_EQ(a.Count(), c.rows);
        for (std::int32_t r = 0; r < a.Count(); ++r) ASSERT_EQ(a.Rows(r).Count(), c.length) << r;
        EXPECT_EQ(a.Width(), c.length);
        EXPECT_EQ(a.Rows(0).Name, c.first.Name);
        EXPECT_EQ(a.Rows(0).Description, c.first.Description);
        EXPECT_EQ(a.Rows(c.rows - 1).Name, c.last.Name);
        EXPECT_EQ(a.Rows(c.rows - 1).Description, c.last.Description);
        EXPECT_EQ(a.Rows(0).NonGapCount(), c.firstLetters);
        EXPECT_EQ(a.Rows(c.rows - 1).NonGapCount(), c.lastLetters);
    }
    TAlignment globins;
    globins.LoadFromFile(std::string(COLMARK_TEST_DATA) + "/cases/hemoglobin_2hhb/globins.fasta");
    // Both ends of the range are zero-based and included: 0 to 11 gives 12 characters, eight gaps
    // and four letters. The first letter is item 8 and so has Number 9.
    EXPECT_EQ(globins.Rows(0).TextRange(0, 11), "--------vhlt");
    EXPECT_EQ(globins.Rows(0).Items(8)->Number, 9);
    TAlignment uniref;
    uniref.LoadFromFile(std::string(COLMARK_TEST_DATA) + "/cases/ferredoxin_1a70/uniref50.fa");
    EXPECT_EQ(uniref.Rows(1).Description, "Ferredoxin, chloroplast precursor");
}
