#include "alignment/uChainAssociation.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <numeric>
#include <unordered_map>

#include "alignment/uGapProfile.h"
#include "alignment/uKmerIndex.h"
#include "platform/Ascii.h"
#include "structure/uAANames.h"
#include "structure/uPDBStructure.h"

// How a part counts a chain against a row. The part adds the chain's row to the alignment
// against the named row: the pairwise alignment of the two letter texts decides where each
// residue goes, and the merge widens the named row's gap runs where the chain needs more
// room. A residue opposite a row letter is in that letter's (loaded) column. The residues
// the pairwise alignment puts between row letters k - 1 and k fill the named row's gap run
// there from its left end, while the columns the merge adds come behind the run's loaded
// columns; so of d such residues min(d, g) are placed, g being the run's loaded columns.
// Nothing else of the alignment takes part, so the count needs the pairwise alignment and
// the named row's gap runs only.
TPartCounts CountPart(iTAlignerState& state, const TScoringSystem& scoring, const std::string& rowLetters,
                      const std::vector<std::int32_t>& rowGaps, const std::string& chainText)
{
    state.ResetAlignInfos(1);
    state.AlignTexts(scoring, rowLetters, chainText);
    const auto m = static_cast<std::int32_t>(rowLetters.size());
    const auto n = static_cast<std::int32_t>(chainText.size());
    // The pairwise alignment column by column. Its gap lists are keyed by the letters in front
    // of each run; a column may have a gap in both texts (an end gap next to the other's).
    auto perKey = [](const iTGapInfo& info, std::int32_t letters) {
        std::vector<std::int32_t> gaps(static_cast<std::size_t>(letters) + 1, 0);
        for (std::int32_t i = 0; i < info.Count; ++i)
            if (info.Entries[i].Key >= 0 && info.Entries[i].Key <= letters)
                gaps[static_cast<std::size_t>(info.Entries[i].Key)] += info.Entries[i].Gaps;
        return gaps;
    };
    const std::vector<std::int32_t> gapsA = perKey(state.AlignInfos[0][0], m);  // the row's
    const std::vector<std::int32_t> gapsB = perKey(state.AlignInfos[0][1], n);  // the chain's
    // Per column: the row letter there (-1 for a gap), else the run it is in and its place in it.
    std::vector<std::int32_t> letterAt, runOf, offsetIn;
    for (std::int32_t k = 0; k <= m; ++k) {
        for (std::int32_t t = 0; t < gapsA[static_cast<std::size_t>(k)]; ++t) {
            letterAt.push_back(-1);
            runOf.push_back(k);
            offsetIn.push_back(t);
        }
        if (k == m) break;
        letterAt.push_back(k);
        runOf.push_back(k);
        offsetIn.push_back(0);
    }
    TPartCounts counts;
    std::int32_t column = 0;
    for (std::int32_t j = 0; j < n; ++j) {
        column += gapsB[static_cast<std::size_t>(j)];
        const char c = chainText[static_cast<std::size_t>(j)];
        const auto at = static_cast<std::size_t>(column++);
        if (c == '-') continue;
        ++counts.Residues;
        if (at >= letterAt.size()) continue;  // only reachable through inconsistent lists
        if (letterAt[at] >= 0) {
            ++counts.Placed;
            if (c == rowLetters[static_cast<std::size_t>(letterAt[at])]) ++counts.Identical;
        } else if (offsetIn[at] < rowGaps[static_cast<std::size_t>(runOf[at])]) {
            ++counts.Placed;
        }
    }
    return counts;
}

