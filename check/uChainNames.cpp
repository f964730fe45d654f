#include "check/uChainNames.h"

#include "structure/uPDBStructure.h"

bool RasMolCanSelectChain(const TChain& chain)
{
    // RasMol names an mmCIF file's chains by their label ids, and the script can select any
    // residue there by its atoms.
    const bool cif =
        chain.Model && chain.Model->Protein && chain.Model->Protein->Format == TStructureFormat::Cif;
    return cif || chain.ChainName.size() == 1;
}
