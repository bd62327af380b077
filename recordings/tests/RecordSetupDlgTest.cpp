// The recording setup dialog on the viewer's template, driven by messages:
// what it refuses and with which message, what it fills into a new or a
// changed task, and that a refused change leaves the task as it was.
#include "recordings/RecordSetupDlg.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "lumarq/ChannelRecord.h"
#include "recordings/tests/RecordingDialogTestSupport.h"

namespace {

using T = CRecordTask;

// Plays the viewer's frame: it supplies the channel lists, the title and the password answers, and
// counts how often the password was asked for.
class SetupFrame : public CWnd, public IRecordSetupFrame {
public:
    ChannelRecord* GetFavoriteList() const override { return favorites; }
    ChannelRecord* GetAnalogList() const override { return analog; }
    CString GetRecordProgramName() const override { return recordProgramName; }
    BOOL IsParentalPasswordSet() const override { return passwordSet; }
    BOOL AskParentalPassword() override {
        ++passwordAsks;
        return passwordEntered;
    }

    ChannelRecord* favorites = nullptr;
    ChannelRecord* analog = nullptr;
    CString recordProgramName;
    BOOL passwordSet = FALSE;
    BOOL passwordEntered = FALSE;
    int passwordAsks = 0;
};

// Channel chains that live as long as the test.
class Channels {
public:
    // Appends a record to the current chain, linking the previous one to it. The vector holds
    // pointers to the records, so their addresses stay valid when it grows.
    ChannelRecord* Add(const char* name, int frequency, int rate, int polarization, std::vector<int> pids,
                       bool locked = false) {
        records_.push_back(std::make_unique<ChannelRecord>());
        ChannelRecord* record = records_.back().get();
        // Zeroing first gives the record an empty next link, ends its name with a zero byte and
        // marks unused audio PIDs as 0. It must come before the fields are filled.
        std::memset(record, 0, sizeof *record);
        std::strncpy(record->service1.programName, name, sizeof record->service1.programName - 1);
        record->tuning.frequency = frequency;
        record->tuning.rate = rate;
        record->tuning.modulation = polarization;
        for (size_t i = 0; i < pids.size() && i < 5; ++i)
            record->service1.audioPids[i] = pids[i];
        record->parentalLock = locked ? 1 : 0;
        if (chainEnd_ != nullptr)
            chainEnd_->next = record;
        chainEnd_ = record;
        return record;
    }
    // The next added record starts a chain of its own; earlier records stay alive.
    void NewChain() { chainEnd_ = nullptr; }

private:
    std::vector<std::unique_ptr<ChannelRecord>> records_;
    ChannelRecord* chainEnd_ = nullptr;
};

using Dialog = rectest::Scripted<CRecordSetupDlg>;

void SetPicker(CWnd& d, int id, CTime time) {
    SYSTEMTIME local{};
    ASSERT_TRUE(time.GetAsSystemTime(local));
    ::SendMessageA(rectest::Item(d, id), DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&local));
}

// Date and time are separate controls. Each is given the full moment, so the unused half of one
// never disagrees with the other.
void SetTimes(CWnd& d, CTime begin, CTime end) {
    SetPicker(d, IDC_RECSET_BEGIN_DATE, begin);
    SetPicker(d, IDC_RECSET_BEGIN_TIME, begin);
    SetPicker(d, IDC_RECSET_END_DATE, end);
    SetPicker(d, IDC_RECSET_END_TIME, end);
}

void ChooseMode(CWnd& d, int id) { rectest::ChooseRadio(d, IDC_RECSET_ONCE, IDC_RECSET_WEEKLY, id); }
void ChooseRange(CWnd& d, int id) { rectest::ChooseRadio(d, IDC_RECSET_INFINITE, IDC_RECSET_END, id); }

// All tests use 2026, where 29 March is a Sunday, 30 March a Monday and 31 March a Tuesday. The
// weekday checks and masks below depend on that.
CTime At(int month, int day, int hour, int minute = 0) { return CTime(2026, month, day, hour, minute, 0); }

// Acts only if the environment variable is set. It then removes TZ so that the C runtime takes the
// system's zone, and checks that this zone changes to summer time on 29 March: noon to noon is 23
// hours, 82800 seconds.
void UseSystemZone() {
    if (std::getenv("LUMARQ_SUMMER_TIME_ZONE") == nullptr)
        return;
    _putenv("TZ=");
    _tzset();
    ASSERT_EQ(At(3, 29, 12).GetTime() - At(3, 28, 12).GetTime(), 82800);
}

