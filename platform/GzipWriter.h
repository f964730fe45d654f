#pragma once

#include <string>

#include "platform/FileIO.h"

// A gzip file written as it goes, through zlib, and put in place whole: the compressed bytes go
// to a TTextWriter (a temporary file renamed over the name by Close), so a run that fails or is
// killed leaves no partial file under the name. Every failure raises EInOutError.
class TGzipWriter {
public:
    explicit TGzipWriter(const std::string& fileName);
    ~TGzipWriter();
    TGzipWriter(const TGzipWriter&) = delete;
    TGzipWriter& operator=(const TGzipWriter&) = delete;

    void Write(const std::string& text);
    // Ends the gzip member written so far and starts the next: the text up to here can be told
    // from the rest without decompressing it (a header kept once when files are joined).
    void EndMember();
    // Ends the gzip stream and puts the file in place.
    void Close();

private:
    void Deflate(bool finish);

    TTextWriter FFile;
    std::string FPending;  // text not yet compressed
    void* FStream = nullptr;
};
