/*
 * Calls the decoder library through its exported functions with small hand-made streams and checks
 * the return code and the bitmap header fields. The helpers build each stream from a sequence
 * header and pictures, so a case differs from the others just in order, size or coding type.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "lumarq/QvDec.h"

namespace {

using Bytes = std::vector<unsigned char>;

// A sequence header of the size, then a picture header of the coding type
// (1 I, 2 P, 3 B).
Bytes SequenceHeader(int width, int height) {
    // Packs both sizes into three bytes, 12 bits each: 720 x 576 becomes 2D 02 40.
    return {0, 0, 1, 0xB3, static_cast<unsigned char>(width >> 4),
            static_cast<unsigned char>(((width & 15) << 4) | (height >> 8)), static_cast<unsigned char>(height), 0x13,
            0xFF, 0xFF, 0xE0, 0x18};
}

// The coding type sits in bits 3 to 5 of the sixth byte, so type 1 gives 0x08.
Bytes Picture(int type) { return {0, 0, 1, 0x00, 0x00, static_cast<unsigned char>(type << 3), 0xFF, 0xF8}; }

Bytes Join(std::initializer_list<Bytes> parts) {
    // The filler keeps the first start code away from offset 0, so the decoder has to search for
    // it.
    Bytes all(20, 0xFF);  // what comes before: pack headers and the like
    for (const Bytes& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    all.resize(all.size() + 64, 0x55);
    return all;
}

uint32_t Le32(const unsigned char* at) { return at[0] | (at[1] << 8) | (at[2] << 16) | (uint32_t(at[3]) << 24); }

}  // namespace

TEST(QvDecTest, GivesABitmapFileForASequenceHeaderAndAnIPicture) {
    // The failing cases cover order, size and truncation. In the cut one the picture's start code
    // is at offset 7 of 12 bytes, one byte short of the coding type.
    const struct {
        const char* name;
        Bytes data;
        int width, height;  // 0: the call fails
    } cases[] = {
        {"sequence and I", Join({SequenceHeader(720, 576), Picture(1)}), 720, 576},
        {"P before I", Join({SequenceHeader(352, 288), Picture(2), Picture(1)}), 352, 288},
        {"odd width", Join({SequenceHeader(3, 2), Picture(1)}), 3, 2},
        {"P and B only", Join({SequenceHeader(720, 576), Picture(2), Picture(3)}), 0, 0},
        {"I without a sequence", Join({Picture(1), SequenceHeader(720, 576)}), 0, 0},
        {"size 0", Join({SequenceHeader(0, 576), Picture(1)}), 0, 0},
        {"size too large", Join({SequenceHeader(4095, 4095), Picture(1)}), 0, 0},
        {"cut in the picture header", Bytes{0, 0, 1, 0xB3, 0x2D, 0x02, 0x40, 0, 0, 1, 0, 0}, 0, 0},
        {"empty", Bytes{}, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        unsigned char* image = nullptr;
        int imageLength = -1, info1 = 0, info2 = 0;
        const int result = Dec_I_FrameToBuf(c.data.data(), static_cast<int>(c.data.size()), &image, &imageLength,
                                            &info1, &info2);
        if (c.width == 0) {
            EXPECT_NE(result, 0);
            continue;
        }
        // These two are ASSERTs because the checks below read through image.
        ASSERT_EQ(result, 0);
        ASSERT_NE(image, nullptr);
        // The odd width tests the padding: 3 x 2 pixels make two rows of 12 bytes and a file of
        // 78.
        const uint32_t rowBytes = (uint32_t(c.width) * 3 + 3) & ~3u;
        ASSERT_EQ(imageLength, static_cast<int>(54 + rowBytes * c.height));
        EXPECT_EQ(std::string(reinterpret_cast<char*>(image), 2), "BM");
        // Little-endian header fields: file size at 2, start of the pixels at 10, width at 18,
        // height at 22, bits per pixel at 28.
        EXPECT_EQ(Le32(image + 2), static_cast<uint32_t>(imageLength));
        EXPECT_EQ(Le32(image + 10), 54u);
        EXPECT_EQ(Le32(image + 18), static_cast<uint32_t>(c.width));
        EXPECT_EQ(Le32(image + 22), static_cast<uint32_t>(c.height));
        EXPECT_EQ(image[28], 24);
        Free_Buf();
    }
    // Freeing when no image is held must be harmless.
    Free_Buf();
    EXPECT_NE(Dec_I_FrameToBuf(nullptr, 10, nullptr, nullptr, nullptr, nullptr), 0);
}
