/*
 * Runs the parts of a manifest in one process and writes them into shared tables. RunBatch walks
 * the sorted index by alignment, RunAlignmentGroup loads that alignment once and walks its
 * structures, and RunStructureGroup loads each structure once and passes its parts to
 * RunCheckParts in portions. The results come back as events to TBatchOutput, which hands them to
 * TBatchFiles. An alignment or structure that cannot be loaded fails its own parts and the batch
 * goes on, while an output file that cannot be written raises EOutputFailure. With scores, the
 * finished parts are also gathered per alignment and scored after its last structure.
 */
#include "app/uBatchRun.h"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <system_error>
#include <unordered_set>

#include "alignment/uSequences.h"
#include "app/uBatchManifest.h"
#include "app/uConfigurationReader.h"
#include "check/uCheckCore.h"
#include "check/uRunConfiguration.h"
#include "outputs/uResidueMapOutput.h"
#include "outputs/uScoreFileOutput.h"
#include "platform/Exception.h"
#include "platform/FileIO.h"
#include "platform/FileIdentity.h"
#include "platform/GzipWriter.h"
#include "platform/NumberConversion.h"
#include "structure/uPDBStructure.h"

namespace {

const char* const PartsHeader =
    "label\tstatus\treason\tchain_residues\tin_row_letters\tunder_gaps\tidentical\tidentity_percent";

// A field of the output tables never holds their separators.
std::string Field(const std::string& text)
{
    std::string out = text;
    for (char& c : out)
        if (c == '\t' || c == '\n' || c == '\r') c = ' ';
    return out;
}

std::string Percent(std::int32_t part, std::int32_t whole)
{
    char buffer[32];
    // Multiplying by 100.0 first makes the division a floating-point one: 1 of 3 gives 33.3. An
    // empty whole gives 0.0 rather than a division by zero.
    std::snprintf(buffer, sizeof buffer, "%.1f", whole > 0 ? 100.0 * part / whole : 0.0);
    return buffer;
}

// The batch's files, written as the parts come (the columns as each alignment is done).
class TBatchFiles {
public:
    TBatchFiles(const std::string& outDirectory, bool scores)
        : FResiduesName(outDirectory + "/residues.tsv.gz"),
          FPartsName(outDirectory + "/parts.tsv"),
          FColumnsName(outDirectory + "/columns.tsv.gz"),
          FResidues(FResiduesName),
          FParts(FPartsName)
    {
        if (scores) {
            Guarded(FColumnsName, [&] {
                FColumns.emplace(FColumnsName);
                FColumns->Write("alignment\t" + ColumnScoresHeader());
                FColumns->EndMember();
            });
        }
        std::string header = TResidueMapOutput::Header;
        // Replaces the residue map's first column name, up to the first tab, with label and keeps
        // the other names as they are.
        header.replace(0, header.find('\t'), "label");
        Guarded(FResiduesName, [&] {
            FResidues.Write(header + '\n');
            FResidues.EndMember();
        });
        Guarded(FPartsName, [&] { FParts.Write(std::string(PartsHeader) + '\n'); });
    }

    // Writes the residues before the part's line, so a part is listed as ok only after its
    // residues have been handed to the writer.
    void Finished(const TPartInfo& part, const TPartSummary& summary,
                  const std::vector<TPlacedResidue>& residues)
    {
        // Residues under a letter of the row; the rest of the chain is counted as under gaps. Of
        // 141 chain residues with 130 under letters, 11 are left.
        std::int32_t inRow = 0;
        for (const TPlacedResidue& r : residues)
            if (r.RowLetter != '-') ++inRow;
        Guarded(FResiduesName, [&] { FResidues.Write(ResidueMapLines(part, residues)); });
        PartLine(Field(part.Label) + "\tok\t\t" + std::to_string(summary.ChainResidues) + '\t' +
                 std::to_string(inRow) + '\t' + std::to_string(summary.ChainResidues - inRow) + '\t' +
                 std::to_string(summary.Identical) + '\t' +
                 Percent(summary.Identical, summary.ChainResidues));
        ++FOk;
    }

