// Every kind of skin object makes its window in a skinned window, and the
// skinned controls tell their parent what the mouse and keyboard did.
#include "SkinTestDialog.h"

#include <cstring>

#include "lumarq/SkinMessages.h"
#include "skin/controls/EditListCtrl.h"
#include "skin/controls/SkinButton.h"
#include "skin/controls/SkinSliders.h"

namespace {

// Writes a small skin to a folder, loads it and shows one dialog on its player group. The tests
// then send messages to the controls and read what the dialog recorded.
class SkinControls : public ::testing::Test {
protected:
    void SetUp() override {
        // The skin has to be on disk before Load can find it.
        WriteFixtureSkin(folder);
        ASSERT_EQ(1, file.Load("Player.SKN"));  // a relative name is taken in the skin folder
        group = file.FindGroup("player");
        ASSERT_NE(nullptr, group);
        // The ids 70000 and 70001 do not fit in 16 bits, so the tests can tell a full id from a
        // cut one: 70000 - 65536 is 4464. "Stop" has no entry here and still gets its window.
        dialog = std::make_unique<TestSkinDialog>(
            group, std::vector<CSkinItemInfo>{
                       CSkinItemInfo("Play", 70000, 0, 0, "", 1, 0, 0, 0, "", 0.5),
                       CSkinItemInfo("Volume", 32792, 0, 0, "", 1, 0, 0, 0, "", 0.5),
                       CSkinItemInfo("Name", 70001, 0, 0, "", 1, 0, 0, 0, "", 0.5),
                       CSkinItemInfo("Display", 32801, 0, 0, "", 1, 0, 0, 0, "", 0.5),
                   });
        ASSERT_TRUE(dialog->Create(IDD_SKIN_DIALOG, &frame));
        dialog->ShowWindow(SW_SHOWNOACTIVATE);
        PumpMessages();
    }
    // The dialog goes first, while its group and parent frame still exist; the pump then clears
    // what its end left in the queue. If SetUp failed early the pointer is null and reset does
    // nothing.
    void TearDown() override {
        dialog.reset();
        PumpMessages();
    }

