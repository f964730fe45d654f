#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "Gzip.h"
#include "RunTool.h"
#include "TestSupport.h"
#include "alignment/uConservation.h"
#include "alignment/uNamedRowLoad.h"
#include "alignment/uSequences.h"

namespace {

namespace fs = std::filesystem;

std::string RandomFile(std::mt19937& rng)
{
    const auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    const char* const names[] = {"a", "b", "c", "", "a b"};
    std::string text;
    if (pick(5) == 0) text += "AC-\n";  // letters before the first header
    const int wrap = 1 + pick(13);      // letters a line; from 12 on a row is on one line
    for (int r = pick(7); r > 0; --r) {
        text += ">" + std::string(names[pick(5)]) + (pick(3) == 0 ? " some words\r\n" : "\n");
        const int width = pick(4) == 0 ? pick(14) : 12;
        std::string line;
        for (int c = 0; c < width; ++c) line += pick(3) == 0 ? '-' : "ACDacd*1 "[pick(pick(4) == 0 ? 9 : 6)];
        const bool crLf = pick(4) == 0;
        for (std::size_t at = 0; at < line.size(); at += static_cast<std::size_t>(wrap))
            text += line.substr(at, static_cast<std::size_t>(wrap)) + (crLf && pick(2) ? "\r\n" : "\n");
    }
    if (pick(10) == 0) text += std::string(1, '\x1a') + ">c\nACDEFG\n";
    return text;
}

// Random files (repeated and empty names, records without letters, rows of different
// lengths, CR line ends, text behind Ctrl-Z, lines of any length) against the whole load with
// gap-column removal: the wanted rows in file order, the same width, and the ruler last; and
// every row's letters, also where they are read in place from the mapped file.
TEST(LoadNamedRows, SameRowsAndWidthAsTheWholeLoad)
{
    const fs::path dir = MakeTempDir("named-rows");
    const std::string path = (dir / "aln.fa").string();
    std::mt19937 rng(14);
    int withGapColumns = 0, kept = 0;
    std::size_t inPlace = 0;
    for (int iter = 0; iter < 2000; ++iter) {
        std::ofstream(path, std::ios::binary) << RandomFile(rng);
        std::vector<std::string> wanted;
        for (const char* name : {"a", "b", "", "zz"})
            if (rng() % 2) wanted.push_back(name);
        const auto isWanted = [&](const std::string& name) {
            return std::find(wanted.begin(), wanted.end(), name) != wanted.end();
        };

        TAlignment whole;
        whole.LoadFromFile(path);
        const std::int32_t loadedWidth = whole.Width();
        whole.RemoveGapColumns();
        withGapColumns += whole.Width() < loadedWidth;
        TAlignment named;
        TEveryRow every;
        LoadNamedRows(named, path, {}, isWanted, &every);

        // Every row's letters as the whole load gives them, short rows filled with gaps (the case
        // of a letter does not matter to their readers).
        const auto upper = [](std::string text) {
            for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            return text;
        };
        const TRowLetters wholeRows = RowLettersOf(whole);
        ASSERT_EQ(every.Names.size(), static_cast<std::size_t>(wholeRows.Rows)) << iter;
        for (std::int32_t r = 0; r < wholeRows.Rows; ++r) {
            std::string letters;
            wholeRows.Fill(r, letters);
            ASSERT_EQ(every.Names[static_cast<std::size_t>(r)], whole.Rows(r).Name) << iter;
            ASSERT_EQ(upper(every.Letters.Text(static_cast<std::size_t>(r))), upper(letters))
                << iter << " row " << r;
            // The columns the record covers: as many as its row object has.
            ASSERT_EQ(every.Columns[static_cast<std::size_t>(r)], whole.Rows(r).Count())
                << iter << " row " << r;
        }

        inPlace += every.Letters.size() - every.Letters.Copies();
        std::vector<std::string> expected, got;
        for (std::int32_t r = 0; r < whole.Count(); ++r)
            if (isWanted(whole.Rows(r).Name)) {
                const TSequence& row = whole.Rows(r);
                expected.push_back(row.Name + "|" + row.Description + "|" + row.Text() + "|" +
                                   std::to_string(row.Capacity()));
            }
        ASSERT_GE(named.Count(), 1) << iter;
        for (std::int32_t r = 0; r + 1 < named.Count(); ++r) {
            const TSequence& row = named.Rows(r);
            got.push_back(row.Name + "|" + row.Description + "|" + row.Text() + "|" +
                          std::to_string(row.Capacity()));
        }
        ASSERT_EQ(got, expected) << iter;
        kept += static_cast<int>(got.size());

        ASSERT_EQ(named.Width(), whole.Width()) << iter;
        const TSequence& ruler = named.Rows(named.Count() - 1);
        ASSERT_EQ(ruler.Text(), std::string(static_cast<std::size_t>(whole.Width()), '.')) << iter;
        ASSERT_EQ(ruler.Name, "") << iter;
        for (std::int32_t k = 0; k < ruler.Count(); ++k) ASSERT_EQ(ruler.Items(k)->Number, k) << iter;

        std::vector<std::string> texts;
        for (std::int32_t r = 0; r < named.Count(); ++r) texts.push_back(named.Rows(r).Text());
        named.RemoveGapColumns();
        for (std::int32_t r = 0; r < named.Count(); ++r) ASSERT_EQ(named.Rows(r).Text(), texts[r]) << iter;
    }
    EXPECT_GT(withGapColumns, 200);
    EXPECT_GT(inPlace, 1000u);
    EXPECT_GT(kept, 2000);
    fs::remove_all(dir);
}

// Which rows are read in place from the mapped file, and which are copies: every row's letters
// are the whole load's either way.
TEST(LoadNamedRows, RowsInPlaceWhereTheirLettersStandAsTheyAre)
{
    const fs::path dir = MakeTempDir("rows-in-place");
    const std::string path = (dir / "aln.fa").string();
    const struct {
        const char* Layout;
        std::string Text;
        std::size_t InPlace;
        bool Gzipped = false;
    } cases[] = {
        {"one line each", ">a\nACDEFG\n>b\nAC-EFG\n", 2},
        {"lines of 4, the last shorter", ">a\nACDE\nFG\n>b\nAC-E\nFG\n", 2},
        {"lines of 2, every one full", ">a\nAC\nDE\nFG\n>b\nAC\n-E\nFG\n", 2},
        {"a last line longer than the first", ">a\nAC\nDEFG\n>b\nACDEFG\n", 1},
        {"a middle line of another length", ">a\nAC\nDEF\nG\n>b\nACDEFG\n", 1},
        {"rows in lines of different lengths", ">a\nACD\nEFG\n>b\nAC\nDE\nFG\n", 1},
        {"CR LF line ends", ">a\r\nACDEFG\r\n>b\nACDEFG\n", 1},
        {"a blank line within a row", ">a\nACD\n\nEFG\n>b\nACDEFG\n", 1},
        {"a character that is no letter", ">a\nACD*EFG\n>b\nACDEFG\n", 1},
        {"a short row", ">a\nACDE\n>b\nACDEFG\n", 1},
        {"a column of gaps only", ">a\nAC-EFG\n>b\nAC-EFG\n", 0},
        {"a gzipped file", ">a\nACDEFG\n>b\nAC-EFG\n", 0, true},
        {"Stockholm", "# STOCKHOLM 1.0\na ACDEFG\nb AC-EFG\n//\n", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Layout);
        std::ofstream(path, std::ios::binary) << (c.Gzipped ? Gzip(c.Text) : c.Text);
        TAlignment whole, named;
        whole.LoadFromFile(path);
        whole.RemoveGapColumns();
        TEveryRow every;
        LoadNamedRows(
            named, path, {}, [](const std::string&) { return false; }, &every);
        const TRowLetters rows = RowLettersOf(whole);
        ASSERT_EQ(every.Letters.size(), static_cast<std::size_t>(rows.Rows));
        const auto upper = [](std::string text) {  // the case of a letter does not matter
            for (char& ch : text) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
            return text;
        };
        for (std::int32_t r = 0; r < rows.Rows; ++r) {
            std::string letters;
            rows.Fill(r, letters);
            EXPECT_EQ(upper(every.Letters.Text(static_cast<std::size_t>(r))), upper(letters)) << "row " << r;
        }
        EXPECT_EQ(every.Letters.size() - every.Letters.Copies(), c.InPlace);
    }
    fs::remove_all(dir);
}

// Rows read in place are the file's as the run read it: a file written over in place since is
// refused when the rows are read again; another file put under its name changes nothing.
TEST(LoadNamedRows, RowsInPlaceOfAFileWrittenOverAreRefused)
{
    const fs::path dir = MakeTempDir("rows-changed");
    const std::string path = (dir / "aln.fa").string();
    const std::string text = ">a\nACDE\nFG\n>b\nAC-E\nFG\n";
    for (const bool inPlace : {false, true}) {
        SCOPED_TRACE(inPlace ? "written over in place" : "another file under the name");
        std::ofstream(path, std::ios::binary) << text;
        fs::last_write_time(path, fs::file_time_type::clock::now() - std::chrono::hours(1));
        TAlignment named;
        TEveryRow every;
        LoadNamedRows(
            named, path, {}, [](const std::string&) { return false; }, &every);
        ASSERT_EQ(every.Letters.Copies(), 0u);
        const std::vector<TColumnConservation> read = every.Conservation();
        if (inPlace) {
            std::fstream(path, std::ios::in | std::ios::out | std::ios::binary) << ">a\nWWWW";
        } else {
            std::ofstream(path + ".new", std::ios::binary) << ">a\nWWWW\nWW\n>b\nWW-W\nWW\n";
            fs::rename(path + ".new", path);
        }
        if (inPlace) {
            EXPECT_EQ(MessageOf([&] { every.Conservation(); }),
                      "'" + path + "' changed while colmark read it: its size or time of change differ");
        } else {
            EXPECT_EQ(every.Letters.Text(0), "ACDEFG");
            EXPECT_EQ(every.Conservation().front().Entropy, read.front().Entropy);
        }
    }
    fs::remove_all(dir);
}

// A file that cannot be read raises as LoadFromFile does.
TEST(LoadNamedRows, UnreadableFileRaisesLikeTheWholeLoad)
{
    const std::string missing = "/nonexistent-colmark-dir/aln.fa";
    TAlignment whole, named;
    EXPECT_EQ(MessageOf([&] { LoadNamedRows(named, missing, {}, [](const std::string&) { return true; }); }),
              MessageOf([&] { whole.LoadFromFile(missing); }));
}

}  // namespace

