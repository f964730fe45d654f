#pragma once

#include <string>

#include "check/uMessages.h"

// Starts the viewer and has it run the finished script.
void ShowScriptInViewer(const std::string& scriptFileName, TMessages& messages);
