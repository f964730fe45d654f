#include "alignment/uChainAssociation.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <numeric>
#include <stdexcept>
#include <string_view>
#include <unordered_map>

#include "alignment/uAlignmentFile.h"
#include "alignment/uGapProfile.h"
#include "alignment/uKmerIndex.h"
#include "platform/Ascii.h"
#include "platform/Exception.h"
#include "platform/FileIO.h"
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
    // Called before Shape(order[from]) with the rows a search goes through, best first: a source
    // that holds only some rows' texts fetches the next ones.
    virtual void Prepare(const std::vector<std::int32_t>& /*order*/, std::size_t /*from*/) const {}
};

// The shape of a row from its text as TEveryRow keeps it: only '-' is a gap.
TRowShape ShapeOfText(const char* text, std::size_t columns)
{
    TRowShape shape;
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
        // Branch-free: every row of the alignment passes through here. In place: the letters
        // go forward as the gaps drop out.
        const std::size_t columns = Columns(row);
        const std::size_t start = out.size();
        out.resize(start + columns);
        char* to = out.data() + start;
        FRows.Letters.Copy(static_cast<std::size_t>(row), 0, columns, to);
        std::size_t n = 0;
        for (std::size_t i = 0; i < columns; ++i) {
            // ToLowerAscii without its branch, which a row of mixed letters and gaps mispredicts.
            const auto c = static_cast<unsigned char>(to[i]);
            const auto upper = static_cast<unsigned>(static_cast<unsigned char>(c - 'A') < 26);
            to[n] = static_cast<char>(c | (upper << 5));
            n += static_cast<std::size_t>(c != '-');
        }
        out.resize(start + n);
    }
    TRowShape Shape(std::int32_t row) const override
    {
        // As the row object read from this text: only '-' is a gap, the record's own width.
        const std::string text = FRows.Letters.Text(static_cast<std::size_t>(row));
        return ShapeOfText(text.data(), Columns(row));
    }

private:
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
    return LooksLikeNucleicAcid(letters.data(), letters.size());
}

bool LooksLikeNucleicAcid(const char* letters, std::size_t length)
{
    static const auto nucleic = [] {
        std::array<std::uint8_t, 256> table{};
        for (const char c : std::string("acgtunACGTUN")) table[static_cast<unsigned char>(c)] = 1;
        return table;
    }();
    // The first letters tell a row's kind; a long row costs no more than a short one.
    constexpr std::size_t judged = 200;
    std::size_t all = 0, count = 0;
    // Branch-free: gaps fall anywhere; '-' is not in the table.
    for (std::size_t i = 0; i < length && all < judged; ++i) {
        const auto c = static_cast<unsigned char>(letters[i]);
        all += static_cast<std::size_t>(c != '-');
        count += nucleic[c];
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
                const std::int32_t* hits, std::unordered_map<std::int32_t, TRowShape>& shapes)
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
            if (t > 0 && hits[row] < t) {
                proven = true;
                break;
            }
            if (t <= 0 && r.RowsAligned >= MaxUnproven) break;
        }
        auto shape = shapes.find(row);
        if (shape == shapes.end()) {
            source.Prepare(order, i);
            shape = shapes.emplace(row, source.Shape(row)).first;
        }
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

// The chains to associate, their texts and the k-mer index of each kind (0 protein, 1 nucleic
// acid). Work points into Results: built in place, never copied.
struct TChainsToFind {
    explicit TChainsToFind(const std::vector<const TChain*>& chains)
    {
        Results.reserve(chains.size());
        Work.reserve(chains.size());
        for (const TChain* chain : chains) {
            std::string text = ChainText(*chain);
            if (text.find_first_not_of('-') == std::string::npos) continue;  // no polymer
            TChainAssociation& a = Results.emplace_back();
            a.Chain = chain;
            a.ChainName = chain->ChainName;
            a.NucleicAcid = IsNucleicAcidChain(*chain);
            Work.push_back({nullptr, std::move(text), -1});
        }
        for (std::size_t i = 0; i < Results.size(); ++i) {
            TChainWork& w = Work[i];
            w.Result = &Results[i];
            const int kind = w.Result->NucleicAcid ? 1 : 0;
            w.Word = Indexes[kind].AddChain(w.Text);
            ++ChainsOfKind[kind];
        }
    }
    TChainsToFind(const TChainsToFind&) = delete;
    TChainsToFind& operator=(const TChainsToFind&) = delete;

