// Control wrappers on a dialog's controls, reflection of owner-draw and
// notifications to the control objects, and GDI objects.
#include "UiTestSupport.h"

#include "framework/Time.h"

namespace {

// Counts the draw requests that reach the object, which shows that WM_DRAWITEM, sent by Windows to
// the parent, was handed back to the button.
class DrawnButton : public CButton {
public:
    void DrawItem(LPDRAWITEMSTRUCT item) override {
        ++draws;
        drawnId = item->CtlID;
        ::FillRect(item->hDC, &item->rcItem, static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH)));
    }
    int draws = 0;
    UINT drawnId = 0;
};

// Handles its own insert notification, although Windows sends it to the list's parent.
class ReflectingList : public CListCtrl {
public:
    int inserted = 0;

protected:
    afx_msg void OnInserted(NMHDR*, LRESULT* result) {
        ++inserted;
        *result = 0;
    }
    DECLARE_MESSAGE_MAP()
};

// The reflect entry gives the control the first chance at the message. ControlsDialog has an entry
// for the same notification, and its counter must stay at 0.
BEGIN_MESSAGE_MAP(ReflectingList, CListCtrl)
    ON_NOTIFY_REFLECT(LVN_INSERTITEM, OnInserted)
END_MESSAGE_MAP()

class ReflectingEdit : public CEdit {
public:
    int changes = 0;

protected:
    afx_msg void OnChange() { ++changes; }
    DECLARE_MESSAGE_MAP()
};

// EN_CHANGE arrives at the parent as a WM_COMMAND and not as a WM_NOTIFY, so it needs the control
// form of the reflect entry.
BEGIN_MESSAGE_MAP(ReflectingEdit, CEdit)
    ON_CONTROL_REFLECT(EN_CHANGE, OnChange)
END_MESSAGE_MAP()

class ControlsDialog : public CDialog {
public:
    ControlsDialog() : CDialog(IDD_CONTROLS) {}

    DrawnButton drawn;
    ReflectingList list;
    ReflectingEdit edit;
    CSliderCtrl slider;
    CComboBox combo;
    CListBox listBox;
    CProgressCtrl progress;
    CStatic label;
    CDateTimeCtrl timePicker;
    // Must lie within the slider's range at creation, because the exchange sets it before the test
    // narrows that range.
    int sliderValue = 30;
    // The last Sunday in March is when clocks go forward in the European Union, so applying the
    // offset of the wrong half of the day would move this midnight by an hour.
    CTime date = CTime(2026, 3, 29, 0, 0, 0);
    CTime time = CTime(2026, 1, 5, 20, 15, 30);
    int parentSawInsert = 0;
    int parentSawChange = 0;

protected:
    // Runs in both directions: creation attaches the objects and fills the controls, and
    // UpdateData(TRUE) reads the values back. The slider and the time picker are each bound twice,
    // once as an object and once as a value, so a change made through the object shows up in the
    // value after the next read.
    void DoDataExchange(CDataExchange* dx) override {
        DDX_Control(dx, IDC_DRAWN, drawn);
        DDX_Control(dx, IDC_LIST, list);
        DDX_Control(dx, IDC_EDIT, edit);
        DDX_Control(dx, IDC_SLIDER, slider);
        DDX_Control(dx, IDC_COMBO, combo);
        DDX_Control(dx, IDC_LISTBOX, listBox);
        DDX_Control(dx, IDC_PROGRESS, progress);
        DDX_Control(dx, IDC_STATIC_TEXT, label);
        DDX_Slider(dx, IDC_SLIDER, sliderValue);
        DDX_Control(dx, IDC_TIME, timePicker);
        DDX_DateTimeCtrl(dx, IDC_DATE, date);
        DDX_DateTimeCtrl(dx, IDC_TIME, time);
    }
    afx_msg void OnParentInsert(NMHDR*, LRESULT*) { ++parentSawInsert; }
    afx_msg void OnParentChange() { ++parentSawChange; }

