#pragma once

#include <string>

#include "platform/Exception.h"

// The message of the E that F raises, or "" when it raises none. Any other exception goes
// on to the test, which then fails on it.
template <class E = Exception, class F>
std::string MessageOf(F&& f)
{
    try {
        f();
    } catch (const E& e) {
        return e.Message();
    }
    return "";
}
