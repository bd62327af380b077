// Skin bitmaps, state images, film strips and the transparent draw on
// pictures written by the test; bad pictures fall back.
#include "SkinTestSupport.h"

#include "skin/SkinBitmap.h"
#include "skin/SkinFolder.h"
#include "skin/SkinStateImage.h"
#include "skin/controls/HelperControls.h"

namespace {

// Pictures are written to the fixture folder, loaded through the skin classes and read back pixel
// by pixel. The loading tests cover plain bitmaps, regions, state images and film strips, along
// with names and files that must be refused. The last two draw into a bitmap selected into a
// memory device context, which has to be deselected before its pixels are read.
class SkinPictures : public ::testing::Test {
protected:
    // The application is set up before each test body; the folder member already exists by then.
    void SetUp() override { InitSkinTestApp(); }
    SkinFolderFixture folder;
};

// A bitmap that cannot be read has width 0 and gives CLR_INVALID, so the comparison fails without
// indexing an empty array. The coordinates are not checked and must lie inside the picture.
COLORREF PixelOf(HBITMAP bitmap, int x, int y) {
    const SkinPixels pixels = ReadSkinPixels(bitmap);
    return pixels.width ? pixels.colours[size_t(y) * pixels.width + x] : CLR_INVALID;
}

TEST_F(SkinPictures, BitmapsLoadByNameAndRefuseBadFiles) {
    folder.WritePicture("Play", SolidPixels(4, 3, 0x00FF00));
    CSkinBitmap bitmap;
    // The name is given without an extension, and .BMP is added to form the file name.
    bitmap.SetName("Play");
    EXPECT_STREQ("Play.BMP", bitmap.GetFileName());
    ASSERT_TRUE(bitmap.LoadByName());
    EXPECT_EQ(4, bitmap.Size().cx);
    EXPECT_EQ(0x00FF00u, PixelOf(static_cast<HBITMAP>(bitmap.m_hObject), 1, 1));
    CSkinBitmap nameless;
    EXPECT_EQ(0, nameless.LoadByName());

    struct Case {
        const char* what;
        std::string bytes;
        bool loads;
    };
    const SkinPixels small = SolidPixels(3, 2, 0xFFFFFF);
    // Bytes 18 to 20 are the low bytes of the little-endian width in the BMP header, which was 3;
    // the rest of the file stays valid.
    std::string huge = BmpBytes(small);
    huge[18] = '\xff';
    huge[19] = '\xff';
    huge[20] = '\x0f';  // width 0x0FFFFF: claims far more than it holds
    // The truncated row keeps 30 bytes, less than the 54 of the two standard headers, so it breaks
    // off before any pixels.
    const Case cases[] = {
        {"24-bit", BmpBytes(small, 24), true},
        {"32-bit", BmpBytes(small, 32), true},
        {"8-bit", BmpBytes(small, 8), true},
        {"1-bit", BmpBytes(small, 1), true},
        {"truncated", BmpBytes(SolidPixels(40, 40, 0)).substr(0, 30), false},
        {"not BMP", "GIF89a this is no bitmap", false},
        {"empty", "", false},
        {"huge size", huge, false},
    };
    for (const Case& c : cases) {
        // The same file is overwritten in each round, while the bitmap object is new, so a null
        // handle shows that a failed load leaves nothing behind.
        folder.WriteBytes("case.bmp", c.bytes);
        CSkinBitmap loaded;
        EXPECT_EQ(c.loads, loaded.LoadFromFile(folder.Path("case.bmp").c_str()) != 0) << c.what;
        if (!c.loads) {
            EXPECT_EQ(nullptr, loaded.m_hObject) << c.what;
        }
    }
}

// Refused are a parent path, a subfolder, a drive prefix and a double dot. An empty path is the
// sign of refusal, and the plain name is checked first to show that a path is otherwise returned.
TEST_F(SkinPictures, NamesThatLeaveTheFolderLoadNothing) {
    folder.WritePicture("inside", SolidPixels(2, 2, 0));
    EXPECT_FALSE(SkinPicturePath("inside").IsEmpty());
    for (const char* name : {"..\\inside", "sub/inside", "C:inside", "a..b"}) {
        EXPECT_TRUE(SkinPicturePath(name).IsEmpty()) << name;
        CSkinPicture picture;
        picture.LoadBitmap(name);  // nothing to load, no crash
    }
}

TEST_F(SkinPictures, RegionFromBitmapCutsMagenta) {
    SkinPixels pixels = SolidPixels(10, 10, 0x336699);
    PaintPixels(pixels, 2, 2, 3, 6, 0xFF00FF);
    folder.WritePicture("Thumb", pixels);
    CSkinBitmap thumb;
    ASSERT_TRUE(thumb.LoadFromFile(SkinPicturePath("Thumb")));
    CRgn region;
    ASSERT_EQ(1, CSkinBitmap::RegionFromBitmap(&thumb, &region));
    CRgn expected, cut;
    // The expected shape is the full square minus the magenta column, built with GDI so that
    // EqualRgn compares the whole area.
    expected.CreateRectRgn(0, 0, 10, 10);
    cut.CreateRectRgn(2, 2, 3, 6);
    expected.CombineRgn(&expected, &cut, RGN_DIFF);
    EXPECT_TRUE(region.EqualRgn(&expected));
    CSkinBitmap empty;
    // On failure the region handed in is emptied too, although it still held the shape from the
    // successful call.
    EXPECT_EQ(0, CSkinBitmap::RegionFromBitmap(&empty, &region));
    EXPECT_EQ(nullptr, region.m_hObject);
}

TEST_F(SkinPictures, StateImageFromFilesAndAlternativeName) {
    folder.WritePicture("OnlyU", SolidPixels(6, 4, 0x0000FF));
    CSkinStateImage only;
    // State letters are appended to the whole name, so the U picture of OnlyU is the file OnlyUU.
    // It is the one state found, hence a mask of 1.
    only.SetName("OnlyU");
    folder.WritePicture("OnlyUU", SolidPixels(6, 4, 0x0000FF));
    ASSERT_TRUE(only.LoadFromFiles());
    EXPECT_EQ(0x1u, only.GetStateMask());
    CBitmap out;
    // Asking for a state that was not loaded returns false and leaves the output without a bitmap.
    EXPECT_FALSE(only.GetStateBitmap(kStateD, out));
    EXPECT_EQ(nullptr, out.m_hObject);

    folder.WritePicture("AltU", SolidPixels(5, 5, 0x00FF00));
    folder.WritePicture("AltH", SolidPixels(5, 5, 0xFF0000));
    folder.WritePicture("AltDU", SolidPixels(5, 5, 0x00FFFF));
    CSkinStateImage alt;
    // No files exist for the first name, so the states are taken from the alternative one, and the
    // mask has a bit for each of the three files written.
    alt.SetName("Missing");
    alt.SetAltName("Alt");
    ASSERT_TRUE(alt.LoadFromFiles());
    EXPECT_EQ(kStateU | kStateH | kStateDU, alt.GetStateMask());
    ASSERT_TRUE(alt.GetStateBitmap(kStateH, out));
    EXPECT_EQ(0xFF0000u, PixelOf(static_cast<HBITMAP>(out.m_hObject), 2, 2));
    // The output still holds the H picture here, so the call must replace it.
    ASSERT_TRUE(alt.GetStateBitmap(kStateDU, out));
    EXPECT_EQ(0x00FFFFu, PixelOf(static_cast<HBITMAP>(out.m_hObject), 2, 2));

    CSkinStateImage none;
    none.SetName("Nothing");
    EXPECT_FALSE(none.LoadFromFiles());
    EXPECT_EQ(0u, none.GetStateMask());
    // Eight missing bitmaps count as a failure, just as missing files do.
    EXPECT_FALSE(none.LoadFromBitmaps(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr));
}

TEST_F(SkinPictures, FilmStripOfFourByThreeWithTwoWhiteCellsHasTenFrames) {
    const int fw = 9, fh = 6;
    // The strip is 39 pixels wide, and the 3 left over after four frames of 9 form no column. Ten
    // cells are coloured and the last two stay white, which marks them as empty.
    SkinPixels grid = SolidPixels(4 * fw + 3, 3 * fh, 0xFFFFFF);
    // Cells are numbered row by row: cell 6 is column 2 of row 1, covering x 18 to 26 and y 6 to
    // 11. Each has its own shade, so a wrong order would show.
    for (int cell = 0; cell < 10; ++cell)
        PaintPixels(grid, (cell % 4) * fw, (cell / 4) * fh, (cell % 4 + 1) * fw, (cell / 4 + 1) * fh,
                    0x000010u * (cell + 1));
    folder.WritePicture("Knob", grid);
    CSkinStateImage frames;
    frames.SetName("Knob");
    // The frame size has to be set before loading, as the grid is computed from it.
    EXPECT_FALSE(frames.LoadFrames(0));  // no frame size yet
    frames.SetFrameRect(RECT{0, 0, fw, fh});
    ASSERT_TRUE(frames.LoadFrames(0));
    ASSERT_EQ(10, frames.GetFrameCount());
    CBitmap frame;
    for (int i = 0; i < 10; ++i) {
        ASSERT_TRUE(frames.GetFrame(i, frame));
        // The point (4, 3) lies near the middle of a 9 by 6 frame, away from its neighbours.
        EXPECT_EQ(0x000010u * (i + 1), PixelOf(static_cast<HBITMAP>(frame.m_hObject), 4, 3)) << i;
    }
    EXPECT_FALSE(frames.GetFrame(10, frame));

    folder.WritePicture("Degenerate", SolidPixels(3, 3, 0xFFFFFF));
    CSkinStateImage degenerate;
    degenerate.SetName("Degenerate");
    degenerate.SetFrameRect(RECT{0, 0, 9, 6});  // larger than the image: no cells
    EXPECT_FALSE(degenerate.LoadFrames(0));
    EXPECT_EQ(0, degenerate.GetFrameCount());
}

TEST_F(SkinPictures, DrawTransparentLeavesTheKeyColourOut) {
    SkinPixels thumb = SolidPixels(4, 4, 0x0000FF);
    PaintPixels(thumb, 0, 0, 2, 4, 0xFF00FF);
    folder.WritePicture("Overlay", thumb);
    CTransparentBitmap overlay;
    CSkinBitmap loaded;
    ASSERT_TRUE(loaded.LoadFromFile(SkinPicturePath("Overlay")));
    // Detach hands the bitmap over, so there is a single owner to delete it.
    overlay.Attach(loaded.Detach());
    EXPECT_EQ(4, overlay.GetWidth());

    CClientDC screen(nullptr);
    CDC dc;
    dc.CreateCompatibleDC(&screen);
    CBitmap target;
    // It is made from the screen, because a new memory context holds a monochrome bitmap and would
    // give a monochrome target.
    target.CreateCompatibleBitmap(&screen, 8, 8);
    HGDIOBJ old = dc.SelectObject(static_cast<HBITMAP>(target.m_hObject));
    dc.FillSolidRect(0, 0, 8, 8, 0x00FF00);
    // Drawn at (2, 2), the picture covers 2 to 5 both ways. Target (2, 2) is its magenta corner,
    // (5, 5) its last pixel in the right half, and (7, 7) lies outside.
    overlay.DrawTransparent(&dc, 2, 2, 0xFF00FF);
    dc.SelectObject(old);
    EXPECT_EQ(0x00FF00u, PixelOf(static_cast<HBITMAP>(target.m_hObject), 2, 2));  // key: background shows
    EXPECT_EQ(0x0000FFu, PixelOf(static_cast<HBITMAP>(target.m_hObject), 5, 5));  // thumb drawn
    EXPECT_EQ(0x00FF00u, PixelOf(static_cast<HBITMAP>(target.m_hObject), 7, 7));  // outside untouched
}

TEST_F(SkinPictures, LevelBarDrawsFrameAndLevel) {
    CClientDC screen(nullptr);
    CDC dc;
    dc.CreateCompatibleDC(&screen);
    CBitmap target;
    target.CreateCompatibleBitmap(&screen, 20, 10);
    HGDIOBJ old = dc.SelectObject(static_cast<HBITMAP>(target.m_hObject));
    struct Case {
        int levelWidth;
        COLORREF inside;
    };
    // Pixel (1, 5) tells the rounds apart: a level 10 wide colours it, one 2 wide leaves it white.
    // The frame at x 0 is black in both.
    for (const Case& c : {Case{10, 0x00FF00}, Case{2, 0xFFFFFF}}) {
        // The background is repainted so that nothing of the previous level remains.
        dc.FillSolidRect(0, 0, 20, 10, 0xFFFFFF);
        CLevelBar bar;
        bar.SetBarRects(0, 0, 20, 10, 0, 0, c.levelWidth, 10);
        bar.DrawLevel(&dc, 0x00FF00);
        // The target is taken out of the context for reading, then selected again at the end of
        // the round.
        dc.SelectObject(old);
        EXPECT_EQ(0x000000u, PixelOf(static_cast<HBITMAP>(target.m_hObject), 0, 5));
        EXPECT_EQ(c.inside, PixelOf(static_cast<HBITMAP>(target.m_hObject), 1, 5)) << c.levelWidth;
        EXPECT_EQ(0xFFFFFFu, PixelOf(static_cast<HBITMAP>(target.m_hObject), 15, 5));
        old = dc.SelectObject(static_cast<HBITMAP>(target.m_hObject));
    }
    // The target is destroyed before the context, so it must not still be selected then.
    dc.SelectObject(old);
}

}  // namespace
