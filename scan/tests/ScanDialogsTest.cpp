// The scan progress and summary dialogs on the viewer's templates, with a
// frame of the test's own: the scan is a script that the frame runs when
// the dialog releases it, as the frame's notice handlers would.
#include "scan/ScanProgressDlg.h"
#include "scan/ScanSummaryDlg.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/LanguageFile.h"

namespace {

// MFC expects the application object to exist before AfxWinInit runs, so it is a global.
CWinApp g_app("Scan Dialog Tests");

class FakeFrame : public CWnd, public ScanDialogFrame {
public:
    bool HasScanDevices() const override { return hasDevices; }
    bool IsAnalogScan() const override { return analogScan; }
    bool IsClearQamScan() const override { return clearQam; }
    bool IsAnalogDisplay() const override { return false; }
    bool GetProgressLayoutFlag() const override { return layoutFlag; }
    void SetProgressLayoutFlag(bool set) override { layoutFlag = set; }
    void BeginScanKeepAwake() override { calls.push_back("keep awake"); }
    void SetScanCancelled(bool value) override { cancelled = value; }
    void SetTotalSet(bool set) override { totalSet = set; }
    ScanValues GetCurrentScanValues() const override { return values; }
    uint32_t GetDeviceKinds() const override { return kinds; }
    int GetScanType() override { return mode; }
    // Runs the script inside the call, so the whole scripted scan happens while DoModal is still
    // on the stack.
    void ReleaseScan() override {
        calls.push_back("release");
        if (scan)
            scan();
    }
    void SetScanStopRequest(int value) override { calls.push_back("stop " + std::to_string(value)); }
    void SetScanPosition(int position) override { calls.push_back("position " + std::to_string(position)); }
    void AbortSourceScan() override { calls.push_back("abort"); }
    bool IsScanSheetOpen() const override { return sheetOpen; }
    int GetTvCount() const override { return tvCount; }
    int GetOtherProgramCount() const override { return otherCount; }
    void ReopenScanSheet(int result) override { calls.push_back("reopen " + std::to_string(result)); }
    void RebuildFavoriteList() override { calls.push_back("rebuild"); }
    void SelectProgramAfterScan() override { calls.push_back("select"); }

    bool hasDevices = true, analogScan = false, clearQam = false, layoutFlag = true;
    // cancelled and totalSet start true so that a later false shows they were cleared.
    bool cancelled = true, totalSet = true, sheetOpen = false;
    ScanValues values{};
    uint32_t kinds = 1;
    int mode = 5, tvCount = 0, otherCount = 0;
    std::function<void()> scan;
    std::vector<std::string> calls;
};

std::string Text(HWND dialog, int id) {
    char text[64] = {};
    ::GetDlgItemTextA(dialog, id, text, sizeof text);
    return text;
}

std::string Caption(HWND window) {
    char text[64] = {};
    ::GetWindowTextA(window, text, sizeof text);
    return text;
}

// Reads the control's own style bit. IsWindowVisible would also ask about the parents and say no
// for a dialog that hasn't been shown. A missing control counts as hidden.
bool Visible(HWND dialog, int id) { return (::GetWindowLongA(::GetDlgItem(dialog, id), GWL_STYLE) & WS_VISIBLE) != 0; }

RECT Rect(HWND window) {
    RECT rect{};
    ::GetWindowRect(window, &rect);
    return rect;
}

class ScanDialogsTest : public ::testing::Test {
protected:
    void SetUp() override {
        static bool initialized = AfxWinInit(::GetModuleHandleA(nullptr), nullptr, const_cast<char*>(""), SW_SHOW);
        ASSERT_TRUE(initialized);
        // The expected captions are English, so the language file is set before a dialog is
        // created. Its path is turned into one on drive Z:, for example /a/b into Z:\a\b.
        std::string path = "Z:";
        for (const char* c = LUMARQ_ENGLISH_LANGUAGE_FILE; *c; ++c)
            path += *c == '/' ? '\\' : *c;
        g_strLanguageFile = path.c_str();
        ASSERT_TRUE(m_frame.Attach(
            ::CreateWindowA("STATIC", "frame", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr)));
        g_app.m_pMainWnd = &m_frame;
    }
    // The main window pointer is cleared first, because m_frame dies with the fixture while g_app
    // lives on. Detach takes the handle out of the CWnd before the window is destroyed.
    void TearDown() override {
        g_app.m_pMainWnd = nullptr;
        ::DestroyWindow(m_frame.Detach());
        g_strLanguageFile.Empty();
    }

    // The frame's end of a scan: the button reads "OK" and StopScan closes.
    static void EndScan(CScanProgressDlg& dialog) {
        ::SetDlgItemTextA(dialog.GetSafeHwnd(), IDC_SCAN_STOP, "OK");
        // With the label at "OK" this records a lone "stop 0"; a click on the button during a scan
        // records four calls, as the cancel test shows.
        dialog.StopScan();
    }

