// The on-screen display and the text display window on the screen, over a
// fake frame: hiding after the show time, following the anchor, holding,
// the fallback for a missing anchor; composing text over a background.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <vector>

#include "SkinTestSupport.h"
#include "skin/SkinFolder.h"
#include "skin/windows/DspInfoWnd.h"
#include "skin/windows/SkOSD.h"
#include "testsupport/WaitFor.h"

using lumarq::test::WaitFor;

namespace {

// Counts the display timer's ticks, which end a text unless it is held; can
// keep them from the display, so a slow machine cannot end a text early.
class CountingOsd : public CSkOSD {
public:
    // Both counters go up before the base class handles the message. A count of n + 2 therefore
    // proves that tick n + 1 was handled completely. A swallowed display tick is still counted,
    // and the timer itself keeps running.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_TIMER && wParam == kFollowTimer)
            ++followTicks;
        if (message == WM_TIMER && wParam == kDisplayTimer) {
            ++displayTicks;
            if (swallowDisplayTicks)
                return 0;
        }
        return CSkOSD::WindowProc(message, wParam, lParam);
    }
    int displayTicks = 0;
    int followTicks = 0;
    bool swallowDisplayTicks = false;
};

// Converted to SkinRect so that the real window position compares directly with PlacedRect, in
// screen coordinates.
SkinRect WindowRectOf(const CWnd& window) {
    RECT r{};
    window.GetWindowRect(&r);
    return SkinRect{r.left, r.top, r.right, r.bottom};
}

// The client area without the frame's border and caption. ClientToScreen on a RECT maps both
// corners, so the size is kept.
SkinRect ClientOnScreen(const CWnd& window) {
    RECT r{};
    window.GetClientRect(&r);
    window.ClientToScreen(&r);
    return SkinRect{r.left, r.top, r.right, r.bottom};
}

class OsdWindow : public testing::Test {
protected:
    // The frame has to be visible and at a known size before a display is created, because the
    // expected places are computed from its client area.
    void SetUp() override {
        frame.SetWindowPos(nullptr, 40, 40, 640, 480, SWP_NOZORDER);
        frame.ShowWindow(SW_SHOW);
        frame.UpdateWindow();
    }
    // Runs while the frame is still alive but after the test body's own windows are gone, so late
    // messages are handled before the frame is destroyed.
    void TearDown() override { PumpMessages(); }

    // The 1 x 1 rectangle handed to Create. A display that follows an anchor takes its real place
    // and size in ShowText.
    const RECT start{10, 10, 11, 11};
    FakeFrame frame;
};

// The third argument of Create switches following on, the fourth lets the show time end the text.
TEST_F(OsdWindow, ShowTimeEndsTheText) {
    CSkOSD osd;
    osd.SetShowTime(50);
    ASSERT_TRUE(osd.Create(&start, &frame, TRUE, TRUE, FALSE, kOsdCentre, kOsdBottom));
    osd.ShowText("Channel 7");
    EXPECT_TRUE(osd.IsWindowVisible());
    const SkinRect area = OsdArea(ClientOnScreen(frame));
    const SkinRect placed = osd.PlacedRect();
    EXPECT_EQ(placed, WindowRectOf(osd));
    EXPECT_EQ(area.bottom, placed.bottom);
    // One line of text is the font height plus a margin of 2: a font height of 35 gives a window
    // 37 high.
    EXPECT_EQ(OsdFollowFontHeight(area) + 2, placed.Height());
    // Centring uses whole pixels, so an odd remainder leaves the sides one apart: a text 51 wide
    // in an area of 300 has 124 on its left and 125 on its right.
    EXPECT_LE(std::abs((placed.left - area.left) - (area.right - placed.right)), 1);
    ASSERT_TRUE(WaitFor([&] { return !osd.IsWindowVisible(); }));
    // An ended text is replaced by two spaces, not by an empty string. Other tests use this value
    // to recognise the end.
    EXPECT_STREQ("  ", osd.Text());
}

