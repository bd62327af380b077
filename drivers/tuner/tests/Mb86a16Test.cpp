// The demodulator's arithmetic and the bounds of its carrier search.
#include <gtest/gtest.h>

#include <cstdint>

#include "drivers/tuner/Mb86a16.h"
#include "drivers/tuner/SatelliteFrontEnd.h"
#include "sim/bridge/BridgeModel.h"
#include "sim/bridge/VirtualTunerPlatform.h"
#include "sim/broadcast/BroadcastParser.h"

namespace {

TEST(Mb86a16Test, SymbolRateClassesAndNarrowRates) {
    struct Case {
        int64_t rate;
        uint32_t ratio, half, out2;
        int64_t clock;
    };
    // The clock follows half: 92000 when it is 0, and two thirds of that, 61333, when it is 1. The
    // pairs 37501 and 37500, and 821 and 820, sit on either side of a limit where out2 changes. A
    // rate of 0 falls into the slowest class instead of being refused here.
    const Case cases[] = {
        {45000, 0, 0, 0, 92000}, {37501, 0, 0, 0, 92000}, {37500, 0, 0, 1, 92000}, {27500, 0, 1, 0, 61333},
        {22500, 1, 0, 0, 92000}, {11251, 1, 1, 1, 61333}, {9375, 2, 0, 1, 92000},  {2814, 3, 1, 1, 61333},
        {1172, 5, 0, 0, 92000},  {821, 5, 1, 0, 61333},   {820, 5, 1, 1, 61333},   {0, 5, 1, 1, 61333},
    };
    for (const Case& c : cases) {
        const tuner::SymbolRateClass rateClass = tuner::ClassOfSymbolRate(c.rate);
        EXPECT_EQ(rateClass.ratio, c.ratio) << c.rate;
        EXPECT_EQ(rateClass.half, c.half) << c.rate;
        EXPECT_EQ(rateClass.out2, c.out2) << c.rate;
        EXPECT_EQ(rateClass.clock, c.clock) << c.rate;
    }
    // The limit itself still counts as narrow, which decides between steps of one and two
    // megahertz when tuning.
    EXPECT_TRUE(tuner::IsNarrow(9375));
    EXPECT_FALSE(tuner::IsNarrow(9376));
}

TEST(Mb86a16Test, FrequencyRegistersRoundToTheTunerStep) {
    struct Case {
        int64_t kHz;
        bool narrow;
        int64_t clock;
        int64_t mhz, offset;
        uint8_t low, high;
    };
    // Wide rates round to an even megahertz, narrow ones to the nearest whole one, and the offset
    // is what remains: 1179125 - 1180000 = -875 kHz. The scaled offset is cut towards zero and
    // split as a 12-bit two's complement number: -116 is 0xF8C, giving low 0x8C and high 0xF.
    const Case cases[] = {
        {1178000, false, 61333, 1178, 0, 0x00, 0x0},
        {1179125, false, 61333, 1180, -875, 0x8C, 0xF},  // 8192 * -875 / 61333 = -116
        {1178600, true, 92000, 1179, -400, 0xDD, 0xF},   // -35
        {2151000, false, 92000, 2152, -1000, 0xA7, 0xF}, // -89
    };
    for (const Case& c : cases) {
        const tuner::FrequencyRegisters r = tuner::FrequencyRegistersFor(c.kHz, c.narrow, c.clock);
        EXPECT_EQ(r.tunedMhz, c.mhz) << c.kHz;
        EXPECT_EQ(r.offsetKhz, c.offset) << c.kHz;
        EXPECT_EQ(r.low, c.low) << c.kHz;
        EXPECT_EQ(r.high, c.high) << c.kHz;
    }
}

TEST(Mb86a16Test, QualityAndStrengthFromTheirRegisters) {
    struct Case {
        uint8_t value;
        uint32_t figure;
    };
    // Quality rises with its register, but not in a straight line: 80 to 88 adds 20, while 88 to
    // 128 adds only 30.
    for (const Case& c : {Case{0, 0}, Case{80, 10}, Case{88, 30}, Case{128, 60}, Case{255, 100}})
        EXPECT_EQ(tuner::QualityFromRegister(c.value), c.figure) << int{c.value};
    // Strength falls as its register rises. Register 0 is the exception: it gives 0, not the top
    // of the scale.
    for (const Case& c : {Case{0, 0}, Case{1, 98}, Case{200, 35}, Case{255, 0}})
        EXPECT_EQ(tuner::StrengthFromRegister(c.value), c.figure) << int{c.value};
}

TEST(Mb86a16Test, OscillatorByBandAndIntermediateRange) {
    struct Case {
        uint32_t f, l, h, w;
        uint32_t oscillator, intermediate;
    };
    const Case cases[] = {
        {11700, 9750, 10600, 11700, 9750, 1950},   // the switch frequency is still low band
        {11701, 9750, 10600, 11700, 10600, 1101},
        {3800, 5150, 5750, 0, 5150, 1350},         // C band: the IF nearer 600 MHz
        {12500, 9750, 10600, 0, 10600, 1900},      // without a switch, the usable one
        {12308, 0, 11, 0, 0, 0},                   // none usable
        {11778, 9750, 10600, 4294967, 9750, 2028}, // an unset switch (-1 in kHz) is a high one
    };
    for (const Case& c : cases) {
        // The 99 is a value that no case expects, so the row without a usable oscillator proves
        // that the function writes 0 and does not leave the variable alone.
        uint32_t intermediate = 99;
        EXPECT_EQ(tuner::ChooseOscillator(c.f, c.l, c.h, c.w, &intermediate), c.oscillator) << c.f;
        EXPECT_EQ(intermediate, c.intermediate) << c.f;
    }
}

// The demodulator alone on the bridge model, with no LNB behind it.
struct Demodulator {
    Demodulator() : bridge(empty, sim::DishSetup{}, mac), bus(bridge, lock), demod(bus, platform) {}