    std::vector<TChainAssociation> Results;
    std::vector<TChainWork> Work;
    TKmerIndex Indexes[2] = {TKmerIndex(TKmerAlphabet::Protein), TKmerIndex(TKmerAlphabet::NucleicAcid)};
    std::int32_t ChainsOfKind[2] = {0, 0};
};

// The rows that can be taken, by kind (named rows with letters, the ruler never), in row
// order, and per kind the hits of its chains: chain-major, chains x all rows.
struct TRowHits {
    std::int32_t Rows = 0;
    std::vector<std::int32_t> RowsOfKind[2];
    std::vector<std::int32_t> Hits[2];
};

// The kind of a row's letters (gaps removed) and, when a chain of that kind is to be found, its
// hits into rowHits (one per chain of the kind); -1 for a row without letters.
int KindAndHits(const TChainsToFind& find, const std::string& letters, bool prefilter,
                std::vector<std::int32_t>& rowHits)
{
    if (letters.empty()) return -1;
    const int kind = LooksLikeNucleicAcid(letters) ? 1 : 0;
    if (find.ChainsOfKind[kind] > 0 && prefilter)
        find.Indexes[kind].Hits(letters.data(), letters.size(), rowHits);
    return kind;
}

// Aligns each chain with the rows of its kind, best hits first, and decides its association;
// scoring[kind] compares the chains of each kind.
void SearchChains(const TRowSource& source, const TScoringSystem* const scoring[2], TChainsToFind& find,
                  const TRowHits& rowHits, const TAssociationOptions& options)
{
    const std::int32_t rows = rowHits.Rows;
    iTAlignerState state;
    std::unordered_map<std::int32_t, TRowShape> shapes;  // of the rows aligned: few
    for (TChainWork& w : find.Work) {
        const int kind = w.Result->NucleicAcid ? 1 : 0;
        std::vector<std::int32_t> order = rowHits.RowsOfKind[kind];
        // The chain's hits of every row: its stretch of the chain-major table.
        const std::int32_t* chainHits = nullptr;
        if (options.Prefilter) {
            chainHits = rowHits.Hits[kind].data() + static_cast<std::ptrdiff_t>(w.Word) * rows;
            std::stable_sort(order.begin(), order.end(), [chainHits](std::int32_t x, std::int32_t y) {
                return chainHits[x] > chainHits[y];
            });
        }
        SearchRows(source, *scoring[kind], state, options.Prefilter ? &find.Indexes[kind] : nullptr, w, order,
                   chainHits, shapes);
        TChainAssociation& a = *w.Result;
        a.Associated = a.Row >= 0 && a.Counts.Residues > 0 &&
                       100.0 * a.Counts.Identical >= options.MinIdentityPercent * a.Counts.Residues &&
                       100.0 * a.Counts.Placed >= options.MinPlacedPercent * a.Counts.Residues;
        WriteReport(a);
    }
}

