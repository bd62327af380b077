// Channel switching through the main frame on the simulated terrestrial
// receiver: the time from the frame's Channel Up command to
// WM_PLAYCALL_COMPLETE at the frame, within a multiplex and across two,
// beside the device layer's own switch (CDeviceManager::PlayChannel to
// WM_PLAYCALL_COMPLETE, as channel_switch_bench measures it) and the tuners'
// configured lock delay, all in the same run: what the frame adds on top of
// the device layer. A third peer is the device layer's switch with the pin
// reset that the frame's stop asks for before a program of other PIDs, and
// each switch is split at the messages the frame receives: where the time
// goes. Needs the filters and stand-ins registered in the Wine prefix and a
// display (Xvfb will do).
#include <windows.h>
#include <objbase.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <utility>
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

// The steps of a switch, each ending where the frame sees it.
enum Step {
    kCommand,       // the Channel Up handler returned (its OSD text)
    kStartTimer,    // the start timer (319) ticked
    kTakeOver,      // the device layer takes the device over (the frame's
                    // start and stop before it; the device layer's stop)
    kPrepared,      // WM_APP_PROGRAM_CHANGED: the device is chosen and ready
    kRendered,      // WM_APP_RENDER_COMPLETE: renderer, tuning, lock, render
    kCompleted,     // WM_PLAYCALL_COMPLETE: video attached, graph run
    kSteps
};
const char* const kStepNames[kSteps] = {"command", "timer", "stop", "prepare", "render", "run"};

LONG g_completions = 0;
WNDPROC g_frameProcedure = nullptr;
// When the current switch began, and when each of its steps ended (0: not
// yet).
LARGE_INTEGER g_switchStart = {};
std::array<double, kSteps> g_stepEnds = {};

void EndStep(Step step) {
    if (g_stepEnds[step] == 0)
        g_stepEnds[step] = MsSince(g_switchStart);
}

// The frame's own procedure, after noting the steps and counting the play
// thread's completions.
LRESULT CALLBACK CountingProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_TIMER && wParam == kTimerChannelStart)
        EndStep(kStartTimer);
    else if (message == WM_APP_VIDEO_WINDOW_EVENT && lParam == 0)
        EndStep(kTakeOver);
    else if (message == WM_APP_PROGRAM_CHANGED)
        EndStep(kPrepared);
    else if (message == WM_APP_RENDER_COMPLETE)
        EndStep(kRendered);
    if (message == WM_PLAYCALL_COMPLETE) {
        EndStep(kCompleted);
        ++g_completions;
    }
    return CallWindowProcA(g_frameProcedure, window, message, wParam, lParam);
}

void BeginSwitch() {
    g_stepEnds = {};
    QueryPerformanceCounter(&g_switchStart);
}

