/*
 * The tests run the colmark program in a temporary directory with a structure and an alignment,
 * and check its exit code, its two output streams and the files it leaves there. Several of them
 * first run a configuration file naming the same chains, rows and model, then compare its map or
 * script byte for byte with that of the two-file call, so the configured run serves as the
 * reference. Runs within one test share the directory, so outputs get distinct names, are removed
 * between runs, or are read before the next run overwrites them. The last two tests start no
 * program: they call the argument parser and the page-naming function directly.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "Gzip.h"
#include "RunTool.h"
#include "app/uCommandLineRun.h"

namespace fs = std::filesystem;

namespace {

// The program runs inside the fixture's temporary directory, so test data is passed by its path
// under COLMARK_TEST_DATA, while bare names such as "run.ini" refer to files in that directory.
std::string Data(const std::string& path)
{
    return (fs::path(COLMARK_TEST_DATA) / path).string();
}

// The lines of text that start with prefix, in order.
std::vector<std::string> LinesStartingWith(const std::string& text, const std::string& prefix)
{
    // Lines come back without their "\n", but a "\r" before it would stay. An empty prefix matches
    // each line, empty ones included, which the NMR test uses to count the lines of a map.
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        // A last line without a newline still counts. For "ab\ncd" the first pass ends at 2 and
        // the second finds no newline, so end becomes 5, "cd" is taken, and start becomes 6, which
        // stops the loop. Text that does end in a newline gives no extra empty line.
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        if (line.starts_with(prefix)) lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

// Picks up both outcomes for a chain, "chain A -> row ..." and "chain B: no row; ...", but not the
// final "colmark: error: no chain ..." line, because the prefix demands "chain" straight after
// "colmark: ".
std::vector<std::string> ChainLines(const TToolResult& r)
{
    return LinesStartingWith(r.Stderr, "colmark: chain ");
}

// Gives each test its own directory, created before the body and deleted after it, even when an
// ASSERT ends the body early. Files a test writes stay visible to its later runs.
class TwoFileCall : public ::testing::Test {
protected:
    void SetUp() override { Dir = MakeTempDir("twofile"); }
    void TearDown() override { fs::remove_all(Dir); }
    // The working directory is Dir, so relative names in args and in a configuration file resolve
    // there, and outputs given by bare name land there.
    TToolResult Run(const std::vector<std::string>& args, const std::string& stdinText = "")
    {
        return RunProgram(ColmarkPath(), args, Dir, stdinText);
    }
    std::string Dir;
};

// The order matters, since the vector is compared whole with the lines on standard error. Chains A
// and C share one row and B and D the other, so a row may serve more than one chain.
const std::vector<std::string> HemoglobinLines{
    "colmark: chain A -> row HBA_HUMAN: 141 of 141 identical (100.0%)",
    "colmark: chain B -> row HBB_HUMAN: 146 of 146 identical (100.0%)",
    "colmark: chain C -> row HBA_HUMAN: 141 of 141 identical (100.0%)",
    "colmark: chain D -> row HBB_HUMAN: 146 of 146 identical (100.0%)"};

// Every polymer chain finds its row, whatever the structure's format; the homodimer's two chains
// share one row. With no output asked for, the page is written as the structure's stem.
TEST_F(TwoFileCall, RealEntriesFindTheirRowsInEveryFormat)
{
    // The compressed copy has to lie in Dir before the loop, and it stays there for all cases; the
    // directory listing below skips it by its .gz extension.
    WriteFile(Dir + "/2hhb.pdb.gz", Gzip(ReadFile(Data("cases/hemoglobin_2hhb/2hhb.pdb"))));
    // Structure and Alignment are full paths, while Page is a bare name, because the page is
    // expected in the working directory and not beside the structure.
    struct TCase {
        std::string Structure, Alignment, Page;
        std::vector<std::string> Lines;
    };
    // Two rows match all 99 residues, so identity alone cannot decide between them. The line must
    // name the row that was taken and the one that tied with it.
    const std::string hivpLine =
        "row d1hhp__: 99 of 99 identical (100.0%); row d1nh0a_ as identical, the "
        "earlier row is taken";
    const std::vector<TCase> cases{
        {Data("cases/hemoglobin_2hhb/2hhb.pdb"), Data("cases/hemoglobin_2hhb/globins.fasta"), "2hhb.html",
         HemoglobinLines},
        {Dir + "/2hhb.pdb.gz", Data("cases/hemoglobin_2hhb/globins.fasta"), "2hhb.html", HemoglobinLines},
        {Data("cif/hemoglobin_2hhb.cif.gz"), Data("cases/hemoglobin_2hhb/globins.fasta"),
         "hemoglobin_2hhb.html", HemoglobinLines},
        {Data("cases/hiv_protease_hivp/hivp.pdb"),
         Data("cases/hiv_protease_hivp/hivp_xray.fa"),
         "hivp.html",
         {"colmark: chain A -> " + hivpLine, "colmark: chain B -> " + hivpLine}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Structure);
        const TToolResult r = Run({c.Structure, c.Alignment});
        EXPECT_EQ(r.ExitCode, 0) << r.Stderr;
        EXPECT_EQ(r.Stdout, "");
        EXPECT_EQ(ChainLines(r), c.Lines);
        // Comparing the whole vector, rather than searching for the line, also fails if a second
        // output is reported.
        EXPECT_EQ(LinesStartingWith(r.Stderr, "colmark: wrote"),
                  std::vector<std::string>{"colmark: wrote web page '" + c.Page + "'"});
        EXPECT_NE(ReadFile(Dir + "/" + c.Page).find("<html"), std::string::npos);
        // Nothing but the page is written.
        std::vector<std::string> files;
        // Directory order is unspecified, but a single name is expected, so the comparison does
        // not depend on it.
        for (const auto& entry : fs::directory_iterator(Dir))
            if (entry.path().extension() != ".gz") files.push_back(entry.path().filename().string());
        EXPECT_EQ(files, std::vector<std::string>{c.Page});
        // The first two cases both write 2hhb.html. Without this removal the second could pass on
        // the first one's page, and the later listings would hold more than one file.
        fs::remove(Dir + "/" + c.Page);
    }
}

// For the same chain-row pairs, the two-file call writes the configuration's map and script.
TEST_F(TwoFileCall, MapAndScriptEqualTheConfiguredRunsForTheSamePairs)
{
    // Sections and Options state the same choice twice, once as configuration sections and once as
    // command-line options. Chains is the number of chain lines the two-file call should report.
    struct TCase {
        std::string Structure, Alignment, Sections;
        std::vector<std::string> Options;
        std::size_t Chains;
    };
    // The options mix the "--chain A" and "--chain=B" spellings, so both are exercised. The second
    // case names row d1hpva_, which is not the row chain A gets when left to choose (d1hhp__), so
    // it shows that --row is obeyed.
    const std::vector<TCase> cases{
        {"cases/hemoglobin_2hhb/2hhb.pdb",
         "cases/hemoglobin_2hhb/globins.fasta",
         "[HBA_HUMAN]\nchain=A\n[HBB_HUMAN]\nchain=B\n",
         {"--chain", "A", "--chain=B"},
         2},
        {"cases/hiv_protease_hivp/hivp.pdb",
         "cases/hiv_protease_hivp/hivp_xray.fa",
         "[d1hpva_]\nchain=A\n",
         {"--chain", "A", "--row", "d1hpva_"},
         1},
        {"pdb/hivp_2models.pdb",
         "cases/hiv_protease_hivp/hivp_xray.fa",
         "[d1hpvb_]\nmodel=2\nchain=B\n",
         {"--model", "2", "--chain", "B", "--row=d1hpvb_"},
         1},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Sections);
        // The configured run writes ini.* and the call below two.*, so both sets of results exist
        // side by side when they are compared.
        WriteFile(Dir + "/run.ini", "[check_task]\npdb_file=" + Data(c.Structure) +
                                        "\nfasta_file=" + Data(c.Alignment) +
                                        "\nscr_file=ini.spt\nmap_file=ini.tsv\n" + c.Sections);
        const TToolResult ini = Run({"run.ini"});
        // A failed run may leave no files, or those of the previous case, so the test stops here
        // instead of comparing them.
        ASSERT_EQ(ini.ExitCode, 0) << ini.Stderr;
        std::vector<std::string> args = c.Options;
        for (const char* a : {"--map", "two.tsv", "--script", "two.spt"}) args.emplace_back(a);
        args.push_back(Data(c.Structure));
        args.push_back(Data(c.Alignment));
        const TToolResult two = Run(args);
        ASSERT_EQ(two.ExitCode, 0) << two.Stderr;
        EXPECT_EQ(ReadFile(Dir + "/two.tsv"), ReadFile(Dir + "/ini.tsv"));
        EXPECT_EQ(ReadFile(Dir + "/two.spt"), ReadFile(Dir + "/ini.spt"));
        EXPECT_EQ(ChainLines(two).size(), c.Chains) << two.Stderr;
    }
}

// An NMR entry (1LCD: lac repressor headpiece on two DNA strands, 3 models), PDB and mmCIF: each
// chain finds its row in model 1 by default and in the model --model names, and the map and the
// script are the configured run's for the same chains, rows and model.
TEST_F(TwoFileCall, NmrEntryFindsItsRowsInTheModelAsked)
{
    const std::string alignment = Data("nmr/lac_repressor_1lcd/lac.fasta");
    // The strands B and C come before the protein chain A. The sections below are written in this
    // same order, since the map and script must match the configured run's as whole files.
    const std::vector<std::string> lines{"colmark: chain B -> row lacO_B: 11 of 11 identical (100.0%)",
                                         "colmark: chain C -> row lacO_C: 11 of 11 identical (100.0%)",
                                         "colmark: chain A -> row LACI_ECOLI: 51 of 51 identical (100.0%)"};
    for (const char* structure :
         {"nmr/lac_repressor_1lcd/1lcd.pdb.gz", "nmr/lac_repressor_1lcd/1lcd.cif.gz"}) {
        // The empty string stands for no model given: neither a model key nor a --model option is
        // written, and the results must then be those of model 1.
        for (const std::string model : {"", "2", "3"}) {
            SCOPED_TRACE(std::string(structure) + " model " + model);
            std::string sections;
            // The first element is spelled as std::pair to fix the list's type; the braced ones
            // after it convert to that type.
            for (const auto& [row, chain] : {std::pair{"lacO_B", "B"}, {"lacO_C", "C"}, {"LACI_ECOLI", "A"}})
                sections += std::string("[") + row + "]\nchain=" + chain + "\n" +
                            (model.empty() ? "" : "model=" + model + "\n");
            WriteFile(Dir + "/run.ini", "[check_task]\npdb_file=" + Data(structure) + "\nfasta_file=" +
                                            alignment + "\nscr_file=ini.spt\nmap_file=ini.tsv\n" + sections);
            const TToolResult ini = Run({"run.ini"});
            ASSERT_EQ(ini.ExitCode, 0) << ini.Stderr;
            std::vector<std::string> args{"--map", "two.tsv", "--script", "two.spt"};
            if (!model.empty()) args.insert(args.end(), {"--model", model});
            args.push_back(Data(structure));
            args.push_back(alignment);
            const TToolResult two = Run(args);
            ASSERT_EQ(two.ExitCode, 0) << two.Stderr;
            EXPECT_EQ(ChainLines(two), lines);
            const std::string map = ReadFile(Dir + "/two.tsv");
            EXPECT_EQ(map, ReadFile(Dir + "/ini.tsv"));
            EXPECT_EQ(ReadFile(Dir + "/two.spt"), ReadFile(Dir + "/ini.spt"));
            // Every residue of the map is of the model asked for (the second column).
            const std::string tab = "\t" + (model.empty() ? std::string("1") : model) + "\t";
            // The empty prefix takes each line of the map: one leading line that is not a residue,
            // then 11 + 11 + 51 residues, 74 in all. The loop starts at 1 to skip that leading
            // line.
            const std::vector<std::string> mapLines = LinesStartingWith(map, "");
            ASSERT_EQ(mapLines.size(), 1u + 11 + 11 + 51);
            for (std::size_t i = 1; i < mapLines.size(); ++i)
                EXPECT_NE(mapLines[i].find(tab), std::string::npos) << mapLines[i];
        }
    }
    // The entry has models 1 to 3, so 4 is the first number past the end. The exit code is 1, as
    // for other faults in the input, not the 2 of a usage error.
    const TToolResult r = Run({"--model", "4", Data("nmr/lac_repressor_1lcd/1lcd.pdb.gz"), alignment});
    EXPECT_EQ(r.ExitCode, 1);
    EXPECT_NE(r.Stderr.find("has no model 4"), std::string::npos) << r.Stderr;
}

// The alignment gzipped, from standard input (which cannot be read twice), or with CR LF line
// ends gives the map of the plain file; on the protease's 425 rows, many as good as the best.
TEST_F(TwoFileCall, TheAlignmentInEveryFormGivesTheSameMap)
{
    // Each string holds a structure and an alignment under cases/, split at the colon: the part
    // before it goes to structure, the part after it to alignment.
    for (const char* set : {"hemoglobin_2hhb/2hhb.pdb:hemoglobin_2hhb/globins.fasta",
                            "hiv_protease_hivp/hivp.pdb:hiv_protease_hivp/hivp_xray.fa"}) {
        SCOPED_TRACE(set);
        const std::string pair = set;
        const std::string structure = Data("cases/" + pair.substr(0, pair.find(':')));
        const std::string alignment = Data("cases/" + pair.substr(pair.find(':') + 1));
        const std::string text = ReadFile(alignment);
        WriteFile(Dir + "/aln.fa.gz", Gzip(text));
        std::string crlf;
        // Both branches are built as std::string because the conditional operator needs one common
        // type.
        for (const char c : text) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
        WriteFile(Dir + "/crlf.fa", crlf);
        const TToolResult plain = Run({"--map", "plain.tsv", structure, alignment});
        ASSERT_EQ(plain.ExitCode, 0) << plain.Stderr;
        // The reference map is read once from the plain file's run; the other forms write
        // form.tsv, so they cannot disturb it.
        const std::string expected = ReadFile(Dir + "/plain.tsv");
        struct TForm {
            std::string Alignment, Stdin;
        };
        // Only the "-" form supplies standard input. The other two get an empty one, so their rows
        // have to come from the named file.
        for (const TForm& form : {TForm{"aln.fa.gz", ""}, TForm{"-", text}, TForm{"crlf.fa", ""}}) {
            SCOPED_TRACE(form.Alignment);
            const TToolResult r = Run({"--map", "form.tsv", structure, form.Alignment}, form.Stdin);
            ASSERT_EQ(r.ExitCode, 0) << r.Stderr;
            EXPECT_EQ(ChainLines(r), ChainLines(plain));
            EXPECT_EQ(ReadFile(Dir + "/form.tsv"), expected);
        }
    }
}

// "-" reads the alignment from standard input; --script - writes the script to standard output;
// --quiet leaves standard error empty.
TEST_F(TwoFileCall, StandardStreamsAndQuiet)
{
    // The two dashes mean different things: the first is the value of --script and sends the
    // script to standard output, the second is the alignment argument and reads standard input.
    const TToolResult r = Run({"--quiet", "--script", "-", Data("cases/hemoglobin_2hhb/2hhb.pdb"), "-"},
                              ReadFile(Data("cases/hemoglobin_2hhb/globins.fasta")));
    EXPECT_EQ(r.ExitCode, 0);
    EXPECT_EQ(r.Stderr, "");
    EXPECT_NE(r.Stdout.find("define col1"), std::string::npos);
    // Asking for a script replaces the default page, so no page may appear.
    EXPECT_FALSE(fs::exists(Dir + "/2hhb.html"));
}

// A chain without a row is listed with its best candidate; with no chain associated the run fails.
TEST_F(TwoFileCall, ChainsWithoutARowAreListedWithTheirBestCandidate)
{
    // Chain B is the beta chain and matches HBB_HUMAN fully, but --row leaves it only the alpha
    // row HBA_HUMAN, which falls short of the 90% limit.
    const TToolResult r =
        Run({"--min-identity=90", "--chain", "B", "--row", "HBA_HUMAN", "--map", "m.tsv",
             Data("cases/hemoglobin_2hhb/2hhb.pdb"), Data("cases/hemoglobin_2hhb/globins.fasta")});
    EXPECT_EQ(r.ExitCode, 1);
    // This must be an ASSERT, because the next check indexes element 0.
    ASSERT_EQ(ChainLines(r).size(), 1u) << r.Stderr;
    EXPECT_TRUE(ChainLines(r)[0].starts_with("colmark: chain B: no row; best candidate HBA_HUMAN: "))
        << r.Stderr;
    EXPECT_NE(r.Stderr.find("colmark: error: no chain of the structure file"), std::string::npos) << r.Stderr;
    // A run that associates no chain must not leave a map behind.
    EXPECT_FALSE(fs::exists(Dir + "/m.tsv"));
}

// What the user names and is missing ends the run with the file and the cause.
TEST_F(TwoFileCall, MissingChainRowOrModelIsAnError)
{
    // Row names are matched with their case: the alignment has HBA_HUMAN, so 'hba_human' counts as
    // missing.
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases{
        {{"--chain", "Q"}, "has no chain 'Q'"},
        {{"--row", "hba_human"}, "has no row named 'hba_human'"},
        {{"--model", "7"}, "has no model 7"},
    };
    for (const auto& [options, message] : cases) {
        SCOPED_TRACE(message);
        std::vector<std::string> args = options;
        args.push_back(Data("cases/hemoglobin_2hhb/2hhb.pdb"));
        args.push_back(Data("cases/hemoglobin_2hhb/globins.fasta"));
        const TToolResult r = Run(args);
        EXPECT_EQ(r.ExitCode, 1);
        EXPECT_NE(r.Stderr.find(message), std::string::npos) << r.Stderr;
    }
    // Only the end of the quoted name is searched for, because the message may carry the temporary
    // directory's path in front of it.
    const TToolResult r = Run({Dir + "/nosuch.pdb", Data("cases/hemoglobin_2hhb/globins.fasta")});
    EXPECT_EQ(r.ExitCode, 1);
    EXPECT_NE(r.Stderr.find("nosuch.pdb' not found"), std::string::npos) << r.Stderr;
}

// An alignment without rows is named once as such, not as every chain's missing row.
TEST_F(TwoFileCall, AnAlignmentWithoutRowsIsNamedOnce)
{
    // The two files fail differently: one has no content at all, the other has text in a form that
    // is not recognised, and the message for the second says why.
    WriteFile(Dir + "/empty.fasta", "");
    WriteFile(Dir + "/notes.fasta", "HBA_HUMAN VLSPADKTNVKAAWGKVGAHAGEYGAEALERMFLSFPTTKTYFPHF\n");
    const std::vector<std::pair<std::string, std::string>> cases{
        {"empty.fasta", "colmark: error: alignment file 'empty.fasta' has no rows\n"},
        {"notes.fasta",
         "colmark: error: alignment file 'notes.fasta' has no rows colmark can use: it does not start with "
         "'>' and is "
         "no Stockholm or Clustal file\n"},
    };
    for (const auto& [file, message] : cases) {
        SCOPED_TRACE(file);
        const TToolResult r = Run({Data("cases/hemoglobin_2hhb/2hhb.pdb"), file});
        EXPECT_EQ(r.ExitCode, 1);
        // The whole of standard error is compared, so a chain line or a second error would fail
        // the test.
        EXPECT_EQ(r.Stderr, message);
    }
}

// Usage errors exit 2 with the synopsis; a lone argument stays a configuration file.
TEST_F(TwoFileCall, UsageErrorsExitTwoWithTheSynopsis)
{
    // No files a, b or m.tsv are created, so these runs have to fail on their arguments before a
    // missing file is reported, which would exit 1. In the fourth case --map comes last, so
    // nothing follows to be its value; 101 lies just past the upper limit of 100.
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases{
        {{"--bogus", "a", "b"}, "unknown option '--bogus'"},
        {{"-x", "a", "b"}, "unknown option '-x'"},
        {{"--quiet=1", "a", "b"}, "option '--quiet' takes no value"},
        {{"a", "b", "--map"}, "option '--map' needs a value (FILE)"},
        {{"--model", "x2", "a", "b"}, "--model 'x2' is not an integer"},
        {{"--min-placed", "101", "a", "b"}, "--min-placed '101' is not a percentage from 0 to 100"},
        {{"--union-name", "1x", "a", "b"}, "--union-name '1x' is not a valid set name"},
        {{"--color-by=rmsd", "a", "b"}, "--color-by 'rmsd' is none of apdb, irmsd, conservation"},
        {{"a", "b", "c"}, "too many arguments"},
        {{"--map", "m.tsv", "run.ini"}, "options go with STRUCTURE and ALIGNMENT"},
    };
    for (const auto& [args, message] : cases) {
        SCOPED_TRACE(message);
        const TToolResult r = Run(args);
        EXPECT_EQ(r.ExitCode, 2);
        EXPECT_NE(r.Stderr.find("colmark: error: " + message), std::string::npos) << r.Stderr;
        EXPECT_NE(r.Stderr.find("colmark [OPTIONS] STRUCTURE ALIGNMENT"), std::string::npos);
        // The synopsis goes to standard error with the message, so a script read from standard
        // output would not be mixed with it.
        EXPECT_EQ(r.Stdout, "");
    }
}

// scoring=blosum62 and --scoring blosum62 align alike, and otherwise than identity (HBB_HUMAN is
// 45-50% identical to chain A); identity, named or not, is the run without the key. A nucleic-acid
// chain is aligned by identity under either.
TEST_F(TwoFileCall, ScoringByKeyAndOption)
{
    // The scoring argument is a complete line with its newline, or empty, and is placed before
    // [HBB_HUMAN] so that it belongs to [check_task]. The lambda returns the map's text, so it
    // uses EXPECT: a failing ASSERT returns void and would not compile here.
    const auto ini = [&](const std::string& scoring) {
        WriteFile(Dir + "/run.ini", "[check_task]\npdb_file=" + Data("cases/hemoglobin_2hhb/2hhb.pdb") +
                                        "\nfasta_file=" + Data("cases/hemoglobin_2hhb/globins.fasta") +
                                        "\nscr_file=out.spt\nmap_file=out.tsv\n" + scoring +
                                        "[HBB_HUMAN]\nchain=A\n");
        const TToolResult r = Run({"run.ini"});
        EXPECT_EQ(r.ExitCode, 0) << r.Stderr;
        return ReadFile(Dir + "/out.tsv");
    };
    const auto option = [&](const std::string& scoring, const std::string& structure,
                            const std::string& alignment) {
        const TToolResult r =
            Run({"--scoring", scoring, "--map", "two.tsv", Data(structure), Data(alignment)});
        EXPECT_EQ(r.ExitCode, 0) << r.Stderr;
        return ReadFile(Dir + "/two.tsv");
    };
    // Taken without a scoring key, this map is the baseline for the comparisons below. Each call
    // overwrites out.tsv, which is harmless because the text has already been returned.
    const std::string identity = ini("");
    EXPECT_EQ(ini("scoring=identity\n"), identity);
    const std::string blosum = ini("scoring=blosum62\n");
    EXPECT_NE(blosum, identity);
    const TToolResult two =
        Run({"--scoring=blosum62", "--chain", "A", "--row", "HBB_HUMAN", "--map", "two.tsv",
             Data("cases/hemoglobin_2hhb/2hhb.pdb"), Data("cases/hemoglobin_2hhb/globins.fasta")});
    EXPECT_EQ(ReadFile(Dir + "/two.tsv"), blosum);
    // 63 / 141 is 0.4468, printed as 44.7%. The pair is accepted at that identity because no
    // --min-identity is given and both chain and row are named.
    EXPECT_EQ(ChainLines(two),
              std::vector<std::string>{"colmark: chain A -> row HBB_HUMAN: 63 of 141 identical (44.7%)"});
    EXPECT_EQ(ini("scoring=pam250\n"), identity);  // with a warning

    const std::string dna = "dna/lac_operator_1lcd/1lcd_model1.pdb.gz";
    const std::string dnaRows = "dna/lac_operator_1lcd/lac_operator.fasta";
    // Both calls write two.tsv, but each returns its text before the other runs, so the order in
    // which the arguments are evaluated does not matter.
    EXPECT_EQ(option("blosum62", dna, dnaRows), option("identity", dna, dnaRows));
}

// --color-by colours the scripts as the key color_by does: the PyMOL script of the two-file call
// equals the configured run's with the same parts, and is not the one without the option.
TEST_F(TwoFileCall, ColorByIsTheKeysOption)
{
    const std::string structure = Data("cases/hemoglobin_2hhb/2hhb.pdb");
    const std::string alignment = Data("cases/hemoglobin_2hhb/globins.fasta");
    // The sections name chains A and B with their rows, while the calls below name just the chains
    // and leave the rows to be found. The scripts can only be equal if the same rows are chosen.
    WriteFile(Dir + "/run.ini", "[check_task]\npdb_file=" + structure + "\nfasta_file=" + alignment +
                                    "\nscr_file=out.spt\npymol_file=ini.pml\ncolor_by=conservation\n"
                                    "[HBA_HUMAN]\nchain=A\n[HBB_HUMAN]\nchain=B\n");
    ASSERT_EQ(Run({"run.ini"}).ExitCode, 0);
    const TToolResult coloured = Run({"--chain", "A", "--chain", "B", "--color-by", "conservation", "--pymol",
                                      "two.pml", structure, alignment});
    ASSERT_EQ(coloured.ExitCode, 0) << coloured.Stderr;
    ASSERT_EQ(Run({"--chain", "A", "--chain", "B", "--pymol", "plain.pml", structure, alignment}).ExitCode,
              0);
    const std::string script = ReadFile(Dir + "/two.pml");
    EXPECT_EQ(script, ReadFile(Dir + "/ini.pml"));
    // Without this check the test would also pass if both the key and the option were ignored.
    EXPECT_NE(script, ReadFile(Dir + "/plain.pml"));
}

// The same bad value is treated differently by source: in a configuration it gives a warning and
// falls back to identity, on the command line it is refused with exit code 2. The first run's exit
// code is not checked, since its configuration names no structure.
TEST_F(TwoFileCall, AnUnknownScoringIsWarnedAboutOrAUsageError)
{
    WriteFile(Dir + "/run.ini", "[check_task]\nscoring=pam250\n");
    const TToolResult r = Run({"run.ini"}, ">r\nAC\n");
    EXPECT_NE(r.Stderr.find("warning: scoring 'pam250' is neither identity nor blosum62; using identity"),
              std::string::npos)
        << r.Stderr;
    const TToolResult option = Run({"--scoring", "pam250", "a", "b"});
    EXPECT_EQ(option.ExitCode, 2);
    EXPECT_NE(option.Stderr.find("--scoring 'pam250' is neither identity nor blosum62"), std::string::npos);
}

// The number of plain arguments picks the form: none gives colmark.ini, one is a configuration
// name, two are a structure and an alignment. --help wins even with two names after it, and "--"
// lets a name begin with a dash.
TEST(CommandLine, ArgumentsChooseTheForm)
{
    EXPECT_EQ(ParseCommandLine({}).ConfigurationName, "colmark.ini");
    EXPECT_EQ(ParseCommandLine({"my.ini"}).ConfigurationName, "my.ini");
    EXPECT_EQ(ParseCommandLine({"-"}).ConfigurationName, "-");
    EXPECT_EQ(ParseCommandLine({"--", "--odd.ini"}).ConfigurationName, "--odd.ini");
    EXPECT_EQ(ParseCommandLine({"--help", "a", "b"}).Action, TCommandLineAction::Help);
    EXPECT_EQ(ParseCommandLine({"--version"}).Action, TCommandLineAction::Version);

    // After "--" the name "-s.pdb" is a file and not an option, while a lone "-" still means
    // standard input and is stored as an empty alignment name. The repeated --chain collects its
    // values in order.
    const TCommandLine c =
        ParseCommandLine({"--pymol=v.pml", "--chain", "A", "--chain=C", "--", "-s.pdb", "-"});
    ASSERT_EQ(c.Action, TCommandLineAction::TwoFile) << c.Error;
    EXPECT_EQ(c.Run.PdbFileName, "-s.pdb");
    EXPECT_EQ(c.Run.AlignmentFileName, "");  // standard input
    EXPECT_EQ(c.Run.FindChains.Chains, (std::vector<std::string>{"A", "C"}));
    EXPECT_FALSE(c.Run.WriteScript);
    // An ASSERT, because the checks after it read Outputs[0].
    ASSERT_EQ(c.Run.Outputs.size(), 1u);  // no page when another output is asked for
    EXPECT_EQ(c.Run.Outputs[0].Key, "pymol_file");
    EXPECT_EQ(c.Run.Outputs[0].FileName, "v.pml");
}

TEST(CommandLine, DefaultPageIsTheStructuresStem)
{
    for (const auto& [structure, page] :
         std::vector<std::pair<std::string, std::string>>{{"2hhb.pdb", "2hhb.html"},
                                                          {"data/2HHB.PDB.GZ", "2HHB.html"},
                                                          {"x/1abc.cif.gz", "1abc.html"},
                                                          {"pdb1abc.ent", "pdb1abc.html"},
                                                          {"model.v2", "model.v2.html"},
                                                          {".pdb", ".pdb.html"}})
        EXPECT_EQ(DefaultPageName(structure), page) << structure;
}

}  // namespace
