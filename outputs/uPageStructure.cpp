#include "outputs/uPageStructure.h"

#include <cmath>
#include <cstdio>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "outputs/uPageRows.h"
#include "structure/uPDBStructure.h"

namespace {

// The file's lines. The format is ASCII; other bytes become '?' so that the page's UTF-8 stays
// valid and every field keeps its place.
std::string FileLinesText(const TProtein& protein)
{
    std::string text;
    std::size_t size = 0;
    for (std::string_view line : protein.Lines) size += line.size() + 1;
    text.reserve(size);
    for (std::string_view line : protein.Lines) {
        for (char c : line) text += static_cast<unsigned char>(c) < 0x80 ? c : '?';
        text += '\n';
    }
    return text;
}

// A chain's code for the segment columns: its index in base 36, up to 1.6 million chains.
std::string SegmentCode(std::size_t index)
{
    static constexpr char digits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    std::string code;
    do {
        code.insert(code.begin(), digits[index % 36]);
        index /= 36;
    } while (index > 0 && code.size() < 4);
    return code;
}

char Printable(char c)
{
    return static_cast<unsigned char>(c) >= 0x20 && static_cast<unsigned char>(c) < 0x7F ? c : '?';
}

// One ATOM or HETATM record in the PDB columns.
void AppendRecord(std::string& out, bool hetero, std::int32_t serial, const TAtom& atom,
                  std::string_view residueName, char chain, std::int32_t number, char insertion,
                  std::string_view segment)
{
    const std::string_view atomName = atom.AtomName.view();
    char name[5] = "    ";
    for (std::size_t i = 0; i < 4 && i < atomName.size(); ++i) name[i] = Printable(atomName[i]);
    char resName[4] = "   ";
    for (std::size_t i = 0; i < 3 && i < residueName.size(); ++i) resName[i] = Printable(residueName[i]);
    std::string element = atom.Element.str();
    if (element == "--" || element.size() > 2) element.clear();
    for (char& c : element) c = Printable(c);
    // A number beyond the four columns is held at their ends, so that the later fields keep
    // their places.
    number = number < -999 ? -999 : number > 9999 ? 9999 : number;
    char line[96];
    std::snprintf(line, sizeof line, "%-6s%5d %4s%c%3s %c%4d%c   %8.3f%8.3f%8.3f%6.2f%6.2f      %-4.4s%2s\n",
                  hetero ? "HETATM" : "ATOM", serial % 100000, name, Printable(atom.AltLoc), resName,
                  Printable(chain), number, Printable(insertion), atom.X / 1000.0, atom.Y / 1000.0,
                  atom.Z / 1000.0, 1.0, 0.0, std::string(segment).c_str(), element.c_str());
    out += line;
}

// Hetero atoms keep no residue in the tree. Those bonded to another one (within 2.3 A) are the
// ligands the page draws as sticks; a lone one, a water or an ion, is written as water, which
// the page leaves out.
std::vector<bool> BondedHeteroAtoms(const TAtomList& atoms)
{
    constexpr double cellSize = 2300.0;  // thousandths of an angstrom
    const std::int32_t n = atoms.Count();
    std::unordered_map<std::uint64_t, std::vector<std::int32_t>> grid;
    auto cellOf = [&](std::int32_t c) { return static_cast<std::int64_t>(std::floor(c / cellSize)); };
    auto keyOf = [](std::int64_t x, std::int64_t y, std::int64_t z) {
        return (static_cast<std::uint64_t>(x & 0x1FFFFF) << 42) |
               (static_cast<std::uint64_t>(y & 0x1FFFFF) << 21) | static_cast<std::uint64_t>(z & 0x1FFFFF);
    };
    for (std::int32_t i = 0; i < n; ++i) {
        const TAtom* a = atoms.Atoms(i);
        grid[keyOf(cellOf(a->X), cellOf(a->Y), cellOf(a->Z))].push_back(i);
    }
    std::vector<bool> bonded(static_cast<std::size_t>(n), false);
    for (std::int32_t i = 0; i < n; ++i) {
        const TAtom* a = atoms.Atoms(i);
        const std::int64_t cx = cellOf(a->X), cy = cellOf(a->Y), cz = cellOf(a->Z);
        for (std::int64_t dx = -1; dx <= 1 && !bonded[static_cast<std::size_t>(i)]; ++dx)
            for (std::int64_t dy = -1; dy <= 1; ++dy)
                for (std::int64_t dz = -1; dz <= 1; ++dz) {
                    const auto cell = grid.find(keyOf(cx + dx, cy + dy, cz + dz));
                    if (cell == grid.end()) continue;
                    for (std::int32_t j : cell->second) {
                        if (j == i) continue;
                        const TAtom* b = atoms.Atoms(j);
                        const double x = a->X - b->X, y = a->Y - b->Y, z = a->Z - b->Z;
                        if (x * x + y * y + z * z <= cellSize * cellSize)
                            bonded[static_cast<std::size_t>(i)] = true;
                    }
                }
    }
    return bonded;
}

// PDB records written from the tree: every model, its chains' residues as ATOM records (the
// viewer draws a cartoon through those alone), then its hetero atoms.
TPageStructure WrittenStructure(const TProtein& protein)
{
    TPageStructure page;
    page.ChainsBySegment = true;
    std::string& out = page.Text;
    std::int32_t serial = 0;
    for (std::int32_t m = 0; m < protein.Count(); ++m) {
        const TModel& model = *protein.Models(m);
        char head[32];
        std::snprintf(head, sizeof head, "MODEL     %4d\n", model.ModelNumber);
        out += head;
        for (std::int32_t c = 0; c < model.Count(); ++c) {
            const TChain& chain = *model.Chains(c);
            auto [entry, added] = page.SegmentOfChain.try_emplace(chain.ChainName, "");
            if (added) entry->second = SegmentCode(page.SegmentOfChain.size() - 1);
            // The chain column shows the name where it is one character; the viewer only needs
            // neighbouring chains to differ there.
            const char column =
                chain.ChainName.size() == 1 ? chain.ChainName[0] : "ABCDEFGHIJKLMNOPQRSTUVWXYZ"[c % 26];
            for (std::int32_t r = 0; r < chain.Count(); ++r) {
                const TResidue& residue = *chain.Residues(r);
                for (std::int32_t a = 0; a < residue.Count(); ++a)
                    AppendRecord(out, false, ++serial, *residue.Atoms(a), residue.ResidueName, column,
                                 residue.ResidueNumber, residue.InsertionCode, entry->second);
            }
            out += "TER\n";
        }
        const TAtomList& hetero = *model.HetAtoms;
        const std::vector<bool> bonded = BondedHeteroAtoms(hetero);
        for (std::int32_t a = 0; a < hetero.Count(); ++a)
            AppendRecord(out, true, ++serial, *hetero.Atoms(a),
                         bonded[static_cast<std::size_t>(a)] ? "UNL" : "HOH", ' ', 0, ' ', "");
        out += "ENDMDL\n";
    }
    out += "END\n";
    return page;
}

}  // namespace

std::string TPageStructure::ViewChain(const std::string& chainName) const
{
    if (!ChainsBySegment) return chainName;
    const auto found = SegmentOfChain.find(chainName);
    return found == SegmentOfChain.end() ? std::string() : found->second;
}

TPageStructure PageStructureOf(const TProtein* protein)
{
    if (!protein) return {};
    if (protein->Format == TStructureFormat::Cif) return WrittenStructure(*protein);
    TPageStructure page;
    page.Text = FileLinesText(*protein);
    return page;
}

std::string PackedStructureJson(const TPageStructure& page)
{
    // Base64 needs no escaping inside a script element.
    return page.Text.empty() ? "null" : '"' + GzipBase64(page.Text) + '"';
}
