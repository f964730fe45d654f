/*
 * Builds the JSON that tells the web page about several structure files. FileOfParts turns the
 * files' part lists round into one file index per part, and PageStructuresOf makes one page
 * structure per file. PageStructureFilesJson then walks files and pages side by side, so the pages
 * must be in the files' order and as many. The first file is the frame of reference, so its entry
 * carries neither fit nor packed text.
 */
#include "outputs/uPageStructureFiles.h"

#include <cstdio>

#include "outputs/uHtmlOutput.h"
#include "structure/uPDBStructure.h"

namespace {

// Enough digits that the page's double is the tool's.
std::string Exact(double value)
{
    // Seventeen significant digits bring a double back unchanged; sign, point and exponent add at
    // most seven characters, so 40 leaves room.
    char text[40];
    std::snprintf(text, sizeof text, "%.17g", value);
    return text;
}

}  // namespace

std::string ChainNamesJson(const TPageStructure& page)
{
    if (!page.ChainsBySegment) return "null";
    std::string out = "{";
    // The map runs from name to code and is written the other way round. Once an entry follows the
    // opening brace the size exceeds 1, which puts a comma before every entry but the first.
    for (const auto& [name, code] : page.SegmentOfChain)
        out += (out.size() > 1 ? "," : "") + JsonString(code) + ":" + JsonString(name);
    return out + "}";
}

std::vector<std::int32_t> FileOfParts(const std::vector<TRecordedPart>& parts,
                                      const std::vector<TStructureFile>& files)
{
    // Each number in Parts must be a valid index into parts. Files holding {0, 2} and {1} give 0,
    // 1, 0; a part listed by two files gets the later one.
    std::vector<std::int32_t> fileOf(parts.size(), 0);
    for (std::size_t f = 0; f < files.size(); ++f)
        for (std::int32_t p : files[f].Parts)
            fileOf[static_cast<std::size_t>(p)] = static_cast<std::int32_t>(f);
    return fileOf;
}

std::vector<TPageStructure> PageStructuresOf(const std::vector<TStructureFile>& files)
{
    std::vector<TPageStructure> pages;
    pages.reserve(files.size());
    for (const TStructureFile& file : files) pages.push_back(PageStructureOf(file.Protein));
    return pages;
}

std::string PageStructureFilesJson(const std::vector<TRecordedPart>& parts,
                                   const std::vector<TStructureFile>& files,
                                   const std::vector<TPageStructure>& pages)
{
    std::string out = "[";
    for (std::size_t f = 0; f < files.size(); ++f) {
        const TStructureFile& file = files[f];
        const TPageStructure& page = pages[f];
        if (f) out += ',';
        out += "{\"file\":" + JsonString(file.FileName) +
               ",\"models\":" + std::to_string(file.Protein ? file.Protein->Count() : 0) +
               ",\"chainsBySegment\":" + (page.ChainsBySegment ? "true" : "false") +
               ",\"chainNames\":" + ChainNamesJson(page);
        if (f > 0) {
            const TSuperposition& fit = file.Fit;
            out += ",\"fit\":{\"fitted\":" + std::string(fit.Fitted ? "true" : "false") +
                   ",\"rmsd\":" + Exact(fit.Rmsd) + ",\"pairs\":" + std::to_string(fit.Pairs) +
                   ",\"allPairs\":" + std::to_string(fit.AllPairs) + ",\"matrix\":[";
            // Twelve numbers in all: each row's three rotation terms, then its translation, with
            // no comma after the last.
            for (std::size_t i = 0; i < 3; ++i) {
                for (std::size_t j = 0; j < 3; ++j) out += Exact(fit.Rotation[i][j]) + ',';
                out += Exact(fit.Translation[i]) + (i < 2 ? "," : "");
            }
            out += "],\"said\":" + JsonString(SuperpositionText(parts, file, files.front())) + "}";
            out += ",\"packedStructure\":" + PackedStructureJson(page);
        }
        out += '}';
    }
    return out + "]";
}