// Auto-hide is off here, so the text outlives the waits for the follow ticks.
TEST_F(OsdWindow, LinesSizeTheWindowAndEmptyTextStaysSized) {
    CountingOsd osd;
    ASSERT_TRUE(osd.Create(&start, &frame, TRUE, FALSE, FALSE, kOsdLeft, kOsdTop));
    const SkinRect area = OsdArea(ClientOnScreen(frame));
    const int cell = OsdFollowFontHeight(area);
    // The follow ticks keep what the text was laid out for.
    auto afterFollowTicks = [&osd] {
        const int seen = osd.followTicks;
        // Two ticks, because the counter rises before the tick is handled: the second count shows
        // that the first tick has done its work.
        return WaitFor([&] { return osd.followTicks >= seen + 2; });
    };
    osd.ShowTextLines("one\ntwo\nthree", 3);
    // The margin is added once, not per line: with a cell of 35, three lines give 107.
    EXPECT_EQ(3 * cell + 2, osd.PlacedRect().Height());
    osd.ShowText("one");
    EXPECT_EQ(cell + 2, osd.PlacedRect().Height());
    ASSERT_TRUE(afterFollowTicks());
    // A follow tick must lay out the same single line again. Using another line count would change
    // the height here.
    EXPECT_EQ(cell + 2, osd.PlacedRect().Height());
    EXPECT_EQ(osd.PlacedRect(), WindowRectOf(osd));
    // No lines only stores the text.
    osd.ShowTextLines("stored", 0);
    // The text is replaced, but with a line count of 0 the layout of "one" stays in place.
    EXPECT_STREQ("stored", osd.Text());
    EXPECT_EQ(cell + 2, osd.PlacedRect().Height());
    // Nothing to say: a single space is laid out, so the window keeps a size.
    osd.ShowText("");
    EXPECT_TRUE(osd.IsWindowVisible());
    const SkinRect space = osd.PlacedRect();
    EXPECT_GT(space.Width(), 0);
    // A width that could not be measured falls back to the area's width less the margin. Staying
    // below that proves the space was really measured.
    EXPECT_LT(space.Width(), area.Width() - kOsdWidthMargin);
    ASSERT_TRUE(afterFollowTicks());
    // The follow ticks must also use the substituted space. Measuring the empty text instead would
    // widen the window to the fallback.
    EXPECT_EQ(space, osd.PlacedRect());
}

// Moves the anchor without resizing it, so the area keeps its size and the display has to shift by
// exactly the same offset.
TEST_F(OsdWindow, FollowsAMovedAnchor) {
    struct Case {
        const char* name;
        BOOL autoHide;
        UINT showTime;
    };
    // A show time of 999 once shared its timer with the follow ticks, which
    // then ended the text at the first tick.
    const Case cases[] = {{"no auto-hide", FALSE, 0}, {"show time 999", TRUE, 999}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CountingOsd osd;
        // Keeps the show time from ending the text while the test waits for the move.
        osd.swallowDisplayTicks = true;
        osd.SetShowTime(c.showTime);
        ASSERT_TRUE(osd.Create(&start, &frame, TRUE, c.autoHide, FALSE, kOsdRight, kOsdTop));
        osd.ShowText("Volume 12");
        const SkinRect before = WindowRectOf(osd);
        const SkinRect anchor = WindowRectOf(frame);
        // SWP_NOSIZE makes the zero width and height ignored. Both offsets are beyond the three
        // pixels that following tolerates.
        frame.SetWindowPos(nullptr, anchor.left + 37, anchor.top + 23, 0, 0, SWP_NOZORDER | SWP_NOSIZE);
        const SkinRect wanted{before.left + 37, before.top + 23, before.right + 37, before.bottom + 23};
        ASSERT_TRUE(WaitFor([&] { return WindowRectOf(osd) == wanted; }));
        EXPECT_EQ(wanted, osd.PlacedRect());
        EXPECT_TRUE(osd.IsWindowVisible());
        if (c.autoHide) {
            // From here the display ticks reach the window again, so the text that was kept alive
            // must now end by itself.
            osd.swallowDisplayTicks = false;
            EXPECT_TRUE(WaitFor([&] { return !osd.IsWindowVisible(); }));
        }
    }
}

