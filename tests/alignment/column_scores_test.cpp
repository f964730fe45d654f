#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "alignment/uColumnScores.h"
#include "alignment/uConservation.h"
#include "alignment/uSequences.h"
#include "platform/Exception.h"

namespace {

const std::string Data = std::string(COLMARK_TEST_DATA) + "/scores/";

std::string ReadText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    EXPECT_TRUE(in) << path;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<std::vector<std::string>> TsvRecords(const std::string& path)
{
    std::vector<std::vector<std::string>> records;
    std::istringstream in(ReadText(path));
    std::string line;
    std::getline(in, line);  // header
    while (std::getline(in, line)) {
        std::vector<std::string> fields;
        std::size_t from = 0;
        for (std::size_t tab; (tab = line.find('\t', from)) != std::string::npos; from = tab + 1)
            fields.push_back(line.substr(from, tab - from));
        fields.push_back(line.substr(from));
        records.push_back(fields);
    }
    return records;
}

std::string Fixed(const std::optional<double>& value, int digits)
{
    if (!value) return "";
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", digits, *value);
    return text;
}

// A real case: the alignment as the tool loads it and the parts with the CA atoms the map places
// on letters of their rows (parts.tsv, see make_parts.py).
struct TCase {
    TAlignment Alignment;
    std::vector<std::string> RowNames;
    std::vector<TScoredPart> Parts;
};

void LoadCase(const std::string& folder, const std::string& alignmentFile, TCase& c)
{
    c.Alignment.LoadFromFile(Data + folder + "/" + alignmentFile);
    std::map<std::string, std::int32_t> rowOf;
    for (std::int32_t r = 0; r < c.Alignment.Count(); ++r) {
        c.RowNames.push_back(c.Alignment.Rows(r).Name);
        rowOf[c.Alignment.Rows(r).Name] = r;
    }
    for (const auto& f : TsvRecords(Data + folder + "/parts.tsv")) {
        if (c.Parts.empty() || c.Parts.back().Name != f[0]) {
            ASSERT_TRUE(rowOf.count(f[1])) << f[1];
            c.Parts.push_back({f[0], rowOf[f[1]], {}});
        }
        c.Parts.back().Residues.push_back(
            {std::stoi(f[2]) - 1, TPoint3{std::stod(f[3]), std::stod(f[4]), std::stod(f[5])}});
    }
}

// The whole-alignment block as the definition prints it.
std::string Summary(const TColumnScores& s, const TCase& c)
{
    std::string text;
    const auto totals = [](const TConsistencyTotals& t) {
        return "evaluated=" + Fixed(t.EvaluatedPercent(), 2) + "\tapdb=" + Fixed(t.ApdbPercent(), 2) +
               "\tirmsd=" + Fixed(t.Irmsd(), 4) + "\tnirmsd=" + Fixed(t.Nirmsd(), 4) +
               "\tn=" + std::to_string(t.Evaluated) + "\tlen=" + std::to_string(t.Length) + "\n";
    };
    for (const TPairScores& p : s.Pairs)
        text +=
            "PAIRWISE\t" + c.Parts[p.First].Name + "\t" + c.Parts[p.Second].Name + "\t" + totals(p.Totals);
    text += "TOTAL\t" + totals(s.Totals);
    for (std::size_t k = 0; k < c.Parts.size(); ++k)
        text += "PART\t" + c.Parts[k].Name + "\trow=" + c.RowNames[c.Parts[k].Row] +
                "\tscored_residues=" + std::to_string(s.Parts[k].Residues.size()) +
                "\toff_row=" + std::to_string(s.Parts[k].OffRow) +
                "\tno_ca=" + std::to_string(s.Parts[k].NoCa) + "\n";
    double apdb = 0, irmsd = 0;
    int scored = 0;
    for (const TColumnScore& col : s.Columns)
        if (col.Apdb) {
            ++scored;
            apdb += *col.Apdb;
            irmsd += *col.Irmsd;
        }
    text += "COLUMNS\tscored=" + std::to_string(scored) + "\tof=" + std::to_string(s.Columns.size()) +
            "\tmean_apdb=" + Fixed(apdb / scored, 2) + "\tmean_irmsd=" + Fixed(irmsd / scored, 4) + "\n";
    return text;
}

// The residue figures as the definition prints them.
std::string Residues(const TColumnScores& s, const TCase& c)
{
    std::string text = "part\tcolumn\tn_partners\tapdb_fraction\tapdb_digit\tirmsd\n";
    for (std::size_t k = 0; k < c.Parts.size(); ++k)
        for (const TResidueScore& r : s.Parts[k].Residues) {
            text += c.Parts[k].Name + "\t" + std::to_string(r.Column + 1) + "\t" + std::to_string(r.Partners);
            text += r.Partners ? "\t" + Fixed(r.ApdbFraction, 4) + "\t" + std::to_string(r.Digit()) + "\t" +
                                     Fixed(r.Irmsd, 4) + "\n"
                               : "\t\t\t\n";
        }
    return text;
}

struct TRealCase {
    const char* Folder;
    const char* AlignmentFile;
    const char* Line;
};

class RealCases : public testing::TestWithParam<TRealCase> {};

// Every field of every column, the pair and total figures and the residue figures, as text against
// the definition's double-precision outputs on the tool's own map.
TEST_P(RealCases, MatchTheDefinitionDigitForDigit)
{
    TCase c;
    LoadCase(GetParam().Folder, GetParam().AlignmentFile, c);
    const TColumnScores s = ScoreColumns(RowLettersOf(c.Alignment), c.Parts);
    std::string columns = ColumnScoresHeader();
    for (std::size_t k = 0; k < s.Columns.size(); ++k)
        columns += ColumnScoreLine(static_cast<std::int32_t>(k + 1), s.Columns[k]);
    const std::string folder = Data + GetParam().Folder + "/";
    EXPECT_EQ(columns, ReadText(folder + "columns.tsv"));
    EXPECT_EQ(Summary(s, c), ReadText(folder + "summary.txt"));
    EXPECT_EQ(Residues(s, c), ReadText(folder + "residues.tsv"));
    EXPECT_EQ(ConsistencyLine(s), GetParam().Line);
}

INSTANTIATE_TEST_SUITE_P(
    Scores, RealCases,
    testing::Values(TRealCase{"globin3_2hhb", "globins.fasta",
                              "colmark: structural consistency: evaluated 77.34%, APDB 73.72%, iRMSD 0.62 A, "
                              "NiRMSD 0.80 A (3 structures, 3 pairs)\n"},
                    TRealCase{"tnfr4", "sample_3Dseq1.aln",
                              "colmark: structural consistency: evaluated 79.67%, APDB 87.24%, iRMSD 0.63 A, "
                              "NiRMSD 0.79 A (4 structures, 6 pairs)\n"}),
    [](const auto& info) { return std::string(info.param.Folder); });

}  // namespace
