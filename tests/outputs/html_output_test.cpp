#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "Gzip.h"
#include "RunTool.h"
#include "TestSupport.h"
#include "alignment/uNamedRowLoad.h"
#include "outputs/uHtmlOutput.h"
#include "outputs/uPageRows.h"
#include "outputs/uPageStructure.h"
#include "outputs/uWebAssets.h"
#include "platform/FileIO.h"
#include "structure/uPDBStructure.h"

namespace {

std::size_t Count(const std::string& text, const std::string& part)
{
    std::size_t n = 0;
    for (std::size_t pos = text.find(part); pos != std::string::npos; pos = text.find(part, pos + 1)) ++n;
    return n;
}

// The page's unpacking of what it carries packed: base64, then gunzip.
std::string Unpack(const std::string& base64)
{
    std::string packed;
    std::uint32_t bits = 0;
    int count = 0;
    for (char c : base64) {
        const char* digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        const char* at = c ? std::strchr(digits, c) : nullptr;
        if (!at) continue;  // '=' padding
        bits = bits << 6 | static_cast<std::uint32_t>(at - digits);
        if ((count += 6) >= 8) packed += static_cast<char>(bits >> (count -= 8) & 0xFF);
    }
    return GunzipBytes(packed);
}

// The unpacked text of the page's packed string after "key":.
std::string UnpackedField(const std::string& page, const std::string& key)
{
    const std::size_t at = page.find("\"" + key + "\":\"");
    if (at == std::string::npos) return "(no " + key + ")";
    const std::size_t from = at + key.size() + 4;
    return Unpack(page.substr(from, page.find('"', from) - from));
}

// Feeds one run with a finished and a failed part to the page output.
void FeedRun(THtmlOutput& page, const TProtein& protein, const std::string& label)
{
    TRunInfo run;
    run.ColumnCount = 3;
    run.UnionName = "align";
    run.PdbFileName = "x</script>.pdb";
    run.Protein = &protein;
    page.RunStarted(run);

    TPartInfo part;
    part.Index = 0;
    part.Label = label;
    part.RowName = label;
    part.ChainId = "A";
    page.PartStarted(part);
    part.FoundChainId = "A";
    part.FoundModelNumber = protein.Count() ? protein.Models(0)->ModelNumber : 0;
    part.FoundModelPosition = protein.Count() ? 1 : 0;
    TPlacedResidue residue;
    residue.Column = 2;
    residue.ResidueName = "GLY";
    residue.ResidueNumber = 43;
    residue.InsertionCode = 'A';
    residue.Letter = 'G';
    residue.RowLetter = 'G';
    residue.Identical = true;
    page.ResiduePlaced(part, residue);
    page.ResidueMarked(part, residue);
    TPartSummary summary;
    summary.ChainResidues = summary.Placed = summary.Identical = 1;
    summary.FirstColumn = summary.LastColumn = 2;
    summary.RowText = "-G-";
    summary.StructureText = "-G-";
    summary.ColumnOfPosition = {1, 2, 3};
    page.PartFinished(part, summary);

    TPartInfo failed;
    failed.Index = 1;
    failed.Label = "B<!--";
    page.PartStarted(failed);
    page.PartFailed(failed, {TFailureKind::NoRow, "no alignment row named 'B<!--'"});
}

TEST(HtmlOutput, JsonStringsAreSafeInsideAScriptElement)
{
    const struct {
        std::string Text, Json;
    } cases[] = {
        {"plain", "\"plain\""},
        {"a\"b\\c", "\"a\\\"b\\\\c\""},
        {"</script><!--", "\"\\u003c/script\\u003e\\u003c!--\""},
        {"R&D", "\"R\\u0026D\""},
        {std::string("\x01\n\r\t", 4), "\"\\u0001\\n\\r\\t\""},
        {"a\xE2\x80\xA8"
         "b\xE2\x80\xA9",
         "\"a\\u2028b\\u2029\""},
        {"\xC3\xA9", "\"\xC3\xA9\""},
    };
    for (const auto& c : cases) EXPECT_EQ(JsonString(c.Text), c.Json) << c.Text;
}

// Hostile names and structure text cannot end the page's script elements early, and the page
// carries the structure, the residues and the failure.
TEST(HtmlOutput, PageKeepsItsScriptElementsWhateverTheInputsHold)
{
    TProtein protein("");
    protein.LoadFromText(
        "REMARK   1 </script><script>alert(1)</script> \xE9t\xE9\n"
        "ATOM      1  CA  GLY A  43A     11.104   6.134  -6.504  1.00  0.00           C\n"
        "END\n");
    THtmlOutput page("unused.html");
    FeedRun(page, protein, "</script><script>alert(2)//");
    const std::string text = page.PageText();

    EXPECT_EQ(Count(text, "<script"), 3u);
    EXPECT_EQ(Count(text, "</script"), 3u);
    EXPECT_EQ(Count(text, "<!--"), 0u);
    EXPECT_EQ(Count(text, "@DATA@") + Count(text, "@LIBRARY@") + Count(text, "@SCRIPT@"), 0u);
    EXPECT_NE(text.find("<title>colmark: x&lt;/script&gt;.pdb</title>"), std::string::npos);
    // The structure travels packed, unchanged but for the bytes outside ASCII, which become '?'.
    EXPECT_EQ(UnpackedField(text, "packedStructure"),
              "REMARK   1 </script><script>alert(1)</script> ?t?\n"
              "ATOM      1  CA  GLY A  43A     11.104   6.134  -6.504  1.00  0.00           C\nEND\n");
    EXPECT_EQ(Count(text, "11.104"), 0u) << "the structure is carried packed only";
    EXPECT_NE(text.find("[2,\"GLY\",43,\"A\",\"G\",\"G\",1]"), std::string::npos);
    EXPECT_NE(text.find("\"modelIndex\":0"), std::string::npos);
    EXPECT_NE(text.find("\"ok\":false,\"failure\":\"no alignment row named 'B\\u003c!--'\""),
              std::string::npos);
    EXPECT_NE(text.find("\"columns\":[1,2,3]"), std::string::npos);
    if (!ViewerLibraryText().empty()) {
        EXPECT_NE(text.find("Redistribution and use in source and binary forms"), std::string::npos);
        EXPECT_NE(text.find("$3Dmol"), std::string::npos);
    }
}

// The viewer reads neither insertion codes nor models from mmCIF: the page carries PDB records
// written from the tree, every chain (a name of any length) found by its code in columns 73-76.
TEST(HtmlOutput, AnMmcifStructureReachesThePageAsPdbRecordsWithChainCodes)
{
    TProtein protein("");
    protein.LoadFromText(R"(data_x
loop_
_atom_site.group_PDB
_atom_site.id
_atom_site.type_symbol
_atom_site.label_atom_id
_atom_site.label_alt_id
_atom_site.label_comp_id
_atom_site.label_asym_id
_atom_site.label_seq_id
_atom_site.pdbx_PDB_ins_code
_atom_site.Cartn_x
_atom_site.Cartn_y
_atom_site.Cartn_z
_atom_site.auth_seq_id
_atom_site.auth_asym_id
_atom_site.pdbx_PDB_model_num
ATOM   1 N  N   . GLY B 1 ? 1.000 2.000 -3.500 43 AB 1
ATOM   2 C  CA  . GLY B 1 A 1.500 2.000 -3.000 43 AB 1
ATOM   3 SE SE  . MSE C 1 ? -12.25 0.5 8 7 C 1
HETATM 4 FE FE  . HEM D . ? 20.0 20.0 20.0 . C 1
HETATM 5 N  NA  . HEM D . ? 21.9 20.0 20.0 . C 1
HETATM 6 O  O   . HOH E . ? 30.0 30.0 30.0 . C 1
ATOM   7 C  CA  . GLY B 1 A 5.000 2.000 -3.000 43 AB 2
)");
    ASSERT_EQ(protein.Format, TStructureFormat::Cif);
    const TPageStructure page = PageStructureOf(&protein);
    EXPECT_TRUE(page.ChainsBySegment);
    EXPECT_EQ(page.ViewChain("AB"), "0");
    EXPECT_EQ(page.ViewChain("C"), "1");
    EXPECT_EQ(page.ViewChain("Q"), "") << "a chain the structure lacks";
    // Columns as the PDB format places them: the viewer reads them by position.
    const std::string expected =
        "MODEL        1\n"
        "ATOM      1  N   GLY A  43       1.000   2.000  -3.500  1.00  0.00      0    N\n"
        "ATOM      2  CA  GLY A  43A      1.500   2.000  -3.000  1.00  0.00      0    C\n"
        "TER\n"
        "ATOM      3 SE   MSE C   7     -12.250   0.500   8.000  1.00  0.00      1   SE\n"
        "TER\n"
        "HETATM    4 FE   UNL     0      20.000  20.000  20.000  1.00  0.00          FE\n"
        "HETATM    5  NA  UNL     0      21.900  20.000  20.000  1.00  0.00           N\n"
        "HETATM    6  O   HOH     0      30.000  30.000  30.000  1.00  0.00           O\n"
        "ENDMDL\n"
        "MODEL        2\n"
        "ATOM      7  CA  GLY A  43A      5.000   2.000  -3.000  1.00  0.00      0    C\n"
        "TER\n"
        "ENDMDL\n"
        "END\n";
    EXPECT_EQ(page.Text, expected);

    // The page looks the part's chain up by its code, and keeps the name to show.
    THtmlOutput html("unused.html");
    TRunInfo run;
    run.ColumnCount = 1;
    run.Protein = &protein;
    html.RunStarted(run);
    TPartInfo part;
    part.Index = 0;
    part.Label = "P";
    part.ChainId = "AB";
    part.FoundChainId = "AB";
    part.FoundModelNumber = 2;
    part.FoundModelPosition = 2;
    html.PartStarted(part);
    html.PartFinished(part, TPartSummary{});
    const std::string text = html.PageText();
    EXPECT_NE(text.find("\"foundChain\":\"AB\",\"viewChain\":\"0\",\"modelIndex\":1"), std::string::npos);
    // Every chain's name by its code, for the residues the page names from the 3D view.
    EXPECT_NE(text.find("\"chainsBySegment\":true,\"chainNames\":{\"0\":\"AB\",\"1\":\"C\"}"),
              std::string::npos);
}

// A PDB file reaches the page as its own lines; chains are found by the chain column.
TEST(HtmlOutput, APdbStructureReachesThePageAsItsOwnLines)
{
    TProtein protein("");
    protein.LoadFromText(
        "ATOM      1  CA  GLY A  43A     11.104   6.134  -6.504  1.00  0.00           C\nEND\n");
    const TPageStructure page = PageStructureOf(&protein);
    EXPECT_FALSE(page.ChainsBySegment);
    EXPECT_EQ(page.ViewChain("A"), "A");
    EXPECT_EQ(page.Text,
              "ATOM      1  CA  GLY A  43A     11.104   6.134  -6.504  1.00  0.00           C\nEND\n");
    EXPECT_EQ(PageStructureOf(nullptr).Text, "");
}

TEST(HtmlOutput, WritesThePageAtRunFinishedAndNamesTheFileOnFailure)
{
    TProtein protein("");
    const std::string dir = MakeTempDir("html");
    THtmlOutput page(dir + "/page.html");
    FeedRun(page, protein, "A");
    page.RunFinished();
    EXPECT_EQ(ReadFile(dir + "/page.html"), page.PageText());

    const std::string missing = dir + "/no/such/dir/page.html";
    THtmlOutput failing(missing);
    FeedRun(failing, protein, "A");
    const std::string message = MessageOf([&] { failing.RunFinished(); });
    EXPECT_NE(message.find("'" + missing + "'"), std::string::npos) << message;
    EXPECT_NE(message.find("File not found"), std::string::npos) << message;
    std::filesystem::remove_all(dir);
}

}  // namespace