class RecordSetupDlgTest : public ::testing::Test {
protected:
    // The favorites chain holds "Terra One" at index 0 and "Locked" at index 1, and tests select
    // by these indexes. Without the new chain, the analog channel would be linked on as a third
    // favorite.
    void SetUp() override {
        UseSystemZone();
        main.frame.favorites = channels.Add("Terra One", 506000, 8, 0, {0x1A5, 0x1A6});
        channels.Add("Locked", 506000, 8, 0, {300}, true);
        channels.NewChain();
        main.frame.analog = channels.Add("Analog 5", 175250, 0, 0, {});
    }

    rectest::MainWindow<SetupFrame> main;
    Channels channels;
    CRecordTaskList list;
};

// Puts a finished task into the list without the dialog, so a test can start from existing tasks.
// The setters take addresses, and the same names without an argument read the value back, which is
// why even the channel name needs a local variable.
CRecordTask* HeldTask(CRecordTaskList& list, int mode, int range, int times, int mask, CTime start, CTime end) {
    auto* task = new CRecordTask;
    task->RecordMode(&mode);
    task->LoopRange(&range);
    task->LoopTimes(&times);
    task->WeekMask(&mask);
    task->SetStartTime(start);
    task->SetEndTime(end);
    const CString name = "Terra One";
    task->ChannelName(&name);
    list.Add(task);
    return task;
}

}  // namespace

