// The record length dialog on the viewer's template, driven by messages: what
// it opens with, what OK and Cancel leave in the frame, and the minutes it
// refuses.
#include "recordings/RecordLengthDlg.h"

#include "recordings/tests/RecordingDialogTestSupport.h"

namespace {

using rectest::Checked;
using rectest::Enabled;

// Stands in for the viewer's frame: it hands out a state the test has prepared and keeps what the
// dialog stores.
class LengthFrame : public CWnd, public IRecordLengthFrame {
public:
    // Reading also notes the device, so lastDevice alone does not prove that something was stored;
    // sets does.
    RecordLengthState GetRecordLengthState(int device) override {
        lastDevice = device;
        return state;
    }
    // Replaces the whole state, so a field the dialog does not carry over from what it read would
    // lose its old value.
    void SetRecordLengthState(int device, const RecordLengthState& newState) override {
        lastDevice = device;
        state = newState;
        ++sets;
    }
    RecordLengthState state;
    int lastDevice = -1;
    int sets = 0;
};

using Dialog = rectest::Scripted<CRecordLengthDlg>;
// The radio buttons are addressed as an id range, so the buttons of the group must keep ids
// between these two.
constexpr int kFirst = IDC_RECLEN_UNTIL_STOPPED;
constexpr int kLast = IDC_RECLEN_OWN;

}  // namespace

// The stop box follows the stored code rather than the checked button: 0 and the unknown code 10
// both check "until stopped", but only 10 leaves the box enabled.
TEST(RecordLengthDlgTest, OpensWithTheLastChoice) {
    rectest::MainWindow<LengthFrame> main;
    const struct {
        int recSetTime;
        int checked;
        bool minutes, stopBox;
    } cases[] = {
        {0, IDC_RECLEN_UNTIL_STOPPED, false, false}, {2, IDC_RECLEN_30, false, true},
        {5, IDC_RECLEN_OWN, true, true},             {10, IDC_RECLEN_UNTIL_STOPPED, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.recSetTime);
        main.frame.state.recSetTime = c.recSetTime;
        Dialog dialog;
        dialog.script = [&](Dialog& d) {
            EXPECT_TRUE(Checked(d, c.checked));
            EXPECT_EQ(Enabled(d, IDC_RECLEN_MINUTES), c.minutes);
            EXPECT_EQ(Enabled(d, IDC_RECLEN_STOP_PLAYBACK), c.stopBox);
            EXPECT_FALSE(Checked(d, IDC_RECLEN_STOP_PLAYBACK));
            EXPECT_EQ(rectest::Text(d, IDC_RECLEN_MINUTES), "120");
            // Ends the dialog without going through OK or Cancel, so the count of stores must stay
            // 0.
            d.EndDialog(IDABORT);
        };
        EXPECT_EQ(dialog.DoModal(), IDABORT);
        EXPECT_EQ(main.frame.sets, 0);
    }
}

