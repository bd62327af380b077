// The device-event monitor: one round's decision from the polled facts, and
// the worker's posting (one message of each kind pending, a failed post
// tried again) and its end when asked to stop.
#include "app/DeviceMonitor.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <thread>

namespace {

constexpr auto kHangLimit = std::chrono::seconds(60);
constexpr unsigned kSignalMessage = 0x6BE;
constexpr unsigned kCiMenuMessage = 0x101E;

struct Facts {
    bool pollingOn = true;
    int state = 1;
    int graphMode = 1;
    bool ciDevice = false;
    bool ciRead = true;
    int moduleState = 0;
    int menuState = 0;
};

// Answers with the facts; counts the posts, and can refuse them.
class FakeFrame : public DeviceMonitorHost {
public:
    explicit FakeFrame(Facts facts) : m_facts(facts) {}

    bool IsPollingOn() override { return Now().pollingOn; }
    int PlayState() override { return Now().state; }
    int GraphMode() override { return Now().graphMode; }
    bool IsCiDevice() override { return Now().ciDevice; }
    bool ReadCiStatus(int& moduleState, int& menuState) override {
        const Facts facts = Now();
        moduleState = facts.moduleState;
        menuState = facts.menuState;
        std::lock_guard<std::mutex> lock(m_mutex);
        ++m_ciReads;
        m_changed.notify_all();
        return facts.ciRead;
    }
    bool Post(unsigned message) override {
        std::lock_guard<std::mutex> lock(m_mutex);
        ++m_attempts;
        const bool refused = m_refusals > 0;
        if (refused) {
            --m_refusals;
        } else {
            ++(message == kSignalMessage ? m_signalPosts : m_ciMenuPosts);
        }
        m_changed.notify_all();
        return !refused;
    }

    void SetFacts(const Facts& facts) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_facts = facts;
    }
    int CiReads() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_ciReads;
    }
    // Waits until the CI status was read that often (hang limit).
    bool WaitForCiReads(int count) {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, kHangLimit, [&] { return m_ciReads >= count; });
    }

    void RefuseNextPosts(int count) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_refusals = count;
    }
    // Waits until the counts reach the figures (hang limit).
    bool WaitForPosts(int signalPosts, int ciMenuPosts, int attempts = 0) {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, kHangLimit, [&] {
            return m_signalPosts >= signalPosts && m_ciMenuPosts >= ciMenuPosts && m_attempts >= attempts;
        });
    }
    int SignalPosts() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_signalPosts;
    }
    int CiMenuPosts() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_ciMenuPosts;
    }
    int Attempts() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_attempts;
    }

private:
    Facts Now() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_facts;
    }

    Facts m_facts;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_signalPosts = 0;
    int m_ciMenuPosts = 0;
    int m_attempts = 0;
    int m_refusals = 0;
    int m_ciReads = 0;
};

struct RoundCase {
    const char* name;
    Facts facts;
    unsigned requests;
    bool showCiMenu;
    bool readsCi;
};

Facts Ci(int moduleState, int menuState, int graphMode = 1, int state = 1) {
    Facts facts;
    facts.ciDevice = true;
    facts.moduleState = moduleState;
    facts.menuState = menuState;
    facts.graphMode = graphMode;
    facts.state = state;
    return facts;
}

Facts Plain(bool pollingOn, int state) {
    Facts facts;
    facts.pollingOn = pollingOn;
    facts.state = state;
    return facts;
}

Facts Unread() {
    Facts facts = Ci(1, 3);
    facts.ciRead = false;
    return facts;
}

const RoundCase kRounds[] = {
    {"polling off", Plain(false, 1), 0, false, false},
    {"device not set up", Plain(true, 0), 0, false, false},
    {"device removed", Plain(true, 12), 0, false, false},
    {"playing reads the signal", Plain(true, 1), kReadSignal, false, false},
    {"recording reads the signal", Plain(true, 4), kReadSignal, false, false},
    {"stopped reads nothing", Plain(true, 2), 0, false, false},
    {"no module clears the mark", Ci(0, 3), kReadSignal | kClearCamMark, false, true},
    {"status not read clears the mark", Unread(), kReadSignal | kClearCamMark, false, true},
    {"module shows the mark", Ci(1, 0), kReadSignal | kShowCamMark, false, true},
    {"menu offered", Ci(2, 3), kReadSignal | kShowCamMark, true, true},
    {"menu offered in graph mode 2", Ci(12, 4, 2), kReadSignal | kShowCamMark, true, true},
    {"menu offered outside live modes", Ci(1, 3, 5), kReadSignal | kShowCamMark, false, true},
    {"menu closed ends the sheet", Ci(1, 5), kReadSignal | kShowCamMark | kEndCiSheet, false, true},
    {"menu closed (6)", Ci(1, 6, 2), kReadSignal | kShowCamMark | kEndCiSheet, false, true},
    {"menu closed outside live modes", Ci(1, 6, 7), kReadSignal | kShowCamMark, false, true},
    {"stopped CI device keeps the mark", Ci(1, 0, 1, 2), kShowCamMark, false, true},
};

