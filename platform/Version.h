#pragma once

// The version that built colmark: the project's, followed by the git description in brackets
// when built from a checkout. It lives in one generated source (cmake/Version.cpp.in), so a new
// version recompiles only that file.
const char* VersionText();
