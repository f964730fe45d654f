#include "driver/uChainNames.h"

#include "driver/uChainLookup.h"
#include "structure/uPDBStructure.h"

TChain* FindPartChain(const TProtein& protein, std::int32_t modelNumber, const std::string& chainId)
{
    if (protein.Format == TStructureFormat::Cif && chainId.size() > 1) {
        const std::int32_t index = modelNumber == -1 ? 0 : protein.IndexOfModel(modelNumber);
        return protein.Models(index)->ChainByName(chainId);
    }
    return FindChain(protein, modelNumber, chainId.empty() ? '-' : chainId[0]);
}

bool RasMolCanSelectChain(const TChain& chain)
{
    // RasMol names an mmCIF file's chains by their label ids, and the script can select any
    // residue there by its atoms.
    const bool cif =
        chain.Model && chain.Model->Protein && chain.Model->Protein->Format == TStructureFormat::Cif;
    return cif || chain.ChainName.size() == 1;
}
