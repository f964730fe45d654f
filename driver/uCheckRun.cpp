#include "driver/uCheckRun.h"

#include <memory>

#include "alignment/uScoringSystem.h"
#include "alignment/uSequences.h"
#include "driver/uChainLookup.h"
#include "driver/uInputChecks.h"
#include "driver/uRunConfiguration.h"
#include "driver/uScriptLines.h"
#include "driver/uViewerStep.h"
#include "platform/Exception.h"
#include "platform/FileIO.h"
#include "platform/Paths.h"
#include "structure/uPDBStructure.h"

namespace {

void WriteLines(TTextWriter& script, const std::vector<std::string>& lines)
{
    for (const std::string& line : lines) script.WriteLine(line);
}

// Removes the structure row of a part and the columns that were opened for it.
void RemovePartRow(TAlignment& alignment)
{
    alignment.DeleteRow(alignment.Count() - 1);
    alignment.RemoveGapColumns();
}

// Aligns one structure part into the alignment and writes its marked lines. Raises on any
// failure; the alignment is then as the next part expects it.
void HandlePart(const TChainSpec& part, const TProtein& protein, TAlignment& alignment, TTextWriter& script)
{
    auto structureText = std::make_unique<TPdbProteinText>();
    TChain* chain = FindChain(protein, part.ModelNumber, part.ChainLetter);
    if (!chain) throw Exception("No chain '" + std::string(1, part.ChainLetter) + "' for " + part.Label);
    structureText->AddResidues(*chain, OpenBound, OpenBound);
    std::int32_t namedRow = IndexOfRowNamed(alignment, part.Label);

    TPdbProteinText* row = structureText.get();
    alignment.AddStructureSequence(structureText, namedRow);  // the alignment owns the row now

    try {
        const TSequence& named = alignment.Rows(namedRow);
        const std::int32_t rulerRow = alignment.Count() - 2;
        std::int32_t columnCounter = 0;
        for (std::int32_t i = 0; i < row->Count(); ++i) {
            if (alignment.Items(rulerRow, i) != nullptr) ++columnCounter;
            char ch = row->Letters(i);
            if (ch == named.Letters(i) && ch != '-') {
                const TSequenceItem* item = row->Items(i);
                script.WriteLine(MarkedLine(columnCounter, ch, item->Residue->ResidueNumber, part.ChainLetter,
                                            part.ModelNumber));
            }
        }
    } catch (...) {
        // The part's row still goes, so the next part finds the loaded rows and the ruler.
        RemovePartRow(alignment);
        throw;
    }
    RemovePartRow(alignment);
}

}  // namespace

void CheckRun()
{
    ReadRunConfiguration();
    CheckInputFiles();

    TProtein protein(PdbFileName);
    protein.Load();

    TAlignment alignment;
    LoadScoringSystem(alignment.Scoring, ExecutableDirectory() + "matrix.ini");
    alignment.LoadFromFile(AlignmentFileName);
    alignment.RemoveGapColumns();
    AddColumnRuler(alignment);

    TTextWriter script(ScriptFileName);
    if (RunViewer) script.WriteLine(LoadLine(PdbFileName));
    const std::int32_t columnCount = alignment.Width();
    for (std::int32_t k = 1; k <= columnCount; ++k) script.WriteLine(EmptyColumnLine(k));
    script.WriteLine(EmptyUnionLine(UnionName));

    for (const TChainSpec& part : ChainSpecs) {
        try {
            HandlePart(part, protein, alignment, script);
        } catch (const std::exception&) {
            WriteStandardOutputLine("error in " + part.Label);
        }
    }

    for (std::int32_t k = 1; k <= columnCount; ++k) script.WriteLine(UnionLine(UnionName, k));
    WriteStandardOutputLine("");
    WriteLines(script, OverviewLines(UnionName));
    for (std::int32_t k = 1; k <= columnCount; ++k) WriteLines(script, ColumnTourLines(k));
    WriteLines(script, FinalViewLines(UnionName));
    script.Close();

    if (RunViewer) ShowScriptInViewer(ScriptFileName);
}
