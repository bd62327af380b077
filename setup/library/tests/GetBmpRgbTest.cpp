// GetBmpRGB through its ordinal on bitmap files made here.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "setup/library/tests/SetupExportsSupport.h"
#include "testsupport/TempFolder.h"

namespace {

using setup::test::SetupLibrary;

// Appends the low bytes of the value, least significant first, as the BMP format stores them: 54
// in four bytes becomes 36 00 00 00 in hex.
void PutLe(std::string& bytes, uint32_t value, int size) {
    for (int i = 0; i < size; ++i)
        bytes += static_cast<char>((value >> (8 * i)) & 0xFF);
}

// A 24-bit bottom-up bitmap file whose pixels all have the colour given
// (rows padded to four bytes).
std::string BitmapFile(int width, int height, uint8_t red, uint8_t green, uint8_t blue) {
    // Rounds the row up to a multiple of four: width 1 gives (3 + 3) & ~3 = 4 bytes, so a 1 by 1
    // file has 54 + 4 = 58 bytes.
    const uint32_t rowSize = (static_cast<uint32_t>(width) * 3 + 3) & ~3u;
    const uint32_t pixelBytes = rowSize * static_cast<uint32_t>(height);
    std::string bytes = "BM";
    PutLe(bytes, 54 + pixelBytes, 4);
    PutLe(bytes, 0, 4);
    // The pixels start after the 14-byte file header and the 40-byte info header.
    PutLe(bytes, 54, 4);
    PutLe(bytes, 40, 4);
    PutLe(bytes, static_cast<uint32_t>(width), 4);
    PutLe(bytes, static_cast<uint32_t>(height), 4);
    PutLe(bytes, 1, 2);
    PutLe(bytes, 24, 2);
    PutLe(bytes, 0, 4);  // BI_RGB
    PutLe(bytes, pixelBytes, 4);
    PutLe(bytes, 2835, 4);
    PutLe(bytes, 2835, 4);
    PutLe(bytes, 0, 4);
    PutLe(bytes, 0, 4);
    for (int y = 0; y < height; ++y) {
        std::string row;
        // A 24-bit pixel is stored blue first, so swapped channels would show up in the test.
        for (int x = 0; x < width; ++x)
            row += {static_cast<char>(blue), static_cast<char>(green), static_cast<char>(red)};
        row.resize(rowSize, '\0');
        bytes += row;
    }
    return bytes;
}

class GetBmpRgb : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_library.IsLoaded());
        ASSERT_NE(nullptr, m_library.GetBmpRGB());
    }
    int Read(const char* path) { return m_library.GetBmpRGB()(path, &m_red, &m_green, &m_blue); }

    SetupLibrary m_library;
    lumarq::test::TempFolder m_folder{"setup_bmp_"};
    // No colour byte can be -7, so an integer that still holds it was not written.
    int m_red = -7;
    int m_green = -7;
    int m_blue = -7;
};

TEST_F(GetBmpRgb, ReadsTheColourOfTheOnlyPixel) {
    const std::string path = m_folder.File("one.bmp");
    // Three different values, so that mixed-up outputs cannot pass.
    setup::test::WriteFile(path, BitmapFile(1, 1, 0x12, 0x34, 0x56));
    EXPECT_EQ(1, Read(path.c_str()));
    EXPECT_EQ(0x12, m_red);
    EXPECT_EQ(0x34, m_green);
    EXPECT_EQ(0x56, m_blue);
}

// The integers are checked once, after all the failing reads, since no read may touch them. The
// zero-sized file has valid headers but no pixel data, and the 5000-letter name is far too long
// for a path.
TEST_F(GetBmpRgb, FilesWithoutAPixelLeaveTheIntegersUntouched) {
    const struct {
        const char* name;
        std::string bytes;
    } files[] = {
        {"empty.bmp", ""},
        {"text.bmp", "this is no bitmap at all"},
        {"zero.bmp", BitmapFile(0, 0, 1, 2, 3)},
    };
    for (const auto& file : files) {
        SCOPED_TRACE(file.name);
        const std::string path = m_folder.File(file.name);
        setup::test::WriteFile(path, file.bytes);
        EXPECT_EQ(0, Read(path.c_str()));
    }
    EXPECT_EQ(0, Read(m_folder.File("missing.bmp").c_str()));
    EXPECT_EQ(0, Read(nullptr));
    EXPECT_EQ(0, Read((m_folder.Path() + "\\" + std::string(5000, 'b') + ".bmp").c_str()));
    EXPECT_EQ(-7, m_red);
    EXPECT_EQ(-7, m_green);
    EXPECT_EQ(-7, m_blue);
}

}  // namespace
