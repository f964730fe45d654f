#include "structure/uAtomFiling.h"

bool FiledIntoChain(bool Hetero, std::string_view ResidueName)
{
    (void)ResidueName;
    return !Hetero;
}
