// The device-event monitor: a worker that every interval posts a round to
// the window thread, which polls the current device and shows the signal
// figures, the CAM mark and the module's CI menu. The worker touches no
// window and no device and blocks on nothing but its stop event, so a stop
// request ends it.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>

// Set once, waited on with a limit.
class StopEvent {
public:
    void Set();
    bool IsSet();
    // True when set before the interval passed.
    bool WaitFor(std::chrono::milliseconds interval);

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_set = false;
};

// What a monitor round reads. The device manager is the window thread's,
// so the frame reads on that thread when the round's message arrives.
class DeviceMonitorHost {
public:
    virtual ~DeviceMonitorHost() = default;
    // The monitor-enabled flag and the frame's polling flag are both set.
    virtual bool IsPollingOn() = 0;
    // Of the current device.
    virtual int PlayState() = 0;
    virtual int GraphMode() = 0;
    // The current device's kind carries a CI slot.
    virtual bool IsCiDevice() = 0;
    // The active slot's CI module and menu states; false when not read.
    virtual bool ReadCiStatus(int& moduleState, int& menuState) = 0;
};

// What a round asks of the window.
enum MonitorRequest : unsigned {
    kReadSignal = 1,    // the periodic signal update
    kShowCamMark = 2,   // a CI module is present
    kClearCamMark = 4,  // no module
    kEndCiSheet = 8,    // the module closed its menu
};

// One round's decision from the polled facts: MonitorRequest bits, and
// whether the module's menu is to be shown.
struct MonitorRound {
    unsigned requests = 0;
    bool showCiMenu = false;
};
MonitorRound DecideMonitorRound(DeviceMonitorHost& host);

// The monitor's thread: every interval it posts a round to the window
// thread, one at most waiting there.
class DeviceMonitor {
public:
    static constexpr std::chrono::milliseconds kInterval{2000};
    // Posts the round's message; false when the post failed (tried again
    // next interval).
    using PostRound = std::function<bool()>;

    explicit DeviceMonitor(std::chrono::milliseconds interval = kInterval) : m_interval(interval) {}

    // The body of the monitor thread: a round, then the interval, until
    // asked to stop.
    void Run(const PostRound& postRound);
    void RequestStop() { m_stop.Set(); }

    // For the window thread, as it takes a round: the next round may post.
    void NoteRoundTaken() { m_roundPosted.store(false); }

private:
    const std::chrono::milliseconds m_interval;
    StopEvent m_stop;
    std::atomic<bool> m_roundPosted{false};
};
