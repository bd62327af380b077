// Channel switching through the main frame on the simulated terrestrial
// receiver: the time from the frame's Channel Up command to
// WM_PLAYCALL_COMPLETE at the frame, within a multiplex and across two,
// beside the device layer's own switch (CDeviceManager::PlayChannel to
// WM_PLAYCALL_COMPLETE, as channel_switch_bench measures it) and the tuners'
// configured lock delay, all in the same run: what the frame adds on top of
// the device layer. Needs the filters and stand-ins registered in the Wine
// prefix and a display (Xvfb will do).
#include <windows.h>
#include <objbase.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "app/MainFrame.h"
#include "app/ViewerApp.h"
#include "app/resource.h"
#include "bench/BenchTiming.h"
#include "device/DeviceManager.h"
#include "lumarq/CommandIds.h"
#include "lumarq/WindowMessages.h"
#include "sim/receivers/ReceiverConfig.h"
#include "testsupport/BroadcastChannels.h"

namespace {

using bench::Figures;
using bench::FiguresOf;
using bench::MsSince;
using bench::ProgramName;

constexpr int kSwitches = 20;
constexpr int kCurrentDevice = -1;
constexpr DWORD kLockDelayMs = 150;
// A switch that has not completed by then has failed.
constexpr double kGiveUpMs = 60000;

const char kDescription[] =
    "network id=3 name=\"Terra\"\n"
    "mux family=terrestrial frequency=474000 bandwidth=8 modulation=qam64 network=3 tsid=31\n"
    "service id=301 name=\"Terra One\" pmt=0x100 video=0x101 audio=0x102\n"
    "service id=302 name=\"Terra Two\" pmt=0x200 video=0x201 audio=0x202\n"
    "mux family=terrestrial frequency=522000 bandwidth=8 modulation=qam64 network=3 tsid=32\n"
    "service id=303 name=\"Terra South\" pmt=0x300 video=0x301 audio=0x302\n";

class ZapBenchApp : public CWinApp {
public:
    ZapBenchApp() : CWinApp("Zap Bench") {}
};
ZapBenchApp g_app;

LONG g_completions = 0;
WNDPROC g_frameProcedure = nullptr;

// The frame's own procedure, after counting the play thread's completions.
LRESULT CALLBACK CountingProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_PLAYCALL_COMPLETE)
        ++g_completions;
    return CallWindowProcA(g_frameProcedure, window, message, wParam, lParam);
}

// The stand-ins read this program's own description and lock delay; both
// go away at the end.
class ReceiverSetup {
public:
    ReceiverSetup() : key_(sim::ProgramConfigKey(sim::kReceiverConfigKey, ProgramName())) {
        WCHAR folder[MAX_PATH];
        GetTempPathW(MAX_PATH, folder);
        file_ = std::wstring(folder) + L"zap_bench.broadcast";
        std::ofstream(file_.c_str(), std::ios::binary) << kDescription;
        RegSetKeyValueW(HKEY_LOCAL_MACHINE, key_.c_str(), sim::kBroadcastFileValue, REG_SZ, file_.c_str(),
                        static_cast<DWORD>((file_.size() + 1) * sizeof(wchar_t)));
        const DWORD delay = kLockDelayMs;
        RegSetKeyValueW(HKEY_LOCAL_MACHINE, key_.c_str(), sim::kLockDelayValue, REG_DWORD, &delay, sizeof delay);
    }
    ~ReceiverSetup() {
        RegDeleteTreeW(HKEY_LOCAL_MACHINE, key_.c_str());
        DeleteFileW(file_.c_str());
    }
    // What the stand-ins read for this program.
    uint32_t LockDelayMs() const {
        return sim::ReadReceiverConfig(HKEY_LOCAL_MACHINE, sim::kReceiverConfigKey, ProgramName(), L"").lockDelayMs;
    }

private:
    std::wstring key_;
    std::wstring file_;
};

