// Chain association: the counts against a row are the part's, the right rows are found on real
// entries, and the k-mer prefilter finds what aligning every row finds.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#ifdef __linux__
#include <unistd.h>
#endif

#include "Gzip.h"
#include "RunTool.h"
#include "TestSupport.h"
#include "alignment/uChainAssociation.h"
#include "alignment/uNamedRowLoad.h"
#include "alignment/uSequences.h"
#include "platform/Ascii.h"
#include "structure/uAANames.h"
#include "structure/uPDBStructure.h"

namespace {

const std::string Data = COLMARK_TEST_DATA "/";

TScoringSystem Shipped()
{
    return TScoringSystem{3, 1, 0, 0, 5, -3};
}

// The alignment as a part run has it: every row, gap columns removed, the column ruler last.
std::unique_ptr<TAlignment> LoadAsParts(const std::string& path)
{
    auto alignment = std::make_unique<TAlignment>();
    LoadNamedRows(*alignment, path, {}, [](const std::string&) { return true; });
    alignment->Scoring = Shipped();
    return alignment;
}

std::unique_ptr<TProtein> LoadStructure(const std::string& path)
{
    auto protein = std::make_unique<TProtein>(path);
    protein->Load();
    return protein;
}

std::int32_t RowNamed(const TAlignment& alignment, const std::string& name)
{
    for (std::int32_t i = 0; i < alignment.Count(); ++i)
        if (alignment.Rows(i).Name == name) return i;
    return -1;
}

// The part's own definition: the chain's row added to the whole alignment against the row,
// each residue counted where the ruler (the last row before it) puts it, then taken out again.
TPartCounts PartRunCounts(TAlignment& alignment, std::int32_t row, std::unique_ptr<TPdbProteinText> sequence)
{
    TPdbProteinText* added = sequence.get();
    alignment.AddStructureSequence(sequence, row);
    const TSequence& ruler = alignment.Rows(alignment.Count() - 2);
    const TSequence& named = alignment.Rows(row);
    TPartCounts counts;
    for (std::int32_t i = 0; i < added->Count(); ++i) {
        const char c = added->Letters(i);
        if (c == '-') continue;
        ++counts.Residues;
        if (!ruler.Items(i)) continue;
        ++counts.Placed;
        if (named.Letters(i) == c) ++counts.Identical;
    }
    alignment.DeleteRow(alignment.Count() - 1);
    alignment.RemoveGapColumns();
    return counts;
}

std::unique_ptr<TPdbProteinText> SequenceOf(const TChain& chain)
{
    auto sequence = std::make_unique<TPdbProteinText>();
    sequence->AddResidues(chain, OpenBound, OpenBound);
    return sequence;
}

struct TRealPart {
    std::string Folder, Structure, Alignment, Chain, Row;
    TPartCounts Expected;  // residues, placed, identical of colmark's run (its residue map)
};

}  // namespace

// The counts of every configured part of the cases, as colmark's own run of the case gives
// them in its residue map (residues with a letter, with a column, identical = yes), and as
// the part's definition gives them for every row of the case's alignment.
TEST(ChainAssociation, CountsAreThePartRunsOnTheRealCases)
{
    const TRealPart parts[] = {
        {"cases/hemoglobin_2hhb", "2hhb.pdb", "globins.fasta", "A", "HBA_HUMAN", {141, 141, 141}},
        {"cases/hemoglobin_2hhb", "2hhb.pdb", "globins.fasta", "B", "HBB_HUMAN", {146, 146, 146}},
        {"cases/hemoglobin_2hhb", "2hhb.pdb", "globins.fasta", "D", "HBB_HORSE", {146, 146, 122}},
        {"cases/hiv_protease_hivp", "hivp.pdb", "hivp_xray.fa", "A", "d1hpva_", {99, 99, 99}},
        {"cases/hiv_protease_hivp", "hivp.pdb", "hivp_xray.fa", "B", "d1hpvb_", {99, 99, 99}},
        {"cases/elastase_1ppg_insertion_codes",
         "1PPG_E.pdb",
         "three_pdb.fasta",
         "E",
         "1PPG",
         {218, 212, 212}},
        {"cases/ferredoxin_1a70", "1a70.pdb", "uniref50.fa", " ", "FER1_SPIOL", {97, 97, 96}},
        {"dna/lac_operator_1lcd", "1lcd_model1.pdb.gz", "lac_operator.fasta", "B", "lacO_B", {11, 11, 11}},
    };
    iTAlignerState state;
    for (const TRealPart& p : parts) {
        SCOPED_TRACE(p.Folder + " chain " + p.Chain + " row " + p.Row);
        auto protein = LoadStructure(Data + p.Folder + "/" + p.Structure);
        const TChain* chain = protein->Models(0)->ChainByName(p.Chain);
        ASSERT_NE(chain, nullptr);
        auto alignment = LoadAsParts(Data + p.Folder + "/" + p.Alignment);
        const std::int32_t row = RowNamed(*alignment, p.Row);
        ASSERT_GE(row, 0);
        const TPartCounts got = CountPart(state, *alignment, row, ChainText(*chain));
        EXPECT_EQ(got.Residues, p.Expected.Residues);
        EXPECT_EQ(got.Placed, p.Expected.Placed);
        EXPECT_EQ(got.Identical, p.Expected.Identical);
        // Every row of the alignment (the hivp rows: a sample), against the definition.
        const std::int32_t step = alignment->Count() > 40 ? 17 : 1;
        for (std::int32_t r = 0; r + 1 < alignment->Count(); r += step) {
            SCOPED_TRACE("row " + alignment->Rows(r).Name);
            const TPartCounts def = PartRunCounts(*alignment, r, SequenceOf(*chain));
            const TPartCounts mine = CountPart(state, *alignment, r, ChainText(*chain));
            EXPECT_EQ(mine.Residues, def.Residues);
            EXPECT_EQ(mine.Placed, def.Placed);
            EXPECT_EQ(mine.Identical, def.Identical);
        }
    }
}

