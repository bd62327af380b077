// The tuning rules as tables: LNB set-up, modulation map, the values of a
// tune, the lock wait on a clock of the test's own, and signal figures.
#include "device/TuningRules.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace tuning;

// An LNB frequency counts when its distance from the tuned one lies strictly between 950 and 2150,
// on either side: 5150 - 3900 is 1250 and counts. One that counts is enough. For 12500 the
// distance to 5150 is 7350, but to 11300 it is 1200, so the set-up is accepted.
TEST(LnbSetup, WhichFrequenciesCountAndTheBandsTheyGive) {
    struct Case {
        int frequency, lof1, lof2;
        bool accepted;
        int low, high, switchFrequency;
    };
    // In each row low is the smaller of the two values and high the larger, whichever came first,
    // so an unused 0 ends up in low. Where there is a switch frequency it is low plus 1950: 9750
    // gives 11700 and 5150 gives 7100.
    const Case cases[] = {
        // Both count: universal LNB.
        {11700, 10600, 9750, true, 9750, 10600, 11700},
        // One LNB frequency: no switch.
        {11000, 9750, 0, true, 0, 9750, 0},
        // Fits neither: refused.
        {3000, 10600, 9750, false, 9750, 10600, 11700},
        // Only the second counts; the bands are taken as given.
        {12500, 5150, 11300, true, 5150, 11300, 7100},
        // Equal values: no switch.
        {11000, 9750, 9750, true, 9750, 9750, 0},
        // The band limits themselves do not count.
        {10700, 9750, 0, false, 0, 9750, 0},     // 950
        {11900, 9750, 0, false, 0, 9750, 0},     // 2150
        {10701, 9750, 0, true, 0, 9750, 0},      // 951
        {11899, 9750, 0, true, 0, 9750, 0},      // 2149
        // C band: the LNB frequency lies above the frequency.
        {3900, 5150, 0, true, 0, 5150, 0},
        {0, 0, 0, false, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.frequency << " " << c.lof1 << " " << c.lof2);
        const LnbSetup setup = PlanLnb(c.frequency, c.lof1, c.lof2);
        // The other fields are compared for refused rows as well, because the bands are filled in
        // even then.
        EXPECT_EQ(c.accepted, setup.accepted);
        EXPECT_EQ(c.low, setup.low);
        EXPECT_EQ(c.high, setup.high);
        EXPECT_EQ(c.switchFrequency, setup.switchFrequency);
    }
}

TEST(LnbRecord, IsWrittenFieldByFieldWithZeroReservedBytes) {
    const LnbRecord record = {1, 2, 9750, 10600, 11700, 1, 3};
    // The numbers are 32 bits wide with the low byte first: 9750 is 0x2616 and appears as 16 26 00
    // 00. The bytes are spelled out so that the test does not lean on how the compiler lays out
    // the struct.
    const std::array<uint8_t, 20> expected = {
        0x01, 0x02, 0x00, 0x00,  // power, burst, reserved
        0x16, 0x26, 0x00, 0x00,  // 9750
        0x68, 0x29, 0x00, 0x00,  // 10600
        0xB4, 0x2D, 0x00, 0x00,  // 11700
        0x01, 0x03, 0x00, 0x00,  // tone, port, reserved
    };
    EXPECT_EQ(expected, EncodeLnbRecord(record));
}

// A positive first argument gives 1, whatever the second is. Otherwise a positive second one gives
// 2. Zero and negative values both count as not set.
TEST(LnbRecord, ToneBurstSelector) {
    EXPECT_EQ(1, ToneBurstOf(1, 1));
    EXPECT_EQ(2, ToneBurstOf(0, 3));
    EXPECT_EQ(2, ToneBurstOf(-1, 1));
    EXPECT_EQ(0, ToneBurstOf(0, 0));
    EXPECT_EQ(0, ToneBurstOf(-1, -1));
}

