#pragma once

#include <string>

// True when both names lead to one existing file: the same device and inode (on Windows the
// same volume serial number and file index), so "./name", a symlink and a hard link all count.
// False when either cannot be opened or examined.
bool SameFile(const std::string& a, const std::string& b);

// Why a path that names something cannot be read as a file: "is a directory", "leads into a
// loop of symbolic links" or "lies behind a folder that cannot be searched"; "" for a file
// and for a path that names nothing at all.
std::string PathProblem(const std::string& path);