// Random rows full of gap runs (of other rows' letters), of unequal lengths, and chains that
// overhang, insert and have residues without a letter: the counts are the definition's.
TEST(ChainAssociation, CountsAreThePartDefinitionOnRandomRows)
{
    std::mt19937 random(7);
    const std::string letters = "acdeg";
    auto text = [&](std::int32_t length, int gapPercent) {
        std::string s;
        for (std::int32_t i = 0; i < length; ++i)
            s.push_back(static_cast<int>(random() % 100) < gapPercent ? '-'
                                                                      : letters[random() % letters.size()]);
        return s;
    };
    iTAlignerState state;
    for (int round = 0; round < 400; ++round) {
        TAlignment alignment;
        alignment.Scoring = Shipped();
        const std::int32_t width = 5 + static_cast<std::int32_t>(random() % 30);
        for (int r = 0; r < 3; ++r) {
            auto row = std::make_unique<TProteinText>();
            const std::int32_t length = r == 1 ? width - static_cast<std::int32_t>(random() % 4) : width;
            row->AddText(text(length, r == 0 ? 40 : 15), 1);
            row->Name = std::string(1, static_cast<char>('p' + r));
            alignment.AddRow(std::move(row));
        }
        alignment.RemoveGapColumns();
        if (alignment.Rows(0).NonGapCount() == 0) continue;
        auto ruler = std::make_unique<TColumnRuler>();
        ruler->AddText(std::string(static_cast<std::size_t>(alignment.Width()), '.'), 0);
        alignment.AddRow(std::move(ruler));
        std::string chain = text(1 + static_cast<std::int32_t>(random() % 25), 0);
        if (random() % 4 == 0) chain[random() % chain.size()] = 'x';  // read as no letter below
        std::string chainText = chain;
        for (char& c : chainText)
            if (c == 'x') c = '-';
        auto sequence = std::make_unique<TPdbProteinText>();
        for (const char c : chain) {
            TSequenceItem item;
            item.Letter = c == 'x' ? '-' : c;
            sequence->Insert(sequence->Count(), &item);
        }
        SCOPED_TRACE(alignment.Rows(0).Text() + " / " + chainText);
        const TPartCounts def = PartRunCounts(alignment, 0, std::move(sequence));
        const TPartCounts mine = CountPart(state, alignment, 0, chainText);
        ASSERT_EQ(mine.Residues, def.Residues);
        ASSERT_EQ(mine.Placed, def.Placed);
        ASSERT_EQ(mine.Identical, def.Identical);
    }
}

namespace {

struct TExpected {
    std::string Chain, Row;
};

void ExpectAssociations(const std::vector<TChainAssociation>& got, const std::vector<TExpected>& expected)
{
    ASSERT_EQ(got.size(), expected.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
        SCOPED_TRACE(got[i].Report);
        EXPECT_EQ(got[i].ChainName, expected[i].Chain);
        EXPECT_EQ(got[i].Associated, !expected[i].Row.empty());
        if (!expected[i].Row.empty()) {
            EXPECT_EQ(got[i].RowName, expected[i].Row);
        }
    }
}

}  // namespace

