// Where the frame goes from its stored position text, on a 1280 x 1024
// desktop.
#include <gtest/gtest.h>

#include "app/WindowPlacement.h"

namespace {

constexpr DesktopSize kDesktop{1280, 1024};

struct FrameCase {
    const char* text;
    FramePlacement::Kind kind;
    RECT rect;   // left, top, right, bottom
};

TEST(WindowPlacementTest, FrameFromPlayWindowPos) {
    using Kind = FramePlacement::Kind;
    const FrameCase cases[] = {
        {"10,500,10,700,0", Kind::Move, {10, 10, 700, 500}},
        {"-19,500,10,700,0", Kind::Move, {10, -19, 700, 500}},
        {"-20,500,10,700,0", Kind::Centre, {}},              // title bar above the desktop
        {"10,500,1280,1500,0", Kind::Centre, {}},            // left beyond the desktop
        {"10,500,-700,0,0", Kind::Centre, {}},               // right not above 0
        {"994,1100,10,700,0", Kind::Centre, {}},             // top within 30 of the bottom edge
        {"993,1100,10,700,0", Kind::Move, {10, 993, 700, 1100}},
        {"-10,0,10,700,0", Kind::Centre, {}},                // bottom not above 0
        {"0,1024,10,700,0", Kind::Centre, {}},               // as high as the desktop
        {"10,500,0,1280,0", Kind::Centre, {}},               // as wide as the desktop
        {"500,10,10,700,0", Kind::Centre, {}},               // top below bottom turned round
        {"10,10,10,700,0", Kind::Centre, {}},                // empty
        {"10,500,10,700,1", Kind::Maximise, {10, 10, 700, 500}},
        {"-20,500,10,700,3", Kind::Maximise, {10, -20, 700, 500}},  // the normal rectangle is kept as it is
        {"10,500,10,700", Kind::Centre, {}},                 // garbled: a comma missing
        {"", Kind::Centre, {}},
        {"a,b,c,d,e", Kind::Centre, {}},                     // all zero: empty
        {"-2147483648,2147483647,-2147483648,2147483647,0", Kind::Centre, {}},
    };
    for (const FrameCase& c : cases) {
        SCOPED_TRACE(c.text);
        const FramePlacement placement = ChooseFramePlacement(c.text, kDesktop);
        EXPECT_EQ(c.kind, placement.kind);
        if (c.kind != Kind::Centre) {
            EXPECT_EQ(c.rect.left, placement.rect.left);
            EXPECT_EQ(c.rect.top, placement.rect.top);
            EXPECT_EQ(c.rect.right, placement.rect.right);
            EXPECT_EQ(c.rect.bottom, placement.rect.bottom);
        }
    }
}

TEST(WindowPlacementTest, FormattedPositionParsesBack) {
    const RECT rect{10, -20, 700, 500};
    const CString text = FormatWindowPos(rect, 1);
    EXPECT_STREQ("-20,500,10,700,1", text.GetString());
    RECT parsed{};
    int flag = 0;
    ASSERT_TRUE(ParseWindowPos(text, parsed, flag));
    EXPECT_EQ(1, flag);
    EXPECT_EQ(rect.left, parsed.left);
    EXPECT_EQ(rect.top, parsed.top);
    EXPECT_EQ(rect.right, parsed.right);
    EXPECT_EQ(rect.bottom, parsed.bottom);
}

}  // namespace