    void Failed(const std::string& label, const std::string& reason)
    {
        // The five trailing tabs stand for the empty number columns, so a failed part's line has
        // eight fields like the header.
        PartLine(Field(label) + "\tfailed\t" + Field(reason) + "\t\t\t\t\t");
        ++FFailed;
    }

    bool Scores() const { return FColumns.has_value(); }

    // The score file's lines of one alignment, after its name.
    void AlignmentScored(const std::string& alignment, const TColumnScores& scores)
    {
        // The name and a tab are passed as the prefix of the score lines, to match the alignment
        // column put in front of the header. FColumns must hold a writer, so callers ask Scores()
        // or test the rows first.
        Guarded(FColumnsName, [&] { FColumns->Write(ScoreFileLines(scores, Field(alignment) + '\t')); });
    }

    // The files in place: parts.tsv last, so a complete parts.tsv means a complete batch.
    void Close()
    {
        Guarded(FResiduesName, [&] { FResidues.Close(); });
        if (FColumns) Guarded(FColumnsName, [&] { FColumns->Close(); });
        Guarded(FPartsName, [&] { FParts.Close(); });
    }

    std::int64_t Ok() const { return FOk; }
    std::int64_t FailedCount() const { return FFailed; }

private:
    // Runs one output step and raises its failure again with the file's name in front. Exceptions
    // not derived from Exception pass through unchanged.
    template <class TStep>
    static void Guarded(const std::string& fileName, TStep step)
    {
        try {
            step();
        } catch (const Exception& e) {
            throw EOutputFailure(NamedFile("output file", fileName) + ": " + e.Message());
        }
    }

    void PartLine(const std::string& line)
    {
        Guarded(FPartsName, [&] { FParts.Write(line + '\n'); });
    }