std::vector<TChainAssociation> Associate(const TRowSource& source, const TScoringSystem& scoring,
                                         const std::vector<const TChain*>& chains,
                                         const TAssociationOptions& options)
{
    TChainsToFind find(chains);
    TRowHits rowHits;
    const std::int32_t rows = rowHits.Rows = source.Count();
    for (int kind = 0; kind < 2; ++kind)
        if (find.ChainsOfKind[kind] > 0)
            rowHits.Hits[kind].assign(static_cast<std::size_t>(find.ChainsOfKind[kind]) * rows, 0);
    std::vector<std::int32_t> hits;
    std::string letters;
    for (std::int32_t row = 0; row < rows; ++row) {
        if (!source.Takes(row)) continue;
        letters.clear();
        source.AppendLetters(row, letters);
        const int kind = KindAndHits(find, letters, options.Prefilter, hits);
        if (kind < 0) continue;
        rowHits.RowsOfKind[kind].push_back(row);
        if (find.ChainsOfKind[kind] == 0 || !options.Prefilter) continue;
        for (std::int32_t c = 0; c < find.ChainsOfKind[kind]; ++c)
            rowHits.Hits[kind][static_cast<std::size_t>(c) * rows + static_cast<std::size_t>(row)] =
                hits[static_cast<std::size_t>(c)];
    }
    const TScoringSystem* const scorings[2] = {&scoring, &scoring};
    SearchChains(source, scorings, find, rowHits, options);
    return std::move(find.Results);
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

namespace {

// A record's text as TEveryRow keeps it: the columns that hold a letter in some record, up to
// the record's own end.
std::string CompactRecord(const char* letters, std::size_t length,
                          const std::vector<unsigned char>& hasLetter)
{
    std::string text(letters, length);
    std::size_t n = 0;
    for (std::size_t p = 0; p < length; ++p) {
        text[n] = letters[p];
        n += hasLetter[p];
    }
    text.resize(n);
    return text;
}

// A record's kind as KindAndHits finds it from the letters without the gaps: -1 without letters,
// 1 for nucleic acid, else 0.
int KindOfRecord(const char* letters, std::size_t length)
{
    const std::size_t first = std::string_view(letters, length).find_first_not_of('-');
    if (first == std::string_view::npos) return -1;
    return LooksLikeNucleicAcid(letters + first, length - first) ? 1 : 0;
}

// Ahead of one chain's search, in the order it aligns rows: which rows come first.
struct TRanked {
    std::int32_t Hits, Row;
};
// The order of the search: more hits first, then the earlier row.
bool RanksBefore(const TRanked& a, const TRanked& b)
{
    return a.Hits > b.Hits || (a.Hits == b.Hits && a.Row < b.Row);
}

// What tells a rewritten file from the one read before: its size and time of change (an
// error reading either: a file that cannot be the same).
struct TFileStamp {
    std::uintmax_t Size = 0;
    std::filesystem::file_time_type Changed{};
    bool operator==(const TFileStamp&) const = default;
};
bool IsRegular(const std::string& fileName)
{
    std::error_code error;
    return std::filesystem::is_regular_file(fileName, error);
}

TFileStamp StampOf(const std::string& fileName)
{
    std::error_code error;
    TFileStamp stamp;
    stamp.Size = std::filesystem::file_size(fileName, error);
    if (error) return {};
    stamp.Changed = std::filesystem::last_write_time(fileName, error);
    return error ? TFileStamp{} : stamp;
}

}  // namespace

struct TAssociationScan::TImpl {
    TImpl(const std::vector<const TChain*>& chains, const TAssociationOptions& options,
          std::function<bool(const std::string&)> takes, std::string fileName,
          const TAlignmentReadOptions& readOptions, const TEveryRow* everyRow, std::size_t keep)
        : Find(chains),
          Options(options),
          Takes(std::move(takes)),
          FileName(std::move(fileName)),
          ReadOptions(readOptions),
          EveryRow(everyRow),
          Keep(std::max<std::size_t>(keep, 1)),
          // Every row is aligned without the prefilter; standard input and a pipe (also one
          // named, as /dev/fd/63) cannot be read again.
          KeepAll(!everyRow && (!options.Prefilter || FileName.empty() || !IsRegular(FileName))),
          // Before the first reading, so that a change during it counts too.
          Stamp(KeepAll || EveryRow ? TFileStamp{} : StampOf(FileName)),
          Best(Find.Work.size())
    {
        for (std::size_t w = 0; w < Find.Work.size(); ++w)
            OfKind[Find.Work[w].Result->NucleicAcid ? 1 : 0].push_back(w);
    }

    void Record(const std::string& name, const char* letters, std::size_t length)
    {
        const auto row = static_cast<std::int32_t>(Names.size());
        Names.push_back(name);
        if (name.empty() || (Takes && !Takes(name))) return;
        if (KeepAll) Raw.try_emplace(row, 1, std::string(letters, length));
        const int kind = KindOfRecord(letters, length);
        if (kind < 0) return;
        Rows.RowsOfKind[kind].push_back(row);
        const std::int32_t chains = Find.ChainsOfKind[kind];
        if (chains == 0) return;
        if (Options.Prefilter) {
            Find.Indexes[kind].RecordHits(letters, length, Hits);
            RowMajorHits[kind].insert(RowMajorHits[kind].end(), Hits.begin(), Hits.begin() + chains);
        }
        if (EveryRow || KeepAll) return;  // every text is kept
        // Per chain, the rows its search takes first keep their record.
        for (const std::size_t w : OfKind[kind]) {
            const TRanked entry{Hits[static_cast<std::size_t>(Find.Work[w].Word)], row};
            std::vector<TRanked>& best = Best[w];
            if (best.size() >= Keep) {
                if (!RanksBefore(entry, best.front())) continue;
                std::pop_heap(best.begin(), best.end(), RanksBefore);
                Release(best.back().Row);
                best.pop_back();
            }
            best.push_back(entry);
            std::push_heap(best.begin(), best.end(), RanksBefore);
            auto [kept, added] = Raw.try_emplace(row, 0, std::string());
            if (added) kept->second.second.assign(letters, length);
            ++kept->second.first;
        }
    }

    void Release(std::int32_t row)
    {
        const auto kept = Raw.find(row);
        if (--kept->second.first == 0) Raw.erase(kept);
    }

    void Finished(const std::vector<unsigned char>& hasLetter)
    {
        HasLetter = hasLetter;
        for (auto& [row, kept] : Raw)
            Texts.emplace(row, CompactRecord(kept.second.data(), kept.second.size(), HasLetter));
        Raw.clear();
        Best.clear();
        Rows.Rows = static_cast<std::int32_t>(Names.size());
        const auto rows = static_cast<std::size_t>(Rows.Rows);
        for (int kind = 0; kind < 2; ++kind) {
            const auto chains = static_cast<std::size_t>(Find.ChainsOfKind[kind]);
            if (chains == 0 || !Options.Prefilter) continue;
            Rows.Hits[kind].assign(chains * rows, 0);
            const std::vector<std::int32_t>& ofKind = Rows.RowsOfKind[kind];
            for (std::size_t i = 0; i < ofKind.size(); ++i)
                for (std::size_t c = 0; c < chains; ++c)
                    Rows.Hits[kind][c * rows + static_cast<std::size_t>(ofKind[i])] =
                        RowMajorHits[kind][i * chains + c];
            RowMajorHits[kind] = {};
        }
    }

    // Reads the file again for the texts of rows.
    void Fetch(std::vector<std::int32_t> rows)
    {
        if (FileName.empty()) throw std::logic_error("standard input cannot be read again");
        if (StampOf(FileName) != Stamp)
            throw Exception(ChangedWhileRead(FileName, "its size or time of change differ"));
        std::sort(rows.begin(), rows.end());
        class TCapture : public TRecordFilter {
        public:
            TCapture(TImpl& scan, const std::vector<std::int32_t>& rows) : FScan(scan), FRows(rows) {}
            bool Keep(const std::string& name, const char* letters, std::size_t length) override
            {
                // The records by place: a record of another name means the file is another one.
                if (FRecord >= FScan.Names.size() || FScan.Names[FRecord] != name)
                    throw Exception(ChangedWhileRead(FScan.FileName, "record " + std::to_string(FRecord + 1) +
                                                                         " is now named '" + name + "'"));
                const auto record = static_cast<std::int32_t>(FRecord);
                if (std::binary_search(FRows.begin(), FRows.end(), record))
                    FScan.Texts.emplace(
                        record,
                        CompactRecord(letters, std::min(length, FScan.HasLetter.size()), FScan.HasLetter));
                ++FRecord;
                return false;
            }

        private:
            TImpl& FScan;
            const std::vector<std::int32_t>& FRows;
            std::size_t FRecord = 0;
        } capture(*this, rows);
        TAlignment scratch;
        LoadAlignmentFile(scratch, FileName, ReadOptions, &capture);
        ++ReReads;
        for (const std::int32_t row : rows)
            if (!Texts.contains(row))
                throw Exception(ChangedWhileRead(FileName, "record " + std::to_string(row + 1) + " is gone"));
    }

    // A row's text as TEveryRow would keep it, read again where it is not at hand.
    std::pair<const char*, std::size_t> Text(std::int32_t row)
    {
        auto text = Texts.find(row);
        if (text == Texts.end()) {
            Fetch({row});
            text = Texts.find(row);
        }
        return {text->second.data(), text->second.size()};
    }

    TChainsToFind Find;
    TAssociationOptions Options;
    std::function<bool(const std::string&)> Takes;
    std::string FileName;
    TAlignmentReadOptions ReadOptions;
    const TEveryRow* EveryRow;
    std::size_t Keep;
    bool KeepAll;
    TFileStamp Stamp;
    std::int32_t ReReads = 0;
    std::size_t Fetched = 0;  // rows fetched by the searches so far

    std::vector<std::string> Names;  // of every record
    TRowHits Rows;
    std::vector<std::size_t> OfKind[2];         // the chains (index into Find.Work) of each kind
    std::vector<std::int32_t> RowMajorHits[2];  // during the read: per row of the kind, its chains' hits
    std::vector<std::vector<TRanked>> Best;     // during the read: per chain, its first rows (a heap)
    std::unordered_map<std::int32_t, std::pair<std::int32_t, std::string>>
        Raw;  // record and chains keeping it
    std::vector<unsigned char> HasLetter;
    std::unordered_map<std::int32_t, std::string> Texts;  // the rows' texts at hand after the read
    std::vector<std::int32_t> Hits;
};

namespace {

class TScanRows : public TRowSource {
public:
    explicit TScanRows(TAssociationScan::TImpl& scan) : FScan(scan) {}
    std::int32_t Count() const override { return FScan.Rows.Rows; }
    bool Takes(std::int32_t row) const override
    {
        const std::string& name = Name(row);
        return !name.empty() && (!FScan.Takes || FScan.Takes(name));
    }
    const std::string& Name(std::int32_t row) const override
    {
        return FScan.Names[static_cast<std::size_t>(row)];
    }
    void AppendLetters(std::int32_t row, std::string& out) const override
    {
        const TRowShape shape = Shape(row);
        out += shape.Letters;
    }
    TRowShape Shape(std::int32_t row) const override
    {
        const auto [text, columns] = FScan.Text(row);
        return ShapeOfText(text, columns);
    }
    void Prepare(const std::vector<std::int32_t>& order, std::size_t from) const override
    {
        if (FScan.Texts.contains(order[from])) return;
        // The search goes on past the rows kept: the next ones in one more reading, as many as
        // were fetched before (at least as many as were kept), so the readings stay few.
        const std::size_t count = std::max(FScan.Keep, FScan.Fetched);
        std::vector<std::int32_t> rows;
        for (std::size_t i = from; i < order.size() && rows.size() < count; ++i)
            if (!FScan.Texts.contains(order[i])) rows.push_back(order[i]);
        FScan.Fetched += rows.size();
        FScan.Fetch(std::move(rows));
    }

private:
    TAssociationScan::TImpl& FScan;
};

}  // namespace

TAssociationScan::TAssociationScan(const std::vector<const TChain*>& chains,
                                   const TAssociationOptions& options,
                                   std::function<bool(const std::string&)> takes, std::string fileName,
                                   const TAlignmentReadOptions& readOptions, const TEveryRow* everyRow,
                                   std::size_t keep)
    : FImpl(std::make_unique<TImpl>(chains, options, std::move(takes), std::move(fileName), readOptions,
                                    everyRow, keep))
{
}

TAssociationScan::~TAssociationScan() = default;

void TAssociationScan::Record(const std::string& name, const char* letters, std::size_t length)
{
    FImpl->Record(name, letters, length);
}

void TAssociationScan::Finished(const std::vector<unsigned char>& hasLetter)
{
    FImpl->Finished(hasLetter);
}

const std::vector<std::string>& TAssociationScan::Names() const
{
    return FImpl->Names;
}

std::vector<TChainAssociation> TAssociationScan::Associate(const TScoringSystem& scoring,
                                                           const TScoringSystem* nucleicAcidScoring)
{
    const TScoringSystem* const scorings[2] = {&scoring, nucleicAcidScoring ? nucleicAcidScoring : &scoring};
    // Where every row is kept, the rows are those texts, as for a loaded alignment's.
    if (FImpl->EveryRow)
        SearchChains(TTextRows(*FImpl->EveryRow, FImpl->Takes), scorings, FImpl->Find, FImpl->Rows,
                     FImpl->Options);
    else
        SearchChains(TScanRows(*FImpl), scorings, FImpl->Find, FImpl->Rows, FImpl->Options);
    return FImpl->Find.Results;
}

std::string TAssociationScan::RowText(std::int32_t row) const
{
    if (const TEveryRow* rows = FImpl->EveryRow) {
        const auto r = static_cast<std::size_t>(row);
        return rows->Letters.Text(r).substr(0, static_cast<std::size_t>(rows->Columns[r]));
    }
    const auto [text, columns] = FImpl->Text(row);
    return {text, columns};
}

std::int32_t TAssociationScan::ReReads() const
{
    return FImpl->ReReads;
}