// 2HHB is the human tetramer: both alpha chains go to HBA_HUMAN and both beta chains to
// HBB_HUMAN (not HBB_HORSE, where the ini run puts chain D).
TEST(ChainAssociation, HemoglobinTetramerFindsItsRowsTwice)
{
    auto protein = LoadStructure(Data + "cases/hemoglobin_2hhb/2hhb.pdb");
    auto alignment = LoadAsParts(Data + "cases/hemoglobin_2hhb/globins.fasta");
    const auto got = AssociateChains(*alignment, *protein->Models(0));
    ExpectAssociations(got, {{"A", "HBA_HUMAN"}, {"B", "HBB_HUMAN"}, {"C", "HBA_HUMAN"}, {"D", "HBB_HUMAN"}});
    EXPECT_EQ(got[0].Report, "chain A -> row HBA_HUMAN: 141 of 141 identical (100.0%)");
    EXPECT_EQ(got[1].Report, "chain B -> row HBB_HUMAN: 146 of 146 identical (100.0%)");
    for (const TChainAssociation& a : got) {
        EXPECT_EQ(a.TiedRow, -1);
        EXPECT_TRUE(a.Proven);
    }
}

// The HIV protease dimer against 425 protease rows, many of them of the same sequence: the
// first of the equally identical rows is taken and the tie is named.
TEST(ChainAssociation, HivProteaseDimerAmongRowsOfTheSameSequence)
{
    auto protein = LoadStructure(Data + "cases/hiv_protease_hivp/hivp.pdb");
    auto alignment = LoadAsParts(Data + "cases/hiv_protease_hivp/hivp_xray.fa");
    const auto got = AssociateChains(*alignment, *protein->Models(0));
    ASSERT_EQ(got.size(), 2u);
    TAssociationOptions all;
    all.Prefilter = false;
    const auto exhaustive = AssociateChains(*alignment, *protein->Models(0), all);
    for (std::size_t i = 0; i < got.size(); ++i) {
        SCOPED_TRACE(got[i].Report);
        EXPECT_TRUE(got[i].Associated);
        EXPECT_EQ(got[i].Counts.Identical, 99);
        EXPECT_EQ(got[i].Row, exhaustive[i].Row);
        EXPECT_EQ(got[i].TiedRow, exhaustive[i].TiedRow);
        EXPECT_LT(got[i].Row, got[i].TiedRow);
        // The bound proved it, having aligned only part of the rows.
        EXPECT_TRUE(got[i].Proven);
        EXPECT_LT(got[i].RowsAligned, exhaustive[i].RowsAligned);
        EXPECT_NE(
            got[i].Report.find("; row " + got[i].TiedRowName + " as identical, the earlier row is taken"),
            std::string::npos);
    }
}

// 1LCD: the lac repressor headpiece (protein, chain A) on two DNA strands. The strands go to
// their rows; the protein has no protein row to go to and says so.
TEST(ChainAssociation, DnaStrandsGoToNucleicAcidRowsOnly)
{
    for (const std::string file :
         {"dna/lac_operator_1lcd/1lcd_model1.pdb.gz", "cif_rasmol/lac_operator_1lcd/1lcd_model1.cif.gz"}) {
        SCOPED_TRACE(file);
        auto protein = LoadStructure(Data + file);
        auto alignment = LoadAsParts(Data + "dna/lac_operator_1lcd/lac_operator.fasta");
        const auto got = AssociateChains(*alignment, *protein->Models(0));
        // In file order: the strands come first.
        ExpectAssociations(got, {{"B", "lacO_B"}, {"C", "lacO_C"}, {"A", ""}});
        EXPECT_TRUE(got[0].NucleicAcid);
        EXPECT_FALSE(got[2].NucleicAcid);
        EXPECT_EQ(got[2].Report, "chain A: no row (the alignment has no protein rows)");
        EXPECT_EQ(got[0].Report, "chain B -> row lacO_B: 11 of 11 identical (100.0%)");
    }
}

