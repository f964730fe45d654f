/*
 * Keeps one constant table that ties a configuration key to its texts, its command-line option,
 * its maker and what it needs of the run. The other functions walk the requests in run.Outputs and
 * look each key up here, passing over keys without an entry. The requests and ColorBy must
 * therefore be filled in before the needs are set or the outputs made.
 */
#include "app/uOutputs.h"

#include <type_traits>

#include "check/uMessages.h"
#include "outputs/uHtmlOutput.h"
#include "outputs/uJmolOutput.h"
#include "outputs/uPymolOutput.h"
#include "outputs/uResidueMapOutput.h"
#include "outputs/uScoreFileOutput.h"

namespace {

// Gives output classes with different constructors one function signature, so that the table can
// hold a plain pointer to each. A class that takes messages gets them; for another the argument is
// ignored.
template <class TOutput>
std::unique_ptr<TCheckOutput> Make(const std::string& fileName, TMessages& messages)
{
    if constexpr (std::is_constructible_v<TOutput, const std::string&, TMessages&>)
        return std::make_unique<TOutput>(fileName, messages);
    else
        return std::make_unique<TOutput>(fileName);
}

// The values after the option are, in order, Superposes, ReadsEveryRow and WritesScores; those
// left out stay false. The score file has to spell out its first false to reach the two that
// follow.
constexpr TOutputKind Kinds[] = {
    {"pymol_file", "a PyMOL script (.pml) to write as well", "PyMOL script", Make<TPymolOutput>, "--pymol",
     true},
    {"jmol_file", "a Jmol script (.spt) to write as well", "Jmol script", Make<TJmolOutput>, "--jmol", true},
    {"map_file", "a residue map, tab-separated (.tsv), to write as well", "residue map",
     Make<TResidueMapOutput>, "--map"},
    // The page shows every row; the score file's conservation is over every row.
    {"html_file", "a self-contained web page to write as well", "web page", Make<THtmlOutput>, "--html", true,
     true},
    {"score_file", "column scores: structure consistency, conservation (.tsv)", "score file",
     Make<TScoreFileOutput>, "--scores", false, true, true},
};

// Whether an output asked for has the property of its entry.
bool AnyOutput(const TRunConfiguration& run, bool TOutputKind::*property)
{
    // The property is a pointer to a bool member, so one loop serves all three flags. It stops at
    // the first request that has it.
    for (const TOutputRequest& output : run.Outputs)
        if (const TOutputKind* kind = OutputKindOf(output.Key); kind && kind->*property) return true;
    return false;
}

}  // namespace

std::span<const TOutputKind> OutputKinds()
{
    return Kinds;
}

// The key must match exactly, case included. The result points into the constant table, so it
// stays valid and is not to be freed.
const TOutputKind* OutputKindOf(const std::string& key)
{
    for (const TOutputKind& kind : Kinds)
        if (key == kind.Key) return &kind;
    return nullptr;
}

const TOutputKind* OutputKindOfOption(const std::string& option)
{
    // An entry may have no option, and comparing a string with a null pointer is undefined, hence
    // the test first.
    for (const TOutputKind& kind : Kinds)
        if (kind.Option && option == kind.Option) return &kind;
    return nullptr;
}

std::vector<std::unique_ptr<TCheckOutput>> MakeConfiguredOutputs(const TRunConfiguration& run,
                                                                 TMessages& messages)
{
    std::vector<std::unique_ptr<TCheckOutput>> outputs;
    for (const TOutputRequest& output : run.Outputs)
        if (const TOutputKind* kind = OutputKindOf(output.Key))
            outputs.push_back(kind->Make(output.FileName, messages));
    return outputs;
}

bool SuperposesStructureFiles(const TRunConfiguration& run)
{
    return AnyOutput(run, &TOutputKind::Superposes);
}

// Overwrites both flags. A web page alone gives StoreEveryRow true and ScoresAsked false; a score
// file, or any ColorBy, gives both true; a residue map alone gives neither.
void SetWhatTheOutputsNeed(TRunConfiguration& run)
{
    // Colouring by a score reads every row, as the score file does.
    run.StoreEveryRow = AnyOutput(run, &TOutputKind::ReadsEveryRow) || !run.ColorBy.empty();
    run.ScoresAsked = AnyOutput(run, &TOutputKind::WritesScores) || !run.ColorBy.empty();
}

std::string FilesWrittenText(const TRunConfiguration& run)
{
    std::string files;
    if (!run.ScriptFileName.empty()) files = NamedFile("RasMol script", run.ScriptFileName);
    for (const TOutputRequest& output : run.Outputs) {
        const TOutputKind* kind = OutputKindOf(output.Key);
        if (!kind) continue;
        // The separator is added only once a name is there, whether or not a script file came
        // first.
        files += (files.empty() ? "" : ", ") + NamedFile(kind->Role, output.FileName);
    }
    std::string text = files.empty() ? "no file written" : "wrote " + files;
    // This is added even when no file was written, giving "no file written; the RasMol script went
    // to standard output".
    if (run.ScriptFileName.empty() && run.WriteScript) text += "; the RasMol script went to standard output";
    return text;
}