    DECLARE_MESSAGE_MAP()
};

// These entries would count the notifications if the controls let them through; without them a
// zero count in the parent would prove nothing.
BEGIN_MESSAGE_MAP(ControlsDialog, CDialog)
    ON_NOTIFY(LVN_INSERTITEM, IDC_LIST, OnParentInsert)
    ON_EN_CHANGE(IDC_EDIT, OnParentChange)
END_MESSAGE_MAP()

class ControlsTest : public ::testing::Test {
protected:
    void SetUp() override {
        TheApp();
        ASSERT_TRUE(dialog.Create(IDD_CONTROLS, nullptr));
    }
    void TearDown() override {
        dialog.DestroyWindow();
        DrainMessages();
    }

    // The test library builds a new fixture for each test, so the counters and exchanged values
    // start from their initial values.
    ControlsDialog dialog;
};

TEST_F(ControlsTest, OwnerDrawAndNotificationsComeBackToTheControlObject) {
    EXPECT_EQ(CWnd::FromHandlePermanent(dialog.GetDlgItem(IDC_DRAWN)->m_hWnd), &dialog.drawn)
        << "data exchange attached the object to the control";
    // Owner-draw requests come only when the button is painted, so the dialog has to be visible
    // first. How often it is painted is up to the system, hence the check for at least one.
    dialog.ShowWindow(SW_SHOW);
    dialog.UpdateWindow();
    DrainMessages();
    EXPECT_GE(dialog.drawn.draws, 1);
    EXPECT_EQ(dialog.drawn.drawnId, static_cast<UINT>(IDC_DRAWN));

    dialog.list.InsertColumn(0, "Name", LVCFMT_LEFT, 80);
    // The list sends its notification during this call, so the counters can be read at once
    // without pumping messages.
    dialog.list.InsertItem(0, "first");
    EXPECT_EQ(dialog.list.inserted, 1);
    EXPECT_EQ(dialog.parentSawInsert, 0) << "the control's own handler takes it";

    dialog.edit.SetWindowText("typed");
    EXPECT_EQ(dialog.edit.changes, 1);
    EXPECT_EQ(dialog.parentSawChange, 0);
}

TEST_F(ControlsTest, ListViewRoundTripsItemsAndLongTexts) {
    CListCtrl& list = dialog.list;
    EXPECT_EQ(list.InsertColumn(0, "Name", LVCFMT_LEFT, 80), 0);
    EXPECT_EQ(list.InsertColumn(1, "Number", LVCFMT_RIGHT, 60), 1);
    EXPECT_EQ(list.GetHeaderCtrl()->GetItemCount(), 2);
    EXPECT_EQ(list.InsertItem(0, "alpha"), 0);
    EXPECT_EQ(list.InsertItem(1, "beta"), 1);
    // Inserting at 0 pushes the others down: "alpha" moves to 1 and "beta" to 2. The 42 below
    // therefore belongs to "beta" and the item data to "alpha".
    EXPECT_EQ(list.InsertItem(0, "zero"), 0);
    EXPECT_TRUE(list.SetItemText(2, 1, "42"));
    EXPECT_TRUE(list.SetItemData(1, 0xBEEF));
    // The control copies text into a buffer given by the caller and cuts it to fit, so GetItemText
    // has to provide room for all 700 characters.
    const std::string longText(700, 'x');
    EXPECT_TRUE(list.SetItemText(0, 1, longText.c_str()));

    EXPECT_EQ(list.GetItemCount(), 3);
    EXPECT_STREQ(list.GetItemText(0, 0), "zero");
    EXPECT_STREQ(list.GetItemText(2, 0), "beta");
    EXPECT_STREQ(list.GetItemText(2, 1), "42");
    EXPECT_EQ(list.GetItemText(0, 1).str(), longText);
    EXPECT_EQ(list.GetItemData(1), 0xBEEFu);
    EXPECT_TRUE(list.DeleteItem(0));
    EXPECT_STREQ(list.GetItemText(0, 0), "alpha");
    // With "zero" deleted, "alpha" is at 0 and "beta" at 1, so this selects "beta". The search
    // below starts at -1 to include the first item.
    EXPECT_TRUE(list.SetItemState(1, LVIS_SELECTED, LVIS_SELECTED));
    EXPECT_EQ(list.GetNextItem(-1, LVNI_SELECTED), 1);
}

