// How structure loading grows with the shapes that large files take: mmCIF files of many chains
// or many models, PDB files of many models, and gzip files whose text starts after a long run
// of blanks. Each shape is loaded at four sizes, each twice the one before; the growth exponent
// over the last two doublings is 1 for linear loading and 2 for quadratic (the smallest files
// fit the caches, so they would make linear loading look faster than linear).
//
//   bench_structure_scale [ROUNDS] [FOLDER]      (default 3 rounds, files in /tmp/colmark-bench/scale)
//
// Exits 1 when a shape grows clearly faster than linear (exponent above 1.5), so make bench fails.

#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"

namespace fs = std::filesystem;

namespace {

// Linear loading measures 1 to 1.3 on a busy machine; quadratic, 2.
constexpr double LinearLimit = 1.5;

// The _atom_site table of n atoms, one per chain ("C0", "C1", ...) or one per model.
std::string CifText(int n, bool models)
{
    std::string text =
        "data_scale\nloop_\n_atom_site.group_PDB\n_atom_site.id\n_atom_site.type_symbol\n"
        "_atom_site.label_atom_id\n_atom_site.label_comp_id\n_atom_site.auth_asym_id\n"
        "_atom_site.auth_seq_id\n_atom_site.Cartn_x\n_atom_site.Cartn_y\n_atom_site.Cartn_z\n"
        "_atom_site.pdbx_PDB_model_num\n";
    for (int i = 0; i < n; ++i) {
        std::string chain = "A";
        if (!models) chain = 'C' + std::to_string(i);
        text.append("ATOM ").append(std::to_string(i + 1)).append(" C CA ALA ").append(chain);
        text.append(" 1 1.000 2.000 3.000 ").append(std::to_string(models ? i + 1 : 1)).append("\n");
    }
    return text;
}

// n models of one atom each, numbered 1 to n.
std::string PdbModelsText(int n)
{
    std::string text;
    char line[96];
    for (int i = 1; i <= n; ++i) {
        std::snprintf(line, sizeof line, "MODEL     %4d\n", i);
        text += line;
        text += "ATOM      1  CA  ALA A   1       1.000   2.000   3.000  1.00 10.00           C\nENDMDL\n";
    }
    return text;
}

void WritePlain(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

// megabytes MiB of blanks, then one atom record, gzip-compressed.
void WriteBlankPrefixGzip(const std::string& path, int megabytes)
{
    gzFile f = gzopen(path.c_str(), "wb1");
    const std::string blanks(1 << 20, ' ');
    for (int i = 0; i < megabytes; ++i) gzwrite(f, blanks.data(), static_cast<unsigned>(blanks.size()));
    const std::string atom =
        "\nATOM      1  CA  ALA A   1       1.000   2.000   3.000  1.00 10.00           C\n";
    gzwrite(f, atom.data(), static_cast<unsigned>(atom.size()));
    gzclose(f);
}

struct TShape {
    const char* Name;
    const char* Unit;
    int Smallest;  // the size of the first file; each next one is twice as big
    std::function<void(const std::string& path, int size)> Write;
    const char* Extension;
};

// The fastest of rounds loads: the one least disturbed by the machine's other work.
double FastestLoadMs(const std::string& path, int rounds, std::size_t& atoms)
{
    std::vector<double> ms;
    for (int round = 0; round < rounds; ++round) {
        const auto start = std::chrono::steady_clock::now();
        atoms = ColmarkAtoms(path);
        ms.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    return *std::min_element(ms.begin(), ms.end());
}

}  // namespace

int main(int argc, char** argv)
{
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    const fs::path folder = argc > 2 ? argv[2] : "/tmp/colmark-bench/scale";
    fs::create_directories(folder);
    const std::vector<TShape> shapes{
        {"mmCIF, one atom per chain", "chains", 8000,
         [](const std::string& p, int n) { WritePlain(p, CifText(n, false)); }, ".cif"},
        {"mmCIF, one atom per model", "models", 8000,
         [](const std::string& p, int n) { WritePlain(p, CifText(n, true)); }, ".cif"},
        {"PDB, one atom per model", "models", 2000,
         [](const std::string& p, int n) { WritePlain(p, PdbModelsText(n)); }, ".pdb"},
        {"gzip PDB after blanks", "MiB", 16, WriteBlankPrefixGzip, ".pdb.gz"},
    };
    std::printf(
        "fastest of %d loads; growth exponent over the last two doublings (1: linear, 2: quadratic)\n",
        rounds);
    std::printf("%-28s %7s %-6s %8s %10s %12s\n", "shape", "size", "", "atoms", "ms", "us per unit");
    bool linear = true;
    for (const TShape& shape : shapes) {
        double secondMs = 0, lastMs = 0;
        int size = shape.Smallest;
        for (int step = 0; step < 4; ++step, size *= 2) {
            const std::string path = (folder / (std::string(shape.Unit) + std::to_string(size) + "-" +
                                                std::to_string(&shape - shapes.data()) + shape.Extension))
                                         .string();
            if (!fs::exists(path)) shape.Write(path, size);
            std::size_t atoms = 0;
            const double ms = FastestLoadMs(path, rounds, atoms);
            std::printf("%-28s %7d %-6s %8zu %10.1f %12.3f\n", step == 0 ? shape.Name : "", size, shape.Unit,
                        atoms, ms, 1000.0 * ms / size);
            (step == 1 ? secondMs : lastMs) = ms;
        }
        const double exponent = std::log(std::max(lastMs, 1e-3) / std::max(secondMs, 1e-3)) / std::log(4.0);
        const bool ok = exponent <= LinearLimit;
        linear = linear && ok;
        std::printf("%-28s growth exponent %.2f %s\n", "", exponent,
                    ok ? "ok (linear)" : "MISSED (faster than linear)");
    }
    return linear ? 0 : 1;
}
