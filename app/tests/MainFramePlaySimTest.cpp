// The frame plays and stops programs of the simulated receivers: Play shows
// the program's picture, Stop leaves the played program in
// "CurPlayProFile.txt" and "LastChannel", and a frequency nobody broadcasts
// ends with the lock failure text and a stopped device.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/LanguageFile.h"
#include "app/MainFrame.h"
#include "app/ViewerApp.h"
#include "app/resource.h"
#include "app/ViewerWindows.h"
#include "app/tests/ShownServicePixel.h"
#include "app/tests/SimFrameTestFixture.h"
#include "device/DeviceManager.h"
#include "lumarq/CommandIds.h"
#include "testsupport/BroadcastChannels.h"
#include "testsupport/ShownPicture.h"
#include "testsupport/SimReceiverSetup.h"
#include "testsupport/WaitFor.h"
#include "testsupport/WindowShot.h"

namespace {

using lumarq::test::WaitFor;

// Two programs on one multiplex, a third on another; a cable program for a
// second receiver.
const char kDescription[] =
    "network id=3 name=\"Terra\"\n"
    "mux family=terrestrial frequency=506000 bandwidth=8 modulation=qam64 network=3 tsid=31\n"
    "service id=3101 name=\"Terra One\" pmt=0x100 video=0x201 audio=0x202\n"
    "service id=3102 name=\"Terra Two\" pmt=0x110 video=0x211 audio=0x212\n"
    "mux family=terrestrial frequency=177500 bandwidth=7 modulation=qam16 network=3 tsid=32\n"
    "service id=3201 name=\"Terra South\" pmt=0x100 video=0x201 audio=0x202\n"
    "mux family=cable frequency=402000 symbolrate=6900 modulation=qam64 network=3 tsid=33\n"
    "service id=3301 name=\"Cable One\" pmt=0x100 video=0x201 audio=0x202\n";

class PlaySimTestApp : public CWinApp {
public:
    PlaySimTestApp() : CWinApp("Frame Play Simulated Tests") {}
};
PlaySimTestApp g_app;

std::vector<char> FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class MainFramePlaySimTest : public lumarq::test::SimFrameTest {
protected:
    MainFramePlaySimTest()
        : SimFrameTest("lumarq_playsim_", "String72=No program\r\nString73=No signal! Check the aerial!\r\n",
                       kDescription) {}

    void SetUp() override {
        SimFrameTest::SetUp();
        NewFrame()->GetSettings().capturePath = folder_.File("Capture").c_str();
        ShowFrame();
        ASSERT_EQ(4u, records_.size());
    }

    // Cable One on one receiver, then Terra One on the other, which stays
    // the active picture; PIP brings Cable One back beside it. Gives the
    // devices (terrestrial, cable).
    std::pair<int, int> TwoReceiversInPip() {
        frame_->StartPlay(&records_[3]);
        EXPECT_TRUE(Settled());
        const int cable = frame_->GetActiveVideoIndex();
        frame_->StartPlay(&records_[0]);
        EXPECT_TRUE(Settled());
        const int terrestrial = frame_->GetActiveVideoIndex();
        EXPECT_NE(cable, terrestrial);
        SendMessageA(frameWindow_, WM_COMMAND, ID_CMD_PIP, 0);
        EXPECT_TRUE(WaitFor([&] { return frame_->GetPlayState(FALSE, cable) == kStateLive; }));
        EXPECT_TRUE(Settled());
        return {terrestrial, cable};
    }
    // The device shows the picture of its program's service.
    bool Shows(int device, const ChannelRecord& record) {
        const uint32_t colour = lumarq::test::ServiceRgb(static_cast<uint16_t>(record.service2.serviceId));
        uint32_t pixel = 0;
        return WaitFor([&] { return ShownDevicePixel(*devices_, device, pixel) && pixel == colour; });
    }
    HWND Video(int device) const { return frame_->GetVideoWnd(device)->m_hWnd; }
    HWND Sub(int device) const { return frame_->GetSubPlayDlg(device)->m_hWnd; }
    void ColourKey(int device) { SendMessageA(frameWindow_, WM_COMMAND, ID_CMD_RED + device, 0); }

    // The frame is done with the start: the play thread answered.
    bool Settled() {
        return WaitFor([&] { return frame_->IsPlayReady() && frame_->IsPlaySettled() && !devices_->IsPlayThreadRunning(); });
    }
};

}  // namespace

