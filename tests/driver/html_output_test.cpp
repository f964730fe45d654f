/*
 * Checks the HTML page built from one run, without starting the tool. A shared helper feeds the
 * page object the events of a run in order: run started, one part that finishes, one part that
 * fails. The tests then look at the page text or let the page write itself to disk. Much of the
 * input is hostile on purpose, since names and structure text end up inside script elements that
 * they must not be able to close.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "RunTool.h"
#include "TestSupport.h"
#include "driver/uHtmlOutput.h"
#include "driver/uWebAssets.h"
#include "structure/uPDBStructure.h"

namespace {

// The search moves on by one character after each hit, so overlapping matches count too: "aa" is
// found twice in "aaa".
std::size_t Count(const std::string& text, const std::string& part)
{
    std::size_t n = 0;
    for (std::size_t pos = text.find(part); pos != std::string::npos; pos = text.find(part, pos + 1)) ++n;
    return n;
}

// Feeds one run with a finished and a failed part to the page output.
void FeedRun(THtmlOutput& page, const TProtein& protein, const std::string& label)
{
    // The run finished event is left to the caller, so a test can read the page text without a
    // file being written. The run refers to the protein by address; both tests create the protein
    // before the page, so it outlives it.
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
    // A protein without models has no Models(0) to ask, so the number falls back to 0.
    part.FoundModelNumber = protein.Count() ? protein.Models(0)->ModelNumber : 0;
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
    // The summary has to agree with the residue above: column 2 is the second of 3 columns, which
    // is where the G stands in "-G-".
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
    // The REMARK line tries to close the script element and holds two bytes outside ASCII. The
    // single atom belongs to GLY 43A, the residue that FeedRun reports.
    protein.LoadFromText(
        "REMARK   1 </script><script>alert(1)</script> \xE9t\xE9\n"
        "ATOM      1  CA  GLY A  43A     11.104   6.134  -6.504  1.00  0.00           C\n"
        "END\n");
    THtmlOutput page("unused.html");
    FeedRun(page, protein, "</script><script>alert(2)//");
    const std::string text = page.PageText();

    // An unescaped tag from the file name, the label or the REMARK line would raise these counts
    // above the page's own three elements.
    EXPECT_EQ(Count(text, "<script"), 3u);
    EXPECT_EQ(Count(text, "</script"), 3u);
    // Inside a script element, "<!--" followed by "<script" makes an HTML parser skip the next
    // closing tag, so the opener alone must not appear either.
    EXPECT_EQ(Count(text, "<!--"), 0u);
    EXPECT_EQ(Count(text, "@DATA@") + Count(text, "@LIBRARY@") + Count(text, "@SCRIPT@"), 0u);
    EXPECT_NE(text.find("<title>colmark: x&lt;/script&gt;.pdb</title>"), std::string::npos);
    EXPECT_NE(text.find("ATOM      1  CA  GLY A  43A     11.104"), std::string::npos);
    EXPECT_NE(text.find("REMARK   1 \\u003c/script\\u003e\\u003cscript\\u003ealert(1)"), std::string::npos);
    EXPECT_NE(text.find(" ?t?\\n"), std::string::npos) << "bytes outside ASCII become '?'";
    // The placed residue as a compact array: column, name, number, insertion code, structure
    // letter, row letter, and 1 for identical.
    EXPECT_NE(text.find("[2,\"GLY\",43,\"A\",\"G\",\"G\",1]"), std::string::npos);
    EXPECT_NE(text.find("\"modelIndex\":0"), std::string::npos);
    EXPECT_NE(text.find("\"ok\":false,\"failure\":\"no alignment row named 'B\\u003c!--'\""),
              std::string::npos);
    EXPECT_NE(text.find("\"columns\":[1,2,3]"), std::string::npos);
    // The viewer library can be empty, in which case there is no licence text or library code to
    // look for.
    if (!ViewerLibraryText().empty()) {
        EXPECT_NE(text.find("Redistribution and use in source and binary forms"), std::string::npos);
        EXPECT_NE(text.find("$3Dmol"), std::string::npos);
    }
}

TEST(HtmlOutput, WritesThePageAtRunFinishedAndNamesTheFileOnFailure)
{
    TProtein protein("");
    const std::string dir = MakeTempDir("html");
    THtmlOutput page(dir + "/page.html");
    FeedRun(page, protein, "A");
    page.RunFinished();
    // The page text is asked for again after the file is written, so finishing the run must not
    // change or use up what was collected.
    EXPECT_EQ(ReadFile(dir + "/page.html"), page.PageText());

    const std::string missing = dir + "/no/such/dir/page.html";
    THtmlOutput failing(missing);
    FeedRun(failing, protein, "A");
    // Creating the page and feeding it stand outside this call, so a bad path must not raise an
    // error before the run is finished.
    const std::string message = MessageOf([&] { failing.RunFinished(); });
    EXPECT_NE(message.find("'" + missing + "'"), std::string::npos) << message;
    EXPECT_NE(message.find("File not found"), std::string::npos) << message;
    std::filesystem::remove_all(dir);
}

}  // namespace