// "Until stopped" is stored as 1000 minutes with code 0, while an own length of 1000 has code 5;
// the code is what tells them apart. Both 0 and 1000 are accepted as own lengths.
TEST(RecordLengthDlgTest, OkStoresTheChoiceInTheFrameAndTheDevice) {
    rectest::MainWindow<LengthFrame> main;
    const struct {
        int radio;
        const char* minutes;
        bool stop;
        int recordMinutes, code, recSetLen;
    } cases[] = {
        {IDC_RECLEN_UNTIL_STOPPED, "120", false, 1000, 0, 33},
        {IDC_RECLEN_90, "120", true, 90, 4, 33},
        {IDC_RECLEN_OWN, "0", true, 0, 5, 0},
        {IDC_RECLEN_OWN, "1000", false, 1000, 5, 1000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.recordMinutes);
        main.frame.state = RecordLengthState{};
        // A seed that no row enters. It survives the fixed choices and is replaced only by an own
        // length, as in 33, 33, 0, 1000.
        main.frame.state.recSetLen = 33;
        Dialog dialog;
        dialog.m_nDevice = 2;
        dialog.script = [&](Dialog& d) {
            rectest::ChooseRadio(d, kFirst, kLast, c.radio);
            // The minutes are filled in for every row, which shows that the 90-minute choice takes
            // its length from the button and not from the 120 in the field.
            rectest::SetText(d, IDC_RECLEN_MINUTES, c.minutes);
            if (c.stop)
                rectest::SetCheck(d, IDC_RECLEN_STOP_PLAYBACK, true);
            rectest::Command(d, IDOK);
        };
        ASSERT_EQ(dialog.DoModal(), IDOK);
        EXPECT_EQ(main.frame.lastDevice, 2);
        EXPECT_EQ(main.frame.state.recordMinutes, c.recordMinutes);
        EXPECT_EQ(main.frame.state.deviceRecordMinutes, c.recordMinutes);
        EXPECT_EQ(main.frame.state.recSetTime, c.code);
        EXPECT_EQ(main.frame.state.deviceLengthCode, c.code);
        EXPECT_EQ(main.frame.state.recSetLen, c.recSetLen);
        EXPECT_EQ(main.frame.state.stopPlaybackWhenDone, c.stop ? 1 : 0);
        EXPECT_EQ(main.frame.state.recordingCancelled, 0);
    }
}

// The refused OK leaves the dialog open with one message and nothing stored, so the same script
// can correct 1001 to 999 and press OK again.
TEST(RecordLengthDlgTest, MinutesAboveAThousandAreRefused) {
    rectest::MainWindow<LengthFrame> main;
    rectest::MessageBoxes boxes;
    Dialog dialog;
    dialog.script = [&](Dialog& d) {
        rectest::ChooseRadio(d, kFirst, kLast, IDC_RECLEN_OWN);
        rectest::SetText(d, IDC_RECLEN_MINUTES, "1001");
        rectest::Command(d, IDOK);
        EXPECT_EQ(boxes.texts.size(), 1u);
        EXPECT_EQ(main.frame.sets, 0);
        rectest::SetText(d, IDC_RECLEN_MINUTES, "999");
        rectest::Command(d, IDOK);
    };
    ASSERT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(main.frame.state.recordMinutes, 999);
}

TEST(RecordLengthDlgTest, CancelClearsTheLengthsAndMarksTheRecordingCancelled) {
    rectest::MainWindow<LengthFrame> main;
    // The values are positional and follow the field order of the struct. The lengths start
    // nonzero so that the zeros checked below must have been written.
    main.frame.state = RecordLengthState{5, 45, 45, 1, 0, 45, 5};
    Dialog dialog;
    // The dialog's own cancel button has a separate id, yet the modal result is IDCANCEL.
    dialog.script = [](Dialog& d) { rectest::Command(d, IDC_RECLEN_CANCEL); };
    ASSERT_EQ(dialog.DoModal(), IDCANCEL);
    const RecordLengthState& s = main.frame.state;
    EXPECT_EQ(s.recSetTime, 0);
    EXPECT_EQ(s.recSetLen, 0);
    EXPECT_EQ(s.recordMinutes, 0);
    EXPECT_EQ(s.deviceRecordMinutes, 0);
    EXPECT_EQ(s.deviceLengthCode, 0);
    EXPECT_EQ(s.recordingCancelled, 1);
}

TEST(RecordLengthDlgTest, WithoutAFrameItEndsAtOnce) {
    // No main window helper is created in this test, so MFC is initialized here. The static keeps
    // it to one call per process, even when the test is repeated.
    static bool initialized =
        AfxWinInit(::GetModuleHandleA(nullptr), nullptr, const_cast<char*>(""), SW_SHOW) != FALSE;
    ASSERT_TRUE(initialized);
    Dialog dialog;
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
}