    // Members are destroyed in reverse order, so the dialog must stay below the file and the frame
    // it uses. The group pointer owns nothing: it points into the file.
    FakeFrame frame;
    SkinFolderFixture folder;
    CSkinFile file;
    CSkinGroup* group = nullptr;
    std::unique_ptr<TestSkinDialog> dialog;
};

TEST_F(SkinControls, EachKindMakesItsWindow) {
    struct Case {
        const char* name;
        // Null means that the class name is not checked.
        const char* windowClass;
    };
    const Case cases[] = {{"Play", "Button"}, {"Stop", "Button"}, {"Display", "Static"}, {"Name", "Edit"},
                          {"Volume", nullptr}};
    for (const Case& c : cases) {
        CSkinObject* object = group->FindObjectByName(c.name);
        ASSERT_NE(nullptr, object) << c.name;
        CWnd* window = object->GetWindow();
        ASSERT_TRUE(window && ::IsWindow(window->m_hWnd)) << c.name;
        // Each control must be a direct child of the dialog, not of another control.
        EXPECT_EQ(dialog->m_hWnd, ::GetParent(window->m_hWnd)) << c.name;
        if (c.windowClass) {
            char name[64] = {};
            ::GetClassNameA(window->m_hWnd, name, sizeof name);
            // Window class names ignore case, so the comparison does too.
            EXPECT_EQ(0, _stricmp(c.windowClass, name)) << c.name;
        }
    }
    // The button cut from the group state bitmaps has a normal and a pressed
    // face, and a copy of the named checked face: the named bitmap keeps its own.
    auto* stop = static_cast<CSkinBtnObject*>(group->FindObjectByName("Stop"));
    // The whole mask is compared, so an extra face fails the test just as a lacking one does.
    EXPECT_EQ(kStateU | kStateD | kStateDU, stop->GetSkinButton()->GetStateImage().GetStateMask());
    EXPECT_TRUE(group->FindObjectByName("StopDU")->GetBitmap()->HasImage());
    auto* play = static_cast<CSkinBtnObject*>(group->FindObjectByName("Play"));
    EXPECT_EQ(kStateU | kStateD | kStateH | kStateX | kStateDU, play->GetSkinButton()->GetStateImage().GetStateMask());
    EXPECT_STREQ("CSLDWNDEXST", [&] {
        // The buffer is static because the returned pointer is read after the lambda has ended.
        static char text[32];
        ::GetWindowTextA(group->FindObjectByName("Volume")->GetWindow()->m_hWnd, text, sizeof text);
        return text;
    }());
}

TEST_F(SkinControls, ButtonTellsItsParentAndClicksBecomeCommands) {
    auto* play = static_cast<CSkinBtnObject*>(group->FindObjectByName("Play"));
    CSkinButton* button = play->GetSkinButton();
    // Down, up, double click, up is the order in which Windows delivers a double click. The
    // cursor, move and wheel messages follow, with a wheel turn of 120, one notch.
    button->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 3));
    button->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(3, 3));
    button->SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(3, 3));
    button->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(3, 3));
    button->SendMessage(WM_SETCURSOR, reinterpret_cast<WPARAM>(button->m_hWnd), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    button->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(4, 4));
    button->SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, 120), 0);
    // The pump comes before the checks so that notices posted to the dialog are recorded as well.
    PumpMessages();
    // These four carry the control pointer in wParam and the 16-bit id in lParam.
    for (UINT message : {WM_SKIN_BUTTON_DOWN, WM_SKIN_BUTTON_UP, WM_SKIN_BUTTON_DBLCLK, WM_SKIN_BUTTON_SETCURSOR}) {
        const auto found = dialog->Messages(message);
        ASSERT_FALSE(found.empty()) << std::hex << message;
        EXPECT_EQ(reinterpret_cast<WPARAM>(button), found[0].wParam);
        EXPECT_EQ(4464, found[0].lParam);  // 70000 cut to 16 bits
    }
    // These two carry them the other way round, with the full id in wParam, and each must come
    // exactly once.
    for (UINT message : {WM_SKIN_BUTTON_ENTER, WM_SKIN_BUTTON_WHEEL}) {
        const auto found = dialog->Messages(message);
        ASSERT_EQ(1u, found.size()) << std::hex << message;
        EXPECT_EQ(70000u, found[0].wParam);
        EXPECT_EQ(reinterpret_cast<LPARAM>(button), found[0].lParam);
    }
    EXPECT_TRUE(button->IsHovering());
    // The click reaches the parent as WM_COMMAND of the (16-bit) control id.
    EXPECT_NE(dialog->commands.end(), std::find(dialog->commands.begin(), dialog->commands.end(), 4464u));
    // A pointer from a message is taken only when it is a live control.
    EXPECT_EQ(button, dialog->FindLiveChild(reinterpret_cast<void*>(dialog->Messages(WM_SKIN_BUTTON_DOWN)[0].wParam)));
    // The frame is a live window but no child of the dialog, so the lookup must return null.
    EXPECT_EQ(nullptr, dialog->FindLiveChild(&frame));
}

TEST_F(SkinControls, ButtonLoadedFromFilesIsShapedByItsMask) {
    CWnd* play = group->FindObjectByName("Play")->GetWindow();
    // GetWindowRgn copies into a region that already exists, so an empty one is made first. It
    // returns ERROR for a window without a region, and the assertion then fails.
    HRGN region = ::CreateRectRgn(0, 0, 0, 0);
    ASSERT_NE(ERROR, ::GetWindowRgn(play->m_hWnd, region));
    // Region points count from the top left corner of the button's own window.
    EXPECT_FALSE(::PtInRegion(region, 2, 10));  // magenta: cut
    EXPECT_TRUE(::PtInRegion(region, 20, 10));
    ::DeleteObject(region);
}

