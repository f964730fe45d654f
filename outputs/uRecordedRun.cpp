/*
 * Keeps a run's events in memory so that a derived output can write its file in one go at the end.
 * RunStarted empties the record, the part events fill the newest entry through Current, and
 * RunFinished hands over to WriteOutput. MarksByColumn then regroups the residues, stored by part,
 * under their alignment columns.
 */
#include "outputs/uRecordedRun.h"

#include "check/uMessages.h"
#include "outputs/uScriptLines.h"
#include "platform/Exception.h"
#include "platform/FileIO.h"

void TRecordedRun::RunStarted(const TRunInfo& info)
{
    FRun = info;
    FParts.clear();
}

// Only the newest record is compared, so a part's events must come together: the order 1, 2, 1
// would give part 1 two records. A part first heard of through a later event gets its record here.
// The reference holds only until the next part is added.
TRecordedPart& TRecordedRun::Current(const TPartInfo& part)
{
    if (FParts.empty() || FParts.back().Info.Index != part.Index) PartStarted(part);
    return FParts.back();
}

void TRecordedRun::PartStarted(const TPartInfo& part)
{
    TRecordedPart record;
    record.Info = part;
    FParts.push_back(std::move(record));
}

void TRecordedRun::ResiduePlaced(const TPartInfo& part, const TPlacedResidue& residue)
{
    Current(part).Residues.push_back(residue);
}

void TRecordedRun::PartFinished(const TPartInfo& part, const TPartSummary& summary)
{
    TRecordedPart& record = Current(part);
    record.Info = part;  // the chain and model found are known by now
    record.Finished = true;
    record.Summary = summary;
}

void TRecordedRun::PartFailed(const TPartInfo& part, const TPartFailureInfo& failure)
{
    TRecordedPart& record = Current(part);
    record.Info = part;
    // A failed part's text is never empty, so it can be told from one that has not failed.
    // Finished stays false, which keeps residues placed before the failure out of MarksByColumn.
    record.Failure = failure.Message.empty() ? "failed" : failure.Message;
}

void TRecordedRun::RunFinished()
{
    WriteOutput();
}

std::vector<std::vector<TMarkRef>> TRecordedRun::MarksByColumn(bool everyFile) const
{
    // A negative count would turn into a huge size in the cast, so it is taken as no columns.
    std::vector<std::vector<TMarkRef>> columns(
        static_cast<std::size_t>(FRun.ColumnCount > 0 ? FRun.ColumnCount : 0));
    for (std::size_t p = 0; p < FParts.size(); ++p) {
        if (!FParts[p].Finished || (!everyFile && !FParts[p].Info.InRunStructure)) continue;
        const std::vector<TPlacedResidue>& residues = FParts[p].Residues;
        for (std::size_t r = 0; r < residues.size(); ++r) {
            const TPlacedResidue& residue = residues[r];
            // The range check guards the index below: column 1 goes to slot 0, and column 0 would
            // wrap round. Marks within a column follow part order, then residue order.
            if (!residue.Identical || residue.Column < 1 || residue.Column > FRun.ColumnCount) continue;
            // A mark holds positions, not copies, so it is valid only while FParts is unchanged.
            columns[static_cast<std::size_t>(residue.Column - 1)].push_back(
                {static_cast<std::int32_t>(p), static_cast<std::int32_t>(r)});
        }
    }
    return columns;
}

void TRecordedRun::WriteOutputFile(const std::string& what, const std::string& fileName,
                                   const std::string& text)
{
    try {
        WriteWholeFile(fileName, text);
    } catch (const Exception& e) {
        // The new exception is a plain Exception, so callers cannot tell the original type.
        throw Exception(NamedFile(what, fileName) + ": " + e.Message());
    }
}

void Line(std::string& text, const std::string& line)
{
    text += line;
    text += '\n';
}

// Every line starts with '#', PyMOL's comment mark, so the text can stand ahead of a script's
// commands.
std::string SetsComment(const TRunInfo& run)
{
    std::string text;
    Line(text, "# The residues of the structure that equal their alignment column's letter.");
    Line(text, "# " + ColumnSetName(1) + " ... " + ColumnSetName(run.ColumnCount) +
                   ": the residues of each column, " + run.UnionName + ": all of them.");
    return text;
}