TEST(ModulationMap, BySatelliteModelCableModelAndClearQamKind) {
    struct Case {
        int model, kind, code, qam;
        int32_t expected;
    };
    // The last satellite row carries a QAM size of 64 as well, and still the code 77 comes back.
    // Model 37 with a ClearQAM kind shows that the kind is enough without a cable model. A size
    // outside the map, such as 100 or 0, gives -1 even for a cable model.
    const Case cases[] = {
        // Satellite models pass the record's code, whatever it is.
        {28, 1, 0, 0, 0},
        {31, 2, 20, 0, 20},
        {34, 256, 22, 0, 22},
        {28, 1, 23, 0, 23},
        {28, 1, 24, 0, 24},
        {34, 256, 77, 64, 77},
        // Cable models and ClearQAM kinds map the QAM size.
        {29, 128, 0, 16, 1},
        {29, 128, 0, 32, 2},
        {29, 128, 0, 64, 3},
        {32, 4, 0, 128, 7},
        {35, 0x400000, 0, 256, 11},
        {29, 128, 0, 100, -1},
        {32, 4, 0, 0, -1},
        {0, 0x100000, 0, 64, 3},
        {0, 0x200000, 0, 256, 11},
        {37, 0x400000, 0, 128, 7},
        // Everything else: not set.
        {30, 8, 22, 64, -1},
        {36, 64, 0, 256, -1},
        {0, 0, 20, 16, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.model << " " << c.kind << " " << c.code << " " << c.qam);
        EXPECT_EQ(c.expected, ModulationTypeFor(c.model, c.kind, c.code, c.qam));
    }
}

// One id is spelled in capitals to show that case is ignored. The refused ones are an id not in
// the list, a listed id with one character more and the same id with one less, so a match of the
// beginning is not enough.
TEST(FixedBandwidth, TheSixReceiversWithoutRegardToCase) {
    for (const char* id : {"{3702dfc8-81ee-4363-816c-f74675a3245c}", "{92ecc2e0-82a6-4095-8eff-379403a0",
                           "{D98F682B-189F-43E1-9F68-D49453370DB6}", "{c30242da-6063-4d76-a0f1-a5e0b09f6acd}",
                           "{3ce6374b-32b4-4bac-9ceb-d7eb76c271c4}", "{45d7274b-ae3f-47d5-96ff-775cfce49e01}"})
        EXPECT_TRUE(IsFixedBandwidthDevice(id)) << id;
    // Whole ids only.
    for (const char* id : {"{36e5e5fb-5190-4eaf-af45-5da22515ca17}", "{3702dfc8-81ee-4363-816c-f74675a3245c}x",
                           "{3702dfc8-81ee-4363-816c-f74675a3245c", ""})
        EXPECT_FALSE(IsFixedBandwidthDevice(id)) << id;
}