    // The names are declared ahead of the writers because members are initialised in order of
    // declaration, and the constructor opens the writers from these names.
    std::string FResiduesName;
    std::string FPartsName;
    std::string FColumnsName;
    TGzipWriter FResidues;
    TTextWriter FParts;
    std::optional<TGzipWriter> FColumns;
    std::int64_t FOk = 0;
    std::int64_t FFailed = 0;
};

// The events of one group's run into the batch's files; with rows, each finished part's scored
// residues into scored as well.
class TBatchOutput : public TCheckOutput {
public:
    // Keeps references and a pointer, so the files, the rows and the scored list must outlive this
    // object. Null rows turn off the gathering of scored parts.
    TBatchOutput(TBatchFiles& files, const TEveryRow* rows, std::vector<TScoredPart>& scored)
        : FFiles(files), FRows(rows), FScored(scored)
    {
    }
    // Clearing at the start also drops the residues of a part that failed halfway, which would
    // otherwise be written with the next one.
    void PartStarted(const TPartInfo&) override { FResidues.clear(); }
    void ResiduePlaced(const TPartInfo&, const TPlacedResidue& residue) override
    {
        FResidues.push_back(residue);
    }
    void PartFinished(const TPartInfo& part, const TPartSummary& summary) override
    {
        FFiles.Finished(part, summary, FResidues);
        // A part for which ScoredPartOf gives no value is still written to the tables, but takes
        // no part in the column scores.
        if (FRows)
            if (std::optional<TScoredPart> s = ScoredPartOf(*FRows, part, FResidues))
                FScored.push_back(std::move(*s));
    }
    void PartFailed(const TPartInfo& part, const TPartFailureInfo& failure) override
    {
        // An empty message is replaced, so the reason column of a failed part is not blank.
        FFiles.Failed(part.Label, failure.Message.empty() ? "failed" : failure.Message);
    }

private:
    TBatchFiles& FFiles;
    const TEveryRow* FRows;
    std::vector<TScoredPart>& FScored;
    std::vector<TPlacedResidue> FResidues;
};

TChainSpec PartOf(const TManifestLine& line)
{
    TChainSpec spec;
    spec.Label = line.Label;
    spec.RowName = line.Row;
    spec.ModelNumber = line.Model;
    spec.Chain = line.Chain;
    return spec;
}

void FailAll(TBatchFiles& files, TManifestIndex& index, std::uint64_t begin, std::uint64_t end,
             const std::string& reason)
{
    // Gives each part in the half-open range its own line with the same reason, so that parts.tsv
    // still accounts for all of them. The labels are read again from the manifest.
    for (std::uint64_t i = begin; i < end; ++i) files.Failed(index.Line(i).Label, reason);
}

// The alignment of a group, with every row's letters when the batch scores the columns.
struct TLoadedAlignment {
    TAlignment Alignment;
    // Empty when the batch does not score columns; the functions below test this instead of a
    // separate flag.
    std::optional<TEveryRow> Rows;
    std::vector<TScoredPart> Scored;  // the finished parts of every structure of the group
};

// At most this many parts go to the core at once: a structure with many parts is not held
// as one list.
constexpr std::uint64_t PartsAtOnce = 4096;

// Checks the parts from begin up to, but not including, end, which must all name the same
// structure. A missing or unreadable structure fails these parts and returns normally, so the
// caller goes on with the next structure.
void RunStructureGroup(const TRunConfiguration& alignmentRun, TLoadedAlignment& loaded, TManifestIndex& index,
                       std::uint64_t begin, std::uint64_t end, TBatchFiles& files, TMessages& messages)
{
    // A copy, because the structure name and the parts are changed here while the caller uses its
    // own configuration again for the next structure.
    TRunConfiguration run = alignmentRun;
    run.PdbFileName = index.Line(begin).Structure;
    if (!FileExists(run.PdbFileName)) {
        const std::string problem = PathProblem(run.PdbFileName);
        FailAll(
            files, index, begin, end,
            NamedFile("structure file", run.PdbFileName) + (problem.empty() ? " not found" : " " + problem));
        return;
    }
    auto protein = std::make_unique<TProtein>(run.PdbFileName);
    try {
        // Only the loading is inside the try block: failures raised later, such as an output file
        // that cannot be written, are not turned into failed parts here.
        LoadCheckStructure(run, *protein, messages);
    } catch (const std::exception& e) {
        FailAll(files, index, begin, end, e.what());
        return;
    }
    const TEveryRow* rows = loaded.Rows ? &*loaded.Rows : nullptr;
    TBatchOutput output(files, rows, loaded.Scored);
    // A group of 10000 parts goes in portions of 4096, 4096 and 1808. The structure and the output
    // object stay the same throughout, so the scored parts add up in one list.
    for (std::uint64_t from = begin; from < end; from += PartsAtOnce) {
        // Also removes the parts that came with the copied configuration, which served only to
        // name the rows to load.
        run.Parts.clear();
        for (std::uint64_t i = from; i < end && i < from + PartsAtOnce; ++i)
            run.Parts.push_back(PartOf(index.Line(i)));
        // The batch scores by identity (matrix.ini), so the loaded scoring is the identity one.
        RunCheckParts(run, *protein, loaded.Alignment, loaded.Alignment.Scoring, messages, {&output}, {},
                      rows);
    }
}

// Loads one alignment and runs the structures that belong to it. The parts from begin up to end
// must all name this alignment; a failure to load it or the scoring fails them all.
void RunAlignmentGroup(TManifestIndex& index, std::uint64_t begin, std::uint64_t end, TBatchFiles& files,
                       TMessages& messages)
{
    TRunConfiguration run;
    run.AlignmentFileName = index.Line(begin).Alignment;
    run.ScoringFileName = ScoringFileBesideExecutable();
    // The alignment is read for the rows its parts name: a part for each row once.
    std::unordered_set<std::string> rowNames;
    for (std::uint64_t i = begin; i < end; ++i) {
        TManifestLine line = index.Line(i);
        // With three parts in row A and one in row B, two parts are listed: insert reports true
        // only for a name not seen before.
        if (rowNames.insert(line.Row).second) run.Parts.push_back(PartOf(line));
    }
    run.StoreEveryRow = files.Scores();
    TLoadedAlignment loaded;
    // Created before the loading, since LoadCheckAlignment is given a pointer to it to fill.
    if (run.StoreEveryRow) loaded.Rows.emplace();
    try {
        if (!FileExists(run.AlignmentFileName))
            throw Exception(NamedFile("alignment file", run.AlignmentFileName) + " not found");
        // identity: the batch has no scoring choice
        TScoringSystem identity;
        LoadScoringSystem(identity, run.ScoringFileName);
        LoadCheckAlignment(run, identity, loaded.Alignment, loaded.Rows ? &*loaded.Rows : nullptr);
    } catch (const std::exception& e) {
        FailAll(files, index, begin, end, e.what());
        return;
    }
    // Parts of one structure stand next to each other in the sorted index, so comparing
    // neighbouring keys finds the whole group and the structure is loaded once for it.
    for (std::uint64_t from = begin; from < end;) {
        std::uint64_t to = from + 1;
        while (to < end && index.StructureGroupOf(to) == index.StructureGroupOf(from)) ++to;
        RunStructureGroup(run, loaded, index, from, to, files, messages);
        from = to;
    }
    // Scored once over every structure of the alignment: parts in different rows are pairs
    // whichever files they come from.
    if (loaded.Rows)
        files.AlignmentScored(
            run.AlignmentFileName,
            ScoreColumns(RowLettersOf(loaded.Rows->Letters), loaded.Scored, loaded.Rows->Conservation()));
}

const char* const BatchUsage = "usage: colmark --batch MANIFEST --out DIR [--scores]";

}  // namespace

