/*
 * Chooses how a RasMol script names one mmCIF residue: by name and number, or by a range of atom
 * serials. Selection tries OwnGroup first and turns to OwnSerialRange where the name is not
 * enough; if neither singles the residue out, the name form is still returned. Both checks scan
 * the whole protein on first use and answer later calls from the kept tables, so the protein must
 * outlive this object and stay unchanged.
 */
#include "outputs/uRasmolCifSelection.h"

#include <algorithm>

#include "outputs/uScriptLines.h"
#include "structure/uPDBStructure.h"

namespace {

char RasmolChain(const TResidue& residue)
{
    return residue.LabelChainName.empty() ? ' ' : residue.LabelChainName[0];
}

// Passes the HetAtoms list too, because those atoms also have serials that may fall inside a
// residue's range.
template <class TVisit>
void ForEachAtomList(const TProtein& protein, TVisit visit)
{
    for (std::int32_t m = 0; m < protein.Count(); ++m) {
        const TModel* model = protein.Models(m);
        visit(*model->HetAtoms);
        for (std::int32_t c = 0; c < model->Count(); ++c) {
            const TChain* chain = model->Chains(c);
            for (std::int32_t r = 0; r < chain->Count(); ++r) visit(*chain->Residues(r));
        }
    }
}

}  // namespace

TRasmolCifSelection::TRasmolCifSelection(const TProtein& protein)
    : FProtein(protein), FSeveralModels(protein.Count() > 1)
{
}

std::string TRasmolCifSelection::Selection(const TResidue& residue, char letter)
{
    // RasMol's chain is the label chain's first character: a group of that character and the
    // residue's number must hold the residue alone. Models are lost: RasMol numbers every
    // model 0, so a name would select the residue in each.
    const bool byName = !residue.LabelChainName.empty() && !FSeveralModels && OwnGroup(residue);
    std::int32_t first = 0;
    std::int32_t last = 0;
    // When byName holds, the range search is skipped and first and last stay 0; the atom range
    // below is reached only after the search has set them.
    if (byName || !OwnSerialRange(residue, first, last))
        return ResidueSelection(letter, residue.ResidueName, residue.ResidueNumber, RasmolChain(residue), -1);
    return AtomRangeSelection(first, last);
}

bool TRasmolCifSelection::OwnGroup(const TResidue& residue)
{
    if (!FGroupsBuilt) {
        FGroupsBuilt = true;
        ForEachAtomList(FProtein, [&](const TAtomList& list) {
            // The cast passes over lists that are not residues. The key leaves out the insertion
            // code, so 16 and 16A of chain A share one group of size 2 and neither counts as
            // alone; label chains A and AB collide in the same way.
            if (const auto* r = dynamic_cast<const TResidue*>(&list))
                ++FGroupSizes[{r->Chain->Model, RasmolChain(*r), r->ResidueNumber}];
        });
    }
    const auto found = FGroupSizes.find({residue.Chain->Model, RasmolChain(residue), residue.ResidueNumber});
    return found != FGroupSizes.end() && found->second == 1;
}

bool TRasmolCifSelection::OwnSerialRange(const TResidue& residue, std::int32_t& first, std::int32_t& last)
{
    if (residue.Count() == 0) return false;
    if (FSerials.empty()) {
        ForEachAtomList(FProtein, [&](const TAtomList& list) {
            for (std::int32_t a = 0; a < list.Count(); ++a) FSerials.push_back(list.Atoms(a)->Serial);
        });
        std::sort(FSerials.begin(), FSerials.end());
    }
    // Serials need not rise within a residue, so the lowest and highest are searched for.
    first = residue.Atoms(0)->Serial;
    last = first;
    for (std::int32_t a = 1; a < residue.Count(); ++a) {
        first = std::min(first, residue.Atoms(a)->Serial);
        last = std::max(last, residue.Atoms(a)->Serial);
    }
    // Counts the serials in first..last, repeats included. Eleven atoms numbered 187 to 197 pass
    // only if exactly eleven entries lie there; a foreign atom numbered 190 makes twelve and the
    // range is refused.
    const auto inRange = std::upper_bound(FSerials.begin(), FSerials.end(), last) -
                         std::lower_bound(FSerials.begin(), FSerials.end(), first);
    return inRange == residue.Count();
}
