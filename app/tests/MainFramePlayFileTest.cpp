// Recorded files played by the frame in this process on scripted devices:
// what a play leaves behind, the missing and unplayable files, the walk
// through the parts of a split recording and the operations around it.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "app/LanguageFile.h"
#include "app/MainFrame.h"
#include "app/ViewerApp.h"
#include "app/resource.h"
#include "app/tests/FrameTestFixture.h"
#include "app/tests/ScriptedFrameDevices.h"
#include "lumarq/CommandIds.h"
#include "lumarq/SubtitleInfoBlocks.h"
#include "lumarq/WindowMessages.h"
#include "recordings/PowerGuard.h"
#include "recordings/PowerPlatform.h"
#include "testsupport/TempFolder.h"

namespace {

using lumarq::test::FakeDevices;
using lumarq::test::MessageBoxAnswers;
using Bytes = std::vector<unsigned char>;

// Runs the frame's file playback against a script instead of devices: the tests set device states
// and results in script_, call the frame, then read back which plays, masks and graph modes it
// recorded. Index 0 stands for the live device and this index for the one that plays files. The
// written files hold just enough MPEG data for a stream kind and a length to be found. Most tests
// walk a table on one frame, so each pass must first reset the script, settings or power state
// that an earlier pass changed.
constexpr int kFileDevice = 2;

class PlayFileTestApp : public CWinApp {
public:
    PlayFileTestApp() : CWinApp("Play File Tests") {}
};
// MFC expects one global application object, constructed before the frame is made.
PlayFileTestApp g_app;

// Counts what the power guard asks of the platform.
class CountingPowerPlatform : public PowerPlatform {
public:
    // Every power scheme call fails, so no real scheme of the PC is read or changed by a test.
    bool GetCurrentPolicy(POWER_POLICY&) override { return false; }
    bool GetActiveScheme(UINT&) override { return false; }
    bool ReadScheme(UINT, POWER_POLICY&) override { return false; }
    bool WriteScheme(UINT, const POWER_POLICY&) override { return false; }
    bool SetActiveScheme(UINT) override { return false; }
    bool ReadProcessorScheme(UINT, MACHINE_PROCESSOR_POWER_POLICY&) override { return false; }
    bool WriteProcessorScheme(UINT, const MACHINE_PROCESSOR_POWER_POLICY&) override { return false; }
    // System values, unlike schemes, can be read and set here: each reads as 0 and each write is
    // accepted without being kept.
    bool GetSystemValue(UINT, UINT& value) override {
        value = 0;
        return true;
    }
    bool SetSystemValue(UINT, UINT, bool) override { return true; }
    void SetExecutionState(DWORD flags) override { executionStates.push_back(flags); }
    BOOL Suspend(BOOL, BOOL, BOOL) override { return FALSE; }

