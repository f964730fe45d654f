#pragma once

// The bytes of a file as its content means them: gzip data (found by its magic bytes, never by
// the file's name) is decompressed on the way, anything else is passed through unchanged.

#include <cstddef>
#include <cstdio>
#include <memory>
#include <string_view>

// True when head starts with the two magic bytes of gzip.
bool StartsWithGzipMagic(std::string_view head);

class TDecompressingReader {
public:
    // File stays open and owned by the caller (standard input works too).
    explicit TDecompressingReader(std::FILE* file);
    ~TDecompressingReader();
    TDecompressingReader(const TDecompressingReader&) = delete;
    TDecompressingReader& operator=(const TDecompressingReader&) = delete;

    // Up to size bytes of the content; 0 only at its end. A read failure raises the platform's
    // file error; gzip data that is damaged or cut short raises EInOutError "Damaged gzip data".
    std::size_t Read(char* buffer, std::size_t size);
    // Known after the first Read.
    bool Compressed() const { return FCompressed; }

private:
    std::size_t ReadRaw(char* buffer, std::size_t size);
    std::size_t Inflate(char* buffer, std::size_t size);

    struct TInflater;
    std::FILE* FFile;
    bool FStarted = false;
    bool FCompressed = false;
    bool FRawEnded = false;
    // Raw bytes read ahead: the first block (to look for the magic), then gzip input.
    std::unique_ptr<char[]> FIn;
    std::size_t FInStart = 0;
    std::size_t FInEnd = 0;
    std::unique_ptr<TInflater> FInflater;
};