TEST_F(SkinControls, ButtonFacesFollowItsState) {
    auto* play = static_cast<CSkinBtnObject*>(group->FindObjectByName("Play"));
    CSkinButton* button = play->GetSkinButton();
    // The highlight is set first to show that disabling the button takes it away.
    button->SetHighlight(TRUE);
    play->Enable(FALSE);
    button->UpdateWindow();
    // The last face is recorded by drawing, so a redraw is forced before each check.
    button->RedrawWindow();
    EXPECT_EQ(DWORD(kStateX), button->GetLastFace());
    EXPECT_FALSE(button->GetHighlight());
    play->Enable(TRUE);
    // Once enabled and checked, the button must draw the checked face; the highlight lost above
    // does not come back.
    play->SetCheck(TRUE);
    button->RedrawWindow();
    EXPECT_EQ(DWORD(kStateDU), button->GetLastFace());
    EXPECT_EQ(1, play->GetCheck());
}

TEST_F(SkinControls, SliderStepsAndReportsWithTheReleaseFlag) {
    ASSERT_NE(nullptr, group->FindObjectByName("Volume")->GetSliderWnd());
    auto* slider = static_cast<CSLDWND*>(group->FindObjectByName("Volume")->GetSliderWnd());
    // The last argument is the step: 0 lets the thumb jump straight to the mouse, and the 5 used
    // further down limits each mouse message to 5 positions.
    dialog->SetSliderRange(32792, 0, 100, 0);
    dialog->SetSliderPos(32792, 0);
    // Track 110 wide, thumb 10: x = 55 is position 50.
    slider->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(55, 5));
    // The thumb is held by its middle, so x = 105 less half a thumb is 100, the end of the range.
    slider->SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(105, 5));
    slider->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(105, 5));
    PumpMessages();
    const auto reports = dialog->Messages(WM_SKIN_SLIDER);
    // At least three reports are expected, for press, move and release. Only the first two and the
    // last are compared, so extra ones between them are allowed.
    ASSERT_GE(reports.size(), 3u);
    EXPECT_EQ(reinterpret_cast<WPARAM>(slider), reports[0].wParam);
    EXPECT_EQ(50, reports[0].lParam);
    EXPECT_EQ(100, reports[1].lParam);
    // The release adds 0x10000 to the position, so a receiver must mask the low word to get 100
    // back.
    EXPECT_EQ(0x10000 + 100, reports.back().lParam);
    EXPECT_EQ(100, dialog->GetSliderPos(32792));
    EXPECT_EQ(32792, slider->GetId());

    dialog->SetSliderRange(32792, 0, 100, 5);
    dialog->SetSliderPos(32792, 10);
    slider->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(45, 5));  // target 40
    // The target is 40, but one step from 10 reaches only 15. SendMessage returns after the slider
    // has handled it, so no pump is needed.
    EXPECT_EQ(15, slider->GetPos());
    // The mouse has not moved, yet a further message takes the next step, from 15 to 20.
    slider->SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(45, 5));
    EXPECT_EQ(20, slider->GetPos());
    slider->SetPos(70);  // ignored during the drag
    EXPECT_EQ(20, slider->GetPos());
    slider->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(45, 5));
    // After the release SetPos works again and is not held to the step: 20 becomes 70 at once.
    slider->SetPos(70);
    EXPECT_EQ(70, slider->GetPos());
}

TEST_F(SkinControls, EditPostsItsChanges) {
    CWnd* edit = group->FindObjectByName("Name")->GetEditWnd();
    ASSERT_NE(nullptr, edit);
    // The character goes directly to the edit control, so the test does not depend on the keyboard
    // focus.
    edit->SendMessage(WM_CHAR, '7', 1);
    PumpMessages();
    const auto changes = dialog->Messages(WM_SKIN_EDIT);
    ASSERT_FALSE(changes.empty());
    // The notice has the layout of the button's down and up: pointer in wParam, cut id in lParam.
    EXPECT_EQ(reinterpret_cast<WPARAM>(edit), changes[0].wParam);
    EXPECT_EQ(4465, changes[0].lParam);  // 70001 modulo 65536
}

