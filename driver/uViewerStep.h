#pragma once

#include <string>

// Starts the viewer and has it run the finished script.
void ShowScriptInViewer(const std::string& scriptFileName);