TEST(TunePlan, ValuesOfTheFrequencyFilterAndDemodulator) {
    struct Case {
        const char* name;
        int model;
        bool fixed;
        int frequency, rate;
        TunePlan expected;
    };
    // As an unsigned value this is 0xFFFFFFFF. The satellite rows still expect the bandwidth to be
    // put, with this value in it.
    const uint32_t none = static_cast<uint32_t>(-1);
    // The fixed offset is 1750 below the given frequency: 474000 - 1750 = 472250. Satellite
    // frequencies are multiplied by 1000, so 11778 becomes 11778000. Cable and terrestrial pass
    // the frequency unchanged and use the rate for both the bandwidth and the symbol rate.
    const Case cases[] = {
        // Fixed offset: the picture carrier, no bandwidth and no symbol rate.
        {"fixed offset", 37, true, 474000, 6, {472250, false, 0, false, 0}},
        // Satellite: MHz become kHz, the bandwidth is not set.
        {"satellite", 28, false, 11778, 27500, {11778000, true, none, true, 27500}},
        {"satellite 31", 31, false, 12226, 22000, {12226000, true, none, true, 22000}},
        {"cable", 32, false, 346000, 6900, {346000, true, 6900, true, 6900}},
        {"terrestrial", 30, false, 506000, 8, {506000, true, 8, true, 8}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TunePlan plan = PlanTune(c.model, c.fixed, c.frequency, c.rate);
        EXPECT_EQ(c.expected.frequency, plan.frequency);
        EXPECT_EQ(c.expected.putBandwidth, plan.putBandwidth);
        // A bandwidth that is not to be put has no meaning, so its value is left unchecked; the
        // same goes for the symbol rate below.
        if (plan.putBandwidth) {
            EXPECT_EQ(c.expected.bandwidth, plan.bandwidth);
        }
        EXPECT_EQ(c.expected.putSymbolRate, plan.putSymbolRate);
        if (plan.putSymbolRate) {
            EXPECT_EQ(c.expected.symbolRate, plan.symbolRate);
        }
    }
    // Only the 1 gives polarity 1 here; zero and negative values give 2.
    EXPECT_EQ(2, PolarityFor(0));
    EXPECT_EQ(2, PolarityFor(-3));
    EXPECT_EQ(1, PolarityFor(1));
}

// A clock that only the poll's sleeps move; the lock comes at a time of the
// test's choosing.
struct FakeClock {
    // Starts away from zero, so a poll that took the clock reading itself for the elapsed time
    // would be found out.
    uint32_t now = 5000;
    std::vector<uint32_t> sleeps;
    int reads = 0;
    // The hooks hold a pointer to this clock, which must outlive them. lockAt is a reading of the
    // clock, not a time from the start of the poll.
    LockPollHooks Hooks(uint32_t lockAt, bool withStatistics) {
        LockPollHooks hooks;
        hooks.nowMs = [this] { return now; };
        hooks.sleepMs = [this](uint32_t ms) {
            sleeps.push_back(ms);
            now += ms;
        };
        // Without statistics readLocked stays empty, and the poll has to notice that before
        // calling it.
        if (withStatistics) {
            hooks.readLocked = [this, lockAt] {
                ++reads;
                return now >= lockAt;
            };
        }
        return hooks;
    }
    uint32_t Slept() const {
        uint32_t total = 0;
        for (uint32_t ms : sleeps)
            total += ms;
        return total;
    }
};

TEST(LockPoll, Bounds) {
    struct Case {
        const char* name;
        bool lockWithoutPolling, usb, statistics;
        uint32_t lockAfterMs;
        LockPollResult result;
        int reads;
        uint32_t slept;
    };
    // About twelve days in milliseconds, far beyond any poll, and still small enough to be added
    // to the clock without overflow.
    const uint32_t never = 1u << 30;
    // The lock is read before each wait. A lock after 100 ms is seen by the reads at 0, 25, 50, 75
    // and 100: five reads and four waits. Without a lock the last read is followed by a wait too,
    // so 20 passes take 20 * 25 = 500 ms, or 20 * 75 = 1500 ms for USB.
    const Case cases[] = {
        {"locked at once", false, false, true, 0, LockPollResult::Locked, 1, 0},
        {"locked on the fifth pass", false, false, true, 100, LockPollResult::Locked, 5, 100},
        {"never: 20 passes of 25 ms", false, false, true, never, LockPollResult::PassesUsed, 20, 500},
        {"no statistics: 20 passes, nothing asked", false, false, false, 0, LockPollResult::PassesUsed, 0, 500},
        {"lock without polling: one pass, 100 ms", true, false, true, 0, LockPollResult::Locked, 0, 100},
        {"USB: 20 passes of 75 ms", false, true, true, never, LockPollResult::PassesUsed, 20, 1500},
        {"USB, locked on the third pass", false, true, true, 150, LockPollResult::Locked, 3, 150},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeClock clock;
        LockPollOptions options;
        options.lockWithoutPolling = c.lockWithoutPolling;
        options.usbBackEnd = c.usb;
        // The table gives the lock time from the start of the poll; adding the current reading
        // turns it into the clock time that Hooks expects.
        const LockPollResult result = PollForLock(options, clock.Hooks(clock.now + c.lockAfterMs, c.statistics));
        EXPECT_EQ(c.result, result);
        EXPECT_EQ(c.reads, clock.reads);
        EXPECT_EQ(c.slept, clock.Slept());
        EXPECT_LE(clock.reads, kLockPollMaxPasses);
    }
}

TEST(LockPoll, SlowSleepsStopAtTwoSeconds) {
    // A loaded machine: every wait takes 300 ms.
    FakeClock clock;
    LockPollHooks hooks = clock.Hooks(1u << 30, true);
    // Replaces the sleep made by Hooks and ignores the time asked for, so the list of sleeps stays
    // empty and only the reads are checked below.
    hooks.sleepMs = [&clock](uint32_t) { clock.now += 300; };
    EXPECT_EQ(LockPollResult::TimedOut, PollForLock(LockPollOptions{}, hooks));
    // The reads come at 0, 300, 600 and so on up to 1800 ms, which makes seven. The next would be
    // at 2100, past the two seconds, so the time limit ends the poll before its 20 passes are
    // used.
    EXPECT_EQ(7, clock.reads);
    // Across the wrap of the tick count too.
    FakeClock wrapping;
    // The count wraps to zero after 256 ms, in the middle of the 500 ms poll. The elapsed time
    // must be taken as an unsigned difference; a comparison with a precomputed end time would
    // already have wrapped and stop the poll at once.
    wrapping.now = 0xFFFFFF00u;
    EXPECT_EQ(LockPollResult::PassesUsed, PollForLock(LockPollOptions{}, wrapping.Hooks(0xFFFFFF00u - 1, false)));
    EXPECT_EQ(500u, wrapping.Slept());
}

TEST(SignalNormalisation, StrengthTable) {
    struct Case {
        long raw;
        bool boost;
        int percent;
    };
    // Values from 0 to 100 are percentages already. Others between -40000 and 40000 are turned
    // round and scaled, (40000 - raw) / 800 rounded down: 1800 gives 47, -5000 gives 56, 101 gives
    // 49. Beyond those limits the result is 0. The boost comes after the scaling: 36000 becomes 5
    // and then 45.
    const Case cases[] = {
        {1800, false, 47}, {65, false, 65}, {50000, false, 0}, {-5000, false, 56}, {0, false, 0},
        {100, false, 100}, {101, false, 49}, {40000, false, 0}, {40001, false, 0}, {-40000, false, 100},
        {-40001, false, 0}, {-1, false, 50},
        // The receiver that reports low: 1 to 10 get 40 more.
        {5, true, 45}, {11, true, 11}, {10, true, 50}, {1, true, 41}, {0, true, 0}, {36000, true, 45},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.percent, NormaliseStrength(c.raw, c.boost)) << c.raw << (c.boost ? " boosted" : "");
}

TEST(SignalNormalisation, FiguresStandInForEachOther) {
    struct Case {
        const char* name;
        SignalReading reading;
        bool noLockReport;
        SignalFigures expected;
    };
    // A figure that was not read takes the value of the other, after the raw strength has been
    // turned into a percentage: 1800 gives 47 for both. The 85 in the settling row is ignored
    // because its flag says it was not read. With no lock report the device counts as locked and
    // the answer is 1 even though nothing was read.
    const Case cases[] = {
        {"all read", {true, 1800, true, 70, true, true}, false, {47, 70, true, true, 1}},
        {"strength only", {true, 65, false, 0, true, false}, false, {65, 65, true, false, 1}},
        {"quality only", {false, 0, true, 33, false, false}, false, {33, 33, false, false, 1}},
        {"nothing read", {false, 0, false, 0, false, false}, false, {0, 0, false, false, 0}},
        {"no lock report", {false, 0, false, 0, false, false}, true, {0, 0, true, true, 1}},
        // The settling receiver: a fixed level and no quality read.
        {"settling", {true, 1800, false, 85, true, true}, false, {47, 47, true, true, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SignalFigures figures = FiguresOf(c.reading, c.noLockReport, false);
        EXPECT_EQ(c.expected.strength, figures.strength);
        EXPECT_EQ(c.expected.quality, figures.quality);
        EXPECT_EQ(c.expected.lockKnown, figures.lockKnown);
        // Whether it is locked means something only when the lock is known.
        if (figures.lockKnown) {
            EXPECT_EQ(c.expected.locked, figures.locked);
        }
        EXPECT_EQ(c.expected.answer, figures.answer);
    }
}

// Each id is put to both questions: having one quirk must not bring the other with it.
TEST(SignalNormalisation, DeviceQuirksAreKnownByTheirIds) {
    EXPECT_TRUE(IsSlowQualityDevice("{7C8095AB-c110-40e5-9f4d-310858bbbf64}"));
    EXPECT_FALSE(IsSlowQualityDevice("{515a9d6a-55bd-461a-916f-b3f5746b0b92}"));
    EXPECT_TRUE(IsLowStrengthDevice("{515a9d6a-55bd-461a-916f-b3f5746b0b92}"));
    EXPECT_FALSE(IsLowStrengthDevice("{7c8095ab-c110-40e5-9f4d-310858bbbf64}"));
}

}  // namespace