namespace {

// A file of rows of one width in layouts a mapped reading must tell apart: lines of one length
// or of several, CR LF ends on some lines, blank lines, blanks and dots, letters before the
// first header, blank lines before it, Ctrl-Z anywhere, no last line end.
std::string LayoutFile(std::mt19937& rng, std::size_t width)
{
    const auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    std::string text;
    for (int i = pick(4) == 0 ? pick(3) : 0; i > 0; --i) text += pick(2) ? "\n" : "  \n";
    const int rows = 1 + pick(8);
    const std::size_t wrap = 1 + static_cast<std::size_t>(pick(static_cast<int>(width) + 2));
    for (int r = 0; r < rows; ++r) {
        if (r > 0 || pick(5) != 0) text += ">r" + std::to_string(r) + (pick(4) == 0 ? "\r\n" : "\n");
        std::string letters;
        for (std::size_t c = 0; c < width; ++c) letters += "ACDEFGHIKLMNPQRSTVWYacd-"[pick(24)];
        const std::size_t rowWrap =
            pick(6) == 0 ? 1 + static_cast<std::size_t>(pick(static_cast<int>(width) + 2)) : wrap;
        for (std::size_t at = 0; at < letters.size();) {
            std::size_t n = std::min(rowWrap, letters.size() - at);
            if (pick(15) == 0) n = std::min(n + 1, letters.size() - at);
            text += letters.substr(at, n);
            at += n;
            const int odd = pick(40);
            if (odd == 0) text += ' ';
            if (odd == 1) text += '.';
            if (odd == 2) text += '*';
            if (at < letters.size() || r + 1 < rows || pick(3)) text += pick(12) == 0 ? "\r\n" : "\n";
            if (pick(30) == 0) text += pick(2) ? "\n" : "\r\n";
        }
    }
    if (pick(15) == 0) text.insert(static_cast<std::size_t>(pick(static_cast<int>(text.size()))), 1, '\x1a');
    return text;
}

}  // namespace

