// The skinned dialog base on a fixture skin, the control table and the
// splash window.
#include "SkinTestDialog.h"

#include <fstream>

#include "LanguageFile.h"
#include "skin/windows/SkinControlTable.h"
#include "skin/windows/SplashWnd.h"

namespace {

// Real dialogs are created on a skin that SetUp writes to a folder, loads and searches for the
// Player group. Make then builds and shows a dialog on a chosen group, and the tests check it
// through Win32 calls and messages. The control table and splash tests at the end do without the
// fixture: one binds the table to a skin held in memory, the other walks the splash window through
// its static switch.
class SkinDialogTest : public ::testing::Test {
protected:
    // The skin must be on disk before Load. If one of these assertions fails, the test body is not
    // run, so the tests can use the group without checking it.
    void SetUp() override {
        WriteFixtureSkin(folder);
        ASSERT_EQ(1, file.Load(folder.Path("Player.SKN").c_str()));
        group = file.FindGroup("Player");
        ASSERT_NE(nullptr, group);
    }
    // The zoom type is set before Create, so it is in place while the dialog is being set up.
    // Creation is checked with EXPECT because a fatal assertion needs a function returning void.
    // Pumping handles the messages still waiting after the window is shown.
    std::unique_ptr<TestSkinDialog> Make(CSkinGroup* with, int zoomType = 0,
                                         std::vector<CSkinItemInfo> rows = {}) {
        auto dialog = std::make_unique<TestSkinDialog>(with, std::move(rows));
        dialog->SetZoomType(zoomType);
        EXPECT_TRUE(dialog->Create(IDD_SKIN_DIALOG, &frame));
        dialog->ShowWindow(SW_SHOWNOACTIVATE);
        PumpMessages();
        return dialog;
    }

