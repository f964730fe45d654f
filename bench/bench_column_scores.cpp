// The column scores: conservation over a large alignment and structural consistency of several
// structures.
//
// Data: the alignment named by COLMARK_BENCH_ALIGNMENT, by default the large case of make bench,
// /tmp/colmark-bench/large/aln.fasta (50,000 rows x 1,500 columns; gen_case.py --size large).
// The structures are made here: a chain of CA atoms 3.8 A apart on a compact random walk, and
// copies of it moved by up to 1.5 A per atom in rows with gaps, so that neighbour search
// meets the density of a real protein.
//
// Figures:
//   Conservation/Rows     ColumnConservation over the loaded alignment read row by row
//                         through RowLettersOf's copies (one thread)
//   Conservation/Strings  the same from rows already held as strings, as a run holds them
//                         (viewed in place, the work shared among threads)
//   Structures/N          ScoreStructures of 6 structures of N residues (15 pairs)

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "alignment/uColumnScores.h"
#include "alignment/uConservation.h"
#include "alignment/uSequences.h"

namespace {

std::string AlignmentPath()
{
    const char* value = std::getenv("COLMARK_BENCH_ALIGNMENT");
    return value && *value ? value : "/tmp/colmark-bench/large/aln.fasta";
}

const TAlignment* Loaded()
{
    static std::unique_ptr<TAlignment> alignment = []() -> std::unique_ptr<TAlignment> {
        if (!std::ifstream(AlignmentPath()).good()) return nullptr;
        auto a = std::make_unique<TAlignment>();
        a->LoadFromFile(AlignmentPath());
        return a;
    }();
    return alignment.get();
}

// Times ColumnConservation over the rows of the loaded alignment, as rows gives them.
template <class TRows>
void TimeConservation(benchmark::State& state, TRows&& rowsOf)
{
    const TAlignment* alignment = Loaded();
    if (!alignment) {
        state.SkipWithError(("no alignment at " + AlignmentPath()).c_str());
        return;
    }
    std::vector<std::string> strings;
    const TRowLetters rows = rowsOf(*alignment, strings);
    for (auto _ : state) benchmark::DoNotOptimize(ColumnConservation(rows));
    state.counters["cells"] = static_cast<double>(rows.Rows) * rows.Width;
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(rows.Rows) * rows.Width);
}

void ConservationRows(benchmark::State& state)
{
    TimeConservation(state, [](const TAlignment& a, std::vector<std::string>&) { return RowLettersOf(a); });
}
BENCHMARK(ConservationRows)->Name("Conservation/Rows")->Unit(benchmark::kMillisecond);

void ConservationStrings(benchmark::State& state)
{
    TimeConservation(state, [](const TAlignment& a, std::vector<std::string>& strings) {
        const TRowLetters source = RowLettersOf(a);
        strings.resize(source.Rows);
        for (std::int32_t r = 0; r < source.Rows; ++r) source.Fill(r, strings[r]);
        return RowLettersOf(strings);
    });
}
BENCHMARK(ConservationStrings)->Name("Conservation/Strings")->Unit(benchmark::kMillisecond);

// A compact chain: steps of 3.8 A in random directions, pulled back towards the centre so the
// chain fills a globule of roughly protein density.
std::vector<TPoint3> Walk(std::size_t n, std::mt19937& rng)
{
    std::normal_distribution<double> normal;
    std::vector<TPoint3> points(n);
    const double globule = 3.0 * std::cbrt(static_cast<double>(n));
    for (std::size_t i = 1; i < n; ++i) {
        TPoint3 step{normal(rng), normal(rng), normal(rng)};
        const TPoint3& last = points[i - 1];
        const double r = std::sqrt(last.X * last.X + last.Y * last.Y + last.Z * last.Z);
        if (r > globule) step = {step.X - last.X / r, step.Y - last.Y / r, step.Z - last.Z / r};
        const double length = std::sqrt(step.X * step.X + step.Y * step.Y + step.Z * step.Z);
        points[i] = {last.X + 3.8 * step.X / length, last.Y + 3.8 * step.Y / length,
                     last.Z + 3.8 * step.Z / length};
    }
    return points;
}

void Structures(benchmark::State& state)
{
    const auto n = static_cast<std::size_t>(state.range(0));
    const std::size_t width = n + n / 5;
    std::mt19937 rng(7);
    const std::vector<TPoint3> core = Walk(n, rng);
    std::uniform_real_distribution<double> shift(-0.87, 0.87);
    std::vector<std::string> rows;
    std::vector<TScoredPart> parts;
    for (int k = 0; k < 6; ++k) {
        // Every row has n letters in width columns: gaps at random places.
        std::string row(width, 'A');
        std::vector<std::size_t> columns(width);
        for (std::size_t c = 0; c < width; ++c) columns[c] = c;
        std::shuffle(columns.begin(), columns.end(), rng);
        for (std::size_t g = 0; g < width - n; ++g) row[columns[g]] = '-';
        TScoredPart part{"part" + std::to_string(k), k, {}};
        std::size_t residue = 0;
        for (std::size_t c = 0; c < width; ++c)
            if (row[c] != '-') {
                const TPoint3& p = core[residue++];
                part.Residues.push_back({static_cast<std::int32_t>(c),
                                         TPoint3{p.X + shift(rng), p.Y + shift(rng), p.Z + shift(rng)}});
            }
        rows.push_back(row);
        parts.push_back(std::move(part));
    }
    const TRowLetters letters = RowLettersOf(rows);
    std::int64_t neighbours = 0;
    for (auto _ : state) {
        const TColumnScores scores = ScoreStructures(letters, parts);
        neighbours = 0;
        for (const TColumnScore& c : scores.Columns) neighbours += c.Neighbours;
        benchmark::DoNotOptimize(neighbours);
    }
    state.counters["neighbours"] = static_cast<double>(neighbours);
}
BENCHMARK(Structures)->Name("Structures")->Arg(400)->Arg(5000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
