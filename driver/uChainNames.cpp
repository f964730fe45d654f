#include "driver/uChainNames.h"

#include "driver/uChainLookup.h"
#include "structure/uPDBStructure.h"

TChain* FindPartChain(const TProtein& Protein, std::int32_t ModelNumber, const std::string& ChainId)
{
    if (Protein.Format == EStructureFormat::Cif && ChainId.size() > 1) {
        const std::int32_t index = ModelNumber == -1 ? 0 : Protein.IndexOfModel(ModelNumber);
        return Protein.Models(index)->ChainByName(ChainId);
    }
    return FindChain(Protein, ModelNumber, ChainId.empty() ? '-' : ChainId[0]);
}

bool RasMolCanSelectChain(const TChain& Chain)
{
    return Chain.ChainName.size() == 1;
}
