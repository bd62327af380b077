// The frame on the simulated receivers: the information text shows the
// guide's current and next events of the channel playing, as the receiver's
// source filter delivers them; SubTitle steps through the service's
// subtitles; the receivers go away and come back.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <regex>
#include <memory>
#include <string>
#include <vector>

#include "app/LanguageFile.h"
#include "app/MainFrame.h"
#include "app/ViewerApp.h"
#include "app/resource.h"
#include "device/DeviceManager.h"
#include "lumarq/CommandIds.h"
#include "device/DeviceSource.h"
#include "testsupport/BroadcastChannels.h"
#include "testsupport/Com.h"
#include "testsupport/SimReceiverSetup.h"
#include "testsupport/TempFolder.h"
#include "testsupport/WaitFor.h"

namespace {

using lumarq::test::WaitFor;

constexpr const char* kSettingsKey = "Software\\Nerova\\Solvane";
// WM_DEVICECHANGE: the set of devices changed.
constexpr WPARAM kDevNodesChanged = 7;

// Event times are relative to the moment the stand-ins start.
const char kDescription[] =
    "network id=3 name=\"Terra\"\n"
    "mux family=terrestrial frequency=474000 bandwidth=8 modulation=qam64 network=3 tsid=31\n"
    "service id=301 name=\"Terra One\" pmt=0x100 video=0x101 audio=0x102 subtitle=0x105:fra,0x106:deu\n"
    "event start=-0:10 duration=0:40 title=\"Now On One\" text=\"The running event.\"\n"
    "event start=0:30 duration=0:45 title=\"Next On One\" text=\"The following event.\"\n"
    "event start=1:15 duration=0:45 title=\"Later On One\" text=\"After that.\"\n";

class GuideTestApp : public CWinApp {
public:
    GuideTestApp() : CWinApp("Frame Guide Tests") {}
};
GuideTestApp g_app;

// The system's devices, which the test can make disappear.
class VanishingDevices : public CDeviceSource {
public:
    HRESULT ListDevices(REFGUID category, std::vector<SystemDevice>& devices) override {
        devices.clear();
        return present ? system_.ListDevices(category, devices) : E_UNEXPECTED;
    }
    std::vector<MediaClassDevice> ListMediaDevices() override {
        return present ? system_.ListMediaDevices() : std::vector<MediaClassDevice>{};
    }
    bool present = true;

private:
    CSystemDeviceSource system_;
};

void RemoveSettings() {
    for (HKEY root : {HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER})
        RegDeleteTreeA(root, kSettingsKey);
}

TEST(MainFrameGuide, InformationTextShowsTheGuidesEventsAndTheReceiversGoAndReturn) {
    AfxWinInit(GetModuleHandleA(nullptr), nullptr, const_cast<char*>(""), SW_HIDE);
    CMainFrame::RegisterFrameClass();
    RemoveSettings();
    lumarq::test::ComInit com(COINIT_APARTMENTTHREADED);
    lumarq::test::SimReceiverSetup sim(kDescription, 0);
    lumarq::test::TempFolder folder("lumarq_guide_");
    g_strLanguageFile = "";

    VanishingDevices source;
    auto* frame = new CMainFrame;
    frame->GetSettings().appPath = folder.Path().c_str();
    frame->SetDeviceManagerFactory([&] { return std::make_unique<CDeviceManager>(source); });
    g_app.m_pMainWnd = frame;
    ASSERT_TRUE(frame->LoadFrame(IDR_MAINFRAME, WS_OVERLAPPEDWINDOW));
    const HWND window = frame->m_hWnd;
    auto* devices = static_cast<CDeviceManager*>(frame->GetDeviceManager());
    ASSERT_NE(nullptr, devices);

    auto records = lumarq::test::ChannelRecordsOfDescription(kDescription);
    ASSERT_EQ(1u, records.size());
    frame->GetSettings().showProgramInfo = 1;
    frame->StartPlay(&records[0]);
    EXPECT_TRUE(WaitFor([&] {
        char* buffer = nullptr;
        int count = 0;
        const bool events = SUCCEEDED(devices->GetEpgEvents(&buffer, &count, -1)) && count >= 3;
        FreeEpgEvents(buffer);
        uint8_t subtitles[84] = {};
        const bool described = devices->GetSubtitleInfo(2, subtitles, -1) && subtitles[80] == 2;
        return frame->IsPlaySettled() && frame->GetPlayState(FALSE, -1) == kStateLive && events && described;
    }));

    frame->BuildInfoText();
    const std::string text = static_cast<const char*>(frame->GetInfoText());
    const std::regex shown("Terra One\n\\d\\d:\\d\\d-\\d\\d:\\d\\d Now On One\n\\d\\d:\\d\\d-\\d\\d:\\d\\d Next On One\n"
                           "APid\\[258\\]");
    EXPECT_TRUE(std::regex_search(text, shown)) << text;
    EXPECT_STREQ(frame->GetInfoText(), frame->GetOsd(CMainFrame::kOsdMainText).Text());

    // Two subtitle languages: SubTitle shows the first, the second, none,
    // and the first again.
    std::vector<std::string> subtitles;
    for (int i = 0; i < 4; ++i) {
        SendMessageA(window, WM_COMMAND, ID_CMD_SUBTITLE, 0);
        subtitles.push_back(static_cast<const char*>(frame->GetOsd(CMainFrame::kOsdMainText).Text()));
    }
    EXPECT_EQ((std::vector<std::string>{"Sub's : fra", "Sub's : deu", "Sub's:Off", "Sub's : fra"}), subtitles);

    // The receivers go: the devices are stopped and closed, the monitor
    // stops polling; a second message of the burst changes nothing.
    source.present = false;
    SendMessageA(window, WM_DEVICECHANGE, kDevNodesChanged, 0);
    SendMessageA(window, WM_DEVICECHANGE, kDevNodesChanged, 0);
    EXPECT_TRUE(frame->IsDeviceRemoved());
    EXPECT_FALSE(frame->IsDeviceMonitorPolling());
    EXPECT_EQ(nullptr, devices->GetGraph(0));
    // They come back: the devices are built again and polled.
    source.present = true;
    SendMessageA(window, WM_DEVICECHANGE, kDevNodesChanged, 0);
    EXPECT_FALSE(frame->IsDeviceRemoved());
    EXPECT_TRUE(frame->IsDeviceMonitorPolling());
    EXPECT_NE(nullptr, devices->GetGraph(0));
    // The program that played before the removal plays again.
    EXPECT_TRUE(WaitFor([&] { return frame->GetPlayState(FALSE, -1) == kStateLive && frame->IsPlaySettled(); }));

    DestroyWindow(window);
    g_app.m_pMainWnd = nullptr;
    RemoveSettings();
}

}  // namespace
