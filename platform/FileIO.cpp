#include "platform/FileIO.h"

#include <sys/stat.h>

#include <cerrno>

#include "platform/Exception.h"

EInOutError InOutError(int errnoValue)
{
    switch (errnoValue) {
        case ENOENT:
        case ENOTDIR:
            return EInOutError("File not found", errnoValue);
        case EACCES:
        case EPERM:
        case EISDIR:
        case EROFS:
            return EInOutError("File access denied", errnoValue);
        case ENOSPC:
            return EInOutError("Disk full", errnoValue);
        case EMFILE:
        case ENFILE:
            return EInOutError("Too many open files", errnoValue);
        case ENAMETOOLONG:
        case EINVAL:
            return EInOutError("Invalid filename", errnoValue);
        default:
            return EInOutError("I/O error " + std::to_string(errnoValue), errnoValue);
    }
}

bool FileExists(const std::string& fileName)
{
    struct stat st {};
    return !fileName.empty() && ::stat(fileName.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

namespace {

// Opens for reading; a directory is refused the way an unreadable file is.
std::FILE* OpenForReading(const std::string& fileName, int& err)
{
    std::FILE* f = std::fopen(fileName.c_str(), "rb");
    if (!f) {
        err = errno;
        return nullptr;
    }
    struct stat st {};
    if (::fstat(fileno(f), &st) == 0 && S_ISDIR(st.st_mode)) {
        std::fclose(f);
        err = EISDIR;
        return nullptr;
    }
    return f;
}

bool ReadAll(std::FILE* f, std::string& text, int& err)
{
    text.clear();
    struct stat st {};
    if (::fstat(fileno(f), &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0)
        text.reserve(static_cast<std::size_t>(st.st_size));
    char buffer[1 << 16];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) text.append(buffer, n);
    if (std::ferror(f)) {
        err = errno ? errno : EIO;
        return false;
    }
    return true;
}

}  // namespace

bool TryReadWholeFile(const std::string& fileName, std::string& text)
{
    int err = 0;
    std::FILE* f = OpenForReading(fileName, err);
    if (!f) return false;
    bool ok = ReadAll(f, text, err);
    std::fclose(f);
    return ok;
}

std::string ReadWholeFile(const std::string& fileName)
{
    int err = 0;
    std::FILE* f = OpenForReading(fileName, err);
    if (!f) throw InOutError(err);
    std::string text;
    bool ok = ReadAll(f, text, err);
    std::fclose(f);
    if (!ok) throw InOutError(err);
    return text;
}

void WriteWholeFile(const std::string& fileName, const std::string& text)
{
    if (fileName.empty()) throw InOutError(ENOENT);
    TTextWriter writer(fileName);
    writer.Write(text);
    writer.Close();
}

TTextWriter::TTextWriter(const std::string& fileName)
{
    if (fileName.empty()) {
        FFile = stdout;
        FOwned = false;
        return;
    }
    errno = 0;
    FFile = std::fopen(fileName.c_str(), "wb");
    if (!FFile) throw InOutError(errno ? errno : EIO);
    FOwned = true;
}

TTextWriter::~TTextWriter()
{
    if (FOwned && FFile) std::fclose(FFile);
}

void TTextWriter::Write(const std::string& text)
{
    if (!FFile) throw InOutError(EBADF);
    errno = 0;
    if (!text.empty() && std::fwrite(text.data(), 1, text.size(), FFile) != text.size())
        throw InOutError(errno ? errno : EIO);
}

void TTextWriter::WriteLine(const std::string& text)
{
    Write(text);
    Write("\r\n");
}

void TTextWriter::Close()
{
    if (!FFile) return;
    std::FILE* f = FFile;
    FFile = nullptr;
    errno = 0;
    if (FOwned) {
        bool failed = std::fflush(f) != 0 || std::ferror(f);
        int err = errno;
        if (std::fclose(f) != 0 && !failed) {
            failed = true;
            err = errno;
        }
        if (failed) throw InOutError(err ? err : EIO);
    } else if (std::fflush(f) != 0 || std::ferror(f)) {
        throw InOutError(errno ? errno : EIO);
    }
}

void WriteStandardOutputLine(const std::string& text)
{
    errno = 0;
    std::string line = text + "\r\n";
    if (std::fwrite(line.data(), 1, line.size(), stdout) != line.size() || std::fflush(stdout) != 0)
        throw InOutError(errno ? errno : EIO);
}
