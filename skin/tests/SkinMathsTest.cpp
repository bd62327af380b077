// The skinned windows' arithmetic on generated pixels and the Parts' cases.
#include <gtest/gtest.h>

#include <algorithm>

#include "skin/SkinMaths.h"

namespace {

// Pure arithmetic is checked here without windows: cutting regions by key colour, splitting film
// strips, choosing button faces, converting slider positions and scaling layouts. Filled and Paint
// build small images in memory, stored row by row, for the region and shape tests. The other tests
// pass numbers straight in and compare exact results, so a change in rounding or in an edge rule
// shows up directly.
SkinPixels Filled(int w, int h, uint32_t colour) {
    SkinPixels p;
    p.width = w;
    p.height = h;
    p.colours.assign(size_t(w) * h, colour);
    return p;
}

// The right and bottom bounds are excluded, as in the rectangles the tests compare with. Nothing
// is clipped, so the caller must stay inside the image.
void Paint(SkinPixels& p, int x0, int y0, int x1, int y1, uint32_t colour) {
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            p.colours[size_t(y) * p.width + x] = colour;
}

// Column 2 is magenta in rows 2 to 5, which comes back as one run with right 3 and bottom 6, both
// exclusive.
TEST(SkinRegions, MagentaColumnPieceIsCut) {
    SkinPixels p = Filled(10, 10, 0x123456);
    Paint(p, 2, 2, 3, 6, kSkinMagenta);
    const auto runs = KeyColourRuns(p, kSkinMagenta, 10, 10);
    ASSERT_EQ(1u, runs.size());
    EXPECT_EQ((SkinRect{2, 2, 3, 6}), runs[0]);
}

TEST(SkinRegions, MasksOfOtherSizesThanTheWindow) {
    SkinPixels all = Filled(4, 3, kSkinBlack);
    EXPECT_EQ(4u, KeyColourRuns(all, kSkinBlack, 4, 3).size());  // one run per column: all cut
    // A smaller mask leaves the rest of the window; a larger one adds nothing outside.
    SkinPixels small = Filled(2, 2, kSkinBlack);
    // The mask covers columns 0 and 1 of the 5 by 5 window, so the second run is column 1, rows 0
    // and 1.
    auto runs = KeyColourRuns(small, kSkinBlack, 5, 5);
    ASSERT_EQ(2u, runs.size());
    EXPECT_EQ((SkinRect{1, 0, 2, 2}), runs[1]);
    // An 8 by 8 mask on a 3 by 2 window is clipped to three columns of two rows.
    SkinPixels large = Filled(8, 8, kSkinBlack);
    runs = KeyColourRuns(large, kSkinBlack, 3, 2);
    ASSERT_EQ(3u, runs.size());
    for (const SkinRect& r : runs)
        EXPECT_TRUE(r.right <= 3 && r.bottom <= 2);
    EXPECT_TRUE(KeyColourRuns(Filled(4, 4, 0xFFFFFF), kSkinBlack, 4, 4).empty());
    EXPECT_TRUE(KeyColourRuns(SkinPixels{}, kSkinBlack, 4, 4).empty());
}

// Integer division drops the remainders: 41 / 9 gives 4 columns and 20 / 6 gives 3 rows.
TEST(SkinFilm, FourByThreeGridWithTwoWhiteCellsGivesTen) {
    const FilmGrid grid = FilmGridOf(4 * 9 + 5, 3 * 6 + 2, 9, 6);  // partial cells ignored
    EXPECT_EQ(4, grid.columns);
    EXPECT_EQ(3, grid.rows);
    // The callback says whether a cell is blank. Cells 10 and 11 are, so 10 of the 12 remain and
    // the last index is 9.
    const auto cells = FilledFilmCells(grid, [](int i) { return i >= 10; });
    ASSERT_EQ(10u, cells.size());
    EXPECT_EQ(9, cells.back());
    // A frame width of 0 must give no columns instead of a division by zero.
    EXPECT_EQ(0, FilmGridOf(10, 10, 0, 5).columns);
    // None of the 4000 cells is blank, so it is the frame limit that ends the list.
    const auto capped = FilledFilmCells(FilmGridOf(4000, 1, 1, 1), [](int) { return false; });
    EXPECT_EQ(size_t(kMaxFilmFrames), capped.size());
}

// The mask tells which state pictures exist, and a missing one falls back to another while the
// caption colour can still follow the real state. Pressed with just U available draws U in the
// pressed colour. Disabled wins over highlight and asks for the highlight to be cleared.
TEST(SkinButtonFace, ChoiceTable) {
    struct Case {
        const char* what;
        uint32_t mask;
        bool checked, hovering, selected, disabled, highlight;
        uint32_t state;
        CaptionColour colour;
        bool cleared;
    };
    // All nine state bits are set, so no fallback is needed in the rows that use it.
    const uint32_t all = 0x1FF;
    const Case cases[] = {
        {"only U, pressed", kStateU, false, false, true, false, false, kStateU, CaptionColour::Pressed, false},
        {"disabled highlighted", kStateU | kStateX | kStateHS, false, false, false, true, true, kStateX,
         CaptionColour::Disabled, true},
        {"highlight", all, false, false, false, false, true, kStateHS, CaptionColour::MouseOver, false},
        {"hover", all, false, true, false, false, false, kStateH, CaptionColour::MouseOver, false},
        {"checked pressed only DU", kStateU | kStateDU, true, false, true, false, false, kStateDU,
         CaptionColour::Pressed, false},
        {"checked hover", all, true, true, false, false, false, kStateDH, CaptionColour::MouseOver, false},
        {"checked without DU", kStateU, true, false, false, false, true, kStateU, CaptionColour::Normal, false},
    };
    for (const Case& c : cases) {
        const ButtonFace f = ChooseButtonFace(c.mask, c.checked, c.hovering, c.selected, c.disabled, c.highlight);
        EXPECT_EQ(c.state, f.state) << c.what;
        EXPECT_EQ(c.colour, f.colour) << c.what;
        EXPECT_EQ(c.cleared, f.clearHighlight) << c.what;
    }
    EXPECT_EQ(8, SlotOfState(kStateHS));
    // A value outside the nine states maps to slot 0.
    EXPECT_EQ(0, SlotOfState(0x200));
}

TEST(SkinSlider, LinearPositions) {
    // The fields are width, height, thumb width, thumb height, minimum, maximum and style. The
    // thumb is centred on the point, so 55 gives (55 - 5) / (110 - 10) = 0.5 of the range, which
    // is 50. Points beyond the ends are clamped.
    SliderGeometry g{110, 20, 10, 10, 0, 100, 0};
    EXPECT_EQ(50, SliderPointToPos(g, {55, 0}));
    EXPECT_EQ(0, SliderPointToPos(g, {0, 0}));
    EXPECT_EQ(100, SliderPointToPos(g, {200, 0}));
    // Style 3 runs upwards: with 50 pixels of travel, y 5 is the maximum 25 and y 55 is 0.
    SliderGeometry v{20, 60, 10, 10, 0, 25, 3};
    EXPECT_EQ(25, SliderPointToPos(v, {0, 5}));
    EXPECT_EQ(0, SliderPointToPos(v, {0, 55}));
    EXPECT_EQ(0, SliderPointToPos(SliderGeometry{10, 10, 10, 10, 0, 100, 0}, {5, 5}));  // no room: 0
    // An empty range gives 0, not the shared limit of 5.
    EXPECT_EQ(0, SliderPointToPos(SliderGeometry{110, 20, 10, 10, 5, 5, 0}, {55, 0}));
    EXPECT_EQ((SkinPoint{50, 5}), SliderThumbOrigin(g, 50));
    // Style 1 is reversed, so position 0 puts the thumb at the far right, x 100. The 5 centres a
    // thumb 10 high in 20.
    EXPECT_EQ((SkinPoint{100, 5}), SliderThumbOrigin(SliderGeometry{110, 20, 10, 10, 0, 100, 1}, 0));
    // The fill reaches the thumb's far edge: origin 50 plus width 10.
    EXPECT_EQ((SkinPoint{60, 0}), SliderFillEdge(g, 50));
    EXPECT_EQ((SkinPoint{}), SliderThumbOrigin(SliderGeometry{110, 20, 0, 0, 0, 100, 0}, 50));
}

TEST(SkinSlider, RoundPositions) {
    // In style 6 angles run clockwise from the top. The point to the right is at 90 degrees, and
    // 90 of 270 gives 33; the one to the left is at 270 and gives 100. The upper left lies past
    // the sweep, so the old position 7 is returned.
    SliderGeometry g{100, 100, 0, 0, 0, 100, 6};
    const SkinRect rect{0, 0, 100, 100};
    EXPECT_EQ(33, RoundSliderPointToPos(g, 0, 270, rect, {90, 50}, 7));
    EXPECT_EQ(100, RoundSliderPointToPos(g, 0, 270, rect, {10, 50}, 7));
    EXPECT_EQ(7, RoundSliderPointToPos(g, 0, 270, rect, {20, 20}, 7));  // outside the sweep: stays
    // Style 4 starts at the right, and equal angles mean a full turn, so the point below the
    // centre is a quarter: 25.
    SliderGeometry four{100, 100, 0, 0, 0, 100, 4};
    EXPECT_EQ(0, RoundSliderPointToPos(four, 0, 0, rect, {90, 50}, 7));
    EXPECT_EQ(25, RoundSliderPointToPos(four, 0, 0, rect, {50, 90}, 7));
}

TEST(SkinSlider, FrameIndex) {
    // The index is rounded up and held to the last frame: 50 * 12 / 100 is exactly 6, 51 gives
    // 6.12 and so 7, and 100 would give 12 but stays at 11.
    EXPECT_EQ(6, SliderFrameIndex(50, 0, 100, 12));
    EXPECT_EQ(7, SliderFrameIndex(51, 0, 100, 12));
    EXPECT_EQ(0, SliderFrameIndex(50, 0, 0, 12));
    EXPECT_EQ(11, SliderFrameIndex(100, 0, 100, 12));
    EXPECT_EQ(0, SliderFrameIndex(-40, 0, 100, 12));
}

TEST(SkinSlider, ClickStepsAndMark) {
    SliderModel m;
    m.step = 5;
    m.pos = 10;
    // A press moves one step towards the target, from 10 to 15, and does not jump there. Later
    // drags to the same point add 5 at a time until 40 is reached, which ends the stepping.
    EXPECT_TRUE(m.Press(40));
    EXPECT_EQ(15, m.pos);
    for (int expected = 20; expected <= 40; expected += 5) {
        m.Drag(40);
        EXPECT_EQ(expected, m.pos);
    }
    EXPECT_FALSE(m.stepping);
    m.Drag(72);
    EXPECT_EQ(72, m.pos);  // free drag after reaching the target
    // Pressing at the current position changes nothing and returns false.
    EXPECT_FALSE(m.Press(72));

    // With style 1 a press at 80 goes to the mark at 30 instead. Setting the position from outside
    // is refused during a drag and beyond the range, and the old value then stays.
    SliderModel marked;
    marked.style = 1;
    marked.mark = 30;
    EXPECT_TRUE(marked.Press(80));
    EXPECT_EQ(30, marked.pos);
    EXPECT_TRUE(marked.SetPos(80, false));
    EXPECT_FALSE(marked.SetPos(50, true));  // during a drag
    EXPECT_FALSE(marked.SetPos(101, false));
    EXPECT_EQ(80, marked.pos);
}

// The two types are looked up as a pair. A second value of 3 gives a vertical offset beside 0, yet
// the pair 3, 3 gives nothing at all.
TEST(SkinSlider, ZoomTable) {
    EXPECT_EQ(7, SliderZoomFor(1, 0, 7, 9).extraWidth);
    EXPECT_EQ(9, SliderZoomFor(2, 1, 7, 9).extraHeight);
    EXPECT_EQ(7, SliderZoomFor(2, 1, 7, 9).horizontalOffset);
    EXPECT_EQ(9, SliderZoomFor(0, 3, 7, 9).verticalOffset);
    const SliderZoom none = SliderZoomFor(3, 3, 7, 9);
    EXPECT_EQ(0, none.extraWidth + none.extraHeight + none.horizontalOffset + none.verticalOffset);
}

TEST(SkinZoom, ObjectsFollowTheWindow) {
    const SkinRect r{10, 20, 40, 50};
    SkinRect out;
    // Moving shifts left and right together, so 10 and 40 become 50 and 80; stretching, two checks
    // below, leaves left at 10 and moves right to 80. A false result means that the object stays
    // as it is.
    ASSERT_TRUE(ZoomObjectRect(kSkinButton, 0, 1, 0, r, 1, 1, 40, 0, out));
    EXPECT_EQ((SkinRect{50, 20, 80, 50}), out);
    EXPECT_FALSE(ZoomObjectRect(kSkinButton, 0, 0, 0, r, 1, 1, 40, 0, out));
    ASSERT_TRUE(ZoomObjectRect(kSkinSlider, 0, 0, 1, r, 1, 1, 40, 0, out));
    EXPECT_EQ((SkinRect{10, 20, 80, 50}), out);
    ASSERT_TRUE(ZoomObjectRect(kSkinInfo, 0, 0, 3, r, 1, 1, 4, 6, out));
    EXPECT_EQ((SkinRect{10, 20, 44, 56}), out);
    EXPECT_FALSE(ZoomObjectRect(kSkinSlider, 0, 0, 3, r, 1, 1, 4, 6, out));
    // Group zoom type 9 scales the corners instead of adding offsets: x values times 1.5 and y
    // values times 2. Base pictures are excluded from this.
    ASSERT_TRUE(ZoomObjectRect(kSkinEdit, 9, 0, 0, r, 1.5f, 2.0f, 0, 0, out));
    EXPECT_EQ((SkinRect{15, 40, 60, 100}), out);
    EXPECT_FALSE(ZoomObjectRect(kSkinBase, 9, 0, 0, r, 2, 2, 0, 0, out));
}

TEST(SkinDialogMaths, PlacementAndLayout) {
    const SkinRect desktop{0, 0, 1280, 1024};
    // Centred, x is (1280 - 200) / 2 = 540, and y is 1024 - 100 - 30 = 894. Without centring the
    // given place is kept, but a y of 990 is pulled up to 894.
    EXPECT_EQ((SkinPoint{540, 894}), PlaceSkinWindow(200, 100, desktop, true, 0, 0));
    EXPECT_EQ((SkinPoint{17, 500}), PlaceSkinWindow(200, 100, desktop, false, 17, 500));
    EXPECT_EQ((SkinPoint{17, 894}), PlaceSkinWindow(200, 100, desktop, false, 17, 990));

    // The zones are top, centre, bottom, left and right of a 100 by 50 picture; the pieces between
    // them are derived from their edges.
    SkinRect zones[5] = {{20, 0, 80, 10}, {10, 10, 90, 40}, {20, 40, 80, 50}, {0, 15, 10, 35}, {90, 15, 100, 35}};
    const ZoomLayout l = MakeZoomLayout(zones, 100, 50);
    EXPECT_EQ((SkinRect{0, 0, 20, 10}), l.pieces[0]);
    EXPECT_EQ((SkinRect{80, 0, 100, 10}), l.pieces[2]);
    EXPECT_EQ((SkinRect{10, 10, 90, 40}), l.pieces[6]);
    EXPECT_EQ((SkinRect{90, 35, 100, 50}), l.pieces[9]);
    // Corners keep their size and distance from the edge, so the last piece stays 20 by 10. The
    // top middle stretches instead, from 60 to 160 wide.
    EXPECT_EQ((SkinRect{180, 90, 200, 100}), ZoomPieceDestination(l, 12, 200, 100));
    EXPECT_EQ((SkinRect{20, 0, 180, 10}), ZoomPieceDestination(l, 1, 200, 100));
    // Runs of the key colour are cut only in the border strips.
    SkinPixels composed = Filled(200, 100, kSkinMagenta);
    // The whole picture has the key colour, so a run reaching into the middle would be caught
    // here.
    for (const SkinRect& run : ZoomShapeRuns(composed, kSkinMagenta, l.centre, 100, 50, 200, 100)) {
        const bool leftOrRight = run.left <= 10 || run.left >= 190;
        EXPECT_TRUE(leftOrRight || run.bottom <= 6 || run.top >= 95) << run.left << "," << run.top;
    }
}

}  // namespace
