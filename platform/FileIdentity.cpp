/*
 * Answers questions about paths by asking the operating system instead of comparing text, with one
 * implementation for Windows and one for POSIX. SameFile looks up both names and compares the
 * identity the file system reports. PathProblem turns the outcome of a single lookup into a short
 * phrase, and stays empty when there is nothing to explain.
 */
#include "platform/FileIdentity.h"

#include <cerrno>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/stat.h>
#endif

#ifdef _WIN32
namespace {

bool FileIndex(const std::string& name, BY_HANDLE_FILE_INFORMATION& info)
{
    // No access rights are needed to read the identity; directories need backup semantics.
    HANDLE h = CreateFileA(name.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    // The outcome is kept so that the handle is closed whether or not the query succeeded.
    bool ok = GetFileInformationByHandle(h, &info) != 0;
    CloseHandle(h);
    return ok;
}

}  // namespace

bool SameFile(const std::string& a, const std::string& b)
{
    // An empty name matches nothing, not even another empty name.
    if (a.empty() || b.empty()) return false;
    BY_HANDLE_FILE_INFORMATION x{}, y{};
    if (!FileIndex(a, x) || !FileIndex(b, y)) return false;
    return x.dwVolumeSerialNumber == y.dwVolumeSerialNumber && x.nFileIndexHigh == y.nFileIndexHigh &&
           x.nFileIndexLow == y.nFileIndexLow;
}
#else
bool SameFile(const std::string& a, const std::string& b)
{
    if (a.empty() || b.empty()) return false;
    struct stat x {
    }, y{};
    if (::stat(a.c_str(), &x) != 0 || ::stat(b.c_str(), &y) != 0) return false;
    // Inode numbers are unique only within one device, so both fields must agree.
    return x.st_dev == y.st_dev && x.st_ino == y.st_ino;
}
#endif

#ifdef _WIN32
std::string PathProblem(const std::string& path)
{
    DWORD attributes = GetFileAttributesA(path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
        return "is a directory";
    if (attributes == INVALID_FILE_ATTRIBUTES && GetLastError() == ERROR_ACCESS_DENIED)
        return "lies behind a folder that cannot be searched";
    return "";
}
#else
std::string PathProblem(const std::string& path)
{
    if (path.empty()) return "";
    struct stat st {};
    // stat follows symbolic links, so a link to a directory is reported as a directory.
    if (::stat(path.c_str(), &st) == 0) return S_ISDIR(st.st_mode) ? "is a directory" : "";
    // errno still holds the reason stat failed; a name that does not exist falls through to the
    // empty answer.
    if (errno == ELOOP) return "leads into a loop of symbolic links";
    if (errno == EACCES) return "lies behind a folder that cannot be searched";
    return "";
}
#endif