namespace {

// A chain of the letters' residues (upper case: amino acids), numbered from 1.
std::unique_ptr<TChain> ChainOfLetters(const std::string& letters, const std::string& name)
{
    auto chain = std::make_unique<TChain>();
    chain->ChainName = name;
    std::int32_t number = 0;
    for (const char c : letters)
        if (c != '-') chain->FindOrAddResidue(ThreeLetterName(static_cast<char>(c & ~0x20)), ++number, ' ');
    return chain;
}

std::unique_ptr<TAlignment> Rows(const std::vector<std::pair<std::string, std::string>>& rows)
{
    auto alignment = std::make_unique<TAlignment>();
    alignment->Scoring = Shipped();
    for (const auto& [name, text] : rows) {
        auto row = std::make_unique<TProteinText>();
        row->AddText(text, 1);
        row->Name = name;
        alignment->AddRow(std::move(row));
    }
    return alignment;
}

// The same associations: rows (by index when the rows are the same objects, else by name),
// counts and reports.
void ExpectSameAssociations(const std::vector<TChainAssociation>& x, const std::vector<TChainAssociation>& y,
                            bool sameRows)
{
    ASSERT_EQ(x.size(), y.size());
    for (std::size_t i = 0; i < x.size(); ++i) {
        SCOPED_TRACE(x[i].Report + " / " + y[i].Report);
        if (sameRows) {
            EXPECT_EQ(x[i].Row, y[i].Row);
            EXPECT_EQ(x[i].TiedRow, y[i].TiedRow);
        } else {
            EXPECT_EQ(x[i].RowName, y[i].RowName);
            EXPECT_EQ(x[i].TiedRowName, y[i].TiedRowName);
            EXPECT_EQ(x[i].RowsAligned, y[i].RowsAligned);
            EXPECT_EQ(x[i].Proven, y[i].Proven);
        }
        EXPECT_EQ(x[i].Counts.Identical, y[i].Counts.Identical);
        EXPECT_EQ(x[i].Counts.Placed, y[i].Counts.Placed);
        EXPECT_EQ(x[i].Report, y[i].Report);
    }
}

}  // namespace

// Two rows of the same letters: the earlier wins and the later is named. Thresholds: identity
// below the minimum, or too few residues placed, leave the chain without a row but with its
// best candidate.
TEST(ChainAssociation, TiesAndThresholds)
{
    const std::string globin = "VLSPADKTNVKAAWGKVGAHAGEYGAEALERMFLSFPTTKTYFPHFDLSHGSAQVKGHGKKVADALTNAVAHV";
    auto alignment = Rows({{"other", "VLSEGEWQLVLHVWAKVEADVAGHGQDILIRLFKSHPETLEKFDRVKHLKTEAEMKASEDLKKHG"},
                           {"first", globin},
                           {"second", globin},
                           {"short", globin.substr(0, 20)}});
    auto same = ChainOfLetters(globin, "A");
    auto unrelated = ChainOfLetters("WWWWWWWWWWMMMMMMMMMMWWWWWWWWWW", "B");
    // Two of every five letters kept, the others W: 31 of 73 identical (42.5%); the aligner
    // puts most W into columns of their own, so only 34 (46.6%) are placed.
    std::string twoOfFive = globin;
    for (std::size_t i = 0; i < twoOfFive.size(); ++i)
        if (i % 5 >= 2) twoOfFive[i] = 'W';
    auto distant = ChainOfLetters(twoOfFive, "C");
    TAssociationOptions options;
    const auto got = AssociateChains(*alignment, {same.get(), unrelated.get(), distant.get()}, options);
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0].RowName, "first");
    EXPECT_EQ(got[0].TiedRowName, "second");
    EXPECT_EQ(got[0].Report,
              "chain A -> row first: 73 of 73 identical (100.0%); row second as identical, the "
              "earlier row is taken");
    EXPECT_FALSE(got[1].Associated);
    EXPECT_EQ(got[1].Report.rfind("chain B: no row; best candidate ", 0), 0u) << got[1].Report;
    EXPECT_EQ(got[2].Report,
              "chain C: no row; best candidate first: 31 of 73 identical (42.5%), 34 placed; "
              "row second as identical, the earlier row is taken");
    options.MinPlacedPercent = 45;
    EXPECT_TRUE(AssociateChains(*alignment, {distant.get()}, options)[0].Associated);
    options.MinIdentityPercent = 43;
    EXPECT_FALSE(AssociateChains(*alignment, {distant.get()}, options)[0].Associated);
    // The first 20 letters and 30 others: against "short" only its 20 letters are placed (the
    // others go into columns of their own), 40%, below half.
    auto longer = ChainOfLetters(globin.substr(0, 20) + std::string(30, 'W'), "D");
    // In "short" only the 20 residues opposite its letters are placed: 40%, below 50%.
    auto shortOnly = Rows({{"short", globin.substr(0, 20)}});
    const auto placed = AssociateChains(*shortOnly, {longer.get()})[0];
    EXPECT_EQ(placed.Counts.Placed, 20);
    EXPECT_FALSE(placed.Associated);
    EXPECT_EQ(placed.Report, "chain D: no row; best candidate short: 20 of 50 identical (40.0%), 20 placed");
}

