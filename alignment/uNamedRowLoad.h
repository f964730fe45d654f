#pragma once

// Loading only the rows a check run reads. A check run aligns each part against one named
// row and the column ruler; the other rows matter only through the width they give the
// alignment and the gap columns they leave. So the file is streamed: every record marks the
// columns it has letters in, and only the named rows are stored.

#include <cstdint>
#include <string>
#include <vector>

#include "alignment/uSequences.h"

// Loads the alignment file into Alignment (which must be empty) as LoadFromFile followed by
// RemoveGapColumns would, except that only the first row of each name in Names is kept (in
// file order), followed by one more row: the column ruler as text, one '.' per column of the
// whole alignment, under a name that is none of Names. So Width() is the whole alignment's,
// and a later RemoveGapColumns changes nothing. Raises where LoadFromFile raises.
void LoadNamedRows(TAlignment& Alignment, const std::string& FileName, const std::vector<std::string>& Names);
