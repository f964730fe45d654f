/*
 * Groups the finished parts by structure file and fits every later file onto the first.
 * StructureFilesOf works in two steps: it collects the files with their part indices, then
 * superposes, since the first file is known only once all parts have been seen. SuperpositionText
 * words one such fit and needs the same parts vector the files were built from, because their
 * indices refer to it.
 */
#include "outputs/uStructureFiles.h"

#include <cstdio>

#include "check/uMessages.h"
#include "outputs/uScoredParts.h"

std::vector<TStructureFile> StructureFilesOf(const std::vector<TRecordedPart>& parts)
{
    std::vector<TStructureFile> files;
    for (std::size_t p = 0; p < parts.size(); ++p) {
        const TPartInfo& info = parts[p].Info;
        if (!parts[p].Finished) continue;
        TStructureFile* file = nullptr;
        // Files are told apart by the protein object and the run flag, not by file name.
        for (TStructureFile& f : files)
            if (f.Protein == info.Protein && f.InRunStructure == info.InRunStructure) file = &f;
        if (!file) {
            TStructureFile added;
            added.FileName = info.PdbFileName;
            added.Protein = info.Protein;
            added.InRunStructure = info.InRunStructure;
            // The run's structure comes first: the scripts draw it as they always have.
            file = &*files.insert(info.InRunStructure ? files.begin() : files.end(), std::move(added));
        }
        file->Parts.push_back(static_cast<std::int32_t>(p));
    }
    // Without a finished part there is no front() to fit onto.
    if (files.empty()) return files;
    // The first finished part alone stands for its file; row 0 is a filler, as the fit uses only
    // the columns.
    const auto firstPart = [&](const TStructureFile& file) {
        const TRecordedPart& part = parts[static_cast<std::size_t>(file.Parts.front())];
        return ScoredResidues(part.Info.Label, 0, part.Residues);
    };
    const TScoredPart fixed = firstPart(files.front());
    for (std::size_t f = 1; f < files.size(); ++f) files[f].Fit = SuperposeParts(firstPart(files[f]), fixed);
    return files;
}

std::string SuperpositionText(const std::vector<TRecordedPart>& parts, const TStructureFile& moving,
                              const TStructureFile& fixed)
{
    const auto partText = [&](const TStructureFile& file) {
        return "part '" + parts[static_cast<std::size_t>(file.Parts.front())].Info.Label + "' (" +
               NamedFile("structure file", file.FileName) + ")";
    };
    std::string text = "superposition: " + partText(moving) + " onto " + partText(fixed) + ": ";
    if (!moving.Fit.Fitted)
        return text + "only " + std::to_string(moving.Fit.AllPairs) +
               " CA pairs in shared columns, fewer than 3: left where it is";
    char rmsd[32];
    std::snprintf(rmsd, sizeof rmsd, "%.3f", moving.Fit.Rmsd);
    return text + "RMSD " + rmsd + " A over " + std::to_string(moving.Fit.Pairs) + " of " +
           std::to_string(moving.Fit.AllPairs) + " CA pairs";
}