// On the real alignments the prefilter finds what aligning every row finds: the structures'
// chains, and each row's letters as a chain against the other rows (leave one out), which
// tries chains whose best row is anywhere from a close relative to a distant one.
TEST(ChainAssociation, PrefilterFindsWhatEveryRowFinds)
{
    struct TSet {
        std::string Alignment, Structure;
        std::int32_t Step;  // leave-one-out rows: every Step-th
    };
    const TSet sets[] = {
        {"cases/hemoglobin_2hhb/globins.fasta", "cases/hemoglobin_2hhb/2hhb.pdb", 1},
        {"cases/hiv_protease_hivp/hivp_xray.fa", "cases/hiv_protease_hivp/hivp.pdb", 9},
        {"cases/ferredoxin_1a70/uniref50.fa", "cases/ferredoxin_1a70/1a70.pdb", 1},
        {"cases/cytochrome_c_d1yeb/cytc.fasta", "cases/cytochrome_c_d1yeb/d1yeb__.pdb", 1},
    };
    TAssociationOptions all;
    all.Prefilter = false;
    auto same = [](const std::vector<TChainAssociation>& x, const std::vector<TChainAssociation>& y) {
        ExpectSameAssociations(x, y, true);
    };
    for (const TSet& set : sets) {
        SCOPED_TRACE(set.Alignment);
        auto alignment = LoadAsParts(Data + set.Alignment);
        auto protein = LoadStructure(Data + set.Structure);
        same(AssociateChains(*alignment, *protein->Models(0)),
             AssociateChains(*alignment, *protein->Models(0), all));
        const std::int32_t rows = alignment->Count() - 1;  // the ruler last
        for (std::int32_t r = 0; r < rows; r += set.Step) {
            auto others = LoadAsParts(Data + set.Alignment);
            const std::string letters = others->Rows(r).Text();
            others->DeleteRow(r);
            auto chain = ChainOfLetters(letters, "X");
            SCOPED_TRACE(alignment->Rows(r).Name);
            same(AssociateChains(*others, {chain.get()}), AssociateChains(*others, {chain.get()}, all));
        }
    }
}

// The rows' letters read in one pass are Letters' non-gaps, however the row came to be: read
// from a text, re-gapped, stripped of positions (letters too), with items made real and
// changed, packed, or built item by item.
TEST(ChainAssociation, AppendLettersIsTheRowsLetters)
{
    auto strip = [](const std::string& text) {
        std::string out;
        for (const char c : text)
            if (c != '-') out += c;
        return out;
    };
    auto check = [&](const TSequence& row) {
        std::string got = "x";
        row.AppendLetters(got);
        EXPECT_EQ(got.substr(0, 1), "x");  // appended, not replaced
        EXPECT_EQ(got.substr(1), strip(row.Text()));
    };
    auto row = TextRow("AC-DE--FG");
    check(*row);
    row->InsertGaps(2, 3);
    check(*row);
    row->DeletePosition(2);  // a gap
    check(*row);
    row->DeletePosition(0);  // a letter: the text has more letters than the row now
    check(*row);
    row->Items(0)->Letter = 'w';  // an item made real and changed
    check(*row);
    row->Pack();
    check(*row);
    row->AddText("KL-M", 20);  // a second text
    check(*row);
    TPdbProteinText built;
    for (const char c : std::string("ab-c")) {
        TSequenceItem item;
        item.Letter = c;  // '-': a residue without a letter
        built.Insert(built.Count(), &item);
    }
    built.InsertGaps(1, 2);
    check(built);
    check(TProteinText());
}

