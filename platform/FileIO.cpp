#include "platform/FileIO.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#ifdef _WIN32
#include <io.h>
#include <windows.h>
#else
#include <unistd.h>
#endif

#include "platform/Exception.h"
#include "platform/FileIdentity.h"
#include "platform/TemporaryFiles.h"

EInOutError InOutError(int errnoValue)
{
    const char* cause = nullptr;
    switch (errnoValue) {
        case ENOENT:
        case ENOTDIR:
            cause = "File not found";
            break;
        case EACCES:
        case EPERM:
            cause = "File access denied";
            break;
        case EISDIR:
            cause = "Is a directory";
            break;
        case EROFS:
            cause = "Read-only file system";
            break;
        case ENOSPC:
            cause = "Disk full";
            break;
#ifdef EDQUOT
        case EDQUOT:
            cause = "Disk quota exceeded";
            break;
#endif
        case EMFILE:
        case ENFILE:
            cause = "Too many open files";
            break;
        case ENAMETOOLONG:
        case EINVAL:
            cause = "Invalid filename";
            break;
#ifdef ELOOP
        case ELOOP:
            cause = "Too many levels of symbolic links";
            break;
#endif
        case EBADF:
            cause = "Bad file descriptor";
            break;
        case EIO:
            cause = "Input/output error";
            break;
        case EXDEV:
            cause = "Invalid cross-device link";
            break;
        case EPIPE:
            cause = "Broken pipe";
            break;
        case EFBIG:
            cause = "File too large";
            break;
        case ENOMEM:
            cause = "Out of memory";
            break;
        case EBUSY:
            cause = "Device or resource busy";
            break;
        case ENXIO:
            cause = "No such device or address";
            break;
        default:
            break;
    }
    if (cause) return EInOutError(cause, errnoValue);
    // The system's own words for the rarer causes.
    const char* text = errnoValue > 0 ? std::strerror(errnoValue) : nullptr;
    if (text && *text) return EInOutError(text, errnoValue);
    return EInOutError("I/O error " + std::to_string(errnoValue), errnoValue);
}

void SeekFile(std::FILE* file, std::uint64_t offset)
{
#ifdef _WIN32
    const int failed = _fseeki64(file, static_cast<__int64>(offset), SEEK_SET);
#else
    const int failed = fseeko(file, static_cast<off_t>(offset), SEEK_SET);
#endif
    if (failed) throw InOutError(errno);
}

std::FILE* OpenScratchFile()
{
#ifdef _WIN32
    wchar_t folder[MAX_PATH + 1];
    wchar_t name[MAX_PATH + 1];
    const DWORD length = GetTempPathW(MAX_PATH + 1, folder);
    if (length == 0 || length > MAX_PATH || GetTempFileNameW(folder, L"cmk", 0, name) == 0) {
        errno = EACCES;
        return nullptr;
    }
    // "D": deleted when closed, also when the process ends without closing it.
    std::FILE* file = _wfopen(name, L"w+bD");
    if (!file) DeleteFileW(name);
    return file;
#else
    // In TMPDIR when it is set, as other tools' scratch files are (std::tmpfile ignores it).
    const char* folder = std::getenv("TMPDIR");
    std::string name = std::string(folder && *folder ? folder : "/tmp") + "/colmark-XXXXXX";
    const int fd = ::mkstemp(name.data());
    if (fd < 0) return nullptr;
    ::unlink(name.c_str());
    std::FILE* file = ::fdopen(fd, "w+b");
    if (!file) {
        const int error = errno;
        ::close(fd);
        errno = error;
    }
    return file;
#endif
}