namespace {

struct TRowShape {
    std::string Letters;
    std::vector<std::int32_t> Gaps;
};

TRowShape ShapeOf(const TSequence& row)
{
    TRowShape shape;
    row.AppendLetters(shape.Letters);
    std::vector<TSequence::TGapRun> runs;
    const std::int32_t letters = row.GapRuns(true, runs);
    shape.Gaps.assign(static_cast<std::size_t>(letters) + 1, 0);
    for (const TSequence::TGapRun& run : runs) shape.Gaps[static_cast<std::size_t>(run.Before)] += run.Gaps;
    return shape;
}

// The rows a search may take, read either from the alignment's row objects or from the
// compact text of every row; both give a row's letters as a row object has them (lower case).
class TRowSource {
public:
    virtual ~TRowSource() = default;
    virtual std::int32_t Count() const = 0;
    // Whether the row may be taken at all: named, not the ruler.
    virtual bool Takes(std::int32_t row) const = 0;
    virtual const std::string& Name(std::int32_t row) const = 0;
    virtual void AppendLetters(std::int32_t row, std::string& out) const = 0;
    virtual TRowShape Shape(std::int32_t row) const = 0;
};

class TAlignmentRows : public TRowSource {
public:
    explicit TAlignmentRows(const TAlignment& alignment) : FAlignment(alignment) {}
    std::int32_t Count() const override { return FAlignment.Count(); }
    bool Takes(std::int32_t row) const override
    {
        const TSequence& sequence = FAlignment.Rows(row);
        return !dynamic_cast<const TColumnRuler*>(&sequence) && !sequence.Name.empty();
    }
    const std::string& Name(std::int32_t row) const override { return FAlignment.Rows(row).Name; }
    void AppendLetters(std::int32_t row, std::string& out) const override
    {
        FAlignment.Rows(row).AppendLetters(out);
    }
    TRowShape Shape(std::int32_t row) const override { return ShapeOf(FAlignment.Rows(row)); }

private:
    const TAlignment& FAlignment;
};

class TTextRows : public TRowSource {
public:
    TTextRows(const TEveryRow& rows, const std::function<bool(const std::string&)>& takes)
        : FRows(rows), FTakes(takes)
    {
    }
    std::int32_t Count() const override { return static_cast<std::int32_t>(FRows.Names.size()); }
    bool Takes(std::int32_t row) const override
    {
        const std::string& name = Name(row);
        return !name.empty() && (!FTakes || FTakes(name));
    }
    const std::string& Name(std::int32_t row) const override
    {
        return FRows.Names[static_cast<std::size_t>(row)];
    }
    void AppendLetters(std::int32_t row, std::string& out) const override
    {
        // Branch-free: every row of the alignment passes through here.
        const std::string& text = Text(row);
        const std::size_t columns = Columns(row);
        const std::size_t start = out.size();
        out.resize(start + columns);
        char* to = out.data() + start;
        std::size_t n = 0;
        for (std::size_t i = 0; i < columns; ++i) {
            // ToLowerAscii without its branch, which a row of mixed letters and gaps mispredicts.
            const auto c = static_cast<unsigned char>(text[i]);
            const auto upper = static_cast<unsigned>(static_cast<unsigned char>(c - 'A') < 26);
            to[n] = static_cast<char>(c | (upper << 5));
            n += static_cast<std::size_t>(c != '-');
        }
        out.resize(start + n);
    }
    TRowShape Shape(std::int32_t row) const override
    {
        // As the row object read from this text: only '-' is a gap, the record's own width.
        TRowShape shape;
        const std::string& text = Text(row);
        const std::size_t columns = Columns(row);
        shape.Gaps.push_back(0);
        for (std::size_t i = 0; i < columns; ++i) {
            if (text[i] == '-') {
                ++shape.Gaps.back();
            } else {
                shape.Letters.push_back(ToLowerAscii(text[i]));
                shape.Gaps.push_back(0);
            }
        }
        return shape;
    }

private:
    const std::string& Text(std::int32_t row) const { return FRows.Letters[static_cast<std::size_t>(row)]; }
    std::size_t Columns(std::int32_t row) const
    {
        return static_cast<std::size_t>(FRows.Columns[static_cast<std::size_t>(row)]);
    }

    const TEveryRow& FRows;
    const std::function<bool(const std::string&)>& FTakes;
};

}  // namespace

TPartCounts CountPart(iTAlignerState& state, const TAlignment& alignment, std::int32_t row,
                      const std::string& chainText)
{
    const TRowShape shape = ShapeOf(alignment.Rows(row));
    return CountPart(state, alignment.Scoring, shape.Letters, shape.Gaps, chainText);
}