    // The tests hold their dialog in a local, which is destroyed before these members, so the
    // parent frame and the loaded skin outlive it.
    FakeFrame frame;
    SkinFolderFixture folder;
    CSkinFile file;
    CSkinGroup* group = nullptr;
};

TEST_F(SkinDialogTest, IsPlacedBottomCentreAndShapedByItsMask) {
    auto dialog = Make(group);
    RECT window, desktop;
    dialog->GetWindowRect(&window);
    ::GetWindowRect(::GetDesktopWindow(), &desktop);
    EXPECT_EQ(200, window.right - window.left);
    EXPECT_EQ(100, window.bottom - window.top);
    // Centred horizontally: on a desktop 1920 wide the left edge is (1920 - 200) / 2 = 860. The
    // bottom edge stays 30 pixels above the desktop's, so at a height of 1080 it is 1050.
    EXPECT_EQ((desktop.right - 200 - desktop.left) / 2, window.left);
    EXPECT_EQ(desktop.bottom - desktop.top - 30, window.bottom);

    // GetWindowRgn copies into a region that already exists, so an empty one is made first; the
    // copy belongs to the test, which deletes it.
    HRGN region = ::CreateRectRgn(0, 0, 0, 0);
    ASSERT_NE(ERROR, ::GetWindowRgn(dialog->m_hWnd, region));
    EXPECT_FALSE(::PtInRegion(region, 5, 5));  // the black corner is cut
    EXPECT_TRUE(::PtInRegion(region, 15, 5));
    EXPECT_TRUE(::PtInRegion(region, 195, 95));
    ::DeleteObject(region);
    ASSERT_NE(nullptr, dialog->SecondShape().m_hObject);
    // The point is inside the window's own region but outside the second shape, so the two must
    // differ.
    EXPECT_FALSE(dialog->SecondShape().PtInRegion(195, 95));

    // A reload keeps the place (no move down, no horizontal move).
    dialog->SetWindowPos(nullptr, 40, 60, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    dialog->LoadSkin();
    RECT after;
    dialog->GetWindowRect(&after);
    EXPECT_EQ(40, after.left);
    EXPECT_EQ(60, after.top);
}

TEST_F(SkinDialogTest, KeepsFixedAndZoomSizeLimits) {
    // The first dialog is destroyed at the end of its round, before the second one is made on the
    // same group.
    for (int zoomType : {0, 8}) {
        auto dialog = Make(group, zoomType);
        MINMAXINFO info = {};
        // A large preset shows whether the handler touches the maximum: zoom type 0 lowers it to
        // 200, type 8 leaves 5000. The minimum is 200 by 100 in both cases.
        info.ptMaxTrackSize = POINT{5000, 5000};
        dialog->SendMessage(WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
        EXPECT_EQ(200, info.ptMinTrackSize.x) << zoomType;
        EXPECT_EQ(100, info.ptMinTrackSize.y) << zoomType;
        EXPECT_EQ(zoomType == 0 ? 200 : 5000, info.ptMaxTrackSize.x) << zoomType;
    }
}

TEST_F(SkinDialogTest, DigitKeysReachTheFrameAndTooltipsComeFromTheLanguageFile) {
    const std::string language = folder.Path("English.txt");
    // The stream is a temporary, so the file is closed before the dialog reads it. The other three
    // lines are odd entries that must not disturb the one for 32771.
    std::ofstream(language) << "32771=Start playing\nnot a line\n0=zero\nabc=letters\n";
    const CString previous = g_strLanguageFile;
    g_strLanguageFile = language.c_str();
    // The global path has to point at the test file while the dialog is created, and is restored
    // straight afterwards so that other tests see the old value.
    auto dialog = Make(group, 0, {CSkinItemInfo("PLAY", 32771, 1, 0, "", 1, 0, 0, 0, "", 0.5)});
    g_strLanguageFile = previous;

    CSkinObject* play = group->FindObjectById(32771);
    ASSERT_NE(nullptr, play);
    EXPECT_STREQ("PLAY", play->Name());  // the row's spelling replaces the skin's
    char text[80] = {};
    TTTOOLINFOA info = {};
    info.cbSize = sizeof info;
    info.hwnd = dialog->m_hWnd;
    // With TTF_IDISHWND the tool is identified by the control's window handle, not by a number.
    info.uId = reinterpret_cast<UINT_PTR>(play->GetWindow()->m_hWnd);
    info.uFlags = TTF_IDISHWND;
    info.lpszText = text;
    ASSERT_NE(nullptr, dialog->GetToolTips());
    dialog->GetToolTips()->SendMessage(TTM_GETTEXTA, sizeof text, reinterpret_cast<LPARAM>(&info));
    EXPECT_STREQ("Start playing", text);

    // The key is addressed to the button, not the dialog. PreTranslateMessage reports it as
    // handled, and the frame receives digits from the numeric pad and the main row in the order
    // pressed.
    MSG key = {};
    key.hwnd = play->GetWindow()->m_hWnd;
    key.message = WM_KEYDOWN;
    key.wParam = VK_NUMPAD5;
    EXPECT_TRUE(dialog->PreTranslateMessage(&key));
    key.wParam = '7';
    EXPECT_TRUE(dialog->PreTranslateMessage(&key));
    EXPECT_EQ((std::vector<UINT>{VK_NUMPAD5, '7'}), frame.keys);
}

// With no group, loading returns false, a slider position reads 0, setting one does nothing
// harmful, and no child windows exist.
TEST_F(SkinDialogTest, WithoutGroupIsTheEmptyTemplate) {
    auto dialog = Make(nullptr);
    EXPECT_FALSE(dialog->LoadSkin());
    EXPECT_EQ(0, dialog->GetSliderPos(32792));
    dialog->SetSliderPos(32792, 5);
    EXPECT_EQ(nullptr, ::GetWindow(dialog->m_hWnd, GW_CHILD));
    EXPECT_EQ(0, dialog->loads);
}

TEST_F(SkinDialogTest, ZoomSkinResizesItsObjects) {
    // SetUp has already loaded the plain skin, so the changed one is written over it and read by a
    // second file object. That object is declared before the dialog and therefore outlives it.
    WriteFixtureSkin(folder, "GROUP_ZOOM_TYPE=9\n");
    CSkinFile zoomFile;
    ASSERT_EQ(1, zoomFile.Load(folder.Path("Player.SKN").c_str()));
    group = zoomFile.FindGroup("Player");
    auto dialog = Make(group, 9);
    RECT before;
    group->FindObjectByName("Play")->GetWindow()->GetWindowRect(&before);
    dialog->SetWindowPos(nullptr, 0, 0, 400, 200, SWP_NOMOVE | SWP_NOZORDER);
    RECT after;
    group->FindObjectByName("Play")->GetWindow()->GetWindowRect(&after);
    // The window grows from 200 by 100 to 400 by 200, a factor of 2, so the button's width
    // doubles. Comparing widths keeps the window's screen position out of the result.
    EXPECT_EQ(2 * (before.right - before.left), after.right - after.left);
}

TEST(SkinControlTable, SeventyOneRowsBindAndExitIsTheStandardCommand) {
    ASSERT_EQ(71, SkinControlTableSize);
    EXPECT_STREQ("Play", SkinControlTable[0].name);
    EXPECT_EQ(57665, SkinControlTable[12].commandId);
    EXPECT_EQ(57665, SkinControlTable[13].commandId);
    EXPECT_STREQ(" ", SkinControlTable[57].caption);
    // The skin has 73 buttons: one for each of the 71 table rows, then two more whose names repeat
    // Stop in different case.
    std::string keys = "[GROUP]\nGROUP_NUM=1\n[GROUP_0]\nGROUP_NAME=Player\nGROUP_SIZE=1\nBTN_SIZE=73\n[GROUP_0_BTN]\n";
    for (int i = 0; i < 71; ++i)
        keys += "BTN_" + std::to_string(i) + "=" + SkinControlTable[i].name.GetString() + "[0,0,1,1]\n";
    keys += "BTN_71=stop[0,0,1,1]\nBTN_72=Stop[0,0,1,1]\n";
    MemorySkinProfile profile(keys);
    CSkinFile file;
    ASSERT_EQ(1, file.LoadFrom(profile));
    CSkinGroup* group = file.FindGroup("PLAYER");
    BindSkinItemTable(group, SkinControlTable, SkinControlTableSize);
    // Six base objects precede the buttons, so row i is expected at object 6 + i.
    for (int i = 0; i < 71; ++i)
        EXPECT_EQ(SkinControlTable[i].commandId, group->GetObjectAt(6 + i)->GetCommandId()) << i;
    EXPECT_EQ(57665, group->FindObjectByName("Power_Off")->GetCommandId());
    EXPECT_EQ(57665, group->FindObjectByName("Exit")->GetCommandId());
    EXPECT_EQ(0, group->GetObjectAt(6 + 71)->GetCommandId());  // a second Stop gets nothing
    EXPECT_EQ(0u, group->GetObjectAt(6 + 72)->GetEnableMask());

    CSkinObject* stop = group->FindObjectByName("Stop");
    // The argument is a set of bits: Stop becomes enabled when bit 0x2 is allowed and disabled
    // when just 0x1 is.
    for (auto [allowed, enabled] : {std::pair<unsigned, int>{0x2, 1}, {0x1, 0}}) {
        stop->UpdateEnableState(allowed);
        EXPECT_EQ(enabled, stop->IsEnabledFlag());
    }
}

// Showing fails while the switch is off, without a picture, or while a splash window already
// exists. The window takes its width from the picture.
TEST(SplashWindow, ShowsOnceWhenAllowed) {
    InitSkinTestApp();
    FakeFrame frame;
    HDC screen = ::GetDC(nullptr);
    HBITMAP picture = ::CreateCompatibleBitmap(screen, 120, 80);
    ::ReleaseDC(nullptr, screen);
    CSplashWnd::EnableSplashScreen(FALSE);
    EXPECT_FALSE(CSplashWnd::ShowSplashScreen(100, picture, nullptr));
    CSplashWnd::EnableSplashScreen(TRUE);
    EXPECT_FALSE(CSplashWnd::ShowSplashScreen(100, nullptr, nullptr));
    ASSERT_TRUE(CSplashWnd::ShowSplashScreen(100, picture, nullptr));
    ASSERT_NE(nullptr, CSplashWnd::Current());
    RECT window;
    CSplashWnd::Current()->GetWindowRect(&window);
    EXPECT_EQ(120, window.right - window.left);
    EXPECT_FALSE(CSplashWnd::ShowSplashScreen(100, picture, nullptr));
    CSplashWnd::HideSplashScreen();
    // Messages are pumped before Current is expected to be null, so that any closing work still
    // queued is done.
    PumpMessages();
    EXPECT_EQ(nullptr, CSplashWnd::Current());
    // Hiding with no window present must be harmless. The switch is static and shared, so it is
    // turned off again for later tests, and the picture is deleted once the window is gone.
    CSplashWnd::HideSplashScreen();
    CSplashWnd::EnableSplashScreen(FALSE);
    ::DeleteObject(picture);
}

}  // namespace
