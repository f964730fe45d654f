/*
 * Counts the atoms of a loaded structure and measures the peak memory of a load. PeakOf starts the
 * running program again as a child and parses the one line that PrintPeak writes. A fresh process
 * is needed because the peak does not fall when memory is freed, so an earlier, larger load would
 * hide a smaller one.
 */
#include "bench/BenchSupport.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "structure/uPDBStructure.h"

namespace {

// Peak resident set of this process in KiB (VmHWM starts afresh at exec).
long PeakResidentKiB()
{
    std::FILE* f = std::fopen("/proc/self/status", "r");
    if (!f) return -1;
    char line[256];
    long kib = -1;
    // strtol skips the blanks after the colon and stops at the unit; with no such line the result
    // stays -1.
    while (std::fgets(line, sizeof line, f))
        if (std::strncmp(line, "VmHWM:", 6) == 0) kib = std::strtol(line + 6, nullptr, 10);
    std::fclose(f);
    return kib;
}

}  // namespace

std::size_t ColmarkAtoms(const std::string& path)
{
    TProtein protein(path);
    protein.Load();
    std::size_t atoms = 0;
    for (std::int32_t m = 0; m < protein.Count(); ++m) {
        TModel* model = protein.Models(m);
        // Het atoms are counted from their own list, in addition to those reached through the
        // chains.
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
#endif

long PeakOf(const std::string& reader, const std::string& path)
{
    char self[4096];
    // readlink writes no terminating zero, so one byte is kept for it.
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) return -1;
    self[n] = '\0';
    const std::string command =
        std::string("'") + self + "' " + PeakChildFlag + " " + reader + " '" + path + "'";
    std::fflush(stdout);
    std::FILE* child = popen(command.c_str(), "r");
    if (!child) return -1;
    unsigned long long atoms = 0;
    long kib = -1;
    // The atom count is read only to reach the peak behind it; a nonzero exit status also discards
    // the peak.
    if (std::fscanf(child, "%llu %ld", &atoms, &kib) != 2) kib = -1;
    return pclose(child) == 0 ? kib : -1;
}

int PrintPeak(std::size_t atoms)
{
    std::printf("%zu %ld\n", atoms, PeakResidentKiB());
    return 0;
}
