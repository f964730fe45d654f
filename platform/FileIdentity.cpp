/*
 * Tells whether names, or a name and an open descriptor, lead to one file by asking the file
 * system for identities instead of comparing spellings. Windows and the other systems each have
 * their own half with the same functions. For outputs, PlaceOf first turns each name into a place,
 * which also works for a file not made yet, and SameOutputFile compares the two places. In the
 * comparisons a failed lookup counts as no match. Nothing is kept between calls, so an answer
 * holds only for the moment it was asked.
 */
#include "platform/FileIdentity.h"

#include <cerrno>

#ifdef _WIN32
#include <io.h>
#include <windows.h>
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

#ifdef _WIN32
namespace {

bool FileIndex(const std::string& name, BY_HANDLE_FILE_INFORMATION& info)
{
    // No access rights are needed to read the identity; directories need backup semantics.
    HANDLE h = CreateFileA(name.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    bool ok = GetFileInformationByHandle(h, &info) != 0;
    CloseHandle(h);
    return ok;
}

}  // namespace

bool SameFile(const std::string& a, const std::string& b)
{
    if (a.empty() || b.empty()) return false;
    BY_HANDLE_FILE_INFORMATION x{}, y{};
    if (!FileIndex(a, x) || !FileIndex(b, y)) return false;
    // A file index is unique only within its volume, so the serial number has to match as well.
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
    if (::stat(path.c_str(), &st) == 0) return S_ISDIR(st.st_mode) ? "is a directory" : "";
    // errno still comes from the stat above, so no other call may come between. A link to a
    // missing file gives ENOENT and ends in the empty answer below.
    if (errno == ELOOP) return "leads into a loop of symbolic links";
    if (errno == EACCES) return "lies behind a folder that cannot be searched";
    return "";
}
#endif

#ifdef _WIN32
std::string FileBehindLinks(const std::string& name)
{
    return name;
}

namespace {

// Where a name is written: the file index of a disk file that exists, else the full path in
// lower case (names differ in case only on Windows' file systems).
struct TOutputPlace {
    BY_HANDLE_FILE_INFORMATION Index{};
    // Empty when the file exists; only then does Index hold anything.
    std::string FullPath;
};

bool PlaceOf(const std::string& name, TOutputPlace& place)
{
    if (name.empty()) return false;
    DWORD attributes = GetFileAttributesA(name.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES) {
        if (attributes & FILE_ATTRIBUTE_DIRECTORY) return false;
        HANDLE h = CreateFileA(name.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                               nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
        if (h == INVALID_HANDLE_VALUE) return false;
        bool ok = GetFileType(h) == FILE_TYPE_DISK && GetFileInformationByHandle(h, &place.Index) != 0;
        CloseHandle(h);
        return ok;
    }
    // Only a missing file in an existing folder goes on; a missing folder gives a different error
    // and the name has no place.
    if (GetLastError() != ERROR_FILE_NOT_FOUND) return false;
    char full[MAX_PATH * 4];
    DWORD n = GetFullPathNameA(name.c_str(), sizeof full, full, nullptr);
    // When the buffer is too small the call returns the size it needs, so such an n must not be
    // used as a length.
    if (n == 0 || n >= sizeof full) return false;
    CharLowerBuffA(full, n);
    place.FullPath.assign(full, n);
    return true;
}

bool SameIndex(const BY_HANDLE_FILE_INFORMATION& x, const BY_HANDLE_FILE_INFORMATION& y)
{
    return x.dwVolumeSerialNumber == y.dwVolumeSerialNumber && x.nFileIndexHigh == y.nFileIndexHigh &&
           x.nFileIndexLow == y.nFileIndexLow;
}

}  // namespace

bool SameOutputFile(const std::string& a, const std::string& b)
{
    TOutputPlace x, y;
    if (!PlaceOf(a, x) || !PlaceOf(b, y)) return false;
    // One file exists and the other does not, so they cannot be the same.
    if (x.FullPath.empty() != y.FullPath.empty()) return false;
    return x.FullPath.empty() ? SameIndex(x.Index, y.Index) : x.FullPath == y.FullPath;
}

bool IsFileOfDescriptor(const std::string& name, int fd)
{
    intptr_t handle = _get_osfhandle(fd);
    if (handle == -1 || GetFileType(reinterpret_cast<HANDLE>(handle)) != FILE_TYPE_DISK) return false;
    BY_HANDLE_FILE_INFORMATION x{}, y{};
    return GetFileInformationByHandle(reinterpret_cast<HANDLE>(handle), &x) != 0 && FileIndex(name, y) &&
           SameIndex(x, y);
}
#else
std::string FileBehindLinks(const std::string& name)
{
    std::string current = name;
    for (int hop = 0; hop < 40; ++hop) {  // the kernel's own limit on a chain of links
        struct stat st {};
        if (::lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return current;
        char buffer[4096];
        const ssize_t n = ::readlink(current.c_str(), buffer, sizeof buffer);
        // readlink cuts a long target without an error, so a full buffer may hold only part of it;
        // the link's own name is returned instead.
        if (n <= 0 || static_cast<std::size_t>(n) >= sizeof buffer) return current;
        const std::string to(buffer, static_cast<std::size_t>(n));
        const std::size_t cut = current.find_last_of('/');
        // A relative target counts from the folder of the link: "out/a" holding "b/c" gives
        // "out/b/c", while a target of "/b" replaces the whole name.
        current = to[0] == '/' || cut == std::string::npos ? to : current.substr(0, cut + 1) + to;
    }
    return current;
}

namespace {

// Where a name is written: the device and inode of a regular file that exists, else the
// folder's device and inode and the name in it.
struct TOutputPlace {
    dev_t Device = 0;
    ino_t Inode = 0;
    std::string NameInFolder;  // "" for a file that exists
};

bool PlaceOf(const std::string& name, TOutputPlace& place)
{
    if (name.empty()) return false;
    struct stat st {};
    if (::stat(name.c_str(), &st) == 0) {
        if (!S_ISREG(st.st_mode)) return false;
        place = {st.st_dev, st.st_ino, ""};
        return true;
    }
    // ENOENT also covers a missing folder, which the stat of the folder below then refuses.
    if (errno != ENOENT) return false;
    const std::string file = FileBehindLinks(name);
    const std::size_t cut = file.find_last_of('/');
    // The slash stays on, so a file in the root gets "/" and not an empty folder. "new.txt" gives
    // "." and "./new.txt" gives "./", which have the same inode and so compare equal.
    const std::string folder = cut == std::string::npos ? "." : file.substr(0, cut + 1);
    const std::string base = cut == std::string::npos ? file : file.substr(cut + 1);
    if (base.empty() || ::stat(folder.c_str(), &st) != 0) return false;
    // The second stat has overwritten st, which now describes the folder.
    place = {st.st_dev, st.st_ino, base};
    return true;
}

}  // namespace

bool SameOutputFile(const std::string& a, const std::string& b)
{
    TOutputPlace x, y;
    // An existing file never matches one yet to be made: its NameInFolder is empty, while PlaceOf
    // refuses an empty base for a new one.
    return PlaceOf(a, x) && PlaceOf(b, y) && x.Device == y.Device && x.Inode == y.Inode &&
           x.NameInFolder == y.NameInFolder;
}

bool IsFileOfDescriptor(const std::string& name, int fd)
{
    struct stat x {
    }, y{};
    // Checking the descriptor's type is enough, since an equal device and inode make the named
    // file the same regular file.
    return !name.empty() && ::fstat(fd, &x) == 0 && S_ISREG(x.st_mode) && ::stat(name.c_str(), &y) == 0 &&
           x.st_dev == y.st_dev && x.st_ino == y.st_ino;
}
#endif
