// Pairwise aligner throughput and memory: cell updates per second per strip kernel (0 the one
// chosen at run time, 1 plain, 2 SSE2 32-bit, 3 AVX2 16-bit, 4 AVX-512BW 16-bit; kernels the
// processor lacks are skipped), working bytes per cell and peak resident memory for square
// problems, BLOSUM62 scoring against identity scoring (the time of one over the other, goal at
// most 1.5), and optionally for a real pair of FASTA files:
//   COLMARK_BENCH_A=anchor.fa COLMARK_BENCH_B=chainA.fa build-bench/bench/bench_aligner
// Sizes run in ascending order, so the process peak after each size belongs to that size.
// Compare with gemmi in the same run (the machine's load moves the figures):
//   /usr/bin/python3 dp_bench.py gemmi anchor.fa chainA.fa

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <random>
#include <string>

#include "alignment/uBlosum62.h"
#include "alignment/uPairwiseAligner.h"

namespace {

// GapExists 3, GapExtend 1, no end-gap costs, Equal 5, NotEqual -3: the shipped matrix.ini.
TScoringSystem BenchScoring()
{
    return TScoringSystem{3, 1, 0, 0, 5, -3};
}

// A random protein text and a relative of it: 20 % substitutions, short insertions and deletions.
std::pair<std::string, std::string> RelatedTexts(std::size_t length)
{
    static const char letters[] = "acdefghiklmnpqrstvwy";
    std::mt19937 rng(static_cast<unsigned>(length));
    std::string a(length, 'a');
    for (char& c : a) c = letters[rng() % 20];
    std::string b;
    b.reserve(length + length / 10);
    for (std::size_t i = 0; i < a.size() && b.size() < length; ++i) {
        const unsigned r = rng() % 100;
        if (r < 2) continue;                                      // deletion
        if (r < 4) b.append(1 + rng() % 3, letters[rng() % 20]);  // insertion
        b += r < 24 ? letters[rng() % 20] : a[i];
    }
    while (b.size() < length) b += letters[rng() % 20];
    b.resize(length);
    return {a, b};
}

std::string ReadFasta(const char* path)
{
    std::ifstream in(path);
    std::string line;
    std::string text;
    while (std::getline(in, line))
        if (!line.empty() && line[0] != '>')
            for (char c : line)
                if (c != '\r' && c != '-' && c != ' ')
                    text += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return text;
}

double PeakRssMiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;  // kilobytes on Linux
}

// Warm: the matrix is already allocated, as for every structure part after the first.
// Cold: a fresh working state per call, so the time includes the first touch of its pages.
void Run(benchmark::State& st, const std::string& a, const std::string& b, bool warm,
         iTDpKernel kernel = iTDpKernel::Auto, const TScoringSystem& s = BenchScoring())
{
    if (!DpKernelAvailable(kernel)) {
        st.SkipWithError("kernel not available here");
        return;
    }
    auto aligner = std::make_unique<iTAlignerState>();
    aligner->Kernel = kernel;
    if (warm) {
        aligner->ResetAlignInfos(1);
        aligner->AlignTexts(s, a, b);
    }
    for (auto _ : st) {
        if (!warm) {
            st.PauseTiming();
            aligner = std::make_unique<iTAlignerState>();
            aligner->Kernel = kernel;
            st.ResumeTiming();
        }
        aligner->ResetAlignInfos(1);
        aligner->AlignTexts(s, a, b);
        benchmark::DoNotOptimize(aligner->AlignInfos[0][0].Count);
    }
    const double cells = static_cast<double>(a.size()) * static_cast<double>(b.size());
    const double matrixBytes = static_cast<double>(aligner->MatrixBytes());
    st.counters["m"] = static_cast<double>(a.size());
    st.counters["n"] = static_cast<double>(b.size());
    st.counters["cells/s"] = benchmark::Counter(cells, benchmark::Counter::kIsIterationInvariantRate);
    st.counters["matrix_bytes/cell"] = matrixBytes / cells;
    st.counters["kernel_used"] = static_cast<double>(aligner->UsedKernel);
    st.counters["band_rows"] = static_cast<double>(aligner->UsedBandRows);
    st.counters["peak_rss_MiB"] = PeakRssMiB();
}

void BM_AlignSquare(benchmark::State& st)
{
    const auto [A, B] = RelatedTexts(static_cast<std::size_t>(st.range(0)));
    Run(st, A, B, st.range(1) != 0, static_cast<iTDpKernel>(st.range(2)));
}
BENCHMARK(BM_AlignSquare)
    ->ArgNames({"size", "warm", "kernel"})
    ->ArgsProduct({{1000, 10000, 20000}, {1, 0}, {0}})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0)
    ->UseRealTime();

// Each kernel on its own, warm, on the long shape; scoring 0 identity, 1 BLOSUM62.
void BM_AlignKernel(benchmark::State& st)
{
    const auto [A, B] = RelatedTexts(static_cast<std::size_t>(st.range(0)));
    Run(st, A, B, true, static_cast<iTDpKernel>(st.range(1)),
        st.range(2) ? Blosum62Scoring() : BenchScoring());
}
BENCHMARK(BM_AlignKernel)
    ->ArgNames({"size", "kernel", "scoring"})
    ->ArgsProduct({{20000}, {2, 3, 4}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0)
    ->UseRealTime();

// BLOSUM62 against identity scoring, warm, with the kernel chosen at run time: both align the
// same texts in turn in every iteration; blosum62/identity is the time of one over the other.
void BM_ScoringRatio(benchmark::State& st)
{
    const auto [A, B] = RelatedTexts(static_cast<std::size_t>(st.range(0)));
    iTAlignerState identity, blosum;
    const TScoringSystem identityScoring = BenchScoring();
    const TScoringSystem blosumScoring = Blosum62Scoring();
    auto once = [&](iTAlignerState& state, const TScoringSystem& s) {
        const auto start = std::chrono::steady_clock::now();
        state.ResetAlignInfos(1);
        state.AlignTexts(s, A, B);
        benchmark::DoNotOptimize(state.AlignInfos[0][0].Count);
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    once(identity, identityScoring);
    once(blosum, blosumScoring);
    double identitySeconds = 0, blosumSeconds = 0;
    for (auto _ : st) {
        identitySeconds += once(identity, identityScoring);
        blosumSeconds += once(blosum, blosumScoring);
    }
    const double iterations = static_cast<double>(st.iterations());
    st.counters["identity_ms"] = 1000 * identitySeconds / iterations;
    st.counters["blosum62_ms"] = 1000 * blosumSeconds / iterations;
    st.counters["blosum62/identity"] = blosumSeconds / identitySeconds;
    st.counters["kernel_used"] = static_cast<double>(blosum.UsedKernel);
}
BENCHMARK(BM_ScoringRatio)
    ->ArgName("size")
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(20000)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0)
    ->UseRealTime();

void BM_AlignFiles(benchmark::State& st)
{
    const char* pathA = std::getenv("COLMARK_BENCH_A");
    const char* pathB = std::getenv("COLMARK_BENCH_B");
    if (pathA == nullptr || pathB == nullptr) {
        st.SkipWithError("set COLMARK_BENCH_A and COLMARK_BENCH_B to two FASTA files");
        return;
    }
    const std::string a = ReadFasta(pathA);
    const std::string b = ReadFasta(pathB);
    Run(st, a, b, st.range(0) != 0);
}
BENCHMARK(BM_AlignFiles)
    ->ArgName("warm")
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