    // Members are constructed in the order of their declaration, so the broadcast and the address
    // come before the bridge, the bridge and the lock before the bus, and the bus and the platform
    // before the demodulator. Moving one would hand over an object not yet constructed.
    sim::Broadcast empty;
    uint8_t mac[6] = {};
    sim::BridgeModel bridge;
    sim::StdLock lock;
    tuner::BridgeBus bus;
    sim::VirtualTunerPlatform platform;
    tuner::Mb86a16 demod;
};

TEST(Mb86a16Test, ReceptionRefusesNothingToTuneAfterItsFirstSettings) {
    for (const int64_t intermediate : {int64_t{0}, int64_t{1178}}) {
        Demodulator d;
        // Just one of the two arguments is zero in each pass, so each is shown to cause the
        // refusal by itself.
        const int64_t rate = intermediate == 0 ? 27500 : 0;
        EXPECT_EQ(d.demod.Reception(intermediate, rate), tuner::kReceptionRefused);
        // The refusal comes late: the first registers are already written by then, but no virtual
        // time has passed.
        EXPECT_GT(d.bridge.Counts().registerWrites, 20u);
        EXPECT_EQ(d.platform.ElapsedMs(), 0u) << "no sweep";
    }
}

TEST(Mb86a16Test, SweepStartsOnAnEvenMegahertzForWideRates) {
    struct Case {
        int64_t intermediate, rate, firstMhz;
    };
    // 1179 goes up to 1180, but 2151 comes down to 2150 rather than up to 2152, unlike plain
    // rounding. A rate of 9000 is narrow and keeps its odd 2149.
    for (const Case& c : {Case{1178, 27500, 1178}, Case{1179, 27500, 1180}, Case{2149, 27500, 2150},
                          Case{2151, 27500, 2150}, Case{2149, 9000, 2149}}) {
        Demodulator d;
        int64_t first = 0;
        d.bridge.OnRegisterWrite(0x25, [&] { first = d.bridge.TunedMhz(); });
        d.demod.Reception(c.intermediate, c.rate);
        EXPECT_EQ(first, c.firstMhz) << c.intermediate << " at " << c.rate;
    }
}

TEST(Mb86a16Test, SweepsStayWithinTheirTable) {
    // Rates whose step is a few kHz or none, and the front end's calls far
    // outside the demodulator's range, all end after six attempts.
    struct Case {
        int64_t intermediate, rate;
    };
    for (const Case& c : {Case{1178, 3}, Case{1178, 100}, Case{2149, 1}, Case{951, 2}, Case{11555000, 9750000},
                          Case{12188, 27500}, Case{4294967, 4294967295}}) {
        Demodulator d;
        // Finished means only that the sweep ran to its end. Whether a carrier was found has to be
        // asked separately.
        EXPECT_EQ(d.demod.Reception(c.intermediate, c.rate), tuner::kReceptionFinished) << c.intermediate;
        EXPECT_FALSE(d.demod.Locked());
    }
}

TEST(Mb86a16Test, FailedWriteEndsReceptionAtOnce) {
    Demodulator d;
    d.bridge.FailRegisterWrites(0x10, 0x0C);  // restart, first written in the sweep
    // This result differs from both a refusal and a finished sweep. The unchanged clock shows that
    // no further attempt was waited for after the failed write.
    EXPECT_EQ(d.demod.Reception(1178, 27500), tuner::kRegisterFailed);
    EXPECT_EQ(d.platform.ElapsedMs(), 0u);
}

}  // namespace