    FakeFrame m_frame;
};

TEST_F(ScanDialogsTest, ProgressLayoutsAndTextsDuringAScriptedScan) {
    struct Case {
        const char* name;
        int mode;
        bool listScan;  // a list scan clears the layout flag before it starts
        uint32_t kinds;
        ScanValues values;
        int total;
        std::vector<std::pair<int, std::string>> texts;  // after the first step
        std::vector<int> shown, hidden;
        // Differences against the layout before SetTotal; negative means that the button moves up
        // or the window gets shorter.
        int buttonMove, heightChange;  // pixels, once the total is set
    };
    // A zero third value for cable and a zero second value for terrestrial read "Auto". For the
    // whole satellite the third value is the polarisation, where 1 reads "H". A text such as
    // "1/12" is the position after one step over the total.
    const Case cases[] = {
        {"satellite list, compact", 5, true, 1, {12188, 27500, 0}, 12,
         {{IDC_SCAN_TRANSPONDER_LABEL, "Transponder:"}, {IDC_SCAN_TRANSPONDER, "1/12"}},
         {IDC_SCAN_TRANSPONDER, IDC_SCAN_COUNTS},
         {IDC_SCAN_DETAIL_COUNTS, IDC_SCAN_FREQUENCY, IDC_SCAN_SATELLITE},
         -70, -70},
        {"cable range, every QAM size", 2, false, 4, {306000, 6900, 0}, 50,
         {{IDC_SCAN_POLARISATION_LABEL, "QAM Size:"}, {IDC_SCAN_POLARISATION, "Auto"},
          {IDC_SCAN_FREQUENCY, "306000"}, {IDC_SCAN_TRANSPONDER, "1/50"}, {IDC_SCAN_TRANSPONDER_LABEL, "Channel:"}},
         {IDC_SCAN_FREQUENCY, IDC_SCAN_POLARISATION, IDC_SCAN_DETAIL_COUNTS},
         {IDC_SCAN_SATELLITE, IDC_SCAN_COUNTS},
         0, 0},
        {"terrestrial range, bandwidth found by the scan", 0, false, 8, {474000, 0, 0}, 821,
         {{IDC_SCAN_RATE, "Auto"}, {IDC_SCAN_RATE_LABEL, "Bandwidth:"}, {IDC_SCAN_FREQUENCY, "474000"}},
         {IDC_SCAN_FREQUENCY, IDC_SCAN_RATE},
         {IDC_SCAN_SATELLITE, IDC_SCAN_POLARISATION},
         -50, -55},
        {"whole satellite", 4, false, 1 | 8, {11836, 27500, 1}, 80,
         {{IDC_SCAN_SATELLITE, "Astra 1"}, {IDC_SCAN_FREQUENCY, "11836"}, {IDC_SCAN_RATE, "27500"},
          {IDC_SCAN_POLARISATION, "H"}},
         {IDC_SCAN_SATELLITE, IDC_SCAN_FREQUENCY, IDC_SCAN_RATE, IDC_SCAN_POLARISATION},
         {IDC_SCAN_COUNTS},
         0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_frame.calls.clear();
        m_frame.mode = c.mode;
        m_frame.kinds = c.kinds;
        m_frame.values = c.values;
        // The flag works once: the dialog takes its layout from it and has set it back to true by
        // the time the script runs, so a list scan has to clear it anew.
        m_frame.layoutFlag = !c.listScan;
        CScanProgressDlg dialog;
        // Captures this round's dialog by reference, so it must be replaced before the next
        // DoModal.
        m_frame.scan = [&] {
            HWND window = dialog.GetSafeHwnd();
            EXPECT_FALSE(m_frame.cancelled);  // cleared by the first idle
            EXPECT_TRUE(m_frame.layoutFlag);
            EXPECT_EQ(dialog.IsDetailedLayout(), !c.listScan);
            const RECT button = Rect(::GetDlgItem(window, IDC_SCAN_STOP));
            const RECT before = Rect(window);
            dialog.SetSatelliteName("Astra 1");
            dialog.SetTotal(c.total);
            dialog.StepProgress();
            dialog.m_strCounts = dialog.m_strDetailCounts = "2 TV, 1 Radio";
            dialog.UpdateTexts();
            EXPECT_EQ(Rect(::GetDlgItem(window, IDC_SCAN_STOP)).top - button.top, c.buttonMove);
            EXPECT_EQ((Rect(window).bottom - Rect(window).top) - (before.bottom - before.top), c.heightChange);
            for (const auto& [id, text] : c.texts)
                EXPECT_EQ(Text(window, id), text) << id;
            for (int id : c.shown)
                EXPECT_TRUE(Visible(window, id)) << id;
            for (int id : c.hidden)
                EXPECT_FALSE(Visible(window, id)) << id;
            EXPECT_EQ(Text(window, c.listScan ? IDC_SCAN_COUNTS : IDC_SCAN_DETAIL_COUNTS), "2 TV, 1 Radio");
            EXPECT_EQ(Caption(window), "Scan Progress");
            EndScan(dialog);
        };
        // The result is IDCANCEL even though the scan came to its normal end, so it doesn't tell a
        // finished scan from a cancelled one.
        EXPECT_EQ(dialog.DoModal(), IDCANCEL);
        EXPECT_EQ(m_frame.calls, (std::vector<std::string>{"keep awake", "release", "stop 0"}));
        EXPECT_EQ(dialog.GetPosition(), 1);
    }
}

TEST_F(ScanDialogsTest, CancelStopsTheScanAndOnlyTheEndClosesTheDialog) {
    CScanProgressDlg dialog;
    bool openAfterCancel = false;
    m_frame.clearQam = true;
    m_frame.scan = [&] {
        HWND window = dialog.GetSafeHwnd();
        EXPECT_EQ(Caption(window), "Scan Progress -C");
        dialog.SetTotal(3);
        dialog.StepProgress();
        // Esc, Enter and the hidden Cancel button do nothing.
        dialog.SendMessage(WM_COMMAND, IDCANCEL, 0);
        dialog.SendMessage(WM_COMMAND, IDOK, 0);
        // Drops what was recorded so far, such as "keep awake" and "release", so the next
        // comparison sees the click alone.
        m_frame.calls.clear();
        // This is the message a button sends to its parent. SendMessage returns after the handler
        // has run, so the calls can be checked at once.
        dialog.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_SCAN_STOP, BN_CLICKED),
                           reinterpret_cast<LPARAM>(::GetDlgItem(window, IDC_SCAN_STOP)));
        // Cancelling asks the frame to stop and abort but leaves the dialog open; it closes when
        // EndScan reports the end.
        EXPECT_EQ(m_frame.calls, (std::vector<std::string>{"stop 0", "position 0", "stop 1", "abort"}));
        EXPECT_TRUE(m_frame.cancelled);
        EXPECT_FALSE(m_frame.totalSet);
        m_frame.calls.clear();
        // A second cancel repeats the full sequence rather than being swallowed.
        dialog.SendMessage(WM_CLOSE);  // closing the window cancels the same way
        EXPECT_EQ(m_frame.calls, (std::vector<std::string>{"stop 0", "position 0", "stop 1", "abort"}));
        // Noted inside the script, as the window is gone once DoModal returns.
        openAfterCancel = ::IsWindowVisible(window) != FALSE;
        m_frame.calls.clear();
        EndScan(dialog);
    };
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_TRUE(openAfterCancel);
    EXPECT_EQ(m_frame.calls, (std::vector<std::string>{"stop 0"}));
}