    // Flags in the order they were requested; empty means nothing asked to keep the PC awake.
    std::vector<DWORD> executionStates;
};

// A device whose stop works: the stopped device goes to state 2.
class StoppingFrame : public CMainFrame {
public:
    explicit StoppingFrame(FakeDevices::Script& script) : script_(script) {}
    // Replaces the frame's own stop, so a play that has to stop the live device first gets its
    // outcome from stopWorks.
    void StopPlay() override {
        ++stops;
        // When false, the device keeps its state, which is how a receiver that refuses to stop
        // looks to the caller.
        if (stopWorks)
            script_.states[0] = 2;
    }
    int stops = 0;
    bool stopWorks = true;

private:
    FakeDevices::Script& script_;
};

// A window the frame owns as a teletext dialog; notes its end.
class DialogStandIn : public CWnd {
public:
    // Keeps a reference to the list, so the list must outlive the dialog.
    explicit DialogStandIn(std::vector<std::string>& ended, std::string name)
        : ended_(ended), name_(std::move(name)) {}
    ~DialogStandIn() override { ended_.push_back(name_); }

private:
    std::vector<std::string>& ended_;
    std::string name_;
};

// Spreads a 33-bit time stamp over five bytes as 3, 15 and 15 bits, each group closed by a marker
// bit of 1. For 900000 the bytes are 21 00 37 77 41.
void PutPts(Bytes& out, uint64_t pts) {
    out.push_back(static_cast<unsigned char>(0x21 | ((pts >> 29) & 0x0E)));
    out.push_back(static_cast<unsigned char>(pts >> 22));
    out.push_back(static_cast<unsigned char>(((pts >> 14) & 0xFE) | 1));
    out.push_back(static_cast<unsigned char>(pts >> 7));
    out.push_back(static_cast<unsigned char>(((pts << 1) & 0xFE) | 1));
}

// An MPEG-2 PES packet of the stream with a PTS.
Bytes Pes(unsigned char id, uint64_t pts) {
    // The length 13 counts what follows it: two flag bytes, the header length, five PTS bytes and
    // five payload bytes. Changing the payload below means changing it too. The second 0x80
    // announces a PTS without a DTS.
    Bytes out{0, 0, 1, id, 0, 13, 0x80, 0x80, 5};
    PutPts(out, pts);
    out.insert(out.end(), {0x11, 0x22, 0x33, 0x44, 0x55});
    return out;
}

// Two PES packets with filler between them, so the length must come from the first and last time
// stamps. The filler byte 0xA5 cannot form a 00 00 01 start code, and the file is 19 + 4000 + 19 =
// 4038 bytes.
Bytes Stream(unsigned char id, uint64_t first, uint64_t last) {
    Bytes out = Pes(id, first);
    out.resize(out.size() + 4000, 0xA5);
    const Bytes end = Pes(id, last);
    out.insert(out.end(), end.begin(), end.end());
    return out;
}

class MainFramePlayFileTest : public lumarq::test::ScriptedFrameTest<StoppingFrame> {
protected:
    // Texts the tests compare against. Strings 32 and 33 enclose the file name, giving "The file
    // Gone.mpg cannot be found."
    MainFramePlayFileTest()
        : ScriptedFrameTest("lumarq_playfile_",
                            "String32=The file\r\nString33=cannot be found.\r\nString74=The video source cannot be "
                            "started.\r\nString153=Normal Play\r\n") {}

    // The guard's platform and state are static, so both are set anew for each test before a frame
    // exists.
    void SetUp() override {
        ScriptedFrameTest::SetUp();
        CPowerGuard::SetPlatform(&power_);
        CPowerGuard::ResetProcessState();
        script_.filePlayDevice = kFileDevice;
    }
    // The base teardown goes first, while the guard can still reach power_; the pointer is then
    // cleared because power_ dies with the fixture.
    void TearDown() override {
        ScriptedFrameTest::TearDown();
        CPowerGuard::SetPlatform(nullptr);
        CPowerGuard::ResetProcessState();
    }
    // "PowerMgr" as the settings' save left it in the registry; -1 when
    // nothing was saved.
    static int SavedPowerMgr() {
        // The user's key is tried before the machine's, and the first one holding a DWORD decides;
        // a value of another type counts as absent.
        for (HKEY root : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE}) {
            DWORD value = 0;
            DWORD size = sizeof value;
            if (RegGetValueA(root, kSettingsKey, "PowerMgr", RRF_RT_REG_DWORD, nullptr, &value, &size) ==
                ERROR_SUCCESS)
                return static_cast<int>(value);
        }
        return -1;
    }

    void CreateFrame() {
        NewFrame(script_);
        ASSERT_TRUE(LoadFrame());
        // The frame's one-second timer would otherwise be free to change state in the middle of a
        // test.
        KillTimer(frameWindow_, kTimerSecond);
        // Drops whatever loading the frame saved, so that a later "PowerMgr" value can only come
        // from a play.
        RemoveSettings();
    }
    std::string Write(const std::string& name, const Bytes& bytes) {
        const std::string path = folder_.File(name);
        // The temporary stream closes at the end of the statement, so the file is complete before
        // its path is returned. Empty input still creates a file.
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return path;
    }
    std::string MainOsdText() { return static_cast<const char*>(frame_->GetOsd(CMainFrame::kOsdMainText).Text()); }

    CountingPowerPlatform power_;
};

// ---------------------------------------------------------------- plays

