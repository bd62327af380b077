// Channel switching on the simulated satellite receiver: the time from the
// play command (CDeviceManager::PlayChannel) to the first picture of the new
// service in VMR9's image (its colour, read while the graph runs) and to
// WM_PLAYCALL_COMPLETE, within a multiplex and across two, beside the lock
// delay the simulated tuners are configured with. Needs the filters and
// stand-ins registered in the Wine prefix and a display (Xvfb will do).
#include <windows.h>
#include <objbase.h>

#include <cstdio>
#include <string>
#include <vector>

#include "bench/BenchTiming.h"
#include "device/DeviceGraph.h"
#include "device/DeviceManager.h"
#include "device/PlayDeviceChoice.h"
#include "lumarq/WindowMessages.h"
#include "sim/broadcast/BroadcastParser.h"
#include "sim/receivers/ReceiverConfig.h"
#include "testsupport/BroadcastChannels.h"
#include "testsupport/ShownPicture.h"

namespace {

using bench::Figures;
using bench::FiguresOf;
using bench::MsSince;
using bench::ProgramName;

constexpr int kSwitches = 10;
constexpr int kVideoWindows = 5;
constexpr int kSatellite = 1;
// A switch that shows nothing by then has failed.
constexpr double kGiveUpMs = 60000;

constexpr LPARAM kVideoWindowTakeOver = 0;

CDeviceManager* g_manager = nullptr;
LONG g_completions = 0;
LONG g_warnings = 0;

// As the viewer's main window: a busy device about to be taken over for
// another program is stopped first.
LRESULT CALLBACK MainProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_PLAYCALL_COMPLETE)
        ++g_completions;
    if (message == WM_APP_PLAY_WARNING)
        ++g_warnings;
    if (message == WM_APP_VIDEO_WINDOW_EVENT && lParam == kVideoWindowTakeOver && g_manager)
        g_manager->StopDevice(static_cast<int>(wParam));
    return DefWindowProcW(window, message, wParam, lParam);
}

std::string ReadFile(const std::wstring& path) {
    std::string text;
    if (FILE* file = _wfopen(path.c_str(), L"rb")) {
        char buffer[4096];
        std::size_t got = 0;
        while ((got = std::fread(buffer, 1, sizeof(buffer), file)) > 0)
            text.append(buffer, got);
        std::fclose(file);
    }
    return text;
}

struct Timing {
    double pictureMs = 0;
    double completeMs = 0;
};

uint32_t ColourOf(const ChannelRecord& record) {
    return lumarq::test::ServiceRgb(static_cast<uint16_t>(record.service2.serviceId));
}

// Polls VMR9's image for the service's colour until it shows or the poll
// is stopped.
struct PicturePoll {
    IBaseFilter* vmr9 = nullptr;
    uint32_t colour = 0;
    LARGE_INTEGER start = {};
    HANDLE stop = nullptr;
    double pictureMs = -1;

    static DWORD WINAPI Run(void* param) {
        auto* poll = static_cast<PicturePoll*>(param);
        if (FAILED(CoInitializeEx(nullptr, COINIT_MULTITHREADED)))
            return 1;
        do {
            uint32_t pixel = 0;
            if (lumarq::test::ShownPixel(poll->vmr9, pixel) && pixel == poll->colour) {
                poll->pictureMs = MsSince(poll->start);
                break;
            }
        } while (WaitForSingleObject(poll->stop, 1) == WAIT_TIMEOUT);
        CoUninitialize();
        return 0;
    }
};

