/*
 * Checks how text is recognised as mmCIF or PDB, and how an mmCIF atom table becomes the tree of
 * models, chains and residues that a PDB file gives. Most tests load a text or a file into a
 * TProtein and flatten a model with Residues() into rows that can be compared and printed. Short
 * texts written here fix the rules for single fields and for errors; entries from the test data
 * are loaded in both formats and their trees compared. A malformed value raises EPdbException
 * unless RaiseOnError is cleared before loading.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "Gzip.h"
#include "RunTool.h"
#include "structure/uPDBErrors.h"
#include "structure/uPDBStructure.h"
#include "structure/uStructureFormat.h"

namespace fs = std::filesystem;

namespace {

// Author fields that differ from the label fields everywhere they can: chain, number, name.
const char* const SmallCif = R"(# a comment before the block
data_TEST
_entry.id TEST
loop_
_entity.id
_entity.type
1 polymer
2 water
loop_
_atom_site.group_PDB
_atom_site.id
_atom_site.type_symbol
_atom_site.label_atom_id
_atom_site.label_alt_id
_atom_site.label_comp_id
_atom_site.label_asym_id
_atom_site.label_entity_id
_atom_site.label_seq_id
_atom_site.pdbx_PDB_ins_code
_atom_site.Cartn_x
_atom_site.Cartn_y
_atom_site.Cartn_z
_atom_site.occupancy
_atom_site.B_iso_or_equiv
_atom_site.pdbx_formal_charge
_atom_site.auth_seq_id
_atom_site.auth_comp_id
_atom_site.auth_asym_id
_atom_site.auth_atom_id
_atom_site.pdbx_PDB_model_num
ATOM   1 N N   . GLY C 1 1 ?  1.000 2.000 -3.500 1.00 10.00 ? 10 GLY B N   1
ATOM   2 C CA  . GLY C 1 1 ?  1.234 2.000 3.000  0.50 11.00 ? 10 GLY B CA  1
ATOM   3 C CA  A SER C 1 2 A  2.000 2.000 3.000  1.00 12.00 ? 10 SER B CA  1
ATOM   4 C CA  . TRP D 1 1 ?  3.000 2.000 3.000  1.00 13.00 ? 5  TRP A CA  1
HETATM 5 O O   . HOH E 2 . ?  4.000 2.000 3.000  1.00 14.00 ? 101 HOH A O  1
ATOM   6 C CA  . LYS F 1 1 B  5.000 2.000 3.000  1.00 15.00 1 7  LYS AB CA 1
ATOM   7 C CA  . LYS F 1 2 ?  6.000 2.000 3.000  1.00 15.00 ? 8  LYS ab CA 1
ATOM   8 C CA  . ALA C 1 1 ?  7.000 2.000 3.000  1.00 16.00 ? 11 ALA B "CA" 2
)";

// What a tree comparison sees of one residue. Coordinates and atom names are not part of it, so
// tests that care about them look at the atoms themselves.
struct TResidueRow {
    std::string Chain;
    std::string Name;
    std::int32_t Number;
    char Insertion;
    std::int32_t Atoms;
};

// Rows follow the model's chain order and then the residue order, so equal vectors also mean the
// same order and the same grouping of atoms. A chain without residues leaves no row, and HetAtoms
// is not walked: its count has to be compared separately.
std::vector<TResidueRow> Residues(const TModel& model)
{
    std::vector<TResidueRow> rows;
    for (std::int32_t c = 0; c < model.Count(); ++c)
        for (std::int32_t r = 0; r < model.Chains(c)->Count(); ++r) {
            const TResidue* residue = model.Chains(c)->Residues(r);
            rows.push_back({model.Chains(c)->ChainName, residue->ResidueName, residue->ResidueNumber,
                            residue->InsertionCode, residue->Count()});
        }
    return rows;
}

// Comparing two vectors of rows finds this by argument-dependent lookup, so it must stay in the
// namespace of TResidueRow.
bool operator==(const TResidueRow& a, const TResidueRow& b)
{
    return a.Chain == b.Chain && a.Name == b.Name && a.Number == b.Number && a.Insertion == b.Insertion &&
           a.Atoms == b.Atoms;
}

// GoogleTest finds this by argument-dependent lookup and prints rows with it when a comparison
// fails. The SER of SmallCif prints as B:SER10'A' x1.
void PrintTo(const TResidueRow& r, std::ostream* os)
{
    *os << r.Chain << ':' << r.Name << r.Number << '\'' << r.Insertion << "' x" << r.Atoms;
}

}  // namespace

TEST(StructureFormat, FoundFromTheFirstCharacters)
{
    // Head is the start of a text, and Whole says that nothing follows it. With Whole set, a start
    // that was still open has to be settled, and it is settled as PDB.
    struct TCase {
        const char* Head;
        bool Whole;
        bool Decided;
        TStructureFormat Format;
    };
    // White space, finished comment lines and a UTF-8 byte order mark may stand before the data_
    // tag, whose letters may have either case. "dat_" is settled at its fourth character, since no
    // further text can turn it into the tag; "REMARK data_x" is PDB although the tag follows later
    // in the line.
    const TCase cases[] = {
        {"data_1abc\n", false, true, TStructureFormat::Cif},
        {"DATA_x", false, true, TStructureFormat::Cif},
        {"# made by hand\n\n  \tdata_x", false, true, TStructureFormat::Cif},
        {"\xEF\xBB\xBF"
         "data_x",
         false, true, TStructureFormat::Cif},
        {"HEADER    OXYGEN TRANSPORT", false, true, TStructureFormat::Pdb},
        {"ATOM      1  N   VAL A   1", false, true, TStructureFormat::Pdb},
        {"data", false, false, TStructureFormat::Pdb},  // could still become data_
        {"data", true, true, TStructureFormat::Pdb},
        {"dat_", false, true, TStructureFormat::Pdb},
        {"# a comment not yet ended", false, false, TStructureFormat::Pdb},
        {"# a comment not yet ended", true, true, TStructureFormat::Pdb},
        {"", false, false, TStructureFormat::Pdb},
        {"", true, true, TStructureFormat::Pdb},
        {"REMARK data_x\n", false, true, TStructureFormat::Pdb},
    };
    for (const TCase& c : cases) {
        // Starts as the opposite of the expected answer, so a call that leaves the flag untouched
        // fails the check below.
        bool decided = !c.Decided;
        const TStructureFormat format = FormatOfText(c.Head, c.Whole, decided);
        EXPECT_EQ(decided, c.Decided) << c.Head;
        if (decided) {
            EXPECT_EQ(format, c.Format) << c.Head;
        }
    }
}

// Text read in pieces: asked after every piece, the scan gives the answer of the whole text,
// wherever the pieces are cut (inside the byte order mark, a comment, a line end or the tag).
TEST(StructureFormat, PiecesGiveTheAnswerOfTheWholeText)
{
    for (const std::string text : {"data_1abc\n", "# one\n#two\r\n \t\nDATA_x\n", "\xEF\xBB\xBF# c\ndata_x",
                                   "  \n# c\nHEADER x\n", "# c\n#\n", "dat", "# data_x\nATOM", "\n\ndata"}) {
        bool wholeDecided = false;
        const TStructureFormat whole = FormatOfText(text, true, wholeDecided);
        for (std::size_t cut = 0; cut <= text.size(); ++cut)
            for (std::size_t second = cut; second <= text.size(); ++second) {
                // One scan keeps its state over up to three calls, and each call is given all the
                // text so far, not just the new piece. For "data_1abc\n" with cut 2 and second 5
                // the calls would offer "da", "data_" and then everything. The || stops asking
                // once a call has decided, and where cut equals second a call brings no new text.
                TStructureFormatScan scan;
                bool decided = scan.Decide(std::string_view(text).substr(0, cut), false) ||
                               scan.Decide(std::string_view(text).substr(0, second), false) ||
                               scan.Decide(text, true);
                EXPECT_TRUE(decided);
                EXPECT_EQ(scan.Format(), whole) << text << " cut at " << cut << ", " << second;
            }
    }
}

TEST(CifReader, BuildsTheTreeFromAuthorFieldsInFileOrder)
{
    TProtein protein("t.cif");
    protein.LoadFromText(SmallCif);
    EXPECT_EQ(protein.Format, TStructureFormat::Cif);
    EXPECT_EQ(protein.Lines.size(), 0u);
    ASSERT_EQ(protein.Count(), 2);
    const TModel& first = *protein.Models(0);
    EXPECT_EQ(first.ModelNumber, 1);
    // Label chain C with number 1 appears as author chain B with number 10, and its two atoms form
    // one GLY. GLY 10 and SER 10A share a number but are two residues, and an insertion code of
    // '?' becomes a blank. The two LYS share label chain F, yet their author names AB and ab
    // differ in case and make two chains. Chain B stays ahead of A because chains keep the order
    // of their first atoms.
    const std::vector<TResidueRow> expected{{"B", "GLY", 10, ' ', 2},
                                            {"B", "SER", 10, 'A', 1},
                                            {"A", "TRP", 5, ' ', 1},
                                            {"AB", "LYS", 7, 'B', 1},
                                            {"ab", "LYS", 8, ' ', 1}};
    EXPECT_EQ(Residues(first), expected);
    // One-character chains keep their letter; longer names are found by the whole name only.
    EXPECT_EQ(first.Chains(0)->ChainID, 'B');
    EXPECT_EQ(first.Chains(2)->ChainID, '\0');
    EXPECT_EQ(first.ChainByName("AB"), first.Chains(2));
    EXPECT_EQ(first.ChainByName("ab"), first.Chains(3));
    // A lookup by letter ignores case, so 'a' finds chain A and does not stop at AB or ab. The
    // lookup by name is exact: "Ab" below matches neither of them.
    EXPECT_EQ(first.ChainByLetter('a'), first.Chains(1));
    EXPECT_EQ(first.ChainByName("Ab"), nullptr);
    // The water goes to the hetero list as a HETATM record of a PDB file does.
    ASSERT_EQ(first.HetAtoms->Count(), 1);
    EXPECT_EQ(first.HetAtoms->Atoms(0)->Serial, 5);

    const TAtom& n = *first.Chains(0)->Residues(0)->Atoms(0);
    // The bare name N is padded to the four columns of a PDB atom name, which lets names from both
    // formats be compared directly.
    EXPECT_EQ(n.AtomName, " N  ");
    EXPECT_EQ(n.Element, "N");
    EXPECT_EQ(n.Z, -3500);  // thousandths, as the PDB reader keeps coordinates
    const TAtom& ca = *first.Chains(0)->Residues(0)->Atoms(1);
    EXPECT_EQ(ca.X, 1234);
    EXPECT_FLOAT_EQ(ca.Occupancy, 0.5f);
    EXPECT_EQ(first.Chains(0)->Residues(1)->Atoms(0)->AltLoc, 'A');
    EXPECT_EQ(first.Chains(2)->Residues(0)->Atoms(0)->Charge, 1);

    // Atom 8 carries model number 2 and so opens a second model, although its chain name B is
    // already in use in the first.
    const TModel& second = *protein.Models(1);
    EXPECT_EQ(second.ModelNumber, 2);
    EXPECT_EQ(Residues(second), (std::vector<TResidueRow>{{"B", "ALA", 11, ' ', 1}}));
}

TEST(CifReader, LabelFieldsStandInForMissingAuthorFieldsAndEntitiesForMissingGroups)
{
    // The table has no auth_ columns, no group_PDB and no model number. MET and ALA belong to
    // entity 1, a polymer, and stay in chain A. GLY has '?' for its entity and is kept in chain C
    // by its residue name.
    const char* text = R"(data_x
loop_
_entity.id
_entity.type
1 polymer
2 non-polymer
loop_
_atom_site.id
_atom_site.label_atom_id
_atom_site.label_comp_id
_atom_site.label_asym_id
_atom_site.label_entity_id
_atom_site.label_seq_id
_atom_site.Cartn_x
_atom_site.Cartn_y
_atom_site.Cartn_z
1 CA MET A 1 1 0 0 0
2 CA ALA A 1 2 0 0 0
3 FE HEM B 2 . 0 0 0
4 CA GLY C ? 3 0 0 0
5 O HOH C ? . 0 0 0
)";
    TProtein protein("t.cif");
    protein.LoadFromText(text);
    ASSERT_EQ(protein.Count(), 1);
    const TModel& model = *protein.Models(0);
    // Without a model column the atoms form a single model numbered 1.
    EXPECT_EQ(model.ModelNumber, 1);
    const std::vector<TResidueRow> expected{
        {"A", "MET", 1, ' ', 1}, {"A", "ALA", 2, ' ', 1}, {"C", "GLY", 3, ' ', 1}};
    EXPECT_EQ(Residues(model), expected);
    // HEM by its entity, the water by the residue table (no entity given).
    EXPECT_EQ(model.HetAtoms->Count(), 2);
}

TEST(CifReader, TextThatIsNotCifOrHasNoAtomsGivesNoTree)
{
    TProtein broken("broken.cif");
    try {
        broken.LoadFromText("data_x\nloop_\n_atom_site.id\n'unclosed\n");
        FAIL() << "no error";
    } catch (const EPdbException& e) {
        EXPECT_NE(e.Message().find("broken.cif"), std::string::npos) << e.Message();
    }
    // Text that is valid but has no atom table is no error; it gives a protein without models.
    TProtein empty("empty.cif");
    empty.LoadFromText("data_x\n_cell.length_a 10\n");
    EXPECT_EQ(empty.Count(), 0);

    TProtein malformed("m.cif");
    const std::string bad =
        "data_x\nloop_\n_atom_site.Cartn_x\n_atom_site.Cartn_y\n_atom_site.Cartn_z\n"
        "_atom_site.auth_seq_id\n_atom_site.auth_asym_id\n_atom_site.auth_comp_id\n"
        "1 2 3 1x A GLY\n";
    EXPECT_THROW(malformed.LoadFromText(bad), EPdbException);
    TProtein lenient("m.cif");
    // Has to be cleared before loading. The number 1x is then read as 0 and the row is kept, so
    // chain A still gets its GLY.
    lenient.RaiseOnError = false;
    lenient.LoadFromText(bad);
    EXPECT_EQ(lenient.Models(0)->Chains(0)->Residues(0)->ResidueNumber, 0);
}

// A value that its column cannot hold is refused with its tag, its text and its line, also
// where it would overflow 32 bits; a quoted value or a text field before it keeps the count.
TEST(CifReader, MalformedValuesAreNamedByTagAndLine)
{
    // The title of several lines, the quoted atom name and the row spread over three lines around
    // a comment could each upset a count of lines or values. The two rows are sound and give GLY 1
    // and GLY 2 of model 1, so the row appended by a case is the third.
    const std::string head =
        "data_x\n"
        "_struct.title\n;a title\nof two lines\n;\n"
        "loop_\n_atom_site.group_PDB\n_atom_site.label_atom_id\n_atom_site.Cartn_x\n_atom_site.Cartn_y\n"
        "_atom_site.Cartn_z\n_atom_site.auth_seq_id\n_atom_site.auth_asym_id\n_atom_site.auth_comp_id\n"
        "_atom_site.pdbx_PDB_model_num\n_atom_site.id\n"
        "ATOM \"C1'\" 1 2 3 1 A GLY 1 1\n"             // line 16
        "ATOM CA\n1 2 3 # a comment\n 2 A GLY 1 2\n";  // lines 17-19
    struct TCase {
        std::string Row;  // line 20
        std::string Message;
    };
    // The first two numbers lie one step outside the 32-bit range at either end. The quoted '4' is
    // refused as an id although its digits would fit. Coordinates are held in thousandths, which
    // puts their limit at 2147483.647; 3e7 would need 30000000000 thousandths.
    const TCase cases[] = {
        {"ATOM CA 1 2 3 -2147483649 A GLY 1 3",
         "_atom_site.auth_seq_id '-2147483649' is not a 32-bit integer"},
        {"ATOM CA 1 2 3 2147483648 A GLY 1 3", "_atom_site.auth_seq_id '2147483648' is not a 32-bit integer"},
        {"ATOM CA 1 2 3 3 A GLY 99999999999 3",
         "_atom_site.pdbx_PDB_model_num '99999999999' is not a 32-bit integer"},
        {"ATOM CA 1 2 3 1x A GLY 1 3", "_atom_site.auth_seq_id '1x' is not a 32-bit integer"},
        {"ATOM CA 1 2 3 3 A GLY 1 '4'", "_atom_site.id '4' is not a 32-bit integer"},
        {"ATOM CA 1 y 3 3 A GLY 1 3", "_atom_site.Cartn_y 'y' is not a number"},
        {"ATOM CA 1 2 3e7 3 A GLY 1 3",
         "_atom_site.Cartn_z '3e7' is not a coordinate within 2147483.647 of 0"},
    };
    for (const TCase& c : cases) {
        TProtein protein("m.cif");
        try {
            protein.LoadFromText(head + c.Row + "\n");
            // Unlike FAIL, this does not leave the test, so the remaining cases still run.
            ADD_FAILURE() << "no error: " << c.Row;
        } catch (const EPdbException& e) {
            EXPECT_EQ(e.Message(), c.Message);
            EXPECT_EQ(e.LineNumber, 21) << c.Row;
        }
    }
    TProtein limits("m.cif");
    limits.LoadFromText(head + "ATOM CA 1 2 3 -2147483648 A GLY 2147483647 3\n");
    // The head's rows are in model 1 and the appended row opens model 2147483647, so it is found
    // at Models(1).
    ASSERT_EQ(limits.Count(), 2);
    EXPECT_EQ(limits.Models(1)->ModelNumber, 2147483647);
    // Written as a difference because 2147483648 does not fit a 32-bit int, so negating that
    // literal would give a value of a wider type.
    EXPECT_EQ(limits.Models(1)->Chains(0)->Residues(0)->ResidueNumber, -2147483647 - 1);
    // Lenient reading reads them as 0, as it does every malformed value.
    TProtein lenient("m.cif");
    lenient.RaiseOnError = false;
    lenient.LoadFromText(head + "ATOM CA 1 2 3 -2147483649 A GLY 1 3\n");
    // The head's GLY 1 and GLY 2 take places 0 and 1 of chain A, which leaves place 2 for the
    // malformed row.
    EXPECT_EQ(lenient.Models(0)->Chains(0)->Residues(2)->ResidueNumber, 0);

    // Tag-value pairs: the line of the pair.
    TProtein pairs("p.cif");
    try {
        pairs.LoadFromText(
            "data_x\n_atom_site.Cartn_x 1\n_atom_site.Cartn_y 2\n_atom_site.Cartn_z 3\n"
            "_atom_site.auth_comp_id ALA\n_atom_site.auth_seq_id 4294967297\n");
        ADD_FAILURE() << "no error";
    } catch (const EPdbException& e) {
        // 4294967297 is 2 to the 32nd plus 1. Cut to 32 bits it would pass as residue 1, so the
        // range has to be checked before the value is narrowed.
        EXPECT_EQ(e.Message(), "_atom_site.auth_seq_id '4294967297' is not a 32-bit integer");
        EXPECT_EQ(e.LineNumber, 6);
    }
}

// An _atom_site table without a coordinate column says which one, where the table starts.
TEST(CifReader, AMissingCoordinateColumnIsNamed)
{
    struct TCase {
        std::string Text;
        std::string Message;
        std::int64_t Line;
    };
    // For a loop the line is that of loop_ itself: 3 in the first case, where _entry.id comes
    // before it, and 2 in the second. The third case has no loop, so its line is that of the first
    // _atom_site pair. The second case also spells one tag in capitals, which must still count as
    // part of the table.
    const TCase cases[] = {
        {"data_x\n_entry.id x\nloop_\n_atom_site.id\n_atom_site.Cartn_y\n_atom_site.Cartn_z\n1 2 3\n",
         "the _atom_site table has no _atom_site.Cartn_x column", 3},
        {"data_x\nloop_\n_ATOM_SITE.ID\n_atom_site.Cartn_x\n_atom_site.Cartn_z\n1 2 3\n",
         "the _atom_site table has no _atom_site.Cartn_y column", 2},
        {"data_x\n_atom_site.id 1\n_atom_site.Cartn_x 1\n_atom_site.Cartn_y 2\n",
         "the _atom_site table has no _atom_site.Cartn_z column", 2},
    };
    for (const TCase& c : cases) {
        TProtein protein("c.cif");
        try {
            protein.LoadFromText(c.Text);
            ADD_FAILURE() << "no error: " << c.Text;
        } catch (const EPdbException& e) {
            EXPECT_EQ(e.Message(), c.Message);
            EXPECT_EQ(e.LineNumber, c.Line) << c.Text;
        }
    }
    // Without any _atom_site table the file simply holds no atoms.
    TProtein none("n.cif");
    none.LoadFromText("data_x\nloop_\n_atom_type.symbol\nC\n");
    EXPECT_EQ(none.Count(), 0);
}

// The golden entries through gemmi's conversion build the same chains as the PDB files, and a
// gzip file loads as the file it holds.
TEST(CifReader, ConvertedEntriesGiveTheTreesOfThePdbFiles)
{
    const std::string dir = MakeTempDir("cifreader");
    const fs::path cases = fs::path(COLMARK_TEST_DATA) / "cases";
    for (const char* name : {"cytochrome_c_d1yeb", "elastase_1ppg_insertion_codes", "ferredoxin_1a70",
                             "hemoglobin_2hhb", "hiv_protease_hivp"}) {
        SCOPED_TRACE(name);
        // The PDB file is found by its extension, as its name does not follow from the folder's.
        // Each folder should hold just one: with several, the last one visited would be taken, and
        // the order of a directory walk is unspecified.
        fs::path pdbPath;
        for (const auto& entry : fs::directory_iterator(cases / name))
            if (entry.path().extension() == ".pdb") pdbPath = entry.path();
        TProtein pdb(pdbPath.string());
        pdb.Load();
        const std::string cifGz =
            (fs::path(COLMARK_TEST_DATA) / "cif" / (std::string(name) + ".cif.gz")).string();
        TProtein cif(cifGz);
        cif.Load();
        EXPECT_EQ(cif.Format, TStructureFormat::Cif);
        const std::string cifPath = dir + "/plain.cif";
        // Both formats are loaded plain and packed: the mmCIF entry is stored packed and unpacked
        // here, the PDB entry the other way round. The two temporary files are overwritten for
        // each entry.
        WriteFile(cifPath, Gunzip(cifGz));
        TProtein plainCif(cifPath);
        plainCif.Load();
        WriteFile(dir + "/entry.pdb.gz", Gzip(ReadFile(pdbPath.string())));
        TProtein pdbGz(dir + "/entry.pdb.gz");
        pdbGz.Load();
        EXPECT_EQ(pdbGz.Format, TStructureFormat::Pdb);
        EXPECT_EQ(pdbGz.Lines.size(), pdb.Lines.size());

        // An ASSERT, because the loop below uses the model numbers of pdb to index cif as well.
        ASSERT_EQ(cif.Count(), pdb.Count());
        for (std::int32_t m = 0; m < pdb.Count(); ++m) {
            const std::vector<TResidueRow> want = Residues(*pdb.Models(m));
            EXPECT_EQ(Residues(*cif.Models(m)), want);
            EXPECT_EQ(Residues(*plainCif.Models(m)), want);
            EXPECT_EQ(Residues(*pdbGz.Models(m)), want);
            EXPECT_EQ(cif.Models(m)->HetAtoms->Count(), pdb.Models(m)->HetAtoms->Count());
            // Residues() does not cover names and coordinates, so the first atom of each model is
            // compared for them. The match also shows that both readers pad names and scale
            // coordinates alike.
            const TAtom& a = *pdb.Models(m)->Chains(0)->Residues(0)->Atoms(0);
            const TAtom& b = *cif.Models(m)->Chains(0)->Residues(0)->Atoms(0);
            EXPECT_EQ(b.AtomName, a.AtomName);
            EXPECT_EQ(std::make_tuple(b.X, b.Y, b.Z), std::make_tuple(a.X, a.Y, a.Z));
        }
    }
    fs::remove_all(dir);
}

// Modified amino acids written as HETATM (MSE, M3L) stand in their chains from either format.
TEST(CifReader, ModifiedAminoAcidsStandInTheirChainsAsInThePdbFiles)
{
    const fs::path data(COLMARK_TEST_DATA);
    for (const char* name : {"semet_hba", "trimethyllysine_d1yeb"}) {
        SCOPED_TRACE(name);
        fs::path pdbPath;
        for (const auto& entry : fs::directory_iterator(data / "modified" / name))
            if (entry.path().extension() == ".pdb") pdbPath = entry.path();
        TProtein pdb(pdbPath.string());
        pdb.Load();
        TProtein cif((data / "cif" / ("modified_" + std::string(name) + ".cif.gz")).string());
        cif.Load();
        ASSERT_EQ(cif.Count(), pdb.Count());
        // Equal rows put each modified residue at the same place among its neighbours in both
        // formats. The equal hetero counts below show that the two readers also agree on what is
        // left out of the chains.
        EXPECT_EQ(Residues(*cif.Models(0)), Residues(*pdb.Models(0)));
        EXPECT_EQ(cif.Models(0)->HetAtoms->Count(), pdb.Models(0)->HetAtoms->Count());
    }
}

// Each residue of an mmCIF file keeps the chain its label fields give, where RasMol looks.
TEST(CifReader, ResiduesKeepTheirLabelChain)
{
    TProtein protein("t.cif");
    protein.LoadFromText(SmallCif);
    const TModel& first = *protein.Models(0);
    // Chains are built from the author names, so the label name has to be kept on the residue. It
    // cannot belong to the chain: in SmallCif author chain A covers label chain D for TRP and E
    // for the water.
    EXPECT_EQ(first.Chains(0)->Residues(0)->LabelChainName, "C");
    EXPECT_EQ(first.Chains(1)->Residues(0)->LabelChainName, "D");
    EXPECT_EQ(first.Chains(2)->Residues(0)->LabelChainName, "F");

    TProtein urokinase(
        (fs::path(COLMARK_TEST_DATA) / "cif_rasmol" / "urokinase_4zhl" / "4zhl.cif.gz").string());
    urokinase.Load();
    const TChain* u = urokinase.Models(0)->ChainByName("U");
    ASSERT_NE(u, nullptr);
    for (std::int32_t r = 0; r < u->Count(); ++r) EXPECT_EQ(u->Residues(r)->LabelChainName, "A");

    TProtein pdb((fs::path(COLMARK_TEST_DATA) / "cases" / "hemoglobin_2hhb" / "2hhb.pdb").string());
    pdb.Load();
    // A PDB file has no label fields, so the name stays empty.
    EXPECT_EQ(pdb.Models(0)->Chains(0)->Residues(0)->LabelChainName, "");
}

// Today's deoxynucleotide names (DA, DC, DG, DT) give their letters in both formats: the DNA
// strands of 1LCD.
TEST(CifReader, DeoxynucleotidesHaveTheirLettersInBothFormats)
{
    const fs::path data(COLMARK_TEST_DATA);
    TProtein pdb((data / "dna" / "lac_operator_1lcd" / "1lcd_model1.pdb.gz").string());
    pdb.Load();
    TProtein cif((data / "cif_rasmol" / "lac_operator_1lcd" / "1lcd_model1.cif.gz").string());
    cif.Load();
    ASSERT_EQ(cif.Format, TStructureFormat::Cif);
    ASSERT_EQ(pdb.Count(), 1);
    ASSERT_EQ(cif.Count(), 1);
    EXPECT_EQ(Residues(*cif.Models(0)), Residues(*pdb.Models(0)));
    for (const TProtein* protein : {&pdb, &cif}) {
        SCOPED_TRACE(protein->FileName);
        // The expected letters are lower case, as the deoxynucleotide rows give them. The strands
        // are reverse complements: aattgtgagcg read backwards and paired base by base gives
        // cgctcacaatt.
        for (auto [chain, letters] : {std::pair{'B', "aattgtgagcg"}, std::pair{'C', "cgctcacaatt"}}) {
            const TChain* strand = protein->Models(0)->ChainByLetter(chain);
            // Stops the test before a missing strand would be dereferenced below.
            ASSERT_NE(strand, nullptr);
            std::string read;
            for (std::int32_t r = 0; r < strand->Count(); ++r) read += strand->Residues(r)->OneLetterCode();
            EXPECT_EQ(read, letters);
        }
    }
    // The entry's label ids differ from its author ids: strand B is label chain A.
    EXPECT_EQ(cif.Models(0)->ChainByLetter('B')->Residues(0)->LabelChainName, "A");
}