// Every row's compact text finds what the row objects find: on the real alignments, with a row
// filter, and on records of unequal length, where a short row ends before the others (its
// residues behind its last letter are then not placed in the longer rows' columns).
TEST(ChainAssociation, RowTextsFindWhatRowObjectsFind)
{
    auto same = [](const std::vector<TChainAssociation>& x, const std::vector<TChainAssociation>& y) {
        ExpectSameAssociations(x, y, false);
    };
    auto chainsOf = [](const TModel& model) {
        std::vector<const TChain*> chains;
        for (std::int32_t c = 0; c < model.Count(); ++c) chains.push_back(model.Chains(c));
        return chains;
    };
    const std::pair<const char*, const char*> sets[] = {
        {"cases/hemoglobin_2hhb/globins.fasta", "cases/hemoglobin_2hhb/2hhb.pdb"},
        {"cases/hiv_protease_hivp/hivp_xray.fa", "cases/hiv_protease_hivp/hivp.pdb"},
        {"cases/ferredoxin_1a70/uniref50.fa", "cases/ferredoxin_1a70/1a70.pdb"},
    };
    for (const auto& [alignmentFile, structureFile] : sets) {
        SCOPED_TRACE(alignmentFile);
        auto alignment = LoadAsParts(Data + alignmentFile);
        TAlignment rulerOnly;
        TEveryRow every;
        LoadNamedRows(
            rulerOnly, Data + alignmentFile, {}, [](const std::string&) { return false; }, &every);
        auto protein = LoadStructure(Data + structureFile);
        const std::vector<const TChain*> chains = chainsOf(*protein->Models(0));
        same(AssociateChains(*alignment, chains), AssociateChains(every, Shipped(), chains));
        // Only the later half of the rows may be taken: as if only they were loaded.
        const std::int32_t rows = alignment->Count() - 1;
        std::vector<std::string> later;
        for (std::int32_t r = rows / 2; r < rows; ++r) later.push_back(alignment->Rows(r).Name);
        auto laterOnly = std::make_unique<TAlignment>();
        LoadNamedRows(*laterOnly, Data + alignmentFile, {}, [&](const std::string& name) {
            return std::find(later.begin(), later.end(), name) != later.end();
        });
        laterOnly->Scoring = Shipped();
        same(AssociateChains(*laterOnly, chains),
             AssociateChains(every, Shipped(), chains, {}, [&](const std::string& name) {
                 return std::find(later.begin(), later.end(), name) != later.end();
             }));
    }

    const std::string globin = "VLSPADKTNVKAAWGKVGAHAGEYGAEALERMFLSFPTTKTYFPHFDLSHGSAQVKGHGKKVADALTNAVAHV";
    const std::string dir = MakeTempDir("row-texts");
    const std::string path = dir + "/short.fa";
    std::ofstream(path, std::ios::binary) << ">long\n"
                                          << globin << "WWWWWWW\n>short\n"
                                          << globin << "\n>unnamed-next\n"
                                          << globin.substr(0, 30) << "\n";
    auto alignment = LoadAsParts(path);
    TAlignment rulerOnly;
    TEveryRow every;
    LoadNamedRows(
        rulerOnly, path, {}, [](const std::string&) { return false; }, &every);
    auto tail = ChainOfLetters(globin + "WWWWWWW", "A");
    const auto onlyShort = [](const std::string& name) { return name == "short"; };
    auto shortLoaded = std::make_unique<TAlignment>();
    LoadNamedRows(*shortLoaded, path, {}, onlyShort);
    shortLoaded->Scoring = Shipped();
    const auto fromObjects = AssociateChains(*shortLoaded, {tail.get()});
    const auto fromTexts = AssociateChains(every, Shipped(), {tail.get()}, {}, onlyShort);
    same(fromObjects, fromTexts);
    ASSERT_EQ(fromTexts.size(), 1u);
    EXPECT_EQ(fromTexts[0].Counts.Placed, static_cast<std::int32_t>(globin.size()));
    same(AssociateChains(*alignment, {tail.get()}), AssociateChains(every, Shipped(), {tail.get()}));
    std::filesystem::remove_all(dir);
}

namespace {

std::vector<const TChain*> ChainsOf(const TModel& model)
{
    std::vector<const TChain*> chains;
    for (std::int32_t c = 0; c < model.Count(); ++c) chains.push_back(model.Chains(c));
    return chains;
}

// How the scan is given the file: re-read by name (keeping `keep` rows a chain), not re-readable
// (as standard input is), or with every row's text kept by the same reading.
struct TScanForm {
    const char* Name;
    std::size_t Keep;
    bool ReReadable, EveryRow;
};
constexpr TScanForm ScanForms[] = {
    {"default", 128, true, false},
    {"one row kept", 1, true, false},
    {"not re-readable", 1, false, false},
    {"every row kept", 1, true, true},
};

struct TScanResult {
    std::vector<TChainAssociation> Associations;
    std::vector<std::string> RowTexts;  // of the rows found, as the scan gives them
    std::int32_t ReReads = 0;
};

TScanResult Scan(const std::string& path, const std::vector<const TChain*>& chains, const TScanForm& form,
                 const std::function<bool(const std::string&)>& takes = {})
{
    TAlignment rulerOnly;
    TEveryRow every;
    TAssociationScan scan(chains, {}, takes, form.ReReadable ? path : std::string(), {},
                          form.EveryRow ? &every : nullptr, form.Keep);
    LoadNamedRows(
        rulerOnly, path, {}, [](const std::string&) { return false; }, form.EveryRow ? &every : nullptr,
        &scan);
    TScanResult result;
    result.Associations = scan.Associate(Shipped());
    for (const TChainAssociation& a : result.Associations)
        if (a.Row >= 0) result.RowTexts.push_back(scan.RowText(a.Row));
    result.ReReads = scan.ReReads();
    return result;
}

// The texts of the rows found, as every row's compact text has them.
std::vector<std::string> EveryRowTexts(const std::string& path, const std::vector<TChainAssociation>& found)
{
    TAlignment rulerOnly;
    TEveryRow every;
    LoadNamedRows(
        rulerOnly, path, {}, [](const std::string&) { return false; }, &every);
    std::vector<std::string> texts;
    for (const TChainAssociation& a : found)
        if (a.Row >= 0) {
            const auto r = static_cast<std::size_t>(a.Row);
            texts.push_back(every.Letters.Text(r).substr(0, static_cast<std::size_t>(every.Columns[r])));
        }
    return texts;
}

}  // namespace