TEST_F(SkinControls, ReloadKeepsOneWindowPerObject) {
    // Counts the direct children only; a control left over from an earlier load would raise the
    // number.
    const auto children = [&] {
        int count = 0;
        for (HWND child = ::GetWindow(dialog->m_hWnd, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT))
            ++count;
        return count;
    };
    const int before = children();
    dialog->LoadSkin();
    dialog->LoadSkin();
    EXPECT_EQ(before, children());
    // One load came with the creation of the dialog and two from the calls above.
    EXPECT_EQ(3, dialog->loads);
}

// ---- Editable list -------------------------------------------------------

class ListPage : public CWnd {
public:
    // The page makes its window in the constructor, so a fixture that holds it as a member can
    // create the list as its child right away.
    ListPage() {
        CreateEx(0, AfxRegisterWndClass(0), "Page", WS_POPUP | WS_VISIBLE, 0, 0, 600, 300, nullptr, nullptr);
    }
    // The window is destroyed here, while this class still handles its messages; the check covers
    // a window that is already gone.
    ~ListPage() override {
        if (m_hWnd)
            DestroyWindow();
    }
    // Records the list's two notices and then passes every message on to the base class.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_APP_LIST_CELL_CHANGED) {
            const auto* record = reinterpret_cast<const CellChangeRecord*>(wParam);
            // The texts are copied into strings, so the tests can read them after the sender's
            // record is gone.
            changes.push_back({record->row, record->column, record->newText, record->oldText});
        } else if (message == WM_APP_LIST_HEADER_CLICK) {
            ++headerClicks;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
    struct Change {
        int row, column;
        std::string now, old;
    };
    std::vector<Change> changes;
    int headerClicks = 0;
};

// A list of three rows on a page that records its notices. The list is declared after the page, so
// it is destroyed before its parent.
class EditList : public ::testing::Test {
protected:
    void SetUp() override {
        InitSkinTestApp();
        ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT, RECT{0, 0, 580, 280}, &page, 100));
        list.SetExtendedStyle(LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT);
        // The null pointer ends the titles. They number the columns from 0, which puts "Lock" at
        // 12.
        const char* titles[] = {"Name", "Number", "C2", "C3", "C4", "C5", "C6", "C7", "C8", "C9", "C10",
                                "C11", "Lock", nullptr};
        const CString classes[12];
        list.InsertColumns(titles, nullptr, classes);
        const char* names[] = {"Beta", "alpha", "Gamma"};
        const char* third[] = {"b", "A", "c"};
        // As text these would sort 10, 100, 9, so the sort test can tell a numeric order from an
        // alphabetic one.
        const char* numbers[] = {"10", "9", "100"};
        for (int i = 0; i < 3; ++i) {
            list.InsertItem(i, names[i]);
            list.SetItemText(i, 1, numbers[i]);
            list.SetItemText(i, 2, third[i]);
            // The sort finds a row's keys through its item data, so each item must hold its own
            // row number.
            list.SetItemData(i, static_cast<DWORD_PTR>(i));
        }
    }
    // Reads the column from top to bottom, as the rows stand after a sort.
    std::vector<std::string> Column(int column) {
        std::vector<std::string> texts;
        for (int i = 0; i < list.GetItemCount(); ++i)
            texts.push_back(list.GetItemText(i, column).GetString());
        return texts;
    }

    FakeFrame frame;
    ListPage page;
    CEditListCtrl list;
    MessageBoxAnswers boxes;
};