TEST_F(MainFramePlayFileTest, AStartedPlayKeepsLengthKindTimersAndPowerNote) {
    CreateFrame();
    // Lengths are time stamp differences at 90000 per second. For the wrapped file that is
    // 8589934592 - 8580000000 + 900000 = 10834592, or 120.4 seconds, kept as 120. Stream id 0xE0
    // gives type 1 (TV) and 0xC0 type 0; a file without time stamps still plays, with length -1
    // and no progress timer.
    const struct {
        const char* name;
        Bytes bytes;
        int streamType;
        int seconds;
        bool progressTimer;
    } cases[] = {
        {"Film.mpg", Stream(0xE0, 900000, 900000 + 3600ull * 90000), 1, 3600, true},
        {"Radio.mpg", Stream(0xC0, 0, 90ull * 90000), 0, 90, true},
        // The time stamps wrapped past 2^33 during the recording.
        {"Wrapped.mpg", Stream(0xE0, 8580000000ull, 900000), 1, 120, true},
        {"Empty.mpg", Bytes{}, 0, -1, false},
        {"Text.mpg", Bytes(3000, 'x'), 0, -1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Without these resets the saved value and power requests of the previous row would
        // satisfy the checks of this one.
        RemoveSettings();
        CPowerGuard::ResetProcessState();
        power_.executionStates.clear();
        script_.filePlays.clear();
        // State 1 makes the live device busy, so the play has to stop it before the file can
        // start.
        script_.states[0] = 1;
        const std::string path = Write(c.name, c.bytes);

        ASSERT_EQ(TRUE, frame_->PlayFile(path.c_str()));
        EXPECT_EQ(2, script_.states[0]) << "the live device was stopped first";
        ASSERT_EQ(1u, script_.filePlays.size());
        EXPECT_EQ(path, script_.filePlays[0].first);
        EXPECT_EQ(c.streamType, script_.filePlays[0].second);
        EXPECT_EQ(c.streamType == 1, frame_->IsPlayedFileTv() != FALSE);
        EXPECT_EQ(c.seconds, frame_->GetPlayedFileSeconds());
        // The timer id is 1505 plus the device, here 1507. The rows without a length follow one
        // that had a timer, so 0 also shows that the old id was cleared.
        EXPECT_EQ(c.progressTimer ? 1505u + kFileDevice : 0u, frame_->GetSlotState(kFileDevice).progressTimer);
        EXPECT_EQ(0, frame_->GetSlotState(kFileDevice).sliderPos);
        EXPECT_TRUE(frame_->IsFileStartGuarded());
        EXPECT_EQ(path, static_cast<const char*>(frame_->GetPlayingFilePath()));
        EXPECT_EQ("Normal Play", MainOsdText());
        EXPECT_EQ(1, SavedPowerMgr());
        EXPECT_FALSE(power_.executionStates.empty()) << "the PC is kept awake";
    }
}

TEST_F(MainFramePlayFileTest, RefusedAndMissingFilesPlayNothing) {
    CreateFrame();
    const std::string present = Write("News.mpg", Stream(0xE0, 0, 90000));
    const std::string missing = folder_.File("Gone.mpg");
    // The first two rows give up before the file device is touched, so its graph mode stays 0. The
    // last two get as far as mode 7 and one message box; for the folder only the number of boxes
    // is checked, not the text.
    const struct {
        const char* what;
        std::string path;
        int liveState;
        bool stopWorks;
        const char* message;
        int fileGraphMode;
    } cases[] = {
        {"empty path", "", 2, true, nullptr, 0},
        {"device that does not stop", present, 1, false, nullptr, 0},
        {"missing file", missing, 2, true, "The file Gone.mpg cannot be found.", 7},
        {"a folder", folder_.Path(), 2, true, nullptr, 7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Answers the modal box in advance; otherwise the test would wait for a user.
        MessageBoxAnswers answers({IDOK});
        script_.filePlays.clear();
        script_.graphModes[kFileDevice] = 0;
        // Only the second row starts with a busy live device, and there stopWorks is false, so the
        // play cannot go on.
        script_.states[0] = c.liveState;
        frame_->stopWorks = c.stopWorks;

        EXPECT_EQ(FALSE, frame_->PlayFile(c.path.c_str()));
        EXPECT_TRUE(script_.filePlays.empty());
        EXPECT_EQ(c.fileGraphMode, script_.graphModes[kFileDevice]);
        EXPECT_EQ(c.fileGraphMode == 7 ? 1u : 0u, answers.texts.size());
        if (c.message != nullptr) {
            ASSERT_EQ(1u, answers.texts.size());
            EXPECT_EQ(c.message, answers.texts[0]);
        }
        EXPECT_EQ(0, frame_->GetVolumeNumber());
        EXPECT_EQ(-1, SavedPowerMgr());
    }
}

TEST_F(MainFramePlayFileTest, APlayThatDoesNotStartLeavesPowerAndSettingsAndSaysSo) {
    CreateFrame();
    const std::string path = Write("Film.mpg", Stream(0xE0, 0, 3600ull * 90000));
    // The device is asked and reports failure, unlike the refused files, which never reach it.
    script_.playFileResult = 0;

    EXPECT_EQ(FALSE, frame_->PlayFile(path.c_str()));
    ASSERT_EQ(1u, script_.filePlays.size());
    EXPECT_EQ("The video source cannot be started.", MainOsdText());
    EXPECT_TRUE(power_.executionStates.empty());
    // Both the setting in memory and the one in the registry must stay untouched, since the power
    // note belongs to a started play.
    EXPECT_EQ(0u, frame_->GetSettings().powerMgr);
    EXPECT_EQ(-1, SavedPowerMgr());
    EXPECT_FALSE(frame_->IsFileStartGuarded());
    EXPECT_EQ(0u, frame_->GetSlotState(kFileDevice).progressTimer);
    EXPECT_EQ(path, static_cast<const char*>(frame_->GetPlayingFilePath())) << "Replay tries it again";
}

TEST_F(MainFramePlayFileTest, DvbSubtitlesOfTheFileAreNoted) {
    CreateFrame();
    const std::string path = Write("Film.mpg", Stream(0xE0, 0, 90000));
    // Zero comes first, so the second play has to raise the kind from 0 to 2 on the same device.
    for (const int count : {0, 1}) {
        // The script holds the subtitle block as raw bytes, so the count is copied to its offset
        // rather than assigned.
        std::memcpy(script_.dvbSubtitles + kDvbSubtitleCountOffset, &count, sizeof count);
        ASSERT_EQ(TRUE, frame_->PlayFile(path.c_str()));
        EXPECT_EQ(count > 0 ? 2 : 0, frame_->GetSubtitleKind(kFileDevice)) << count;
    }
}

// ---------------------------------------------------------------- parts of a recording

TEST_F(MainFramePlayFileTest, PartsAreWalkedForwardAndBackward) {
    CreateFrame();
    // The part number comes from the opened name and is written with two digits before the
    // extension: opening part 3 leads to part 4 even without a main file, and going back from part
    // 2 drops the suffix. A gap ends the walk, so News.mpg with only part 3 beside it goes
    // nowhere.
    const struct {
        const char* what;
        std::vector<const char*> present;
        const char* opened;
        BOOL forward;
        const char* next;   // nullptr: the walk ends
    } cases[] = {
        {"main to part 2", {"News.mpg", "News.-volume-02.mpg"}, "News.mpg", TRUE, "News.-volume-02.mpg"},
        {"part 2 to 3", {"News.mpg", "News.-volume-02.mpg", "News.-volume-03.mpg"}, "News.-volume-02.mpg", TRUE,
         "News.-volume-03.mpg"},
        {"last part", {"News.mpg", "News.-volume-02.mpg"}, "News.-volume-02.mpg", TRUE, nullptr},
        {"opened as part 3", {"News.-volume-03.mpg", "News.-volume-04.mpg"}, "News.-volume-03.mpg", TRUE,
         "News.-volume-04.mpg"},
        {"middle part missing", {"News.mpg", "News.-volume-03.mpg"}, "News.mpg", TRUE, nullptr},
        {"back from 3", {"News.mpg", "News.-volume-02.mpg", "News.-volume-03.mpg"}, "News.-volume-03.mpg", FALSE,
         "News.-volume-02.mpg"},
        {"back from 2", {"News.mpg", "News.-volume-02.mpg"}, "News.-volume-02.mpg", FALSE, "News.mpg"},
        {"back from the main file", {"News.mpg", "News.-volume-02.mpg"}, "News.mpg", FALSE, nullptr},
        {"back to a missing main file", {"News.-volume-02.mpg"}, "News.-volume-02.mpg", FALSE, nullptr},
        {"back over a missing part", {"News.mpg", "News.-volume-03.mpg"}, "News.-volume-03.mpg", FALSE, nullptr},
        {"a name without extension", {"News", "News.-volume-02"}, "News", TRUE, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new folder for each row keeps parts of an earlier row from being found.
        lumarq::test::TempFolder parts("lumarq_parts_");
        for (const char* name : c.present)
            std::ofstream(parts.File(name), std::ios::binary) << "x";
        // This play sets the path and part number from which the walk starts; its own entry is
        // then cleared so that only the step is counted.
        ASSERT_EQ(TRUE, frame_->PlayFile(parts.File(c.opened).c_str()));
        script_.filePlays.clear();

        frame_->PlayAdjacentVolume(c.forward);
        if (c.next != nullptr) {
            ASSERT_EQ(1u, script_.filePlays.size());
            EXPECT_EQ(parts.File(c.next), script_.filePlays[0].first);
            EXPECT_EQ(parts.File(c.next), static_cast<const char*>(frame_->GetPlayingFilePath()));
        } else {
            EXPECT_TRUE(script_.filePlays.empty());
            // The end of a walk resets the part number to 0, whichever direction it took.
            EXPECT_EQ(0, frame_->GetVolumeNumber());
        }
    }
}

TEST_F(MainFramePlayFileTest, LastStepsThroughPartsOfAFileButNotLiveTv) {
    CreateFrame();
    for (const char* name : {"News.mpg", "News.-volume-02.mpg", "News.-volume-03.mpg"})
        std::ofstream(folder_.File(name), std::ios::binary) << "x";
    // The same part 2 is open in every row, so only the mode and state of device 0 decide: state 5
    // steps on to part 3, state 11 back to the main file, and the live modes start no file.
    const struct {
        const char* what;
        int graphMode;
        int state;
        const char* next;
    } cases[] = {
        {"live TV", 1, 1, nullptr},
        {"digital radio", 2, 1, nullptr},
        {"FM radio", 6, 1, nullptr},
        {"a playing file", 3, 5, "News.-volume-03.mpg"},
        {"a file winding back", 3, 11, "News.mpg"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(TRUE, frame_->PlayFile(folder_.File("News.-volume-02.mpg").c_str()));
        script_.filePlays.clear();
        // Set after the play, because starting the file may itself change the state of device 0.
        script_.graphModes[0] = c.graphMode;
        script_.states[0] = c.state;

        SendMessageA(frameWindow_, WM_COMMAND, ID_CMD_LAST, 0);
        if (c.next == nullptr) {
            EXPECT_TRUE(script_.filePlays.empty());
        } else {
            ASSERT_EQ(1u, script_.filePlays.size());
            EXPECT_EQ(folder_.File(c.next), script_.filePlays[0].first);
        }
        // Leaves the device stopped so that the next row's PlayFile does not start from a live or
        // winding one.
        script_.states[0] = 2;
    }
}

// ---------------------------------------------------------------- around playback

TEST_F(MainFramePlayFileTest, ClosedTeletextDialogsAreDestroyed) {
    CreateFrame();
    // Value 1 ends the page dialog and 2 the panel; any other value, here 3, leaves both alone.
    const struct {
        WPARAM which;
        std::vector<std::string> ended;
    } cases[] = {{1, {"page"}}, {2, {"panel"}}, {3, {}}};
    for (const auto& c : cases) {
        std::vector<std::string> ended;
        // The frame takes over both objects; the test keeps no pointer and deletes neither.
        frame_->AdoptTeletextDialogs(new DialogStandIn(ended, "page"), new DialogStandIn(ended, "panel"));
        EXPECT_EQ(0, SendMessageA(frameWindow_, WM_APP_TELETEXT_PANEL_CLOSED, c.which, 0));
        EXPECT_EQ(c.ended, ended) << c.which;
        // Ends whichever dialog is left while its list still exists, since the list is local to
        // this pass. Closing one that is already gone is harmless.
        SendMessageA(frameWindow_, WM_APP_TELETEXT_PANEL_CLOSED, 1, 0);
        SendMessageA(frameWindow_, WM_APP_TELETEXT_PANEL_CLOSED, 2, 0);
    }
}

TEST_F(MainFramePlayFileTest, VbiMaskGoesToTheAnalogRendererOnlyForPlayingAnalogPrograms) {
    CreateFrame();
    // Source type 4 reaches device -10 in states 1 and 4 but not when stopped (2). Other types
    // give -1 even while playing.
    const struct {
        uint32_t sourceType;
        int state;
        int device;   // -10: the analog renderer
    } cases[] = {{4, 1, -10}, {4, 4, -10}, {4, 2, -1}, {1, 1, -1}, {5, 5, -1}};
    for (const auto& c : cases) {
        script_.topEdgeMasks.clear();
        frame_->GetCurrentProgram()->sourceType = c.sourceType;
        script_.states[0] = c.state;
        frame_->SetVbiMask(TRUE);
        // Exactly one call is expected, with the mask as 1 and the chosen device, so a mask sent
        // to both targets would fail.
        EXPECT_EQ((std::vector<std::pair<int, int>>{{1, c.device}}), script_.topEdgeMasks)
            << c.sourceType << " in state " << c.state;
    }
}

}  // namespace
