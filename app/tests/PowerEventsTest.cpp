// The answers to power events, on a frame whose device takes a given number
// of stops to reach the stopped state (or never does).
#include "app/PowerEvents.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

constexpr int kNever = -1;

class FakeFrame : public power::PowerEventHost {
public:
    FakeFrame(bool hasDeviceManager, int stopsNeeded)
        : m_hasDeviceManager(hasDeviceManager), m_stopsLeft(stopsNeeded), m_state(stopsNeeded == 0 ? 2 : 1) {}

    bool HasDeviceManager() const override { return m_hasDeviceManager; }
    int PlayState() override { return m_state; }
    int ActiveSlot() override { return 0; }
    void StopPlayForPower(bool confirmRecording) override {
        ++stops;
        confirmed = confirmed || confirmRecording;
        if (m_stopsLeft == kNever) {
            return;
        }
        // A first stop of a recording device only ends the recording.
        m_state = --m_stopsLeft == 0 ? 2 : 4 + m_stopsLeft;
    }
    void RequestClose() override { ++closes; }

    int stops = 0;
    int closes = 0;
    bool confirmed = false;

private:
    bool m_hasDeviceManager;
    int m_stopsLeft;
    int m_state;
};

struct Case {
    const char* name;
    unsigned event;
    int osCode;
    int autoClose;
    bool hasDeviceManager;
    int stopsNeeded;
    std::intptr_t answer;
    int stops;
    int closes;
};

constexpr std::intptr_t kDeny = power::kQueryDeny;

const Case kCases[] = {
    // name                              event osCode autoClose dm stopsNeeded answer stops closes
    {"other event", 7, 9, 0, true, 1, 0, 0, 0},
    {"other event on Vista", 10, 20, 0, true, 1, 0, 0, 0},
    {"Vista query stops and closes", 0, 20, 1, true, 1, kDeny, 1, 1},
    {"Vista resume stops and closes", 18, 20, 0, true, 2, kDeny, 2, 1},
    {"Vista stopped already closes", 4, 20, 0, true, 0, kDeny, 0, 1},
    {"Vista stuck device gives up", 0, 20, 0, true, kNever, kDeny, 1, 1},
    {"AutoClose 1 denies a query", 0, 9, 1, true, 1, kDeny, 0, 0},
    {"AutoClose 1 denies a suspend", 4, 9, 1, true, 1, kDeny, 0, 0},
    {"AutoClose 1 denies a resume", 18, 9, 1, true, 1, kDeny, 0, 0},
    {"AutoClose 0 stops and allows", 0, 9, 0, true, 1, 1, 1, 1},
    {"AutoClose 0 stops a recording", 4, 9, 0, true, 2, 1, 2, 1},
    {"AutoClose 0 stopped already", 0, 9, 0, true, 0, 1, 0, 1},
    {"AutoClose 0 stuck device denies", 0, 9, 0, true, kNever, kDeny, 1, 0},
    {"AutoClose 0 without devices", 0, 9, 0, false, 1, 0, 0, 0},
    {"AutoClose 2 answers 0", 0, 9, 2, true, 1, 0, 0, 0},
    {"AutoClose -1 answers 0", 4, 10, -1, true, 1, 0, 0, 0},
};

TEST(PowerEvents, AnswerByEventVersionAndAutoClose) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        FakeFrame frame(c.hasDeviceManager, c.stopsNeeded);
        EXPECT_EQ(power::AnswerPowerEvent(c.event, c.osCode, c.autoClose, frame), c.answer);
        EXPECT_EQ(frame.stops, c.stops);
        EXPECT_EQ(frame.closes, c.closes);
        // Only Vista's stop confirms a recording's end without asking.
        EXPECT_EQ(frame.confirmed, c.osCode == 20 && c.stops > 0);
    }
}

// The active slot moving on counts as progress even when the state stays.
class SlotMovingFrame : public power::PowerEventHost {
public:
    bool HasDeviceManager() const override { return true; }
    int PlayState() override { return m_slot < 3 ? 1 : 2; }
    int ActiveSlot() override { return m_slot; }
    void StopPlayForPower(bool) override { ++m_slot; }
    void RequestClose() override {}

private:
    int m_slot = 0;
};

TEST(PowerEvents, StopLoopCountsASlotChangeAsProgress) {
    SlotMovingFrame frame;
    EXPECT_TRUE(power::StopPlaybackForPower(frame, false));
    EXPECT_EQ(frame.ActiveSlot(), 3);
}

}  // namespace
