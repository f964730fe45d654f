#pragma once

#include <cstdint>

#include "platform/Exception.h"

// The error type of the structure model: a message text, and the line of the file being read
// when the reader raised it.
class EPdbException : public Exception {
public:
    using Exception::Exception;
    std::int64_t LineNumber = 0;  // 1-based; 0 when not raised while reading a line
};
