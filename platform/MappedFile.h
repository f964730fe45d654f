#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

// A regular file's bytes mapped read-only into memory. A large structure file read this way is
// never copied: its lines point into the mapping, which costs no fresh memory to fill.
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

private:
    TMappedFile(const char* data, std::size_t size) : FData(data), FSize(size) {}
    const char* FData;
    std::size_t FSize;
};