// The held task is on Tuesday 31 March, 20:00 to 21:00. An entry from 20:30 to 21:30 overlaps it
// by half an hour. The daily entry starts three days earlier at the same hours and has no end, so
// it reaches the same evening and is refused too.
TEST_F(RecordSetupDlgTest, RefusalsKeepTheDialogOpenWithTheirMessage) {
    HeldTask(list, T::kOnce, T::kUntilEndDate, 0, 0, At(3, 31, 20), At(3, 31, 21));
    const struct {
        const char* name;
        std::function<void(Dialog&)> enter;
        const char* message;  // null: the data validation's own
    } cases[] = {
        {"start equals end", [](Dialog&) {}, "String52"},
        {"weekly without a day",
         [](Dialog& d) {
             SetTimes(d, At(3, 30, 20), At(3, 30, 21));
             ChooseMode(d, IDC_RECSET_WEEKLY);
         },
         "String51"},
        {"a clash with a held task",
         [](Dialog& d) {
             SetTimes(d, At(3, 31, 20, 30), At(3, 31, 21, 30));
         },
         "String52"},
        {"an infinite daily range clashes too",
         [](Dialog& d) {
             SetTimes(d, At(3, 28, 20, 30), At(3, 28, 21, 30));
             ChooseMode(d, IDC_RECSET_DAILY);
         },
         "String52"},
        {"a repeat count of 0",
         [](Dialog& d) {
             // These times are free of the held task, so only the repeat count can be the reason
             // for the refusal.
             SetTimes(d, At(3, 28, 10), At(3, 28, 11));
             ChooseMode(d, IDC_RECSET_DAILY);
             ChooseRange(d, IDC_RECSET_REPEAT);
             rectest::SetText(d, IDC_RECSET_COUNT, "0");
         },
         nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        rectest::MessageBoxes boxes;
        Dialog dialog;
        dialog.SetTaskContext(&list, nullptr);
        dialog.script = [&](Dialog& d) {
            c.enter(d);
            rectest::Command(d, IDOK);
            ASSERT_EQ(boxes.texts.size(), 1u);
            // The validation's own wording is not fixed here; the text only has to differ from the
            // clash message, which shows that another check refused the entry.
            if (c.message != nullptr)
                EXPECT_EQ(boxes.texts[0], rectest::English(c.message));
            else
                EXPECT_NE(boxes.texts[0], rectest::English("String52"));
            // After a refusal the dialog is still open, so the script has to end it. IDABORT as
            // the result shows that OK did not close it.
            d.EndDialog(IDABORT);
        };
        EXPECT_EQ(dialog.DoModal(), IDABORT);
        EXPECT_EQ(list.GetCount(), 1);
    }
}

// With both lists empty the dialog still opens and shows placeholder texts. OK then gives the
// message and closes with IDCANCEL instead of waiting for a correction.
TEST_F(RecordSetupDlgTest, WithoutChannelsItSaysSoAndEnds) {
    main.frame.favorites = nullptr;
    main.frame.analog = nullptr;
    rectest::MessageBoxes boxes;
    Dialog dialog;
    dialog.SetTaskContext(&list, nullptr);
    dialog.script = [&](Dialog& d) {
        EXPECT_EQ(rectest::Text(d, IDC_RECSET_CHANNEL), "No Channel");
        EXPECT_FALSE(rectest::Enabled(d, IDC_RECSET_CHANNEL));
        EXPECT_EQ(rectest::Text(d, IDC_RECSET_APID), "No Apid");
        rectest::Command(d, IDOK);
    };
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    ASSERT_EQ(boxes.texts.size(), 1u);
    EXPECT_EQ(boxes.texts[0], rectest::English("String80"));
    EXPECT_EQ(list.GetCount(), 0);
}

// In the weekly row the entered begin is Tuesday 24 March, but only Thursday is checked, so the
// start moves on to the 26th. Start weekdays count from Sunday as 1, making Thursday 5, while mask
// bits count from Sunday as 0, making it 1 << 4.
TEST_F(RecordSetupDlgTest, ANewTaskIsFilledAndAdded) {
    const struct {
        const char* name;
        int mode, range;
        const char* count;
        int days;
        CTime begin, end;
        CTime start, stop;
        int startWeekDay, mask;
    } cases[] = {
        {"once across the change to summer time", IDC_RECSET_ONCE, -1, "0", 0, At(3, 30, 20), At(3, 30, 21),
         At(3, 30, 20), At(3, 30, 21), 2, 0},
        {"weekly moves to its first day", IDC_RECSET_WEEKLY, IDC_RECSET_REPEAT, "3", IDC_RECSET_THURSDAY,
         At(3, 24, 20), At(3, 24, 21), At(3, 26, 20), At(3, 26, 20), 5, 1 << 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Empties the list between rows, so the count of 1 and the task at index 0 belong to the
        // current row.
        list.RemoveAll();
        Dialog dialog;
        dialog.SetTaskContext(&list, nullptr);
        dialog.script = [&](Dialog& d) {
            // The mode has to be chosen before the range, because changing the mode of a new task
            // resets the range.
            ChooseMode(d, c.mode);
            if (c.range != -1)
                ChooseRange(d, c.range);
            // The count 0 of the once row is accepted, since the repeat range is not chosen there.
            rectest::SetText(d, IDC_RECSET_COUNT, c.count);
            if (c.days != 0)
                rectest::SetCheck(d, c.days, true);
            SetTimes(d, c.begin, c.end);
            ::SendMessageA(rectest::Item(d, IDC_RECSET_APID), CB_SETCURSEL, 1, 0);
            rectest::Command(d, IDOK);
        };
        ASSERT_EQ(dialog.DoModal(), IDOK);
        ASSERT_EQ(list.GetCount(), 1);
        CRecordTask* task = list.GetAt(0);
        EXPECT_STREQ(task->ChannelName(), "Terra One");
        EXPECT_EQ(task->Frequency(), 506000);
        EXPECT_EQ(task->SymbolRate(), 8);
        // Index 1 of the audio list was selected, which is the channel's second PID.
        EXPECT_EQ(task->Apid(), 0x1A6);
        EXPECT_EQ(task->GetStartTime().GetTime(), c.start.GetTime());
        EXPECT_EQ(task->GetEndTime().GetTime(), c.stop.GetTime());
        EXPECT_EQ(task->StartWeekDay(), c.startWeekDay);
        EXPECT_EQ(task->WeekMask(), c.mask);
        EXPECT_EQ(task->RecordMode(), c.mode == IDC_RECSET_ONCE ? T::kOnce : T::kWeekly);
        EXPECT_EQ(task->LoopRange(), c.mode == IDC_RECSET_ONCE ? T::kUntilEndDate : T::kRepeat);
        EXPECT_EQ(task->LoopTimes(), std::atoi(c.count));
    }
}

// Opens an existing Monday task and tries two changes in one dialog: first Tuesday 20:30, which is
// refused, then Tuesday 18:00, which is accepted. The task is changed in place, so the pointer
// stays usable throughout and the list still holds two tasks.
TEST_F(RecordSetupDlgTest, AChangedTaskChangesOnlyWhenAcceptedAndKeepsItsName) {
    HeldTask(list, T::kOnce, T::kUntilEndDate, 0, 0, At(3, 31, 20), At(3, 31, 21));
    CRecordTask* edited = HeldTask(list, T::kWeekly, T::kInfinite, 0, 1 << 1, At(3, 30, 18), At(3, 30, 19));
    const CString ownName = "Own title";
    edited->ProgramName(&ownName);
    const int apid = 0x1A6;
    edited->Apid(&apid);
    const int frequency = 506000, rate = 8;
    // Frequency and rate are the same for both favorites, so within these lists only the name and
    // the audio PID point to "Terra One".
    edited->Frequency(&frequency);
    edited->SymbolRate(&rate);
    rectest::MessageBoxes boxes;
    Dialog dialog;
    dialog.SetTaskContext(&list, edited);
    dialog.script = [&](Dialog& d) {
        EXPECT_EQ(rectest::Text(d, IDC_RECSET_PROGRAM), "Own title");
        // The PID is shown in decimal: 0x1A6 is 422.
        EXPECT_EQ(rectest::Text(d, IDC_RECSET_APID), "422");
        EXPECT_TRUE(rectest::Checked(d, IDC_RECSET_MONDAY));
        // Tuesday 20:30 clashes with the Once task: refused, the task as it was.
        rectest::SetCheck(d, IDC_RECSET_MONDAY, false);
        rectest::SetCheck(d, IDC_RECSET_TUESDAY, true);
        SetTimes(d, At(3, 31, 20, 30), At(3, 31, 21, 30));
        rectest::Command(d, IDOK);
        EXPECT_EQ(boxes.texts.size(), 1u);
        // Both the mask and the start still have their old values, so the refusal came before
        // anything was written to the task.
        EXPECT_EQ(edited->WeekMask(), 1 << 1);
        EXPECT_EQ(edited->GetStartTime().GetTime(), At(3, 30, 18).GetTime());
        // Its own times never clash with itself.
        SetTimes(d, At(3, 31, 18), At(3, 31, 19));
        rectest::Command(d, IDOK);
    };
    ASSERT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(list.GetCount(), 2);
    // Monday's bit is gone and Tuesday's, 1 << 2, is set: the mask is replaced and not added to.
    EXPECT_EQ(edited->WeekMask(), 1 << 2);
    EXPECT_EQ(edited->GetStartTime().GetTime(), At(3, 31, 18).GetTime());
    EXPECT_STREQ(edited->ProgramName(), "Own title");
    // A guide's title wins.
    main.frame.recordProgramName = "Guide title";
    Dialog again;
    // The task still has its own title, but the frame now offers one, and the field shows that
    // instead.
    again.SetTaskContext(&list, edited);
    again.script = [](Dialog& d) {
        EXPECT_EQ(rectest::Text(d, IDC_RECSET_PROGRAM), "Guide title");
        d.EndDialog(IDCANCEL);
    };
    EXPECT_EQ(again.DoModal(), IDCANCEL);
}

TEST_F(RecordSetupDlgTest, ALockedChannelNeedsThePassword) {
    main.frame.passwordSet = TRUE;
    // The refused round must come first: the list is not emptied in between, so the expected
    // counts of 0 and then 1 depend on this order.
    for (const BOOL entered : {FALSE, TRUE}) {
        SCOPED_TRACE(entered);
        main.frame.passwordEntered = entered;
        main.frame.passwordAsks = 0;
        Dialog dialog;
        dialog.SetTaskContext(&list, nullptr);
        dialog.script = [&](Dialog& d) {
            ::SendMessageA(rectest::Item(d, IDC_RECSET_CHANNEL), CB_SETCURSEL, 1, 0);
            // CB_SETCURSEL does not notify the parent, so the script sends the selection change
            // itself. Only then can the audio list follow to the locked channel's PID 300.
            rectest::Command(d, IDC_RECSET_CHANNEL, CBN_SELCHANGE);
            EXPECT_EQ(rectest::Text(d, IDC_RECSET_APID), "300");
            SetTimes(d, At(4, 2, 10), At(4, 2, 11));
            rectest::Command(d, IDOK);
            // A wrong password keeps the dialog open, so this round is ended by hand.
            if (!entered)
                d.EndDialog(IDABORT);
        };
        EXPECT_EQ(dialog.DoModal(), entered ? IDOK : IDABORT);
        // Choosing the channel and pressing OK lead to a single question in total, whether or not
        // it is answered correctly.
        EXPECT_EQ(main.frame.passwordAsks, 1);
        EXPECT_EQ(list.GetCount(), entered ? 1 : 0);
    }
}

// A new task starts as once with an end date, and the repeat and weekday controls are disabled.
// Switching to daily selects the infinite range.
TEST_F(RecordSetupDlgTest, ModeChangesOfANewTaskResetTheRange) {
    Dialog dialog;
    dialog.SetTaskContext(&list, nullptr);
    dialog.script = [](Dialog& d) {
        EXPECT_TRUE(rectest::Checked(d, IDC_RECSET_ONCE));
        EXPECT_TRUE(rectest::Checked(d, IDC_RECSET_END));
        EXPECT_FALSE(rectest::Enabled(d, IDC_RECSET_REPEAT));
        EXPECT_FALSE(rectest::Enabled(d, IDC_RECSET_MONDAY));
        ChooseMode(d, IDC_RECSET_DAILY);
        EXPECT_TRUE(rectest::Checked(d, IDC_RECSET_INFINITE));
        // Moves the range away from infinite first, so that finding it checked again after the
        // switch to weekly proves a second reset and not a leftover from daily.
        ChooseRange(d, IDC_RECSET_END);
        ChooseMode(d, IDC_RECSET_WEEKLY);
        EXPECT_TRUE(rectest::Checked(d, IDC_RECSET_INFINITE));
        EXPECT_TRUE(rectest::Enabled(d, IDC_RECSET_MONDAY));
        EXPECT_TRUE(rectest::Enabled(d, IDC_RECSET_REPEAT));
        d.EndDialog(IDCANCEL);
    };
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
}