// Associating while the file is read finds what the row objects find, and gives the found rows'
// texts as every row's text has them, however the rows' texts are come by: the first rows by hits
// kept and the rest read again (plain or gzipped), every record kept where the file cannot be read
// again, or every row's text. The real alignments, each row's letters as a chain against the
// rest (many rows of the protease are as good: the search goes far past the rows kept), and a
// file of CR LF lines over 64 KiB, lower-case rows and records split across the reader's blocks.
TEST(ChainAssociation, ScanWhileReadingFindsWhatRowObjectsFind)
{
    const std::string dir = MakeTempDir("association-scan");
    // The protease's rows three times (64 KiB blocks cut records): as written, lower case, CR LF.
    {
        const std::string rows = ReadFile(Data + "cases/hiv_protease_hivp/hivp_xray.fa");
        std::string text;
        for (int copy = 0; copy < 3; ++copy)
            for (std::size_t at = 0; at < rows.size();) {
                std::size_t end = rows.find('\n', at);
                if (end == std::string::npos) end = rows.size();
                std::string line = rows.substr(at, end - at);
                if (line.starts_with(">")) {
                    line += '_';
                    line += std::to_string(copy);
                } else if (copy == 1) {
                    line = ToLowerAscii(line);
                }
                text += line + (copy == 2 ? "\r\n" : "\n");
                at = end + 1;
            }
        WriteFile(dir + "/threefold.fa", text);
    }
    WriteFile(dir + "/globins.fasta.gz", Gzip(ReadFile(Data + "cases/hemoglobin_2hhb/globins.fasta")));
    WriteFile(dir + "/hivp.fa.gz", Gzip(ReadFile(Data + "cases/hiv_protease_hivp/hivp_xray.fa")));
    const std::pair<std::string, std::string> sets[] = {
        {Data + "cases/hemoglobin_2hhb/globins.fasta", "cases/hemoglobin_2hhb/2hhb.pdb"},
        {dir + "/globins.fasta.gz", "cases/hemoglobin_2hhb/2hhb.pdb"},
        {Data + "cases/hiv_protease_hivp/hivp_xray.fa", "cases/hiv_protease_hivp/hivp.pdb"},
        {dir + "/hivp.fa.gz", "cases/hiv_protease_hivp/hivp.pdb"},
        {Data + "cases/ferredoxin_1a70/uniref50.fa", "cases/ferredoxin_1a70/1a70.pdb"},
        {Data + "cases/cytochrome_c_d1yeb/cytc.fasta", "cases/cytochrome_c_d1yeb/d1yeb__.pdb"},
        {dir + "/threefold.fa", "cases/hiv_protease_hivp/hivp.pdb"},
    };
    std::int32_t reReads = 0;
    for (const auto& [alignmentFile, structureFile] : sets) {
        SCOPED_TRACE(alignmentFile);
        auto alignment = LoadAsParts(alignmentFile);
        auto protein = LoadStructure(Data + structureFile);
        std::vector<std::vector<const TChain*>> chainSets{ChainsOf(*protein->Models(0))};
        std::vector<std::unique_ptr<TChain>> rowChains;
        const std::int32_t rows = alignment->Count() - 1;
        for (std::int32_t r = 0; r < rows; r += std::max(1, rows / 12)) {
            rowChains.push_back(ChainOfLetters(alignment->Rows(r).Text(), "X"));
            chainSets.push_back({rowChains.back().get()});
        }
        for (const std::vector<const TChain*>& chains : chainSets) {
            const std::vector<TChainAssociation> objects = AssociateChains(*alignment, chains);
            const std::vector<std::string> texts = EveryRowTexts(alignmentFile, objects);
            for (const TScanForm& form : ScanForms) {
                SCOPED_TRACE(form.Name);
                const TScanResult scanned = Scan(alignmentFile, chains, form);
                ExpectSameAssociations(objects, scanned.Associations, true);
                EXPECT_EQ(scanned.RowTexts, texts);
                reReads += scanned.ReReads;
                if (!form.ReReadable || form.EveryRow) {
                    EXPECT_EQ(scanned.ReReads, 0);
                }
            }
        }
    }
    EXPECT_GT(reReads, 0);  // the rows kept did not always suffice

    // A row filter: only the later half of the protease's rows may be taken.
    const std::string hivp = Data + "cases/hiv_protease_hivp/hivp_xray.fa";
    auto alignment = LoadAsParts(hivp);
    std::vector<std::string> later;
    for (std::int32_t r = (alignment->Count() - 1) / 2; r < alignment->Count() - 1; ++r)
        later.push_back(alignment->Rows(r).Name);
    const auto takes = [&](const std::string& name) {
        return std::find(later.begin(), later.end(), name) != later.end();
    };
    auto protein = LoadStructure(Data + "cases/hiv_protease_hivp/hivp.pdb");
    TAlignment rulerOnly;
    TEveryRow every;
    LoadNamedRows(
        rulerOnly, hivp, {}, [](const std::string&) { return false; }, &every);
    const auto texts = AssociateChains(every, Shipped(), ChainsOf(*protein->Models(0)), {}, takes);
    for (const TScanForm& form : ScanForms) {
        SCOPED_TRACE(form.Name);
        ExpectSameAssociations(texts, Scan(hivp, ChainsOf(*protein->Models(0)), form, takes).Associations,
                               true);
    }
    std::filesystem::remove_all(dir);
}

