/*
 * Decides on each round what the window should do about signal and CI module, and runs the loop
 * that requests those rounds. Run posts a round through the callback and sleeps on StopEvent;
 * DecideMonitorRound turns the host's readings into request bits. The flag m_roundPosted joins
 * both sides: Run sets it and NoteRoundTaken clears it, so rounds do not pile up in a slow window.
 */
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
    // The predicate makes a Set from before the wait count at once, and a spurious wake-up go back
    // to waiting.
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
    // A failed read is treated like an absent module, so the mark is cleared instead of left
    // stale.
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

void DeviceMonitor::Run(const PostRound& postRound) {
    while (!m_stop.IsSet()) {
        // exchange claims the slot before posting; if a round is still waiting, postRound is not
        // called. A failed post gives the slot back, otherwise no later round could be posted.
        if (!m_roundPosted.exchange(true) && !postRound()) {
            m_roundPosted.store(false);
        }
        if (m_stop.WaitFor(m_interval)) {
            break;
        }
    }
}
