// The channel list's skin item table against the resources the window
// loads: the tips of its commands and the row icons (resource 178).
#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "skin/windows/FavoriteSkinItemTable.h"

namespace {

// The tip of a command: the resource text after its last line feed; empty
// when the command has no string.
std::string Tip(int id) {
    // LoadStringA cuts longer text to fit this buffer, so a tip that ends beyond 255 characters
    // would not compare equal.
    char buffer[256] = {};
    // The call returns the number of characters copied, and 0 when the module has no string with
    // this id. The null module handle means the running test program, so the resources must be
    // linked into it.
    const int length = ::LoadStringA(::GetModuleHandleA(nullptr), static_cast<UINT>(id), buffer, sizeof buffer);
    const std::string text(buffer, length > 0 ? static_cast<std::size_t>(length) : 0);
    // A text such as "Show TV channels\nTV" gives "TV". A text with no line feed is returned
    // whole.
    const std::size_t feed = text.rfind('\n');
    return feed == std::string::npos ? text : text.substr(feed + 1);
}

// Rows are compared by index, so the order of the table is checked as well as its content.
// Inserting a row in the middle shifts each later comparison.
TEST(FavoriteSkinItemTable, EighteenRowsWithTheirCommandsAndTips) {
    const struct {
        const char* name;
        int command;
        const char* tip;
    } rows[] = {
        {"List_Close", 32788, "Close"},
        {"List_Down", 32785, "Down"},
        {"List_Up", 32784, "Up"},
        {"List_Scramble", 32893, "Scramble"},
        {"List_FreeToAir", 32894, "FreeToAir"},
        {"List_TV", 32895, "TV"},
        {"List_Radio", 32896, "Radio"},
        {"List_DST", 32890, "Satellite"},
        {"List_DCT", 32897, "Cable"},
        {"List_DTT", 32898, "Terrestrial"},
        {"List_SCT", 33112, "PAL/SECAM/NTSC TV"},
        {"List_FSTR", 33113, "All Types"},
        {"List_Ascend", 33115, ""},  // set on hover
        {"List_Descend", 33116, "Descend"},
        {"List_FM", 33150, "FM"},
        {"List_Move", 32786, "List Move"},
        {"List_Move2", 32789, ""},
        {"List_View", 32787, "List View"},
    };
    // This has to stop the test on a mismatch, because the loop below runs to the table's size
    // while rows holds 18 entries.
    ASSERT_EQ(18, FavoriteSkinItemTableSize);
    for (int i = 0; i < FavoriteSkinItemTableSize; ++i) {
        const CSkinItemInfo& row = FavoriteSkinItemTable[i];
        SCOPED_TRACE(rows[i].name);
        EXPECT_STREQ(rows[i].name, row.name);
        EXPECT_EQ(rows[i].command, row.commandId);
        EXPECT_EQ(rows[i].tip, Tip(row.commandId));
        EXPECT_EQ(0u, row.enableMask);
        EXPECT_EQ(0, row.captionId);
        EXPECT_TRUE(row.caption.IsEmpty());
        EXPECT_EQ(1, row.captionAlign);
        // The bitwise OR is zero only if all three fields are zero.
        EXPECT_EQ(0, row.unused[0] | row.unused[1] | row.unused[2]);
        EXPECT_TRUE(row.altName.IsEmpty());
        // 0.5 has an exact binary form, so comparing without a tolerance is sound.
        EXPECT_EQ(0.5, row.cornerRatio);
    }
}

TEST(FavoriteListResources, RowIconsAreTheMadeStrip) {
    HRSRC found = ::FindResourceA(nullptr, MAKEINTRESOURCEA(178), MAKEINTRESOURCEA(2));  // RT_BITMAP
    ASSERT_NE(nullptr, found);
    const auto* bytes = static_cast<const unsigned char*>(::LockResource(::LoadResource(nullptr, found)));
    ASSERT_NE(nullptr, bytes);
    // The resource memory belongs to the module and is not freed here. The copy gives it a size
    // and lets it be compared as a vector.
    const std::vector<unsigned char> resource(bytes, bytes + ::SizeofResource(nullptr, found));
    ASSERT_GE(resource.size(), sizeof(BITMAPINFOHEADER));
    BITMAPINFOHEADER header;
    // Copying the header out avoids reading it through a cast pointer, which would depend on the
    // alignment of the bytes.
    std::memcpy(&header, resource.data(), sizeof header);
    EXPECT_EQ(144, header.biWidth);
    // A positive height means the rows are stored bottom up. At 24 bits a row takes 144 * 3 = 432
    // bytes, already a multiple of four, so no padding is added.
    EXPECT_EQ(16, header.biHeight);
    EXPECT_EQ(24, header.biBitCount);

    // The resource is the made picture file without its 14-byte file header.
    std::ifstream file(LUMARQ_LIST_ICONS, std::ios::binary);
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    const std::vector<unsigned char> made((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // A file that cannot be opened gives an empty vector and stops here, before begin() + 14 could
    // pass the end.
    ASSERT_GT(made.size(), 14u);
    EXPECT_EQ(std::vector<unsigned char>(made.begin() + 14, made.end()), resource);
}

}  // namespace