// A file read again for more rows that was rewritten after the first reading (the same size,
// other letters; records in another order under the first time of change, as a copy keeping
// times leaves them; fewer records) is said to have changed, never read as if it had not.
TEST(ChainAssociation, ScanOfAFileRewrittenBetweenReadingsRaises)
{
    const std::string globin = "VLSPADKTNVKAAWGKVGAHAGEYGAEALERMFLSFPTTKTYFPHFDLSHGSAQVKGHGKKVADALTNAVAHV";
    std::string other = globin;
    std::reverse(other.begin(), other.end());
    const std::string dir = MakeTempDir("association-rewritten");
    const std::string path = dir + "/rows.fa";
    const std::string before = ">first\n" + globin + "\n>second\n" + globin + "\n>third\n" + globin + "\n";
    const std::pair<const char*, std::string> rewrites[] = {
        {"same size, other letters",
         ">first\n" + globin + "\n>second\n" + other + "\n>third\n" + other + "\n"},
        {"other order, same time",
         ">first\n" + globin + "\n>third\n" + other + "\n>second\n" + globin + "\n"},
        {"records gone", ">first\n" + globin + "\n"},
    };
    auto chain = ChainOfLetters(globin, "A");
    for (const auto& [what, after] : rewrites) {
        SCOPED_TRACE(what);
        WriteFile(path, before);
        TAlignment rulerOnly;
        TAssociationScan scan({chain.get()}, {}, {}, path, {}, nullptr, 1);
        LoadNamedRows(
            rulerOnly, path, {}, [](const std::string&) { return false; }, nullptr, &scan);
        const auto time = std::filesystem::last_write_time(path);
        WriteFile(path, after);
        if (std::string(what).find("same time") != std::string::npos)
            std::filesystem::last_write_time(path, time);
        try {
            const auto found = scan.Associate(Shipped());
            ADD_FAILURE() << "no error; tied row " << found.at(0).TiedRow << ", re-reads " << scan.ReReads();
        } catch (const std::exception& e) {
            EXPECT_NE(std::string(e.what()).find("'" + path + "' changed while colmark read it"),
                      std::string::npos)
                << e.what();
        }
    }
    std::filesystem::remove_all(dir);
}

#ifdef __linux__
// A file named that cannot be read again (a pipe, as a shell's process substitution names it)
// keeps every record as standard input does, and finds what the plain file finds.
TEST(ChainAssociation, ScanOfAPipeNamedFindsWhatTheFileFinds)
{
    const std::string path = Data + "cases/hiv_protease_hivp/hivp_xray.fa";
    const std::string text = ReadFile(path);
    auto protein = LoadStructure(Data + "cases/hiv_protease_hivp/hivp.pdb");
    const std::vector<const TChain*> chains = ChainsOf(*protein->Models(0));
    const TScanForm form = {"one row kept", 1, true, false};
    const TScanResult fromFile = Scan(path, chains, form);
    ASSERT_GT(fromFile.ReReads, 0);  // the file is read again
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    std::thread writer([&] {
        for (std::size_t at = 0; at < text.size();) {
            const ssize_t n = ::write(fds[1], text.data() + at, text.size() - at);
            if (n <= 0) break;
            at += static_cast<std::size_t>(n);
        }
        ::close(fds[1]);
    });
    std::string message;
    TScanResult fromPipe;
    try {
        fromPipe = Scan("/dev/fd/" + std::to_string(fds[0]), chains, form);
    } catch (const std::exception& e) {
        message = e.what();
    }
    writer.join();
    ::close(fds[0]);
    EXPECT_EQ(message, "");
    ExpectSameAssociations(fromFile.Associations, fromPipe.Associations, true);
    EXPECT_EQ(fromPipe.RowTexts, fromFile.RowTexts);
    EXPECT_EQ(fromPipe.ReReads, 0);
}
#endif
