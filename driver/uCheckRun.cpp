#include "driver/uCheckRun.h"

#include "alignment/uScoringSystem.h"
#include "alignment/uSequences.h"
#include "driver/uChainLookup.h"
#include "driver/uRunConfiguration.h"
#include "driver/uScriptLines.h"
#include "driver/uViewerStep.h"
#include "platform/Exception.h"
#include "platform/FileIO.h"
#include "platform/Paths.h"
#include "structure/uPDBStructure.h"

#include <memory>

namespace {

void WriteLines(TTextWriter& script, const std::vector<std::string>& lines)
{
    for (const std::string& line : lines) script.WriteLine(line);
}

// Aligns one structure part into the alignment and writes its marked lines. Raises on any
// failure; the alignment is then as the next part expects it.
void HandlePart(const TChainSpec& spec, const TProtein& protein, TAlignment& alignment, TTextWriter& script)
{
    auto structureText = std::make_unique<TPdbProteinText>();
    TChain* chain = FindChain(protein, spec.ModelNumber, spec.ChainLetter);
    if (!chain) throw Exception("No chain '" + std::string(1, spec.ChainLetter) + "' for " + spec.Label);
    structureText->AddResidues(*chain, OpenBound, OpenBound);
    std::int32_t namedRow = IndexOfRowNamed(alignment, spec.Label);

    TPdbProteinText* row = structureText.get();
    alignment.AddStructureSequence(structureText, namedRow);  // the alignment owns the row now

    // Whatever happens while marking, the part's row goes and the gap-only columns with it,
    // so the next part finds the loaded rows and the ruler.
    struct TRowRemover {
        TAlignment& Alignment;
        ~TRowRemover()
        {
            try {
                Alignment.DeleteRow(Alignment.Count() - 1);
                Alignment.RemoveGapColumns();
            } catch (...) {
            }
        }
    } remover{alignment};

    const TSequence& named = alignment.Rows(namedRow);
    const std::int32_t rulerRow = alignment.Count() - 2;
    std::int32_t columnCounter = 0;
    for (std::int32_t i = 0; i < row->Count(); ++i) {
        if (alignment.Items(rulerRow, i) != nullptr) ++columnCounter;
        char ch = row->Letters(i);
        if (ch == named.Letters(i) && ch != '-') {
            const TSequenceItem* item = row->Items(i);
            script.WriteLine(MarkedLine(columnCounter, ch, item->Residue->ResidueNumber, spec.ChainLetter,
                                        spec.ModelNumber));
        }
    }
}

}  // namespace

void CheckRun()
{
    ReadRunConfiguration();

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

    for (const TChainSpec& spec : ChainSpecs) {
        try {
            HandlePart(spec, protein, alignment, script);
        } catch (const std::exception&) {
            WriteStandardOutputLine("error in " + spec.Label);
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
