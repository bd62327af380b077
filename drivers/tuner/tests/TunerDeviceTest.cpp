// The tuner device's plain state on the bridge model: filter records and
// their defaults, who holds the device, the change transaction, power
// changes, the node properties, data intersection and DriverData values.
#include <gtest/gtest.h>

#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "drivers/tuner/TunerDevice.h"
#include "drivers/tuner/TunerProperties.h"
#include "drivers/tuner/tests/TunerCard.h"

namespace {

using Bytes = std::vector<uint8_t>;
using namespace tuner;
using tunertest::Card;
using tunertest::kHorizontal;
using tunertest::kVertical;

// Records the notices in the order they arrive and counts the lookups. With known set to false a
// test can see that the component was looked for but nothing was sent to it.
class Notices : public ReceiverNotices {
public:
    bool FindComponent() override {
        ++lookups;
        return known;
    }
    void Notify(uint32_t code) override { codes.push_back(code); }

    bool known = true;
    int lookups = 0;
    std::vector<uint32_t> codes;
};

// Plays the BDA library's side of a change transaction. Start, Commit and GetState answer as the
// test sets them, while Check succeeds every time.
class Bda : public BdaChanges {
public:
    Status Start() override { return startStatus; }
    Status Check() override { return kStatusSuccess; }
    // Counted before the status is returned, so a commit that fails is counted as well.
    Status Commit() override {
        ++commits;
        return commitStatus;
    }
    Status GetState(bool* isPending) override {
        *isPending = pending;
        return kStatusSuccess;
    }

    Status startStatus = kStatusSuccess;
    Status commitStatus = kStatusSuccess;
    bool pending = false;
    int commits = 0;
};

// A device with all it depends on, new for each test, plus helpers that set and read properties as
// raw 4-byte values.
struct Device {
    Device() : device(card.frontEnd, notices, card.platform, lock) {}

    // A filter whose graph is paused: its antenna pin went STOP, ACQUIRE, PAUSE.
    void Pause(TunerFilterState& filter, uint32_t& pin) {
        // A failed ASSERT leaves only this helper, not the test that called it; the test would go
        // on with a pin that never reached PAUSE.
        ASSERT_EQ(device.SetAntennaState(filter, pin, kStateAcquire), kStatusSuccess);
        ASSERT_EQ(device.SetAntennaState(filter, pin, kStatePause), kStatusSuccess);
    }

    // Hands the value over as four raw bytes and returns the status unchecked, so tests can also
    // send values that must be refused.
    Status Set(TunerFilterState& filter, TunerPropertySet set, uint32_t id, uint32_t value) {
        uint8_t data[4];
        std::memcpy(data, &value, 4);
        return SetTunerProperty(filter, card.frontEnd, set, id, data, 4);
    }

    // Checks the status itself. The buffer starts as 0xCC bytes, so a property that is refused
    // without an answer reads as 0xCCCCCCCC, and an answer shorter than four bytes shows as well.
    uint32_t Get(TunerFilterState& filter, TunerPropertySet set, uint32_t id, Status expected = kStatusSuccess) {
        uint8_t data[4] = {0xCC, 0xCC, 0xCC, 0xCC};
        uint32_t returned = 0;
        EXPECT_EQ(GetTunerProperty(filter, card.frontEnd, set, id, data, 4, &returned), expected);
        uint32_t value;
        std::memcpy(&value, data, 4);
        return value;
    }

    // A change transaction of frequency, polarity and rate.
    Status Tune(TunerFilterState& filter, uint32_t kHz, int32_t polarity, uint32_t symbolRate) {
        // The start must come before the sets: when it succeeds it renews the pending record and
        // clears the change flag, so values set earlier would be lost. The commit then turns the
        // pending record into the current one.
        EXPECT_EQ(device.StartChanges(filter, bda), kStatusSuccess);
        Set(filter, TunerPropertySet::FrequencyFilter, 0, kHz);
        Set(filter, TunerPropertySet::FrequencyFilter, 1, static_cast<uint32_t>(polarity));
        Set(filter, TunerPropertySet::DigitalDemodulator, 5, symbolRate);
        return device.CommitChanges(filter, bda);
    }

