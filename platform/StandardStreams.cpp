/*
 * Prepares the standard streams at start-up: closed descriptors get the null device, Windows
 * streams turn binary and SIGPIPE gets a handler. WasClosed carries the first step's findings to
 * StandardStreamWasClosed, which answers false until that step has run.
 */
#include "platform/StandardStreams.h"

#include <fcntl.h>

#include <cerrno>
#include <cstdio>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>

#include <csignal>
#endif

namespace {

bool WasClosed[3] = {false, false, false};

#ifndef _WIN32
void IgnoreBrokenPipe(int) {}
#endif

}  // namespace

void OpenNullOnClosedStandardStreams()
{
    for (int fd = 0; fd <= 2; ++fd) {
#ifdef _WIN32
        if (_get_osfhandle(fd) != -1) continue;
        WasClosed[fd] = true;
        int null = _open("NUL", fd == 0 ? _O_RDONLY : _O_WRONLY);
        if (null >= 0 && null != fd) {
            _dup2(null, fd);
            _close(null);
        }
#else
        // Only EBADF means closed; other fcntl failures leave the descriptor alone.
        if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        // Set before the open, so the record holds even if that fails.
        WasClosed[fd] = true;
        // The lowest free number is taken, which is fd, as the lower ones are open by now.
        int null = ::open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
        if (null >= 0 && null != fd) {
            ::dup2(null, fd);
            ::close(null);
        }
#endif
    }
}

void UseBinaryStandardStreams()
{
#ifdef _WIN32
    _setmode(_fileno(stdin), _O_BINARY);
    _setmode(_fileno(stdout), _O_BINARY);
#endif
}

bool StandardStreamWasClosed(int fd)
{
    return fd >= 0 && fd <= 2 && WasClosed[fd];
}

void ReportBrokenPipesAsWriteErrors()
{
#ifndef _WIN32
    struct sigaction action {};
    action.sa_handler = IgnoreBrokenPipe;
    sigemptyset(&action.sa_mask);
    // Other interrupted calls restart where they can instead of failing with EINTR.
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGPIPE, &action, nullptr);
#endif
}
