// Time and peak memory of loading a large PDB file, side by side with gemmi's C++ reader.
//
//   bench_pdb_reader [benchmark flags] [FILE]      (or COLMARK_BENCH_PDB=FILE)
//
// Default file: /tmp/bench-data/bigpdb/struct.pdb, made by
//   python3 gen_case.py --size bigpdb --out /tmp/bench-data/bigpdb
// Peak memory is the peak resident set (VmHWM) of a fresh process that loads the file once.

#include <benchmark/benchmark.h>

#include "platform/FileIO.h"
#include "structure/uPDBStructure.h"

#ifdef COLMARK_HAVE_GEMMI
#include <gemmi/pdb.hpp>
#endif

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

std::string PdbPath;

std::size_t ColmarkAtoms(const std::string& path)
{
    TProtein protein(path);
    protein.Load();
    std::size_t atoms = 0;
    for (std::int32_t m = 0; m < protein.Count(); ++m) {
        TModel* model = protein.Models(m);
        atoms += static_cast<std::size_t>(model->HetAtoms->Count());
        for (std::int32_t c = 0; c < model->Count(); ++c)
            for (std::int32_t r = 0; r < model->Chains(c)->Count(); ++r)
                atoms += static_cast<std::size_t>(model->Chains(c)->Residues(r)->Count());
    }
    return atoms;
}

#ifdef COLMARK_HAVE_GEMMI
std::size_t GemmiAtoms(const std::string& path)
{
    gemmi::Structure st = gemmi::read_pdb_file(path);
    std::size_t atoms = 0;
    for (const gemmi::Model& m : st.models)
        for (const gemmi::Chain& c : m.chains)
            for (const gemmi::Residue& r : c.residues) atoms += r.atoms.size();
    return atoms;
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

// Peak resident set of this process in KiB (VmHWM starts afresh at exec).
long PeakResidentKiB()
{
    std::FILE* f = std::fopen("/proc/self/status", "r");
    if (!f) return -1;
    char line[256];
    long kib = -1;
    while (std::fgets(line, sizeof line, f))
        if (std::strncmp(line, "VmHWM:", 6) == 0) kib = std::strtol(line + 6, nullptr, 10);
    std::fclose(f);
    return kib;
}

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
    std::printf("%zu %ld\n", atoms, PeakResidentKiB());
    return 0;
}

// Peak in KiB of a fresh process that loads the file with reader; -1 on failure.
long PeakOf(const char* reader)
{
    char self[4096];
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) return -1;
    self[n] = '\0';
    const std::string command = std::string("'") + self + "' --peak-child " + reader + " '" + PdbPath + "'";
    std::fflush(stdout);
    std::FILE* child = popen(command.c_str(), "r");
    if (!child) return -1;
    unsigned long long atoms = 0;
    long kib = -1;
    if (std::fscanf(child, "%llu %ld", &atoms, &kib) != 2) kib = -1;
    return pclose(child) == 0 ? kib : -1;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 4 && std::strcmp(argv[1], "--peak-child") == 0) return PeakChild(argv[2], argv[3]);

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
    const long base = PeakOf("none");
    std::printf("  %-22s %8.1f MiB\n", "process alone", base / 1024.0);
    std::printf("  %-22s %8.1f MiB\n", "read file only", PeakOf("read") / 1024.0);
    std::printf("  %-22s %8.1f MiB\n", "colmark TProtein::Load", PeakOf("colmark") / 1024.0);
#ifdef COLMARK_HAVE_GEMMI
    std::printf("  %-22s %8.1f MiB\n", "gemmi::read_pdb_file", PeakOf("gemmi") / 1024.0);
#endif
    return 0;
}
