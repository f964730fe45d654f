// libFuzzer target: any bytes as a structure file (PDB, or mmCIF when its text starts with
// data_). The reader may refuse a record with its error, but must never crash, read out of
// bounds or leak; whatever tree it builds must be walkable.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/Exception.h"
#include "structure/uPDBStructure.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    TProtein protein("");
    try {
        protein.LoadFromText(std::string_view(reinterpret_cast<const char*>(data), size));
    } catch (const Exception&) {
        // a malformed field: the tree keeps what was read before it
    }
    TTextLines lines;
    protein.WriteLines(lines);
    std::size_t letters = 0;
    const bool cif = protein.Format == TStructureFormat::Cif;
    for (std::int32_t m = 0; m < protein.Count(); ++m) {
        TModel* model = protein.Models(m);
        if (protein.IndexOfModel(model->ModelNumber) > m) __builtin_trap();
        for (std::int32_t c = 0; c < model->Count(); ++c) {
            TChain* chain = model->Chains(c);
            // lower-case identifiers are never found by letter; the lookup must only be safe
            if (model->IndexOfChain(chain->ChainID) >= model->Count()) __builtin_trap();
            for (std::int32_t r = 0; r < chain->Count(); ++r) {
                TResidue* residue = chain->Residues(r);
                if (residue->IndexInChain != r || residue->Chain != chain) __builtin_trap();
                letters += residue->OneLetterCode() != '-';
                // mmCIF keeps no lines: its atoms have none; a PDB atom has the line it was read from.
                for (std::int32_t a = 0; a < residue->Count(); ++a)
                    if (cif ? residue->Atoms(a)->LineIndex != -1
                            : residue->Atoms(a)->LineIndex < 0 ||
                                  static_cast<std::size_t>(residue->Atoms(a)->LineIndex) >=
                                      protein.Lines.size())
                        __builtin_trap();
            }
        }
    }
    return letters > size ? 1 : 0;
}
