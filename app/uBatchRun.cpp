#include "app/uBatchRun.h"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <system_error>
#include <unordered_map>

#include "alignment/uSequences.h"
#include "check/uCheckCore.h"
#include "check/uRunConfiguration.h"
#include "outputs/uResidueMapOutput.h"
#include "outputs/uScoreFileOutput.h"
#include "platform/Exception.h"
#include "platform/FileIO.h"
#include "platform/FileIdentity.h"
#include "platform/GzipWriter.h"
#include "platform/NumberConversion.h"
#include "platform/Paths.h"
#include "structure/uPDBStructure.h"

namespace {

const char* const ManifestHeader = "structure\talignment\trow\tchain\tmodel\tlabel";
const char* const PartsHeader =
    "label\tstatus\treason\tchain_residues\tin_row_letters\tunder_gaps\tidentical\tidentity_percent";

std::vector<std::string> SplitTabs(const std::string& line)
{
    std::vector<std::string> fields(1);
    for (char c : line) {
        if (c == '\t')
            fields.emplace_back();
        else
            fields.back() += c;
    }
    return fields;
}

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
        header.replace(0, header.find('\t'), "label");
        Guarded(FResiduesName, [&] {
            FResidues.Write(header + '\n');
            FResidues.EndMember();
        });
        Guarded(FPartsName, [&] { FParts.Write(std::string(PartsHeader) + '\n'); });
    }

    void Finished(const TPartInfo& part, const TPartSummary& summary,
                  const std::vector<TPlacedResidue>& residues)
    {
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
        PartLine(Field(label) + "\tfailed\t" + Field(reason) + "\t\t\t\t\t");
        ++FFailed;
    }

    bool Scores() const { return FColumns.has_value(); }

    // The score file's lines of one alignment, after its name.
    void AlignmentScored(const std::string& alignment, const TColumnScores& scores)
    {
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
    TBatchOutput(TBatchFiles& files, const TEveryRow* rows, std::vector<TScoredPart>& scored)
        : FFiles(files), FRows(rows), FScored(scored)
    {
    }
    void PartStarted(const TPartInfo&) override { FResidues.clear(); }
    void ResiduePlaced(const TPartInfo&, const TPlacedResidue& residue) override
    {
        FResidues.push_back(residue);
    }
    void PartFinished(const TPartInfo& part, const TPartSummary& summary) override
    {
        FFiles.Finished(part, summary, FResidues);
        if (FRows)
            if (std::optional<TScoredPart> s = ScoredPartOf(*FRows, part, FResidues))
                FScored.push_back(std::move(*s));
    }
    void PartFailed(const TPartInfo& part, const TPartFailureInfo& failure) override
    {
        FFiles.Failed(part.Label, failure.Message.empty() ? "failed" : failure.Message);
    }

private:
    TBatchFiles& FFiles;
    const TEveryRow* FRows;
    std::vector<TScoredPart>& FScored;
    std::vector<TPlacedResidue> FResidues;
};

// Indices of lines grouped by a key, groups in order of first appearance.
template <class TKey>
std::vector<std::vector<std::size_t>> GroupedBy(const std::vector<std::size_t>& indices, TKey key)
{
    std::vector<std::vector<std::size_t>> groups;
    std::unordered_map<std::string, std::size_t> groupOf;
    for (std::size_t i : indices) {
        const auto [it, isNew] = groupOf.try_emplace(key(i), groups.size());
        if (isNew) groups.emplace_back();
        groups[it->second].push_back(i);
    }
    return groups;
}

TChainSpec PartOf(const TManifestLine& line)
{
    TChainSpec spec;
    spec.Label = line.Label;
    spec.RowName = line.Row;
    spec.ModelNumber = line.Model;
    spec.Chain = line.Chain;
    return spec;
}

void FailAll(TBatchFiles& files, const std::vector<TManifestLine>& lines,
             const std::vector<std::size_t>& group, const std::string& reason)
{
    for (std::size_t i : group) files.Failed(lines[i].Label, reason);
}

// The alignment of a group, with every row's letters when the batch scores the columns.
struct TLoadedAlignment {
    TAlignment Alignment;
    std::optional<TEveryRow> Rows;
    std::vector<TScoredPart> Scored;  // the finished parts of every structure of the group
};

void RunStructureGroup(const TRunConfiguration& alignmentRun, TLoadedAlignment& loaded,
                       const std::vector<TManifestLine>& lines, const std::vector<std::size_t>& group,
                       TBatchFiles& files, TMessages& messages)
{
    TRunConfiguration run = alignmentRun;
    run.PdbFileName = lines[group.front()].Structure;
    run.Parts.clear();
    for (std::size_t i : group) run.Parts.push_back(PartOf(lines[i]));
    if (!FileExists(run.PdbFileName)) {
        const std::string problem = PathProblem(run.PdbFileName);
        FailAll(
            files, lines, group,
            NamedFile("structure file", run.PdbFileName) + (problem.empty() ? " not found" : " " + problem));
        return;
    }
    auto protein = std::make_unique<TProtein>(run.PdbFileName);
    try {
        LoadCheckStructure(run, *protein, messages);
    } catch (const std::exception& e) {
        FailAll(files, lines, group, e.what());
        return;
    }
    const TEveryRow* rows = loaded.Rows ? &*loaded.Rows : nullptr;
    TBatchOutput output(files, rows, loaded.Scored);
    // The batch scores by identity (matrix.ini), so the loaded scoring is the identity one.
    RunCheckParts(run, *protein, loaded.Alignment, loaded.Alignment.Scoring, messages, {&output}, {}, rows);
}

