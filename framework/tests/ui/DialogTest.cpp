// Modal and modeless dialogs, data exchange with validation, the idle notice
// of modal loops, command routing to the owner, and property sheets.
#include <functional>

#include "UiTestSupport.h"

namespace {

// A modal dialog driven from its idle notices: each idle runs the next step
// of a script against the live dialog.
class ValuesDialog : public CDialog {
public:
    explicit ValuesDialog(CWnd* parent) : CDialog(IDD_VALUES, parent) {}

    int minutes = 42;
    CString name = "abc";
    int flag = 1;
    int choice = 2;
    // Goes on counting after the script has run out, so tests may only expect a minimum.
    int kickIdles = 0;
    // Each step runs once, in order. The last one has to close the dialog, or DoModal does not
    // return.
    std::vector<std::function<void(ValuesDialog&)>> steps;

protected:
    void DoDataExchange(CDataExchange* dx) override {
        DDX_Text(dx, IDC_MINUTES, minutes);
        // The range check comes straight after the exchange of its own field, because a failed
        // check belongs to the field exchanged last.
        DDV_MinMaxInt(dx, minutes, 0, 180);
        DDX_Text(dx, IDC_NAME, name);
        DDX_Check(dx, IDC_FLAG, flag);
        DDX_CBIndex(dx, IDC_CHOICE, choice);
    }

    afx_msg LRESULT OnKickIdle(WPARAM, LPARAM) {
        // The counter goes up before the step runs, so an idle notice arriving during a step moves
        // on to the next one instead of repeating it. On the first notice 0 is compared with the
        // size, the counter becomes 1 and step 0 runs.
        if (kickIdles++ < static_cast<int>(steps.size()))
            steps[static_cast<size_t>(kickIdles - 1)](*this);
        return 0;
    }

    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(ValuesDialog, CDialog)
    ON_MESSAGE(WM_KICKIDLE, OnKickIdle)
END_MESSAGE_MAP()

class DialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        frame = LoadTestFrame();
        ASSERT_NE(frame, nullptr);
    }
    void TearDown() override {
        // A test may have destroyed the frame itself, in which case there may be no main window
        // left.
        if (CWnd* main = TheApp().m_pMainWnd)
            main->DestroyWindow();
        DrainMessages();
        // A quit message left in the thread's queue would end the next test's modal loop at once,
        // so it is taken out after the other messages.
        TakeQuitMessage();
    }

    TestFrame* frame = nullptr;
};

TEST_F(DialogTest, BadValuesShowTheirMessageAndKeepTheDialogOpenGoodOnesExchangeBothWays) {
    MessageBoxRecorder boxes;
    ValuesDialog dialog(frame);
    // The steps run inside DoModal, so what they see is kept in locals captured by reference and
    // checked after it returns.
    bool ownerDisabled = false;
    int focusAfterFailure = 0;
    // The first entry is no number, the second is one above the limit of 180, and the third is the
    // limit itself with blanks around it, which must be accepted.
    dialog.steps = {
        [&](ValuesDialog& d) {
            // The members reached the controls, the combo box got its
            // entries from the template's initial data.
            EXPECT_EQ(d.GetDlgItemInt(IDC_MINUTES), 42u);
            CString text;
            d.GetDlgItemText(IDC_NAME, text);
            EXPECT_STREQ(text, "abc");
            EXPECT_EQ(d.IsDlgButtonChecked(IDC_FLAG), 1u);
            EXPECT_EQ(d.SendDlgItemMessage(IDC_CHOICE, CB_GETCOUNT), 3);
            EXPECT_EQ(d.SendDlgItemMessage(IDC_CHOICE, CB_GETCURSEL), 2);
            // The owner is disabled only while the modal loop runs, so this has to be read from
            // within a step.
            ownerDisabled = !frame->IsWindowEnabled();
            d.SetDlgItemText(IDC_MINUTES, "abc");
            // Posted, so that the step returns before OK is handled. The failure and its message
            // box then come between this step and the next.
            d.PostMessage(WM_COMMAND, IDOK);
        },
        [&](ValuesDialog& d) {
            focusAfterFailure = ::GetDlgCtrlID(::GetFocus());
            d.SetDlgItemText(IDC_MINUTES, "181");
            d.PostMessage(WM_COMMAND, IDOK);
        },
        [&](ValuesDialog& d) {
            d.SetDlgItemText(IDC_MINUTES, " 180 ");
            d.SetDlgItemText(IDC_NAME, "renamed");
            d.CheckDlgButton(IDC_FLAG, BST_UNCHECKED);
            d.SendDlgItemMessage(IDC_CHOICE, CB_SETCURSEL, 0);
            d.PostMessage(WM_COMMAND, IDOK);
        },
    };

    EXPECT_EQ(dialog.DoModal(), IDOK);

    // Stops here on a wrong count, since the lines below index the vector.
    ASSERT_EQ(boxes.texts.size(), 2u);
    EXPECT_EQ(boxes.texts[0], std::string(fw::IntegerEntryMessage()));
    EXPECT_EQ(boxes.texts[1], std::string(fw::RangeMessage("0", "180")));
    EXPECT_TRUE(ownerDisabled);
    EXPECT_TRUE(frame->IsWindowEnabled());
    EXPECT_EQ(focusAfterFailure, IDC_MINUTES) << "the failing field gets the focus";
    EXPECT_EQ(dialog.minutes, 180);
    EXPECT_STREQ(dialog.name, "renamed");
    EXPECT_EQ(dialog.flag, 0);
    EXPECT_EQ(dialog.choice, 0);
    EXPECT_EQ(dialog.m_hWnd, nullptr);
}