TEST_F(ControlsTest, ComboListBoxSliderAndProgressRoundTrip) {
    CComboBox& combo = dialog.combo;
    // The indexes below rely on the order of adding. A sorting combo box would put "DVB-T" at 2,
    // where "DVB-S" is expected.
    combo.AddString("DVB-T");
    combo.AddString("DVB-C");
    combo.AddString("DVB-S");
    EXPECT_EQ(combo.GetCount(), 3);
    EXPECT_EQ(combo.SetCurSel(1), 1);
    EXPECT_EQ(combo.GetCurSel(), 1);
    CString text;
    combo.GetLBText(2, text);
    EXPECT_STREQ(text, "DVB-S");
    EXPECT_EQ(combo.FindStringExact(-1, "DVB-C"), 1);
    combo.SetItemData(0, 7);
    EXPECT_EQ(combo.GetItemData(0), 7u);

    CListBox& listBox = dialog.listBox;
    listBox.AddString("one");
    listBox.AddString("two");
    listBox.GetText(1, text);
    EXPECT_STREQ(text, "two");
    EXPECT_EQ(listBox.GetCount(), 2);

    CSliderCtrl& slider = dialog.slider;
    EXPECT_EQ(slider.GetPos(), 30) << "data exchange put the member in";
    slider.SetRange(10, 50);
    EXPECT_EQ(slider.GetRangeMin(), 10);
    EXPECT_EQ(slider.GetRangeMax(), 50);
    // 70 is above the maximum of 50, so the control stores 50 instead of refusing the call.
    slider.SetPos(70);
    EXPECT_EQ(slider.GetPos(), 50) << "the control keeps the position in range";
    slider.SetPos(25);
    // Moving the slider does not touch the member; only this read changes it from 30 to 25.
    ASSERT_TRUE(dialog.UpdateData(TRUE));
    EXPECT_EQ(dialog.sliderValue, 25);

    CProgressCtrl& progress = dialog.progress;
    progress.SetRange32(0, 200);
    progress.SetPos(150);
    EXPECT_EQ(progress.GetPos(), 150);
    // Starting at -1 shows that GetRange really wrote both values, as neither expected result is
    // -1.
    int lower = -1;
    int upper = -1;
    progress.GetRange(lower, upper);
    EXPECT_EQ(lower, 0);
    EXPECT_EQ(upper, 200);

    dialog.label.SetWindowText("changed");
    dialog.GetDlgItemText(IDC_STATIC_TEXT, text);
    EXPECT_STREQ(text, "changed");
}

TEST_F(ControlsTest, DatePickersRoundTripLocalTimes) {
    // Data exchange put the members in; reading gives them back whole.
    ASSERT_TRUE(dialog.UpdateData(TRUE));
    EXPECT_EQ(dialog.date.GetTime(), CTime(2026, 3, 29, 0, 0, 0).GetTime());
    EXPECT_EQ(dialog.time.GetTime(), CTime(2026, 1, 5, 20, 15, 30).GetTime());
    CTime shown;
    EXPECT_EQ(dialog.timePicker.GetTime(shown), static_cast<DWORD>(GDT_VALID));
    EXPECT_EQ(shown.GetTime(), dialog.time.GetTime());
    // The picker holds a full date and time even when it shows only the time, so after the read
    // both the hour and the month have changed.
    EXPECT_TRUE(dialog.timePicker.SetTime(CTime(2026, 7, 1, 6, 0, 0)));
    ASSERT_TRUE(dialog.UpdateData(TRUE));
    EXPECT_EQ(dialog.time.GetHour(), 6);
    EXPECT_EQ(dialog.time.GetMonth(), 7);
    EXPECT_TRUE(dialog.timePicker.SetFormat("HH:mm"));
}