// Play shows Terra One's picture; Stop stops the device, writes the program
// played into "CurPlayProFile.txt" (without its link) and its name into
// "LastChannel".
TEST_F(MainFramePlaySimTest, PlayShowsTheProgramAndStopKeepsIt) {
    ChannelRecord& terraOne = records_[0];
    frame_->StartPlay(&terraOne);
    ASSERT_TRUE(Settled());
    EXPECT_EQ(kStateLive, frame_->GetPlayState(FALSE, -1));
    const uint32_t colour = lumarq::test::ServiceRgb(static_cast<uint16_t>(terraOne.service2.serviceId));
    uint32_t pixel = 0;
    EXPECT_TRUE(WaitFor([&] { return ShownDevicePixel(*devices_, -1, pixel) && pixel == colour; }))
        << std::hex << "shows " << pixel << ", Terra One's colour " << colour;
    lumarq::test::SaveWindowShot(frameWindow_, std::string(LUMARQ_SCREENSHOT_DIR) + "/frame_play_terra_one.bmp");

    // Another program of the multiplex, then one of the other multiplex.
    for (size_t i : {1u, 2u}) {
        frame_->StartPlay(&records_[i]);
        ASSERT_TRUE(Settled()) << i;
        EXPECT_EQ(kStateLive, frame_->GetPlayState(FALSE, -1)) << i;
        EXPECT_EQ(records_[i].channelNumber, frame_->GetCurrentProgram()->channelNumber);
    }

    SendMessageA(frameWindow_, WM_COMMAND, ID_CMD_STOP, 0);
    EXPECT_EQ(kStateStopped, frame_->GetPlayState(FALSE, -1));
    ChannelRecord expected = records_[2];
    expected.part1Link = nullptr;
    expected.part2Link = nullptr;
    expected.next = nullptr;
    const std::vector<char> bytes = FileBytes(folder_.File("CurPlayProFile.txt"));
    ASSERT_EQ(kChannelRecordSize, bytes.size());
    EXPECT_EQ(0, std::memcmp(&expected, bytes.data(), kChannelRecordSize));
    RegistrySettings stored;
    stored.Load();
    EXPECT_STREQ("Terra South", stored.lastChannel);
}

// A frequency nobody broadcasts: the lock fails, the text tells it in lines,
// the device is stopped and no play thread is left; the next start plays.
TEST_F(MainFramePlaySimTest, UnbroadcastFrequencyTellsTheLockFailure) {
    ChannelRecord nowhere = records_[0];
    nowhere.tuning.frequency = 602000;
    frame_->StartPlay(&nowhere);
    ASSERT_TRUE(Settled());
    EXPECT_STREQ("No signal!\n Check the aerial!\n", frame_->GetOsd(CMainFrame::kOsdMainText).Text());
    EXPECT_EQ(kStateStopped, frame_->GetPlayState(FALSE, -1));
    EXPECT_FALSE(devices_->IsPlayThreadRunning());

    frame_->StartPlay(&records_[1]);
    ASSERT_TRUE(Settled());
    EXPECT_EQ(kStateLive, frame_->GetPlayState(FALSE, -1));
}

// A record of a source type no receiver serves is refused at once: the
// text says so and the device stays stopped.
TEST_F(MainFramePlaySimTest, UnknownSourceTypeIsRefused) {
    ChannelRecord unknown = records_[0];
    unknown.sourceType = 9;
    frame_->StartPlay(&unknown);
    EXPECT_TRUE(frame_->IsPlaySettled());
    EXPECT_STREQ("No program", frame_->GetOsd(CMainFrame::kOsdMainText).Text());
    EXPECT_EQ(kStateStopped, frame_->GetPlayState(FALSE, -1));
    EXPECT_FALSE(devices_->IsPlayThreadRunning());
}

