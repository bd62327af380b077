// What list windows lean on: image lists cut from a bitmap with a mask
// colour, comctl32's flat scroll bars found by name, and tooltips asked from
// the window's hit test on each mouse message.
#include "UiTestSupport.h"

#include <vector>

#include "testsupport/WaitFor.h"

using lumarq::test::WaitFor;

namespace {

// Pixels of this colour in a source bitmap become transparent, so white drawn beneath them shows
// through.
constexpr COLORREF kMask = RGB(0, 128, 128);
constexpr COLORREF kWhite = RGB(255, 255, 255);

// Draws one picture on white and reads back two pixels: a corner and the
// centre.
std::pair<COLORREF, COLORREF> DrawnCornerAndCentre(CImageList& list, int index) {
    // A client DC of no window covers the screen; it serves only as the model for the colour
    // format.
    CClientDC screen(nullptr);
    CDC memory;
    memory.CreateCompatibleDC(&screen);
    CBitmap canvas;
    // Made compatible with the screen and not with the memory DC, which starts with a monochrome
    // bitmap and would give a canvas without colours.
    canvas.CreateCompatibleBitmap(&screen, 4, 4);
    CBitmap* old = memory.SelectObject(&canvas);
    memory.FillSolidRect(0, 0, 4, 4, kWhite);
    list.Draw(&memory, index, POINT{0, 0}, ILD_TRANSPARENT);
    std::pair<COLORREF, COLORREF> pixels{memory.GetPixel(0, 0), memory.GetPixel(1, 1)};
    // The old bitmap goes back in before the canvas is destroyed, because GDI does not delete a
    // bitmap that is still selected.
    memory.SelectObject(old);
    return pixels;
}

TEST(ImageListTest, CellsOfABitmapResourceWithTheMaskColourTransparent) {
    TheApp();
    CImageList list;
    // The strip is cut into cells 4 pixels wide, so the picture count follows from the width of
    // the bitmap.
    ASSERT_TRUE(list.Create(IDB_IMAGE_STRIP, 4, 0, kMask));
    EXPECT_FALSE(list.Create(IDB_IMAGE_STRIP, 4, 0, kMask)) << "a list is made once";
    EXPECT_EQ(list.GetImageCount(), 3);
    struct Case {
        int index;
        COLORREF corner;
        COLORREF centre;
    };
    // Cell 0 is solid red, cell 1 has a blue centre with its corner in the mask colour, and cell 2
    // is mask colour at both points, so the white canvas shows there.
    const Case cases[] = {
        {0, RGB(255, 0, 0), RGB(255, 0, 0)},
        {1, kWhite, RGB(0, 0, 255)},
        {2, kWhite, kWhite},
    };
    for (const Case& c : cases) {
        const auto [corner, centre] = DrawnCornerAndCentre(list, c.index);
        EXPECT_EQ(corner, c.corner) << "cell " << c.index;
        EXPECT_EQ(centre, c.centre) << "cell " << c.index;
    }

    // Detach gives the handle to the caller and leaves an empty wrapper, which counts no pictures
    // and refuses to add any. Attach takes the handle back, so the list is deleted once and the
    // second delete has nothing to do.
    HIMAGELIST handle = list.Detach();
    EXPECT_EQ(list.GetImageCount(), 0);
    EXPECT_EQ(list.Add(nullptr, kMask), -1);
    ASSERT_TRUE(list.Attach(handle));
    EXPECT_EQ(list.GetSafeHandle(), handle);
    EXPECT_TRUE(list.DeleteImageList());
    EXPECT_FALSE(list.DeleteImageList());
}

TEST(ImageListTest, AddedBitmapsAreCutIntoCellsAndTheCountCanBeSet) {
    TheApp();
    CClientDC screen(nullptr);
    CDC memory;
    ASSERT_TRUE(memory.CreateCompatibleDC(&screen));
    CBitmap strip;
    ASSERT_TRUE(strip.CreateCompatibleBitmap(&screen, 8, 4));
    // The strip is 8 by 4: the left cell all mask colour, the right one blue. It is deselected
    // before Add, since a bitmap can be selected into only one DC at a time.
    CBitmap* old = memory.SelectObject(&strip);
    memory.FillSolidRect(0, 0, 8, 4, kMask);
    memory.FillSolidRect(4, 0, 4, 4, RGB(0, 0, 255));
    memory.SelectObject(old);

    CImageList list;
    ASSERT_TRUE(list.Create(4, 4, ILC_COLOR24 | ILC_MASK, 0, 4));
    // Add returns the index of the first new cell. Each strip gives two, so the second call
    // returns 2, and cells 0 and 2 are transparent while 1 and 3 are blue.
    EXPECT_EQ(list.Add(&strip, kMask), 0);
    EXPECT_EQ(list.Add(&strip, kMask), 2);
    EXPECT_EQ(list.GetImageCount(), 4);
    EXPECT_EQ(DrawnCornerAndCentre(list, 0).second, kWhite);
    EXPECT_EQ(DrawnCornerAndCentre(list, 3).second, RGB(0, 0, 255));
    EXPECT_TRUE(list.SetImageCount(6));
    EXPECT_EQ(list.GetImageCount(), 6);
}

// A pop-up with a list control, for the flat scroll bars and the tooltips.
class ToolWindow : public CWnd {
public:
    ToolWindow() {
        // A pop-up without border or caption, so the client area is the full 200 by 100 and the
        // tool covers exactly its left half.
        CreateEx(0, nullptr, "Tools", WS_POPUP | WS_VISIBLE, 100, 100, 200, 100, nullptr, nullptr);
    }
    ~ToolWindow() override { DestroyWindow(); }

