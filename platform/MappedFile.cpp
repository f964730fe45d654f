#include "platform/MappedFile.h"

#if defined(__unix__)

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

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
    return std::shared_ptr<const TMappedFile>(new TMappedFile(static_cast<const char*>(data), size));
}

TMappedFile::~TMappedFile()
{
    ::munmap(const_cast<char*>(FData), FSize);
}

#else

// Elsewhere files are read into memory.
std::shared_ptr<const TMappedFile> TMappedFile::Open(const std::string&)
{
    return nullptr;
}

TMappedFile::~TMappedFile() = default;

#endif
