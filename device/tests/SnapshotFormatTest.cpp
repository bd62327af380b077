// Snapshot sizes by mode and aspect, the bitmap file header, and the checks
// on what a renderer or a decoder hands over.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "device/SnapshotFormat.h"

namespace {

using snapshot::GrabSource;
using snapshot::PictureSize;

// Writes little-endian whatever the host: 0x00012436 becomes 36 24 01 00. The four bytes must
// already exist, as the vector isn't grown.
void PutU32(std::vector<uint8_t>& bytes, std::size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

// The top byte is widened to unsigned before its shift; as a promoted int, a value of 0x80 or more
// would reach the sign bit.
uint32_t U32(const std::vector<uint8_t>& bytes, std::size_t at) {
    return bytes[at] | (bytes[at + 1] << 8) | (bytes[at + 2] << 16) | (static_cast<uint32_t>(bytes[at + 3]) << 24);
}

// A packed DIB: 40-byte header, then the pixels (all 0x5A).
std::vector<uint8_t> Dib(int32_t width, int32_t height, uint16_t bits, std::size_t extra = 0) {
    // Rows are padded to four bytes: 3 pixels at 24 bits are 72 bits, which round up to 96, or 12
    // bytes. A negative height means rows stored top-down, so its magnitude is what counts.
    const uint32_t stride = (static_cast<uint32_t>(width) * bits + 31) / 32 * 4;
    const uint32_t rows = static_cast<uint32_t>(height < 0 ? -height : height);
    // A zeroed header, then palette, pixels and any extra bytes filled.
    std::vector<uint8_t> dib(40, 0);
    // Up to 8 bits a full palette follows the header, four bytes for each of the 2^bits colours:
    // 1024 bytes at 8 bits and 8 bytes at 1.
    dib.resize(dib.size() + (bits <= 8 ? 4u << bits : 0) + stride * rows + extra, 0x5A);
    // Header size, width and height, then planes at 12, bit count at 14 and image size at 20.
    // Compression at 16 stays 0, meaning uncompressed.
    PutU32(dib, 0, 40);
    PutU32(dib, 4, static_cast<uint32_t>(width));
    PutU32(dib, 8, static_cast<uint32_t>(height));
    dib[12] = 1;
    dib[14] = static_cast<uint8_t>(bits);
    PutU32(dib, 20, stride * rows);
    return dib;
}

TEST(SnapshotFormat, TargetSizeByModeAndAspect) {
    // The size that mode 0 answers whatever the picture is.
    const PictureSize video = {800, 600};
    // Aspect 2 is 4:3, 3 is 16:9 and 4 is 2.21:1. In mode 2 the renderer's 16:9 keeps the height
    // and widens, 480 * 16 / 9 = 853, while 4:3 and 2.21:1 keep the width: 720 * 3 / 4 = 540 and
    // 800 / 2.21 = 361, fractions dropped. A zero width or height still has to give a usable size,
    // and an unknown mode such as 7 keeps the picture's own.
    const struct {
        int mode;
        PictureSize picture;
        int aspect;
        GrabSource source;
        PictureSize expected;
    } cases[] = {
        {0, {720, 576}, 3, GrabSource::Renderer, {800, 600}},
        {1, {720, 576}, 3, GrabSource::Renderer, {720, 576}},
        {2, {720, 576}, 2, GrabSource::Renderer, {720, 540}},
        {2, {720, 576}, 3, GrabSource::Renderer, {1024, 576}},
        {2, {720, 0}, 3, GrabSource::Renderer, {1024, 576}},
        {2, {720, 480}, 3, GrabSource::Renderer, {853, 480}},
        {2, {800, 600}, 4, GrabSource::Renderer, {800, 361}},
        {2, {0, 600}, 4, GrabSource::Renderer, {800, 361}},
        {2, {64, 48}, 3, GrabSource::Decoder, {1024, 576}},
        {2, {64, 48}, 2, GrabSource::Decoder, {64, 48}},
        {2, {0, 48}, 0, GrabSource::Decoder, {800, 600}},
        {2, {800, 450}, 4, GrabSource::Decoder, {800, 361}},
        {7, {64, 48}, 3, GrabSource::Decoder, {64, 48}},
    };
    for (const auto& c : cases) {
        const PictureSize size = snapshot::TargetSize(c.mode, c.picture, video, c.aspect, c.source);
        EXPECT_EQ(c.expected.width, size.width) << c.mode << " " << c.picture.width << " " << c.aspect;
        EXPECT_EQ(c.expected.height, size.height) << c.mode << " " << c.picture.width << " " << c.aspect;
    }
}

TEST(SnapshotFormat, FileHeaderIsByteExact) {
    // The size field is stored little-endian, and the pixel offset of 54 is the 14-byte file
    // header plus the 40-byte info header.
    const auto header = snapshot::FileHeader(0x00012436, 54);
    const std::vector<uint8_t> expected = {'B', 'M', 0x36, 0x24, 0x01, 0x00, 0, 0, 0, 0, 54, 0, 0, 0};
    EXPECT_EQ(expected, std::vector<uint8_t>(header.begin(), header.end()));
    // The second argument is the number of colours used, with 0 for the full palette: 256 * 4 =
    // 1024 at 8 bits, but 16 * 4 = 64 when 16 are named. At 24 bits there is no table.
    EXPECT_EQ(0u, snapshot::ColourTableBytes(24, 0));
    EXPECT_EQ(1024u, snapshot::ColourTableBytes(8, 0));
    EXPECT_EQ(64u, snapshot::ColourTableBytes(8, 16));
    EXPECT_EQ(8u, snapshot::ColourTableBytes(1, 0));
}

TEST(SnapshotFormat, PackedDibBecomesAFileOfExactlyItsImage) {
    const struct {
        int32_t width, height;
        uint16_t bits;
        // Where the pixels start in the file: 14 + 40, plus the palette, so 62 for the two colours
        // of a 1-bit image.
        uint32_t offset;
    } cases[] = {{720, 576, 32, 54}, {64, 48, 24, 54}, {3, -2, 24, 54}, {5, 3, 8, 54 + 1024}, {9, 1, 1, 62}};
    for (const auto& c : cases) {
        // Bytes beyond the image (a buffer larger than the picture) stay out.
        const std::vector<uint8_t> dib = Dib(c.width, c.height, c.bits, 100);
        const std::vector<uint8_t> file = snapshot::FileFromPackedDib(dib.data(), dib.size());
        // Without the 100 extra bytes and with the 14-byte file header in front. The negative
        // height must give the same size as a positive one.
        ASSERT_EQ(dib.size() - 100 + 14, file.size()) << c.width;
        EXPECT_EQ(file.size(), U32(file, 2));
        EXPECT_EQ(c.offset, U32(file, 10));
        EXPECT_EQ(0, std::memcmp(file.data() + 14, dib.data(), file.size() - 14));
    }
}

TEST(SnapshotFormat, RefusesWhatItCannotReadWhole) {
    std::vector<uint8_t> tooShort = Dib(720, 576, 32);
    tooShort.resize(tooShort.size() - 1);  // a renderer that filled less than its image
    std::vector<uint8_t> badHeader = Dib(4, 4, 32);
    PutU32(badHeader, 0, 12);
    std::vector<uint8_t> hugeHeader = Dib(4, 4, 32);
    // A header size this large must be compared with the buffer before anything is added to it or
    // read behind it.
    PutU32(hugeHeader, 0, 0x7FFFFFFF);
    std::vector<uint8_t> huge = Dib(1, 1, 32);
    // 2048 * 2048 * 4 bytes are claimed while the buffer holds a 40-byte header and one pixel.
    PutU32(huge, 4, 2048);
    PutU32(huge, 8, 2048);  // 16 MB claimed
    std::vector<uint8_t> compressed = Dib(4, 4, 32);
    // The low byte of the compression field; a value other than 0 is refused.
    compressed[16] = 1;
    const std::vector<uint8_t> bad[] = {tooShort, badHeader, hugeHeader, huge, compressed, Dib(0, 4, 32),
                                        Dib(4, 0, 32), Dib(4, 4, 7), {}};
    for (const auto& dib : bad)
        EXPECT_TRUE(snapshot::FileFromPackedDib(dib.data(), dib.size()).empty()) << dib.size();
    // The length alone doesn't make a buffer: null is refused even with 100 bytes claimed.
    EXPECT_TRUE(snapshot::FileFromPackedDib(nullptr, 100).empty());
}

TEST(SnapshotFormat, BitmapFileIsTakenAsFarAsItsSizeFieldWithinItsHandle) {
    const std::vector<uint8_t> dib = Dib(64, 48, 24);
    std::vector<uint8_t> file = snapshot::FileFromPackedDib(dib.data(), dib.size());
    std::vector<uint8_t> handle = file;
    // A global memory block can be larger than what was asked for, so the size field and not the
    // handle decides where the file ends.
    handle.resize(file.size() + 16, 0xEE);  // a handle rounded up
    EXPECT_EQ(file, snapshot::CheckedBitmapFile(handle.data(), handle.size()));

    std::vector<uint8_t> beyond = file;
    // One byte more than the buffer holds, which is the smallest overrun.
    PutU32(beyond, 2, static_cast<uint32_t>(file.size() + 1));
    EXPECT_TRUE(snapshot::CheckedBitmapFile(beyond.data(), beyond.size()).empty());
    std::vector<uint8_t> notBm = file;
    notBm[0] = 'X';
    EXPECT_TRUE(snapshot::CheckedBitmapFile(notBm.data(), notBm.size()).empty());
    std::vector<uint8_t> tiny = file;
    // 20 is less than the 54 bytes of the two headers, so there can be no image within it.
    PutU32(tiny, 2, 20);
    EXPECT_TRUE(snapshot::CheckedBitmapFile(tiny.data(), tiny.size()).empty());
}

}  // namespace