// A hold outlasts the show time, while the display timer goes on ticking underneath.
TEST_F(OsdWindow, HeldTextStaysUntilTheHoldEnds) {
    CountingOsd osd;
    osd.SetShowTime(50);
    ASSERT_TRUE(osd.Create(&start, &frame, TRUE, TRUE, FALSE, kOsdCentre, kOsdMiddle));
    // Set before the text is shown, so no display tick can fall between showing and holding.
    osd.SetHold(TRUE);
    osd.ShowText("Recording");
    const int ticksAtShow = osd.displayTicks;
    // When the third new tick is counted, at least two have been handled in full without ending
    // the held text.
    ASSERT_TRUE(WaitFor([&] { return osd.displayTicks >= ticksAtShow + 3; }));
    EXPECT_TRUE(osd.IsWindowVisible());
    EXPECT_STREQ("Recording", osd.Text());
    osd.SetHold(FALSE);
    // Nothing is waited for after SetHold(FALSE), so the release itself has to hide the window and
    // replace the text, not a later tick.
    EXPECT_FALSE(osd.IsWindowVisible());
    EXPECT_STREQ("  ", osd.Text());
}

// A held text over the frame as the screen shows it, written to the build
// tree: the key colour lets the frame through around the text.
TEST_F(OsdWindow, TextOnTheScreen) {
    CSkOSD osd;
    ASSERT_TRUE(osd.Create(&start, &frame, TRUE, TRUE, FALSE, kOsdCentre, kOsdMiddle));
    // Without the hold the show time could end the text before the screen is copied.
    osd.SetHold(TRUE);
    osd.ShowText("Channel 7  BBC ONE");
    // Paints at once, so that the copy below does not depend on when WM_PAINT would arrive.
    osd.UpdateWindow();
    PumpMessages();
    const SkinRect placed = osd.PlacedRect();
    HDC screen = ::GetDC(nullptr);
    HDC memory = ::CreateCompatibleDC(screen);
    // Made compatible with the screen DC, since a fresh memory DC holds a monochrome bitmap and
    // would yield a bitmap without colour.
    HBITMAP shot = ::CreateCompatibleBitmap(screen, placed.Width(), placed.Height());
    HGDIOBJ old = ::SelectObject(memory, shot);
    ::BitBlt(memory, 0, 0, placed.Width(), placed.Height(), screen, placed.left, placed.top, SRCCOPY);
    ::SelectObject(memory, old);
    ::DeleteDC(memory);
    ::ReleaseDC(nullptr, screen);
    // The bitmap was deselected from its DC before this, as reading a bitmap's bits requires.
    const SkinPixels pixels = ReadSkinPixels(shot);
    ::DeleteObject(shot);
    ASSERT_EQ(placed.Width(), pixels.width);
    // Counts exact matches, each comparison adding 0 or 1. Blended edge pixels count as neither
    // colour.
    size_t text = 0;
    size_t key = 0;
    for (uint32_t colour : pixels.colours) {
        text += colour == CSkOSD::kTextColour;
        key += colour == CSkOSD::kBackgroundColour;
    }
    EXPECT_GT(text, 20u);
    EXPECT_EQ(0u, key) << "the key colour is never seen";
    std::string folder = LUMARQ_PREVIEW_DIR;
    for (char& c : folder)
        if (c == '/')
            c = '\\';
    // The path is turned into a Windows one on drive Z: /tmp/shots becomes
    // Z:\tmp\shots\osd_text.bmp.
    std::ofstream("Z:" + folder + "\\osd_text.bmp", std::ios::binary) << BmpBytes(pixels);
    osd.SetHold(FALSE);
}

