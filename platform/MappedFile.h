#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

// A regular file's bytes mapped read-only into memory. A large structure file read this way is
// never copied: its lines point into the mapping, which costs no fresh memory to fill.
//
// The text is the file's own as long as the mapping lasts, so a file changed in the meantime
// changes it: Changed() tells, and a file cut short (or a part that cannot be read) ends the
// program with a message naming the file when the lost part is read, not with a bare crash.
class TMappedFile {
public:
    // The mapped file, or nullptr where it cannot be mapped (not a regular file, empty, no
    // permission, a platform without mapping): the caller then reads it the ordinary way,
    // which also reports any error.
    static std::shared_ptr<const TMappedFile> Open(const std::string& fileName);

    TMappedFile(const TMappedFile&) = delete;
    TMappedFile& operator=(const TMappedFile&) = delete;
    ~TMappedFile();

    std::string_view Text() const { return std::string_view(FData, FSize); }
    const std::string& FileName() const { return FFileName; }
    // True when the file's size or time of change is no longer what it was when mapped.
    bool Changed() const;

private:
    TMappedFile(const char* data, std::size_t size, std::string fileName)
        : FData(data), FSize(size), FFileName(std::move(fileName))
    {
    }
    const char* FData;
    std::size_t FSize;
    std::string FFileName;
    // The file mapped, found again by its name (no descriptor is kept: a run may map thousands).
    unsigned long long FDevice = 0;
    unsigned long long FInode = 0;
    long long FChangedSeconds = 0;
    long FChangedNanoseconds = 0;
    int FSlot = -1;  // where the bus-error handler finds it
};
