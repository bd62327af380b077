// The sub-page table, Next and Previous, the Goto range, typed page numbers
// and the viewer's stored frame rectangles.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "teletext/PageNavigation.h"
#include "teletext/ViewerLayout.h"

namespace {

using teletext::CSubPageTable;
using teletext::PageChoice;

// Checks the sub-page table through its own calls, then fills tables with known rows and moves
// through them with Next and Previous. The Goto range, digit keys, typed numbers and frame
// rectangles are checked as plain functions without a table. Each test builds its own state, so
// they may run in any order. This helper copies a row out through Count and At, so that one
// comparison covers its order and its length; an unlisted page gives an empty vector.
std::vector<int> Row(const CSubPageTable& table, int page) {
    std::vector<int> row;
    for (int index = 0; index < table.Count(page); ++index)
        row.push_back(table.At(page, index));
    return row;
}

// The sub-pages go in as 5, 1, 3, so the expected 1, 3, 5 shows that the table sorts them and does
// not just append.
TEST(SubPageTableTest, KeepsEachRowAscendingWithoutRepeats) {
    CSubPageTable table;
    EXPECT_FALSE(table.IsKnown(100));
    EXPECT_TRUE(table.Insert(100, 5));
    EXPECT_TRUE(table.Insert(100, 1));
    EXPECT_TRUE(table.Insert(100, 3));
    // A repeat is refused and leaves the row as it was, which the comparison after it confirms.
    EXPECT_FALSE(table.Insert(100, 3));
    EXPECT_EQ(Row(table, 100), (std::vector<int>{1, 3, 5}));
    EXPECT_EQ(table.First(100), 1);
    EXPECT_EQ(table.Last(100), 5);
    EXPECT_EQ(table.IndexOf(100, 3), 1);
    EXPECT_EQ(table.IndexOf(100, 4), -1);

    // 99 and 900 lie just outside the pages 100 to 899 that the table takes.
    for (int page : {99, 900, -1})
        EXPECT_FALSE(table.Insert(page, 1)) << page;
    EXPECT_FALSE(table.Insert(100, -1));
    EXPECT_EQ(table.At(950, 0), teletext::kNoSubPage);

    table.Reset();
    EXPECT_FALSE(table.IsKnown(100));
}

TEST(SubPageTableTest, ASixtyFifthSubPageIsNotListed) {
    CSubPageTable table;
    // The 64 values are the odd numbers 1 to 127, so 0 would sort in front of them and 200 behind,
    // and neither is a repeat.
    for (int subPage = 0; subPage < 64; ++subPage)
        ASSERT_TRUE(table.Insert(850, subPage * 2 + 1));
    EXPECT_FALSE(table.Insert(850, 0)) << "a full row takes nothing, not even in front";
    EXPECT_FALSE(table.Insert(850, 200));
    EXPECT_EQ(table.Count(850), 64);
    EXPECT_EQ(table.First(850), 1);
    EXPECT_EQ(table.Last(850), 127);
}

// Pages 102 and 103 stay without sub-pages on purpose: moving onto such a page must give sub-page
// 0, and moving off it must still work in both directions.
TEST(PageMoveTest, NextAndPreviousFollowTheTable) {
    CSubPageTable table;
    for (auto [page, subPage] : {std::pair{100, 1}, {100, 2}, {101, 1}, {101, 2}, {101, 3}, {899, 4}, {899, 7}})
        table.Insert(page, subPage);
    struct Case {
        bool next;
        PageChoice from;
        PageChoice to;
    };
    const Case cases[] = {
        {true, {100, 1}, {100, 2}},
        {true, {100, 2}, {101, 1}},    // last sub-page: the next page's first
        {true, {101, 3}, {102, 0}},    // an unknown next page: sub-page 0
        {true, {101, 9}, {102, 0}},    // a sub-page not listed counts as the last
        {true, {899, 7}, {899, 7}},    // nothing after 899
        {true, {899, 4}, {899, 7}},
        {false, {101, 3}, {101, 2}},
        {false, {101, 1}, {100, 2}},   // first sub-page: the last one of the page before
        {false, {102, 0}, {101, 3}},
        {false, {100, 1}, {100, 1}},   // nothing before 100
        {false, {103, 0}, {102, 0}},
    };
    for (const Case& c : cases) {
        const PageChoice moved = c.next ? NextPage(table, c.from) : PreviousPage(table, c.from);
        EXPECT_EQ(moved, c.to) << (c.next ? "next from " : "previous from ") << c.from.page << "/" << c.from.subPage;
    }
}

// The listed sub-pages have a gap from 40 to 99, so Next must step along the table's entries and
// not add one. The Goto range is checked apart from the table and ends at 99.
TEST(PageMoveTest, SubPagesFortyAndAboveAreReachable) {
    CSubPageTable table;
    table.Insert(300, 39);
    table.Insert(300, 40);
    table.Insert(300, 99);
    EXPECT_EQ(NextPage(table, {300, 39}), (PageChoice{300, 40}));
    EXPECT_EQ(NextPage(table, {300, 40}), (PageChoice{300, 99}));
    for (int subPage : {0, 39, 40, 99})
        EXPECT_TRUE(teletext::IsGoToTarget(300, subPage)) << subPage;
    EXPECT_FALSE(teletext::IsGoToTarget(300, 100));
    EXPECT_FALSE(teletext::IsGoToTarget(300, -1));
    EXPECT_FALSE(teletext::IsGoToTarget(99, 0));
    EXPECT_FALSE(teletext::IsGoToTarget(900, 0));
    EXPECT_TRUE(teletext::IsGoToTarget(899, 0));
}

// Tries each key code from 0 to 255 against the two digit ranges, so a letter or function key that
// gave a digit would show up.
TEST(TypedPageTest, DigitsComeFromDigitKeysAndTheKeypadOnly) {
    for (unsigned key = 0; key < 256; ++key) {
        int expected = -1;
        if (key >= '0' && key <= '9')
            expected = static_cast<int>(key - '0');
        else if (key >= 0x60 && key <= 0x69)   // VK_NUMPAD0 to VK_NUMPAD9
            expected = static_cast<int>(key - 0x60);
        EXPECT_EQ(teletext::DigitOfKey(key), expected) << "key " << key;
    }
    EXPECT_EQ(teletext::DigitOfKey('A'), -1) << "letters A to I typed digits before";
}

// The number grows as 1, 10, 100. A further 2 would make 1002, so it becomes 2, then 20 and 201.
TEST(TypedPageTest, AFourthDigitStartsANewNumber) {
    int typed = 0;
    for (int digit : {1, 0, 0})
        typed = teletext::TypeDigit(typed, digit);
    EXPECT_EQ(typed, 100);
    for (int digit : {2, 0, 1})
        typed = teletext::TypeDigit(typed, digit);
    EXPECT_EQ(typed, 201) << "1002 restarts the number at 2";
}

// The desktop is 1280 x 1024, so the top must stay below 994. The refused rectangles sit on or
// just past a limit: -10 to 1275 is 1285 wide and fails by its width alone.
TEST(FrameRectTest, OnlyRectanglesOnTheDesktopAreUsed) {
    struct Case {
        teletext::StoredRect rect;
        bool usable;
    };
    const Case cases[] = {
        {{100, 100, 508, 470}, true},
        {{100, -19, 508, 351}, true},
        {{100, -20, 508, 350}, false},   // a stored top of -20: the frame is centred instead
        {{0, 0, 0, 0}, false},
        {{500, 100, 100, 470}, false},
        {{100, 995, 508, 1300}, false},  // top at the desktop's bottom - 30 or below
        {{1280, 100, 1600, 470}, false}, // left at the right edge
        {{-400, 100, 0, 470}, false},    // right at 0
        {{-10, 0, 1275, 300}, false},    // as wide as the desktop
        {{0, 0, 500, 1024}, false},      // as high as the desktop
    };
    for (const Case& c : cases) {
        EXPECT_EQ(teletext::IsUsableFrameRect(c.rect, 1280, 1024), c.usable)
            << c.rect.left << "," << c.rect.top << "," << c.rect.right << "," << c.rect.bottom;
    }
}

}  // namespace