// Following without a usable anchor leaves the window hidden where it was created. Without
// following, the anchor is not needed and the text shows.
TEST_F(OsdWindow, MissingAnchorIsNeitherPlacedNorShownButTimersRun) {
    struct Case {
        const char* name;
        bool nullAnchor;
        BOOL follow;
        bool shown;
    };
    const Case cases[] = {
        {"null anchor, following", true, TRUE, false},
        {"destroyed anchor, following", false, TRUE, false},
        {"null anchor, staying put", true, FALSE, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CWnd anchor;
        // Declared before the display, so the CWnd object outlives it and only its window is gone
        // after DestroyWindow.
        ASSERT_TRUE(anchor.CreateEx(0, AfxRegisterWndClass(0), "anchor", WS_CHILD | WS_VISIBLE, RECT{0, 0, 200, 100},
                                    &frame, 1));
        CSkOSD osd;
        osd.SetShowTime(50);
        ASSERT_TRUE(osd.Create(&start, c.nullAnchor ? nullptr : &anchor, c.follow, TRUE, FALSE, kOsdLeft, kOsdTop));
        // Taken before the text is shown; the place must still be the same afterwards, even in the
        // case where the window is shown.
        const SkinRect created = osd.PlacedRect();
        anchor.DestroyWindow();
        osd.ShowText("No anchor");
        // IsWindowVisible returns a BOOL, in which any non-zero value means true, hence the
        // comparison with FALSE.
        EXPECT_EQ(c.shown, osd.IsWindowVisible() != FALSE);
        EXPECT_EQ(created, osd.PlacedRect());
        // The display timer was started all the same: it ends the text.
        ASSERT_TRUE(WaitFor([&] { return osd.Text() == CString("  "); }));
        EXPECT_FALSE(osd.IsWindowVisible());
    }
}

// Records the clicks a text display hands on.
class ClickParent : public CWnd {
public:
    // Records the raw parameters first and then lets CWnd handle the message as usual.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_LBUTTONDOWN || message == WM_LBUTTONUP)
            clicks.push_back({message, wParam, lParam});
        return CWnd::WindowProc(message, wParam, lParam);
    }
    struct Click {
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
    };
    // In order of arrival, so a press comes before its release.
    std::vector<Click> clicks;
};

class DspInfo : public testing::Test {
protected:
    // The parent is a popup owned by the frame. It is declared after the frame, so it is destroyed
    // first.
    void SetUp() override {
        ASSERT_TRUE(parent.CreateEx(0, AfxRegisterWndClass(0), "text parent", WS_POPUP | WS_VISIBLE, 60, 60, 200,
                                    100, frame.m_hWnd, nullptr));
        parent.UpdateWindow();
        // A 4 x 2 background of red above blue, stretched to the window.
        const uint32_t pixels[] = {0x00FF0000, 0x00FF0000, 0x00FF0000, 0x00FF0000,
                                   0x000000FF, 0x000000FF, 0x000000FF, 0x000000FF};
        // The 32-bit pixels hold red in the high byte (0x00FF0000), whereas a COLORREF holds it in
        // the low byte, so RGB(255, 0, 0) is 0x000000FF.
        ASSERT_TRUE(background.CreateBitmap(4, 2, 1, 32, pixels));
    }
    void TearDown() override { PumpMessages(); }

    // Reads what the window shows, in its own client coordinates. A point outside the visible part
    // would give CLR_INVALID.
    COLORREF ScreenPixel(CWnd& window, int x, int y) {
        CClientDC dc(&window);
        return dc.GetPixel(x, y);
    }

    FakeFrame frame;
    ClickParent parent;
    CBitmap background;
    // 80 x 40 pixels, which makes each of the two background rows 20 pixels high.
    const RECT area{10, 10, 90, 50};
};

TEST_F(DspInfo, WithoutWindowOrParentNothingHappens) {
    CDspInfoWnd text;
    // Before Create there is no window, and SetInfoText reports this with 0 instead of 1.
    EXPECT_EQ(0, text.SetInfoText("nothing"));
    EXPECT_FALSE(text.Create(nullptr, &area, 0, &background, 0, nullptr));
    EXPECT_EQ(nullptr, text.GetSafeHwnd());
}