namespace {

TRunInfo RunOver(const std::string& alignmentFile, std::int32_t columns)
{
    TRunInfo run;
    run.AlignmentFileName = alignmentFile;
    run.ColumnCount = columns;
    return run;
}

}  // namespace

// Every row of the file reaches the page by its name (the description left off) over the loaded
// columns: the gap-only column is left out as the run leaves it out, and the packed form unpacks
// to the same letters.
TEST(HtmlOutput, EveryRowOfTheAlignmentReachesThePageOverTheLoadedColumns)
{
    const std::string dir = MakeTempDir("page-rows");
    const std::string file = dir + "/rows.fasta";
    WriteWholeFile(file, ">first\nAC-D\n>second row\nAC-E\n>third\n-G-D\n");
    const TPageRows rows = PageRowsOf(RunOver(file, 3));
    ASSERT_TRUE(rows.Whole) << rows.Note;
    EXPECT_EQ(rows.Names, (std::vector<std::string>{"first", "second", "third"}));
    EXPECT_EQ(rows.Letters, "ACDACE-GD");

    const std::string payload = PageRowsPayload(rows);
    EXPECT_EQ(Unpack(GzipBase64(payload)), payload);
    // Names, a blank line, each column's common character, then the rows with 0 where they
    // have it.
    EXPECT_EQ(payload, std::string("first\nsecond\nthird\n\nACD") + std::string("\0\0\0\0\0E-G\0", 9));
}