// How long each step of the switch took; a step the switch had not (the
// device layer has no command or timer) takes 0.
std::array<double, kSteps> StepDurations() {
    std::array<double, kSteps> durations = {};
    double before = 0;
    for (int i = 0; i < kSteps; ++i) {
        if (g_stepEnds[i] == 0)
            continue;
        durations[i] = g_stepEnds[i] - before;
        before = g_stepEnds[i];
    }
    return durations;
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
        BeginSwitch();
        SendMessageA(window_, WM_COMMAND, ID_CMD_CHANNEL_UP, 0);
        EndStep(kCommand);
        return WaitForCompletion(before, g_switchStart, ms) && WaitForPlayThread(*devices_);
    }

    // The device layer's own switch on the frame's device manager, as
    // channel_switch_bench makes it: the playing device is stopped (its pins
    // reset first when asked, as the frame's stop does before a program of
    // other PIDs), then plays the record. Done when the record plays.
    bool PlayChannel(const ChannelRecord& record, bool resetPins, double& ms) {
        const LONG before = g_completions;
        BeginSwitch();
        ChannelRecord request = record;
        if (resetPins)
            devices_->SetDecoderReset(1, kCurrentDevice);
        devices_->StopDevice(kCurrentDevice);
        if (devices_->PlayChannel(&request) != 1)
            return false;
        if (!WaitForCompletion(before, g_switchStart, ms) || !WaitForPlayThread(*devices_))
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

// The whole switches of one peer and the median of each step.
struct PeerFigures {
    Figures whole;
    std::array<double, kSteps> stepMedians = {};
};

class PeerTimes {
public:
    void Add(double ms) {
        whole_.push_back(ms);
        const std::array<double, kSteps> durations = StepDurations();
        for (int i = 0; i < kSteps; ++i)
            steps_[i].push_back(durations[i]);
    }
    PeerFigures Summary() const {
        PeerFigures figures;
        figures.whole = FiguresOf(whole_);
        for (int i = 0; i < kSteps; ++i)
            figures.stepMedians[i] = FiguresOf(steps_[i]).median;
        return figures;
    }

private:
    std::vector<double> whole_;
    std::array<std::vector<double>, kSteps> steps_;
};

struct PairFigures {
    PeerFigures frame;
    PeerFigures device;
    PeerFigures deviceReset;
};

// With home playing: switches between home and away 20 times through the
// frame, 20 times through the device layer and 20 times through the device
// layer with the pins reset, ending on home.
bool MeasurePair(ZapBench& bench, const ChannelRecord& home, const ChannelRecord& away, PairFigures& figures) {
    ChannelRecord* list = ListOf(home, away);
    bench.Frame().SetFavoriteList(list);
    PeerTimes frame;
    for (int i = 0; i < kSwitches; ++i) {
        double ms = 0;
        if (!bench.ChannelUp(ms)) {
            std::fprintf(stderr, "frame switch %d did not complete\n", i + 1);
            return false;
        }
        frame.Add(ms);
    }
    PeerTimes device[2];
    for (const bool reset : {false, true}) {
        for (int i = 0; i < kSwitches; ++i) {
            double ms = 0;
            if (!bench.PlayChannel(i % 2 ? *list : *list->next, reset, ms)) {
                std::fprintf(stderr, "device layer switch %d%s did not complete\n", i + 1,
                             reset ? " (pins reset)" : "");
                return false;
            }
            device[reset ? 1 : 0].Add(ms);
        }
    }
    figures.frame = frame.Summary();
    figures.device = device[0].Summary();
    figures.deviceReset = device[1].Summary();
    return true;
}

void PrintRow(const char* label, const PairFigures& f) {
    const Figures& frame = f.frame.whole;
    const Figures& device = f.device.whole;
    std::printf("%-10s %10.0f %8.0f %10.0f %8.0f %10.0f %8.0f\n", label, frame.median, frame.worst, device.median,
                device.worst, frame.median - device.median, frame.worst - device.worst);
}

void PrintSteps(const char* mux, const char* peer, const PeerFigures& f) {
    std::printf("%-10s %-18s %8.0f %8.0f", mux, peer, f.whole.median, f.whole.worst);
    for (double ms : f.stepMedians)
        std::printf(" %8.0f", ms);
    std::printf("\n");
}

void PrintStepTable(const PairFigures& same, const PairFigures& other) {
    std::printf("\nEach switch split where the frame sees it (medians of the steps, ms): command = the Channel Up\n");
    std::printf("handler with its OSD text; timer = to the start timer's tick; stop = the frame's start and stop, or\n");
    std::printf("the device layer's stop, to the device's take-over; prepare = to WM_APP_PROGRAM_CHANGED; render =\n");
    std::printf("renderer, tuning, lock and render, to WM_APP_RENDER_COMPLETE; run = video attached and graph run,\n");
    std::printf("to WM_PLAYCALL_COMPLETE. \"pins reset\" is the device layer's switch with the reset that the\n");
    std::printf("frame's stop makes before a program of other PIDs (a new VMR9 and a full render).\n");
    std::printf("%-10s %-18s %8s %8s", "", "", "median", "worst");
    for (const char* name : kStepNames)
        std::printf(" %8s", name);
    std::printf("\n");
    for (const auto& [mux, figures] : {std::pair<const char*, const PairFigures*>{"same mux", &same},
                                       std::pair<const char*, const PairFigures*>{"other mux", &other}}) {
        PrintSteps(mux, "frame", figures->frame);
        PrintSteps(mux, "device layer", figures->device);
        PrintSteps(mux, "device, pins reset", figures->deviceReset);
    }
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
    PrintStepTable(same, other);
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
