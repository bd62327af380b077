#include "app/DeviceMonitor.h"

namespace {

constexpr int kStateNotSetUp = 0;
constexpr int kStateStopped = 2;
constexpr int kStateRemoved = 12;

bool IsModulePresent(int moduleState) { return moduleState == 1 || moduleState == 2 || moduleState == 12; }
bool IsLiveGraphMode(int mode) { return mode == 1 || mode == 2; }
bool IsMenuOffered(int menuState) { return menuState == 3 || menuState == 4; }
bool IsMenuClosed(int menuState) { return menuState == 5 || menuState == 6; }

}  // namespace

void StopEvent::Set() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_set = true;
    }
    m_changed.notify_all();
}

bool StopEvent::IsSet() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_set;
}

bool StopEvent::WaitFor(std::chrono::milliseconds interval) {
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_changed.wait_for(lock, interval, [this] { return m_set; });
}

MonitorRound DecideMonitorRound(DeviceMonitorHost& host) {
    MonitorRound round;
    if (!host.IsPollingOn()) {
        return round;
    }
    const int state = host.PlayState();
    if (state == kStateNotSetUp || state == kStateRemoved) {
        return round;
    }
    if (state != kStateStopped) {
        round.requests |= kReadSignal;
    }
    if (!host.IsCiDevice()) {
        return round;
    }
    int moduleState = 0;
    int menuState = 0;
    if (!host.ReadCiStatus(moduleState, menuState) || !IsModulePresent(moduleState)) {
        round.requests |= kClearCamMark;
        return round;
    }
    round.requests |= kShowCamMark;
    if (IsLiveGraphMode(host.GraphMode())) {
        if (IsMenuOffered(menuState)) {
            round.showCiMenu = true;
        } else if (IsMenuClosed(menuState)) {
            round.requests |= kEndCiSheet;
        }
    }
    return round;
}

DeviceMonitor::DeviceMonitor(unsigned signalMessage, unsigned ciMenuMessage, std::chrono::milliseconds interval)
    : m_signalMessage(signalMessage), m_ciMenuMessage(ciMenuMessage), m_interval(interval) {}

void DeviceMonitor::Run(DeviceMonitorHost& host) {
    while (!m_stop.IsSet()) {
        RunRound(host);
        if (m_stop.WaitFor(m_interval)) {
            break;
        }
    }
}

void DeviceMonitor::RunRound(DeviceMonitorHost& host) {
    const MonitorRound round = DecideMonitorRound(host);
    if (round.requests != 0) {
        // The newest CAM mark wins over one still waiting.
        const unsigned camMarks = kShowCamMark | kClearCamMark;
        unsigned old = m_requests.load();
        unsigned merged;
        do {
            merged = (round.requests & camMarks) != 0 ? (old & ~camMarks) | round.requests : old | round.requests;
        } while (!m_requests.compare_exchange_weak(old, merged));
        if (!m_signalPosted.exchange(true) && !host.Post(m_signalMessage)) {
            m_signalPosted.store(false);
        }
    }
    if (round.showCiMenu && !m_ciMenuPosted.exchange(true) && !host.Post(m_ciMenuMessage)) {
        m_ciMenuPosted.store(false);
    }
}

unsigned DeviceMonitor::TakeRequests() {
    // Cleared before the take: a request made meanwhile posts again.
    m_signalPosted.store(false);
    return m_requests.exchange(0);
}