// Where the file cannot be read again as the run read it, the page shows the rows the run kept
// and says why.
TEST(HtmlOutput, PageRowsFallBackToTheKeptRowsAndSaySo)
{
    const std::string dir = MakeTempDir("page-rows-fallback");
    const std::string file = dir + "/rows.fasta";
    WriteWholeFile(file, ">first\nACD\n>second\nACE\n");
    TAlignment kept;
    kept.AddRow(TextRow("acd", "first"));
    AddRuler(kept);
    struct TCase {
        std::string File;
        std::int32_t Columns;
        std::string Why;
    };
    for (const TCase& c :
         {TCase{"", 3, "standard input"}, TCase{dir + "/missing.fasta", 3, "could not be read"},
          TCase{file, 4, "changed since it was read"}}) {
        TRunInfo run = RunOver(c.File, c.Columns);
        run.Alignment = &kept;
        const TPageRows rows = PageRowsOf(run);
        EXPECT_FALSE(rows.Whole) << c.File;
        EXPECT_NE(rows.Note.find(c.Why), std::string::npos) << rows.Note;
        EXPECT_EQ(rows.Names, std::vector<std::string>{"first"}) << c.File;
        EXPECT_EQ(rows.Letters.size(), static_cast<std::size_t>(c.Columns)) << c.File;
    }
}

// The rows the run kept for every-row outputs are the page's, also from standard input.
TEST(HtmlOutput, PageRowsAreTheRunsEveryRowWhereItKeptThem)
{
    TEveryRow every;
    every.Names = {"first", "second"};
    for (const char* row : {"ACD", "AC-"}) every.Letters.AddCopy(row);
    TRunInfo run = RunOver("", 3);
    run.EveryRow = &every;
    const TPageRows rows = PageRowsOf(run);
    EXPECT_TRUE(rows.Whole);
    EXPECT_EQ(rows.Names, every.Names);
    EXPECT_EQ(rows.Letters, "ACDAC-");
}
