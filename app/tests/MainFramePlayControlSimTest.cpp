// The play-control commands on the simulated terrestrial receiver: Time
// Shifting starts and runs the ring in the record folder, Stop goes back to
// live TV and removes the ring, and the fast modes step their speed on a
// running time shift.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/LanguageFile.h"
#include "app/MainFrame.h"
#include "app/ViewerApp.h"
#include "app/resource.h"
#include "app/tests/DeviceGraphProbe.h"
#include "app/tests/SimFrameTestFixture.h"
#include "device/DeviceManager.h"
#include "lumarq/CommandIds.h"
#include "testsupport/SimReceiverSetup.h"
#include "testsupport/WaitFor.h"

namespace {

using lumarq::test::WaitFor;

// Device states of time shift.
constexpr int kTimeShiftPaused = 6;
constexpr int kTimeShiftRunning = 7;
constexpr int kTimeShiftBackward = 9;

const char kDescription[] =
    "network id=3 name=\"Terra\"\n"
    "mux family=terrestrial frequency=506000 bandwidth=8 modulation=qam64 network=3 tsid=31\n"
    "service id=3101 name=\"Terra One\" pmt=0x100 video=0x201 audio=0x202\n";

class PlayControlSimTestApp : public CWinApp {
public:
    PlayControlSimTestApp() : CWinApp("Frame Play Control Simulated Tests") {}
};
PlayControlSimTestApp g_app;

// The size of a file, -1 when it is not there.
LONGLONG FileSize(const std::string& path) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data))
        return -1;
    return (static_cast<LONGLONG>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

class MainFramePlayControlSimTest : public lumarq::test::SimFrameTest {
protected:
    MainFramePlayControlSimTest()
        : SimFrameTest("lumarq_playctlsim_", "String153=Normal Play\r\nString193=Play timeshift\r\n", kDescription) {}

    void SetUp() override {
        SimFrameTest::SetUp();
        NewFrame();
        frame_->GetSettings().capturePath = folder_.File("Capture").c_str();
        frame_->GetSettings().recordDirectory = (folder_.Path() + "\\Shift\\").c_str();
        frame_->GetSettings().osd = 1;
        // The frame's settling pauses stay real; each one notes whether the
        // sound was off while it lasted.
        frame_->SetSettlePause([this](DWORD ms) {
            mutedInPauses_.push_back(devices_ != nullptr && DeviceMuted(*devices_, -1));
            ::Sleep(ms);
        });
        ShowFrame();
        ASSERT_EQ(1u, records_.size());
    }

    void Command(UINT id) { SendMessageA(frameWindow_, WM_COMMAND, id, 0); }
    int State() { return frame_->GetPlayState(FALSE, -1); }
    std::string OsdText() { return static_cast<const char*>(frame_->GetOsd(CMainFrame::kOsdMainText).Text()); }
    std::string FirstPart() { return folder_.Path() + "\\Shift\\timeshift0"; }

    // Terra One plays live.
    void PlayLive() {
        frame_->StartPlay(&records_[0]);
        ASSERT_TRUE(WaitFor([&] {
            return frame_->IsPlayReady() && frame_->IsPlaySettled() && !devices_->IsPlayThreadRunning();
        }));
        ASSERT_EQ(kStateLive, State());
    }
    // Two presses of Time Shifting: started, then running, with the ring's
    // first part filling.
    void RunTimeShift() {
        Command(ID_CMD_TIME_SHIFTING);
        ASSERT_EQ(kTimeShiftPaused, State());
        Command(ID_CMD_TIME_SHIFTING);
        ASSERT_EQ(kTimeShiftRunning, State());
        ASSERT_TRUE(WaitFor([&] { return FileSize(FirstPart()) > 0; })) << FirstPart();
    }

    std::vector<bool> mutedInPauses_;
};

}  // namespace

// Two presses start the ring and let it run: its part grows in the record
// folder. Stop goes back to live TV and removes the ring; a second Stop
// stops the device.
TEST_F(MainFramePlayControlSimTest, TimeShiftingRunsTheRingAndStopGoesLiveThenStops) {
    PlayLive();
    RunTimeShift();
    EXPECT_EQ(kTimeShiftRunning, devices_->GetDeviceState(-1));
    const LONGLONG first = FileSize(FirstPart());
    EXPECT_TRUE(WaitFor([&] { return FileSize(FirstPart()) > first; })) << "the ring does not grow past " << first;

    Command(ID_CMD_STOP);
    EXPECT_EQ(kStateLive, State());
    EXPECT_EQ(kStateLive, devices_->GetDeviceState(-1));
    EXPECT_EQ(-1, FileSize(FirstPart())) << "the ring's part is left behind";

    Command(ID_CMD_STOP);
    EXPECT_EQ(kStateStopped, State());
    EXPECT_EQ(kStateStopped, devices_->GetDeviceState(-1));
}

// On a running time shift successive Fast Forward presses run 2, 4, 8 and
// 16 X; the fifth says "String153" and plays normally again. Switching to
// Fast Backward turns the sound off around the switch and on again.
TEST_F(MainFramePlayControlSimTest, FastForwardStepsToSixteenThenPlaysAndASwitchMutesAroundIt) {
    PlayLive();
    RunTimeShift();
    // On these receivers a push runs through the ring at once: the device
    // would end it at the live edge before the next press. It keeps the
    // fast state here, so each press meets the push it steps.
    SuppressTrickBoundaries(*devices_, -1, true);
    std::vector<std::string> shown;
    for (int press = 0; press < 5; ++press) {
        Command(ID_CMD_FAST_FORWARD);
        shown.push_back(OsdText());
    }
    EXPECT_EQ((std::vector<std::string>{"2 X", "4 X", "8 X", "16 X", "Normal Play"}), shown);
    EXPECT_EQ(kTimeShiftRunning, State());

    Command(ID_CMD_FAST_FORWARD);
    mutedInPauses_.clear();
    Command(ID_CMD_FAST_BACKWARD);
    EXPECT_EQ(kTimeShiftBackward, State());
    EXPECT_EQ("2 X", OsdText());
    ASSERT_FALSE(mutedInPauses_.empty());
    EXPECT_TRUE(mutedInPauses_.front()) << "the sound stays on during the switch";
    EXPECT_FALSE(DeviceMuted(*devices_, -1)) << "the sound stays off after the switch";

    Command(ID_CMD_STOP);
    EXPECT_EQ(kStateLive, State());
}