TEST_F(ControlsTest, ListLabelsAreEditedInAnEditBox) {
    CListCtrl& list = dialog.list;
    list.InsertColumn(0, "Name", LVCFMT_LEFT, 80);
    list.InsertItem(0, "alpha");
    dialog.ShowWindow(SW_SHOW);
    EXPECT_EQ(list.GetEditControl(), nullptr);
    // A list view starts label editing only while it has the focus, so the dialog is shown and the
    // list focused before EditLabel.
    list.SetFocus();
    CEdit* edit = list.EditLabel(0);
    ASSERT_NE(edit, nullptr);
    // Window handles are compared because two calls may wrap the same edit box in different
    // objects.
    EXPECT_EQ(list.GetEditControl()->m_hWnd, edit->m_hWnd);
    CString text;
    edit->GetWindowText(text);
    EXPECT_STREQ(text, "alpha");
    // Sent and not posted, so the edit box is gone by the next line.
    list.SendMessage(LVM_CANCELEDITLABEL);
    EXPECT_EQ(list.GetEditControl(), nullptr);
}

TEST(GdiTest, MemoryContextBitmapsAndRegions) {
    CClientDC screen(nullptr);
    CDC memory;
    ASSERT_TRUE(memory.CreateCompatibleDC(&screen));
    CBitmap bitmap;
    // Made compatible with the screen and not with the memory context: a new memory context holds
    // a monochrome bitmap, and a bitmap matched to it would lose the colours checked below.
    ASSERT_TRUE(bitmap.CreateCompatibleBitmap(&screen, 16, 8));
    BITMAP info{};
    bitmap.GetBitmap(&info);
    EXPECT_EQ(info.bmWidth, 16);
    EXPECT_EQ(info.bmHeight, 8);

    CBitmap* old = memory.SelectObject(&bitmap);
    ASSERT_NE(old, nullptr);
    memory.FillSolidRect(0, 0, 16, 8, RGB(0, 0, 255));
    memory.SetPixel(3, 4, RGB(255, 0, 0));
    EXPECT_EQ(memory.GetPixel(3, 4), RGB(255, 0, 0));
    EXPECT_EQ(memory.GetPixel(0, 0), RGB(0, 0, 255));
    CBrush white(RGB(255, 255, 255));
    // The right and bottom edges are not filled, so the last white pixel is (15, 1).
    CRect corner(10, 0, 16, 2);
    memory.FillRect(&corner, &white);
    EXPECT_EQ(memory.GetPixel(15, 1), RGB(255, 255, 255));
    // A bitmap cannot be deleted while it is selected into a context. The bitmap object is
    // destroyed before the context, since it was declared later, so the old one has to go back
    // first.
    memory.SelectObject(old);

    CRgn whole;
    CRgn left;
    CRgn rest;
    ASSERT_TRUE(whole.CreateRectRgn(0, 0, 10, 10));
    ASSERT_TRUE(left.CreateRectRgn(0, 0, 4, 10));
    // CombineRgn writes into an existing region, so the target is created empty beforehand.
    ASSERT_TRUE(rest.CreateRectRgn(0, 0, 0, 0));
    // The left part lies wholly inside the other, so XOR leaves what only the larger one covers: x
    // from 4 up to 10 over the full height, a single rectangle.
    EXPECT_EQ(rest.CombineRgn(&whole, &left, RGN_XOR), SIMPLEREGION);
    CRect box;
    rest.GetRgnBox(&box);
    EXPECT_EQ(box, CRect(4, 0, 10, 10));
    EXPECT_FALSE(rest.PtInRegion(2, 2));
    EXPECT_TRUE(rest.PtInRegion(6, 2));
}

}  // namespace
