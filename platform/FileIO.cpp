/*
 * Reads whole files into strings and writes text to standard output or to a named file. For a
 * named file the writer normally fills a temporary file in the target's folder, and Close flushes
 * it and renames it over the target, so a failure before that leaves the old content in place.
 * Where no temporary file can be used, the target itself is opened and written. Failures travel as
 * errno values until InOutError turns them into exceptions; TryReadWholeFile returns false
 * instead.
 */
#include "platform/FileIO.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>

#ifdef _WIN32
#include <io.h>
#include <windows.h>
#else
#include <unistd.h>
#endif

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
    // Devices and pipes count as existing too, since only directories are ruled out. stat follows
    // links, so a dangling link gives false.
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
    // On POSIX systems opening a directory for reading can succeed and fail only at the first
    // read, so the type is checked on the open stream.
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
    // The size serves only to reserve memory. The loop below reads until fread returns 0, so a
    // pipe or a file that grows meanwhile is still read to its end.
    if (::fstat(fileno(f), &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0)
        text.reserve(static_cast<std::size_t>(st.st_size));
    char buffer[1 << 16];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) text.append(buffer, n);
    // fread returns 0 both at the end and on an error; ferror tells the two apart.
    if (std::ferror(f)) {
        err = errno ? errno : EIO;
        return false;
    }
    return true;
}

}  // namespace

// On false, text is unchanged if the file could not be opened, but holds the part read so far if
// reading failed.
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
    // An empty name would make TTextWriter write to standard output, so it is refused here first.
    if (fileName.empty()) throw InOutError(ENOENT);
    TTextWriter writer(fileName);
    writer.Write(text);
    // Close has to be called explicitly: it moves the temporary file into place and reports late
    // errors, whereas the destructor would discard that file.
    writer.Close();
}

namespace {

#ifdef _WIN32
std::wstring Wide(const std::string& text)
{
    int n = MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, nullptr, 0);
    if (n <= 0) return std::wstring();
    std::wstring out(static_cast<std::size_t>(n), L'\0');
    MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, out.data(), n);
    // With length -1 the count includes the terminating zero: "abc" gives n = 4, and the result is
    // cut to 3 characters.
    out.resize(static_cast<std::size_t>(n - 1));
    return out;
}
#endif

// Opens a new temporary file beside target for writing in place of it; nullptr when none can
// be made there or the target is no regular file (a device, a pipe), which is then written
// itself. target becomes the file a symlink leads to.
std::FILE* OpenTemporaryBeside(std::string& target, std::string& tempName)
{
#ifdef _WIN32
    DWORD attributes = GetFileAttributesA(target.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) return nullptr;
    if (attributes == INVALID_FILE_ATTRIBUTES && GetLastError() != ERROR_FILE_NOT_FOUND) return nullptr;
    if (target.compare(0, 4, "\\\\.\\") == 0) return nullptr;  // a device path
    // NUL, CON and the like have no folder to hold a temporary file.
    HANDLE existing = CreateFileA(target.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                  nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (existing != INVALID_HANDLE_VALUE) {
        DWORD type = GetFileType(existing);
        CloseHandle(existing);
        if (type != FILE_TYPE_DISK) return nullptr;
    }
    static unsigned counter = 0;
    std::size_t cut = target.find_last_of("\\/:");
    std::string dir = cut == std::string::npos ? std::string() : target.substr(0, cut + 1);
    std::string base = cut == std::string::npos ? target : target.substr(cut + 1);
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = dir + "." + base + "." + std::to_string(GetCurrentProcessId()) + "-" +
                           std::to_string(++counter) + ".tmp";
        // Exclusive creation fails on a name that is already taken instead of opening that file;
        // the counter then gives the next attempt a new name.
        int fd = _open(name.c_str(), _O_CREAT | _O_EXCL | _O_WRONLY | _O_BINARY, _S_IREAD | _S_IWRITE);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            return nullptr;
        }
        std::FILE* f = _fdopen(fd, "wb");
        if (!f) {
            _close(fd);
            _unlink(name.c_str());
            return nullptr;
        }
        tempName = name;
        return f;
    }
    return nullptr;
