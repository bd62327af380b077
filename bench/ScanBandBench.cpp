// A range scan of UHF channels 21 to 69 (474-858 MHz in 8 MHz steps) on the
// simulated DVB-T receiver, whose broadcast carries eight multiplexes. Prints
// every service found (frequency, id, PIDs, name), then the scan's time beside
// the sum of the waits a scan cannot avoid: for an empty channel the lock
// poll (20 x 25 ms) and the wait after a failed lock (200 ms); for a
// multiplex the tuner's lock delay, one repetition of the service table that
// the program query waits for and the waits around the query (400 ms). Aim:
// a ratio of 1.1 or less. Needs the filters and stand-ins registered in the
// Wine prefix.
#include <windows.h>
#include <objbase.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "bench/BenchTiming.h"
#include "device/DeviceGraph.h"
#include "device/DeviceManager.h"
#include "lumarq/TransponderRecord.h"
#include "lumarq/WindowMessages.h"
#include "sim/broadcast/TransportStreamGenerator.h"
#include "sim/receivers/ReceiverConfig.h"

namespace {

using bench::MsSince;
using bench::ProgramName;

constexpr int kFirstChannelKhz = 474000;  // UHF 21
constexpr int kLastChannelKhz = 858000;   // UHF 69
constexpr int kBandwidthMhz = 8;
constexpr DWORD kLockDelayMs = 150;
constexpr int kVideoWindows = 5;
// 500 ms of lock polls and 200 ms after the failed lock: 700 ms for each empty channel.
constexpr double kEmptyChannelWaitMs = 20 * 25 + 200;
constexpr double kQueryWaitsMs = 400;
constexpr double kAim = 1.1;

// Spaced 48 MHz, six channels of 8 MHz, so each one falls on a step of the scan: 474 MHz is
// channel 21, 522 MHz channel 27, 810 MHz channel 63.
const int kMuxChannelsKhz[] = {474000, 522000, 570000, 618000, 666000, 714000, 762000, 810000};

// Both counters are changed in MainProc, which runs on the thread that pumps messages in Run, so
// they need no lock.
int g_found = 0;
int g_finished = 0;

// WM_APP_SCAN_PROGRAMS carries the head of a linked list in wParam, and the list belongs to the
// receiver of the message: each record is printed, counted and deleted here. A null head is an
// empty list.
LRESULT CALLBACK MainProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_APP_SCAN_PROGRAMS) {
        for (auto* record = reinterpret_cast<ChannelRecord*>(wParam); record;) {
            std::printf("  %6d kHz  id %5d  video 0x%04x audio 0x%04x pcr 0x%04x  %s\n", record->tuning.frequency,
                        record->service2.serviceId, record->service1.videoPid, record->service2.audioPid,
                        record->service2.pcrPid, record->service1.programName);
            ++g_found;
            // The link is read before the record that holds it is deleted.
            ChannelRecord* next = record->next;
            delete record;
            record = next;
        }
    } else if (message == WM_APP_SCAN_FINISHED) {
        ++g_finished;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

// Builds the broadcast text: eight multiplexes with three services each, 24 in all. Ids are tsid *
// 10 + service, so the last service of the third multiplex is 32, with PMT 0x120, video 0x121 and
// audio 0x122. PIDs repeat from one multiplex to the next, which is fine because a PID counts only
// within its own transport stream.
std::string Description() {
    std::string text = "network id=3 name=\"Terra\"\n";
    int tsid = 1;
    for (int frequency : kMuxChannelsKhz) {
        text += "mux family=terrestrial frequency=" + std::to_string(frequency) +
                " bandwidth=8 modulation=qam64 network=3 tsid=" + std::to_string(tsid) + "\n";
        for (int service = 0; service < 3; ++service) {
            const int id = tsid * 10 + service;
            const int pmt = 0x100 + service * 0x10;
            char line[160];
            std::snprintf(line, sizeof(line), "service id=%d name=\"Bench %d\" pmt=0x%x video=0x%x audio=0x%x\n", id,
                          id, pmt, pmt + 1, pmt + 2);
            text += line;
        }
        ++tsid;
    }
    return text;
}

std::wstring ProgramKey() { return sim::ProgramConfigKey(sim::kReceiverConfigKey, ProgramName()); }

// Returns 0 only when all 24 services were found; the ratio is printed but does not change the
// result.
int Run() {
    WNDCLASSW windowClass = {};
    windowClass.lpfnWndProc = MainProc;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = L"ScanBandBench";
    RegisterClassW(&windowClass);
    // A message-only window: it is never shown and exists to receive the scan's messages.
    HWND main = CreateWindowW(L"ScanBandBench", L"scan", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                              GetModuleHandleW(nullptr), nullptr);
    CDeviceManager manager;
    manager.SetWindows(main, nullptr, kVideoWindows);
    if (manager.Initshow() != 1) {
        std::printf("no receiver could be set up\n");
        return 1;
    }
    const int device = manager.PickScanDevice(CDeviceGraph::kScanTerrestrialRange);
    manager.ChooseDevice(0, device);
    manager.SetScanType(CDeviceGraph::kScanTerrestrialRange);
    ScanParamBlock block = {};
    // Frequencies are in kHz, while the bandwidth goes into `rate` in MHz.
    block.frequency = kFirstChannelKhz;
    block.rate = kBandwidthMhz;
    TransponderRecord end = {};
    end.frequency = kLastChannelKhz;
    if (!manager.StartScan(&block, &end)) {
        std::printf("the scan did not start\n");
        manager.CloseDevices();
        return 1;
    }
    std::printf("UHF 21-69 on device %d, %d multiplexes:\n", device,
                static_cast<int>(sizeof(kMuxChannelsKhz) / sizeof(kMuxChannelsKhz[0])));
    // The clock starts just before the scan event is set, so setting up the receiver is not part
    // of the scan time.
    LARGE_INTEGER start;
    QueryPerformanceCounter(&start);
    SetEvent(manager.GetScanEvent());
    while (g_finished == 0) {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageW(&msg);
        // Checked again because a message dispatched just above may have ended the scan. Otherwise
        // the wait ends with new input or after 10 ms.
        if (g_finished == 0)
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
    const double scanMs = MsSince(start);
    const int steps = manager.SetScanPosition(nullptr);
    manager.CloseDevices();
    DestroyWindow(main);

    const int muxes = static_cast<int>(sizeof(kMuxChannelsKhz) / sizeof(kMuxChannelsKhz[0]));
    const double muxWaitMs = kLockDelayMs + sim::kSdtIntervalMs + kQueryWaitsMs;
    // With 49 steps, 41 are empty and add 41 * 700 = 28700 ms; the eight multiplexes add their own
    // wait on top.
    const double waitsMs = (steps - muxes) * kEmptyChannelWaitMs + muxes * muxWaitMs;
    std::printf("%-28s %10s %10s\n", "", "scan", "waits");
    const std::string label = std::to_string(steps) + " channels, " + std::to_string(muxes) + " multiplexes";
    std::printf("%-28s %10.0f %10.0f ms\n", label.c_str(), scanMs, waitsMs);
    std::printf("steps %d, services found %d, ratio %.2f (aim <= %.1f)\n", steps, g_found, scanMs / waitsMs, kAim);
    return g_found == muxes * 3 ? 0 : 1;
}

}  // namespace

int main() {
    const std::string file = "scan_band_bench.broadcast";
    // The temporary stream closes at the end of this statement, so the file is complete before Run
    // starts.
    std::ofstream(file, std::ios::binary) << Description();
    WCHAR full[MAX_PATH];
    const std::wstring wideName(file.begin(), file.end());
    // The registry gets an absolute path, which holds whatever the current folder of its reader
    // is.
    GetFullPathNameW(wideName.c_str(), MAX_PATH, full, nullptr);
    const std::wstring key = ProgramKey();
    const DWORD lockDelay = kLockDelayMs;
    // The size of a REG_SZ value is in bytes and includes the terminating zero.
    RegSetKeyValueW(HKEY_LOCAL_MACHINE, key.c_str(), sim::kBroadcastFileValue, REG_SZ, full,
                    static_cast<DWORD>((wcslen(full) + 1) * sizeof(WCHAR)));
    RegSetKeyValueW(HKEY_LOCAL_MACHINE, key.c_str(), sim::kLockDelayValue, REG_DWORD, &lockDelay, sizeof(lockDelay));
    // The broadcast file and both registry values are in place before Run sets up the receiver.
    const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    const int result = Run();
    // Only a successful CoInitializeEx is balanced; S_FALSE counts as success too.
    if (SUCCEEDED(com))
        CoUninitialize();
    // Removes the program's key with both values, so no setting carries over to the next run.
    RegDeleteTreeW(HKEY_LOCAL_MACHINE, key.c_str());
    DeleteFileA(file.c_str());
    return result;
}