// Pumps this thread's messages (the frame, its timers and the renderers'
// windows live here) until the condition holds; false when it still does not
// once kGiveUpMs have passed since the start.
template <class Condition>
bool PumpUntil(const LARGE_INTEGER& start, Condition done) {
    while (!done()) {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
        if (MsSince(start) > kGiveUpMs)
            return false;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 1, QS_ALLINPUT);
    }
    return true;
}

// Pumps until the play thread's completion arrives.
bool WaitForCompletion(LONG before, const LARGE_INTEGER& start, double& ms) {
    if (!PumpUntil(start, [&] { return g_completions != before; }))
        return false;
    ms = MsSince(start);
    return true;
}

// Pumps until the play thread of the last request has ended, so that the
// next switch is not turned away as a start during a running request.
bool WaitForPlayThread(IFrameDeviceManager& devices) {
    LARGE_INTEGER start;
    QueryPerformanceCounter(&start);
    return PumpUntil(start, [&] { return !devices.IsPlayThreadRunning(); });
}

// The two records as favourites 1 and 2.
ChannelRecord* ListOf(const ChannelRecord& first, const ChannelRecord& second) {
    auto* head = new ChannelRecord(first);
    head->channelNumber = 1;
    head->next = new ChannelRecord(second);
    head->next->channelNumber = 2;
    head->next->next = nullptr;
    return head;
}

class ZapBench {
public:
    ZapBench() {
        AfxWinInit(GetModuleHandleA(nullptr), nullptr, const_cast<char*>(""), SW_SHOW);
        CMainFrame::RegisterFrameClass();
        // The frame's settings files and lists go to a folder of the bench.
        char temp[MAX_PATH] = {};
        GetTempPathA(MAX_PATH, temp);
        const CString folder = CString(temp) + "zap_bench";
        CreateDirectoryA(folder, nullptr);
        frame_ = new CMainFrame;
        frame_->GetSettings().appPath = folder;
        g_app.m_pMainWnd = frame_;
        if (!frame_->LoadFrame(IDR_MAINFRAME, WS_OVERLAPPEDWINDOW))
            return;
        window_ = frame_->m_hWnd;
        frame_->ShowWindow(SW_SHOW);
        g_frameProcedure = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrA(window_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CountingProcedure)));
        devices_ = dynamic_cast<CDeviceManager*>(frame_->GetDeviceManager());
    }
    ~ZapBench() {
        if (window_ != nullptr && IsWindow(window_))
            DestroyWindow(window_);
        g_app.m_pMainWnd = nullptr;
    }
    bool Ready() const { return devices_ != nullptr; }

    // The frame plays the record as its current program.
    bool Start(const ChannelRecord& record) {
        const LONG before = g_completions;
        LARGE_INTEGER start;
        QueryPerformanceCounter(&start);
        ChannelRecord request = record;
        frame_->StartPlay(&request);
        double ms = 0;
        return WaitForCompletion(before, start, ms) && WaitForPlayThread(*devices_) &&
               frame_->GetPlayState(FALSE, -1) == kStateLive;
    }

    // Channel Up with the channel list window hidden; the one-step-a-second
    // pause is ended first, as its timer would.
    bool ChannelUp(double& ms) {
        SendMessageA(window_, WM_TIMER, kTimerChannelEntry, 0);
        const LONG before = g_completions;
        LARGE_INTEGER start;
        QueryPerformanceCounter(&start);
        SendMessageA(window_, WM_COMMAND, ID_CMD_CHANNEL_UP, 0);
        return WaitForCompletion(before, start, ms) && WaitForPlayThread(*devices_);
    }

    // The device layer's own switch on the frame's device manager, as
    // channel_switch_bench makes it: the playing device is stopped, then
    // plays the record. Done when the record plays.
    bool PlayChannel(const ChannelRecord& record, double& ms) {
        const LONG before = g_completions;
        LARGE_INTEGER start;
        QueryPerformanceCounter(&start);
        ChannelRecord request = record;
        devices_->StopDevice(kCurrentDevice);
        if (devices_->PlayChannel(&request) != 1)
            return false;
        if (!WaitForCompletion(before, start, ms) || !WaitForPlayThread(*devices_))
            return false;
        const ChannelRecord* playing = devices_->GetPlayingChannel(kCurrentDevice);
        return devices_->GetDeviceState(kCurrentDevice) == kStateLive && playing != nullptr &&
               std::strcmp(playing->service1.programName, record.service1.programName) == 0;
    }

    CMainFrame& Frame() { return *frame_; }