TEST_F(EditList, CommitStripsBannedCharactersAndReportsRealChanges) {
    struct Case {
        const char* typed;
        const char* stored;
        bool reported;
    };
    // The cases build on each other in one cell. "Be/ta%" loses two characters and equals the old
    // "Beta", so nothing is reported; "BETA" is stored, but a change of case alone is not
    // reported; "Delta" is a real change.
    const Case cases[] = {{"Be/ta%", "Beta", false}, {"BETA", "BETA", false}, {"Del,ta", "Delta", true}};
    for (const Case& c : cases) {
        // Clearing before each case leaves only the last case's report for the checks after the
        // loop.
        page.changes.clear();
        // A click on a cell opens its editor. The click on row -1 below hits no row and commits
        // what was typed.
        list.HandleClick(0, 0);
        ASSERT_NE(nullptr, list.GetActiveEditor());
        list.GetActiveEditor()->SetWindowText(c.typed);
        list.HandleClick(-1, 0);
        EXPECT_STREQ(c.stored, list.GetItemText(0, 0)) << c.typed;
        EXPECT_EQ(c.reported, !page.changes.empty()) << c.typed;
    }
    ASSERT_EQ(1u, page.changes.size());
    EXPECT_EQ("Delta", page.changes[0].now);
    EXPECT_EQ("BETA", page.changes[0].old);
    // An emptied cell is refused with its message and keeps its text.
    list.HandleClick(1, 0);
    list.GetActiveEditor()->SetWindowText("");
    list.HandleClick(-1, 0);
    EXPECT_STREQ("alpha", list.GetItemText(1, 0));
    // The count covers the whole test, so the three commits above raised no message box.
    ASSERT_EQ(1u, boxes.texts.size());
}

TEST_F(EditList, LockColumnNeedsAPasswordAndTheDialogRefuses) {
    list.HandleClick(0, CEditListCtrl::kLockColumn);
    EXPECT_EQ(1u, boxes.texts.size());  // no password stored
    EXPECT_STREQ("", list.GetItemText(0, CEditListCtrl::kLockColumn));

    frame.passwordSet = TRUE;
    list.HandleClick(0, CEditListCtrl::kLockColumn);
    // The mask appears as soon as the cell is clicked, but the page hears of it only after the
    // click elsewhere.
    EXPECT_STREQ(CEditListCtrl::kMasked, list.GetItemText(0, CEditListCtrl::kLockColumn));
    list.HandleClick(-1, 0);
    ASSERT_EQ(1u, page.changes.size());
    EXPECT_EQ(CEditListCtrl::kLockColumn, page.changes[0].column);
    // The report carries "Y" and "N", not the mask that the cell shows.
    EXPECT_EQ("Y", page.changes[0].now);
    EXPECT_EQ("N", page.changes[0].old);
    // The password dialog is not there yet: the cell stays masked.
    list.HandleClick(0, CEditListCtrl::kLockColumn);
    EXPECT_STREQ(CEditListCtrl::kMasked, list.GetItemText(0, CEditListCtrl::kLockColumn));
}

TEST_F(EditList, HeaderClicksSortAscendingThenDescending) {
    list.HandleHeaderClick(1);
    // The first click on a column sorts upwards by value.
    EXPECT_EQ((std::vector<std::string>{"9", "10", "100"}), Column(1));
    // The sort moves item data along with the rows, so it now reads 1, 0, 2. It is numbered afresh
    // to match the new order before the next sort.
    for (int i = 0; i < 3; ++i)
        list.SetItemData(i, static_cast<DWORD_PTR>(i));
    // A second click on the same column turns the order round.
    list.HandleHeaderClick(1);
    EXPECT_EQ((std::vector<std::string>{"100", "10", "9"}), Column(1));
    for (int i = 0; i < 3; ++i)
        list.SetItemData(i, static_cast<DWORD_PTR>(i));
    // Another column starts upwards again, although the last sort ran downwards.
    list.HandleHeaderClick(2);
    EXPECT_EQ((std::vector<std::string>{"A", "b", "c"}), Column(2));
    EXPECT_EQ(3, page.headerClicks);
    PumpMessages();
    EXPECT_EQ((std::vector<int>{}), frame.sortColumns);  // the fake frame takes the notice only by call
    // The frame gets one message for each of the three header clicks, counted after the pump has
    // delivered them.
    EXPECT_EQ(3u, CountMessages(frame, 0x10F4));
    // Item data that names no row sorts last instead of reading past the keys.
    list.SetItemData(0, 5000);
    list.HandleHeaderClick(1);
    // Only the number of rows is checked here, not their order.
    EXPECT_EQ(3, list.GetItemCount());
}

}  // namespace