// PIP with one picture playing brings a second: the program a stopped
// receiver played last plays on it again beside the active picture, and
// both pictures show their programs.
TEST_F(MainFramePlaySimTest, PipPlaysTheStoppedReceiversProgramBesideTheActivePicture) {
    ChannelRecord& cableOne = records_[3];
    ChannelRecord& terraOne = records_[0];
    frame_->StartPlay(&cableOne);
    ASSERT_TRUE(Settled());
    const int cable = frame_->GetActiveVideoIndex();
    frame_->StartPlay(&terraOne);
    ASSERT_TRUE(Settled());
    const int terrestrial = frame_->GetActiveVideoIndex();
    ASSERT_NE(cable, terrestrial);
    ASSERT_EQ(kStateStopped, frame_->GetPlayState(FALSE, cable));

    SendMessageA(frameWindow_, WM_COMMAND, ID_CMD_PIP, 0);
    ASSERT_TRUE(WaitFor([&] { return frame_->GetPlayState(FALSE, cable) == kStateLive; }));
    ASSERT_TRUE(Settled());
    EXPECT_EQ(terrestrial, frame_->GetActiveVideoIndex());
    EXPECT_EQ(kStateLive, frame_->GetPlayState(FALSE, terrestrial));
    const std::pair<int, const ChannelRecord*> pictures[] = {{terrestrial, &terraOne}, {cable, &cableOne}};
    for (const auto& picture : pictures) {
        const int device = picture.first;
        const uint32_t colour = lumarq::test::ServiceRgb(static_cast<uint16_t>(picture.second->service2.serviceId));
        uint32_t pixel = 0;
        EXPECT_TRUE(WaitFor([&] { return ShownDevicePixel(*devices_, device, pixel) && pixel == colour; }))
            << std::hex << "device " << device << " shows " << pixel << ", its program's colour " << colour;
    }
}

// Two receivers playing on the real device layer: PIP shows the second
// picture as an inset, POP in a sub window, and the colour keys pick the
// active picture in both; closing the last sub window gives Single, the
// active picture playing on.
TEST_F(MainFramePlaySimTest, TwoReceiversInPipPopAndSingleWithTheColourKeys) {
    const std::pair<int, int> devices = TwoReceiversInPip();
    ASSERT_FALSE(HasFailure());
    const int terrestrial = devices.first;
    const int cable = devices.second;
    EXPECT_EQ(CMainFrame::kLayoutPip, frame_->GetVideoLayout());
    EXPECT_EQ(Video(terrestrial), GetParent(Video(cable)));
    EXPECT_TRUE(IsWindowVisible(Video(cable)));

    // PIP: the inset's key makes it the active picture; the old one becomes
    // the inset and both go on showing their programs.
    ColourKey(cable);
    EXPECT_EQ(cable, frame_->GetActiveVideoIndex());
    EXPECT_EQ(frameWindow_, GetParent(Video(cable)));
    EXPECT_EQ(Video(cable), GetParent(Video(terrestrial)));
    EXPECT_EQ(records_[3].channelNumber, frame_->GetCurrentProgram()->channelNumber);
    EXPECT_TRUE(Shows(cable, records_[3]));
    EXPECT_TRUE(Shows(terrestrial, records_[0]));

    // POP: the other picture goes to a sub window; its key swaps the hosts.
    SendMessageA(frameWindow_, WM_COMMAND, ID_CMD_POP, 0);
    EXPECT_EQ(CMainFrame::kLayoutPop, frame_->GetVideoLayout());
    const HWND host = GetParent(Video(terrestrial));
    ASSERT_NE(frameWindow_, host);
    EXPECT_TRUE(IsWindowVisible(host));
    ColourKey(terrestrial);
    EXPECT_EQ(terrestrial, frame_->GetActiveVideoIndex());
    EXPECT_EQ(frameWindow_, GetParent(Video(terrestrial)));
    EXPECT_EQ(host, GetParent(Video(cable)));
    EXPECT_EQ(kStateLive, frame_->GetPlayState(FALSE, cable));
    EXPECT_EQ(kStateLive, frame_->GetPlayState(FALSE, terrestrial));
    EXPECT_TRUE(Shows(cable, records_[3]));
    EXPECT_TRUE(Shows(terrestrial, records_[0]));

    // The user closes the sub window: its receiver stops, the frame returns
    // to Single and the active picture plays on, its device still there.
    SendMessageA(host, WM_SYSCOMMAND, SC_CLOSE, 0);
    EXPECT_TRUE(WaitFor([&] { return frame_->GetVideoLayout() == CMainFrame::kLayoutSingle; }));
    EXPECT_EQ(kStateStopped, frame_->GetPlayState(FALSE, cable));
    EXPECT_EQ(kStateLive, frame_->GetPlayState(FALSE, terrestrial));
    EXPECT_NE(nullptr, devices_->GetGraph(cable));
    EXPECT_FALSE(IsWindowVisible(Video(cable)));
    EXPECT_TRUE(Shows(terrestrial, records_[0]));

    // Single: the colour keys pick nothing.
    ColourKey(cable);
    EXPECT_EQ(terrestrial, frame_->GetActiveVideoIndex());
}