// The main window with its video windows and a device manager on the
// simulated receivers, all on this thread, which pumps while it waits (the
// renderers' windows belong to it).
class SwitchBench {
public:
    SwitchBench() {
        WNDCLASSW windowClass = {};
        windowClass.lpfnWndProc = MainProc;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.lpszClassName = L"ChannelSwitchBench";
        RegisterClassW(&windowClass);
        m_main = CreateWindowW(L"ChannelSwitchBench", L"channel switch", WS_OVERLAPPEDWINDOW, 0, 0, 800, 640,
                               nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
        for (HWND& video : m_videos) {
            video = CreateWindowW(L"STATIC", L"", WS_CHILD | WS_VISIBLE, 0, 0, 720, 576, m_main, nullptr,
                                  GetModuleHandleW(nullptr), nullptr);
        }
        ShowWindow(m_main, SW_SHOW);
        g_manager = &m_manager;
        m_manager.SetWindows(m_main, m_videos, kVideoWindows);
        m_ready = m_manager.Initshow() == 1;
    }
    ~SwitchBench() {
        g_manager = nullptr;
        m_manager.CloseDevices();
        DestroyWindow(m_main);
    }

    bool Ready() const { return m_ready; }
    CDeviceManager& Manager() { return m_manager; }

    // Plays the record on its slot and times it; false when the play fails
    // or shows nothing within the limit. The picture is polled from another
    // thread: while the play thread connects VMR9, VMR9 holds its filter
    // lock and sends to its window, which belongs to this thread, so this
    // thread must keep pumping instead of waiting for that lock. The poll
    // runs only between the play command and the picture, while nothing
    // disconnects VMR9.
    bool Switch(const ChannelRecord& record, Timing& timing) {
        const LONG completions = g_completions;
        const LONG warnings = g_warnings;
        PicturePoll poll;
        poll.colour = ColourOf(record);
        QueryPerformanceCounter(&poll.start);
        ChannelRecord request = record;
        if (m_manager.PlayChannel(&request) != 1)
            return false;
        poll.vmr9 = Vmr9(record);
        poll.stop = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        HANDLE poller = poll.stop ? CreateThread(nullptr, 0, &PicturePoll::Run, &poll, 0, nullptr) : nullptr;
        if (!poller) {
            if (poll.stop)
                CloseHandle(poll.stop);
            return false;
        }
        bool completed = false;
        bool failed = false;
        while (!failed && (!completed || WaitForSingleObject(poller, 0) == WAIT_TIMEOUT)) {
            MSG msg;
            while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
                TranslateMessage(&msg);
                DispatchMessageW(&msg);
            }
            if (!completed && g_completions != completions) {
                timing.completeMs = MsSince(poll.start);
                completed = true;
                failed = g_warnings != warnings;
            }
            failed = failed || MsSince(poll.start) > kGiveUpMs;
            if (!failed)
                MsgWaitForMultipleObjects(1, &poller, FALSE, 1, QS_ALLINPUT);
        }
        SetEvent(poll.stop);
        while (MsgWaitForMultipleObjects(1, &poller, FALSE, INFINITE, QS_ALLINPUT) != WAIT_OBJECT_0) {
            MSG msg;
            while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
                DispatchMessageW(&msg);
        }
        CloseHandle(poller);
        CloseHandle(poll.stop);
        timing.pictureMs = poll.pictureMs;
        return !failed && poll.pictureMs >= 0;
    }

    IBaseFilter* Vmr9(const ChannelRecord& record) {
        CDeviceGraph* graph = m_manager.GetGraph(static_cast<int>(record.deviceSlot));
        return graph ? graph->GetVmr9Renderer() : nullptr;
    }

private:
    HWND m_main = nullptr;
    HWND m_videos[kVideoWindows] = {};
    CDeviceManager m_manager;
    bool m_ready = false;
};

bool IsPlainTv(const ChannelRecord& record) {
    return record.sourceType == kSatellite && record.service2.streamKind >= 1 && !record.service2.conditionalAccess;
}

bool SameMux(const ChannelRecord& a, const ChannelRecord& b) {
    return a.tuning.frequency == b.tuning.frequency && a.tuning.modulation == b.tuning.modulation;
}

