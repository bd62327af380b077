// When a simulated tuner has a signal and a lock, on a fixed clock.
#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "sim/broadcast/BroadcastParser.h"
#include "sim/receivers/LockModel.h"

namespace {

using namespace std::chrono_literals;
using sim::DeliveryFamily;
using sim::LockModel;
using sim::Polarisation;

// The tests parse a text description into a broadcast, hand it to a LockModel with a delivery
// family, a tolerance and a delay, tune it at a given time and then ask for the state at that or a
// later time. Time enters as an argument, so nothing here sleeps or reads a clock. Tune comes
// first and sets the moment the delay counts from; Status and LockedMux then answer for the time
// they are passed. The two satellite multiplexes share one frequency and differ in polarisation,
// so the polarisation tests can tell them apart by tsid.
const char* const kDescription =
    "network id=1 name=\"Sat\" position=19.2E\n"
    "mux family=satellite frequency=11494000 symbolrate=22000 polarisation=horizontal modulation=qpsk "
    "network=1 tsid=101\n"
    "service id=1011 name=\"Sat H\" pmt=0x100 video=0x101 audio=0x102\n"
    "mux family=satellite frequency=11494000 symbolrate=22000 polarisation=vertical modulation=qpsk "
    "network=1 tsid=102\n"
    "service id=1021 name=\"Sat V\" pmt=0x100 video=0x101 audio=0x102\n"
    "network id=3 name=\"Terra\"\n"
    "mux family=terrestrial frequency=522000 bandwidth=8 modulation=qam64 network=3 tsid=301\n"
    "service id=3011 name=\"Terra A\" pmt=0x100 video=0x101 audio=0x102\n";

// A parse error is recorded as a failure but does not stop the caller, because the ASSERT macros
// return void and cannot be used in a function that returns a value. The test then runs on with
// whatever was parsed.
std::shared_ptr<const sim::Broadcast> Broadcast() {
    sim::ParseResult result = sim::ParseBroadcast(kDescription);
    for (const sim::ParseError& error : result.errors)
        ADD_FAILURE() << error.ToString();
    return std::make_shared<const sim::Broadcast>(std::move(result.broadcast));
}

// The tests add durations to this fixed point, so every expected lock time is exact and the same
// on each run.
const LockModel::Clock::time_point t0{};

TEST(LockModel, SignalAtOnceAndLockAfterTheDelay) {
    // The tolerance is 250 in the frequency's own unit, kHz, and the lock comes 300 ms after the
    // tune.
    LockModel model(Broadcast(), DeliveryFamily::Terrestrial, 250, 300ms);
    model.Tune(522000, Polarisation::Any, t0);

    // At the moment of the tune the signal is there with full strength, while quality stays zero
    // until the lock.
    sim::SignalStatus status = model.Status(t0);
    EXPECT_TRUE(status.present);
    EXPECT_FALSE(status.locked);
    EXPECT_EQ(LockModel::kStrength, status.strength);
    EXPECT_EQ(0, status.quality);
    // The last millisecond before the delay is up still has no lock, and LockedMux agrees with
    // Status by returning null. At exactly 300 ms both change, so the end of the delay counts as
    // locked.
    EXPECT_FALSE(model.Status(t0 + 299ms).locked);
    EXPECT_EQ(nullptr, model.LockedMux(t0 + 299ms));

    status = model.Status(t0 + 300ms);
    EXPECT_TRUE(status.locked);
    EXPECT_EQ(LockModel::kQuality, status.quality);
    ASSERT_NE(nullptr, model.LockedMux(t0 + 300ms));
    EXPECT_EQ(301, model.LockedMux(t0 + 300ms)->transportStreamId);
}

TEST(LockModel, ReportsTheFiguresItIsGiven) {
    // Raw levels as some drivers report them, not percentages.
    LockModel model(Broadcast(), DeliveryFamily::Terrestrial, 250, 0ms, -5000, 1800);
    model.Tune(522000, Polarisation::Any, t0);
    const sim::SignalStatus status = model.Status(t0);
    EXPECT_TRUE(status.locked);
    EXPECT_EQ(-5000, status.strength);
    EXPECT_EQ(1800, status.quality);
    // No multiplex lies near 600000, so both figures drop to zero. The configured -5000 is
    // therefore reported only with a signal, even though it is a lower number than the zero that
    // means none.
    model.Tune(600000, Polarisation::Any, t0);
    EXPECT_EQ(0, model.Status(t0).strength);
    EXPECT_EQ(0, model.Status(t0).quality);
}

TEST(LockModel, TunesAwayFromTheDescriptionNeverLock) {
    struct Case {
        const char* name;
        DeliveryFamily family;
        uint32_t frequencyKhz;
        Polarisation polarisation;
    };
    // The terrestrial multiplex is at 522000 with a tolerance of 250, so 522251 and 521749 each
    // miss by one. The cable and satellite rows use a frequency that exists in the description but
    // belongs to another family.
    const Case cases[] = {
        {"beyond the tolerance", DeliveryFamily::Terrestrial, 522251, Polarisation::Any},
        {"below the tolerance", DeliveryFamily::Terrestrial, 521749, Polarisation::Any},
        {"another family's multiplex", DeliveryFamily::Cable, 522000, Polarisation::Any},
        {"nothing tuned", DeliveryFamily::Terrestrial, 0, Polarisation::Any},
        {"satellite multiplex on a terrestrial tuner", DeliveryFamily::Terrestrial, 11494000, Polarisation::Any},
    };
    for (const Case& c : cases) {
        LockModel model(Broadcast(), c.family, 250, 0ms);
        model.Tune(c.frequencyKhz, c.polarisation, t0);
        // With no delay and an hour gone by, a missing lock can only come from the tune itself and
        // not from too short a wait.
        const sim::SignalStatus status = model.Status(t0 + 1h);
        EXPECT_FALSE(status.present) << c.name;
        EXPECT_FALSE(status.locked) << c.name;
        EXPECT_EQ(0, status.strength) << c.name;
        EXPECT_EQ(nullptr, model.LockedMux(t0 + 1h)) << c.name;
    }
}

TEST(LockModel, ToleranceEdgeAndPolarisationPickTheMultiplex) {
    LockModel terrestrial(Broadcast(), DeliveryFamily::Terrestrial, 250, 0ms);
    // 522250 is exactly 250 away, so the tolerance includes its edge.
    terrestrial.Tune(522250, Polarisation::Any, t0);
    EXPECT_TRUE(terrestrial.Status(t0).locked);

    // 11496000 is 2000 from both satellite multiplexes, well within 4000. Frequency alone cannot
    // choose between them, so the polarisation decides: vertical gives tsid 102, horizontal 101.
    LockModel satellite(Broadcast(), DeliveryFamily::Satellite, 4000, 0ms);
    satellite.Tune(11496000, Polarisation::Vertical, t0);
    ASSERT_NE(nullptr, satellite.LockedMux(t0));
    EXPECT_EQ(102, satellite.LockedMux(t0)->transportStreamId);
    satellite.Tune(11496000, Polarisation::Horizontal, t0);
    ASSERT_NE(nullptr, satellite.LockedMux(t0));
    EXPECT_EQ(101, satellite.LockedMux(t0)->transportStreamId);
}

TEST(LockModel, EveryTuneStartsTheDelayAgain) {
    LockModel model(Broadcast(), DeliveryFamily::Terrestrial, 250, 300ms);
    model.Tune(522000, Polarisation::Any, t0);
    EXPECT_TRUE(model.Status(t0 + 400ms).locked);

    // Tuning to the same frequency again still drops the lock. At 600 ms only 100 ms have passed
    // since this tune, though 600 since the first; the lock returns at 500 + 300 = 800 ms.
    model.Tune(522000, Polarisation::Any, t0 + 500ms);
    EXPECT_FALSE(model.Status(t0 + 600ms).locked);
    EXPECT_TRUE(model.Status(t0 + 800ms).locked);
    EXPECT_EQ(2u, model.Tunes());

    // A tune that finds nothing is counted too, and it takes the signal away at once instead of
    // keeping the old lock.
    model.Tune(530000, Polarisation::Any, t0 + 900ms);
    EXPECT_FALSE(model.Status(t0 + 900ms).present);
    EXPECT_EQ(3u, model.Tunes());
}

TEST(LockModel, ATuneLocksOnlyWhenItsValuesFitTheMultiplex) {
    // A separate description with one multiplex per family; the terrestrial one is 7 MHz wide
    // here, so that 8 and 6 are both wrong values.
    const char* const description =
        "network id=1 name=\"Sat\" position=19.2E\n"
        "mux family=satellite frequency=11778000 symbolrate=27500 polarisation=horizontal modulation=qpsk "
        "network=1 tsid=1\n"
        "service id=11 name=\"S\" pmt=0x100 video=0x101 audio=0x102\n"
        "network id=2 name=\"Cable\"\n"
        "mux family=cable frequency=362000 symbolrate=6875 modulation=qam256 network=2 tsid=2\n"
        "service id=21 name=\"C\" pmt=0x100 video=0x101 audio=0x102\n"
        "network id=3 name=\"Terra\"\n"
        "mux family=terrestrial frequency=522000 bandwidth=7 modulation=qam64 network=3 tsid=3\n"
        "service id=31 name=\"T\" pmt=0x100 video=0x101 audio=0x102\n";
    sim::ParseResult parsed = sim::ParseBroadcast(description);
    ASSERT_TRUE(parsed.errors.empty());
    const auto broadcast = std::make_shared<const sim::Broadcast>(std::move(parsed.broadcast));

    // A zero or an empty modulation means the value was not given and is not compared: the cable
    // row with only a QAM locks without a symbol rate.
    auto shape = [](uint32_t bandwidth, uint32_t symbolRate, std::optional<sim::Modulation> modulation) {
        sim::TuneShape s;
        s.bandwidthMhz = bandwidth;
        s.symbolRateKsps = symbolRate;
        s.modulation = modulation;
        return s;
    };
    // Oscillators are in MHz while tuned frequencies are in kHz, and zero marks one that is not
    // set. A shape that never sets the pair is not checked for an LNB, which is why the satellite
    // symbol rate row locks.
    auto withLnb = [](int low, int high) {
        sim::TuneShape s;
        s.lnbOscillatorsMhz = std::make_pair(low, high);
        return s;
    };
    // Here modulation stays empty but the flag is set, which must refuse the tune, unlike a
    // modulation that was simply left out.
    sim::TuneShape unknown;
    unknown.unknownModulation = true;
    struct Case {
        const char* name;
        DeliveryFamily family;
        uint32_t frequencyKhz;
        Polarisation polarisation;
        sim::TuneShape shape;
        bool locks;
    };
    // Some rows put one number in both bandwidth and symbol rate, and lock because only the field
    // that suits the family is compared. For the LNB rows one oscillator must bring 11778 MHz into
    // the receivable band: 11778 - 10600 = 1178 fits, 11778 - 5750 = 6028 does not, and exactly
    // 2150 is already outside.
    const Case cases[] = {
        {"terrestrial, nothing but the frequency", DeliveryFamily::Terrestrial, 522000, Polarisation::Any, {}, true},
        {"terrestrial, its bandwidth", DeliveryFamily::Terrestrial, 522000, Polarisation::Any,
         shape(7, 7, std::nullopt), true},
        {"terrestrial, 8 MHz on a 7 MHz multiplex", DeliveryFamily::Terrestrial, 522000, Polarisation::Any,
         shape(8, 0, std::nullopt), false},
        {"terrestrial, 6 MHz", DeliveryFamily::Terrestrial, 522000, Polarisation::Any, shape(6, 0, std::nullopt),
         false},
        {"cable, rate and QAM", DeliveryFamily::Cable, 362000, Polarisation::Any,
         shape(6875, 6875, sim::Modulation::Qam256), true},
        {"cable, QAM only", DeliveryFamily::Cable, 362000, Polarisation::Any,
         shape(0, 0, sim::Modulation::Qam256), true},
        {"cable, another symbol rate", DeliveryFamily::Cable, 362000, Polarisation::Any,
         shape(0, 6900, sim::Modulation::Qam256), false},
        {"cable, another QAM", DeliveryFamily::Cable, 362000, Polarisation::Any,
         shape(0, 6875, sim::Modulation::Qam64), false},
        {"cable, a modulation the tuner does not know", DeliveryFamily::Cable, 362000, Polarisation::Any, unknown,
         false},
        {"satellite, universal LNB", DeliveryFamily::Satellite, 11778000, Polarisation::Horizontal,
         withLnb(9750, 10600), true},
        {"satellite, high oscillator only", DeliveryFamily::Satellite, 11778000, Polarisation::Horizontal,
         withLnb(0, 10600), true},
        {"satellite, C-band LNB", DeliveryFamily::Satellite, 11778000, Polarisation::Horizontal,
         withLnb(5150, 5750), false},
        {"satellite, no LNB set", DeliveryFamily::Satellite, 11778000, Polarisation::Horizontal, withLnb(0, 0),
         false},
        {"satellite, IF at the band edge", DeliveryFamily::Satellite, 11778000, Polarisation::Horizontal,
         withLnb(11778 - 2150, 0), false},
        {"satellite, its symbol rate", DeliveryFamily::Satellite, 11778000, Polarisation::Horizontal,
         shape(0, 27500, sim::Modulation::Qpsk), true},
        {"satellite, 8PSK on a QPSK multiplex", DeliveryFamily::Satellite, 11778000, Polarisation::Horizontal,
         shape(0, 0, sim::Modulation::Psk8), false},
    };
    for (const Case& c : cases) {
        LockModel model(broadcast, c.family, 250, 0ms);
        model.Tune(c.frequencyKhz, c.polarisation, t0, c.shape);
        // A wrong value takes away the signal as well as the lock, so both answers follow the same
        // expected flag.
        EXPECT_EQ(c.locks, model.Status(t0).locked) << c.name;
        EXPECT_EQ(c.locks, model.Status(t0).present) << c.name;
    }
}

}  // namespace
