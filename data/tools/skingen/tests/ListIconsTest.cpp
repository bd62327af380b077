// The channel list's row icons: the strip drawn from the shipped glyphs has
// nine cells on the mask colour, the used ones drawn in clean colours, and
// the same bytes every time.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <stdexcept>
#include <tuple>

#include "Glyphs.h"
#include "ListIcons.h"

namespace {

using skingen::Raster;
using skingen::Rgb;

skingen::GlyphSet ShippedGlyphs() {
    std::ifstream in(std::string(LUMARQ_SKIN_SOURCES) + "/glyphs.txt");
    return skingen::ReadGlyphs(in);
}

int Inked(const Raster& r, int cell) {
    int count = 0;
    for (int y = 0; y < skingen::kListIconSize; ++y)
        for (int x = 0; x < skingen::kListIconSize; ++x)
            count += r.Get(cell * skingen::kListIconSize + x, y) != skingen::kListIconMask;
    return count;
}

TEST(ListIcons, NineCellsOnTheMaskWithTheUsedOnesDrawn) {
    const Raster strip = skingen::DrawListIcons(ShippedGlyphs());
    ASSERT_EQ(144, strip.Width());
    ASSERT_EQ(16, strip.Height());
    for (int cell : {0, 1, 6, 7}) EXPECT_EQ(0, Inked(strip, cell)) << cell;
    for (int cell : {2, 3, 4, 5, 8}) EXPECT_GT(Inked(strip, cell), 20) << cell;
    // The marked cells are their plain neighbours plus red pixels.
    const Rgb red{224, 32, 32};
    for (int plain : {2, 4}) {
        int marks = 0;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) {
                const Rgb a = strip.Get(plain * 16 + x, y);
                const Rgb b = strip.Get((plain + 1) * 16 + x, y);
                if (a != b) {
                    EXPECT_EQ(red, b);
                    ++marks;
                }
            }
        EXPECT_GT(marks, 10) << plain;
    }
    // Full ink only: no pixel mixes a colour with the mask.
    std::set<std::tuple<int, int, int>> colours;
    for (int y = 0; y < strip.Height(); ++y)
        for (int x = 0; x < strip.Width(); ++x) {
            const Rgb c = strip.Get(x, y);
            colours.insert({c.r, c.g, c.b});
        }
    EXPECT_EQ(6u, colours.size());
}

TEST(ListIcons, SameBytesEveryTime) {
    const auto glyphs = ShippedGlyphs();
    const std::vector<uint8_t> first = skingen::DrawListIcons(glyphs).ToBmp();
    EXPECT_EQ(first, skingen::DrawListIcons(glyphs).ToBmp());
    ASSERT_EQ(54u + 144u * 3u * 16u, first.size());
}

TEST(ListIcons, MissingOrOversizedGlyphsAreFaults) {
    std::istringstream none("icon dot\n#\n");
    EXPECT_THROW(skingen::DrawListIcons(skingen::ReadGlyphs(none)), std::runtime_error);
    std::string big = "icon row_tv\n";
    for (int i = 0; i < 17; ++i) big += std::string(16, '#') + "\n";
    big += "icon row_tv_screen\n#\nicon row_clef\n#\nicon row_mark\n#\nicon row_flash\n#\n";
    std::istringstream oversized(big);
    EXPECT_THROW(skingen::DrawListIcons(skingen::ReadGlyphs(oversized)), std::runtime_error);
}

}  // namespace
