// The recording status dialog on the viewer's template, driven by messages
// and sent timer ticks: the figures it shows, how disc recordings go to the
// burn, closing the disc, and which buttons end it with which result.
#include "recordings/RecordingStatusDlg.h"

#include "lumarq/CommandIds.h"
#include "recordings/tests/RecordingDialogTestSupport.h"

namespace {

using rectest::Text;
using rectest::Visible;

// Gives the dialog its figures and counts the calls it makes back. A test changes figures or
// nextBurned between ticks; calls such as ClearDvdRecording and FinishDiscClosing change figures
// themselves, so the dialog's next GetRecordingStatus sees their effect.
class StatusFrame : public CWnd, public IRecordingStatusFrame {
public:
    RecordingStatusFigures GetRecordingStatus(int device) override {
        lastDevice = device;
        return figures;
    }
    // Moves nextBurned into figures only when the dialog asks for a reading. A test can therefore
    // set the next reading in advance, and GetRecordingStatus keeps giving the old one until then.
    int64_t ReadDvdBurnedBytes() override {
        ++burnedReads;
        figures.burnedBytes = nextBurned;
        return nextBurned;
    }
    void ReadDvdDiscCapacity() override { ++capacityReads; }
    void ResetDvdBurnedBytes() override { figures.burnedBytes = 0; }
    void ClearDvdRecording() override { figures.dvdRecording = false; }
    // The count also stops the tick loop of the disc closing test.
    void FinishDiscClosing() override {
        figures.discClosing = false;
        ++closingsFinished;
    }
    HRESULT StartDvdBurn() override {
        ++burnsStarted;
        return S_OK;
    }
    void StopPlay() override { ++stops; }

    RecordingStatusFigures figures;
    int64_t nextBurned = 0;
    int lastDevice = -1;
    int burnedReads = 0, capacityReads = 0, closingsFinished = 0, burnsStarted = 0, stops = 0;
};

using Dialog = rectest::Scripted<CRecordingStatusDlg>;
// 64 bits wide because the sizes pass the signed 32-bit range: 4000 * kMiB is 4,194,304,000.
constexpr int64_t kMiB = 1024 * 1024;

// The common starting point; it sets no disc field, which the disc tests add. The start lies late
// enough that 90 minutes cross midnight, and 1000 of 4000 MiB make an even quarter.
RecordingStatusFigures Recording() {
    RecordingStatusFigures f;
    f.programName = "Terra One";
    f.audioPid = 0x1A5;
    f.startTime = CTime(2026, 3, 2, 23, 30, 0);
    f.freeDiskText = "12000";
    f.diskFigureAtStart = 4000 * kMiB;
    f.recordText = "1000";
    f.recordedSeconds = 3725;
    f.recordedBytes = 1000 * kMiB;
    f.lengthCode = 4;
    f.recordMinutes = 90;
    return f;
}

int Progress(CWnd& d) {
    return static_cast<int>(::SendMessageA(rectest::Item(d, IDC_RECSTAT_PROGRESS), PBM_GETPOS, 0, 0));
}

// Sends the tick instead of posting it, so the handler has finished when this returns. The modal
// loop gets no turn while a script runs, so real timer ticks do not mix with these.
void Tick(CWnd& d, UINT_PTR timer) { d.SendMessage(WM_TIMER, timer, 0); }

}  // namespace

