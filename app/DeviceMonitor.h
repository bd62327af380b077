// The device-event monitor: a worker that polls the current device every
// interval and asks the window thread, by posted messages only, to show the
// signal figures, the CAM mark and the module's CI menu. It touches no
// window and blocks on nothing but its stop event, so a stop request ends it.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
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

// What the monitor reads and posts. The reads run on the monitor's thread.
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
    // Posts a message with wParam 0 and lParam 0 to the frame; false when
    // the post failed.
    virtual bool Post(unsigned message) = 0;
};

// The monitor's requests to the window thread, gathered until it takes them.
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

class DeviceMonitor {
public:
    static constexpr std::chrono::milliseconds kInterval{2000};

    // signalMessage carries the requests (lParam 0); ciMenuMessage asks for
    // the module's menu.
    DeviceMonitor(unsigned signalMessage, unsigned ciMenuMessage, std::chrono::milliseconds interval = kInterval);

    // The body of the monitor thread: a round, then the interval, until
    // asked to stop.
    void Run(DeviceMonitorHost& host);
    void RequestStop() { m_stop.Set(); }

    // For the window thread, on the signal message: the requests gathered
    // since the last take. The next request posts a new message.
    unsigned TakeRequests();
    // For the window thread, on the menu message: a new request may post.
    void NoteCiMenuHandled() { m_ciMenuPosted.store(false); }

private:
    void RunRound(DeviceMonitorHost& host);

    const unsigned m_signalMessage;
    const unsigned m_ciMenuMessage;
    const std::chrono::milliseconds m_interval;
    StopEvent m_stop;
    std::atomic<unsigned> m_requests{0};
    // One message of each kind is pending at most.
    std::atomic<bool> m_signalPosted{false};
    std::atomic<bool> m_ciMenuPosted{false};
};