std::string ChainText(const TChain& chain)
{
    TPdbProteinText sequence;
    if (chain.Count() > 0) sequence.AddResidues(chain, OpenBound, OpenBound);
    return sequence.Text();
}

bool LooksLikeNucleicAcid(const std::string& letters)
{
    static const auto nucleic = [] {
        std::array<std::uint8_t, 256> table{};
        for (const char c : std::string("acgtunACGTUN")) table[static_cast<unsigned char>(c)] = 1;
        return table;
    }();
    // The first letters tell a row's kind; a long row costs no more than a short one.
    constexpr std::size_t judged = 200;
    std::size_t all = 0, count = 0;
    for (std::size_t i = 0; i < letters.size() && all < judged; ++i) {
        if (letters[i] == '-') continue;
        ++all;
        count += nucleic[static_cast<unsigned char>(letters[i])];
    }
    return all > 0 && 10 * count >= 9 * all;
}

bool IsNucleicAcidChain(const TChain& chain)
{
    std::int32_t nucleotides = 0, aminoAcids = 0;
    for (std::int32_t r = 0; r < chain.Count(); ++r) {
        const TResidue* residue = chain.Residues(r);
        if (residue->OneLetterCode() == '-') continue;
        if (residue->NameIndex >= 20) {
            ++nucleotides;
        } else {
            ++aminoAcids;
        }
    }
    return nucleotides > aminoAcids;
}