TEST_F(DspInfo, TextIsPrintedOverTheStretchedBackground) {
    CDspInfoWnd text;
    ASSERT_TRUE(text.Create(&parent, &area, 0, &background, 0, nullptr));
    EXPECT_FALSE(text.IsWindowEnabled());
    // An empty text still composes the background, so the corners can be checked without letters
    // in the way.
    EXPECT_EQ(1, text.SetInfoText(""));
    // 80 x 40: the top half red, the bottom half blue.
    EXPECT_EQ(RGB(255, 0, 0), ScreenPixel(text, 0, 0));
    // Row 19 is the last red one and row 20 the first blue one: the stretch must not blend the two
    // colours.
    EXPECT_EQ(RGB(255, 0, 0), ScreenPixel(text, 79, 19));
    EXPECT_EQ(RGB(0, 0, 255), ScreenPixel(text, 0, 20));
    EXPECT_EQ(RGB(0, 0, 255), ScreenPixel(text, 79, 39));

    // White occurs nowhere in the background, so each white pixel counted below belongs to the
    // text.
    text.SetForeColor(RGB(255, 255, 255));
    ASSERT_EQ(1, text.SetInfoText("WWWW"));
    int white = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 80; ++x)
            white += ScreenPixel(text, x, y) == RGB(255, 255, 255);
    EXPECT_GT(white, 0);
    // Painting copies the same buffer.
    text.RedrawWindow();
    int repainted = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 80; ++x)
            repainted += ScreenPixel(text, x, y) == RGB(255, 255, 255);
    // Equal counts mean that a repaint neither loses the text nor prints it a second time at
    // another place.
    EXPECT_EQ(white, repainted);
}

TEST_F(DspInfo, WithoutBackgroundTheTextIsOnlyStored) {
    CDspInfoWnd text;
    ASSERT_TRUE(text.Create(&parent, &area, 0, nullptr, 0, nullptr));
    EXPECT_EQ(1, text.SetInfoText("kept"));
    // A CBitmap without a GDI bitmap attached has to be treated like no background at all.
    CBitmap empty;
    text.SetBackground(&empty);
    EXPECT_EQ(1, text.SetInfoText("kept"));
    text.SetBackground(&background);
    EXPECT_EQ(1, text.SetInfoText(""));
    // The background set last takes effect with the next SetInfoText, without creating the window
    // again.
    EXPECT_EQ(RGB(0, 0, 255), ScreenPixel(text, 0, 39));
}

TEST_F(DspInfo, TooltipFollowsTheTextAndClicksReachTheParent) {
    CToolTipCtrl tip;
    ASSERT_TRUE(tip.Create(&parent));
    CDspInfoWnd text;
    ASSERT_TRUE(text.Create(&parent, &area, 0, &background, 0, &tip));
    // The tool is registered by Create, before there is a text.
    EXPECT_EQ(1, tip.GetToolCount());
    ASSERT_EQ(1, text.SetInfoText("Evening news"));
    char shown[64] = {};
    TTTOOLINFOA info{};
    info.cbSize = sizeof info;
    // A tooltip finds a tool by the pair of hwnd and uId. With TTF_IDISHWND the uId is the text
    // window's handle, while hwnd is its parent.
    info.hwnd = parent.m_hWnd;
    info.uFlags = TTF_IDISHWND;
    info.uId = reinterpret_cast<UINT_PTR>(text.m_hWnd);
    info.lpszText = shown;
    tip.SendMessage(TTM_GETTEXTA, sizeof shown, reinterpret_cast<LPARAM>(&info));
    EXPECT_STREQ("Evening news", shown);

    // The messages are built by hand and given straight to PreTranslateMessage, so no real mouse
    // input is needed.
    MSG down{text.m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 4), 0, {}};
    MSG up{text.m_hWnd, WM_LBUTTONUP, 0, MAKELPARAM(5, 6), 0, {}};
    text.PreTranslateMessage(&down);
    text.PreTranslateMessage(&up);
    // Waiting for both clicks accepts a parent that is reached by a posted message as well as by a
    // sent one.
    ASSERT_TRUE(WaitFor([&] { return parent.clicks.size() == 2; }));
    EXPECT_EQ(UINT(WM_LBUTTONDOWN), parent.clicks[0].message);
    EXPECT_EQ(WPARAM(MK_LBUTTON), parent.clicks[0].wParam);
    // The position is handed on unchanged: (3, 4) stays relative to the text window and is not
    // shifted by its offset of (10, 10) in the parent.
    EXPECT_EQ(MAKELPARAM(3, 4), parent.clicks[0].lParam);
    EXPECT_EQ(UINT(WM_LBUTTONUP), parent.clicks[1].message);
    EXPECT_EQ(MAKELPARAM(5, 6), parent.clicks[1].lParam);
}

}  // namespace
