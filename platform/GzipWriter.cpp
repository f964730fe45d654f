#include "platform/GzipWriter.h"

#include <zlib.h>

#include <cerrno>

#include "platform/Exception.h"

namespace {

// Text gathered before it is compressed: zlib's calls cost little past this size.
constexpr std::size_t ChunkSize = 1 << 16;

z_stream& StreamOf(void* stream)
{
    return *static_cast<z_stream*>(stream);
}

}  // namespace

TGzipWriter::TGzipWriter(const std::string& fileName) : FFile(fileName)
{
    auto* stream = new z_stream{};
    // 15 + 16: the largest window, with a gzip header and trailer. The fastest level: at the
    // default one, compressing the map took half of a batch's time, for a file only a quarter smaller.
    if (deflateInit2(stream, Z_BEST_SPEED, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY) != Z_OK) {
        delete stream;
        throw InOutError(ENOMEM);
    }
    FStream = stream;
}

TGzipWriter::~TGzipWriter()
{
    if (!FStream) return;
    deflateEnd(&StreamOf(FStream));
    delete &StreamOf(FStream);
}

void TGzipWriter::Write(const std::string& text)
{
    FPending += text;
    if (FPending.size() >= ChunkSize) Deflate(false);
}

void TGzipWriter::EndMember()
{
    Deflate(true);
    if (deflateReset(&StreamOf(FStream)) != Z_OK) throw InOutError(EIO);
}

void TGzipWriter::Close()
{
    Deflate(true);
    FFile.Close();
}

void TGzipWriter::Deflate(bool finish)
{
    z_stream& stream = StreamOf(FStream);
    stream.next_in = reinterpret_cast<Bytef*>(FPending.data());
    stream.avail_in = static_cast<uInt>(FPending.size());
    std::string out(ChunkSize, '\0');
    int result = Z_OK;
    do {
        stream.next_out = reinterpret_cast<Bytef*>(out.data());
        stream.avail_out = static_cast<uInt>(out.size());
        result = deflate(&stream, finish ? Z_FINISH : Z_NO_FLUSH);
        if (result == Z_STREAM_ERROR) throw InOutError(EIO);
        FFile.Write(out.substr(0, out.size() - stream.avail_out));
    } while (stream.avail_out == 0 || (finish && result != Z_STREAM_END));
    FPending.clear();
}