TEST(DeviceMonitor, RoundDecisionFromThePolledFacts) {
    for (const RoundCase& c : kRounds) {
        SCOPED_TRACE(c.name);
        FakeFrame frame(c.facts);
        const MonitorRound round = DecideMonitorRound(frame);
        EXPECT_EQ(round.requests, c.requests);
        EXPECT_EQ(round.showCiMenu, c.showCiMenu);
        EXPECT_EQ(frame.CiReads() > 0, c.readsCi);
    }
}

// Runs the monitor on a thread of its own; the stop asks it and waits.
class RunningMonitor {
public:
    explicit RunningMonitor(FakeFrame& frame)
        : m_monitor(kSignalMessage, kCiMenuMessage, std::chrono::milliseconds(1)),
          m_done(std::async(std::launch::async, [this, &frame] { m_monitor.Run(frame); })) {}
    ~RunningMonitor() { Stop(); }

    DeviceMonitor& Monitor() { return m_monitor; }
    // True when the thread ended by being asked.
    bool Stop() {
        m_monitor.RequestStop();
        return m_done.wait_for(kHangLimit) == std::future_status::ready;
    }

private:
    DeviceMonitor m_monitor;
    std::future<void> m_done;
};

TEST(DeviceMonitor, OneSignalMessagePendingUntilTaken) {
    FakeFrame frame(Ci(1, 0));
    RunningMonitor running(frame);
    // Rounds go on while the message waits: they post nothing more.
    ASSERT_TRUE(frame.WaitForPosts(1, 0));
    ASSERT_TRUE(frame.WaitForCiReads(frame.CiReads() + 2));
    EXPECT_EQ(frame.Attempts(), 1);
    EXPECT_EQ(running.Monitor().TakeRequests(), unsigned(kReadSignal | kShowCamMark));
    ASSERT_TRUE(frame.WaitForPosts(2, 0));
    ASSERT_TRUE(running.Stop());
    EXPECT_EQ(frame.SignalPosts(), 2);
    EXPECT_EQ(frame.CiMenuPosts(), 0);
}

TEST(DeviceMonitor, OneCiMenuMessagePendingUntilHandled) {
    FakeFrame frame(Ci(1, 3));
    RunningMonitor running(frame);
    ASSERT_TRUE(frame.WaitForPosts(1, 1));
    running.Monitor().NoteCiMenuHandled();
    ASSERT_TRUE(frame.WaitForPosts(1, 2));
    ASSERT_TRUE(running.Stop());
    EXPECT_EQ(frame.CiMenuPosts(), 2);
}

TEST(DeviceMonitor, FailedPostIsTriedAgain) {
    FakeFrame frame(Plain(true, 1));
    frame.RefuseNextPosts(2);
    RunningMonitor running(frame);
    ASSERT_TRUE(frame.WaitForPosts(1, 0, 3));
    ASSERT_TRUE(running.Stop());
    EXPECT_EQ(running.Monitor().TakeRequests(), unsigned(kReadSignal));
}

TEST(DeviceMonitor, EndsWhenAskedAlsoWhileIdle) {
    for (const Facts& facts : {Plain(false, 1), Plain(true, 1)}) {
        FakeFrame frame(facts);
        DeviceMonitor monitor(kSignalMessage, kCiMenuMessage);  // two seconds between rounds
        auto done = std::async(std::launch::async, [&] { monitor.Run(frame); });
        monitor.RequestStop();
        EXPECT_EQ(done.wait_for(kHangLimit), std::future_status::ready);
    }
}

TEST(DeviceMonitor, TheNewestCamMarkWins) {
    FakeFrame frame(Ci(1, 0));
    RunningMonitor running(frame);
    ASSERT_TRUE(frame.WaitForPosts(1, 0));
    frame.SetFacts(Ci(0, 0));
    // Two more reads: at least one whole round saw the module gone.
    ASSERT_TRUE(frame.WaitForCiReads(frame.CiReads() + 2));
    ASSERT_TRUE(running.Stop());
    EXPECT_EQ(running.Monitor().TakeRequests(), unsigned(kReadSignal | kClearCamMark));
}

TEST(DeviceMonitor, StopAskedBeforeTheRunRunsNoRound) {
    DeviceMonitor monitor(kSignalMessage, kCiMenuMessage);
    monitor.RequestStop();
    FakeFrame frame(Ci(1, 3));
    monitor.Run(frame);
    EXPECT_EQ(frame.Attempts(), 0);
    EXPECT_EQ(frame.CiReads(), 0);
}

}  // namespace
