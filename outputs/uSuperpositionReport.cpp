/*
 * Reports each later structure file's fit onto the first; with fewer than two files the loop never
 * runs.
 */
#include "outputs/uSuperpositionReport.h"

#include "outputs/uStructureFiles.h"

void TSuperpositionReport::WriteOutput()
{
    const std::vector<TStructureFile> files = StructureFilesOf(AllParts());
    for (std::size_t f = 1; f < files.size(); ++f)
        FMessages.Inform(SuperpositionText(AllParts(), files[f], files.front()));
}