// The mapped reading against the streamed one (the same text gzipped): the same letters byte
// for byte, and the same column scores bit for bit.
TEST(LoadNamedRows, MappedRowsEqualStreamedRowsInEveryLayout)
{
    const fs::path dir = MakeTempDir("mapped-layouts");
    const std::string plain = (dir / "aln.fa").string(), packed = (dir / "aln.fa.gz").string();
    std::mt19937 rng(7);
    std::size_t inPlace = 0, rows = 0;
    for (int iter = 0; iter < 3000; ++iter) {
        const std::string text = LayoutFile(rng, 1 + rng() % 40);
        std::ofstream(plain, std::ios::binary) << text;
        std::ofstream(packed, std::ios::binary) << Gzip(text);
        TAlignmentReadOptions options;
        options.DotIsGap = rng() % 4 == 0;
        TAlignment a, b;
        TEveryRow mapped, streamed;
        const auto none = [](const std::string&) { return false; };
        LoadNamedRows(a, plain, options, none, &mapped);
        LoadNamedRows(b, packed, options, none, &streamed);
        ASSERT_EQ(mapped.Letters.size(), streamed.Letters.size()) << iter;
        ASSERT_EQ(streamed.Letters.Copies(), streamed.Letters.size()) << iter;
        inPlace += mapped.Letters.size() - mapped.Letters.Copies();
        rows += mapped.Letters.size();
        for (std::size_t r = 0; r < mapped.Letters.size(); ++r)
            ASSERT_EQ(mapped.Letters.Text(r), streamed.Letters.Text(r)) << iter << " row " << r << "\n"
                                                                        << text;
        ASSERT_EQ(mapped.Columns, streamed.Columns) << iter;
        const TRowLetters m = RowLettersOf(mapped.Letters), s = RowLettersOf(streamed.Letters);
        ASSERT_EQ(static_cast<bool>(m.Place), static_cast<bool>(s.Place)) << iter;
        if (!m.Place) continue;
        const std::vector<TColumnConservation> x = ColumnConservation(m), y = ColumnConservation(s);
        ASSERT_EQ(x.size(), y.size());
        for (std::size_t c = 0; c < x.size(); ++c) {
            ASSERT_EQ(x[c].Entropy, y[c].Entropy) << iter;
            ASSERT_EQ(x[c].Jsd, y[c].Jsd) << iter;
            ASSERT_EQ(x[c].JsdW3, y[c].JsdW3) << iter;
            ASSERT_EQ(x[c].GapFraction, y[c].GapFraction) << iter;
        }
    }
    EXPECT_GT(inPlace, rows / 3);
    fs::remove_all(dir);
}