namespace {

std::string PercentText(std::int32_t part, std::int32_t whole)
{
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.1f%%", whole > 0 ? 100.0 * part / whole : 0.0);
    return buffer;
}

std::string ChainLabel(const std::string& name)
{
    return name.find_first_not_of(' ') == std::string::npos ? "' '" : name;
}

std::string CountsText(const TPartCounts& c)
{
    return std::to_string(c.Identical) + " of " + std::to_string(c.Residues) + " identical (" +
           PercentText(c.Identical, c.Residues) + ")";
}

void WriteReport(TChainAssociation& a)
{
    const std::string chain = "chain " + ChainLabel(a.ChainName);
    if (a.Associated) {
        a.Report = chain + " -> row " + a.RowName + ": " + CountsText(a.Counts);
    } else if (a.Row < 0) {
        a.Report = chain + ": no row (the alignment has no " +
                   std::string(a.NucleicAcid ? "nucleic-acid" : "protein") + " rows)";
    } else {
        a.Report = chain + ": no row; best candidate " + a.RowName + ": " + CountsText(a.Counts) + ", " +
                   std::to_string(a.Counts.Placed) + " placed";
    }
    if (a.TiedRow >= 0) a.Report += "; row " + a.TiedRowName + " as identical, the earlier row is taken";
}

// The prefilter. Each row's hits of a chain (uKmerIndex.h: the row's word positions whose
// word the chain has) are counted in one pass over all rows; rows are aligned in falling
// hits, and the search stops by this bound:
//
// Let the chain's text have n residues and K positions at which a word of k letters starts.
// Take any row and the pairwise alignment the parts make of it, with I identical residues
// and R places where the row has letters between two consecutive residues of the chain. A
// chain word all of whose k residues are identical and that spans none of those R places
// stands as it is in the row's letters, each at a row position of its own, so it is a hit.
// A residue that is not identical spoils at most k words, one of the R places at most k - 1.
// So
//     hits >= K - k (n - I) - (k - 1) R.
// Once some row has I* identical residues, a row that could match as well (I >= I*, which
// takes in ties) with at most A such places has hits >= T = K - k (n - I*) - (k - 1) A,
// and every row below T can be left out. A is an allowance of 2 + n / 25 places: a row that
// matches a chain about as well as its best row does is its close relative, with few
// insertions against it (a globin chain in its own row has none; the bench's chains of 1,000
// residues against the rows of their family, about 10).
//
// The bound says something only while T > 0, that is above about 1 - 1 / k (67%) identity:
// the realistic case of a structure whose own sequence, or a close relative's, is in the
// alignment. Below it the best candidates by hits are aligned, MaxUnproven of them; the association is then
// marked as not proven. Rows are always aligned in order of hits and then row.
constexpr std::int32_t MaxUnproven = 64;

std::int64_t Threshold(const TKmerIndex& index, std::int32_t chain, std::int64_t n, std::int64_t identical)
{
    const std::int64_t k = index.K();
    const std::int64_t allowance = 2 + n / 25;
    return index.WordPositions(chain) - k * (n - identical) - (k - 1) * allowance;
}

struct TChainWork {
    TChainAssociation* Result = nullptr;
    std::string Text;
    std::int32_t Word = -1;  // chain number in its kind's index
};

// Aligns the rows of order (best first) until the search may stop; records the best row.
void SearchRows(const TRowSource& source, const TScoringSystem& scoring, iTAlignerState& state,
                const TKmerIndex* index, TChainWork& work, const std::vector<std::int32_t>& order,
                const std::vector<std::int32_t>* hits, std::unordered_map<std::int32_t, TRowShape>& shapes)
{
    TChainAssociation& r = *work.Result;
    const auto n = static_cast<std::int64_t>(work.Text.size());
    std::int32_t best = -1;
    TPartCounts bestCounts;
    std::int32_t tied = -1;
    bool proven = index == nullptr;
    for (std::size_t i = 0; i < order.size(); ++i) {
        const std::int32_t row = order[i];
        if (index && r.RowsAligned > 0) {
            const std::int64_t t = Threshold(*index, work.Word, n, bestCounts.Identical);
            if (t > 0 && (*hits)[static_cast<std::size_t>(row)] < t) {
                proven = true;
                break;
            }
            if (t <= 0 && r.RowsAligned >= MaxUnproven) break;
        }
        auto shape = shapes.find(row);
        if (shape == shapes.end()) shape = shapes.emplace(row, source.Shape(row)).first;
        ++r.RowsAligned;
        const TPartCounts c = CountPart(state, scoring, shape->second.Letters, shape->second.Gaps, work.Text);
        if (best < 0 || c.Identical > bestCounts.Identical ||
            (c.Identical == bestCounts.Identical && row < best)) {
            if (best >= 0 && c.Identical == bestCounts.Identical)
                tied = best;
            else
                tied = -1;
            best = row;
            bestCounts = c;
        } else if (c.Identical == bestCounts.Identical && (tied < 0 || row < tied)) {
            tied = row;
        }
    }
    if (index && !proven) {
        // Every row was aligned, or the bound stopped the search on its last row.
        proven = r.RowsAligned == static_cast<std::int32_t>(order.size()) ||
                 Threshold(*index, work.Word, n, bestCounts.Identical) > 0;
    }
    r.Proven = proven;
    r.Row = best;
    if (best < 0) return;
    r.RowName = source.Name(best);
    r.Counts = bestCounts;
    r.IdentityPercent = bestCounts.Residues > 0 ? 100.0 * bestCounts.Identical / bestCounts.Residues : 0.0;
    r.TiedRow = tied;
    if (tied >= 0) r.TiedRowName = source.Name(tied);
}

std::vector<TChainAssociation> Associate(const TRowSource& source, const TScoringSystem& scoring,
                                         const std::vector<const TChain*>& chains,
                                         const TAssociationOptions& options)
{
    std::vector<TChainAssociation> results;
    std::vector<TChainWork> work;
    results.reserve(chains.size());
    work.reserve(chains.size());
    for (const TChain* chain : chains) {
        std::string text = ChainText(*chain);
        if (text.find_first_not_of('-') == std::string::npos) continue;  // no polymer
        TChainAssociation& a = results.emplace_back();
        a.Chain = chain;
        a.ChainName = chain->ChainName;
        a.NucleicAcid = IsNucleicAcidChain(*chain);
        work.push_back({nullptr, std::move(text), -1});
    }
    for (std::size_t i = 0; i < results.size(); ++i) work[i].Result = &results[i];

    // The rows that can be taken, by kind: named rows with letters, the ruler never.
    const std::int32_t rows = source.Count();
    std::vector<std::int32_t> rowsOfKind[2];
    std::vector<std::int32_t> hits[2];  // per kind: chain-major, chains x rows
    TKmerIndex indexes[2] = {TKmerIndex(TKmerAlphabet::Protein), TKmerIndex(TKmerAlphabet::NucleicAcid)};
    std::int32_t chainsOfKind[2] = {0, 0};
    for (TChainWork& w : work) {
        const int kind = w.Result->NucleicAcid ? 1 : 0;
        w.Word = indexes[kind].AddChain(w.Text);
        ++chainsOfKind[kind];
    }
    for (int kind = 0; kind < 2; ++kind)
        if (chainsOfKind[kind] > 0) hits[kind].assign(static_cast<std::size_t>(chainsOfKind[kind]) * rows, 0);
    std::vector<std::int32_t> rowHits;
    std::string letters;
    for (std::int32_t row = 0; row < rows; ++row) {
        if (!source.Takes(row)) continue;
        letters.clear();
        source.AppendLetters(row, letters);
        if (letters.empty()) continue;
        const int kind = LooksLikeNucleicAcid(letters) ? 1 : 0;
        rowsOfKind[kind].push_back(row);
        if (chainsOfKind[kind] == 0 || !options.Prefilter) continue;
        indexes[kind].Hits(letters.data(), letters.size(), rowHits);
        for (std::int32_t c = 0; c < chainsOfKind[kind]; ++c)
            hits[kind][static_cast<std::size_t>(c) * rows + static_cast<std::size_t>(row)] =
                rowHits[static_cast<std::size_t>(c)];
    }

    iTAlignerState state;
    std::unordered_map<std::int32_t, TRowShape> shapes;  // of the rows aligned: few
    for (TChainWork& w : work) {
        const int kind = w.Result->NucleicAcid ? 1 : 0;
        std::vector<std::int32_t> order = rowsOfKind[kind];
        std::vector<std::int32_t> chainHits;
        if (options.Prefilter) {
            chainHits.assign(static_cast<std::size_t>(rows), 0);
            std::copy_n(hits[kind].begin() + static_cast<std::ptrdiff_t>(w.Word) * rows, rows,
                        chainHits.begin());
            std::stable_sort(order.begin(), order.end(), [&](std::int32_t x, std::int32_t y) {
                return chainHits[static_cast<std::size_t>(x)] > chainHits[static_cast<std::size_t>(y)];
            });
        }
        SearchRows(source, scoring, state, options.Prefilter ? &indexes[kind] : nullptr, w, order,
                   options.Prefilter ? &chainHits : nullptr, shapes);
        TChainAssociation& a = *w.Result;
        a.Associated = a.Row >= 0 && a.Counts.Residues > 0 &&
                       100.0 * a.Counts.Identical >= options.MinIdentityPercent * a.Counts.Residues &&
                       100.0 * a.Counts.Placed >= options.MinPlacedPercent * a.Counts.Residues;
        WriteReport(a);
    }
    return results;
}

}  // namespace

std::vector<TChainAssociation> AssociateChains(const TAlignment& alignment,
                                               const std::vector<const TChain*>& chains,
                                               const TAssociationOptions& options)
{
    return Associate(TAlignmentRows(alignment), alignment.Scoring, chains, options);
}

std::vector<TChainAssociation> AssociateChains(const TEveryRow& rows, const TScoringSystem& scoring,
                                               const std::vector<const TChain*>& chains,
                                               const TAssociationOptions& options,
                                               const std::function<bool(const std::string&)>& takes)
{
    return Associate(TTextRows(rows, takes), scoring, chains, options);
}

std::vector<TChainAssociation> AssociateChains(const TAlignment& alignment, const TModel& model,
                                               const TAssociationOptions& options)
{
    std::vector<const TChain*> chains;
    for (std::int32_t c = 0; c < model.Count(); ++c) chains.push_back(model.Chains(c));
    return AssociateChains(alignment, chains, options);
}
