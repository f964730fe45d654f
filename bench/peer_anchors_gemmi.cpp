// The C++ peers of the side-by-side table, built on gemmi's headers (Debian gemmi-dev):
//   peer_anchors_gemmi pdb FILE        gemmi::read_pdb_file (the whole tree)
//   peer_anchors_gemmi align A.fa B.fa gemmi::align_sequences (global DP, affine gaps,
//                                      trace back), the letters of two one-record files
// Prints the in-process time of the measured call.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <gemmi/pdb.hpp>
#include <gemmi/seqalign.hpp>
#include <string>
#include <vector>

namespace {

double Now()
{
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

std::string ReadLetters(const char* path)
{
    std::ifstream f(path);
    std::string line, letters;
    while (std::getline(f, line))
        if (!line.empty() && line[0] != '>')
            for (char c : line)
                if (c > ' ') letters += c;
    return letters;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::string(argv[1]) == "pdb") {
        const double t0 = Now();
        gemmi::Structure st = gemmi::read_pdb_file(argv[2]);
        const double t1 = Now();
        std::size_t atoms = 0;
        for (const gemmi::Model& m : st.models)
            for (const gemmi::Chain& c : m.chains)
                for (const gemmi::Residue& r : c.residues) atoms += r.atoms.size();
        std::printf("atoms=%zu read_s=%.4f\n", atoms, t1 - t0);
        return 0;
    }
    if (argc == 4 && std::string(argv[1]) == "align") {
        const std::string a = ReadLetters(argv[2]), b = ReadLetters(argv[3]);
        std::vector<std::uint8_t> qa(a.begin(), a.end()), tb(b.begin(), b.end());
        for (auto& c : qa) c &= 31;  // letters -> 1..26
        for (auto& c : tb) c &= 31;
        gemmi::AlignmentScoring sc;
        sc.match = 5;
        sc.mismatch = -3;
        sc.gapo = -3;
        sc.gape = -1;
        const double t0 = Now();
        gemmi::AlignmentResult r = gemmi::align_sequences(qa, tb, {}, 32, sc);
        const double t1 = Now();
        const double cells = static_cast<double>(a.size()) * static_cast<double>(b.size());
        std::printf("cells=%.0f dp_s=%.4f cells_per_s=%.3g score=%d\n", cells, t1 - t0, cells / (t1 - t0),
                    r.score);
        return 0;
    }
    std::fprintf(stderr, "usage: peer_anchors_gemmi pdb FILE | align A.fa B.fa\n");
    return 2;
}
