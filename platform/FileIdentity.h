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

// The name a file is written under when name is a symbolic link, or a chain of them, also one
// that leads to no file yet: the name the last link holds. Name itself otherwise, and always
// on Windows.
std::string FileBehindLinks(const std::string& name);

// True when writing to both names would write one file: SameFile for regular files that exist,
// and for files yet to be made the same name in the same folder (also through "./", ".." and
// symbolic links). Devices, pipes and folders never count: two outputs may both be sent to the
// null device.
bool SameOutputFile(const std::string& a, const std::string& b);

// True when name leads to the regular file that descriptor fd is open on (standard input or
// output redirected from or to a file).
bool IsFileOfDescriptor(const std::string& name, int fd);
