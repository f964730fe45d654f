/*
 * Copies the process arguments into one shared list; until SetCommandLine has run, the count is 0
 * and every argument is empty.
 */
#include "platform/CommandLine.h"

#include <vector>

namespace {
std::vector<std::string> Arguments;
}

void SetCommandLine(int argc, const char* const* argv)
{
    Arguments.clear();
    for (int i = 0; i < argc; ++i) Arguments.emplace_back(argv[i] ? argv[i] : "");
}

int ParamCount()
{
    // Entry 0 is the program name, so three entries count as 2.
    return Arguments.empty() ? 0 : static_cast<int>(Arguments.size()) - 1;
}

std::string ParamStr(int index)
{
    if (index < 0 || static_cast<std::size_t>(index) >= Arguments.size()) return std::string();
    return Arguments[static_cast<std::size_t>(index)];
}
