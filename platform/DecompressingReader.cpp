#include "platform/DecompressingReader.h"

#include <zlib.h>

#include <cerrno>
#include <cstring>

#include "platform/Exception.h"
#include "platform/FileIO.h"

namespace {

constexpr std::size_t InBlock = 1 << 16;

EInOutError DamagedGzip()
{
    return EInOutError("Damaged gzip data", EIO);
}

}  // namespace

bool StartsWithGzipMagic(std::string_view head)
{
    return head.size() >= 2 && static_cast<unsigned char>(head[0]) == 0x1F &&
           static_cast<unsigned char>(head[1]) == 0x8B;
}

struct TDecompressingReader::TInflater {
    z_stream Stream{};
    bool InMember = false;  // inside a gzip member; false between members and at the end
    bool Ended = false;

    TInflater()
    {
        // 16 + MAX_WBITS: gzip wrapping only.
        if (inflateInit2(&Stream, 16 + MAX_WBITS) != Z_OK)
            throw EInOutError("Out of memory for gzip data", ENOMEM);
    }
    ~TInflater() { inflateEnd(&Stream); }
};

TDecompressingReader::TDecompressingReader(std::FILE* file) : FFile(file), FIn(new char[InBlock]) {}

TDecompressingReader::~TDecompressingReader() = default;

std::size_t TDecompressingReader::ReadRaw(char* buffer, std::size_t size)
{
    if (FRawEnded || size == 0) return 0;
    errno = 0;
    const std::size_t n = std::fread(buffer, 1, size, FFile);
    if (n < size) {
        if (std::ferror(FFile)) throw InOutError(errno ? errno : EIO);
        FRawEnded = true;
    }
    return n;
}

std::size_t TDecompressingReader::Read(char* buffer, std::size_t size)
{
    if (!FStarted) {
        FStarted = true;
        // Fill the first block; a short read before the end (a pipe) is read on until it is full.
        while (FInEnd < InBlock && !FRawEnded) FInEnd += ReadRaw(FIn.get() + FInEnd, InBlock - FInEnd);
        FCompressed = StartsWithGzipMagic(std::string_view(FIn.get(), FInEnd));
        if (FCompressed) FInflater = std::make_unique<TInflater>();
    }
    if (FCompressed) return Inflate(buffer, size);
    if (FInStart < FInEnd) {
        const std::size_t n = std::min(size, FInEnd - FInStart);
        std::memcpy(buffer, FIn.get() + FInStart, n);
        FInStart += n;
        return n;
    }
    std::size_t total = 0;
    while (total < size && !FRawEnded) total += ReadRaw(buffer + total, size - total);
    return total;
}

std::size_t TDecompressingReader::Inflate(char* buffer, std::size_t size)
{
    TInflater& z = *FInflater;
    std::size_t produced = 0;
    while (produced == 0 && !z.Ended && size > 0) {
        if (FInStart == FInEnd && !FRawEnded) {
            FInStart = 0;
            FInEnd = ReadRaw(FIn.get(), InBlock);
        }
        if (!z.InMember) {
            // A new member starts here, or the data ends. Bytes after the last member that do
            // not start another one are ignored, as gzip itself does.
            if (FInStart == FInEnd) {
                z.Ended = true;
                break;
            }
            if (FInEnd - FInStart == 1 && !FRawEnded) {
                // One byte is too few to tell; keep it and read on.
                FIn[0] = FIn[FInStart];
                FInStart = 0;
                FInEnd = 1 + ReadRaw(FIn.get() + 1, InBlock - 1);
            }
            if (!StartsWithGzipMagic(std::string_view(FIn.get() + FInStart, FInEnd - FInStart))) {
                z.Ended = true;
                break;
            }
            if (inflateReset(&z.Stream) != Z_OK) throw DamagedGzip();
            z.InMember = true;
        }
        if (FInStart == FInEnd) throw DamagedGzip();  // the member is cut short
        z.Stream.next_in = reinterpret_cast<Bytef*>(FIn.get() + FInStart);
        z.Stream.avail_in = static_cast<uInt>(FInEnd - FInStart);
        const std::size_t chunk = std::min<std::size_t>(size, 1u << 30);
        z.Stream.next_out = reinterpret_cast<Bytef*>(buffer);
        z.Stream.avail_out = static_cast<uInt>(chunk);
        const int rc = inflate(&z.Stream, Z_NO_FLUSH);
        FInStart = FInEnd - z.Stream.avail_in;
        produced = chunk - z.Stream.avail_out;
        if (rc == Z_STREAM_END)
            z.InMember = false;
        else if (rc == Z_BUF_ERROR && FInStart == FInEnd && FRawEnded)
            throw DamagedGzip();
        else if (rc != Z_OK && rc != Z_BUF_ERROR)
            throw DamagedGzip();
    }
    return produced;
}