TEST_F(ScanDialogsTest, WithoutDeviceManagerTheDialogKeepsItsTemplate) {
    m_frame.hasDevices = false;
    m_frame.analogScan = true;
    CScanProgressDlg dialog;
    // Create sends WM_INITDIALOG before it returns, so the caption can be checked right away, but
    // it runs no modal loop.
    ASSERT_TRUE(dialog.Create(CScanProgressDlg::IDD, nullptr));
    EXPECT_EQ(Caption(dialog.GetSafeHwnd()), "Scan Progress - Analog");
    EXPECT_TRUE(Visible(dialog.GetSafeHwnd(), IDC_SCAN_SATELLITE_LABEL));
    dialog.UpdateTexts();
    // Without devices the field stays blank instead of showing a position and a total.
    EXPECT_EQ(Text(dialog.GetSafeHwnd(), IDC_SCAN_TRANSPONDER), "");
    EXPECT_TRUE(m_frame.calls.empty());  // no keep-awake
    dialog.DestroyWindow();
}

TEST_F(ScanDialogsTest, SummaryOkReopensTheSheetOnlyAfterAnEmptyScanFromIt) {
    struct Case {
        bool sheetOpen;
        int tv, other;
        std::vector<std::string> calls;
    };
    // Reopening needs an open sheet and both counts at zero: 2 other programs without TV are a
    // result, and so are 3 TV programs alone. The 1 passed on equals IDOK. Rebuilding comes before
    // selecting in all four cases.
    const Case cases[] = {
        {true, 0, 0, {"reopen 1", "rebuild", "select"}},
        {true, 0, 2, {"rebuild", "select"}},
        {true, 3, 0, {"rebuild", "select"}},
        {false, 0, 0, {"rebuild", "select"}},
    };
    for (const Case& c : cases) {
        m_frame.calls.clear();
        m_frame.sheetOpen = c.sheetOpen;
        m_frame.tvCount = c.tv;
        m_frame.otherCount = c.other;
        CScanSummaryDlg dialog;
        dialog.m_strSummary = "0 TV, 0 Radio";
        ASSERT_TRUE(dialog.Create(CScanSummaryDlg::IDD, nullptr));
        EXPECT_EQ(Caption(dialog.GetSafeHwnd()), "Scan Result");
        EXPECT_EQ(Text(dialog.GetSafeHwnd(), IDC_SCAN_SUMMARY_TEXT), "0 TV, 0 Radio");
        dialog.SendMessage(WM_COMMAND, IDOK, 0);
        EXPECT_EQ(m_frame.calls, c.calls);
        // EndDialog hides a dialog made with Create but doesn't destroy it, so the window is taken
        // down here.
        dialog.DestroyWindow();
    }
}

}  // namespace
