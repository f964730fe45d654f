#pragma once

#include <string>

#ifndef _WIN32
#include <signal.h>
#endif

// The temporary files this process is writing in place of its outputs, kept in a fixed table
// that a signal handler can walk (it may neither allocate nor lock), so that an interrupted
// run leaves none of them behind.

// Notes a temporary file; false when the table is full or the name too long for it, and the
// file is then not removed on an interrupt.
bool NoteTemporaryFile(const std::string& name);
// Takes a temporary file off the table once it was renamed into place or removed.
void ForgetTemporaryFile(const std::string& name);

// SIGINT, SIGTERM and SIGHUP (each unless it is ignored when this is called, as under nohup)
// remove every noted temporary file and then end the process by the same signal with its
// default action, so the exit status still shows the signal. Nothing on Windows.
void RemoveTemporaryFilesOnInterrupt();

// Holds those signals off while it lives, so that making a temporary file and noting it (or
// renaming it and forgetting it) is one step for a handler. Nothing on Windows.
class TInterruptsDeferred {
public:
    TInterruptsDeferred();
    ~TInterruptsDeferred();
    TInterruptsDeferred(const TInterruptsDeferred&) = delete;
    TInterruptsDeferred& operator=(const TInterruptsDeferred&) = delete;

#ifndef _WIN32
private:
    sigset_t FSaved;  // the signal mask before
#endif
};
