// The device-event monitor: one round's decision from the polled facts, and
// the worker's posting (one round waiting at most, a failed post tried
// again) and its end when asked to stop.
#include "app/DeviceMonitor.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>

namespace {

// Bounds the waits on the worker so that a hang becomes a failed check; a passing test goes on as
// soon as its condition holds.
constexpr auto kHangLimit = std::chrono::seconds(60);

// The defaults describe a device being polled in state 1 that is no CI device, so a builder sets
// only what its row changes.
struct Facts {
    bool pollingOn = true;
    int state = 1;
    int graphMode = 1;
    bool ciDevice = false;
    bool ciRead = true;
    int moduleState = 0;
    int menuState = 0;
};

// Answers with the facts.
class FakeFrame : public DeviceMonitorHost {
public:
    explicit FakeFrame(Facts facts) : m_facts(facts) {}

    bool IsPollingOn() override { return m_facts.pollingOn; }
    int PlayState() override { return m_facts.state; }
    int GraphMode() override { return m_facts.graphMode; }
    bool IsCiDevice() override { return m_facts.ciDevice; }
    // Fills in both states even when it reports failure, so a caller that overlooks the result
    // would act on them and fail the row whose status is not read.
    bool ReadCiStatus(int& moduleState, int& menuState) override {
        ++ciReads;
        moduleState = m_facts.moduleState;
        menuState = m_facts.menuState;
        return m_facts.ciRead;
    }

    int ciReads = 0;

private:
    Facts m_facts;
};

// The window's side of the rounds: counts the posts, can refuse some.
class FakeWindow {
public:
    // Called on the monitor's thread while the test reads the counters from its own, hence the
    // lock. A refused post counts as an attempt but not as a post.
    bool Post() {
        std::lock_guard<std::mutex> lock(m_mutex);
        ++m_attempts;
        const bool refused = m_refusals > 0;
        if (refused) {
            --m_refusals;
        } else {
            ++m_posts;
        }
        m_changed.notify_all();
        return !refused;
    }
    // Replaces the number of refusals still due; it does not add to it.
    void RefuseNextPosts(int count) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_refusals = count;
    }
    // Waits until the attempts and posts reach the figures (hang limit).
    bool WaitFor(int attempts, int posts) {
        // The figures are lower bounds, so a worker that has already gone past them still
        // satisfies the wait. On a timeout the result is whether they hold at that moment.
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, kHangLimit, [&] { return m_attempts >= attempts && m_posts >= posts; });
    }
    int Attempts() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_attempts;
    }
    int Posts() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_posts;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_attempts = 0;
    int m_posts = 0;
    int m_refusals = 0;
};

// readsCi states whether the CI status may be asked for at all; the rows expect it only for a CI
// device with polling on.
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

// Module state 1 and menu state 3 would show the mark and offer the menu if they were believed;
// the failed read must clear the mark instead.
Facts Unread() {
    Facts facts = Ci(1, 3);
    facts.ciRead = false;
    return facts;
}

// States 1 and 4 ask for the signal, state 2 does not. For a CI device, module state 0 clears the
// mark and the others used here show it. Menu states 3 and 4 offer the menu and 5 and 6 end the
// sheet, but only in graph modes 1 and 2: the same menu states in modes 5 and 7 leave just the
// signal and the mark.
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
        EXPECT_EQ(frame.ciReads > 0, c.readsCi);
    }
}

// Runs the monitor on a thread of its own; the stop asks it and waits.
class RunningMonitor {
public:
    // The thread keeps references to this object and to the window, so the window must outlive the
    // monitor; the tests declare it first for that reason.
    RunningMonitor(FakeWindow& window, std::chrono::milliseconds interval)
        : m_monitor(interval),
          m_done(std::async(std::launch::async, [this, &window] { m_monitor.Run([&window] { return window.Post(); }); })) {}
    // Also covers a test that leaves early through a failed ASSERT: without the request the thread
    // would go on, and destroying m_done would wait for it.
    ~RunningMonitor() { Stop(); }

    DeviceMonitor& Monitor() { return m_monitor; }
    // True when the thread ended by being asked.
    bool Stop() {
        // Asking twice happens whenever a test calls Stop and the destructor follows. Waiting,
        // unlike get, leaves the future usable for the second call.
        m_monitor.RequestStop();
        return m_done.wait_for(kHangLimit) == std::future_status::ready;
    }

private:
    DeviceMonitor m_monitor;
    // Must stay below m_monitor: it is then started after the monitor is built and destroyed
    // before it, and the destructor of a future from std::async waits for its thread.
    std::future<void> m_done;
};

constexpr auto kShortInterval = std::chrono::milliseconds(1);

TEST(DeviceMonitor, OneRoundWaitsAtMostUntilTaken) {
    FakeWindow window;
    RunningMonitor running(window, kShortInterval);
    ASSERT_TRUE(window.WaitFor(1, 1));
    // Frees the place of the first round, which allows exactly one more post.
    running.Monitor().NoteRoundTaken();
    ASSERT_TRUE(window.WaitFor(2, 2));
    // The thread has to end before the attempts are read, or a later round could still change the
    // count.
    ASSERT_TRUE(running.Stop());
    // Rounds went on meanwhile; none posted while one was waiting.
    EXPECT_EQ(window.Attempts(), 2);
}

TEST(DeviceMonitor, FailedPostIsTriedAgain) {
    FakeWindow window;
    // Two refusals and one success make three attempts and one post, the figures waited for below.
    window.RefuseNextPosts(2);
    RunningMonitor running(window, kShortInterval);
    ASSERT_TRUE(window.WaitFor(3, 1));
    ASSERT_TRUE(running.Stop());
    EXPECT_EQ(window.Posts(), 1);
}

TEST(DeviceMonitor, EndsWhenAskedDuringTheInterval) {
    FakeWindow window;
    // Uses the monitor's own interval instead of the short one, so the stop has to cut a wait
    // short.
    RunningMonitor running(window, DeviceMonitor::kInterval);
    ASSERT_TRUE(window.WaitFor(1, 1));
    EXPECT_TRUE(running.Stop());
    EXPECT_EQ(window.Attempts(), 1);
}

TEST(DeviceMonitor, StopAskedBeforeTheRunPostsNothing) {
    DeviceMonitor monitor;
    monitor.RequestStop();
    FakeWindow window;
    // Runs on the test's own thread and returns only because the earlier request is remembered; no
    // hang limit applies here.
    monitor.Run([&window] { return window.Post(); });
    EXPECT_EQ(window.Attempts(), 0);
}

}  // namespace
