#pragma once

// Every row of the alignment for the web page, over the loaded columns (gap columns removed),
// and the compact form the page carries them in.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "check/uCheckEvents.h"

struct TPageRows {
    std::vector<std::string> Names;
    std::string Letters;  // the rows one after the other, Width characters each
    std::int32_t Width = 0;
    // False when only the rows the run kept could be shown (the alignment came from standard
    // input, or reading it again failed); Note then says why.
    bool Whole = true;
    std::string Note;
};

// The rows the run kept for every-row outputs; without them, reads the alignment file again (the
// run keeps the parts' rows only), and falls back to the rows the run kept.
TPageRows PageRowsOf(const TRunInfo& run);

// The rows as the page unpacks them: the names, one a line, an empty line, each column's most
// common character, then the rows' letters with a 0 byte wherever a row has its column's common one.
std::string PageRowsPayload(const TPageRows& rows);

// Text gzip-compressed (for the browser's DecompressionStream) and then base64-encoded.
std::string GzipBase64(std::string_view text);
