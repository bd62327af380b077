// BMP files of the bitmap export and the subtitle image: byte-exact layout,
// the size field counting the whole file, and the depths chosen.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "teletext/BmpFile.h"
#include "teletext/BmpReader.h"

namespace {

using namespace teletext;

TEST(BmpFileTest, OneBitFileByteForByte) {
    const std::vector<uint8_t> bits{0x80, 0, 0, 0, 0x40, 0, 0, 0};  // bottom row: pixel 0; top row: pixel 1
    const std::vector<uint8_t> file = MakeBmpFile(2, 2, 1, {0x00000000u, 0x00FFFFFFu}, bits.data(), bits.size());
    const std::vector<uint8_t> expected{
        'B', 'M', 70, 0, 0, 0, 0, 0, 0, 0, 62, 0, 0, 0,              // file header: 14 + 40 + 8 + 8 bytes
        40, 0, 0, 0, 2, 0, 0, 0, 2, 0, 0, 0, 1, 0, 1, 0, 0, 0, 0, 0,  // size, width, height, planes, depth, BI_RGB
        8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0,   // image bytes, resolutions, colours
        0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0,                               // black, white
        0x80, 0, 0, 0, 0x40, 0, 0, 0};
    EXPECT_EQ(expected, file);
    CBmpReader reader;
    const std::vector<uint32_t> pixels = reader.ReadBmpBytes(file.data(), file.size());
    EXPECT_EQ(kBmpNotValid, reader.MessageId());  // smaller than a font: the reader refuses it
    EXPECT_TRUE(pixels.empty());
}

TEST(BmpFileTest, SizeFieldCountsTheWholeFile) {
    struct Case {
        int bitsPerPixel;
        int depth;
        int entries;
    } const cases[] = {{1, 1, 2}, {2, 4, 16}, {8, 8, 256}, {15, 16, 0}, {24, 24, 0}, {32, 32, 0}, {33, 32, 0}};
    for (const Case& c : cases) {
        const int depth = DibDepth(c.bitsPerPixel);
        EXPECT_EQ(c.depth, depth) << c.bitsPerPixel;
        EXPECT_EQ(c.entries, DibColourEntries(depth)) << c.bitsPerPixel;
        const std::size_t imageBytes = DibRowBytes(400, depth) * 300;
        const std::vector<uint8_t> bits(imageBytes, 0x5A);
        const std::vector<uint8_t> file =
            MakeBmpFile(400, 300, depth, std::vector<uint32_t>(DibColourEntries(depth)), bits.data(), bits.size());
        const uint32_t sizeField = file[2] | file[3] << 8 | file[4] << 16 | static_cast<uint32_t>(file[5]) << 24;
        EXPECT_EQ(file.size(), sizeField) << c.bitsPerPixel;
        EXPECT_EQ(14 + 40 + 4 * c.entries + imageBytes, file.size());
        EXPECT_LE(file.size(), 1048576u);  // fits the subtitle image's shared memory
        if (depth == 8 || depth == 24) {
            CBmpReader reader;
            EXPECT_EQ(400u * 300, reader.ReadBmpBytes(file.data(), file.size()).size()) << reader.Message();
        }
    }
    EXPECT_EQ(1200u, DibRowBytes(400, 24));
    EXPECT_EQ(52u, DibRowBytes(400, 1));
}

}  // namespace
