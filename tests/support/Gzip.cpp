/*
 * Packs and unpacks gzip data with zlib for the tests. A failed zlib call is mostly reported as a
 * failed expectation, which does not leave the function by itself.
 */
#include "Gzip.h"

#include <gtest/gtest.h>
#include <zlib.h>

std::string Gzip(const std::string& text)
{
    z_stream z{};
    // Adding 16 to the window bits selects the gzip wrapper instead of the zlib one.
    EXPECT_EQ(deflateInit2(&z, 9, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY), Z_OK);
    // deflateBound needs the initialised stream. The room it gives lets a single Z_FINISH call
    // complete.
    std::string out(deflateBound(&z, text.size()) + 32, '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    z.avail_in = static_cast<uInt>(text.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    EXPECT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

std::string Gunzip(const std::string& path)
{
    gzFile f = gzopen(path.c_str(), "rb");
    EXPECT_NE(f, nullptr) << path;
    std::string text;
    char buffer[1 << 15];
    int n;
    while ((n = gzread(f, buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<std::size_t>(n));
    gzclose(f);
    return text;
}

std::string GunzipBytes(const std::string& bytes)
{
    z_stream z{};
    EXPECT_EQ(inflateInit2(&z, 16 + MAX_WBITS), Z_OK);
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    z.avail_in = static_cast<uInt>(bytes.size());
    std::string text;
    char buffer[1 << 15];
    int status = Z_OK;
    // Input left behind a finished member starts another one. inflateReset keeps the input
    // position, so reading goes on there.
    while (status != Z_STREAM_END || z.avail_in > 0) {
        if (status == Z_STREAM_END) {
            EXPECT_EQ(inflateReset(&z), Z_OK);
        }
        z.next_out = reinterpret_cast<Bytef*>(buffer);
        z.avail_out = sizeof buffer;
        status = inflate(&z, Z_NO_FLUSH);
        EXPECT_TRUE(status == Z_OK || status == Z_STREAM_END) << "inflate: " << status;
        // Input that stops inside a member ends up here with Z_BUF_ERROR; without the break the
        // loop would not end.
        if (status != Z_OK && status != Z_STREAM_END) break;
        text.append(buffer, sizeof buffer - z.avail_out);
    }
    inflateEnd(&z);
    return text;
}