    // Members are constructed in this order, so the card, lock and notices exist before the device
    // that is built on them, and the device is destroyed first.
    Card card;
    sim::StdLock lock;
    Notices notices;
    Bda bda;
    TunerDevice device;
};

TEST(TunerDeviceTest, NewFiltersReportTheDefaultRecord) {
    Device d;
    TunerFilterState filter;
    d.device.OpenFilter(filter, false);
    struct Case {
        TunerPropertySet set;
        uint32_t id;
        uint32_t value;
    };
    // 0xFFFFFFFF is a stored -1 read back as an unsigned word. The comparisons cover all four
    // bytes, so a default written too short would show.
    const Case cases[] = {
        {TunerPropertySet::FrequencyFilter, 0, 0},
        {TunerPropertySet::FrequencyFilter, 5, 1000},
        {TunerPropertySet::FrequencyFilter, 1, 4},
        {TunerPropertySet::FrequencyFilter, 2, 0xFFFFFFFF},
        {TunerPropertySet::FrequencyFilter, 4, 0xFFFFFFFF},
        {TunerPropertySet::LnbInfo, 0, 11250000},
        {TunerPropertySet::LnbInfo, 1, 0xFFFFFFFF},
        {TunerPropertySet::LnbInfo, 2, 0xFFFFFFFF},
        {TunerPropertySet::DigitalDemodulator, 0, 20},
        {TunerPropertySet::DigitalDemodulator, 1, 1},
        {TunerPropertySet::DigitalDemodulator, 2, 3},
        {TunerPropertySet::DigitalDemodulator, 5, 20000},
        {TunerPropertySet::DigitalDemodulator, 6, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(d.Get(filter, c.set, c.id), c.value) << static_cast<int>(c.set) << " id " << c.id;
    EXPECT_EQ(filter.current.outerFecType, 2);
    EXPECT_EQ(filter.current.reserved, -1);
    EXPECT_TRUE(filter.current.qpskDemodulator);
    EXPECT_EQ(filter.pending.frequencyMultiplier, 0u) << "pending stays zero until the first start";
}

// A hold is tied to a sequence number that rises by 25 with each acquisition. A filter may act on
// the device only while the number it remembers is the current one.
TEST(TunerDeviceTest, OneFilterHoldsTheDeviceAndTheFirstHoldOnlyPowersTheLnb) {
    Device d;
    // The card's setup turns the supply on, so it is switched off here to make the effect of the
    // acquisition visible.
    d.card.frontEnd.LnbPowerOff();
    TunerFilterState first, second;
    d.device.OpenFilter(first, false);
    d.device.OpenFilter(second, false);
    uint32_t firstPin = kStateStop, secondPin = kStateStop;

    const auto before = d.card.bridge.Counts();
    ASSERT_EQ(d.device.SetAntennaState(first, firstPin, kStateAcquire), kStatusSuccess);
    EXPECT_EQ(firstPin, kStateAcquire);
    EXPECT_TRUE(d.card.bridge.LnbPowered());
    EXPECT_EQ(d.card.frontEnd.GetLnbData().lnbPower, 1);
    EXPECT_EQ(d.card.bridge.Counts().registerWrites, before.registerWrites) << "no tune at acquisition";
    EXPECT_EQ(d.device.AcquisitionCount(), 1u);
    EXPECT_EQ(d.device.ResourceSequence(), 25u);

    // The refusal must leave no trace: the pin stays at STOP and the second filter holds nothing,
    // so it can try again later.
    EXPECT_EQ(d.device.SetAntennaState(second, secondPin, kStateAcquire), kStatusDeviceBusy);
    EXPECT_EQ(secondPin, kStateStop);
    EXPECT_FALSE(second.holdsResources);

    ASSERT_EQ(d.device.SetAntennaState(first, firstPin, kStateStop), kStatusSuccess);
    EXPECT_EQ(d.device.AcquisitionCount(), 0u);
    EXPECT_EQ(d.card.frontEnd.GetLnbData().lnbPower, 0) << "the power request is cleared";
    EXPECT_EQ(d.device.ReleaseResources(first), kStatusInvalidDeviceRequest) << "released twice";

    ASSERT_EQ(d.device.SetAntennaState(second, secondPin, kStateAcquire), kStatusSuccess);
    EXPECT_EQ(d.device.ResourceSequence(), 50u);
    // A filter whose hold is stale may not retune.
    first.holdsResources = true;
    // Imitates a filter that still believes in the first hold: it remembers 25 while the device is
    // at 50. Setting holdsResources alone would not show that the number is compared.
    first.heldSequence = 25;
    EXPECT_EQ(d.device.AcquireResources(first), kStatusInvalidDeviceRequest);

    EXPECT_EQ(d.device.SetAntennaState(second, secondPin, 4), kStatusInvalidParameter);
    // The pin is closed without going to STOP first, and the device must be free all the same.
    d.device.CloseAntennaPin(second, secondPin);
    EXPECT_EQ(d.device.AcquisitionCount(), 0u);
}

TEST(TunerDeviceTest, ClosingAFilterGivesBackWhatACommitAfterItsStopTook) {
    Device d;
    TunerFilterState first, second;
    d.device.OpenFilter(first, false);
    uint32_t firstPin = kStateStop;
    // Up to PAUSE and back through ACQUIRE to STOP. This way down matters, because it decides
    // which state the filter has on record when the later commit looks at it.
    d.Pause(first, firstPin);
    ASSERT_EQ(d.device.SetAntennaState(first, firstPin, kStateAcquire), kStatusSuccess);
    ASSERT_EQ(d.device.SetAntennaState(first, firstPin, kStateStop), kStatusSuccess);
    // The recorded state is still ACQUIRE: a channel changed while stopped
    // takes the device again.
    ASSERT_EQ(d.Tune(first, 11778000, kHorizontal, 27500), kStatusSuccess);
    ASSERT_EQ(d.device.AcquisitionCount(), 1u);
    // The pin is already at STOP here, yet the filter holds the device again through the commit.
    // Closing must release that hold too, or later filters would find the device busy.
    d.device.CloseAntennaPin(first, firstPin);
    d.device.CloseFilter(first);
    EXPECT_EQ(d.device.AcquisitionCount(), 0u);
    EXPECT_EQ(d.card.frontEnd.GetLnbData().lnbPower, 0);

    d.device.OpenFilter(second, false);
    uint32_t secondPin = kStateStop;
    EXPECT_EQ(d.device.SetAntennaState(second, secondPin, kStateAcquire), kStatusSuccess) << "not busy for good";
}

TEST(TunerDeviceTest, CommitTunesOnlyOnceTheGraphIsPausedOrRunning) {
    struct Case {
        const char* what;
        uint32_t kHz;
        int32_t polarity;
        bool locks;
    };
    // A lock needs both the frequency and the polarity of a described transponder: 11778 MHz locks
    // horizontally but not vertically. A commit without a lock still succeeds, and only the signal
    // statistics show the difference.
    const Case cases[] = {
        {"11778 MHz horizontal", 11778000, kHorizontal, true},
        {"11778 MHz vertical", 11778000, kVertical, false},
        {"12226 MHz vertical, 8PSK", 12226000, kVertical, false},
        {"an undescribed frequency", 11900000, kHorizontal, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Device d;
        TunerFilterState filter;
        d.device.OpenFilter(filter, false);
        uint32_t pin = kStateStop;
        // The pin is still at STOP, so the commit succeeds and the new frequency can be read, but
        // the hardware is not written. The tune itself has to wait for a commit in PAUSE or RUN.
        const auto untuned = d.card.bridge.Counts();
        ASSERT_EQ(d.Tune(filter, c.kHz, c.polarity, 27500), kStatusSuccess);
        EXPECT_EQ(d.card.bridge.Counts().registerWrites, untuned.registerWrites) << "stopped: only copied";
        EXPECT_EQ(d.Get(filter, TunerPropertySet::FrequencyFilter, 0), c.kHz);

        // ACQUIRE is not enough for statistics: they read as 0 without a question to the
        // demodulator, which would have left a trace line.
        ASSERT_EQ(d.device.SetAntennaState(filter, pin, kStateAcquire), kStatusSuccess);
        EXPECT_EQ(d.Get(filter, TunerPropertySet::SignalStats, 3), 0u) << "not yet active";
        EXPECT_EQ(d.Get(filter, TunerPropertySet::SignalStats, 0), 0u);
        EXPECT_TRUE(d.card.platform.TraceLines().empty()) << "the demodulator is not asked";
        ASSERT_EQ(d.device.SetAntennaState(filter, pin, kStatePause), kStatusSuccess);
        // The platform's clock is virtual, so the printed time counts the driver's own waits and
        // not the speed of the machine. It is printed only, not checked.
        const uint64_t start = d.card.platform.ElapsedMs();
        ASSERT_EQ(d.Tune(filter, c.kHz, c.polarity, 27500), kStatusSuccess);
        std::cout << "virtual time of a commit to " << c.what << ": " << d.card.platform.ElapsedMs() - start
                  << " ms\n";
        EXPECT_EQ(d.Get(filter, TunerPropertySet::SignalStats, 3), c.locks ? 1u : 0u) << "all four bytes";
        EXPECT_EQ(d.Get(filter, TunerPropertySet::SignalStats, 2), c.locks ? 1u : 0u);
        EXPECT_EQ(d.device.CommittedRecord().frequency, c.kHz);
        // Exactly one set of three, although two commits were made: neither the commit while
        // stopped nor the acquisition sends a notice.
        EXPECT_EQ(d.notices.codes, (std::vector<uint32_t>{ReceiverNotices::kBeforeRetune,
                                                          ReceiverNotices::kSatelliteCommit,
                                                          ReceiverNotices::kAfterRetune}));
        if (!c.locks)
            continue;
        // Read directly before the trace is looked at, because the last trace line must belong to
        // this query.
        const uint32_t strength = d.Get(filter, TunerPropertySet::SignalStats, 0);
        EXPECT_GT(strength, 50u);
        ASSERT_FALSE(d.card.platform.TraceLines().empty());
        EXPECT_EQ(d.card.platform.TraceLines().back(), "getSignalStrength == " + std::to_string(strength));
        EXPECT_GE(d.Get(filter, TunerPropertySet::SignalStats, 1), 40u);
        // The same commit again while locked must leave registers and GPIO alone, so a repeated
        // request does not interrupt reception.
        const auto locked = d.card.bridge.Counts();
        ASSERT_EQ(d.Tune(filter, c.kHz, c.polarity, 27500), kStatusSuccess);
        EXPECT_EQ(d.card.bridge.Counts().registerWrites, locked.registerWrites) << "repeated while locked";
        EXPECT_EQ(d.card.bridge.Counts().gpioCalls, locked.gpioCalls);
    }
}

TEST(TunerDeviceTest, CommittedSwitchPortGoesOutOnTheBus) {
    Device d;
    tuner::LnbData lnb;
    lnb.lnbPower = 1;
    lnb.diseqcPort = 3;
    lnb.lowMhz = lnb.highMhz = lnb.switchMhz = kUnset;
    // Stored before the tune, since the port reaches the switch only with the commit.
    d.card.frontEnd.SetLnbData(lnb);
    TunerFilterState filter;
    d.device.OpenFilter(filter, false);
    uint32_t pin = kStateStop;
    d.Pause(filter, pin);
    ASSERT_EQ(d.Tune(filter, 11778000, kHorizontal, 27500), kStatusSuccess);
    const auto messages = d.card.bridge.DiseqcMessages();
    ASSERT_EQ(messages.size(), 2u);
    // The low half of the last byte holds port, polarity and band. Port 3 gives (3 - 1) * 4 = 8,
    // horizontal adds 2, and the high band adds 1 because 11778 MHz lies above the 11700 MHz
    // switch frequency: 8 + 2 + 1 = 0xB.
    EXPECT_EQ(messages[1], (Bytes{0xE0, 0x10, 0x38, 0xFB}));
}

TEST(TunerDeviceTest, CommitFailuresComeAfterTheBdaCommit) {
    struct Case {
        const char* what;
        bool busFails;
        Status bdaCommit;
        bool staleHold;
        Status expected;
    };
    // When both sides fail, the status of the BDA commit is the one returned; a device error is
    // reported only after that commit went well.
    const Case cases[] = {
        {"all well", false, kStatusSuccess, false, kStatusSuccess},
        {"the bus fails", true, kStatusSuccess, false, kStatusIoDeviceError},
        {"the hold is stale", false, kStatusSuccess, true, kStatusInvalidDeviceRequest},
        {"the BDA commit fails", false, kStatusUnsuccessful, false, kStatusUnsuccessful},
        {"both fail", true, kStatusUnsuccessful, false, kStatusUnsuccessful},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Device d;
        d.notices.known = false;
        TunerFilterState filter;
        d.device.OpenFilter(filter, false);
        uint32_t pin = kStateStop;
        d.Pause(filter, pin);
        // Injected only after the filter reached PAUSE, so the failure meets the commit and not
        // the acquisition.
        if (c.busFails)
            d.card.bridge.FailOpens(0xFFFFFFFF);
        if (c.staleHold)
            filter.heldSequence = 0;
        d.bda.commitStatus = c.bdaCommit;
        EXPECT_EQ(d.Tune(filter, 11778000, kHorizontal, 27500), c.expected);
        // The BDA commit runs once and the current record takes the new frequency in each case,
        // failures included. A caller that gets an error must not conclude that the old record is
        // still in place.
        EXPECT_EQ(d.bda.commits, 1);
        EXPECT_EQ(filter.current.frequency, 11778000u);
        EXPECT_FALSE(filter.changesPending);
        EXPECT_TRUE(d.notices.codes.empty()) << "no component, no notices";
        // A stale hold ends the work before the component is looked up, while a bus failure comes
        // after the lookup.
        EXPECT_EQ(d.notices.lookups, c.staleHold ? 0 : 1);
    }
}

TEST(TunerDeviceTest, EmulationFilterTunesThroughTheMapping) {
    Device d;
    TunerFilterState filter;
    d.device.OpenFilter(filter, true);
    EXPECT_TRUE(filter.dvbtEmulation);
    uint32_t pin = kStateStop;
    d.Pause(filter, pin);
    ASSERT_EQ(d.device.StartChanges(filter, d.bda), kStatusSuccess);
    // Only the frequency is set: 545000 kHz is not a satellite frequency but selects a mapping
    // entry, which supplies the satellite side of the tune.
    d.Set(filter, TunerPropertySet::FrequencyFilter, 0, 545000);
    ASSERT_EQ(d.device.CommitChanges(filter, d.bda), kStatusSuccess);
    EXPECT_EQ(d.notices.codes[1], ReceiverNotices::kEmulationCommit);
    const auto messages = d.card.bridge.DiseqcMessages();
    ASSERT_EQ(messages.size(), 2u);
    // Built like the switch message for port 3: port 1 adds (1 - 1) * 4 = 0, and vertical and the
    // low band add nothing, so the low half is 0.
    EXPECT_EQ(messages[1], (Bytes{0xE0, 0x10, 0x38, 0xF0})) << "entry 0: port 1, vertical";
}

TEST(TunerDeviceTest, ChangeStateAnswersPendingFromTheLibraryOrTheFlag) {
    Device d;
    TunerFilterState filter;
    d.device.OpenFilter(filter, false);
    uint32_t information = 0;
    // A size query: no buffer and size 0 are answered with the 4 bytes needed and a status of its
    // own instead of success.
    EXPECT_EQ(d.device.GetChangeState(filter, d.bda, nullptr, 0, &information), kStatusMoreEntries);
    EXPECT_EQ(information, 4u);

    struct Case {
        bool libraryPending;
        bool setAfterStart;
        uint32_t state;
    };
    // The answer is 1 as soon as the library reports pending changes or the filter's own flag is
    // set, and 0 only when neither holds.
    for (const Case& c : {Case{false, false, 0}, Case{true, false, 1}, Case{false, true, 1}, Case{true, true, 1}}) {
        // Clears the flag left by the round before, so each case decides for itself whether a set
        // follows the start.
        ASSERT_EQ(d.device.StartChanges(filter, d.bda), kStatusSuccess);
        EXPECT_FALSE(filter.changesPending);
        if (c.setAfterStart)
            d.Set(filter, TunerPropertySet::FrequencyFilter, 2, 7);
        d.bda.pending = c.libraryPending;
        uint8_t out[4] = {0xCC, 0xCC, 0xCC, 0xCC};
        ASSERT_EQ(d.device.GetChangeState(filter, d.bda, out, 4, &information), kStatusSuccess);
        EXPECT_EQ(out[0], c.state);
        // The answer is a full 4-byte word; the last byte would still be 0xCC if only the first
        // had been written.
        EXPECT_EQ(out[3], 0);
    }

    // A failing start leaves the pending record and flag alone.
    d.bda.startStatus = kStatusUnsuccessful;
    // Set before the start that fails. A successful start would have cleared the flag and replaced
    // this pending frequency with the current one.
    d.Set(filter, TunerPropertySet::FrequencyFilter, 0, 11778000);
    EXPECT_EQ(d.device.StartChanges(filter, d.bda), kStatusUnsuccessful);
    EXPECT_TRUE(filter.changesPending);
    EXPECT_EQ(filter.pending.frequency, 11778000u);
}

TEST(TunerDeviceTest, SetsReachTheFrontEndAndThePendingRecord) {
    Device d;
    TunerFilterState filter;
    d.device.OpenFilter(filter, false);
    d.device.StartChanges(filter, d.bda);

    // A known value that none of the cases sets, so the first case shows that the set really
    // reached the front end.
    d.card.frontEnd.SetFrequency(11000000);
    struct Case {
        const char* what;
        TunerPropertySet set;
        uint32_t id;
        uint32_t value;
        Status status;
        uint32_t frontEndFrequency;
    };
    // Frequencies of -1 and 0 go into the pending record but not to the front end, which keeps
    // 11778000. The inner FEC type is refused, and its pending value stays at the default 1
    // instead of becoming 2.
    const Case cases[] = {
        {"frequency", TunerPropertySet::FrequencyFilter, 0, 11778000, kStatusSuccess, 11778000},
        {"frequency -1", TunerPropertySet::FrequencyFilter, 0, 0xFFFFFFFF, kStatusSuccess, 11778000},
        {"frequency 0", TunerPropertySet::FrequencyFilter, 0, 0, kStatusSuccess, 11778000},
        {"multiplier 1", TunerPropertySet::FrequencyFilter, 5, 1, kStatusSuccess, 11778000},
        {"inner FEC type", TunerPropertySet::DigitalDemodulator, 1, 2, kStatusNotSupported, 11778000},
        {"range", TunerPropertySet::FrequencyFilter, 2, 3, kStatusSuccess, 11778000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Cleared by hand before each set, to show that even the refused one raises the flag.
        filter.changesPending = false;
        EXPECT_EQ(d.Set(filter, c.set, c.id, c.value), c.status);
        EXPECT_TRUE(filter.changesPending) << "set before anything else";
        EXPECT_EQ(d.card.frontEnd.Frequency(), c.frontEndFrequency);
    }
    EXPECT_EQ(filter.pending.frequency, 0u) << "the last frequency set";
    EXPECT_EQ(filter.pending.frequencyMultiplier, 1u);
    EXPECT_EQ(filter.pending.innerFecType, 1);
    EXPECT_EQ(filter.pending.range, 3u);
    EXPECT_EQ(d.Get(filter, TunerPropertySet::FrequencyFilter, 5), 1000u) << "gets answer from the current record";

    // Null buffers; the private sets.
    uint32_t returned = 7;
    EXPECT_EQ(GetTunerProperty(filter, d.card.frontEnd, TunerPropertySet::FrequencyFilter, 0, nullptr, 4, &returned),
              kStatusInvalidParameter);
    EXPECT_EQ(returned, 0u);
    // Numbered bytes, so a shifted or shortened copy would not compare equal.
    Bytes message(188);
    for (size_t i = 0; i < message.size(); ++i)
        message[i] = static_cast<uint8_t>(i);
    // The message is only stored and given back: the set must not touch the bridge at all.
    const auto before = d.card.bridge.Counts();
    EXPECT_EQ(SetTunerProperty(filter, d.card.frontEnd, TunerPropertySet::TunerPrivate, 0, message.data(), 188),
              kStatusSuccess);
    EXPECT_EQ(d.card.bridge.Counts().accesses, before.accesses);
    Bytes back(188);
    EXPECT_EQ(GetTunerProperty(filter, d.card.frontEnd, TunerPropertySet::TunerPrivate, 0, back.data(), 188, &returned),
              kStatusSuccess);
    EXPECT_EQ(back, message);
    EXPECT_EQ(returned, 188u);

    // Eleven words make the 44 bytes passed below; the seven not listed are 0. This set writes
    // straight into the current record, without a transaction.
    const uint32_t change[11] = {12188000, 0, 8, 22000};
    EXPECT_EQ(SetTunerProperty(filter, d.card.frontEnd, TunerPropertySet::TunerPrivate, 2,
                               reinterpret_cast<const uint8_t*>(change), 44),
              kStatusSuccess);
    EXPECT_EQ(filter.current.frequency, 12188000u);
    EXPECT_EQ(filter.current.innerFecRate, 5);
    EXPECT_EQ(filter.current.symbolRate, 22000u);
    EXPECT_EQ(d.card.frontEnd.Frequency(), 11778000u) << "the front end is not told";

    EXPECT_EQ(d.Get(filter, TunerPropertySet::TunerPrivate, 1, kStatusNotSupported), 0xCCCCCCCCu);
    EXPECT_EQ(d.Get(filter, TunerPropertySet::TunerPrivate, 3, kStatusNotSupported), 0xCCCCCCCCu);
    EXPECT_EQ(d.Get(filter, TunerPropertySet::DemodulatorPrivate, 0), 0u);
    EXPECT_EQ(d.Get(filter, TunerPropertySet::DemodulatorPrivate, 1, kStatusNotSupported), 0xCCCCCCCCu);
}

TEST(TunerDeviceTest, PowerChangesReinitialiseAndReleaseTheLnb) {
    for (const uint32_t state : {kPowerD0, kPowerD1, kPowerD3}) {
        SCOPED_TRACE(state);
        Device d;
        d.card.frontEnd.SetFrequency(11778000);
        // Raised beforehand so that D1 and D3 must be seen to clear it. The flag does not belong
        // to the device object, so its state outlives the device.
        SetWakeUp(true);
        d.device.SetPower(state);
        EXPECT_EQ(WakeUp(), state == kPowerD0);
        EXPECT_TRUE(FirstLockFlag());
        // Only D0 initialises the front end again, which puts its frequency back to 1120000; the
        // other states keep the one that was set.
        EXPECT_EQ(d.card.frontEnd.Frequency(), state == kPowerD0 ? 1120000u : 11778000u);
        EXPECT_EQ(d.card.frontEnd.GetLnbData().lnbPower, state == kPowerD3 ? 1 : 0);
    }

    // A pin's state change while asleep waits five virtual seconds, then goes on.
    Device d;
    TunerFilterState filter;
    d.device.OpenFilter(filter, false);
    uint32_t pin = kStateStop;
    EXPECT_EQ(d.device.SetAntennaState(filter, pin, kStateAcquire), kStatusSuccess);
    // 500 waits of 10 ms each. After that the state change is carried out although the device is
    // still asleep, so a caller is delayed but not refused.
    EXPECT_EQ(d.card.platform.ElapsedMs(), 5000u);
    EXPECT_EQ(d.card.platform.TraceLines(), std::vector<std::string>(500, "g_WakeUp == 0")) << "one line a wait";
    SetWakeUp(true);
    EXPECT_EQ(d.device.SetAntennaState(filter, pin, kStatePause), kStatusSuccess);
    EXPECT_EQ(d.card.platform.TraceLines().size(), 500u) << "awake: no wait";
}

TEST(TunerDeviceTest, IntersectionGivesTheFixedFormatOfTheCallersRange) {
    struct Case {
        const char* what;
        uint32_t needed;
        uint32_t formatSize;
        uint32_t rangeBytes;
        uint32_t outSize;
        Status status;
        uint32_t information;
    };
    // Both the size stated in the range and the bytes really passed must reach the needed size: 63
    // stated or 40 passed gives no match for 64. The output buffer is looked at after that, and
    // one that is too small gets the needed size back.
    const Case cases[] = {
        {"antenna", 64, 64, 64, 64, kStatusSuccess, 64},
        {"antenna, larger range and buffer", 64, 80, 80, 100, kStatusSuccess, 64},
        {"antenna, 63-byte range", 64, 63, 64, 64, kStatusNoMatch, 0},
        {"antenna, range cut short", 64, 64, 40, 64, kStatusNoMatch, 0},
        {"antenna, 10-byte buffer", 64, 64, 64, 10, kStatusBufferOverflow, 64},
        {"antenna, size query", 64, 64, 64, 0, kStatusBufferOverflow, 64},
        {"transport", 88, 88, 88, 88, kStatusSuccess, 88},
        {"transport, 64-byte range", 88, 64, 88, 88, kStatusNoMatch, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes range(c.rangeBytes);
        for (size_t i = 0; i < range.size(); ++i)
            range[i] = static_cast<uint8_t>(i + 1);
        // Overwrites the first four numbered bytes with the stated size, which may differ from the
        // bytes really passed.
        std::memcpy(range.data(), &c.formatSize, 4);
        // Eight extra bytes behind the stated size, so a write past the end lands in memory the
        // test can check.
        Bytes out(c.outSize + 8, 0xCC);
        uint32_t information = 0;
        EXPECT_EQ(IntersectFixedFormat(c.needed, range.data(), c.rangeBytes, c.outSize ? out.data() : nullptr,
                                       c.outSize, &information),
                  c.status);
        EXPECT_EQ(information, c.information);
        if (c.status == kStatusSuccess) {
            EXPECT_EQ(Bytes(out.begin(), out.begin() + c.needed), Bytes(range.begin(), range.begin() + c.needed));
        }
        // After a success the first byte behind the format is checked; otherwise byte 0, because a
        // refused request must not write even a part.
        EXPECT_EQ(out[c.status == kStatusSuccess ? c.needed : 0], 0xCC) << "nothing beyond";
    }
}

TEST(TunerDeviceTest, DriverDataValuesOfAtMostTenBytes) {
    struct Case {
        const char* what;
        Bytes data;
        uint32_t infoSize;  // 0: header and data
        bool read;
        uint32_t value;
    };
    // Up to ten bytes are accepted, but only the first four form the value: 1, 2, 3, 4 gives
    // 0x04030201. Shorter data is filled up with zeros, so 0x34, 0x12 gives 0x1234 and no data
    // gives 0.
    const Case cases[] = {
        {"a DWORD", {0x10, 0, 0, 0}, 0, true, 0x10},
        {"ten bytes", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, 0, true, 0x04030201},
        {"eleven bytes", Bytes(11, 1), 0, false, 0},
        {"two bytes", {0x34, 0x12}, 0, true, 0x1234},
        {"no data", {}, 0, true, 0},
        {"data beyond the answer", {1, 2, 3, 4}, 14, false, 0},
        {"no header", {}, 11, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const uint32_t length = static_cast<uint32_t>(c.data.size());
        Bytes info(kPartialInfoHeader + length, 0);
        // The length field takes bytes 8 to 11, so an answer of 11 bytes cuts it short. With 14
        // bytes the field is complete, but the four data bytes it announces are not.
        std::memcpy(info.data() + 8, &length, 4);
        std::copy(c.data.begin(), c.data.end(), info.begin() + kPartialInfoHeader);
        uint32_t value = 0xCCCCCCCC;
        EXPECT_EQ(DriverDataValue(info.data(), c.infoSize ? c.infoSize : static_cast<uint32_t>(info.size()), &value),
                  c.read);
        // A refused value leaves the variable as it was, so a caller can put its default there
        // first.
        EXPECT_EQ(value, c.read ? c.value : 0xCCCCCCCC);
    }
}

}  // namespace
