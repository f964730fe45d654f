#pragma once

// The parts of the viewer link that differ between Windows and Linux; used by uRasCom.cpp.

#include <cstddef>
#include <string>

#include "viewer/uRasCom.h"

// Where the executable's path is stored: section and key of "RasCom.ini", and what a missing
// key reads as.
inline const char* const Section = "RasWin";
inline const char* const Key = "exe";
inline const char* const Missing = "notfound";

// The stored executable path, "notfound" when no settings file holds it.
std::string ReadViewerPath();
// Stores a chosen executable path; raises the ini layer's error when it cannot be written.
void StoreViewerPath(const std::string& path);
// Asks the user for the executable; false when the user chose none.
bool AskForViewerPath(std::string& path);
// A stored or chosen path that is no file (a directory, a removed file): raises an Exception
// that names it, says what it is and where the path is stored.
void ReportUnusableViewerPath(const std::string& path);
// Starts the viewer (Linux: prepares it) and gives its windows; the caller registers it as
// the next entry of Viewers.
TViewerInfo StartViewer(const std::string& path);
// Applies a show command to the command window of Viewers[index].
void ShowCommandWindow(std::size_t index, int showCommand);
// Hands one command line, free of control characters, to Viewers[index].
void TypeCommand(std::size_t index, const std::string& text);

// A whole number of the environment, or the default when unset, malformed or below 1.
int EnvironmentNumber(const char* name, int defaultValue);
