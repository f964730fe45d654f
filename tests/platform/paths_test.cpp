/*
 * Checks one table of path spellings against the POSIX rule, the Windows rule and the rule of the
 * platform the test is built for. The first two judge the text alone, so both are checked on every
 * platform, while IsAbsolutePath must agree with the column of the platform at hand.
 */
#include "platform/Paths.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(Paths, AbsolutePathsOfEachPlatform)
{
    struct TCase {
        const char* Path;
        bool Posix;
        bool Windows;
    };
    // A drive is a single letter before the colon, so "1:" and "run:" are relative under both
    // rules.
    const TCase cases[] = {
        {"/home/me/run/colmark.ini", true, true},  // rooted: the current drive's root on Windows
        {"colmark.ini", false, false},
        {"run/colmark.ini", false, false},
        {"./colmark.ini", false, false},
        {"../colmark.ini", false, false},
        {"", false, false},
        {"~/colmark.ini", false, false},  // no shell expands it here
        {"C:\\run\\colmark.ini", false, true},
        {"c:/run/colmark.ini", false, true},
        {"C:colmark.ini", false, true},  // a drive's own current folder: Windows resolves it
        {"\\\\server\\share\\colmark.ini", false, true},
        {"//server/share/colmark.ini", true, true},
        {"\\\\?\\C:\\run\\colmark.ini", false, true},
        {"\\run\\colmark.ini", false, true},
        {"1:colmark.ini", false, false},
        {"run:colmark.ini", false, false},
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(IsPosixAbsolutePath(c.Path), c.Posix) << c.Path;
        EXPECT_EQ(IsWindowsAbsolutePath(c.Path), c.Windows) << c.Path;
#ifdef _WIN32
        EXPECT_EQ(IsAbsolutePath(c.Path), c.Windows) << c.Path;
#else
        EXPECT_EQ(IsAbsolutePath(c.Path), c.Posix) << c.Path;
#endif
    }
}

}  // namespace
