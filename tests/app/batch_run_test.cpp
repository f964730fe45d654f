/*
 * Runs the colmark program on whole batches and holds its output files against single runs of the
 * same parts, which are configured through a colmark.ini instead of a manifest. The part's label
 * joins the two sides for the residue maps and parts.tsv, and the alignment's name joins them for
 * the column scores. Manifests and command lines at fault are checked by exit code and by what
 * stands on the error stream. Each program run has a fresh temporary folder as its working
 * directory, so the relative names in manifests and configurations resolve there.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <sstream>
#include <vector>

#include "Gzip.h"
#include "RunTool.h"

namespace fs = std::filesystem;

namespace {

// A line end closes a line and does not open another, so "a\nb\n" and "a\nb" both give two lines
// and an empty text gives none. The tests rely on this when they count the lines of parts.tsv.
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Starts with one empty field and adds one at each tab, so empty fields are kept, also at the end:
// "x\t\t" gives three. The columns can then be addressed by fixed position even where a reason or
// an insertion code is empty.
std::vector<std::string> Fields(const std::string& line)
{
    std::vector<std::string> fields(1);
    for (char c : line) {
        if (c == '\t')
            fields.emplace_back();
        else
            fields.back() += c;
    }
    return fields;
}

// The map lines of each part, by the part's label (the first field), header left out.
std::map<std::string, std::vector<std::string>> MapByLabel(const std::string& text)
{
    // The lines are kept whole and in file order under their label, so comparing two of these maps
    // compares each field and the order of the residues, but not the order of the parts.
    std::map<std::string, std::vector<std::string>> parts;
    const std::vector<std::string> lines = Lines(text);
    for (std::size_t i = 1; i < lines.size(); ++i) parts[Fields(lines[i])[0]].push_back(lines[i]);
    return parts;
}

// The manifest lines below follow this order of fields; two tabs in a row before the label leave
// the model empty, which stands for the first model.
const char* const ManifestHeader = "structure\talignment\trow\tchain\tmodel\tlabel\n";

// One part that both a batch and a single run can map. The label is written to the manifest twice,
// as the row and as the label, because a single run labels its map lines by section name and the
// two outputs must agree on that first field.
struct TCasePart {
    const char* Case;
    const char* Structure;
    const char* Alignment;
    const char* Label;  // the section, which names the row
    const char* Chain;
};

// Every part of the golden cases with a chain, as their colmark.ini configure them.
const TCasePart CaseParts[] = {
    {"hemoglobin_2hhb", "2hhb.pdb", "globins.fasta", "HBA_HUMAN", "A"},
    {"hemoglobin_2hhb", "2hhb.pdb", "globins.fasta", "HBB_HUMAN", "B"},
    {"hemoglobin_2hhb", "2hhb.pdb", "globins.fasta", "HBB_HORSE", "D"},
    {"hiv_protease_hivp", "hivp.pdb", "hivp_xray.fa", "d1hpva_", "A"},
    {"hiv_protease_hivp", "hivp.pdb", "hivp_xray.fa", "d1hpvb_", "B"},
    {"elastase_1ppg_insertion_codes", "1PPG_E.pdb", "three_pdb.fasta", "1PPG", "E"},
    {"ferredoxin_1a70", "1a70.pdb", "uniref50.fa", "FER1_SPIOL", ""},
};

// The residue map of a golden case's own run, with map_file added to its configuration.
std::string SingleRunMap(const std::string& caseName)
{
    // The case is run in a copy, so that its output files do not land among the test data.
    const fs::path source = fs::path(COLMARK_TEST_DATA) / "cases" / caseName;
    const std::string dir = MakeTempDir("batch-single");
    for (const auto& entry : fs::directory_iterator(source))
        if (entry.is_regular_file()) fs::copy_file(entry.path(), fs::path(dir) / entry.path().filename());
    std::string ini = ReadFile(dir + "/colmark.ini");
    // "[check_task]" has 12 characters, so 13 goes past its line end as well and the new key
    // becomes the first line of the section. The heading must therefore be in the file and be
    // followed by a single '\n'.
    ini.insert(ini.find("[check_task]") + 13, "map_file=map.tsv\n");
    WriteFile(dir + "/colmark.ini", ini);
    const TToolResult r = RunProgram(ColmarkPath(), {}, dir);
    // EXPECT and not ASSERT, because a fatal assertion returns without a value and so compiles
    // only in a function returning void.
    EXPECT_EQ(r.ExitCode, 0) << caseName << ": " << r.Stderr;
    std::string map = ReadFile(dir + "/map.tsv");
    fs::remove_all(dir);
    return map;
}

TEST(BatchRun, EachPartsMapEqualsItsSingleRunAndFailingLinesStopNothing)
{
    const std::string cases = (fs::path(COLMARK_TEST_DATA) / "cases").string() + "/";
    std::string manifest = ManifestHeader;
    // A failing line first: the parts after it, of the same structure and alignment, still run.
    manifest += cases + "hemoglobin_2hhb/2hhb.pdb\t" + cases +
                "hemoglobin_2hhb/globins.fasta\tNO_SUCH_ROW\tA\t\tno row\n";
    // Paths into the test data are absolute here, as the batch runs in another folder. The model
    // field is left empty for each of these parts.
    for (const TCasePart& p : CaseParts)
        manifest += cases + p.Case + "/" + p.Structure + "\t" + cases + p.Case + "/" + p.Alignment + "\t" +
                    p.Label + "\t" + p.Chain + "\t\t" + p.Label + "\n";
    // The last two lines fail for other reasons than the first: a structure file that is not
    // there, and a chain the structure does not have.
    manifest += cases + "hemoglobin_2hhb/no_such.pdb\t" + cases +
                "hemoglobin_2hhb/globins.fasta\tHBA_HUMAN\tA\t-1\tno file\n";
    manifest += cases + "hemoglobin_2hhb/2hhb.pdb\t" + cases +
                "hemoglobin_2hhb/globins.fasta\tHBA_HUMAN\tQ\t\tno chain\n";
    const std::string dir = MakeTempDir("batch");
    WriteFile(dir + "/manifest.tsv", manifest);
    const TToolResult r = RunProgram(ColmarkPath(), {"--batch", "manifest.tsv", "--out", "out"}, dir);
    // Parts that fail do not make the batch fail: the exit code stays 0 and the faults are told in
    // parts.tsv.
    ASSERT_EQ(r.ExitCode, 0) << r.Stderr;

    const auto batch = MapByLabel(Gunzip(dir + "/out/residues.tsv.gz"));
    std::map<std::string, std::vector<std::string>> single;
    // Labels must differ across the cases, since a repeated one would replace the earlier lines.
    // The size check after the loop shows that, and also a part whose single run gave no map.
    for (const char* caseName :
         {"hemoglobin_2hhb", "hiv_protease_hivp", "elastase_1ppg_insertion_codes", "ferredoxin_1a70"})
        for (auto& [label, lines] : MapByLabel(SingleRunMap(caseName))) single[label] = lines;
    ASSERT_EQ(single.size(), std::size(CaseParts));
    // Equality of the whole maps also proves that the three failing parts left no lines in the
    // residue file.
    EXPECT_EQ(batch, single);
    EXPECT_EQ(Lines(Gunzip(dir + "/out/residues.tsv.gz"))[0],
              "label\tmodel\tchain\tresidue\tnumber\tinsertion_code\tletter\tcolumn\trow_letter\tidentical");

    // parts.tsv: every manifest line once, the counts those of the part's map lines.
    const std::vector<std::string> parts = Lines(ReadFile(dir + "/out/parts.tsv"));
    // The header, seven parts that run and three that fail: 11 lines.
    ASSERT_EQ(parts.size(), 1 + std::size(CaseParts) + 3);
    EXPECT_EQ(
        parts[0],
        "label\tstatus\treason\tchain_residues\tin_row_letters\tunder_gaps\tidentical\tidentity_percent");
    std::map<std::string, std::vector<std::string>> byLabel;
    for (std::size_t i = 1; i < parts.size(); ++i) {
        const std::vector<std::string> f = Fields(parts[i]);
        ASSERT_EQ(f.size(), 8u) << parts[i];
        // emplace refuses a label that is already there, which is how a manifest line reported
        // twice is noticed.
        EXPECT_TRUE(byLabel.emplace(f[0], f).second) << "twice: " << f[0];
    }
    EXPECT_EQ(byLabel["no row"][1], "failed");
    EXPECT_EQ(byLabel["no row"][2], "no alignment row named 'NO_SUCH_ROW'");
    EXPECT_EQ(byLabel["no file"][2], "structure file '" + cases + "hemoglobin_2hhb/no_such.pdb' not found");
    EXPECT_EQ(byLabel["no chain"][2], "no chain 'Q'");
    for (const TCasePart& p : CaseParts) {
        // The counts are recomputed from the single run's map rather than the batch's own, with
        // field 8 as the row letter and field 9 as the identical mark. A residue whose row letter
        // is '-' lies under a gap; the others make up in_row_letters, so fields 4 and 5 add up to
        // field 3.
        const std::vector<std::string>& f = byLabel[p.Label];
        ASSERT_EQ(f[1], "ok") << p.Label;
        const std::vector<std::string>& map = single[p.Label];
        std::size_t underGaps = 0, identical = 0;
        for (const std::string& line : map) {
            const std::vector<std::string> m = Fields(line);
            underGaps += m[8] == "-";
            identical += m[9] == "yes";
        }
        EXPECT_EQ(f[3], std::to_string(map.size())) << p.Label;
        EXPECT_EQ(f[4], std::to_string(map.size() - underGaps)) << p.Label;
        EXPECT_EQ(f[5], std::to_string(underGaps)) << p.Label;
        EXPECT_EQ(f[6], std::to_string(identical)) << p.Label;
    }
    EXPECT_EQ(byLabel["HBA_HUMAN"][7], "100.0");
    EXPECT_EQ(byLabel["HBB_HORSE"][7], "83.6");  // 122 of 146
    fs::remove_all(dir);
}

// The column scores of an alignment's lines, the alignment column taken off.
std::map<std::string, std::string> ColumnsByAlignment(const std::string& text)
{
    // Appending by name gathers an alignment's lines in file order wherever they stand, and
    // without the name column they have the form of a single run's score file.
    std::map<std::string, std::string> columns;
    const std::vector<std::string> lines = Lines(text);
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const std::size_t tab = lines[i].find('\t');
        columns[lines[i].substr(0, tab)] += lines[i].substr(tab + 1) + "\n";
    }
    return columns;
}

// The column scores of one alignment cover its parts over every structure: three parts in one
// file, the same three in a file each (three structure groups, met between other alignments'
// lines and a failing line), and four parts of another alignment; each equals the single run's
// score file for the same parts.
TEST(BatchRun, ScoresEachAlignmentOverAllItsStructuresAsTheSingleRunDoes)
{
    const fs::path data = fs::path(COLMARK_TEST_DATA);
    const std::string dir = MakeTempDir("batch-scores");
    for (const fs::path& file :
         {data / "cases/hemoglobin_2hhb/2hhb.pdb", data / "scores/globin3_2hhb/split/2hhbA.pdb.gz",
          data / "scores/globin3_2hhb/split/2hhbB.pdb.gz", data / "scores/globin3_2hhb/split/2hhbD.pdb.gz",
          data / "scores/tnfr4/combined.pdb.gz", data / "scores/tnfr4/sample_3Dseq1.aln"})
        fs::copy_file(file, fs::path(dir) / file.filename());
    // The same alignment under two names counts as two alignments: one.fasta gets its three parts
    // from one structure file, split.fasta from three.
    for (const char* name : {"one.fasta", "split.fasta"})
        fs::copy_file(data / "scores/globin3_2hhb/globins.fasta", fs::path(dir) / name);
    // The lines of the three alignments are mixed on purpose, so a score made from neighbouring
    // lines alone would lack parts. The line s4 names a row that does not exist and must leave the
    // scores of split.fasta as they are without it.
    WriteFile(dir + "/manifest.tsv", std::string(ManifestHeader) +
                                         "2hhb.pdb\tone.fasta\tHBA_HUMAN\tA\t\to1\n"
                                         "2hhbA.pdb.gz\tsplit.fasta\tHBA_HUMAN\tA\t\ts1\n"
                                         "2hhb.pdb\tone.fasta\tHBB_HUMAN\tB\t\to2\n"
                                         "combined.pdb.gz\tsample_3Dseq1.aln\tTNFR10-2\tA\t\tt1\n"
                                         "2hhbB.pdb.gz\tsplit.fasta\tHBB_HUMAN\tB\t\ts2\n"
                                         "combined.pdb.gz\tsample_3Dseq1.aln\tTNFR14-2\tB\t\tt2\n"
                                         "combined.pdb.gz\tsample_3Dseq1.aln\tTNFR16-2\tC\t\tt3\n"
                                         "2hhbB.pdb.gz\tsplit.fasta\tNO_SUCH_ROW\tB\t\ts4\n"
                                         "2hhb.pdb\tone.fasta\tHBB_HORSE\tD\t\to3\n"
                                         "combined.pdb.gz\tsample_3Dseq1.aln\tTNFR2-2\tD\t\tt4\n"
                                         "2hhbD.pdb.gz\tsplit.fasta\tHBB_HORSE\tD\t\ts3\n");
    const TToolResult r =
        RunProgram(ColmarkPath(), {"--scores", "--batch", "manifest.tsv", "--out", "out"}, dir);
    ASSERT_EQ(r.ExitCode, 0) << r.Stderr;
    const std::string text = Gunzip(dir + "/out/columns.tsv.gz");
    const std::string header = ReadFile((data / "scores/globin3_2hhb/columns.tsv").string());
    // The batch's columns are those of a single run's score file with the alignment's name put in
    // front; the reference file supplies the rest of the header.
    EXPECT_EQ(Lines(text)[0], "alignment\t" + header.substr(0, header.find('\n')));

    // The single runs, through the score file: one structure file, and a file per chain.
    const auto singleRun = [&](const std::string& name, const std::string& configuration) {
        // Each call writes over colmark.ini in the shared folder, while the output names come from
        // the argument and stay apart. The header line is cut off, to match what
        // ColumnsByAlignment returns.
        WriteFile(dir + "/colmark.ini",
                  "[check_task]\nscr_file=" + name + ".scr\nscore_file=" + name + ".tsv\n" + configuration);
        const TToolResult single = RunProgram(ColmarkPath(), {}, dir);
        EXPECT_EQ(single.ExitCode, 0) << single.Stderr;
        const std::string scores = ReadFile(dir + "/" + name + ".tsv");
        return scores.substr(scores.find('\n') + 1);
    };
    // The keys are the alignment names as the manifest spells them. In the split configuration
    // HBA_HUMAN takes the pdb_file given under [check_task], and the other two sections name their
    // own.
    const std::map<std::string, std::string> single = {
        {"one.fasta", singleRun("one",
                                "pdb_file=2hhb.pdb\nfasta_file=one.fasta\n[HBA_HUMAN]\nchain=A\n"
                                "[HBB_HUMAN]\nchain=B\n[HBB_HORSE]\nchain=D\n")},
        {"split.fasta", singleRun("split",
                                  "pdb_file=2hhbA.pdb.gz\nfasta_file=split.fasta\n[HBA_HUMAN]\nchain=A\n"
                                  "[HBB_HUMAN]\nchain=B\npdb_file=2hhbB.pdb.gz\n[HBB_HORSE]\nchain=D\n"
                                  "pdb_file=2hhbD.pdb.gz\n")},
        {"sample_3Dseq1.aln",
         singleRun("tnfr",
                   "pdb_file=combined.pdb.gz\nfasta_file=sample_3Dseq1.aln\n[TNFR10-2]\nchain=A\n"
                   "[TNFR14-2]\nchain=B\n[TNFR16-2]\nchain=C\n[TNFR2-2]\nchain=D\n")}};
    EXPECT_EQ(ColumnsByAlignment(text), single);
    // The reference figures, so that a fault shared by both runs shows too.
    EXPECT_EQ(single.at("split.fasta"), header.substr(header.find('\n') + 1));

    // Without --scores there is no columns file.
    const TToolResult plain = RunProgram(ColmarkPath(), {"--batch", "manifest.tsv", "--out", "plain"}, dir);
    ASSERT_EQ(plain.ExitCode, 0) << plain.Stderr;
    EXPECT_TRUE(fs::exists(dir + "/plain/parts.tsv"));
    EXPECT_FALSE(fs::exists(dir + "/plain/columns.tsv.gz"));
    fs::remove_all(dir);
}

// A manifest at fault and the end of the error it must give. Message continues directly after the
// quoted manifest name, so it begins with a blank or with a comma and the line number.
struct TBadManifest {
    const char* Name;
    const char* Text;  // nullptr: no manifest file at all
    const char* Message;
};

// GoogleTest finds this through the argument's namespace, so it has to stay in the same one as the
// struct. Without it a failing case would be shown as raw bytes instead of its name.
void PrintTo(const TBadManifest& c, std::ostream* os)
{
    *os << c.Name;
}

class MalformedManifest : public ::testing::TestWithParam<TBadManifest> {};

// The whole error stream is compared, so a second message would fail the case too. That the output
// folder does not exist shows that the manifest is checked before anything is created.
TEST_P(MalformedManifest, EndsTheBatchNamingFileAndLineAndWritesNothing)
{
    const TBadManifest& c = GetParam();
    const std::string dir = MakeTempDir("batch-bad");
    // A null text leaves the file out, while an empty one still writes a file of no bytes; the two
    // have different messages.
    if (c.Text) WriteFile(dir + "/m.tsv", c.Text);
    const TToolResult r = RunProgram(ColmarkPath(), {"--batch", "m.tsv", "--out", "out"}, dir);
    EXPECT_EQ(r.ExitCode, 1);
    EXPECT_EQ(r.Stderr, std::string("colmark: error: manifest 'm.tsv'") + c.Message + "\n");
    EXPECT_FALSE(fs::exists(dir + "/out"));
    fs::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MalformedManifest,
    ::testing::Values(
        TBadManifest{"Missing", nullptr, " not found"},
        TBadManifest{"Empty", "", " is empty; its first line must be the header"},
        TBadManifest{
            "HeaderInOtherOrder", "alignment\tstructure\trow\tchain\tmodel\tlabel\n",
            ", line 1: the header must be the six tab-separated names 'structure alignment row chain model "
            "label'"},
        TBadManifest{
            "HeaderWithBlanks", "structure alignment row chain model label\n",
            ", line 1: the header must be the six tab-separated names 'structure alignment row chain model "
            "label'"},
        TBadManifest{"FiveFields", "structure\talignment\trow\tchain\tmodel\tlabel\na.pdb\tb.fa\tr\tA\tx\n",
                     ", line 2: 5 tab-separated fields where the header names 6"},
        TBadManifest{"TabInLabel",
                     "structure\talignment\trow\tchain\tmodel\tlabel\r\na.pdb\tb.fa\tr\tA\t\tx\ty\r\n",
                     ", line 2: 7 tab-separated fields where the header names 6"},
        TBadManifest{"EmptyLabel", "structure\talignment\trow\tchain\tmodel\tlabel\na.pdb\tb.fa\tr\tA\t1\t\n",
                     ", line 2: the label is empty"},
        TBadManifest{"EmptyRow", "structure\talignment\trow\tchain\tmodel\tlabel\n\na.pdb\tb.fa\t\tA\t1\tx\n",
                     ", line 3: the row is empty"},
        TBadManifest{
            "ModelNotANumber", "structure\talignment\trow\tchain\tmodel\tlabel\na.pdb\tb.fa\tr\tA\t1a\tx\n",
            ", line 2: the model '1a' is no model number (a whole number, -1 or empty for the first model)"},
        TBadManifest{
            "ModelBelowMinusOne",
            "structure\talignment\trow\tchain\tmodel\tlabel\na.pdb\tb.fa\tr\tA\t-2\tx\n",
            ", line 2: the model '-2' is no model number (a whole number, -1 or empty for the first model)"},
        TBadManifest{"DuplicateLabel",
                     "structure\talignment\trow\tchain\tmodel\tlabel\na.pdb\tb.fa\tr\tA\t\tx\nc.pdb\tb."
                     "fa\tr\tB\t\tx\n",
                     ", line 3: the label 'x' is already on line 2"}));

// No m.tsv is written to the folder. A missing manifest would end with 1, so the 2 shows that the
// command line is refused before the manifest is looked for.
TEST(BatchRun, WrongCommandLinesExitWithTwoAndTheUsage)
{
    const std::string dir = MakeTempDir("batch-usage");
    // In turn: no --out, --out without its folder, --batch twice, an argument too many, --scores
    // twice. The first list spells out its type because the loop deduces the element type from it.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--batch", "m.tsv"},
          {"--batch", "m.tsv", "--out"},
          {"--batch", "m.tsv", "--out", "o", "--batch", "n.tsv"},
          {"--batch", "m.tsv", "--out", "o", "extra"},
          {"--batch", "m.tsv", "--out", "o", "--scores", "--scores"}}) {
        const TToolResult r = RunProgram(ColmarkPath(), args, dir);
        EXPECT_EQ(r.ExitCode, 2) << args.size();
        EXPECT_NE(r.Stderr.find("usage: colmark --batch MANIFEST --out DIR"), std::string::npos) << r.Stderr;
    }
    fs::remove_all(dir);
}

}  // namespace