    // The left half is one tool; a later hit code names the same tool.
    INT_PTR OnToolHitTest(CPoint point, TTTOOLINFOA* info) const override {
        // The right and bottom edges are excluded, as in a RECT: x = 99 hits the tool and x = 100
        // does not. A result of -1 means no tool at this point.
        if (point.x < 0 || point.x >= 100 || point.y < 0 || point.y >= 100)
            return -1;
        info->hwnd = m_hWnd;
        info->uId = kToolId;
        info->rect = RECT{0, 0, 100, 100};
        return kToolId;
    }

    static constexpr UINT_PTR kToolId = 3073;
    std::vector<UINT> askedIds;

protected:
    // The tip may ask in ANSI or in wide characters, and the notification code tells which
    // structure the header belongs to. The limit of 80 is the size of szText in characters,
    // including the closing NUL.
    afx_msg BOOL OnNeedText(UINT id, NMHDR* header, LRESULT* result) {
        askedIds.push_back(id);
        if (header->code == TTN_NEEDTEXTA)
            lstrcpynA(reinterpret_cast<NMTTDISPINFOA*>(header)->szText, "Left half", 80);
        else
            lstrcpynW(reinterpret_cast<NMTTDISPINFOW*>(header)->szText, L"Left half", 80);
        *result = 0;
        return TRUE;
    }
    DECLARE_MESSAGE_MAP()
};

// The whole 16-bit range is mapped so that the handler sees whichever identifier arrives, and the
// test can then check that it was the tool's.
BEGIN_MESSAGE_MAP(ToolWindow, CWnd)
    ON_NOTIFY_EX_RANGE(TTN_NEEDTEXTA, 0, 0xFFFF, OnNeedText)
    ON_NOTIFY_EX_RANGE(TTN_NEEDTEXTW, 0, 0xFFFF, OnNeedText)
END_MESSAGE_MAP()

TEST(FlatScrollBarTest, FoundInComctlAndDriveTheListsBars) {
    TheApp();
    ASSERT_TRUE(fw::HasFlatScrollBars());
    ToolWindow window;
    CListCtrl list;
    ASSERT_TRUE(list.Create(WS_VISIBLE | LVS_REPORT, CRect(0, 0, 200, 100), &window, 1263));
    // The control has to be initialised for flat scroll bars before the calls below are made on
    // it.
    ASSERT_TRUE(fw::InitializeFlatSB(list.m_hWnd));
    EXPECT_TRUE(fw::FlatSB_SetScrollRange(list.m_hWnd, SB_VERT, 0, 40, FALSE));
    fw::FlatSB_SetScrollPos(list.m_hWnd, SB_VERT, 7, FALSE);
    // Start values that the range cannot contain, so the checks prove that both ends were written.
    int low = -1;
    int high = -1;
    EXPECT_TRUE(fw::FlatSB_GetScrollRange(list.m_hWnd, SB_VERT, &low, &high));
    EXPECT_EQ(low, 0);
    EXPECT_EQ(high, 40);
    EXPECT_EQ(fw::FlatSB_GetScrollPos(list.m_hWnd, SB_VERT), 7);
    EXPECT_TRUE(fw::FlatSB_EnableScrollBar(list.m_hWnd, SB_BOTH, ESB_DISABLE_BOTH));
    EXPECT_TRUE(fw::FlatSB_ShowScrollBar(list.m_hWnd, SB_HORZ, FALSE));
    EXPECT_FALSE(list.GetStyle() & WS_HSCROLL);
    EXPECT_TRUE(SUCCEEDED(fw::UninitializeFlatSB(list.m_hWnd)));
}

struct ToolTipSearch {
    HWND owner;
    HWND found;
};

// Matches on class and owner together, as the thread may have tooltips of other windows. Class
// names are compared without regard to case, as Windows treats them.
BOOL CALLBACK FindOwnedToolTip(HWND hwnd, LPARAM param) {
    auto* search = reinterpret_cast<ToolTipSearch*>(param);
    char name[32] = {};
    ::GetClassNameA(hwnd, name, sizeof name);
    if (lstrcmpiA(name, TOOLTIPS_CLASSA) == 0 && ::GetWindow(hwnd, GW_OWNER) == search->owner) {
        search->found = hwnd;
        return FALSE;
    }
    return TRUE;
}

// A tooltip is a top-level pop-up and not a child, so it is sought among the thread's windows.
// Null means that this owner has none.
HWND ThreadToolTipOf(HWND owner) {
    ToolTipSearch search{owner, nullptr};
    ::EnumThreadWindows(::GetCurrentThreadId(), FindOwnedToolTip, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// A mouse move at a client point, through the message loop's pre-translation.
void MoveMouse(CWnd& window, POINT client) {
    // The message carries the client point in lParam but the screen point in its pt field. The
    // real cursor is moved as well, so that code asking for its position gets the same answer as
    // code reading the message.
    POINT screen = client;
    window.ClientToScreen(&screen);
    ::SetCursorPos(screen.x, screen.y);
    MSG msg{window.m_hWnd, WM_MOUSEMOVE, 0, MAKELPARAM(client.x, client.y), ::GetTickCount(), screen};
    fw::WalkPreTranslateTree(nullptr, &msg);
}

TEST(ToolTipsTest, TheHitTestNamesTheToolAndItsWindowGivesTheText) {
    TheApp();
    ToolWindow window;
    MoveMouse(window, POINT{50, 50});
    EXPECT_EQ(ThreadToolTipOf(window.m_hWnd), nullptr) << "no tips until enabled";

    window.EnableToolTips();
    MoveMouse(window, POINT{50, 50});
    HWND tip = ThreadToolTipOf(window.m_hWnd);
    ASSERT_NE(tip, nullptr);
    ASSERT_EQ(::SendMessageA(tip, TTM_GETTOOLCOUNT, 0, 0), 1);
    TTTOOLINFOA tool{};
    // The control uses the size to tell which version of the structure it was given, so it must be
    // set before the call.
    tool.cbSize = sizeof tool;
    ASSERT_TRUE(::SendMessageA(tip, TTM_ENUMTOOLSA, 0, reinterpret_cast<LPARAM>(&tool)));
    EXPECT_EQ(tool.hwnd, window.m_hWnd);
    EXPECT_EQ(tool.uId, ToolWindow::kToolId);
    EXPECT_EQ(CRect(tool.rect), CRect(0, 0, 100, 100));
    // The tip appears only after a delay run by a timer, so the test waits for both the text
    // request and the visible window.
    ASSERT_TRUE(WaitFor([&] { return !window.askedIds.empty() && ::IsWindowVisible(tip); }))
        << "the tip shows the text its window gave";
    EXPECT_EQ(window.askedIds.front(), ToolWindow::kToolId);
    EXPECT_EQ(::SendMessageA(tip, TTM_GETTOOLCOUNT, 0, 0), 1) << "the same tool stays";

    // At x = 150 the hit test returns -1, which must remove the registered tool and hide the tip.
    MoveMouse(window, POINT{150, 50});
    EXPECT_EQ(::SendMessageA(tip, TTM_GETTOOLCOUNT, 0, 0), 0) << "no tool outside the left half";
    EXPECT_FALSE(::IsWindowVisible(tip));

    MoveMouse(window, POINT{20, 20});
    EXPECT_EQ(::SendMessageA(tip, TTM_GETTOOLCOUNT, 0, 0), 1);
    // Disabling drops the tool at once, and the next move over the same spot must not register it
    // again.
    window.EnableToolTips(FALSE);
    EXPECT_EQ(::SendMessageA(tip, TTM_GETTOOLCOUNT, 0, 0), 0) << "disabling drops the tool";
    MoveMouse(window, POINT{20, 20});
    EXPECT_EQ(::SendMessageA(tip, TTM_GETTOOLCOUNT, 0, 0), 0);
}

}  // namespace