// With 90 minutes the bar goes by time: 3725 of 5400 seconds is 68.98, cut to 68. The other rows
// go by bytes, 1000 of 4000 MiB or 25. Code 0 ignores its 1000 minutes and shows no end time; code
// 5 with 0 minutes shows an end equal to the start.
TEST(RecordingStatusDlgTest, ShowsTheRecordingCollapsed) {
    rectest::MainWindow<StatusFrame> main;
    const struct {
        const char* name;
        int code, minutes;
        const char* to;
        int progress;
    } cases[] = {
        {"ninety minutes", 4, 90, "01:00:00", 68},
        {"until stopped: bytes against the disk", 0, 1000, "", 25},
        {"a length of no minutes", 5, 0, "23:30:00", 25},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        main.frame.figures = Recording();
        main.frame.figures.lengthCode = c.code;
        main.frame.figures.recordMinutes = c.minutes;
        Dialog dialog;
        dialog.m_nDevice = 1;
        dialog.script = [&](Dialog& d) {
            EXPECT_EQ(Text(d, IDC_RECSTAT_PROGRAM), "Terra One");
            // The PID is shown in decimal: 0x1A5 is 421.
            EXPECT_EQ(Text(d, IDC_RECSTAT_APID), "421");
            EXPECT_EQ(Text(d, IDC_RECSTAT_FROM), "23:30:00");
            EXPECT_EQ(Text(d, IDC_RECSTAT_TO), c.to);
            EXPECT_EQ(Text(d, IDC_RECSTAT_DISK), "12000");
            EXPECT_EQ(Text(d, IDC_RECSTAT_RECORDED), "1000");
            EXPECT_EQ(Text(d, IDC_RECSTAT_TIME), "01:02:05");
            EXPECT_EQ(Progress(d), c.progress);
            EXPECT_EQ(Text(d, IDC_RECSTAT_DRIVE), "");
            EXPECT_FALSE(rectest::Enabled(d, IDC_RECSTAT_DRIVE));
            EXPECT_FALSE(rectest::Enabled(d, IDC_RECSTAT_ESTIMATE));
            EXPECT_FALSE(Visible(d, IDC_RECSTAT_SPARE));
            // The start time could be read above although its control is hidden: the collapsed
            // dialog fills the detail fields too, and the details button only has to show them.
            EXPECT_FALSE(Visible(d, IDC_RECSTAT_FROM));
            EXPECT_EQ(Text(d, IDC_RECSTAT_DETAILS), rectest::English("String152"));
            rectest::Command(d, IDC_RECSTAT_DETAILS);
            EXPECT_TRUE(Visible(d, IDC_RECSTAT_FROM));
            EXPECT_FALSE(Visible(d, IDC_RECSTAT_BITRATE));
            EXPECT_EQ(Text(d, IDC_RECSTAT_DETAILS), rectest::English("String151"));
            // The one-second tick refreshes the recorded figures.
            main.frame.figures.recordText = "1001";
            main.frame.figures.recordedSeconds = 3726;
            Tick(d, CRecordingStatusDlg::kFiguresTimer);
            EXPECT_EQ(Text(d, IDC_RECSTAT_RECORDED), "1001");
            EXPECT_EQ(Text(d, IDC_RECSTAT_TIME), "01:02:06");
            // None of the buttons ends the dialog with IDABORT, so getting it back from DoModal
            // shows that the dialog stayed open until this call.
            d.EndDialog(IDABORT);
        };
        EXPECT_EQ(dialog.DoModal(), IDABORT);
        EXPECT_EQ(main.frame.lastDevice, 1);
    }
}