#else
    struct stat st {};
    if (::lstat(target.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
        // Replace the file the link leads to, not the link.
        char* resolved = ::realpath(target.c_str(), nullptr);
        if (!resolved) return nullptr;  // a dangling link or a loop: written as it is
        // target is the writer's FTarget, so the resolved path decides both the temporary file's
        // folder and the name that Close renames to.
        target = resolved;
        std::free(resolved);
    }
    mode_t mode;
    if (::stat(target.c_str(), &st) == 0) {
        // A file the user may not write stays refused, as opening it would be.
        if (!S_ISREG(st.st_mode) || ::access(target.c_str(), W_OK) != 0) return nullptr;
        mode = st.st_mode & 07777;  // the new file keeps the old one's permissions
    } else {
        if (errno != ENOENT) return nullptr;
        mode_t mask = ::umask(0);
        ::umask(mask);
        // These are the permissions a plainly opened new file would get: a mask of 022 turns 0666
        // into 0644.
        mode = 0666 & ~mask;
    }
    std::size_t cut = target.find_last_of('/');
    std::string dir = cut == std::string::npos ? std::string() : target.substr(0, cut + 1);
    std::string base = cut == std::string::npos ? target : target.substr(cut + 1);
    // Target "a/b.txt" gives the pattern "a/.b.txt.XXXXXX", whose X's mkostemp replaces. Staying
    // in the target's folder lets the rename work within one directory, as it cannot cross file
    // systems.
    std::string name = dir + "." + base + ".XXXXXX";
    int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) return nullptr;
    // mkostemp creates the file for its owner alone, so the wanted mode is set explicitly. If that
    // or fdopen fails, the temporary file is dropped and the caller falls back to writing the
    // target directly.
    std::FILE* f = ::fchmod(fd, mode) == 0 ? ::fdopen(fd, "wb") : nullptr;
    if (!f) {
        ::close(fd);
        ::unlink(name.c_str());
        return nullptr;
    }
    tempName = name;
    return f;
#endif
}

void RemoveFile(const std::string& name)
{
#ifdef _WIN32
    _unlink(name.c_str());
#else
    ::unlink(name.c_str());
#endif
}

// Puts the finished temporary file in the place of target; false with errno set on failure.
bool ReplaceWith(const std::string& tempName, const std::string& target)
{
#ifdef _WIN32
    if (MoveFileExW(Wide(tempName).c_str(), Wide(target).c_str(), MOVEFILE_REPLACE_EXISTING)) return true;
    DWORD code = GetLastError();
    // The Windows code is translated to errno so that Close can handle a failed move the same way
    // on each platform.
    errno = code == ERROR_ACCESS_DENIED    ? EACCES
            : code == ERROR_PATH_NOT_FOUND ? ENOENT
            : code == ERROR_DISK_FULL      ? ENOSPC
                                           : EIO;
    return false;
#else
    return std::rename(tempName.c_str(), target.c_str()) == 0;
#endif
}

}  // namespace

TTextWriter::TTextWriter(const std::string& fileName)
{
    if (fileName.empty()) {
        FFile = stdout;
        // Standard output belongs to the process: Close flushes it but does not close it, and the
        // destructor leaves it alone.
        FOwned = false;
        return;
    }
    FTarget = fileName;
    FFile = OpenTemporaryBeside(FTarget, FTempName);
    if (!FFile) {
        // An empty FTempName tells Close and the destructor that there is nothing to rename or
        // remove. In this mode opening truncates the target at once, so an interrupted write
        // leaves it incomplete.
        FTempName.clear();
        errno = 0;
        FFile = std::fopen(fileName.c_str(), "wb");
        if (!FFile) throw InOutError(errno ? errno : EIO);
    }
    FOwned = true;
}

TTextWriter::~TTextWriter()
{
    // FFile is still set here only when Close was never called, for example after a failed Write.
    // The unfinished temporary file is then removed and the target keeps its old content.
    if (FOwned && FFile) {
        std::fclose(FFile);
        if (!FTempName.empty()) RemoveFile(FTempName);
    }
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
    // Clearing the member first makes a second Close do nothing and keeps the destructor from
    // closing the stream again if this call throws.
    FFile = nullptr;
    errno = 0;
    if (FOwned) {
        bool failed = std::fflush(f) != 0 || std::ferror(f);
        int err = errno;
#ifndef _WIN32
        // The content reaches the disk before the name moves over to it.
        if (!failed && !FTempName.empty() && ::fsync(fileno(f)) != 0 && errno != EINVAL) {
            failed = true;
            err = errno;
        }
#endif
        // The stream is closed even after an earlier failure, but the first error code is the one
        // kept. The rename comes last, once flushing, syncing and closing have succeeded.
        if (std::fclose(f) != 0 && !failed) {
            failed = true;
            err = errno;
        }
        if (!failed && !FTempName.empty() && !ReplaceWith(FTempName, FTarget)) {
            failed = true;
            err = errno;
        }
        if (failed && !FTempName.empty()) RemoveFile(FTempName);
        if (failed) throw InOutError(err ? err : EIO);
    } else if (std::fflush(f) != 0 || std::ferror(f)) {
        throw InOutError(errno ? errno : EIO);
    }
}

void WriteStandardOutputLine(const std::string& text)
{
    errno = 0;
    std::string line = text + "\r\n";
    // Flushing at once makes an output failure show up in this call rather than at a later write
    // or at exit.
    if (std::fwrite(line.data(), 1, line.size(), stdout) != line.size() || std::fflush(stdout) != 0)
        throw InOutError(errno ? errno : EIO);
}
