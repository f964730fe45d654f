/*
 * Checks how PDB text becomes a tree of models, chains, residues and atoms. Most tests compose
 * records with TAtomRecord, overwrite columns with WithColumns, join them and call LoadFromText;
 * the file tests go through Load with temporary files or stored entries. CurrentModel carries the
 * number of the last MODEL record to the atoms after it. The tests also fix which field fails
 * first, what stays in the tree after a failure, and how UnusedFields records fields that may be
 * read as zero.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Gzip.h"
#include "PdbText.h"
#include "RunTool.h"
#include "platform/Exception.h"
#include "structure/uPDBErrors.h"
#include "structure/uPDBStructure.h"

namespace {

// The newline after the last element opens no further line in the reader, so the number of lines
// read equals the number of elements joined.
std::string Join(const std::vector<std::string>& lines)
{
    std::string text;
    for (const auto& line : lines) text += line + "\n";
    return text;
}

// One character is added per residue, a '-' where the name has no letter, so a position in the
// string is also the residue's index in the chain.
std::string Sequence(const TChain& chain)
{
    std::string letters;
    for (std::int32_t i = 0; i < chain.Count(); ++i) letters += chain.Residues(i)->OneLetterCode();
    return letters;
}

// Counts the atoms filed under chains; those in the model's HetAtoms list are not included.
std::int32_t AtomCount(const TModel& model)
{
    std::int32_t n = 0;
    for (std::int32_t c = 0; c < model.Count(); ++c)
        for (std::int32_t r = 0; r < model.Chains(c)->Count(); ++r)
            n += model.Chains(c)->Residues(r)->Count();
    return n;
}

// The caller keeps the protein, so a test can look at what was stored before the load stopped. The
// prefix tells an error of the PDB reader from one of the platform's number conversion; other
// exceptions pass through and fail the test.
std::string LoadFailure(TProtein& protein, const std::string& text)
{
    try {
        protein.LoadFromText(text);
    } catch (const EPdbException& e) {
        return "pdb:" + e.Message();
    } catch (const EConvertError& e) {
        return "convert:" + e.Message();
    }
    return "(none)";
}

// Uses a fresh protein, for cases where the message alone matters and nothing left over from an
// earlier load may interfere.
std::string LoadFailure(const std::string& text)
{
    TProtein protein("");
    return LoadFailure(protein, text);
}

// A file of this content in a fresh folder, removed with the folder.
class TTempFile {
public:
    TTempFile(const std::string& name, const std::string& content)
        : Dir(MakeTempDir("pdb-reader")), Path(Dir + "/" + name)
    {
        // The stream is a temporary, so it is flushed and closed at the end of this statement and
        // a Load right after the constructor sees the whole content. Binary mode keeps the line
        // ends under test unchanged.
        std::ofstream(Path, std::ios::binary) << content;
    }
    // The folder goes when the object does, so the object has to live until the load that reads
    // Path has finished.
    ~TTempFile() { std::filesystem::remove_all(Dir); }
    // Dir must stay declared before Path: members are initialised in order of declaration, and
    // Path is built from Dir.
    std::string Dir;
    std::string Path;
};

std::string DataFile(const std::string& name)
{
    return std::string(COLMARK_TEST_DATA) + "/pdb/" + name;
}

// A structure of a golden case, the one stored copy of the real entries.
std::string CaseFile(const std::string& path)
{
    return std::string(COLMARK_TEST_DATA) + "/cases/" + path;
}

}  // namespace

TEST(ReaderTest, FileWithoutModelRecordsGivesModelOne)
{
    TProtein protein("");
    protein.LoadFromText(Join({TAtomRecord{.Chain = 'A'}.Line(), TAtomRecord{.Chain = 'B'}.Line()}));
    ASSERT_EQ(protein.Count(), 1);
    EXPECT_EQ(protein.Models(0)->ModelNumber, 1);
    // The argument is a model number and the result a position: model 1 stands at index 0, and a
    // number that is absent gives -1.
    EXPECT_EQ(protein.IndexOfModel(1), 0);
    EXPECT_EQ(protein.IndexOfModel(0), -1);
    EXPECT_EQ(protein.Models(0)->Count(), 2);
}

TEST(ReaderTest, ModelRecordsFileAtomsUnderTheirNumber)
{
    const std::string atom = TAtomRecord{}.Line();
    TProtein protein("");
    protein.LoadFromText(Join({"MODEL        1", atom, "ENDMDL", atom,  // after ENDMDL: still model 1
                               "MODEL        5", "MODEL        2", atom, atom, "ENDMDL", "MODEL     1",
                               atom,  // model 1 again, number right-aligned short
                               "MODEL        2", TAtomRecord{.Record = "HETATM"}.Line()}));
    ASSERT_EQ(protein.Count(), 2);  // MODEL 5 had no atoms
    EXPECT_EQ(protein.Models(0)->ModelNumber, 1);
    EXPECT_EQ(protein.Models(1)->ModelNumber, 2);
    // The three atoms are the one inside the first MODEL 1, the one after its ENDMDL and the one
    // after the second MODEL 1 record. They share residue and chain, so they gather in one
    // residue.
    EXPECT_EQ(protein.Models(0)->Chains(0)->Residues(0)->Count(), 3);
    EXPECT_EQ(protein.Models(1)->Chains(0)->Residues(0)->Count(), 2);
    EXPECT_EQ(protein.Models(1)->HetAtoms->Count(), 1);
    // The last MODEL record decides the value, and the end of the text does not reset it.
    EXPECT_EQ(protein.CurrentModel, 2);
    // The message quotes the columns as they stand in the line, leading blanks included.
    EXPECT_EQ(LoadFailure("MODEL       1x\n"), "pdb:model number '  1x' (columns 11-14) is not an integer");
    // Six characters complete the record name, so this is a MODEL record, and a missing number is
    // reported differently from a malformed one.
    EXPECT_EQ(LoadFailure("MODEL \n"),
              "pdb:model number (columns 11-14) is missing: the line ends at column 6");
    EXPECT_EQ(LoadFailure("MODEL\n"), "(none)");  // five characters: no record name
}

TEST(ReaderTest, ModelNumbersOfFiveDigitsAndMoreAreReadWhole)
{
    // Numbers from 10000 on run past column 14; columns 11-14 alone would merge model 10000 into
    // model 1000. A number that ends in column 14 or before reads as it always has.
    const std::string atom = TAtomRecord{}.Line();
    struct Case {
        std::string Line;
        std::int32_t Number;
    };
    // The number is followed past column 14 while no blank intervenes. In the line with the note,
    // 7 stands in column 14 and a blank follows, so the note is not taken as part of the number.
    // The lowest 32-bit value is still accepted.
    for (const Case& c : std::vector<Case>{{"MODEL     1000", 1000},
                                           {"MODEL     10000", 10000},
                                           {"MODEL     10001", 10001},
                                           {"MODEL     123456789   ", 123456789},
                                           {"MODEL     -2147483648", -2147483647 - 1},
                                           {"MODEL        7    a note after the number", 7},
                                           {"MODEL     9999" + std::string(66, ' '), 9999},
                                           {"MODEL      +12", 12}}) {
        TProtein protein("");
        protein.LoadFromText(Join({c.Line, atom}));
        ASSERT_EQ(protein.Count(), 1) << c.Line;
        EXPECT_EQ(protein.Models(0)->ModelNumber, c.Number) << c.Line;
    }
    TProtein protein("");
    protein.LoadFromText(Join({"MODEL     1000", atom, "ENDMDL", "MODEL     10000", atom, "ENDMDL",
                               "MODEL     10001", atom, "ENDMDL"}));
    // Reading columns 11-14 alone would turn 10000 and 10001 into 1000 and leave a single model
    // here.
    ASSERT_EQ(protein.Count(), 3);
    EXPECT_EQ(protein.Models(1)->ModelNumber, 10000);
    EXPECT_EQ(protein.Models(2)->ModelNumber, 10001);
    // The reported range grows with the text: eleven digits from column 11 end in column 21. The
    // value does not fit 32 bits, which is reported as not being an integer.
    EXPECT_EQ(LoadFailure("MODEL     99999999999\n"),
              "pdb:model number '99999999999' (columns 11-21) is not an integer");
    EXPECT_EQ(LoadFailure("MODEL     1234x\n"), "pdb:model number '1234x' (columns 11-15) is not an integer");
}

TEST(ReaderTest, OtherRecordsChangeNothing)
{
    const std::string atom = TAtomRecord{}.Line();
    TProtein protein("");
    // The record name is compared over its full six columns and with its case, so "atom  ", "ATOM
    // 1" and "ATOM" with a tab do not count as atoms. Names cut short, such as "ATOM " and
    // "HETAT", are passed over without an error.
    protein.LoadFromText(
        Join({"HEADER    TEST", "REMARK   1", atom, "ANISOU    1  CA  ALA A   1     1 2 3 4 5 6",
              "TER       2      ALA A   1", "CONECT    1    2", "atom  " + atom.substr(6),
              "ATOM 1" + atom.substr(6), "ATOM\t " + atom.substr(6), "ATOM ", "HETAT", "MODEL", "ENDMDL",
              "END", "", "MASTER", "ENDMDL  junk"}));
    ASSERT_EQ(protein.Count(), 1);
    EXPECT_EQ(AtomCount(*protein.Models(0)), 1);
    EXPECT_EQ(protein.Models(0)->HetAtoms->Count(), 0);
    // Lines without effect are stored too, the empty one included, which keeps LineIndex in step
    // with the text.
    EXPECT_EQ(protein.Lines.size(), 17u);
}

TEST(ReaderTest, AtomFieldsFromTheirColumns)
{
    const std::string atomLine = TAtomRecord{.Serial = 42,
                                             .Name = " CB ",
                                             .AltLoc = 'B',
                                             .ResName = "SER",
                                             .Chain = 'C',
                                             .ResSeq = -7,
                                             .ICode = 'X',
                                             .X = 0.25,
                                             .Y = -0.125,
                                             .Z = -123.5,
                                             .Occupancy = 0.5,
                                             .TempFactor = -12.5,
                                             .Element = "SE",
                                             .Charge = "2-"}
                                     .Line();
    // Guards the composed record itself: with another length, the element and charge would not be
    // in the columns this test means to read.
    ASSERT_EQ(atomLine.size(), 80u);
    TProtein protein("");
    // The REMARK line in front moves the atom to line index 1, so the check of LineIndex below
    // cannot pass on a value of 0.
    protein.LoadFromText("REMARK\n" + atomLine + "\n");
    TResidue* residue = protein.Models(0)->Chains(0)->Residues(0);
    EXPECT_EQ(protein.Models(0)->Chains(0)->ChainID, 'C');
    EXPECT_EQ(residue->ResidueName, "SER");
    EXPECT_EQ(residue->ResidueNumber, -7);
    EXPECT_EQ(residue->InsertionCode, 'X');
    EXPECT_EQ(residue->IndexInChain, 0);
    TAtom* atom = residue->Atoms(0);
    EXPECT_EQ(atom->Owner, residue);
    EXPECT_EQ(atom->Serial, 42);
    // Atom names keep their blanks, because their place in the four columns carries meaning: " CA
    // " is an alpha carbon and "CA  " is calcium.
    EXPECT_EQ(atom->AtomName, " CB ");
    EXPECT_EQ(atom->AltLoc, 'B');
    // Coordinates are held as integers in thousandths: 0.25 is written as 0.250 and stored as 250,
    // and -123.5 becomes -123500.
    EXPECT_EQ(atom->X, 250);
    EXPECT_EQ(atom->Y, -125);
    EXPECT_EQ(atom->Z, -123500);
    EXPECT_EQ(atom->Occupancy, 0.5f);
    EXPECT_EQ(atom->TempFactor, -12.5f);
    EXPECT_EQ(atom->Element, "SE");
    // The sign may follow the digit: "2-" is a charge of minus two.
    EXPECT_EQ(atom->Charge, -2);
    EXPECT_EQ(atom->LineIndex, 1);
    EXPECT_EQ(atom->Protein, &protein);
}

TEST(ReaderTest, HetatmRecordsGoToTheModelsHeteroAtomsOnly)
{
    TProtein protein("");
    protein.LoadFromText(
        Join({TAtomRecord{.Chain = 'A'}.Line(),
              TAtomRecord{.Record = "HETATM",
                          .Serial = 9,
                          .Name = " O  ",
                          .ResName = "HOH",
                          .Chain = 'W',
                          .ResSeq = 1,
                          .Element = " O"}
                  .Line(),
              // residue columns of a HETATM record are not read
              WithColumns(TAtomRecord{.Record = "HETATM", .Chain = 'W'}.Line(), 23, "zzzz")}));
    TModel* model = protein.Models(0);
    ASSERT_EQ(model->Count(), 1);  // no chain W
    EXPECT_EQ(model->Chains(0)->Count(), 1);
    ASSERT_EQ(model->HetAtoms->Count(), 2);
    TAtom* water = model->HetAtoms->Atoms(0);
    EXPECT_EQ(water->Serial, 9);
    // The record holds " O"; the element is stored without its blank, unlike the atom name.
    EXPECT_EQ(water->Element, "O");
    EXPECT_EQ(water->Owner, model->HetAtoms);
    // The record is the second line, index 1, yet LineIndex stays 0 and Protein stays null: hetero
    // atoms are not tied to their source line. Code that goes from an atom back to Lines must not
    // rely on these fields for them.
    EXPECT_EQ(water->LineIndex, 0);
    EXPECT_EQ(water->Protein, nullptr);
}

TEST(ReaderTest, ModifiedAminoAcidsStandInTheirChainInFileOrder)
{
    auto het = [](const char* name, int number, const char* atom = " CA ") {
        return TAtomRecord{.Record = "HETATM", .Name = atom, .ResName = name, .ResSeq = number}.Line();
    };
    TProtein protein("");
    // The residues entering the chain are ALA 1, MSE 2, GLY 3, M3L 4, sep 5, UNK 9 and MSE 10,
    // hence AMGKSXM. The HETATM records among them must be filed while the file is being read;
    // adding them afterwards would put them behind the ATOM residues.
    protein.LoadFromText(
        Join({TAtomRecord{.ResName = "ALA", .ResSeq = 1}.Line(), het("MSE", 2, " N  "), het("MSE", 2, "SE  "),
              TAtomRecord{.ResName = "GLY", .ResSeq = 3}.Line(), het("HOH", 101, " O  "), het("M3L", 4),
              het("sep", 5), het("ALA", 6),  // a free amino acid of the table stays a hetero group
              het("NAG", 7), het("ZN", 8), het("UNK", 9),
              TAtomRecord{.ResName = "MSE", .ResSeq = 10}.Line()}));  // ATOM too
    TModel* model = protein.Models(0);
    ASSERT_EQ(model->Count(), 1);
    TChain* chain = model->Chains(0);
    EXPECT_EQ(Sequence(*chain), "AMGKSXM");
    TResidue* mse = chain->Residues(1);
    EXPECT_EQ(mse->ResidueName, "MSE");
    // MSE is outside the residue table, so its index is -1 although it still has a letter. Code
    // that uses NameIndex has to allow for this.
    EXPECT_EQ(mse->NameIndex, -1);
    ASSERT_EQ(mse->Count(), 2);
    EXPECT_EQ(mse->Atoms(1)->AtomName, "SE  ");
    // Atoms of a modified residue carry their line and protein like other chain atoms, in contrast
    // to those in HetAtoms.
    EXPECT_EQ(mse->Atoms(1)->LineIndex, 2);
    EXPECT_EQ(mse->Atoms(1)->Protein, &protein);
    // The name keeps the case of the file, while its letter is found without regard to case.
    EXPECT_EQ(chain->Residues(4)->ResidueName, "sep");
    EXPECT_EQ(chain->Residues(4)->IndexInChain, 4);
    ASSERT_EQ(model->HetAtoms->Count(), 4);                  // HOH, ALA, NAG, ZN
    EXPECT_EQ(model->HetAtoms->Atoms(0)->AtomName, " O  ");  // the water
}

TEST(ReaderTest, Hybrid36SerialAndResidueNumbersInRecords)
{
    TProtein protein("");
    protein.LoadFromText(
        Join({WithColumns(WithColumns(TAtomRecord{}.Line(), 7, "A0000"), 23, "A000"),
              WithColumns(WithColumns(TAtomRecord{}.Line(), 7, "a0000"), 23, "ZZZZ"),
              WithColumns(TAtomRecord{.Record = "HETATM", .ResName = "HOH"}.Line(), 7, "B0000")}));
    TChain* chain = protein.Models(0)->Chains(0);
    ASSERT_EQ(chain->Count(), 2);
    // A000 is the first value after 9999, so the residue number is 10000, and A0000 in the five
    // serial columns is 100000.
    EXPECT_EQ(chain->Residues(0)->ResidueNumber, 10000);
    EXPECT_EQ(chain->Residues(0)->Atoms(0)->Serial, 100000);
    // The last upper-case value of width 4 is 10000 + 26 * 36^3 - 1 = 1223055; the serial a0000
    // beside it opens the lower-case range of width 5.
    EXPECT_EQ(chain->Residues(1)->ResidueNumber, 1223055);
    EXPECT_EQ(chain->Residues(1)->Atoms(0)->Serial, 43770016);
    // B0000 is one step of the leading letter above A0000, and that step is worth 36^4. Serials of
    // hetero atoms are read by the same rule.
    EXPECT_EQ(protein.Models(0)->HetAtoms->Atoms(0)->Serial, 100000 + 36 * 36 * 36 * 36);
}

TEST(ReaderTest, FieldsTheCheckNeverUsesRaiseOrReadAsZero)
{
    const std::string good = TAtomRecord{}.Line();
    struct Case {
        std::string Line, Failure, Field, Text;
    };
    // OPM dummy atoms, AMBER output, a 4-decimal occupancy, a charge written as a word.
    const std::vector<Case> cases{
        {WithColumns(good, 7, "  1A "), "pdb:serial number '  1A ' (columns 7-11) is not an integer",
         "serial number", "  1A "},
        {WithColumns(good, 55, "1.0000"),
         "pdb:occupancy '1.0000' (columns 55-60) is not a number with 2 decimals", "occupancy", "1.0000"},
        {WithColumns(good, 55, "  a.bc"),
         "pdb:occupancy '  a.bc' (columns 55-60) is not a number with 2 decimals", "occupancy", "  a.bc"},
        {WithColumns(good, 61, "20.000"),
         "pdb:temperature factor '20.000' (columns 61-66) is not a number with 2 decimals",
         "temperature factor", "20.000"},
        {WithColumns(good, 79, "N1"), "pdb:charge 'N1' (columns 79-80) is not a charge (as 2+ or -1)",
         "charge", "N1"},
        {WithColumns(TAtomRecord{.Record = "HETATM", .ResName = "HOH"}.Line(), 79, "++"),
         "pdb:charge '++' (columns 79-80) is not a charge (as 2+ or -1)", "charge", "++"}};
    for (const Case& c : cases) {
        // Default: the run ends with the message of today; the field is named for the hint.
        TProtein strict("");
        // The good record in front gives the faulty one line index 1, so the recorded index is
        // seen to come from the line.
        EXPECT_EQ(LoadFailure(strict, Join({good, c.Line})), c.Failure);
        EXPECT_EQ(strict.UnusedFields.Field, c.Field);
        EXPECT_EQ(strict.UnusedFields.Text, c.Text);
        EXPECT_EQ(strict.UnusedFields.FieldLineIndex, 1);
        // The count covers fields that were read as zero; a field that ends the load is named but
        // not counted.
        EXPECT_EQ(strict.UnusedFields.Count, 0);

        TProtein lenient("");
        lenient.UnusedFields.ReadAsZero = true;
        // The faulty line appears twice: the count reaches 2, while the field and its line index
        // remain those of the first occurrence.
        EXPECT_EQ(LoadFailure(lenient, Join({good, c.Line, c.Line})), "(none)") << c.Line;
        EXPECT_EQ(lenient.UnusedFields.Count, 2);
        EXPECT_EQ(lenient.UnusedFields.Field, c.Field);
        EXPECT_EQ(lenient.UnusedFields.FieldLineIndex, 1);
        EXPECT_TRUE(lenient.UnusedFields.ReadAsZero);
    }
    TProtein lenient("");
    lenient.UnusedFields.ReadAsZero = true;
    // One record with two bad fields: both read as 0, and the serial number is the one named
    // because it is read before the occupancy.
    lenient.LoadFromText(WithColumns(WithColumns(good, 7, "  1A "), 55, "1.0000"));
    TAtom* atom = lenient.Models(0)->Chains(0)->Residues(0)->Atoms(0);
    EXPECT_EQ(atom->Serial, 0);
    EXPECT_EQ(atom->Occupancy, 0.0f);
    EXPECT_EQ(atom->TempFactor, 20.0f);                      // the good fields of the record are read
    EXPECT_EQ(lenient.UnusedFields.Field, "serial number");  // the first one of the file
    // A second load starts a new count and keeps the mode.
    lenient.LoadFromText(good);
    // The count and the field name start afresh with a load, but the mode is a setting of the
    // caller and survives it.
    EXPECT_EQ(lenient.UnusedFields.Count, 0);
    EXPECT_EQ(lenient.UnusedFields.Field, "");
    EXPECT_TRUE(lenient.UnusedFields.ReadAsZero);
    // Fields the check uses still end the load, and name no unused field.
    for (const std::string& line : {WithColumns(good, 31, "   1-2.0"), WithColumns(good, 23, "  x ")}) {
        TProtein p("");
        // The lenient mode is on, yet a bad coordinate or residue number still stops the load:
        // read as zero, it would silently change the structure being checked.
        p.UnusedFields.ReadAsZero = true;
        EXPECT_NE(LoadFailure(p, line), "(none)");
        EXPECT_EQ(p.UnusedFields.Field, "");
    }
}

TEST(ReaderTest, ChainsAndResiduesRejoinEarlierOnes)
{
    TProtein protein("");
    protein.LoadFromText(Join({TAtomRecord{.Chain = 'A', .ResSeq = 52}.Line(),
                               TAtomRecord{.Chain = 'A', .ResSeq = 52, .ICode = 'A'}.Line(),
                               TAtomRecord{.Chain = 'B', .ResSeq = 1}.Line(),
                               TAtomRecord{.Chain = 'A', .ResSeq = 52}.Line(),  // joins the first 52
                               TAtomRecord{.ResName = "  G", .Chain = 'A', .ResSeq = 53}.Line(),
                               TAtomRecord{.Chain = 'b', .ResSeq = 1}.Line()}));
    TModel* model = protein.Models(0);
    ASSERT_EQ(model->Count(), 3);
    EXPECT_EQ(model->Chains(0)->ChainID, 'A');
    EXPECT_EQ(model->Chains(1)->ChainID, 'B');
    // Chain identifiers are told apart by case while reading, so 'B' and 'b' are two chains.
    EXPECT_EQ(model->Chains(2)->ChainID, 'b');
    TChain* a = model->Chains(0);
    ASSERT_EQ(a->Count(), 3);
    EXPECT_EQ(a->Residues(0)->Count(), 2);
    EXPECT_EQ(a->Residues(0)->Atoms(1)->LineIndex, 3);
    // The insertion code is part of a residue's identity: 52 and 52A share a number but are two
    // residues.
    EXPECT_EQ(a->Residues(1)->InsertionCode, 'A');
    EXPECT_EQ(a->Residues(2)->ResidueName, "G");  // old nucleotide form, not in the table
    EXPECT_EQ(Sequence(*a), "AA-");
}

TEST(ReaderTest, AlternateLocationsStayInOneResidueUnlessTheNameDiffers)
{
    TProtein protein("");
    protein.LoadFromText(
        Join({TAtomRecord{.Name = " OG ", .AltLoc = 'A', .ResName = "SER", .ResSeq = 10}.Line(),
              TAtomRecord{.Name = " OG ", .AltLoc = 'B', .ResName = "SER", .ResSeq = 10}.Line(),
              TAtomRecord{.Name = " CB ", .AltLoc = 'A', .ResName = "SER", .ResSeq = 20}.Line(),
              TAtomRecord{.Name = " CB ", .AltLoc = 'B', .ResName = "THR", .ResSeq = 20}.Line()}));
    TChain* chain = protein.Models(0)->Chains(0);
    // The residue name is part of the identity as well: SER 20 and THR 20 become two residues, and
    // the sequence gains a letter at that position. Residue 10 has one name, so its two locations
    // stay together.
    ASSERT_EQ(chain->Count(), 3);
    EXPECT_EQ(chain->Residues(0)->Count(), 2);
    EXPECT_EQ(chain->Residues(0)->Atoms(0)->AltLoc, 'A');
    EXPECT_EQ(chain->Residues(0)->Atoms(1)->AltLoc, 'B');
    EXPECT_EQ(Sequence(*chain), "SST");
}

TEST(ReaderTest, ChargeColumns)
{
    // The record is cut after column 78, so that what a case appends begins in column 79.
    const std::string base = TAtomRecord{}.Line().substr(0, 78);
    struct Case {
        std::string Columns;  // what follows column 78; shorter lines end early
        std::int8_t Charge;
    };
    // The digit may stand before or after its sign, and without a sign the charge is positive. Two
    // columns are read, so trailing text is ignored and "12" is the largest value here. "x9" gives
    // 9, in line with the x prefix for hexadecimal, whereas "N1" below is refused.
    for (const Case& c : std::vector<Case>{{"", 0},
                                           {" ", 0},
                                           {"  ", 0},
                                           {"2+", 2},
                                           {"1-", -1},
                                           {"0+", 0},
                                           {"+2", 2},
                                           {"-1", -1},
                                           {" 3", 3},
                                           {"3 ", 3},
                                           {"12", 12},
                                           {"x9", 9},
                                           {"7", 7},
                                           {"2+ trailing text", 2}}) {
        // A new protein per case, since the identical records would otherwise gather in one
        // residue and index 0 would keep showing the first case.
        TProtein protein("");
        protein.LoadFromText(base + c.Columns);
        EXPECT_EQ(protein.Models(0)->Chains(0)->Residues(0)->Atoms(0)->Charge, c.Charge)
            << '[' << c.Columns << ']';
    }
    // A sign needs a digit beside it, and the message quotes the columns as given, shortened where
    // the line ends early.
    EXPECT_EQ(LoadFailure(base + "+ "), "pdb:charge '+ ' (columns 79-80) is not a charge (as 2+ or -1)");
    EXPECT_EQ(LoadFailure(base + "-"), "pdb:charge '-' (columns 79-80) is not a charge (as 2+ or -1)");
    EXPECT_EQ(LoadFailure(base + "N1"), "pdb:charge 'N1' (columns 79-80) is not a charge (as 2+ or -1)");
    EXPECT_EQ(LoadFailure(base + "+-"), "pdb:charge '+-' (columns 79-80) is not a charge (as 2+ or -1)");
    EXPECT_EQ(LoadFailure(base + "++"), "pdb:charge '++' (columns 79-80) is not a charge (as 2+ or -1)");
}

TEST(ReaderTest, MalformedFieldsStopLoadWithTheFirstFieldInReadingOrder)
{
    const std::string good = TAtomRecord{}.Line();
    struct Case {
        std::string Line, Failure;
    };
    const std::string badSerial = WithColumns(good, 7, "  1A ");
    const std::string badX = WithColumns(good, 31, "   1-2.0");
    const std::string badOccupancy = WithColumns(good, 55, "   1.0");
    const std::string badTemp = WithColumns(good, 61, "  20.0");
    // Records with two faults reveal the order of reading: residue number, serial number,
    // coordinates, occupancy, temperature factor, charge. A HETATM record of a group that is not a
    // modified residue skips the residue number, so its serial number fails first. WithColumns
    // replaces as many columns as its text is long, so "--1.0" leaves the old "000" behind it and
    // the message shows "--1.0000".
    for (const Case& c : std::vector<Case>{
             {badSerial, "pdb:serial number '  1A ' (columns 7-11) is not an integer"},
             {WithColumns(badSerial, 23, "  x "),
              "pdb:residue number '  x ' (columns 23-26) is not an integer"},  // residue number first
             {WithColumns(WithColumns(badSerial, 23, "  x "), 1, "HETATM"),
              "pdb:serial number '  1A ' (columns 7-11) is not an integer"},
             {WithColumns(badX, 7, "    1"), "pdb:x coordinate '   1-2.0' (columns 31-38) is not a number"},
             {WithColumns(good, 31, "        "),
              "pdb:x coordinate '        ' (columns 31-38) is not a number"},
             {WithColumns(badOccupancy, 39, "--1.0"),
              "pdb:y coordinate '--1.0000' (columns 39-46) is not a number"},
             {WithColumns(good, 47, " 1-2"), "pdb:z coordinate ' 1-2.000' (columns 47-54) is not a number"},
             {badOccupancy, "pdb:occupancy '   1.0' (columns 55-60) is not a number with 2 decimals"},
             {WithColumns(badTemp, 79, "A"),
              "pdb:temperature factor '  20.0' (columns 61-66) is not a number with 2 decimals"},
             {WithColumns(good, 55, "  a.bc"),
              "pdb:occupancy '  a.bc' (columns 55-60) is not a number with 2 decimals"},
             {WithColumns(good, 55, "1.00  "),
              "pdb:occupancy '1.00  ' (columns 55-60) is not a number with 2 decimals"},
             {WithColumns(good, 79, "N1"), "pdb:charge 'N1' (columns 79-80) is not a charge (as 2+ or -1)"},
             {good.substr(0, 20),
              "pdb:residue number (columns 23-26) is missing: the line ends at column 20"}}) {
        EXPECT_EQ(LoadFailure(c.Line), c.Failure) << c.Line;
    }
    // Blank occupancy and temperature factor read as 0.
    TProtein protein("");
    // Twelve blanks from column 55 cover the occupancy and the temperature factor, columns 55-66.
    protein.LoadFromText(WithColumns(good, 55, std::string(12, ' ')));
    EXPECT_EQ(protein.Models(0)->Chains(0)->Residues(0)->Atoms(0)->Occupancy, 0.0f);
    EXPECT_EQ(protein.Models(0)->Chains(0)->Residues(0)->Atoms(0)->TempFactor, 0.0f);
}

TEST(ReaderTest, FailureKeepsWhatWasReadAndStops)
{
    const std::string good = TAtomRecord{.Chain = 'A'}.Line();
    TProtein protein("");
    EXPECT_EQ(
        LoadFailure(protein,
                    Join({good, WithColumns(TAtomRecord{.Chain = 'B', .ResSeq = 5}.Line(), 31, "1.000x-1"),
                          TAtomRecord{.Chain = 'C'}.Line()})),
        "pdb:x coordinate '1.000x-1' (columns 31-38) is not a number");
    ASSERT_EQ(protein.Models(0)->Count(), 2);  // chain B and its residue were made, chain C never read
    // Chain and residue are found or made before the coordinates are parsed, so a failing record
    // can leave a residue without atoms. Code that inspects a protein after a failed load has to
    // expect this.
    EXPECT_EQ(protein.Models(0)->Chains(1)->Residues(0)->ResidueNumber, 5);
    EXPECT_EQ(protein.Models(0)->Chains(1)->Residues(0)->Count(), 0);
    // The text is cut into lines before its records are read, so the lines after the failure are
    // there as well.
    EXPECT_EQ(protein.Lines.size(), 3u);
}

TEST(ReaderTest, ShortLinesGiveBlanksForOneColumnFields)
{
    // Columns 17, 22 and 27 past the end of the line read as blanks; nothing is read beyond it.
    TProtein protein("");
    EXPECT_EQ(LoadFailure(protein, "ATOM      1  CA"),
              "pdb:residue number (columns 23-26) is missing: the line ends at column 15");
    // The blank chain exists although the residue number was missing: the chain is looked up
    // before the residue number is read.
    ASSERT_EQ(protein.Models(0)->Count(), 1);
    EXPECT_EQ(protein.Models(0)->Chains(0)->ChainID, ' ');
    // The same protein is loaded again and keeps its blank chain, so chain A of this record is at
    // index 1. The line ends with the residue number, and column 27 reads as a blank insertion
    // code.
    EXPECT_EQ(LoadFailure(protein, "ATOM      1  CA  ALA A   7"),
              "pdb:x coordinate (columns 31-38) is missing: the line ends at column 26");
    EXPECT_EQ(protein.Models(0)->Chains(1)->Residues(0)->InsertionCode, ' ');
    EXPECT_EQ(protein.Models(0)->Chains(1)->Residues(0)->ResidueNumber, 7);
}

TEST(ReaderTest, LineEndsAndTextEnd)
{
    const std::string atom = TAtomRecord{}.Line();
    struct Case {
        std::string Text;
        TTextLineList Lines;
    };
    // CR LF counts as one line end, while a lone CR or LF is one by itself. In the fifth case the
    // ends are LF, CR LF, CR, CR and CR LF, which give two empty lines before B and one after it.
    // A NUL ends the text: nothing behind it is read, and what stands before it on its line is
    // kept.
    for (const Case& c : std::vector<Case>{{"", {}},
                                           {"A", {"A"}},
                                           {"A\n", {"A"}},
                                           {"A\r\nB\rC\nD", {"A", "B", "C", "D"}},
                                           {"A\n\r\n\rB\r\r\n", {"A", "", "", "B", ""}},
                                           {"\n", {""}},
                                           {"A\nB" + std::string(1, '\0') + "C\nD", {"A", "B"}},
                                           {std::string(1, '\0') + "A", {}}}) {
        TProtein protein("");
        protein.LoadFromText(c.Text);
        EXPECT_EQ(protein.Lines, c.Lines);
        EXPECT_EQ(protein.Count(), 0);
        // LoadFromText sets the current model to 1 even for an empty text, so atoms before a MODEL
        // record go to model 1.
        EXPECT_EQ(protein.CurrentModel, 1);
    }
    TProtein protein("");
    protein.LoadFromText(atom + "\r" + atom + "\r\n" + atom + "\n" + atom + std::string(1, '\0') + "\n" +
                         atom);
    // Five records are written but the NUL stands after the fourth, so the last is not read.
    EXPECT_EQ(protein.Models(0)->Chains(0)->Residues(0)->Count(), 4);
    EXPECT_EQ(protein.Models(0)->Chains(0)->Residues(0)->Atoms(3)->LineIndex, 3);
}

TEST(ReaderTest, FileMappedOrReadInPiecesGivesTheSameLinesAsTheText)
{
    // A plain file is mapped and cut whole; a gzip file is read in pieces.
    // Line ends and NULs fall on every kind of boundary of the pieces the file is read in.
    std::string text = std::string(65535, 'X') + "\r\n" + "B\r" + std::string(200000, 'L') + "\rC";
    // A fixed seed makes the text the same on each run, and unsigned arithmetic wraps without
    // undefined behaviour.
    std::uint32_t seed = 12345;
    const char ends[] = {'\n', '\r', 'a', 'b', 'c', 'd'};
    for (int i = 0; i < 300000; ++i) {
        seed = seed * 1103515245u + 12345u;
        // Two of the six characters are line ends, so CR LF pairs, doubled ends and lone ends
        // occur at many offsets. The shift by 16 avoids the low bits of such a generator, which
        // repeat after short periods.
        text += ends[(seed >> 16) % sizeof ends];
    }
    // The variants end in a lone CR, carry a NUL with more text behind it, or put a CR on byte
    // 65536 or an LF on byte 65537, just before and just after a 64 KiB boundary.
    for (const std::string& content : {text, text + "\r", text + std::string(1, '\0') + "\nZ",
                                       std::string(65535, 'Y') + "\r", std::string(65536, 'Y') + "\n"}) {
        TTempFile file("colmark_pieces.pdb", content);
        TProtein fromFile(file.Path);
        fromFile.Load();
        const TTempFile gzipFile("colmark_pieces.pdb.gz", Gzip(content));
        TProtein fromPieces(gzipFile.Path);
        fromPieces.Load();
        TProtein fromText("");
        fromText.LoadFromText(content);
        EXPECT_EQ(fromFile.Lines, fromText.Lines);
        EXPECT_EQ(fromPieces.Lines, fromText.Lines);
        // Keeps the comparisons above from passing merely because the three ways of reading gave
        // nothing.
        EXPECT_FALSE(fromText.Lines.empty());
    }
    TProtein protein("");
    protein.LoadFromText(text);
    ASSERT_GE(protein.Lines.size(), 4u);
    // The CR and LF after these 65535 characters are bytes 65536 and 65537. If a reader took them
    // for two ends, the next line would be empty instead of "B".
    EXPECT_EQ(protein.Lines[0], std::string(65535, 'X'));
    EXPECT_EQ(protein.Lines[1], "B");
    EXPECT_EQ(protein.Lines[2], std::string(200000, 'L'));
}

TEST(ReaderTest, LoadReadsTheNamedFileAndIgnoresAMissingOne)
{
    TTempFile file("colmark_reader.pdb", "MODEL        3\r\n" + TAtomRecord{}.Line() + "\r\nENDMDL\r\n");
    TProtein protein(file.Path);
    protein.Load();
    ASSERT_EQ(protein.Count(), 1);
    EXPECT_EQ(protein.Models(0)->ModelNumber, 3);
    EXPECT_EQ(protein.Lines.size(), 3u);
    // A second load adds to what is there.
    protein.Load();
    EXPECT_EQ(protein.Count(), 1);
    // The atom of the second load has the same model, chain, residue number and name, so it joins
    // the existing residue instead of making a new one.
    EXPECT_EQ(protein.Models(0)->Chains(0)->Residues(0)->Count(), 2);

    // Covers a protein without a file name and a name whose file does not exist.
    for (std::string name : {std::string(), file.Path + ".missing"}) {
        TProtein missing(name);
        EXPECT_NO_THROW(missing.Load());
        EXPECT_EQ(missing.Count(), 0);
        // With no file nothing is read, so the current model keeps its initial 0 instead of being
        // set to 1 as by a load of an empty text.
        EXPECT_EQ(missing.CurrentModel, 0);
        EXPECT_EQ(missing.Lines.size(), 0u);
        EXPECT_EQ(missing.Count() == 0 ? std::string() : "x", "");
    }
    const TTempFile emptyFile("colmark_empty.pdb", "");  // lives until the load is done
    TProtein empty(emptyFile.Path);
    EXPECT_NO_THROW(empty.Load());
    EXPECT_EQ(empty.Count(), 0);
}

TEST(ReaderTest, UnreadableFileRaisesTheFileError)
{
    // Reading /proc/self/mem from its start fails after the file has been opened.
    if (!std::filesystem::exists("/proc/self/mem")) GTEST_SKIP();
    TProtein protein("/proc/self/mem");
    // A file that opens but cannot be read must raise; silence is kept for a missing file, or a
    // read failure would look like an empty structure.
    EXPECT_THROW(protein.Load(), EInOutError);
}

// ---- Real entries. Expected figures come from the entries' own descriptions and from the
// matching alignment rows, not from this reader.

TEST(RealEntryTest, HemoglobinFourChainsAndHeteroGroups)
{
    TProtein protein(CaseFile("hemoglobin_2hhb/2hhb.pdb"));
    protein.Load();
    ASSERT_EQ(protein.Count(), 1);
    TModel* model = protein.Models(0);
    ASSERT_EQ(model->Count(), 4);
    const std::string alpha =
        "VLSPADKTNVKAAWGKVGAHAGEYGAEALERMFLSFPTTKTYFPHFDLSHGSAQVKGHGKKVADALTNAVAHVDDMPNALSALSDLHAHKLRVDPVNFKL"
        "LSHCLL"
        "VTLAAHLPAEFTPAVHASLDKFLASVSTVLTSKYR";
    const std::string beta =
        "VHLTPEEKSAVTALWGKVNVDEVGGEALGRLLVVYPWTQRFFESFGDLSTPDAVMGNPKVKAHGKKVLGAFSDGLAHLDNLKGTFATLSELHCDKLHVDP"
        "ENFR"
        "LLGNVLVCVLAHHFGKEFTPPVQAAYQKVVAGVANALAHKYH";
    const std::string ids = "ABCD";
    // Chains A and C are alpha and B and D are beta, so an even index expects the alpha sequence.
    for (std::int32_t c = 0; c < 4; ++c) {
        EXPECT_EQ(model->Chains(c)->ChainID, ids[static_cast<std::size_t>(c)]);
        EXPECT_EQ(Sequence(*model->Chains(c)), c % 2 == 0 ? alpha : beta) << c;
    }
    EXPECT_EQ(AtomCount(*model), 4384);        // grep -c '^ATOM  '
    EXPECT_EQ(model->HetAtoms->Count(), 395);  // HEM, PO4 and water
    // The lookup by letter ignores case here: 'd' finds chain D, although reading keeps chains
    // apart by case.
    EXPECT_EQ(model->ChainByLetter('d'), model->Chains(3));
    // Columns 73-80 carry "2HHB 206": element "2", charge 6; occupancy 7.00.
    TAtom* first = model->Chains(0)->Residues(0)->Atoms(0);
    EXPECT_EQ(first->AtomName, " N  ");
    // 6130 thousandths, that is 6.130 in the file.
    EXPECT_EQ(first->X, 6130);
    EXPECT_EQ(first->Y, 16559);
    EXPECT_EQ(first->Z, 4905);
    EXPECT_EQ(first->Occupancy, 7.0f);
    EXPECT_EQ(first->TempFactor, 41.29f);
    // The old-style entry code overlaps the newer fields: column 78 holds the "2" taken as the
    // element, and columns 79-80 hold "06", read as charge 6. Element and charge are therefore not
    // dependable in such files.
    EXPECT_EQ(first->Element, "2");
    EXPECT_EQ(first->Charge, 6);
    // LineIndex counts from 0 into Lines and leads back to the record the atom was read from.
    EXPECT_EQ(protein.Lines[static_cast<std::size_t>(first->LineIndex)].substr(0, 26),
              "ATOM      1  N   VAL A   1");
    TAtom* iron = model->HetAtoms->Atoms(0);  // "2HHB1276"
    EXPECT_EQ(iron->AtomName, "FE  ");
    // Columns 77-80 hold "1276" here: "12" is taken as the element and "76" as the charge.
    EXPECT_EQ(iron->Element, "12");
    EXPECT_EQ(iron->Charge, 76);
}

TEST(RealEntryTest, ElastaseInsertionCodes)
{
    TProtein protein(CaseFile("elastase_1ppg_insertion_codes/1PPG_E.pdb"));
    protein.Load();
    ASSERT_EQ(protein.Count(), 1);
    ASSERT_EQ(protein.Models(0)->Count(), 1);
    TChain* chain = protein.Models(0)->ChainByLetter('E');
    ASSERT_NE(chain, nullptr);
    // The 218 residues are the 212 of the alignment row plus the 6 with insertion codes.
    EXPECT_EQ(chain->Count(), 218);
    // The alignment row lacks exactly the six insertion-code residues.
    const std::string row =
        "IVGGRRARPHAWPFMVSLQLRGGHFCGATLIAPNFVMSAAHCVANVNVRVVLGAHNLSRREPTRQVFAVQRIFENGYDPVNLLNDIVILQLNGSATINAN"
        "VQVAQLPA"
        "QGRRLGNGVQCLAMGWGLLGRNRGIASVLQELNVTVVTSLCRRSNVCTLVRQAGVCFGDSGSPLVCNGLIHGIASFVRGGCSGLYPDAFAPVAQFVNWID"
        "SIIQ";
    std::string withoutInsertions, inserted;
    for (std::int32_t i = 0; i < chain->Count(); ++i) {
        TResidue* r = chain->Residues(i);
        // Residues are split by insertion code: the plain ones have to reproduce the row, and the
        // inserted ones are listed by name, number and code in chain order.
        if (r->InsertionCode == ' ')
            withoutInsertions += r->OneLetterCode();
        else
            inserted += r->ResidueName + std::to_string(r->ResidueNumber) + r->InsertionCode + " ";
    }
    EXPECT_EQ(withoutInsertions, row);
    EXPECT_EQ(inserted, "VAL63A ARG63B ALA63C GLY186A ARG186B ALA220A ");
    std::int32_t atoms = 0;
    for (std::int32_t i = 0; i < chain->Count(); ++i) atoms += chain->Residues(i)->Count();
    EXPECT_EQ(atoms, 1636);
}

TEST(RealEntryTest, FerredoxinBlankChainAndHeteroGroups)
{
    TProtein protein(CaseFile("ferredoxin_1a70/1a70.pdb"));
    protein.Load();
    TModel* model = protein.Models(0);
    ASSERT_EQ(model->Count(), 1);
    // A chain with a blank identifier is found under '-', though ChainID itself stays a blank.
    TChain* chain = model->ChainByLetter('-');
    ASSERT_NE(chain, nullptr);
    EXPECT_EQ(chain->ChainID, ' ');
    EXPECT_EQ(chain->Count(), 97);
    EXPECT_EQ(
        Sequence(*chain),
        "AAYKVTLVTPTGNVEFQCPDDVYILDAAEEEGIDLPYSCRAGSCSSCAGKLKTGSLNQDDQSFLDDDQIDEGWVLTCAAYPVSDVTIETHKKEELTA");
    EXPECT_EQ(model->HetAtoms->Count(), 85);  // the FeS cluster and water
    // The element field is taken in full when it has two letters, unlike the " O" of water, which
    // loses its blank.
    EXPECT_EQ(model->HetAtoms->Atoms(0)->Element, "FE");
    EXPECT_EQ(model->HetAtoms->Atoms(0)->Charge, 0);
}

TEST(RealEntryTest, CytochromeNegativeResidueNumbers)
{
    TProtein protein(CaseFile("cytochrome_c_d1yeb/d1yeb__.pdb"));
    protein.Load();
    TChain* chain = protein.Models(0)->ChainByLetter(' ');
    ASSERT_NE(chain, nullptr);
    ASSERT_EQ(chain->Count(), 108);
    EXPECT_EQ(chain->Residues(0)->ResidueNumber, -5);
    // The numbers run from -5 to 103, which is 109 values for 108 residues, so one number is
    // skipped. An index cannot be worked out from a residue number.
    EXPECT_EQ(chain->Residues(107)->ResidueNumber, 103);
    EXPECT_EQ(Sequence(*chain),
              "TEFKAGSAKKGATLFKTRCQQCHTIEEGGPNKVGPNLHGIFGRHSGQVKGYSYTDANINKNVKWDEDSMSEYLTNPKKYIPGTKMAFGGLKKEK"
              "DRNDLITYLKK"
              "ACE");
}

// Real entries with modified residues written as hetero groups: chain A of 2HHB with both
// methionines as selenomethionine (SD -> SE), as in a SAD-phased structure, and the yeast
// cytochrome c of d1yeb with lysine 72 trimethylated, as the natively expressed protein is.
TEST(RealEntryTest, SelenomethionineAndTrimethyllysineStayInTheirChains)
{
    TProtein semet(std::string(COLMARK_TEST_DATA) + "/modified/semet_hba/hba_mse.pdb");
    semet.Load();
    TProtein original(std::string(COLMARK_TEST_DATA) + "/viewer/rascom/hba.pdb");
    original.Load();
    TChain* chain = semet.Models(0)->Chains(0);
    // Replacing MET by MSE must change neither the sequence nor the number of chain atoms, so the
    // unmodified chain serves as the expected value.
    EXPECT_EQ(Sequence(*chain), Sequence(*original.Models(0)->Chains(0)));
    EXPECT_EQ(AtomCount(*semet.Models(0)), AtomCount(*original.Models(0)));
    // Had the modified residues been taken for ligands, their atoms would be here and missing from
    // the chain.
    EXPECT_EQ(semet.Models(0)->HetAtoms->Count(), 0);
    TResidue* mse = chain->Residues(31);
    EXPECT_EQ(mse->ResidueName + std::to_string(mse->ResidueNumber), "MSE32");
    // The two-letter element symbol starts in the first of the four name columns, and the name
    // keeps its trailing blanks.
    EXPECT_EQ(mse->Atoms(6)->AtomName, "SE  ");

    TProtein m3l(std::string(COLMARK_TEST_DATA) + "/modified/trimethyllysine_d1yeb/d1yeb_m3l.pdb");
    m3l.Load();
    TChain* cytc = m3l.Models(0)->ChainByLetter(' ');
    ASSERT_NE(cytc, nullptr);
    EXPECT_EQ(Sequence(*cytc),
              "TEFKAGSAKKGATLFKTRCQQCHTIEEGGPNKVGPNLHGIFGRHSGQVKGYSYTDANINKNVKWDEDSMSEYLTNPKKYIPGTKMAFGGLKKEK"
              "DRNDLITYLKK"
              "ACE");
    // Counting from -5 without a gap would put number 72 at index 77; it stands at 76 because one
    // number is skipped before it.
    TResidue* k72 = cytc->Residues(76);
    EXPECT_EQ(k72->ResidueName + std::to_string(k72->ResidueNumber), "M3L72");
    // The nine heavy atoms of lysine plus three methyl carbons.
    EXPECT_EQ(k72->Count(), 12);
    EXPECT_EQ(m3l.Models(0)->HetAtoms->Count(), 0);
}

TEST(RealEntryTest, HivProteaseCAOnlyAndAnEnsembleWithARevisitedChain)
{
    const std::string protease =
        "PQITLWQRPLVTIKIGGQLKEALLDTGADDTVLEEMSLPGRWKPKMIGGIGGFIKVRQYDQILIEICGHKAIGTVLVGPTPVNIIGRNLLTQIGCTLNF";
    TProtein single(CaseFile("hiv_protease_hivp/hivp.pdb"));
    single.Load();
    ASSERT_EQ(single.Count(), 1);
    ASSERT_EQ(single.Models(0)->Count(), 2);
    for (std::int32_t c = 0; c < 2; ++c) {
        EXPECT_EQ(Sequence(*single.Models(0)->Chains(c)), protease);
        // Two chains of 99 residues with one atom each give 198.
        EXPECT_EQ(AtomCount(*single.Models(0)), 198);
    }
    TAtom* ca = single.Models(0)->Chains(0)->Residues(0)->Atoms(0);
    EXPECT_EQ(ca->Element, "");  // the records end at column 76
    EXPECT_EQ(ca->Charge, 0);

    // Model 2 lists chain A residues 1-50, then chain B, then chain A residues 51-99.
    TProtein ensemble(DataFile("hivp_2models.pdb"));
    ensemble.Load();
    ASSERT_EQ(ensemble.Count(), 2);
    for (std::int32_t m = 0; m < 2; ++m) {
        TModel* model = ensemble.Models(m);
        EXPECT_EQ(model->ModelNumber, m + 1);
        ASSERT_EQ(model->Count(), 2);
        EXPECT_EQ(model->Chains(0)->ChainID, 'A');
        EXPECT_EQ(model->Chains(1)->ChainID, 'B');
        for (std::int32_t c = 0; c < 2; ++c) {
            EXPECT_EQ(Sequence(*model->Chains(c)), protease);
            TResidue* last = model->Chains(c)->Residues(98);
            // Chain A is interrupted by chain B in model 2, yet its second part continues the same
            // chain: the last residue is number 99 at index 98 in both models.
            EXPECT_EQ(last->ResidueNumber, 99);
            EXPECT_EQ(last->IndexInChain, 98);
        }
        // Hetero atoms belong to the model they are listed in: the first has none and the second
        // has two.
        EXPECT_EQ(model->HetAtoms->Count(), m == 0 ? 0 : 2);
    }
    // ModelByNumber takes the model's number, whereas Models takes a position. Index 50 is residue
    // 51, the first one after the interruption by chain B, so its line shows that atoms of the
    // rejoined part keep their own place in the file.
    EXPECT_EQ(ensemble.ModelByNumber(2)->Chains(0)->Residues(50)->Atoms(0)->LineIndex,
              353);  // grep -n: line 354
}
