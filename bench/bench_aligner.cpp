// Pairwise aligner throughput and memory: cell updates per second per strip kernel (0 the one
// chosen at run time, 1 plain, 2 SSE2 32-bit, 3 AVX2 16-bit, 4 AVX-512BW 16-bit; kernels the
// processor lacks are skipped), working bytes per cell and peak resident memory for square
// problems, and optionally for a real pair of FASTA files:
//   COLMARK_BENCH_A=anchor.fa COLMARK_BENCH_B=chainA.fa build-bench/bench/bench_aligner
// Sizes run in ascending order, so the process peak after each size belongs to that size.
// Compare with gemmi in the same run (the machine's load moves the figures):
//   /usr/bin/python3 dp_bench.py gemmi anchor.fa chainA.fa

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <random>
#include <string>

#include "alignment/uPairwiseAligner.h"

namespace {

// GapExists 3, GapExtend 1, no end-gap costs, Equal 5, NotEqual -3: the shipped matrix.ini.
TScoringSystem BenchScoring()
{
    return TScoringSystem{3, 1, 0, 0, 5, -3};
}

// A random protein text and a relative of it: 20 % substitutions, short insertions and deletions.
std::pair<std::string, std::string> RelatedTexts(std::size_t Length)
{
    static const char Letters[] = "acdefghiklmnpqrstvwy";
    std::mt19937 Rng(static_cast<unsigned>(Length));
    std::string A(Length, 'a');
    for (char& C : A) C = Letters[Rng() % 20];
    std::string B;
    B.reserve(Length + Length / 10);
    for (std::size_t I = 0; I < A.size() && B.size() < Length; ++I) {
        const unsigned R = Rng() % 100;
        if (R < 2) continue;                                      // deletion
        if (R < 4) B.append(1 + Rng() % 3, Letters[Rng() % 20]);  // insertion
        B += R < 24 ? Letters[Rng() % 20] : A[I];
    }
    while (B.size() < Length) B += Letters[Rng() % 20];
    B.resize(Length);
    return {A, B};
}

std::string ReadFasta(const char* Path)
{
    std::ifstream In(Path);
    std::string Line;
    std::string Text;
    while (std::getline(In, Line))
        if (!Line.empty() && Line[0] != '>')
            for (char C : Line)
                if (C != '\r' && C != '-' && C != ' ')
                    Text += static_cast<char>(C >= 'A' && C <= 'Z' ? C - 'A' + 'a' : C);
    return Text;
}

double PeakRssMiB()
{
    rusage Usage{};
    getrusage(RUSAGE_SELF, &Usage);
    return static_cast<double>(Usage.ru_maxrss) / 1024.0;  // kilobytes on Linux
}

// Warm: the matrix is already allocated, as for every structure part after the first.
// Cold: a fresh working state per call, so the time includes the first touch of its pages.
void Run(benchmark::State& St, const std::string& A, const std::string& B, bool Warm,
         iTDpKernel Kernel = iTDpKernel::Auto)
{
    if (!DpKernelAvailable(Kernel)) {
        St.SkipWithError("kernel not available here");
        return;
    }
    auto Aligner = std::make_unique<iTAlignerState>();
    Aligner->Kernel = Kernel;
    const TScoringSystem S = BenchScoring();
    if (Warm) {
        Aligner->ResetAlignInfos(1);
        Aligner->AlignTexts(S, A, B);
    }
    for (auto _ : St) {
        if (!Warm) {
            St.PauseTiming();
            Aligner = std::make_unique<iTAlignerState>();
            Aligner->Kernel = Kernel;
            St.ResumeTiming();
        }
        Aligner->ResetAlignInfos(1);
        Aligner->AlignTexts(S, A, B);
        benchmark::DoNotOptimize(Aligner->AlignInfos[0][0].Count);
    }
    const double Cells = static_cast<double>(A.size()) * static_cast<double>(B.size());
    const double MatrixBytes = static_cast<double>(Aligner->MatrixBytes());
    St.counters["m"] = static_cast<double>(A.size());
    St.counters["n"] = static_cast<double>(B.size());
    St.counters["cells/s"] = benchmark::Counter(Cells, benchmark::Counter::kIsIterationInvariantRate);
    St.counters["matrix_bytes/cell"] = MatrixBytes / Cells;
    St.counters["kernel_used"] = static_cast<double>(Aligner->UsedKernel);
    St.counters["band_rows"] = static_cast<double>(Aligner->UsedBandRows);
    St.counters["peak_rss_MiB"] = PeakRssMiB();
}

void BM_AlignSquare(benchmark::State& St)
{
    const auto [A, B] = RelatedTexts(static_cast<std::size_t>(St.range(0)));
    Run(St, A, B, St.range(1) != 0, static_cast<iTDpKernel>(St.range(2)));
}
BENCHMARK(BM_AlignSquare)
    ->ArgNames({"size", "warm", "kernel"})
    ->ArgsProduct({{1000, 10000, 20000}, {1, 0}, {0}})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0)
    ->UseRealTime();

// Each kernel on its own, warm, on the long shape.
void BM_AlignKernel(benchmark::State& St)
{
    const auto [A, B] = RelatedTexts(static_cast<std::size_t>(St.range(0)));
    Run(St, A, B, true, static_cast<iTDpKernel>(St.range(1)));
}
BENCHMARK(BM_AlignKernel)
    ->ArgNames({"size", "kernel"})
    ->ArgsProduct({{20000}, {2, 3, 4}})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0)
    ->UseRealTime();

void BM_AlignFiles(benchmark::State& St)
{
    const char* PathA = std::getenv("COLMARK_BENCH_A");
    const char* PathB = std::getenv("COLMARK_BENCH_B");
    if (PathA == nullptr || PathB == nullptr) {
        St.SkipWithError("set COLMARK_BENCH_A and COLMARK_BENCH_B to two FASTA files");
        return;
    }
    const std::string A = ReadFasta(PathA);
    const std::string B = ReadFasta(PathB);
    Run(St, A, B, St.range(0) != 0);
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
