#include "platform/TemporaryFiles.h"

#include <atomic>
#include <csignal>
#include <cstring>

#ifndef _WIN32
#include <unistd.h>
#endif

namespace {

// A run writes at most a few outputs at a time; the limit of a path on Linux.
constexpr std::size_t SlotCount = 16;
constexpr std::size_t NameLimit = 4096;

struct TSlot {
    volatile std::sig_atomic_t Used = 0;
    char Name[NameLimit] = {};
};

TSlot Slots[SlotCount];

#ifndef _WIN32
const int Interrupts[] = {SIGINT, SIGTERM, SIGHUP};

sigset_t InterruptSet()
{
    sigset_t set;
    sigemptyset(&set);
    for (int sig : Interrupts) sigaddset(&set, sig);
    return set;
}

// Async-signal-safe: unlink and raise only. The handler was reset to the default action on
// entry (SA_RESETHAND) and the signal is not held off inside it (SA_NODEFER), so the raise ends
// the process here.
void RemoveAndEnd(int sig)
{
    for (TSlot& slot : Slots)
        if (slot.Used) ::unlink(slot.Name);
    ::raise(sig);
}
#endif

}  // namespace

bool NoteTemporaryFile(const std::string& name)
{
    if (name.size() >= NameLimit) return false;
    for (TSlot& slot : Slots) {
        if (slot.Used) continue;
        std::memcpy(slot.Name, name.c_str(), name.size() + 1);
        std::atomic_signal_fence(std::memory_order_seq_cst);  // the name is complete before it counts
        slot.Used = 1;
        return true;
    }
    return false;
}

void ForgetTemporaryFile(const std::string& name)
{
    for (TSlot& slot : Slots)
        if (slot.Used && name == slot.Name) {
            slot.Used = 0;
            return;
        }
}

#ifndef _WIN32
void RemoveTemporaryFilesOnInterrupt()
{
    for (int sig : Interrupts) {
        struct sigaction before {};
        if (::sigaction(sig, nullptr, &before) != 0 || before.sa_handler == SIG_IGN) continue;
        struct sigaction action {};
        action.sa_handler = RemoveAndEnd;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESETHAND | SA_NODEFER;
        ::sigaction(sig, &action, nullptr);
    }
}

TInterruptsDeferred::TInterruptsDeferred()
{
    const sigset_t set = InterruptSet();
    ::sigprocmask(SIG_BLOCK, &set, &FSaved);
}

TInterruptsDeferred::~TInterruptsDeferred()
{
    ::sigprocmask(SIG_SETMASK, &FSaved, nullptr);
}
#else
void RemoveTemporaryFilesOnInterrupt() {}
TInterruptsDeferred::TInterruptsDeferred() = default;
TInterruptsDeferred::~TInterruptsDeferred() = default;
#endif
