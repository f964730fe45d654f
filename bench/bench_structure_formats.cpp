// Reading one structure as PDB and as mmCIF, colmark side by side with gemmi's own readers. The
// four readers take turns, round after round, so a change of load on the machine hits them alike.
//
//   bench_structure_formats [ROUNDS] [PDB_FILE] [CIF_FILE]
//
// Default files: /tmp/bench-data/bigpdb/struct.pdb (gen_case.py --size bigpdb) and struct.cif
// beside it (gemmi convert struct.pdb struct.cif). Peak memory is the peak resident set
// (VmHWM) of a fresh process that loads the file once.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"
#include "platform/FileIO.h"

#ifdef COLMARK_HAVE_GEMMI
#include <gemmi/cif.hpp>
#include <gemmi/mmcif.hpp>
#include <gemmi/pdb.hpp>
#endif

namespace {

#ifdef COLMARK_HAVE_GEMMI
std::size_t GemmiPdbAtoms(const std::string& path)
{
    return CountAtoms(gemmi::read_pdb_file(path));
}

std::size_t GemmiCifAtoms(const std::string& path)
{
    return CountAtoms(gemmi::make_structure(gemmi::cif::read_file(path)));
}
#endif

struct TReader {
    const char* Name;
    const char* Format;  // "pdb" or "cif"
    std::size_t (*Load)(const std::string&);
};

const std::vector<TReader>& Readers()
{
    static const std::vector<TReader> readers{
        {"colmark", "pdb", ColmarkAtoms},
#ifdef COLMARK_HAVE_GEMMI
        {"gemmi", "pdb", GemmiPdbAtoms},
#endif
        {"colmark", "cif", ColmarkAtoms},
#ifdef COLMARK_HAVE_GEMMI
        {"gemmi", "cif", GemmiCifAtoms},
#endif
    };
    return readers;
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 4 && std::strcmp(argv[1], PeakChildFlag) == 0)
        return PrintPeak(Readers().at(std::strtoul(argv[2], nullptr, 10)).Load(argv[3]));
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 15;
    const std::string pdb = argc > 2 ? argv[2] : "/tmp/bench-data/bigpdb/struct.pdb";
    const std::string cif = argc > 3 ? argv[3] : "/tmp/bench-data/bigpdb/struct.cif";
    for (const std::string& path : {pdb, cif})
        if (!FileExists(path)) {
            std::fprintf(stderr, "no file %s (see the head of this program)\n", path.c_str());
            return 2;
        }
    const std::vector<TReader>& readers = Readers();
    std::vector<std::vector<double>> ms(readers.size());
    std::vector<std::size_t> atoms(readers.size());
    for (int round = 0; round < rounds; ++round)
        for (std::size_t i = 0; i < readers.size(); ++i) {
            const auto start = std::chrono::steady_clock::now();
            atoms[i] = readers[i].Load(std::strcmp(readers[i].Format, "pdb") == 0 ? pdb : cif);
            ms[i].push_back(
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        }
    std::printf("%d rounds, readers in turn; median wall time, peak resident set of one load\n", rounds);
    std::printf("%-8s %-6s %8s %10s %10s\n", "reader", "format", "atoms", "ms", "MiB");
    std::vector<double> median(readers.size());
    for (std::size_t i = 0; i < readers.size(); ++i) {
        median[i] = Median(ms[i]);
        const long kib = PeakOf(std::to_string(i), std::strcmp(readers[i].Format, "pdb") == 0 ? pdb : cif);
        std::printf("%-8s %-6s %8zu %10.1f %10.1f\n", readers[i].Name, readers[i].Format, atoms[i], median[i],
                    kib / 1024.0);
    }
#ifdef COLMARK_HAVE_GEMMI
    std::printf("colmark/gemmi time: PDB %.2f, mmCIF %.2f; colmark mmCIF/PDB %.2f\n", median[0] / median[1],
                median[2] / median[3], median[2] / median[0]);
#endif
    return 0;
}
