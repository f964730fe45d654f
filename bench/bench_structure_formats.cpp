// Reading one structure as PDB and as mmCIF, colmark side by side with gemmi's own readers. The
// four readers take turns, round after round, so a change of load on the machine hits them alike.
//
//   bench_structure_formats [ROUNDS] [PDB_FILE] [CIF_FILE]
//
// Default files: /tmp/bench-data/bigpdb/struct.pdb (gen_case.py --size bigpdb) and struct.cif
// beside it (gemmi convert struct.pdb struct.cif). Peak memory is the peak resident set
// (VmHWM) of a fresh process that loads the file once.

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/FileIO.h"
#include "structure/uPDBStructure.h"

#ifdef COLMARK_HAVE_GEMMI
#include <gemmi/cif.hpp>
#include <gemmi/mmcif.hpp>
#include <gemmi/pdb.hpp>
#endif

namespace {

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
std::size_t CountAtoms(const gemmi::Structure& st)
{
    std::size_t atoms = 0;
    for (const gemmi::Model& m : st.models)
        for (const gemmi::Chain& c : m.chains)
            for (const gemmi::Residue& r : c.residues) atoms += r.atoms.size();
    return atoms;
}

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

// Peak in KiB of a fresh process that loads the file with reader Index; -1 on failure.
long PeakOf(std::size_t Index, const std::string& Path)
{
    char self[4096];
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) return -1;
    self[n] = '\0';
    const std::string command =
        std::string("'") + self + "' --peak-child " + std::to_string(Index) + " '" + Path + "'";
    std::fflush(stdout);
    std::FILE* child = popen(command.c_str(), "r");
    if (!child) return -1;
    unsigned long long atoms = 0;
    long kib = -1;
    if (std::fscanf(child, "%llu %ld", &atoms, &kib) != 2) kib = -1;
    return pclose(child) == 0 ? kib : -1;
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 4 && std::strcmp(argv[1], "--peak-child") == 0) {
        const std::size_t atoms = Readers().at(std::strtoul(argv[2], nullptr, 10)).Load(argv[3]);
        std::printf("%zu %ld\n", atoms, PeakResidentKiB());
        return 0;
    }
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
        const long kib = PeakOf(i, std::strcmp(readers[i].Format, "pdb") == 0 ? pdb : cif);
        std::printf("%-8s %-6s %8zu %10.1f %10.1f\n", readers[i].Name, readers[i].Format, atoms[i], median[i],
                    kib / 1024.0);
    }
#ifdef COLMARK_HAVE_GEMMI
    std::printf("colmark/gemmi time: PDB %.2f, mmCIF %.2f; colmark mmCIF/PDB %.2f\n", median[0] / median[1],
                median[2] / median[3], median[2] / median[0]);
#endif
    return 0;
}
