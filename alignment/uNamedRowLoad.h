#pragma once

// Loading only the rows a check run reads. A check run aligns each part against one named
// row and the column ruler; the other rows matter only through the width they give the
// alignment and the gap columns they leave. So the file is streamed: every record marks the
// columns it has letters in, and only the wanted rows are stored.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "alignment/uConservation.h"
#include "alignment/uRowTexts.h"
#include "alignment/uSequences.h"

// Loads the alignment file into alignment (which must be empty) as LoadFromFile followed by
// RemoveGapColumns and the column ruler would, except that only the rows whose name wanted
// accepts are kept (in file order). The ruler is the last row: one '.' per column of the
// whole alignment, numbered from 0, without a name; so Width() is the whole alignment's and a
// later RemoveGapColumns changes nothing. Raises where LoadFromFile raises.
//
// With everyRow set, the names and letters of every row are kept there as well, one byte a
// letter ('-' at a gap), in file order, gap columns removed, each row as wide as the alignment:
// for a reading of all rows (conservation) without the cost of a row object each, and where
// they stand in the file when it can be mapped (TRowTexts). Watcher, when given, sees every
// record too.
struct TEveryRow {
    std::vector<std::string> Names;
    TRowTexts Letters;
    // Per row, the columns its record covers (gap columns removed): fewer than the width for a
    // short record, whose row object ends there.
    std::vector<std::int32_t> Columns;

    // The conservation of the rows (ColumnConservation), worked out when first asked for and
    // kept: the outputs of a run that show it share one reading of every row. Raises, each time,
    // where the rows stand in a file that has changed since (TRowTexts::CheckUnchanged).
    const std::vector<TColumnConservation>& Conservation() const;

private:
    mutable std::optional<std::vector<TColumnConservation>> FConservation;
};

// Sees every record as it is read, before its gap columns are known (letters as the reader
// hands them to a TRecordFilter), and once the whole file is read the columns that hold a
// letter in some record (1) or in none (0), after everyRow (when given) is complete.
class TRecordWatcher {
public:
    virtual ~TRecordWatcher() = default;
    virtual void Record(const std::string& name, const char* letters, std::size_t length) = 0;
    virtual void Finished(const std::vector<unsigned char>& hasLetter) = 0;
};

void LoadNamedRows(TAlignment& alignment, const std::string& fileName, const TAlignmentReadOptions& options,
                   const std::function<bool(const std::string& name)>& wanted, TEveryRow* everyRow = nullptr,
                   TRecordWatcher* watcher = nullptr);