private:
    CMainFrame* frame_ = nullptr;
    HWND window_ = nullptr;
    CDeviceManager* devices_ = nullptr;
};

struct PairFigures {
    Figures frame;
    Figures device;
};

// With home playing: switches between home and away 20 times through the
// frame and 20 times through the device layer, ending on home.
bool MeasurePair(ZapBench& bench, const ChannelRecord& home, const ChannelRecord& away, PairFigures& figures) {
    ChannelRecord* list = ListOf(home, away);
    bench.Frame().SetFavoriteList(list);
    std::vector<double> frame;
    for (int i = 0; i < kSwitches; ++i) {
        double ms = 0;
        if (!bench.ChannelUp(ms)) {
            std::fprintf(stderr, "frame switch %d did not complete\n", i + 1);
            return false;
        }
        frame.push_back(ms);
    }
    std::vector<double> device;
    for (int i = 0; i < kSwitches; ++i) {
        double ms = 0;
        if (!bench.PlayChannel(i % 2 ? *list : *list->next, ms)) {
            std::fprintf(stderr, "device layer switch %d did not complete\n", i + 1);
            return false;
        }
        device.push_back(ms);
    }
    figures.frame = FiguresOf(frame);
    figures.device = FiguresOf(device);
    return true;
}

void PrintRow(const char* label, const PairFigures& f) {
    std::printf("%-10s %10.0f %8.0f %10.0f %8.0f %10.0f %8.0f\n", label, f.frame.median, f.frame.worst,
                f.device.median, f.device.worst, f.frame.median - f.device.median, f.frame.worst - f.device.worst);
}

int Run() {
    ReceiverSetup receivers;
    ZapBench bench;
    if (!bench.Ready()) {
        std::fprintf(stderr, "the frame found no simulated receiver: are the stand-ins registered?\n");
        return 1;
    }
    const std::vector<ChannelRecord> records = lumarq::test::ChannelRecordsOfDescription(kDescription);
    if (records.size() != 3) {
        std::fprintf(stderr, "the description gives %u services, not 3\n", static_cast<unsigned>(records.size()));
        return 1;
    }
    PairFigures same;
    PairFigures other;
    ChannelRecord home = records[0];
    home.channelNumber = 1;
    bench.Frame().SetFavoriteList(ListOf(records[0], records[1]));
    if (!bench.Start(home)) {
        std::fprintf(stderr, "%s does not play\n", home.service1.programName);
        return 1;
    }
    if (!MeasurePair(bench, records[0], records[1], same) || !MeasurePair(bench, records[0], records[2], other)) {
        std::fprintf(stderr, "a switch did not complete within %.0f s\n", kGiveUpMs / 1000);
        return 1;
    }
    std::printf("Channel Up through the frame (to WM_PLAYCALL_COMPLETE at the frame) beside the device layer's\n");
    std::printf("PlayChannel to WM_PLAYCALL_COMPLETE, simulated terrestrial receiver, %d switches each\n", kSwitches);
    std::printf("tuner lock delay (\"LockDelayMs\"): %u ms\n", static_cast<unsigned>(receivers.LockDelayMs()));
    std::printf("%-10s %19s %19s %19s\n", "", "frame, ms", "device layer, ms", "frame adds, ms");
    std::printf("%-10s %10s %8s %10s %8s %10s %8s\n", "", "median", "worst", "median", "worst", "median", "worst");
    PrintRow("same mux", same);
    PrintRow("other mux", other);
    return 0;
}

}  // namespace

int main() {
    if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)))
        return 1;
    const int result = Run();
    CoUninitialize();
    return result;
}
