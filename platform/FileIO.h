#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

// The file error for an errno value, its cause in words: "File not found", "File access
// denied", "Is a directory", "Disk full", "Too many open files", "Invalid filename", "Too many
// levels of symbolic links", "Broken pipe", ...; the system's text for rarer codes.
class EInOutError;
EInOutError InOutError(int errnoValue);

bool FileExists(const std::string& fileName);
// Why a file read more than once, or read in place, cannot be trusted any more:
// "'<file>' changed while colmark read it: <how>".
std::string ChangedWhileRead(const std::string& fileName, const std::string& how);

// Moves an open file to a byte offset (beyond 2 GiB on Windows too); raises EInOutError.
void SeekFile(std::FILE* file, std::uint64_t offset);

// An unnamed scratch file opened for update, gone when closed; nullptr with errno set on failure.
// In the user's temporary folder: TMPDIR (else /tmp), on Windows the folder GetTempPath names
// (std::tmpfile writes to the drive's root there, and ignores TMPDIR elsewhere).
std::FILE* OpenScratchFile();

// The whole content of a file; false when it cannot be opened or read.
bool TryReadWholeFile(const std::string& fileName, std::string& text);
// The whole content of a file; raises EInOutError when it cannot be opened or read.
std::string ReadWholeFile(const std::string& fileName);
// Creates or truncates the file and writes the text; raises EInOutError on any failure.
void WriteWholeFile(const std::string& fileName, const std::string& text);

// A text file being written line by line with CR LF line ends, or standard output for an
// empty file name. Every write is checked; a failure raises EInOutError.
// A named regular file (new or existing; through a symlink, the file it leads to) is written
// to a temporary file in the same folder and renamed over the name only by a successful
// Close, so a failed or abandoned write leaves the previous file as it was and no temporary
// file behind (nor does an interrupt, once RemoveTemporaryFilesOnInterrupt is set up). A file
// is never written over in place: where no temporary file can be made (a folder that cannot
// be written, no free inodes or descriptors) the constructor raises and the file stays as it
// was; a new file is then not made either. Only what is no regular file (a device, a pipe)
// is opened itself.
class TTextWriter {
public:
    explicit TTextWriter(const std::string& fileName);
    ~TTextWriter();
    TTextWriter(const TTextWriter&) = delete;
    TTextWriter& operator=(const TTextWriter&) = delete;

    void WriteLine(const std::string& text);
    void Write(const std::string& text);
    // Flushes and closes; raises when anything written could not be stored.
    void Close();

private:
    std::FILE* FFile = nullptr;
    bool FOwned = false;
    std::string FTarget;    // the file the temporary one replaces at Close
    std::string FTempName;  // "" when the file itself is written
};

// Writes to standard output and checks the write (the "error in" lines, the empty line).
void WriteStandardOutputLine(const std::string& text);
