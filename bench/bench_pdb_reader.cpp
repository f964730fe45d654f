// Time and peak memory of loading a large PDB file, side by side with gemmi's C++ reader.
//
//   bench_pdb_reader [benchmark flags] [FILE]      (or COLMARK_BENCH_PDB=FILE)
//
// Default file: /tmp/bench-data/bigpdb/struct.pdb, made by
//   python3 gen_case.py --size bigpdb --out /tmp/bench-data/bigpdb
// Peak memory is the peak resident set (VmHWM) of a fresh process that loads the file once.

#include <benchmark/benchmark.h>

#include "bench/BenchSupport.h"
#include "platform/FileIO.h"

#ifdef COLMARK_HAVE_GEMMI
#include <gemmi/pdb.hpp>
#endif

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

std::string PdbPath;

#ifdef COLMARK_HAVE_GEMMI
std::size_t GemmiAtoms(const std::string& path)
{
    return CountAtoms(gemmi::read_pdb_file(path));
}
#endif

void BM_ColmarkLoad(benchmark::State& state)
{
    std::size_t atoms = 0;
    for (auto _ : state) benchmark::DoNotOptimize(atoms = ColmarkAtoms(PdbPath));
    state.counters["atoms"] = static_cast<double>(atoms);
}
BENCHMARK(BM_ColmarkLoad)->Unit(benchmark::kMillisecond)->MinTime(2.0);

#ifdef COLMARK_HAVE_GEMMI
void BM_GemmiReadPdb(benchmark::State& state)
{
    std::size_t atoms = 0;
    for (auto _ : state) benchmark::DoNotOptimize(atoms = GemmiAtoms(PdbPath));
    state.counters["atoms"] = static_cast<double>(atoms);
}
BENCHMARK(BM_GemmiReadPdb)->Unit(benchmark::kMillisecond)->MinTime(2.0);
#endif

// Loads the file once in this fresh process and prints the atom count and the peak.
int PeakChild(const char* reader, const std::string& path)
{
    std::size_t atoms = 0;
    if (std::strcmp(reader, "colmark") == 0) atoms = ColmarkAtoms(path);
#ifdef COLMARK_HAVE_GEMMI
    else if (std::strcmp(reader, "gemmi") == 0)
        atoms = GemmiAtoms(path);
#endif
    else if (std::strcmp(reader, "read") == 0)
        atoms = ReadWholeFile(path).size();
    return PrintPeak(atoms);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 4 && std::strcmp(argv[1], PeakChildFlag) == 0) return PeakChild(argv[2], argv[3]);

    benchmark::Initialize(&argc, argv);
    if (argc > 1)
        PdbPath = argv[1];
    else if (const char* env = std::getenv("COLMARK_BENCH_PDB"))
        PdbPath = env;
    else
        PdbPath = "/tmp/bench-data/bigpdb/struct.pdb";
    if (!FileExists(PdbPath)) {
        std::fprintf(stderr, "no PDB file %s (gen_case.py --size bigpdb makes one)\n", PdbPath.c_str());
        return 2;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    std::printf("\nPeak resident memory, one load in a fresh process (%s):\n", PdbPath.c_str());
    const long base = PeakOf("none", PdbPath);
    std::printf("  %-22s %8.1f MiB\n", "process alone", base / 1024.0);
    std::printf("  %-22s %8.1f MiB\n", "read file only", PeakOf("read", PdbPath) / 1024.0);
    std::printf("  %-22s %8.1f MiB\n", "colmark TProtein::Load", PeakOf("colmark", PdbPath) / 1024.0);
#ifdef COLMARK_HAVE_GEMMI
    std::printf("  %-22s %8.1f MiB\n", "gemmi::read_pdb_file", PeakOf("gemmi", PdbPath) / 1024.0);
#endif
    return 0;
}
