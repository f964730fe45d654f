/*
 * Checks that FASTA, Stockholm and Clustal texts lead to the same kind of rows, that the format is
 * recognised from the content alone, and that malformed or overlong input is refused with an exact
 * message. Most tests go through Read, which feeds a string to TAlignmentTextReader in pieces,
 * calls Finish and copies the rows out; ErrorOf wraps it to catch the format error. Tests on
 * stored data use LoadFromFile or pass the file's text to Read. Piece size is varied in several
 * tests, because it must not influence the result.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "RunTool.h"
#include "alignment/uAlignmentFile.h"
#include "alignment/uSequences.h"

namespace {

namespace fs = std::filesystem;

// Leaves out the description, so a FASTA row that has one can still equal the Stockholm or Clustal
// row of the same name.
struct TRow {
    std::string Name, Text;
    bool operator==(const TRow&) const = default;
};

void PrintTo(const TRow& r, std::ostream* os)
{
    *os << "{" << testing::PrintToString(r.Name) << ", " << testing::PrintToString(r.Text) << "}";
}

std::vector<TRow> Rows(const TAlignment& a)
{
    std::vector<TRow> rows;
    for (std::int32_t i = 0; i < a.Count(); ++i) rows.push_back({a.Rows(i).Name, a.Rows(i).Text()});
    return rows;
}

std::string DataPath(const std::string& name)
{
    return std::string(COLMARK_TEST_DATA) + "/" + name;
}

// A file that cannot be opened gives an empty string and no error, which then shows up as missing
// rows in the comparison of the caller.
std::string ReadText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Reads Text through the in-memory reader, in pieces of Piece characters (0: whole).
std::vector<TRow> Read(const std::string& text, std::size_t piece = 0, TAlignmentReadOptions options = {},
                       TAlignmentFormat* format = nullptr)
{
    TAlignment a;
    TAlignmentTextReader reader(a, options, "alignment file 'x'");
    // A step of 0 would never advance the loop. One more than the length is nonzero even for an
    // empty text and makes a single Feed carry everything.
    if (piece == 0) piece = text.size() + 1;
    for (std::size_t at = 0; at < text.size(); at += piece)
        reader.Feed(text.data() + at, std::min(piece, text.size() - at));
    reader.Finish();
    if (format) *format = reader.Format();
    return Rows(a);
}

// The message of the format error that reading Text raises.
std::string ErrorOf(const std::string& text)
{
    try {
        Read(text);
    } catch (const EAlignmentFormatError& e) {
        return e.Message();
    }
    return "no error";
}

// The content shared by pfam_seed.sto and clustalw.aln. Each row has 40 columns, and the range in
// the name agrees with the letters: 3-40 is 38 residues, and the first row has 38 letters and two
// gaps.
const std::vector<TRow> PfamSeedRows{{"HBB_HUMAN/3-40", "ltpeeksavtalwgkvn--vdevggealgrllvvypwtqr"},
                                     {"HBA_HUMAN/2-37", "lspadktnvkaawgkvg--ahageygaealermflsfp--"},
                                     {"MYG_PHYCA/3-42", "lsegewqlvlhvwakveadvaghgqdilirlfkshpetle"}};

}  // namespace

TEST(AlignmentFormats, FoundFromTheFirstLineWithText)
{
    struct Case {
        const char* firstLines;
        TAlignmentFormat format;
    };
    // Blank lines and a UTF-8 byte order mark in front do not hide the marker, but any other text
    // does: "ACDEF" on the first line settles on FASTA although a Stockholm line follows. The
    // space in "# STOCKHOLM" is required, and FASTA is the answer when nothing matches, even for
    // an empty text.
    const std::vector<Case> cases{
        {"# STOCKHOLM 1.0\n", TAlignmentFormat::Stockholm},
        {"\n  \r\n# STOCKHOLM 1.0\r\n", TAlignmentFormat::Stockholm},
        {"\xEF\xBB\xBF# STOCKHOLM 1.0\n", TAlignmentFormat::Stockholm},
        {"CLUSTAL 2.1 multiple sequence alignment\n", TAlignmentFormat::Clustal},
        {"CLUSTAL W (1.83) multiple sequence alignment\n", TAlignmentFormat::Clustal},
        {"CLUSTAL O(1.2.4) multiple sequence alignment\n", TAlignmentFormat::Clustal},
        {"CLUSTAL format alignment by MAFFT FFT-NS-i (v7.490)\n", TAlignmentFormat::Clustal},
        {"MUSCLE (3.8) multiple sequence alignment\n", TAlignmentFormat::Clustal},
        {"PROBCONS version 1.12 multiple sequence alignment\n", TAlignmentFormat::Clustal},
        {"Kalign (2.0) alignment in ClustalW format\n", TAlignmentFormat::Clustal},
        {">x STOCKHOLM\n", TAlignmentFormat::Fasta},
        {"ACDEF\n# STOCKHOLM 1.0\n", TAlignmentFormat::Fasta},  // a record without a header first
        {"#STOCKHOLM\n", TAlignmentFormat::Fasta},
        {"\x1a# STOCKHOLM 1.0\n", TAlignmentFormat::Fasta},  // the text ended before it
        {"", TAlignmentFormat::Fasta},
    };
    for (const auto& c : cases) {
        const std::string text = c.firstLines;
        // Pieces of 1 cut the three-byte mark and the header words apart, pieces of 3 deliver the
        // mark exactly, and the last size feeds all at once.
        for (std::size_t piece : {std::size_t{1}, std::size_t{3}, text.size() + 1}) {
            TAlignment a;
            TAlignmentTextReader reader(a);
            for (std::size_t at = 0; at < text.size(); at += piece)
                reader.Feed(text.data() + at, std::min(piece, text.size() - at));
            try {
                // Only Finish may throw here. The Stockholm cases lack the closing '//', yet
                // Format still has to answer after the exception, so the check stands behind the
                // catch.
                reader.Finish();
            } catch (const EAlignmentFormatError&) {
                // a Stockholm text without its end
            }
            EXPECT_EQ(reader.Format(), c.format) << testing::PrintToString(text) << " pieces of " << piece;
        }
    }
}

TEST(AlignmentFormats, PfamShapedStockholm)
{
    TAlignment a;
    a.LoadFromFile(DataPath("formats/pfam_seed.sto"));
    EXPECT_EQ(Rows(a), PfamSeedRows);
    // Numbers count the columns of the file row, gaps included, as for FASTA.
    EXPECT_EQ(a.Rows(0).Items(19)->Number, 20);
    EXPECT_EQ(a.Rows(0).Description, "");
}

TEST(AlignmentFormats, ClustalWithConservationLinesAndResidueCounts)
{
    const std::string text = ReadText(DataPath("formats/clustalw.aln"));
    EXPECT_EQ(Read(text), PfamSeedRows);
    // The same body under the headers of the other programs that write this layout, and without
    // residue counts, as MUSCLE and MAFFT write it.
    std::string body = text.substr(text.find('\n'));
    // Collects the body with the last field of each row line removed. The loop steps from one '\n'
    // to the next, so the file has to end with a line end.
    std::string noCounts;
    for (std::size_t at = 0; at < body.size();) {
        std::size_t end = body.find('\n', at);
        std::string line = body.substr(at, end - at);
        std::size_t blank = line.find_last_of(' ');
        // Cuts at the last blank only if it lies beyond the blanks right after the name: in "a AC
        // 2" the first blank is at 1 and the last at 4, which leaves "a AC", while in "a AC" both
        // are at 1 and the line stays. Conservation lines start with a blank and are kept whole.
        if (!line.empty() && line[0] != ' ' && blank != std::string::npos && blank > line.find(' ') + 1)
            line.erase(blank);
        noCounts += line + "\n";
        at = end + 1;
    }
    // If the counts were set off by tabs, nothing would be cut and the second check below would
    // merely repeat the first.
    ASSERT_NE(noCounts, body);
    for (const char* header :
         {"MUSCLE (3.8) multiple sequence alignment", "CLUSTAL format alignment by MAFFT FFT-NS-i (v7.490)",
          "CLUSTAL O(1.2.4) multiple sequence alignment"}) {
        // The body starts with the '\n' that ended the original header line, so a header without a
        // line end can be put straight in front.
        EXPECT_EQ(Read(header + body), PfamSeedRows) << header;
        EXPECT_EQ(Read(header + noCounts), PfamSeedRows) << header;
    }
}

TEST(AlignmentFormats, SameRowsAsTheFastaOfTheSameAlignment)
{
    // Converted once from the FASTA files of the golden cases (tests/data/formats/convert.py).
    const std::vector<std::pair<std::string, std::string>> pairs{
        {"cases/hemoglobin_2hhb/globins.fasta", "formats/globins.sto"},
        {"cases/hemoglobin_2hhb/globins.fasta", "formats/globins.aln"},
        {"cases/hiv_protease_hivp/hivp_xray.fa", "formats/hivp_xray.sto"},
        {"cases/hiv_protease_hivp/hivp_xray.fa", "formats/hivp_xray.aln"},
    };
    for (const auto& [fasta, other] : pairs) {
        SCOPED_TRACE(other);
        TAlignment expected, got;
        expected.LoadFromFile(DataPath(fasta));
        got.LoadFromFile(DataPath(other));
        // Two empty alignments would compare equal and prove nothing.
        ASSERT_GT(got.Count(), 0);
        EXPECT_EQ(Rows(got), Rows(expected));
        for (std::int32_t r = 0; r < got.Count(); ++r) {
            ASSERT_EQ(got.Rows(r).NonGapCount(), expected.Rows(r).NonGapCount());
            for (std::int32_t p = 0; p < got.Rows(r).Count(); ++p) {
                // Gap columns have no item to take a Number from. Comparing the others shows that
                // numbering runs on across blocks: it does not restart where a new block begins.
                if (got.Rows(r).Items(p)) {
                    ASSERT_EQ(got.Rows(r).Items(p)->Number, expected.Rows(r).Items(p)->Number);
                }
            }
        }
    }
}

TEST(AlignmentFormats, PiecesOfEverySizeGiveTheSameRows)
{
    for (const char* file : {"formats/pfam_seed.sto", "formats/clustalw.aln"}) {
        const std::string text = ReadText(DataPath(file));
        for (std::size_t piece = 1; piece <= 70; ++piece) ASSERT_EQ(Read(text, piece), PfamSeedRows) << piece;
    }
}

TEST(AlignmentFormats, LineRules)
{
    struct Case {
        const char* what;
        std::string text;
        std::vector<TRow> rows;
    };
    // Blocks are joined by row name, and the order is that of the first block: b has "D." and then
    // "-E", giving "d--e" after a, although the second block lists b first. In these two formats
    // '.' is a gap, so a row of ".." stays as "--". The Clustal counts run on over the blocks, as
    // in "a AC 2" followed by "a E 3", and do not enter the text.
    const std::vector<Case> cases{
        {"Stockholm blocks in another order",
         "# STOCKHOLM 1.0\n\na AC\nb D.\n\nb -E\n#=GC x ..\na FG\n//\n",
         {{"a", "acfg"}, {"b", "d--e"}}},
        {"Stockholm CR LF, indented lines, blanks at the end, no final line end",
         "# STOCKHOLM 1.0\r\n  a\tAC  \r\n #=GS a DE x\r\nb  -D\r\n\r\n//",
         {{"a", "ac"}, {"b", "-d"}}},
        {"Stockholm blank lines after the end", "# STOCKHOLM 1.0\na A\n//\n\n \n", {{"a", "a"}}},
        {"Stockholm Ctrl-Z after the end", "# STOCKHOLM 1.0\na A\n//\n\x1a# STOCKHOLM 1.0\n", {{"a", "a"}}},
        {"Stockholm rows of gaps only stay", "# STOCKHOLM 1.0\na ..\nb AC\n//\n", {{"a", "--"}, {"b", "ac"}}},
        {"Stockholm empty alignment", "# STOCKHOLM 1.0\n#=GF ID x\n//\n", {}},
        {"Clustal without blank lines after the header",
         "CLUSTAL W\na AC\nb -D\n",
         {{"a", "ac"}, {"b", "-d"}}},
        {"Clustal all-blank conservation line ends the block",
         "CLUSTAL\n\na AC 2\nb -D 1\n     \n\na E 3\nb F 2\n   :\n",
         {{"a", "ace"}, {"b", "-df"}}},
        {"Clustal tab before the count, CR LF", "CLUSTAL\r\n\r\na\tAC\t2\r\n\r\n", {{"a", "ac"}}},
        {"Clustal header only", "CLUSTAL 2.1 multiple sequence alignment\n\n\n", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(Read(c.text), c.rows) << c.what;
}

TEST(AlignmentFormats, MalformedFilesNameTheFileTheLineAndTheCause)
{
    const std::string sto = "# STOCKHOLM 1.0\n";
    const std::string aln = "CLUSTAL 2.1 multiple sequence alignment\n\n";
    struct Case {
        std::string text, message;
    };
    const std::vector<Case> cases{
        {sto + "a AC\nb DE\n\na FG\n//\n",
         "alignment file 'x': block 2 (lines 5-5) has no line for row 'b'; every block must name the same "
         "rows"},
        {sto + "a AC\n\na FG\nc HI\n//\n",
         "alignment file 'x', line 5: block 2 has a line for row 'c', which the first block does not have; "
         "every "
         "block must name the same rows"},
        {sto + "a AC\nb DEF\n//\n",
         "alignment file 'x', line 3: row 'b' has 3 columns in this block, the block's first line (line 2) "
         "has 2; "
         "the lines of a block must be equally long"},
        {sto + "a AC\na DE\n//\n", "alignment file 'x', line 3: row 'a' appears twice in the first block"},
        {sto + "a AC\nb DE\n\na FG\na HI\n//\n",
         "alignment file 'x', line 6: row 'a' appears twice in block 2"},
        {sto + "a AC\nb DE\n", "alignment file 'x': no closing '//' line; the file may be cut short"},
        {sto, "alignment file 'x': no closing '//' line; the file may be cut short"},
        {sto + "a AC\n//\n# STOCKHOLM 1.0\n",
         "alignment file 'x', line 4: text after the closing '//'; a file must hold a single alignment"},
        {sto + "a AC\nb\n//\n", "alignment file 'x', line 3: row 'b' has no sequence on this line"},
        {sto + "a AC DE\n//\n",
         "alignment file 'x', line 2: more than a name and a sequence on the line of row 'a'"},
        {sto + "a A*C\n//\n",
         "alignment file 'x', line 2: '*' in the sequence of row 'a'; a sequence holds letters, and '-' or "
         "'.' for "
         "gaps"},
        {aln + "a AC\nb D\n",
         "alignment file 'x', line 4: row 'b' has 1 columns in this block, the block's first line (line 3) "
         "has 2; "
         "the lines of a block must be equally long"},
        {aln + "a AC 2\nb DE 2\n\na F 3\n",
         "alignment file 'x': block 2 (lines 6-6) has no line for row 'b'; every block must name the same "
         "rows"},
        {aln + "a AC\n  AC\n",
         "alignment file 'x', line 4: an indented line that is not a conservation line ('*', ':' and '.' "
         "only)"},
        {aln + "a AC x\n",
         "alignment file 'x', line 3: more than a name, a sequence and a residue count on the line of row "
         "'a'"},
        {aln + "a A\xff\n",
         "alignment file 'x', line 3: the character of code 255 in the sequence of row 'a'; a sequence holds "
         "letters, "
         "and '-' or '.' for gaps"},
    };
    for (const auto& c : cases) EXPECT_EQ(ErrorOf(c.text), c.message) << testing::PrintToString(c.text);
}

TEST(AlignmentFormats, AMalformedFileAddsNoRows)
{
    fs::path dir = MakeTempDir("formats");
    std::string path = (dir / "cut.sto").string();
    std::ofstream(path, std::ios::binary) << "# STOCKHOLM 1.0\na AC\nb DE\n";
    TAlignment a;
    a.LoadFromFile(DataPath("formats/pfam_seed.sto"));
    try {
        // Both rows of this file are well formed and only the end marker is absent, so the rows
        // must be held back until the text is known to be complete.
        a.LoadFromFile(path);
        ADD_FAILURE() << "no error";
    } catch (const EAlignmentFormatError& e) {
        EXPECT_EQ(e.Message(),
                  "alignment file '" + path + "': no closing '//' line; the file may be cut short");
    }
    EXPECT_EQ(Rows(a), PfamSeedRows);
    // Reached even when a check above has failed, as EXPECT and ADD_FAILURE do not leave the test.
    fs::remove_all(dir);
}

TEST(AlignmentFormats, DotIsGapReadsDotsInFastaAsGaps)
{
    const std::string a2m = ">x\nAC..De\n>y\n-C.aD.\n";
    TAlignmentReadOptions dots;
    dots.DotIsGap = true;
    // With the option "AC..De" keeps its six columns as "ac--de"; without it the dots are dropped
    // like any other foreign character and four columns remain.
    EXPECT_EQ(Read(a2m, 0, dots), (std::vector<TRow>{{"x", "ac--de"}, {"y", "-c-ad-"}}));
    EXPECT_EQ(Read(a2m), (std::vector<TRow>{{"x", "acde"}, {"y", "-cad"}}));
    // Elsewhere the option changes nothing: headers keep their dots, other characters still drop.
    EXPECT_EQ(Read(">x.1 a.b\nA. 1*\n", 0, dots), (std::vector<TRow>{{"x.1", "a-"}}));
}

TEST(AlignmentFormats, BlankLinesBeforeTheFirstTextChangeNothingButLineNumbers)
{
    const std::string sto = "# STOCKHOLM 1.0\n";
    const std::string rows = "a AC\nb DE\n";
    const std::vector<TRow> ab{{"a", "ac"}, {"b", "de"}};
    struct Body {
        std::string text;
        std::vector<TRow> rows;
        TAlignmentFormat format;
    };
    const std::vector<Body> bodies{
        {">a\nAC\n>b\nDE\n", ab, TAlignmentFormat::Fasta},
        {"AC\n>b\nDE", {{"", "ac"}, {"b", "de"}}, TAlignmentFormat::Fasta},
        {sto + rows + "//\n", ab, TAlignmentFormat::Stockholm},
        {"\xEF\xBB\xBF" + sto + rows + "//\n", ab, TAlignmentFormat::Stockholm},
        {"CLUSTAL W (1.83) multiple sequence alignment\n\n" + rows, ab, TAlignmentFormat::Clustal},
        {"MUSCLE (3.8) multiple sequence alignment\r\n" + rows, ab, TAlignmentFormat::Clustal},
    };
    struct Prefix {
        std::string text;
        int lines;
    };
    // The lines member is the number of '\n' in the prefix and shifts every expected line number.
    // The last prefix holds 270001 characters, so its blanks span several pieces even at 65536
    // characters each.
    const std::vector<Prefix> prefixes{
        {"", 0},
        {"\n", 1},
        {"\r\n \t\r\n\n", 3},
        {std::string("\0\x1f \x7f\n", 5), 1},  // DEL is no blank: a first line of text
        {std::string(200000, ' ') + "\n" + std::string(70000, '\n'), 70001},
    };
    for (const auto& prefix : prefixes) {
        for (const auto& body : bodies) {
            for (std::size_t piece : {std::size_t{1}, std::size_t{5}, std::size_t{1} << 16, std::size_t{0}}) {
                const std::string text = prefix.text + body.text;
                // Single characters are fed only for short texts to keep the run time down; pieces
                // of 5 still split the long ones.
                if (piece == 1 && text.size() > 1000) continue;
                TAlignmentFormat format;
                const auto read = Read(text, piece, {}, &format);
                // DEL makes the prefix itself the first line of text, so whatever the body is, the
                // whole is read as FASTA and the body's own rows no longer apply.
                if (prefix.text.find('\x7f') != std::string::npos) {
                    EXPECT_EQ(format, TAlignmentFormat::Fasta);
                    continue;
                }
                EXPECT_EQ(read, body.rows)
                    << prefix.lines << " " << testing::PrintToString(body.text) << piece;
                EXPECT_EQ(format, body.format) << prefix.lines << " " << testing::PrintToString(body.text);
            }
        }
        // Line numbers count the blank lines, and blanks in front of the first text stay blanks.
        for (const char* indent : {"", " \t"}) {
            // Turns a line number of the text without prefix into the one expected with it: after
            // three blank lines, line(3) gives "6".
            const auto line = [&](int n) { return std::to_string(n + prefix.lines); };
            EXPECT_EQ(ErrorOf(prefix.text + indent + sto + "a AC\nb DEF\n//\n"),
                      prefix.text.find('\x7f') != std::string::npos
                          ? "no error"
                          : "alignment file 'x', line " + line(3) +
                                ": row 'b' has 3 columns in this block, the block's first line (line " +
                                line(2) + ") has 2; the lines of a block must be equally long")
                << prefix.lines << testing::PrintToString(indent);
        }
        // The '>' is dropped as a foreign character and the 'a' after it counts as sequence, so
        // "a" and "AC" join to "aac" in a row without a name.
        EXPECT_EQ(Read(prefix.text + "  >a\nAC\n").back(),
                  (TRow{"", "aac"}));  // an indented '>' is no header
    }
}

TEST(AlignmentFormats, ARowPastMaxColumnsEndsTheReading)
{
    TAlignmentReadOptions four;
    four.MaxColumns = 4;
    const std::string sto = "# STOCKHOLM 1.0\n";
    const std::string aln = "CLUSTAL W (1.83) multiple sequence alignment\n\n";
    const std::string past = "columns, the most an alignment may have (reading stopped at column 5)";
    struct Case {
        std::string text, error;  // error empty: read
    };
    // Exactly four columns pass, gaps included; the fifth ends the reading. What counts depends on
    // the format: "AC.D.E" fits in FASTA, where dots are dropped, but "AC" plus "D.E" is five
    // columns in Clustal, where the dot is a gap. The last two cases exceed the line limit of
    // 1048580 characters with a header and an annotation line, which have no columns to count.
    const std::vector<Case> cases{
        {">a\nAC\nD-\n>b\nACDE\n", ""},
        {">a\nAC\nD-\nE\n>b\nACDE\n", "alignment file 'x': row 'a' has more than 4 " + past},
        {">a\nACDE\n>b\nAC.D.E\n", ""},
        {">\nACDEF\n", "alignment file 'x': row '' has more than 4 " + past},
        {"AC\nDEF\n", "alignment file 'x': the text before the first '>' line has more than 4 " + past},
        {sto + "a AC\nb AC\n\na DE\nb DE\n//\n", ""},
        {sto + "a AC\nb AC\n\na DEF\nb DEF\n//\n",
         "alignment file 'x', line 5: row 'a' has more than 4 " + past},
        {sto + "a ACDEF\nb ACDEF\n//\n", "alignment file 'x', line 2: row 'a' has more than 4 " + past},
        {aln + "a AC\nb AC\n\na DE\nb DE\n", ""},
        {aln + "a AC 2\nb AC 2\n\na D.E 4\nb DEF 5\n",
         "alignment file 'x', line 6: row 'a' has more than 4 " + past},
        // Lines other than rows are bounded too, by what a row line of that width could need.
        {std::string(">").append(MaxLineLength(4) + 1, 'n') + "\nA\n",
         "alignment file 'x': a line runs on past 1048580 characters, more than a row of at most 4 columns "
         "with its name needs (reading stopped there)"},
        {sto + "#=GF CC " + std::string(MaxLineLength(4), 'c') + "\n//\n",
         "alignment file 'x', line 2: a line runs on past 1048580 characters, more than a row of at most 4 "
         "columns with its name needs (reading stopped there)"},
    };
    for (const auto& c : cases) {
        std::string error = "no error";
        try {
            Read(c.text, 0, four);
        } catch (const EAlignmentTooWide& e) {
            error = e.Message();
        }
        // Only the start of the text is printed, since two of the cases are over a million
        // characters long.
        EXPECT_EQ(error, c.error.empty() ? "no error" : c.error)
            << testing::PrintToString(c.text.substr(0, 40));
    }
}

TEST(AlignmentFormats, AnEndlessLineIsNeverHeldWhole)
{
    // Pieces of a row line that never ends: the reading stops within a few of them past the
    // limit (and the most the format detector holds), however much more would come.
    TAlignmentReadOptions options;
    options.MaxColumns = 1000;
    const std::string piece(1 << 16, 'A');
    // The division rounds down, and the 2 added leaves room for the remainder and the short start
    // text.
    const auto bound = (TAlignmentFormatDetector::FirstLineLimit + MaxLineLength(1000)) / piece.size() + 2;
    // Each start puts the endless line in another place: FASTA sequence, a first line whose format
    // is still open, the same after blanks, a FASTA header, a Stockholm row and a Clustal row.
    for (const std::string& start : {std::string(">a\n"), std::string(), std::string("  "), std::string(">"),
                                     std::string("# STOCKHOLM 1.0\na "), std::string("CLUSTAL\n\na ")}) {
        TAlignment a;
        TAlignmentTextReader reader(a, options, "alignment file 'x'");
        std::size_t fed = 0;
        try {
            reader.Feed(start.data(), start.size());
            // The counter lives outside the try block and rises only after a Feed that returned,
            // so it tells how many pieces were accepted before the exception. The cap of 1024
            // pieces, 64 MiB, ends the loop even if no limit takes effect.
            for (; fed < 1024; ++fed) reader.Feed(piece.data(), piece.size());
        } catch (const EAlignmentTooWide&) {
        }
        EXPECT_LE(fed, bound) << testing::PrintToString(start);
    }
    // Within the limit, a first line longer than the detector holds is read whole.
    const std::string letters(3 * TAlignmentFormatDetector::FirstLineLimit, 'a');
    // Set to the exact length of the row, so it just fits and a single column more would be
    // refused.
    options.MaxColumns = std::ssize(letters);
    EXPECT_EQ(Read(letters + "\n>b\nC", 1 << 16, options), (std::vector<TRow>{{"", letters}, {"b", "c"}}));
}
