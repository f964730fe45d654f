/*
 * Streams an alignment file through a record filter that marks the columns holding letters and
 * decides which rows are stored. The marks are complete only after the last record, so gap columns
 * are cut afterwards, first from the stored rows, then from the optional texts of every row. The
 * watcher is given the marks next, and a ruler row as wide as the remaining columns goes in last.
 */
#include "alignment/uNamedRowLoad.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "alignment/uAlignmentFile.h"
#include "platform/MappedFile.h"

namespace {

class TNamedRowFilter : public TRecordFilter {
public:
    TNamedRowFilter(const std::function<bool(const std::string&)>& wanted, TEveryRow* everyRow,
                    TRecordWatcher* watcher)
        : FWanted(wanted), FEveryRow(everyRow), FWatcher(watcher)
    {
    }

    bool Keep(const std::string& name, const char* letters, std::size_t length) override
    {
        return KeepFrom(name, letters, length, {});
    }

    bool KeepFrom(const std::string& name, const char* letters, std::size_t length,
                  const TLettersInText& where) override
    {
        // Grows only, so it ends as wide as the widest record; a shorter record leaves the columns
        // behind its end unmarked.
        if (FHasLetter.size() < length) FHasLetter.resize(length, 0);
        // Branch-free, so the compiler does the whole record a vector at a time.
        unsigned char* has = FHasLetter.data();
        for (std::size_t i = 0; i < length; ++i) has[i] |= static_cast<unsigned char>(letters[i] != '-');
        // Every record is gathered here, including those FWanted then turns down.
        if (FEveryRow) {
            FEveryRow->Names.push_back(name);
            if (where.At)
                FEveryRow->Letters.AddInPlace(where, length);
            else
                FEveryRow->Letters.AddCopy({letters, length});
        }
        if (FWatcher) FWatcher->Record(name, letters, length);
        return FWanted(name);
    }

    // Per column of the widest record: 1 where some record has a letter.
    const std::vector<unsigned char>& HasLetter() const { return FHasLetter; }

private:
    const std::function<bool(const std::string&)>& FWanted;
    TEveryRow* FEveryRow;
    TRecordWatcher* FWatcher;
    std::vector<unsigned char> FHasLetter;
};

}  // namespace

const std::vector<TColumnConservation>& TEveryRow::Conservation() const
{
    if (!FConservation) FConservation = ColumnConservation(RowLettersOf(Letters));
    // Checked after the reading and again on each later call, so a change during the reading is
    // noticed too and the kept result is not returned past it.
    Letters.CheckUnchanged();
    return *FConservation;
}

void LoadNamedRows(TAlignment& alignment, const std::string& fileName, const TAlignmentReadOptions& options,
                   const std::function<bool(const std::string& name)>& wanted, TEveryRow* everyRow,
                   TRecordWatcher* watcher)
{
    TNamedRowFilter filter(wanted, everyRow, watcher);
    std::shared_ptr<const TMappedFile> mapped;
    if (everyRow)
        LoadAlignmentFile(alignment, fileName, options, &filter, mapped);
    else
        LoadAlignmentFile(alignment, fileName, options, &filter);

    // The gap columns of the whole alignment, as RemoveGapColumns finds them.
    const std::vector<unsigned char>& has = filter.HasLetter();
    std::vector<std::int32_t> gapColumns;
    for (std::size_t p = 0; p < has.size(); ++p)
        if (!has[p]) gapColumns.push_back(static_cast<std::int32_t>(p));
    if (!gapColumns.empty())
        for (std::int32_t r = 0; r < alignment.Count(); ++r) alignment.Rows(r).DeletePositions(gapColumns);

    if (everyRow) {
        // In place: the letters of the columns with letters, short rows filled with gaps. The
        // kept columns come in runs between gap columns, each moved as one block.
        struct TRun {
            std::size_t From, Length;
        };
        std::vector<TRun> runs;
        // With has = 1, 0, 1, 1 this becomes 0, 1, 1, 2, 3 and the runs are {0, 1} and {2, 2}; a
        // record of 2 columns then counts 1 kept column.
        std::vector<std::size_t> keptBefore(has.size() + 1, 0);  // kept columns in front of p
        for (std::size_t p = 0; p < has.size(); ++p) {
            keptBefore[p + 1] = keptBefore[p] + has[p];
            if (!has[p]) continue;
            if (!runs.empty() && runs.back().From + runs.back().Length == p) {
                ++runs.back().Length;
            } else {
                runs.push_back({p, 1});
            }
        }
        everyRow->Columns.clear();
        TRowTexts& letters = everyRow->Letters;
        for (std::size_t r = 0; r < letters.size(); ++r) {
            const std::size_t read = std::min(letters.Length(r), has.size());
            everyRow->Columns.push_back(static_cast<std::int32_t>(keptBefore[read]));
            // Such a row already has its final form and stays where it stands, without a copy.
            if (gapColumns.empty() && read == has.size()) continue;
            std::string row = letters.Text(r);
            // Every run must lie inside the row before blocks are moved; the padding ensures this
            // for short records.
            row.resize(has.size(), '-');
            std::size_t to = 0;
            for (const TRun& run : runs) {
                // Runs only move left and may overlap their old place, hence memmove: in the
                // example above the run at 2 goes to 1, and to ends at 3.
                if (to != run.From) std::memmove(row.data() + to, row.data() + run.From, run.Length);
                to += run.Length;
            }
            row.resize(to);
            letters.Replace(r, std::move(row));
        }
        // The mapping only while rows stand in it.
        if (letters.Copies() < letters.size()) letters.KeepAlive(std::move(mapped));
    }

    if (watcher) watcher->Finished(has);

    auto ruler = std::make_unique<TColumnRuler>();
    // Built after the deletions, already at the final width: 4 columns with 1 gap column give 3
    // dots.
    const std::string dots(has.size() - gapColumns.size(), '.');
    ruler->AddLetters(dots.data(), dots.size(), 0);
    alignment.AddRow(std::move(ruler));
}
