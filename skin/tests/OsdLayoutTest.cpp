// The on-screen display's placement over its anchor: every alignment and
// vertical position, the width rule and the follow slack.
#include <gtest/gtest.h>

#include "skin/windows/OsdLayout.h"

namespace {

// 640 x 480 at (100, 50); a text 200 wide and 30 high (32 with its margin).
const SkinRect kArea{100, 50, 740, 530};

TEST(OsdLayout, EveryAlignmentAndVerticalPosition) {
    struct Vertical {
        int position, top, bottom;
    };
    const Vertical verticals[] = {
        {kOsdTop, 50, 82},          {kOsdMiddle, 286, 318},           {kOsdBottom, 498, 530},
        {kOsdQuarterDown, 174, 206}, {kOsdThreeQuartersDown, 414, 446}, {kOsdEighthDown, 114, 146},
    };
    struct Horizontal {
        int align, left, right;
    };
    const Horizontal horizontals[] = {{kOsdLeft, 100, 300}, {kOsdCentre, 320, 520}, {kOsdRight, 540, 740}};
    for (const auto& v : verticals) {
        for (const auto& h : horizontals) {
            SCOPED_TRACE(testing::Message() << "vertical " << v.position << " align " << h.align);
            EXPECT_EQ((SkinRect{h.left, v.top, h.right, v.bottom}), OsdPlace(kArea, 200, 30, h.align, v.position));
        }
    }
}

TEST(OsdLayout, OddHeightsTruncateAndUnknownValuesKeepTheArea) {
    const SkinRect odd{0, 0, 300, 479};
    struct Row {
        int align, vertical, width;
        SkinRect expected;
    };
    const Row rows[] = {
        {kOsdLeft, kOsdMiddle, 50, {0, 235, 50, 267}},
        {kOsdLeft, kOsdQuarterDown, 50, {0, 123, 50, 155}},
        {kOsdLeft, kOsdThreeQuartersDown, 50, {0, 363, 50, 395}},
        {kOsdLeft, kOsdEighthDown, 50, {0, 63, 50, 95}},
        {kOsdCentre, kOsdTop, 51, {124, 0, 175, 32}},
        // Unknown vertical position and alignment: the area's sides stay.
        {kOsdLeft, 6, 50, {0, 0, 50, 479}},
        {kOsdLeft, -1, 50, {0, 0, 50, 479}},
        {3, kOsdTop, 50, {0, 0, 300, 32}},
        // A centred text as wide as the area keeps the area's sides.
        {kOsdCentre, kOsdTop, 300, {0, 0, 300, 32}},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(testing::Message() << "align " << r.align << " vertical " << r.vertical << " width " << r.width);
        EXPECT_EQ(r.expected, OsdPlace(odd, r.width, 30, r.align, r.vertical));
    }
}

TEST(OsdLayout, AreaWidthAndFontHeight) {
    EXPECT_EQ((SkinRect{15, 15, 785, 585}), OsdArea(SkinRect{0, 0, 800, 600}));
    EXPECT_EQ(35, OsdFollowFontHeight(OsdArea(SkinRect{0, 0, 800, 600})));
    struct Row {
        int measured, expected;
    };
    // Nothing measured or wider than the area: the area's width less 5.
    const Row rows[] = {{0, 635}, {641, 635}, {640, 640}, {200, 200}, {1, 1}};
    for (const auto& r : rows)
        EXPECT_EQ(r.expected, OsdTextWidth(r.measured, kArea)) << r.measured;
}

TEST(OsdLayout, FollowMovesOnlyBeyondThreePixels) {
    const SkinRect stored{100, 100, 300, 140};
    struct Row {
        int dl, dt, dr, db;
        bool moves;
    };
    const Row rows[] = {
        {0, 0, 0, 0, false},   {3, 3, 3, 3, false},  {-3, -3, -3, -3, false}, {4, 0, 0, 0, true},
        {0, -4, 0, 0, true},   {0, 0, 4, 0, true},   {0, 0, 0, -4, true},     {3, -3, 4, 3, true},
    };
    for (const auto& r : rows) {
        const SkinRect placed{stored.left + r.dl, stored.top + r.dt, stored.right + r.dr, stored.bottom + r.db};
        EXPECT_EQ(r.moves, OsdFollowMoves(stored, placed)) << r.dl << " " << r.dt << " " << r.dr << " " << r.db;
    }
}

}  // namespace