// Runs the batch from start to end. Failed parts do not raise anything here; they are counted and
// written to parts.tsv.
void RunBatch(const std::string& manifestFileName, const std::string& outDirectory, TMessages& messages,
              bool scores)
{
    // Checked in full before the folder is made or a file opened, so a faulty manifest leaves no
    // output behind.
    TManifestIndex index(manifestFileName);
    std::error_code error;
    // A folder that already exists is not an error; the error_code form lets the message below
    // name the folder.
    std::filesystem::create_directories(outDirectory, error);
    if (error)
        throw Exception(NamedFile("output folder", outDirectory) + " cannot be made: " + error.message());

    TBatchFiles files(outDirectory, scores);
    for (std::uint64_t from = 0; from < index.Count();) {
        std::uint64_t to = from + 1;
        while (to < index.Count() && index.AlignmentGroupOf(to) == index.AlignmentGroupOf(from)) ++to;
        RunAlignmentGroup(index, from, to, files, messages);
        from = to;
    }
    // Closed before the summary is sent, so a failure in finishing the files is raised instead of
    // a report that they were written.
    files.Close();
    messages.Inform("batch: " + std::to_string(index.Count()) + " parts, " + std::to_string(files.Ok()) +
                    " ok, " + std::to_string(files.FailedCount()) + " failed; written to " +
                    Quoted(outDirectory));
}

// Reads the options in any order and returns 2 for a usage error, 0 after a finished batch. Failed
// parts do not change the code; an exception from RunBatch is left to the caller.
int BatchCommand(const std::vector<std::string>& args, TMessages& messages)
{
    std::string manifest;
    std::string outDirectory;
    bool scores = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        // A second --scores does not match here, finds no target below and is refused as a usage
        // error.
        if (args[i] == "--scores" && !scores) {
            scores = true;
            continue;
        }
        std::string* target = args[i] == "--batch" ? &manifest : args[i] == "--out" ? &outDirectory : nullptr;
        // Refuses an unknown word, an option without a value and an option given twice. The word
        // after an option is taken as it stands: in "--batch --out d" the manifest becomes "--out"
        // and d is then refused.
        if (!target || i + 1 >= args.size() || !target->empty()) {
            messages.Error(std::string(BatchUsage) + " (got '" + args[i] + "')");
            return 2;
        }
        *target = args[++i];
    }
    // Also catches an option given with an empty value, which cannot be told from one left out.
    if (manifest.empty() || outDirectory.empty()) {
        messages.Error(BatchUsage);
        return 2;
    }
    RunBatch(manifest, outDirectory, messages, scores);
    return 0;
}
