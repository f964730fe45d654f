#pragma once

#include "platform/Exception.h"

// The error type of the structure model: a message text and nothing else.
class EPdbException : public Exception {
public:
    using Exception::Exception;
};