TEST_F(DialogTest, CancelKeepsTheMembersAndUnhandledCommandsGoToTheParent) {
    ValuesDialog dialog(frame);
    // The commands are sent, so both have been routed before the posted cancel closes the dialog.
    // The 5 is never read into the member, which stays at 42.
    dialog.steps = {[](ValuesDialog& d) {
        d.SetDlgItemText(IDC_MINUTES, "5");
        d.SendMessage(WM_COMMAND, ID_FRAME_COMMAND);
        d.SendMessage(WM_COMMAND, ID_APP_COMMAND);
        d.PostMessage(WM_COMMAND, IDCANCEL);
    }};
    // The application object outlives a single test, so only the increase counts; the frame is
    // loaded anew for each test and can be compared with 1 directly.
    const int appBefore = TheApp().appCommands;
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_EQ(dialog.minutes, 42);
    EXPECT_EQ(frame->frameCommands, 1);
    EXPECT_EQ(TheApp().appCommands, appBefore + 1);
    EXPECT_GE(dialog.kickIdles, 1);
}

// What a click on each button of IDD_ROUTING or IDD_ROUTING_PAGE reaches.
// The window holding the buttons (or its sheet) handles ID_CHECKED_COMMAND
// itself; the frame handles ID_FRAME_COMMAND and ID_CHECKED_COMMAND, and
// also the control and system identifiers, which must never reach it from a
// button: only command identifiers go on to the owner.
struct RoutedClick {
    // The identifier is both the button's control id and the command its click sends.
    UINT id;
    // This and the next two fields say by how much each handler's counter must rise for one click.
    // A row of zeros means that no handler may run.
    int frame;
    int app;
    int own;
    const char* why;
};

const RoutedClick kRoutedClicks[] = {
    {ID_FRAME_COMMAND, 1, 0, 0, "a command goes on to the owner"},
    {ID_APP_COMMAND, 0, 1, 0, "and from there to the application"},
    {ID_CHECKED_COMMAND, 0, 0, 1, "the holder's own handler comes first"},
    {ID_UNHANDLED_COMMAND, 0, 0, 0, "nobody handles it"},
    {ID_LOW_FRAME_COMMAND, 0, 0, 0, "a control identifier stays where it was clicked"},
    {ID_SYSTEM_RANGE_COMMAND, 0, 0, 0, "so does one of the system range"},
};

// The holder's counter is passed by reference because its handler raises it during the clicks; a
// copy would stay unchanged and the check would miss every call.
void ClickEachRoutedButton(CWnd& holder, TestFrame& frame, const int& own) {
    for (const RoutedClick& click : kRoutedClicks) {
        SCOPED_TRACE(click.why);
        // The counters add up over the rows, so each click is judged by its difference.
        const int frameBefore = frame.frameCommands;
        const int appBefore = TheApp().appCommands;
        const int ownBefore = own;
        const size_t strayBefore = frame.otherCommands.size();
        HWND button = ::GetDlgItem(holder.m_hWnd, static_cast<int>(click.id));
        // In a helper this leaves only the helper: the remaining buttons are skipped, but the
        // calling test goes on.
        ASSERT_NE(button, nullptr);
        ::SendMessageA(button, BM_CLICK, 0, 0);
        EXPECT_EQ(frame.frameCommands - frameBefore, click.frame);
        EXPECT_EQ(TheApp().appCommands - appBefore, click.app);
        EXPECT_EQ(own - ownBefore, click.own);
        // Commands that should have stayed with the holder would be added to this list if they
        // reached the frame.
        EXPECT_EQ(frame.otherCommands.size(), strayBefore);
    }
}

