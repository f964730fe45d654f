#include "platform/MappedFile.h"

#if defined(__unix__)

#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "platform/FileIO.h"

namespace {

// The mappings alive, for the bus-error handler: reading a page of a mapped file that has been
// cut short (or that the disk cannot give) raises SIGBUS. The handler may only read plain
// memory, so each slot holds its file's message ready-made, published by its Begin.
struct TLiveMapping {
    std::atomic<const char*> Begin{nullptr};
    std::atomic<std::size_t> Size{0};
    char Message[1024] = {};
    std::size_t MessageLength = 0;
};

constexpr int Slots = 16;
TLiveMapping Live[Slots];
std::mutex SlotsMutex;

void OnBusError(int, siginfo_t* info, void*)
{
    const auto* at = static_cast<const char*>(info->si_addr);
    for (TLiveMapping& slot : Live) {
        const char* begin = slot.Begin.load(std::memory_order_acquire);
        if (begin && at >= begin && at < begin + slot.Size.load(std::memory_order_relaxed)) {
            [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, slot.Message, slot.MessageLength);
            ::_exit(EXIT_FAILURE);
        }
    }
    // Not a mapped file: the default, a crash, once the faulting access runs again.
    ::signal(SIGBUS, SIG_DFL);
}

int TakeSlot(const char* data, std::size_t size, const std::string& fileName)
{
    static std::once_flag installed;
    std::call_once(installed, [] {
        struct sigaction action {};
        action.sa_sigaction = OnBusError;
        action.sa_flags = SA_SIGINFO;
        sigemptyset(&action.sa_mask);
        ::sigaction(SIGBUS, &action, nullptr);
    });
    const std::lock_guard<std::mutex> lock(SlotsMutex);
    for (int s = 0; s < Slots; ++s) {
        TLiveMapping& slot = Live[s];
        if (slot.Begin.load(std::memory_order_relaxed)) continue;
        const std::string message =
            "colmark: error: " +
            ChangedWhileRead(fileName, "it is shorter now, or a part of it cannot be read") + "\n";
        slot.MessageLength = std::min(message.size(), sizeof slot.Message);
        std::memcpy(slot.Message, message.data(), slot.MessageLength);
        slot.Size.store(size, std::memory_order_relaxed);
        slot.Begin.store(data, std::memory_order_release);
        return s;
    }
    return -1;  // more files than slots: that one crashes as before
}

}  // namespace

std::shared_ptr<const TMappedFile> TMappedFile::Open(const std::string& fileName)
{
    const int fd = ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return nullptr;
    struct stat st {};
    void* data = MAP_FAILED;
    std::size_t size = 0;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) {
        size = static_cast<std::size_t>(st.st_size);
        int flags = MAP_PRIVATE;
#ifdef MAP_POPULATE
        flags |= MAP_POPULATE;  // the whole file is read at once: one call instead of a fault per few pages
#endif
        data = ::mmap(nullptr, size, PROT_READ, flags, fd, 0);
    }
    ::close(fd);  // the mapping stays valid without the descriptor
    if (data == MAP_FAILED) return nullptr;
    std::shared_ptr<TMappedFile> file(new TMappedFile(static_cast<const char*>(data), size, fileName));
    file->FDevice = static_cast<unsigned long long>(st.st_dev);
    file->FInode = static_cast<unsigned long long>(st.st_ino);
    file->FChangedSeconds = static_cast<long long>(st.st_mtim.tv_sec);
    file->FChangedNanoseconds = st.st_mtim.tv_nsec;
    file->FSlot = TakeSlot(file->FData, size, fileName);
    return file;
}

bool TMappedFile::Changed() const
{
    // A name now given to another file, or to none, leaves the mapped one as it was.
    struct stat st {};
    if (::stat(FFileName.c_str(), &st) != 0 || static_cast<unsigned long long>(st.st_dev) != FDevice ||
        static_cast<unsigned long long>(st.st_ino) != FInode)
        return false;
    return static_cast<std::size_t>(st.st_size) != FSize ||
           static_cast<long long>(st.st_mtim.tv_sec) != FChangedSeconds ||
           st.st_mtim.tv_nsec != FChangedNanoseconds;
}

TMappedFile::~TMappedFile()
{
    if (FSlot >= 0) {
        const std::lock_guard<std::mutex> lock(SlotsMutex);
        Live[FSlot].Begin.store(nullptr, std::memory_order_release);
    }
    ::munmap(const_cast<char*>(FData), FSize);
}

#else

// Elsewhere files are read into memory.
std::shared_ptr<const TMappedFile> TMappedFile::Open(const std::string&)
{
    return nullptr;
}

bool TMappedFile::Changed() const
{
    return false;
}

TMappedFile::~TMappedFile() = default;

#endif