std::string ChangedWhileRead(const std::string& fileName, const std::string& how)
{
    return "'" + fileName + "' changed while colmark read it: " + how;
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

// The failure to make a temporary file: for a file that exists, the reason it is left alone
// rather than written over in place, where a failure or a kill part way would leave it cut
// short; for a new file, the cause alone, as opening it would give.
EInOutError NoTemporaryFile(int err, bool existing)
{
    if (err == 0) err = EIO;
    if (!existing) return InOutError(err);
    return EInOutError("no temporary file can be made beside it to replace it safely (" +
                           InOutError(err).Message() + "); it is left as it was",
                       err);
}

// Opens a new temporary file beside target, to be renamed over it at Close, and notes it for
// removal on an interrupt. nullptr for a target that is no regular file (a device, a pipe, a
// folder), which is then opened itself. Target becomes the file symlinks lead to. Raises when
// the target may not be written or no temporary file can be made.
std::FILE* OpenTemporaryBeside(std::string& target, std::string& tempName)
{
#ifdef _WIN32
    DWORD attributes = GetFileAttributesA(target.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) return nullptr;
    if (attributes == INVALID_FILE_ATTRIBUTES && GetLastError() != ERROR_FILE_NOT_FOUND &&
        GetLastError() != ERROR_PATH_NOT_FOUND)
        return nullptr;
    if (target.compare(0, 4, "\\\\.\\") == 0) return nullptr;  // a device path
    // NUL, CON and the like have no folder to hold a temporary file.
    HANDLE existing = CreateFileA(target.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                  nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (existing != INVALID_HANDLE_VALUE) {
        DWORD type = GetFileType(existing);
        CloseHandle(existing);
        if (type != FILE_TYPE_DISK) return nullptr;
    }
    const bool exists = attributes != INVALID_FILE_ATTRIBUTES;
    static unsigned counter = 0;
    std::size_t cut = target.find_last_of("\\/:");
    std::string dir = cut == std::string::npos ? std::string() : target.substr(0, cut + 1);
    std::string base = cut == std::string::npos ? target : target.substr(cut + 1);
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = dir + "." + base + "." + std::to_string(GetCurrentProcessId()) + "-" +
                           std::to_string(++counter) + ".tmp";
        int fd = _open(name.c_str(), _O_CREAT | _O_EXCL | _O_WRONLY | _O_BINARY, _S_IREAD | _S_IWRITE);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            throw NoTemporaryFile(errno, exists);
        }
        std::FILE* f = _fdopen(fd, "wb");
        if (!f) {
            int err = errno;
            _close(fd);
            _unlink(name.c_str());
            throw NoTemporaryFile(err, exists);
        }
        NoteTemporaryFile(name);
        tempName = name;
        return f;
    }
    throw NoTemporaryFile(EEXIST, exists);
#else
    struct stat st {};
    mode_t mode;
    bool exists = false;
    if (::stat(target.c_str(), &st) == 0) {
        if (!S_ISREG(st.st_mode)) return nullptr;
        // A file the user may not write stays refused, as opening it would be.
        if (::access(target.c_str(), W_OK) != 0) throw InOutError(errno);
        mode = st.st_mode & 07777;  // the new file keeps the old one's permissions
        exists = true;
    } else {
        if (errno != ENOENT) throw InOutError(errno);  // a loop of links, a folder not searchable
        mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    // Replace the file a link leads to, not the link; a link to no file yet makes that file.
    target = FileBehindLinks(target);
    std::size_t cut = target.find_last_of('/');
    std::string dir = cut == std::string::npos ? std::string() : target.substr(0, cut + 1);
    std::string base = cut == std::string::npos ? target : target.substr(cut + 1);
    std::string name = dir + "." + base + ".XXXXXX";
    TInterruptsDeferred deferred;
    int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) throw NoTemporaryFile(errno, exists);
    std::FILE* f = ::fchmod(fd, mode) == 0 ? ::fdopen(fd, "wb") : nullptr;
    if (!f) {
        int err = errno;
        ::close(fd);
        ::unlink(name.c_str());
        throw NoTemporaryFile(err, exists);
    }
    NoteTemporaryFile(name);  // a full table only costs the removal on an interrupt
    tempName = name;
    return f;
#endif
}

void RemoveTemporaryFile(const std::string& name)
{
    TInterruptsDeferred deferred;
#ifdef _WIN32
    _unlink(name.c_str());
#else
    ::unlink(name.c_str());
#endif
    ForgetTemporaryFile(name);
}

// Puts the finished temporary file in the place of target; false with errno set on failure.
bool ReplaceWith(const std::string& tempName, const std::string& target)
{
    TInterruptsDeferred deferred;
#ifdef _WIN32
    if (MoveFileExW(Wide(tempName).c_str(), Wide(target).c_str(), MOVEFILE_REPLACE_EXISTING)) {
        ForgetTemporaryFile(tempName);
        return true;
    }
    DWORD code = GetLastError();
    errno = code == ERROR_ACCESS_DENIED    ? EACCES
            : code == ERROR_PATH_NOT_FOUND ? ENOENT
            : code == ERROR_DISK_FULL      ? ENOSPC
                                           : EIO;
    return false;
#else
    if (std::rename(tempName.c_str(), target.c_str()) != 0) return false;
    ForgetTemporaryFile(tempName);
    return true;
#endif
}

}  // namespace

TTextWriter::TTextWriter(const std::string& fileName)
{
    if (fileName.empty()) {
        FFile = stdout;
        FOwned = false;
        return;
    }
    FTarget = fileName;
    FFile = OpenTemporaryBeside(FTarget, FTempName);
    if (!FFile) {  // no regular file: a device or a pipe is written itself
        FTempName.clear();
        errno = 0;
        FFile = std::fopen(fileName.c_str(), "wb");
        if (!FFile) throw InOutError(errno ? errno : EIO);
    }
    FOwned = true;
}

TTextWriter::~TTextWriter()
{
    if (FOwned && FFile) {
        std::fclose(FFile);
        if (!FTempName.empty()) RemoveTemporaryFile(FTempName);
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
        if (std::fclose(f) != 0 && !failed) {
            failed = true;
            err = errno;
        }
        if (!failed && !FTempName.empty() && !ReplaceWith(FTempName, FTarget)) {
            failed = true;
            err = errno;
        }
        if (failed && !FTempName.empty()) RemoveTemporaryFile(FTempName);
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