class RoutingDialog : public CDialog {
public:
    int ownCommands = 0;

protected:
    afx_msg void OnOwnCommand() { ++ownCommands; }

    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(RoutingDialog, CDialog)
    ON_COMMAND(ID_CHECKED_COMMAND, OnOwnCommand)
END_MESSAGE_MAP()

TEST_F(DialogTest, ButtonsRouteOnlyCommandIdentifiersToTheOwner) {
    RoutingDialog dialog;
    ASSERT_TRUE(dialog.Create(IDD_ROUTING, frame));
    ClickEachRoutedButton(dialog, *frame, dialog.ownCommands);
    // The dialog object lives on the stack, so its window is closed before the object goes out of
    // scope.
    dialog.DestroyWindow();
}

TEST_F(DialogTest, AMissingTemplateFailsTheModalRun) {
    CDialog dialog(9999, frame);
    // A dialog that cannot be created gives -1, which differs from any button's result. The owner
    // must not be left disabled by the failed start.
    EXPECT_EQ(dialog.DoModal(), -1);
    EXPECT_TRUE(frame->IsWindowEnabled());
}

// A modeless dialog that deletes itself with its window.
class SelfDeletingDialog : public CDialog {
public:
    // The flag belongs to the caller and must outlive the dialog, because the destructor writes to
    // it.
    explicit SelfDeletingDialog(bool* deleted) : deleted_(deleted) {}
    ~SelfDeletingDialog() override { *deleted_ = true; }

protected:
    // This is the last call for a window that has been destroyed, so no member may be used after
    // it. The object must come from new.
    void PostNcDestroy() override { delete this; }

private:
    bool* deleted_;
};

TEST_F(DialogTest, ModelessDialogsGoWithTheirOwner) {
    bool deleted = false;
    // Not deleted by the test: the dialog frees itself, and the pointer is no longer valid once
    // the frame is destroyed.
    auto* dialog = new SelfDeletingDialog(&deleted);
    ASSERT_TRUE(dialog->Create(IDD_VALUES, frame));
    // For a popup window GetParent returns the owner, which is what ties the dialog's life to the
    // frame.
    EXPECT_EQ(::GetParent(dialog->m_hWnd), frame->m_hWnd);
    EXPECT_EQ(dialog->SendDlgItemMessage(IDC_CHOICE, CB_GETCOUNT), 3);
    // Windows destroys owned windows along with their owner, so this one call reaches the dialog's
    // PostNcDestroy and sets the flag.
    frame->DestroyWindow();
    EXPECT_TRUE(deleted);
}

// ---------------------------------------------------------------- property sheets

class ValuePage : public CPropertyPage {
public:
    ValuePage(UINT templateId, UINT captionId) : CPropertyPage(templateId, captionId) {}

    int value = 10;
    int okCalls = 0;
    int cancelCalls = 0;

    void DoDataExchange(CDataExchange* dx) override {
        DDX_Text(dx, IDC_PAGE_VALUE, value);
        DDV_MinMaxInt(dx, value, 0, 9999);
    }
    // Counts without calling the base class. The value has already been exchanged by then, as the
    // test for Apply finds it changed along with the count.
    void OnOK() override { ++okCalls; }
    void OnCancel() override { ++cancelCalls; }
};

class ScriptedSheet : public CPropertySheet {
public:
    explicit ScriptedSheet(CWnd* parent) : CPropertySheet("Settings", parent) {}

