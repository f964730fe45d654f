/*
 * Asks the operating system for the current directory and the executable's path, and tells
 * absolute paths from relative ones. Both directory functions return text ending in a separator,
 * so a file name can be appended as it is.
 */
#include "platform/Paths.h"

#include <climits>
#include <string>
#include <vector>

#ifdef _WIN32
#include <direct.h>
#include <windows.h>
#else
#include <unistd.h>
#endif

char PathSeparator()
{
#ifdef _WIN32
    return '\\';
#else
    return '/';
#endif
}

namespace {

std::string WithSeparator(std::string dir)
{
    // On Windows a final '/' counts as a separator too, so no '\' is added behind it.
    if (dir.empty() || (dir.back() != PathSeparator() && dir.back() != '/')) dir += PathSeparator();
    return dir;
}

}  // namespace

std::string CurrentDirectory()
{
    std::vector<char> buffer(4096);
    for (;;) {
#ifdef _WIN32
        if (_getcwd(buffer.data(), static_cast<int>(buffer.size()))) break;
#else
        if (::getcwd(buffer.data(), buffer.size())) break;
#endif
        // Every failure is retried with a doubled buffer, from 4096 bytes up to 2 MiB; after that
        // the relative "." stands in.
        if (buffer.size() > (1u << 20)) return WithSeparator(".");
        buffer.resize(buffer.size() * 2);
    }
    return WithSeparator(buffer.data());
}

std::string ExecutablePath()
{
#ifdef _WIN32
    std::vector<char> buffer(MAX_PATH);
    for (;;) {
        DWORD n = GetModuleFileNameA(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (n == 0) return std::string();
        if (n < buffer.size()) return std::string(buffer.data(), n);
        buffer.resize(buffer.size() * 2);
    }
#else
    std::vector<char> buffer(4096);
    for (;;) {
        ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (n < 0) return std::string();
        // readlink cuts a long path without an error, so a result that fills the buffer may be
        // incomplete and is read again.
        if (static_cast<std::size_t>(n) < buffer.size())
            return std::string(buffer.data(), static_cast<std::size_t>(n));
        buffer.resize(buffer.size() * 2);
    }
#endif
}

std::string ExecutableDirectory()
{
    std::string path = ExecutablePath();
    std::size_t cut = path.find_last_of(PathSeparator() == '\\' ? "\\/" : "/");
    // An empty path, from a failed lookup, ends up here too.
    if (cut == std::string::npos) return CurrentDirectory();
    return path.substr(0, cut + 1);
}

bool IsPosixAbsolutePath(const std::string& path)
{
    return !path.empty() && path[0] == '/';
}

bool IsWindowsAbsolutePath(const std::string& path)
{
    if (path.empty()) return false;
    // UNC and device paths begin with two separators, so this test covers them.
    if (path[0] == '\\' || path[0] == '/') return true;
    const char drive = path[0];
    return path.size() >= 2 && path[1] == ':' &&
           ((drive >= 'A' && drive <= 'Z') || (drive >= 'a' && drive <= 'z'));
}

bool IsAbsolutePath(const std::string& path)
{
#ifdef _WIN32
    return IsWindowsAbsolutePath(path);
#else
    return IsPosixAbsolutePath(path);
#endif
}
