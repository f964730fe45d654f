#include "outputs/uResidueMapOutput.h"

#include "check/uResidueNotation.h"

const char* const TResidueMapOutput::Header =
    "part\tmodel\tchain\tresidue\tnumber\tinsertion_code\tletter\tcolumn\trow_letter\tidentical";

namespace {

// A field never holds the table's separators.
std::string Field(const std::string& text)
{
    std::string out = text;
    for (char& c : out)
        if (c == '\t' || c == '\n' || c == '\r') c = ' ';
    return out;
}

std::string Blankless(char c)
{
    return c == ' ' ? std::string() : std::string(1, c);
}

}  // namespace

std::string ResidueMapLines(const TPartInfo& part, const std::vector<TPlacedResidue>& residues,
                            bool withStructureFile)
{
    std::string text;
    const std::string file = withStructureFile ? '\t' + Field(part.PdbFileName) : std::string();
    const std::string label = Field(part.Label);
    const std::string model = std::to_string(ModelNumberOf(part));
    const std::string chain = Field(ChainIdOf(part));
    for (const TPlacedResidue& r : residues) {
        text += label + '\t' + model + '\t' + chain + '\t' + Field(ResidueNameOf(r)) + '\t' +
                std::to_string(r.ResidueNumber) + '\t' + Blankless(r.InsertionCode) + '\t' + r.Letter + '\t' +
                (r.Column > 0 ? std::to_string(r.Column) : std::string()) + '\t' + r.RowLetter + '\t' +
                (r.Identical ? "yes" : "no") + file + '\n';
    }
    return text;
}

void TResidueMapOutput::WriteOutput()
{
    // Runs whose parts all lie in the run's structure keep the columns they always had; with a
    // part in a file of its own every line says its structure file.
    bool severalFiles = false;
    for (const TRecordedPart& part : AllParts())
        if (part.Finished && !part.Info.InRunStructure) severalFiles = true;
    std::string text = Header;
    if (severalFiles) text += "\tstructure_file";
    text += '\n';
    for (const TRecordedPart& part : AllParts())
        if (part.Finished) text += ResidueMapLines(part.Info, part.Residues, severalFiles);
    WriteOutputFile("residue map", FFileName, text);
}