void RunAlignmentGroup(const std::vector<TManifestLine>& lines, const std::vector<std::size_t>& group,
                       TBatchFiles& files, TMessages& messages)
{
    TRunConfiguration run;
    run.AlignmentFileName = lines[group.front()].Alignment;
    run.ScoringFileName = ExecutableDirectory() + "matrix.ini";
    for (std::size_t i : group) run.Parts.push_back(PartOf(lines[i]));
    run.StoreEveryRow = files.Scores();
    TLoadedAlignment loaded;
    if (run.StoreEveryRow) loaded.Rows.emplace();
    try {
        if (!FileExists(run.AlignmentFileName))
            throw Exception(NamedFile("alignment file", run.AlignmentFileName) + " not found");
        // identity: the batch has no scoring choice
        TScoringSystem identity;
        LoadScoringSystem(identity, run.ScoringFileName);
        LoadCheckAlignment(run, identity, loaded.Alignment, loaded.Rows ? &*loaded.Rows : nullptr);
    } catch (const std::exception& e) {
        FailAll(files, lines, group, e.what());
        return;
    }
    for (const auto& structureGroup : GroupedBy(group, [&](std::size_t i) { return lines[i].Structure; }))
        RunStructureGroup(run, loaded, lines, structureGroup, files, messages);
    // Scored once over every structure of the alignment: parts in different rows are pairs
    // whichever files they come from.
    if (loaded.Rows)
        files.AlignmentScored(run.AlignmentFileName,
                              ScoreColumns(RowLettersOf(loaded.Rows->Letters), loaded.Scored));
}

const char* const BatchUsage = "usage: colmark --batch MANIFEST --out DIR [--scores]";

}  // namespace

std::vector<TManifestLine> ReadManifest(const std::string& fileName)
{
    std::string text;
    if (!TryReadWholeFile(fileName, text)) {
        const std::string problem = PathProblem(fileName);
        throw Exception(
            NamedFile("manifest", fileName) +
            (problem.empty() ? (FileExists(fileName) ? " cannot be read" : " not found") : " " + problem));
    }
    const auto where = [&](std::int32_t lineNumber) {
        return NamedFile("manifest", fileName) + ", line " + std::to_string(lineNumber) + ": ";
    };
    std::vector<TManifestLine> lines;
    std::unordered_map<std::string, std::int32_t> lineOfLabel;
    std::int32_t lineNumber = 0;
    std::size_t start = 0;
    bool headerSeen = false;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        start = end + 1;
        ++lineNumber;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!headerSeen) {
            if (line != ManifestHeader)
                throw Exception(where(lineNumber) + "the header must be the six tab-separated names " +
                                "'structure alignment row chain model label'");
            headerSeen = true;
            continue;
        }
        if (line.empty()) continue;
        const std::vector<std::string> fields = SplitTabs(line);
        if (fields.size() != 6)
            throw Exception(where(lineNumber) + std::to_string(fields.size()) +
                            " tab-separated fields where the header names 6");
        TManifestLine part;
        part.Structure = fields[0];
        part.Alignment = fields[1];
        part.Row = fields[2];
        part.Chain = fields[3].empty() ? "-" : fields[3];
        part.Label = fields[5];
        part.LineNumber = lineNumber;
        const char* const names[] = {"structure", "alignment", "row", "", "", "label"};
        for (std::size_t f : {0u, 1u, 2u, 5u})
            if (fields[f].empty()) throw Exception(where(lineNumber) + "the " + names[f] + " is empty");
        if (!fields[4].empty() &&
            (!TryStrToInt(fields[4], part.Model) || (part.Model < 0 && part.Model != -1)))
            throw Exception(where(lineNumber) + "the model '" + fields[4] +
                            "' is no model number (a whole number, -1 or empty for the first model)");
        if (const auto [it, isNew] = lineOfLabel.try_emplace(part.Label, lineNumber); !isNew)
            throw Exception(where(lineNumber) + "the label '" + part.Label + "' is already on line " +
                            std::to_string(it->second));
        lines.push_back(std::move(part));
    }
    if (!headerSeen)
        throw Exception(NamedFile("manifest", fileName) + " is empty; its first line must be the header");
    return lines;
}

void RunBatch(const std::string& manifestFileName, const std::string& outDirectory, TMessages& messages,
              bool scores)
{
    const std::vector<TManifestLine> lines = ReadManifest(manifestFileName);
    std::error_code error;
    std::filesystem::create_directories(outDirectory, error);
    if (error)
        throw Exception(NamedFile("output folder", outDirectory) + " cannot be made: " + error.message());

    TBatchFiles files(outDirectory, scores);
    std::vector<std::size_t> all(lines.size());
    for (std::size_t i = 0; i < all.size(); ++i) all[i] = i;
    for (const auto& group : GroupedBy(all, [&](std::size_t i) { return lines[i].Alignment; }))
        RunAlignmentGroup(lines, group, files, messages);
    files.Close();
    messages.Inform("batch: " + std::to_string(lines.size()) + " parts, " + std::to_string(files.Ok()) +
                    " ok, " + std::to_string(files.FailedCount()) + " failed; written to " +
                    Quoted(outDirectory));
}

int BatchCommand(const std::vector<std::string>& args, TMessages& messages)
{
    std::string manifest;
    std::string outDirectory;
    bool scores = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--scores" && !scores) {
            scores = true;
            continue;
        }
        std::string* target = args[i] == "--batch" ? &manifest : args[i] == "--out" ? &outDirectory : nullptr;
        if (!target || i + 1 >= args.size() || !target->empty()) {
            messages.Error(std::string(BatchUsage) + " (got '" + args[i] + "')");
            return 2;
        }
        *target = args[++i];
    }
    if (manifest.empty() || outDirectory.empty()) {
        messages.Error(BatchUsage);
        return 2;
    }
    RunBatch(manifest, outDirectory, messages, scores);
    return 0;
}