// The scripts only press a button, so DoModal returns only if that button ends the dialog. "No"
// counts as OK and "Yes" as Cancel, and the stop button alone reaches StopPlay.
TEST(RecordingStatusDlgTest, ButtonsEndWithTheirResults) {
    rectest::MainWindow<StatusFrame> main;
    main.frame.figures = Recording();
    const struct {
        int id;
        INT_PTR result;
        int stops;
    } cases[] = {
        {IDOK, IDOK, 0},          {IDC_RECSTAT_NO, IDOK, 0},      {IDC_RECSTAT_STOP_RECORD, IDOK, 1},
        {IDCANCEL, IDCANCEL, 0},  {IDC_RECSTAT_YES, IDCANCEL, 0}, {IDC_RECSTAT_HIDE, IDCANCEL, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        // The frame outlives the cases, so its counter must start again for each one.
        main.frame.stops = 0;
        Dialog dialog;
        dialog.script = [&](Dialog& d) { rectest::Command(d, c.id); };
        EXPECT_EQ(dialog.DoModal(), c.result);
        EXPECT_EQ(main.frame.stops, c.stops);
    }
}

TEST(RecordingStatusDlgTest, TheEndKeyEndsAndAsksTheFrameToStop) {
    rectest::MainWindow<StatusFrame> main;
    main.frame.figures = Recording();
    Dialog dialog;
    // Posted, so that the key passes through the modal loop like a real key press; a sent message
    // would go straight to the window procedure.
    dialog.script = [](Dialog& d) { ::PostMessageA(d.GetSafeHwnd(), WM_KEYDOWN, VK_END, 0); };
    EXPECT_EQ(dialog.DoModal(), IDOK);
    MSG msg;
    // The dialog posts the stop command to the frame, and nothing dispatches messages after
    // DoModal, so it still waits in the queue. The filter picks it out by window and message.
    ASSERT_TRUE(::PeekMessageA(&msg, main.frame.GetSafeHwnd(), WM_COMMAND, WM_COMMAND, PM_REMOVE));
    EXPECT_EQ(msg.wParam, static_cast<WPARAM>(ID_CMD_STOP));
}

TEST(RecordingStatusDlgTest, DiscRecordingShowsTheDiscAndGoesToTheBurnPastEightyPercent) {
    rectest::MainWindow<StatusFrame> main;
    // In place before the dialog opens, so that an unexpected box is answered and kept instead of
    // blocking the test; the last check wants none.
    rectest::MessageBoxes boxes;
    RecordingStatusFigures figures = Recording();
    figures.lengthCode = 0;
    figures.dvdRecording = true;
    figures.discCapacity = 4000 * kMiB;
    figures.burnerDrive = "E:";
    figures.recordedSeconds = 1800;
    main.frame.figures = figures;
    // Set before DoModal because opening the dialog already takes a reading: 400 of 4000 MiB
    // leaves 3600 and puts the bar at 10.
    main.frame.nextBurned = 400 * kMiB;
    Dialog dialog;
    dialog.script = [&](Dialog& d) {
        EXPECT_EQ(Text(d, IDC_RECSTAT_DRIVE), "E:");
        EXPECT_EQ(Text(d, IDC_RECSTAT_TYPE), "DVD+RW");
        EXPECT_EQ(Text(d, IDC_RECSTAT_FORMAT), "DVD+VR");
        EXPECT_EQ(Text(d, IDC_RECSTAT_SPACE), "3600");
        // 1800 s for a tenth of the disc: 300 minutes shows as 180.
        EXPECT_EQ(Text(d, IDC_RECSTAT_ESTIMATE), "180");
        EXPECT_EQ(Progress(d), 10);
        // The limit itself does not start the burn: 3200 of 4000 MiB is exactly 80 percent. The
        // next reading, 3300, is 82.5 percent and does.
        main.frame.nextBurned = 3200 * kMiB;
        Tick(d, CRecordingStatusDlg::kDiscTimer);
        EXPECT_EQ(Progress(d), 80);
        EXPECT_EQ(main.frame.burnsStarted, 0);
        main.frame.nextBurned = 3300 * kMiB;
        Tick(d, CRecordingStatusDlg::kDiscTimer);
    };
    // The script never calls EndDialog; the 0 comes from the dialog ending itself when it goes to
    // the burn.
    EXPECT_EQ(dialog.DoModal(), 0);
    EXPECT_EQ(main.frame.burnsStarted, 1);
    EXPECT_TRUE(boxes.texts.empty());
}

TEST(RecordingStatusDlgTest, ADiscWithoutCapacityIsReported) {
    rectest::MainWindow<StatusFrame> main;
    rectest::MessageBoxes boxes;
    RecordingStatusFigures figures = Recording();
    figures.dvdRecording = true;
    figures.discCapacity = 4000 * kMiB;
    main.frame.figures = figures;
    Dialog dialog;
    dialog.script = [&](Dialog& d) {
        // The capacity goes to zero only after opening, since a dialog that opens without capacity
        // ends by itself, as checked below.
        main.frame.figures.discCapacity = 0;
        main.frame.nextBurned = 10 * kMiB;
        Tick(d, CRecordingStatusDlg::kDiscTimer);
        ASSERT_EQ(boxes.texts.size(), 1u);
        EXPECT_EQ(boxes.texts[0], rectest::English("String203"));
        d.EndDialog(IDABORT);
    };
    EXPECT_EQ(dialog.DoModal(), IDABORT);
    EXPECT_EQ(main.frame.burnsStarted, 0);
    // Opened on such a disc, the dialog ends at once.
    main.frame.figures.discCapacity = 0;
    // Has no script, so only the dialog itself can end this loop.
    Dialog again;
    EXPECT_EQ(again.DoModal(), 0);
}

// Time is counted in ticks sent, not waited for: 3000 ticks for 300 seconds means ten closing
// ticks a second.
TEST(RecordingStatusDlgTest, ClosingTheDiscKeepsTheDialogUntilTheFrameIsDone) {
    rectest::MainWindow<StatusFrame> main;
    const struct {
        const char* name;
        bool frameFinishes;
        int ticks;
    } cases[] = {{"the frame clears its flag", true, 5}, {"taken as closed after 300 seconds", false, 3000}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingStatusFigures figures = Recording();
        figures.dvdRecording = true;
        figures.discClosing = true;
        // Not zero, so that the 0 the script finds shows that opening the dialog cleared it.
        figures.burnedBytes = 5;
        figures.burnStages = 3;
        figures.burnProgress = 40;
        // Assigned anew for each case, because a finished closing leaves flags cleared in the
        // frame.
        main.frame.figures = figures;
        main.frame.closingsFinished = 0;
        Dialog dialog;
        int ticks = 0;
        dialog.script = [&](Dialog& d) {
            EXPECT_EQ(main.frame.figures.burnedBytes, 0);
            EXPECT_TRUE(Visible(d, IDC_RECSTAT_CLOSING));
            EXPECT_FALSE(Visible(d, IDC_RECSTAT_YES));
            EXPECT_FALSE(Visible(d, IDC_RECSTAT_PROGRAM));
            // Cancel and "Yes" do nothing now.
            rectest::Command(d, IDCANCEL);
            rectest::Command(d, IDC_RECSTAT_YES);
            Tick(d, CRecordingStatusDlg::kClosingTimer);
            ++ticks;
            char caption[64] = {};
            d.GetWindowText(caption, sizeof caption);
            EXPECT_STREQ(caption, "Progress 3/5");
            EXPECT_EQ(Progress(d), 40);
            EXPECT_EQ(Text(d, IDC_RECSTAT_SPARE), "1199");
            // One tick has been sent already. In the first row the flag is cleared when ticks is
            // 4, so the fifth tick must finish the closing. The bound on ticks ends the loop even
            // if the dialog never finishes, and closingsFinished then fails the test.
            while (main.frame.closingsFinished == 0 && ticks < c.ticks) {
                if (c.frameFinishes && ticks == c.ticks - 1)
                    main.frame.figures.dvdRecording = false;
                Tick(d, CRecordingStatusDlg::kClosingTimer);
                ++ticks;
            }
        };
        EXPECT_EQ(dialog.DoModal(), 0);
        EXPECT_EQ(ticks, c.ticks);
        EXPECT_EQ(main.frame.closingsFinished, 1);
        EXPECT_EQ(main.frame.capacityReads, 1);
        main.frame.capacityReads = 0;
    }
}

// Makes no MainWindow, so the framework start that its constructor does is repeated here, and the
// dialog finds no main window to take its figures from.
TEST(RecordingStatusDlgTest, WithoutAFrameItEndsAtOnce) {
    static bool initialized =
        AfxWinInit(::GetModuleHandleA(nullptr), nullptr, const_cast<char*>(""), SW_SHOW) != FALSE;
    ASSERT_TRUE(initialized);
    Dialog dialog;
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
}
