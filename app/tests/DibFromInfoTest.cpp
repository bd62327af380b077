// A bitmap from a picture's header, colour table and pixels.
#include "app/DibFromInfo.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// BITMAPINFO declares a single colour entry; this layout has room for the full table of an 8-bit
// picture right behind the header.
struct Info256 {
    BITMAPINFOHEADER header;
    RGBQUAD colours[256];
};

// RGBQUAD lists blue, green, red, so entry i has blue i, green 255 - i and red 7. Entry 200 is
// therefore blue 200 and green 55, which tells it from its neighbours.
Info256 Header(LONG width, LONG height, WORD bitCount) {
    Info256 info{};
    info.header.biSize = sizeof(BITMAPINFOHEADER);
    info.header.biWidth = width;
    info.header.biHeight = height;
    info.header.biPlanes = 1;
    info.header.biBitCount = bitCount;
    info.header.biCompression = BI_RGB;
    for (int i = 0; i < 256; ++i)
        info.colours[i] = RGBQUAD{static_cast<BYTE>(i), static_cast<BYTE>(255 - i), 7, 0};
    return info;
}

// The cast works because both types begin with the header, followed directly by the colours.
const BITMAPINFO* AsInfo(const Info256& info) { return reinterpret_cast<const BITMAPINFO*>(&info); }

TEST(DibFromInfo, CopiesTheColourTableAndThePaddedRows) {
    const Info256 info = Header(3, -2, 8);   // top-down, rows of 3 bytes padded to 4
    const std::vector<BYTE> bits{1, 2, 3, 0, 4, 5, 6, 0};
    const HBITMAP bitmap = CreateDibFromInfo(AsInfo(info), bits.data());
    ASSERT_NE(nullptr, bitmap);
    DIBSECTION section{};
    // GetObject returns the size of a DIBSECTION only for a DIB section; an ordinary bitmap would
    // fill just the smaller BITMAP part.
    ASSERT_EQ(static_cast<int>(sizeof section), GetObjectA(bitmap, sizeof section, &section));
    EXPECT_EQ(3, section.dsBm.bmWidth);
    // The height comes back as 2 although the header gave -2: the sign only states the row order.
    EXPECT_EQ(2, section.dsBm.bmHeight);
    EXPECT_EQ(0, std::memcmp(section.dsBm.bmBits, bits.data(), bits.size()));
    const HDC dc = CreateCompatibleDC(nullptr);
    // GetDIBColorTable reads the table of the bitmap selected into the DC, so the selection has to
    // come first.
    const HGDIOBJ old = SelectObject(dc, bitmap);
    RGBQUAD colour{};
    EXPECT_EQ(1u, GetDIBColorTable(dc, 200, 1, &colour));
    EXPECT_EQ(200, colour.rgbBlue);
    EXPECT_EQ(55, colour.rgbGreen);
    // The bitmap must leave the DC before it is deleted, as GDI does not delete a bitmap that is
    // still selected.
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(bitmap);
}

TEST(DibFromInfo, RefusesWhatIsNoPicture) {
    const std::vector<BYTE> bits(64 * 1024);
    // Each row spoils one header field and keeps the others acceptable. The size rows lie one past
    // kDibMaxSide, and the height limit holds for both row orders. 257 colours is one more than 8
    // bits can index.
    const struct {
        const char* what;
        LONG width, height;
        WORD bitCount;
        DWORD compression, coloursUsed;
    } cases[] = {
        {"zero width", 0, 2, 8, BI_RGB, 0},
        {"negative width", -3, 2, 8, BI_RGB, 0},
        {"zero height", 3, 0, 8, BI_RGB, 0},
        {"too wide", kDibMaxSide + 1, 1, 8, BI_RGB, 0},
        {"too high bottom-up", 1, kDibMaxSide + 1, 8, BI_RGB, 0},
        {"too high top-down", 1, -kDibMaxSide - 1, 8, BI_RGB, 0},
        {"odd bit count", 3, 2, 7, BI_RGB, 0},
        {"run-length", 3, 2, 8, BI_RLE8, 0},
        {"too many colours", 3, 2, 8, BI_RGB, 257},
    };
    for (const auto& c : cases) {
        Info256 info = Header(c.width, c.height, c.bitCount);
        info.header.biCompression = c.compression;
        info.header.biClrUsed = c.coloursUsed;
        EXPECT_EQ(nullptr, CreateDibFromInfo(AsInfo(info), bits.data())) << c.what;
    }
    // This header is acceptable, so the null pointer is the one reason for each refusal below.
    const Info256 info = Header(3, 2, 8);
    EXPECT_EQ(nullptr, CreateDibFromInfo(nullptr, bits.data()));
    EXPECT_EQ(nullptr, CreateDibFromInfo(AsInfo(info), nullptr));
}

}  // namespace