    int kickIdles = 0;
    std::vector<std::function<void(ScriptedSheet&)>> steps;

protected:
    afx_msg LRESULT OnKickIdle(WPARAM, LPARAM) {
        if (kickIdles++ < static_cast<int>(steps.size()))
            steps[static_cast<size_t>(kickIdles - 1)](*this);
        return 0;
    }

    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(ScriptedSheet, CPropertySheet)
    ON_MESSAGE(WM_KICKIDLE, OnKickIdle)
END_MESSAGE_MAP()

void SetPageValue(ValuePage& page, const char* text) { page.SetDlgItemText(IDC_PAGE_VALUE, text); }

TEST_F(DialogTest, ApplyCallsThePagesOnOkAndCancelTheirOnCancel) {
    // A caption id of 0 keeps the title from the page's template; the second page takes its title
    // from a string resource.
    ValuePage first(IDD_PAGE_ONE, 0);
    ValuePage second(IDD_PAGE_TWO, IDS_PAGE_TWO);
    ScriptedSheet sheet(frame);
    sheet.AddPage(&first);
    sheet.AddPage(&second);
    sheet.steps = {
        [&](ScriptedSheet& s) {
            EXPECT_EQ(s.GetActivePage(), &first);
            EXPECT_EQ(first.GetDlgItemInt(IDC_PAGE_VALUE), 10u);
            SetPageValue(first, "77");
            // Marks the page as changed, which enables the Apply button before it is pressed.
            first.SetModified(TRUE);
            // Takes effect before the call returns, so the page's count and value can be checked
            // right away.
            s.PressButton(PSBTN_APPLYNOW);
            EXPECT_EQ(first.okCalls, 1);
            EXPECT_EQ(first.value, 77);
            EXPECT_EQ(second.okCalls, 0) << "a page never shown has no window to apply";
            s.PressButton(PSBTN_CANCEL);
        },
    };
    EXPECT_EQ(sheet.DoModal(), IDCANCEL);
    EXPECT_EQ(first.cancelCalls, 1);
    // Still 1 from Apply: Cancel must not apply the page again. The applied 77 is kept, although
    // the sheet returns IDCANCEL.
    EXPECT_EQ(first.okCalls, 1);
    EXPECT_EQ(first.m_hWnd, nullptr);
    EXPECT_TRUE(frame->IsWindowEnabled());
}

class RoutingSheet : public ScriptedSheet {
public:
    explicit RoutingSheet(CWnd* parent) : ScriptedSheet(parent) {}
    int ownCommands = 0;

protected:
    afx_msg void OnOwnCommand() { ++ownCommands; }

    DECLARE_MESSAGE_MAP()
};

// Names ScriptedSheet as the base map, so idle notices still reach its handler and the script
// runs.
BEGIN_MESSAGE_MAP(RoutingSheet, ScriptedSheet)
    ON_COMMAND(ID_CHECKED_COMMAND, OnOwnCommand)
END_MESSAGE_MAP()

// A page's button goes to the page, then to the sheet, then to the sheet's
// owner, with the same rule as a dialog's; the sheet's own buttons stay with
// the sheet.
TEST_F(DialogTest, PageButtonsRouteThroughTheSheetToItsOwner) {
    CPropertyPage page(IDD_ROUTING_PAGE);
    RoutingSheet sheet(frame);
    sheet.AddPage(&page);
    // The clicks have to happen inside the modal loop, because the page has a window only while
    // the sheet is open.
    sheet.steps = {[&](ScriptedSheet& s) {
        ClickEachRoutedButton(page, *frame, sheet.ownCommands);
        s.PressButton(PSBTN_OK);
    }};
    EXPECT_EQ(sheet.DoModal(), IDOK);
}

TEST_F(DialogTest, OkValidatesTheActivePageAndKeepsTheSheetOpenOnARangeError) {
    MessageBoxRecorder boxes;
    ValuePage first(IDD_PAGE_ONE, 0);
    ValuePage second(IDD_PAGE_TWO, IDS_PAGE_TWO);
    ScriptedSheet sheet(frame);
    sheet.AddPage(&first);
    sheet.AddPage(&second);
    // Chosen before the sheet opens, so the first page is never shown, gets no window and is not
    // applied by OK.
    sheet.SetActivePage(1);
    sheet.steps = {
        [&](ScriptedSheet& s) {
            EXPECT_EQ(s.GetActivePage(), &second);
            // One above the limit of 9999, so the first OK fails with a message and the sheet
            // stays open for the second step.
            SetPageValue(second, "10000");
            s.PostMessage(PSM_PRESSBUTTON, PSBTN_OK);
        },
        [&](ScriptedSheet& s) {
            EXPECT_EQ(s.GetActiveIndex(), 1) << "the sheet stays open on its page";
            SetPageValue(second, "9999");
            s.PostMessage(PSM_PRESSBUTTON, PSBTN_OK);
        },
    };
    EXPECT_EQ(sheet.DoModal(), IDOK);
    ASSERT_EQ(boxes.texts.size(), 1u);
    EXPECT_EQ(boxes.texts[0], std::string(fw::RangeMessage("0", "9999")));
    EXPECT_EQ(second.value, 9999);
    EXPECT_EQ(second.okCalls, 1);
    EXPECT_EQ(first.okCalls, 0);
    // Shows that both steps ran, so the sheet did not close on the first OK.
    EXPECT_GE(sheet.kickIdles, 2);
}

}  // namespace
