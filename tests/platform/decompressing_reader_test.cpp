/*
 * Feeds byte strings to TDecompressingReader through a temporary file and compares what comes out.
 * ReadThrough writes the bytes, goes back to the start and reads until a read returns zero;
 * Failure wraps it and turns an EInOutError into its message, an empty text meaning that nothing
 * was raised. The tests cover bytes that are not gzip, single and joined gzip members, and gzip
 * data that is cut or altered.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "Gzip.h"
#include "platform/DecompressingReader.h"
#include "platform/Exception.h"

namespace {

// Everything the reader gives for these file bytes, read piece bytes at a time.
std::string ReadThrough(const std::string& bytes, std::size_t piece = 1 << 16)
{
    std::FILE* f = std::tmpfile();
    EXPECT_NE(f, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    // C requires a repositioning call between writing and reading the same stream; this one also
    // returns to the first byte.
    std::rewind(f);
    std::string text;
    try {
        TDecompressingReader reader(f);
        std::string buffer(piece, '\0');
        while (std::size_t n = reader.Read(buffer.data(), buffer.size())) text.append(buffer.data(), n);
    } catch (...) {
        // Unwinding has already destroyed the reader here, so the stream outlives its user; the
        // rethrow lets Failure see the error.
        std::fclose(f);
        throw;
    }
    std::fclose(f);
    return text;
}

// Text of several 64 KiB blocks that does not repeat in short periods.
std::string LongText()
{
    std::string text;
    // Successive numbers jump about: i = 1 gives 7919, and i = 13 gives 102947 % 100003 = 2944.
    for (int i = 0; text.size() < 150000; ++i) text += "ATOM " + std::to_string(i * 7919 % 100003) + "\n";
    return text;
}

std::string Failure(const std::string& bytes)
{
    try {
        ReadThrough(bytes);
    } catch (const EInOutError& e) {
        return e.Message();
    }
    return "";
}

}  // namespace

TEST(DecompressingReader, OtherBytesPassThroughUnchanged)
{
    // The gzip magic is 1F 8B: the second text stops after its first byte and the third differs in
    // its second byte, so bytes taken to test for the magic must still be given out.
    const std::string plain[] = {"", "\x1F", "\x1F\x8A rest", "data_1abc\n", LongText()};
    for (const std::string& bytes : plain) {
        EXPECT_EQ(ReadThrough(bytes), bytes);
        EXPECT_EQ(ReadThrough(bytes, 7), bytes);
    }
}

TEST(DecompressingReader, GzipIsFoundByMagicAndUnpacked)
{
    const std::string text = LongText();
    EXPECT_EQ(ReadThrough(Gzip(text)), text);
    EXPECT_EQ(ReadThrough(Gzip(text), 5), text);  // output pieces smaller than any block
    EXPECT_EQ(ReadThrough(Gzip("")), "");
    EXPECT_EQ(ReadThrough(Gzip("x")), "x");
}

TEST(DecompressingReader, MembersFollowEachOtherAndTrailingBytesAreIgnored)
{
    EXPECT_EQ(ReadThrough(Gzip("first\n") + Gzip("second\n")), "first\nsecond\n");
    const std::string text = LongText();
    EXPECT_EQ(ReadThrough(Gzip(text) + Gzip(text)), text + text);
    // The zero bytes do not start with the gzip magic, so they are no further member.
    EXPECT_EQ(ReadThrough(Gzip("kept\n") + std::string(300, '\0')), "kept\n");
}

TEST(DecompressingReader, DamagedOrShortGzipRaises)
{
    const std::string whole = Gzip(LongText());
    EXPECT_EQ(Failure(whole.substr(0, whole.size() / 2)), "Damaged gzip data");
    EXPECT_EQ(Failure(whole.substr(0, whole.size() - 4)), "Damaged gzip data");  // no length field
    EXPECT_EQ(Failure(whole.substr(0, 5)), "Damaged gzip data");                 // header cut
    std::string flipped = whole;
    // The trailer is a 4-byte CRC-32 and then a 4-byte length, so the sixth byte from the end lies
    // in the checksum.
    flipped[flipped.size() - 6] ^= 0x55;  // the checksum no longer fits
    EXPECT_EQ(Failure(flipped), "Damaged gzip data");
    std::string badBlock = whole;
    // After a plain 10-byte header, index 10 is the first deflate byte; 0xFF sets both type bits,
    // the reserved type 3.
    badBlock[10] = '\xFF';  // an invalid deflate block type
    EXPECT_EQ(Failure(badBlock), "Damaged gzip data");
}
