// Channel Up through the frame on the simulated terrestrial receiver: the
// next favourite plays within a multiplex and across two, and a favourite on
// a frequency nobody broadcasts fails with the lock-failure text while the
// next step plays again.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/LanguageFile.h"
#include "app/MainFrame.h"
#include "app/ViewerApp.h"
#include "app/resource.h"
#include "app/tests/FrameTestFixture.h"
#include "device/DeviceManager.h"
#include "lumarq/CommandIds.h"
#include "testsupport/BroadcastChannels.h"
#include "testsupport/Com.h"
#include "testsupport/SimReceiverSetup.h"
#include "testsupport/TempFolder.h"
#include "testsupport/WaitFor.h"

namespace {

using lumarq::test::RemoveViewerSettings;
using lumarq::test::WaitFor;

// The same text sets up the simulated receiver and yields the channel records, so both agree.
// 474000 carries Terra One and Terra Two, 522000 carries Terra South: the step from One to Two
// stays within a multiplex, the step from Two to South changes the frequency.
const char kDescription[] =
    "network id=3 name=\"Terra\"\n"
    "mux family=terrestrial frequency=474000 bandwidth=8 modulation=qam64 network=3 tsid=31\n"
    "service id=301 name=\"Terra One\" pmt=0x100 video=0x101 audio=0x102\n"
    "service id=302 name=\"Terra Two\" pmt=0x200 video=0x201 audio=0x202\n"
    "mux family=terrestrial frequency=522000 bandwidth=8 modulation=qam64 network=3 tsid=32\n"
    "service id=303 name=\"Terra South\" pmt=0x300 video=0x301 audio=0x302\n";

// MFC expects one application object per program, and its CWinApp constructor registers it during
// static initialisation, before the test calls AfxWinInit.
class ZapTestApp : public CWinApp {
public:
    ZapTestApp() : CWinApp("Frame Zap Tests") {}
};
ZapTestApp g_app;

// Builds a linked list of heap copies, numbered from 1 in the order given; an empty vector gives
// null. The link variable points at the pointer to be filled next, first the head and then each
// copy's next, so the first record needs no special case.
ChannelRecord* Favourites(const std::vector<ChannelRecord>& records) {
    ChannelRecord* head = nullptr;
    ChannelRecord** link = &head;
    uint32_t number = 1;
    for (const ChannelRecord& record : records) {
        auto* copy = new ChannelRecord(record);
        copy->channelNumber = number++;
        copy->next = nullptr;
        *link = copy;
        link = &copy->next;
    }
    return head;
}

// The play request finished and its completion was handled by the frame.
bool Settled(CMainFrame& frame) { return !frame.GetDeviceManager()->IsPlayThreadRunning(); }

// Gives an empty name while nothing plays, so a wait can compare names at any moment without a
// null check.
std::string PlayingName(CMainFrame& frame) {
    const ChannelRecord* playing = frame.GetDeviceManager()->GetPlayingChannel(-1);
    return playing != nullptr ? playing->service1.programName : "";
}

// Searches each OSD object for a part of its text, so the test doesn't depend on which object
// shows the message.
bool AnyOsdShows(CMainFrame& frame, const char* text) {
    for (int i = 0; i < CMainFrame::kOsdObjects; ++i) {
        if (std::strstr(frame.GetOsd(i).Text(), text) != nullptr)
            return true;
    }
    return false;
}

TEST(MainFrameZap, ChannelUpPlaysTheNextFavouriteAndGoesOnAfterAFrequencyWithoutSignal) {
    AfxWinInit(GetModuleHandleA(nullptr), nullptr, const_cast<char*>(""), SW_HIDE);
    CMainFrame::RegisterFrameClass();
    RemoveViewerSettings();
    // Declared before the receiver and the folder, so it is destroyed after them.
    lumarq::test::ComInit com(COINIT_APARTMENTTHREADED);
    lumarq::test::SimReceiverSetup sim(kDescription, 0);
    lumarq::test::TempFolder folder("lumarq_zap_");
    std::ofstream(folder.File("English.txt"), std::ios::binary) << "String73=No signal!Check the aerial.\r\n";
    g_strLanguageFile = folder.File("English.txt").c_str();

    auto* frame = new CMainFrame;
    frame->GetSettings().appPath = folder.Path().c_str();
    frame->SetDeviceManagerFactory([] { return std::make_unique<CDeviceManager>(); });
    g_app.m_pMainWnd = frame;
    ASSERT_TRUE(frame->LoadFrame(IDR_MAINFRAME, WS_OVERLAPPEDWINDOW));
    const HWND window = frame->m_hWnd;
    frame->GetSettings().osd = 1;

    std::vector<ChannelRecord> records = lumarq::test::ChannelRecordsOfDescription(kDescription);
    ASSERT_EQ(3u, records.size());
    // A fourth favourite on a frequency of no mux, then Terra One again.
    ChannelRecord silent = records[2];
    // No mux of the description uses 698000, so tuning there finds no signal; the other tuning
    // values stay those of Terra South.
    silent.tuning.frequency = 698000;
    std::strcpy(silent.service1.programName, "Terra Nowhere");
    // The silent channel is number 4 and the last, so the step after it must wrap round to number
    // 1, Terra One.
    frame->SetFavoriteList(Favourites({records[0], records[1], records[2], silent}));

    // The list holds its own numbered copies, so this separate record needs the number 1 set to
    // match its favourite.
    ChannelRecord first = records[0];
    first.channelNumber = 1;
    frame->StartPlay(&first);
    // An idle play thread alone proves little, since it is also idle before a request begins; the
    // live state and the name show that this request succeeded.
    ASSERT_TRUE(WaitFor([&] {
        return Settled(*frame) && frame->GetPlayState(FALSE, -1) == kStateLive && PlayingName(*frame) == "Terra One";
    }));

    // The one-step-a-second pause is ended before each step, as its timer
    // would.
    const auto channelUp = [&] {
        SendMessageA(window, WM_TIMER, kTimerChannelEntry, 0);
        SendMessageA(window, WM_COMMAND, ID_CMD_CHANNEL_UP, 0);
    };
    for (const char* next : {"Terra Two", "Terra South"}) {
        channelUp();
        EXPECT_TRUE(WaitFor([&] {
            return Settled(*frame) && frame->GetPlayState(FALSE, -1) == kStateLive && PlayingName(*frame) == next &&
                   std::strcmp(frame->GetCurrentProgram()->service1.programName, next) == 0;
        })) << next;
    }

    channelUp();
    EXPECT_TRUE(WaitFor([&] { return AnyOsdShows(*frame, "No signal!\nCheck the aerial."); }))
        << "the lock failure's lines";
    // The text may show before the play request has ended, so the next step waits until the thread
    // is idle and the device has left the live state.
    EXPECT_TRUE(WaitFor([&] { return Settled(*frame) && frame->GetPlayState(FALSE, -1) != kStateLive; }))
        << "the device stopped";

    channelUp();
    EXPECT_TRUE(WaitFor([&] {
        return Settled(*frame) && frame->GetPlayState(FALSE, -1) == kStateLive && PlayingName(*frame) == "Terra One";
    })) << "the next step plays again";

    // The window goes while the receiver and COM still exist, and the globals are reset before the
    // frame pointer and the folder's path become stale.
    DestroyWindow(window);
    g_app.m_pMainWnd = nullptr;
    g_strLanguageFile = "";
    RemoveViewerSettings();
}

}  // namespace