// Switches back and forth between home and away, timing each switch.
bool MeasurePair(SwitchBench& bench, const ChannelRecord& home, const ChannelRecord& away, const char* label) {
    std::vector<double> pictures;
    std::vector<double> completions;
    for (int i = 0; i < kSwitches; ++i) {
        const ChannelRecord& target = i % 2 ? home : away;
        Timing timing;
        if (!bench.Switch(target, timing)) {
            std::printf("%-10s switch %d to %s failed\n", label, i + 1, target.service1.programName);
            return false;
        }
        pictures.push_back(timing.pictureMs);
        completions.push_back(timing.completeMs);
    }
    const Figures picture = FiguresOf(pictures);
    const Figures complete = FiguresOf(completions);
    std::printf("%-10s %-22s %10.0f %10.0f %12.0f %10.0f\n", label,
                (std::string(home.service1.programName) + " <-> " + away.service1.programName).c_str(),
                picture.median, picture.worst, complete.median, complete.worst);
    return true;
}

int Run(const sim::ReceiverConfig& config, const sim::Broadcast& broadcast) {
    SwitchBench bench;
    int slot = -1;
    for (int dev = 0; bench.Ready() && dev < bench.Manager().GetDeviceCount() && slot < 0; ++dev) {
        if (KindServesSourceType(bench.Manager().GetDeviceKind(dev), kSatellite))
            slot = dev;
    }
    if (slot < 0) {
        std::fprintf(stderr, "no simulated satellite receiver: are the stand-ins registered?\n");
        return 1;
    }
    const std::vector<ChannelRecord> records = lumarq::test::ChannelRecordsOf(broadcast, static_cast<uint32_t>(slot));
    const ChannelRecord* home = nullptr;
    const ChannelRecord* sameMux = nullptr;
    const ChannelRecord* otherMux = nullptr;
    for (const ChannelRecord& record : records) {
        if (!IsPlainTv(record))
            continue;
        if (!home)
            home = &record;
        else if (!sameMux && SameMux(*home, record))
            sameMux = &record;
        else if (!otherMux && !SameMux(*home, record))
            otherMux = &record;
    }
    if (!home || !sameMux || !otherMux || ColourOf(*home) == ColourOf(*sameMux) ||
        ColourOf(*home) == ColourOf(*otherMux)) {
        std::fprintf(stderr, "the description needs three satellite TV services of distinct colours on two muxes\n");
        return 1;
    }
    Timing warmUp;
    const bool played = bench.Switch(*home, warmUp);
    if (!played) {
        std::fprintf(stderr,
                     "%s shows no picture in VMR9 (Wine's Direct3D needs the 32-bit GL library, libgl1:i386)\n",
                     home->service1.programName);
        return 1;
    }
    std::printf("Channel switch on the simulated satellite receiver (slot %d), %d switches each;\n", slot,
                kSwitches);
    std::printf("first picture = the new service's colour in VMR9's image, polled while the graph runs\n");
    std::printf("tuner lock delay (\"LockDelayMs\"): %u ms\n", static_cast<unsigned>(config.lockDelayMs));
    std::printf("%-10s %-22s %21s %23s\n", "", "", "to picture, ms", "to play complete, ms");
    std::printf("%-10s %-22s %10s %10s %12s %10s\n", "", "", "median", "worst", "median", "worst");
    const bool same = MeasurePair(bench, *home, *sameMux, "same mux");
    const bool other = MeasurePair(bench, *home, *otherMux, "other mux");
    bench.Manager().StopDevice(slot);
    return same && other ? 0 : 1;
}

}  // namespace

int main() {
    if (FAILED(CoInitializeEx(nullptr, COINIT_MULTITHREADED)))
        return 1;
    // What the stand-ins read for this program: its own entry, else the
    // common one, else the description installed beside them.
    const sim::ReceiverConfig config = sim::ReadReceiverConfig(HKEY_LOCAL_MACHINE, sim::kReceiverConfigKey,
                                                               ProgramName(), L"" SIM_DEFAULT_BROADCAST_PATH);
    const sim::ParseResult parsed = sim::ParseBroadcast(ReadFile(config.broadcastFile));
    int result = 1;
    if (parsed.Ok())
        result = Run(config, parsed.broadcast);
    else
        std::fprintf(stderr, "cannot read the broadcast description %ls\n", config.broadcastFile.c_str());
    CoUninitialize();
    return result;
}
