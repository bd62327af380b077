// The frame's aspect, the picture-in-picture insets and the title numbers.
#include "app/VideoLayout.h"

#include <gtest/gtest.h>

namespace {

// RECT has no comparison operator of its own.
bool Same(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// Comparing text lets a failed expectation print all four edges.
std::string Text(const RECT& r) {
    return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
           std::to_string(r.bottom);
}

// Each inset takes eight numbers: left, top, width and height as numerator and denominator, in
// parts of the client area. The insets sit top left, top right, bottom left and bottom right, each
// a third wide and high.
const PipTable kDefaults = {0, 3, 0, 3, 1, 3, 1, 3, 2, 3, 0, 3, 1, 3, 1, 3,
                            0, 3, 2, 3, 1, 3, 1, 3, 2, 3, 2, 3, 1, 3, 1, 3};

TEST(VideoLayout, FrameKeepsItsAspectByHeight) {
    const RECT frame{100, 50, 900, 410};  // height 360
    // Left, top and height stay and the right edge moves: 360 * 4 / 3 = 480 puts it at 580, and
    // 360 * 16 / 9 = 640 puts it at 740.
    EXPECT_EQ("100,50,580,410", Text(FitFrameToAspect(frame, kFrameAspect4x3)));
    EXPECT_EQ("100,50,740,410", Text(FitFrameToAspect(frame, kFrameAspect16x9)));
    EXPECT_TRUE(Same(frame, FitFrameToAspect(frame, kFrameAspectFree)));
}

TEST(VideoLayout, SizingByEdges) {
    const RECT proposed{0, 0, 800, 360};
    // Edges 3 and 6 (top and bottom) keep the dragged height, so 360 gives a width of 640. The
    // right edge and the corner keep the width, so 800 gives a height of 450 at 16:9 or 600 at
    // 4:3.
    const struct {
        const char* name;
        int edge, aspect;
        const char* expected;
    } cases[] = {
        {"16:9 by the bottom edge changes the width", 6, 2, "0,0,640,360"},
        {"16:9 by the top edge changes the width", 3, 2, "0,0,640,360"},
        {"16:9 by the right edge changes the height", 2, 2, "0,0,800,450"},
        {"16:9 by a corner changes the height", 8, 2, "0,0,800,450"},
        {"4:3 by the right edge", 2, 1, "0,0,800,600"},
        {"free aspect keeps the drag", 6, 0, "0,0,800,360"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.expected, Text(SizeFrameToAspect(proposed, c.edge, c.aspect))) << c.name;
    }
}

TEST(VideoLayout, InsetRectangles) {
    const RECT client{0, 0, 960, 540};
    // A third of 960 by 540 is 320 by 180. A known source aspect replaces the table's height, so
    // 4:3 gives 320 * 3 / 4 = 240; codes 0 and 7 keep the table's 180.
    const struct {
        const char* name;
        int k, aspectCode;
        const char* expected;
    } cases[] = {
        {"first inset, 16:9 source", 0, 3, "0,0,320,180"},
        {"first inset, unknown aspect takes the table's height", 0, 0, "0,0,320,180"},
        {"first inset, 4:3 source", 0, 2, "0,0,320,240"},
        {"second inset, top right", 1, 3, "640,0,960,180"},
        {"fourth inset, bottom right, unknown aspect", 3, 7, "640,360,960,540"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.expected, Text(PipRect(PipRecordAt(kDefaults, c.k), client, c.aspectCode))) << c.name;
    }
    // The client's own origin is added: 110 and 220 shift the same 320 by 180 inset to 430 and
    // 400.
    EXPECT_EQ("110,220,430,400", Text(PipRect(PipRecordAt(kDefaults, 0), RECT{110, 220, 1070, 760}, 3)));
}

TEST(VideoLayout, TableValuesOfZeroOrBelowAddNothing) {
    const RECT client{10, 20, 970, 560};
    // A fraction with a zero or negative part counts as 0. In the third row the top therefore
    // stays at 20, while the left is 10 + 960 / 3 = 330. In the last row the sums stop at the
    // largest 32-bit value instead of wrapping.
    const struct {
        const char* name;
        PipRecord record;
        const char* expected;
    } cases[] = {
        {"all zero", {0, 0, 0, 0, 0, 0, 0, 0}, "10,20,10,20"},
        {"negative denominators", {1, -3, 1, -3, 1, -3, 1, -3}, "10,20,10,20"},
        {"zero top denominator", {1, 3, 1, 0, 1, 3, 1, 3}, "330,20,650,200"},
        {"huge numerators stay in range", {0x7FFFFFFF, 1, 0, 1, 0x7FFFFFFF, 1, 1, 1}, "2147483647,20,2147483647,560"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.expected, Text(PipRect(c.record, client, 0))) << c.name;
    }
}

TEST(VideoLayout, AMovedInsetIsRememberedAndPlacedBackTheSame) {
    PipTable table = kDefaults;
    const RECT client{0, 0, 960, 540};
    const RECT moved{100, 50, 400, 250};
    ASSERT_TRUE(RememberPipRect(table, 2, moved, client));
    // Aspect code 0 makes the remembered height count; a known source aspect would replace it.
    EXPECT_TRUE(Same(moved, PipRect(PipRecordAt(table, 2), client, 0)));
    for (int k : {0, 1, 3}) {
        EXPECT_TRUE(Same(PipRect(PipRecordAt(kDefaults, k), client, 0), PipRect(PipRecordAt(table, k), client, 0)));
    }

    // A client area without width or height gives no fraction to store, and index 4 lies past the
    // last inset. A refused call must leave the whole table as it was.
    const PipTable before = table;
    EXPECT_FALSE(RememberPipRect(table, 0, moved, RECT{0, 0, 0, 0}));
    EXPECT_FALSE(RememberPipRect(table, 0, moved, RECT{0, 0, 960, 0}));
    EXPECT_FALSE(RememberPipRect(table, 4, moved, client));
    EXPECT_EQ(before, table);
}

TEST(VideoLayout, TitleNumbers) {
    // Only the last number is replaced, so "A #1 #3" keeps its #1. A lone "#" counts as title text
    // and gets a number added.
    const struct {
        const char* title;
        int number;
        const char* expected;
    } cases[] = {
        {"Lumarq #1", 2, "Lumarq #2"},
        {"Lumarq", 1, "Lumarq #1"},
        {"A #1 #3", 4, "A #1 #4"},
        {"#", 2, "# #2"},
        {"", 1, " #1"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.expected, NumberedTitle(c.title, c.number)) << c.title;
    }
}

}  // namespace
