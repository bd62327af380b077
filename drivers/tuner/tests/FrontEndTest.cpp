// The satellite front end tuning the bridge model: what locks and what does
// not, the DiSEqC switch, repeated commits, the terrestrial mapping, the
// DiSEqC requests and the answers when the bus fails.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <future>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "drivers/tuner/tests/TunerCard.h"

namespace {

using Bytes = std::vector<uint8_t>;

using tunertest::Card;
using tunertest::kHorizontal;
using tunertest::kMac;
using tunertest::kVertical;
// This bounds real time, unlike the card's virtual clock: a setter that blocks ends in a failed
// expectation after a minute instead of hanging the test run.
constexpr auto kHangLimit = std::chrono::seconds(60);

// Each case runs on a fresh card, once with the first-lock flag raised and once with it cleared.
// The flag decides whether a thread is started for the polarisation, but it must not change what
// locks.
TEST(FrontEndTest, LocksOnlyOnDescribedQpskCarriersOfThatPolarisation) {
    struct Case {
        uint32_t frequencyKhz;
        int32_t polarity;
        uint32_t symbolRate;
        bool locks;
        const char* what;
    };
    // The frequencies all lie above the LNB switch frequency of 11700 MHz, so the 10600 MHz
    // oscillator serves them: 11778 MHz arrives at 1178 MHz and 11785 MHz at 1185 MHz. That is why
    // one tone expectation fits every row.
    const Case cases[] = {
        {11778000, kHorizontal, 27500, true, "the horizontal QPSK mux"},
        {11778000, kVertical, 27500, false, "its frequency, vertical"},
        {12226000, kVertical, 27500, false, "the 8PSK mux, beyond a QPSK demodulator"},
        {11900000, kHorizontal, 27500, false, "an undescribed frequency"},
        {11778000, kHorizontal, 22000, false, "the right carrier at another rate"},
        {11785000, kHorizontal, 27500, true, "7 MHz beside the carrier, within the sweep"},
    };
    for (const bool firstLock : {true, false}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            Card card;
            // The flag is reached through free functions, not through the card, so each run puts
            // it into a known state itself, whatever an earlier case or test left behind.
            if (firstLock)
                tuner::RaiseFirstLockFlag();
            else
                card.Tune(11900000, kVertical, 27500);  // a first lock clears the flag
            ASSERT_EQ(tuner::FirstLockFlag(), firstLock);
            // Time and thread count are read after the preparing tune, so that neither its virtual
            // time nor any thread it started enters the figures below.
            const uint64_t before = card.platform.ElapsedMs();
            const uint32_t threads = card.platform.ThreadsStarted();
            // The result says that the commands went through, not that a signal was found: it is
            // true for the four cases without a lock as well.
            EXPECT_TRUE(card.Tune(c.frequencyKhz, c.polarity, c.symbolRate));
            std::cout << "virtual time of tuning " << c.what << " (" << c.frequencyKhz << " kHz"
                      << (firstLock ? ", first lock" : "") << "): " << card.platform.ElapsedMs() - before
                      << " ms\n";
            EXPECT_EQ(card.frontEnd.LockStatus(), c.locks ? 1u : 0u);
            EXPECT_EQ(card.bridge.Horizontal(), c.polarity == kHorizontal);
            EXPECT_TRUE(card.bridge.ToneOn()) << "high band";
            EXPECT_EQ(card.platform.ThreadsStarted() - threads, firstLock ? 0u : 1u) << "the polarisation thread";
            // A quality of 40 parts the locked cases from the unlocked ones. Strength is checked
            // only under lock; without one, this test expects no particular figure of it.
            if (c.locks) {
                EXPECT_GE(card.frontEnd.SignalQuality(), 40u);
                EXPECT_GT(card.frontEnd.SignalStrength(), 50u);
            } else {
                EXPECT_LT(card.frontEnd.SignalQuality(), 40u);
            }
        }
    }
}

TEST(FrontEndTest, LowBandSwitchesTheToneOffAndTheSupplyFollowsTheRequest) {
    Card card;
    // 11700 MHz is the switch frequency itself and still counts as low band, with an intermediate
    // frequency of 11700 - 9750 = 1950 MHz, so the tone stays off.
    EXPECT_TRUE(card.Tune(11700000, kHorizontal, 27500));
    EXPECT_FALSE(card.bridge.ToneOn());
    EXPECT_TRUE(card.bridge.LnbPowered());

    // Switching the power off only stores the request. The bridge's supply changes when the next
    // tune applies it, so a caller that needs the supply gone has to tune again.
    card.frontEnd.LnbPowerOff();
    EXPECT_TRUE(card.bridge.LnbPowered()) << "the supply follows at the next tune";
    // The same carrier locks in the test above. With the supply off the tune still reports success
    // but nothing is received, so its result alone does not prove reception.
    EXPECT_TRUE(card.Tune(11778000, kHorizontal, 27500));
    EXPECT_FALSE(card.bridge.LnbPowered());
    EXPECT_EQ(card.frontEnd.LockStatus(), 0u);
}

TEST(FrontEndTest, CommittedSwitchCommandNamesPortBandAndPolarisation) {
    struct Case {
        uint8_t port;
        int32_t polarity;
        uint32_t frequencyKhz;
        Bytes command;
        bool locks;
    };
    // The last command byte is 0xF0 plus (port - 1) * 4, plus 2 for horizontal, plus 1 for the
    // high band. Port 3, horizontal, 11778 MHz gives 0xF0 + 8 + 2 + 1 = 0xFB; port 3, vertical,
    // 11700 MHz gives 0xF0 + 8 = 0xF8. Ports 0 and 5, just outside the four values that two port
    // bits can hold, send nothing.
    const Case cases[] = {
        {3, kHorizontal, 11778000, {0xE0, 0x10, 0x38, 0xFB}, true},
        {2, kHorizontal, 11778000, {0xE0, 0x10, 0x38, 0xF7}, false},  // the dish hangs on port 3
        {3, kVertical, 11700000, {0xE0, 0x10, 0x38, 0xF8}, false},
        {1, kHorizontal, 11700000, {0xE0, 0x10, 0x38, 0xF2}, false},
        {0, kHorizontal, 11778000, {}, false},
        {5, kHorizontal, 11778000, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "port " << int{c.port});
        sim::DishSetup dish;
        dish.switchPort = 3;
        Card card(dish);
        tuner::LnbData lnb;
        lnb.lnbPower = 1;
        lnb.diseqcPort = c.port;
        // Unset frequencies leave the card's own oscillator values in force, so the band still
        // changes at 11700 MHz and the band bit in the expected commands follows from that.
        lnb.lowMhz = lnb.highMhz = lnb.switchMhz = tuner::kUnset;
        card.frontEnd.SetLnbData(lnb);
        EXPECT_TRUE(card.Tune(c.frequencyKhz, c.polarity, 27500));
        const auto messages = card.bridge.DiseqcMessages();
        // An unusable port suppresses the whole exchange, including the message that otherwise
        // comes before the switch command. The lock is not compared for these rows.
        if (c.command.empty()) {
            EXPECT_TRUE(messages.empty());
            continue;
        }
        // The count is asserted because both messages are indexed next. Their order counts too:
        // the switch command has to come second.
        ASSERT_EQ(messages.size(), 2u);
        EXPECT_EQ(messages[0], (Bytes{0xE0, 0x10, 0x00, 0xF0}));
        EXPECT_EQ(messages[1], c.command);
        // Of the rows that send a command, only the first finds the dish. The same carrier through
        // port 2 stays unlocked although the tune itself succeeds.
        EXPECT_EQ(card.frontEnd.LockStatus(), c.locks ? 1u : 0u);
    }
}

// The LNB type decides where the oscillators come from; the switch command's
// band bit and the tone show which one was chosen.
TEST(FrontEndTest, LnbTypeChoosesTheOscillators) {
    struct Case {
        const char* what;
        uint32_t lnbType, lowMhz, highMhz, switchMhz;
        bool bdaValuesUnset;  // BDA oscillators of 0 kHz: the MHz values count
        uint32_t frequencyKhz;
        uint8_t committed;
        bool tone;
    };
    // At 11778 MHz a switch at 12000 MHz selects the low oscillator and one at 11000 MHz the high
    // one. Both BDA rows carry 12000 in the driver data: while the kHz values are set they win,
    // and 11778 lies above their 11700, so the band is high; once they are 0 the 12000 counts and
    // the band is low.
    const Case cases[] = {
        {"C band", 1, 0, 0, 0, false, 3800000, 0xF0, false},
        {"universal", 2, 0, 0, 0, false, 11778000, 0xF1, true},
        {"custom, high switch", 3, 10000, 10750, 12000, false, 11778000, 0xF0, false},
        {"custom, low switch", 3, 10000, 10750, 11000, false, 11778000, 0xF1, true},
        {"BDA values in kHz", 0, 10000, 10750, 12000, false, 11778000, 0xF1, true},
        {"BDA values unset", 0, 10000, 10750, 12000, true, 11778000, 0xF0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tuner::DriverDataValues driverData;
        driverData.lnbType = c.lnbType;
        driverData.lowMhz = c.lowMhz;
        driverData.highMhz = c.highMhz;
        driverData.switchMhz = c.switchMhz;
        // A valid port is needed here, because without one no switch command is sent and there
        // would be no band bit to read.
        driverData.diseqcPort = 1;
        Card card(sim::DishSetup{}, driverData);
        if (c.bdaValuesUnset) {
            card.frontEnd.SetLnbLowOscillator(0);
            card.frontEnd.SetLnbHighOscillator(0);
            card.frontEnd.SetLnbSwitchFrequency(0);
        }
        // Port 1 and vertical polarisation add nothing to the last command byte, so 0xF0 or 0xF1
        // shows the band bit alone.
        EXPECT_TRUE(card.Tune(c.frequencyKhz, kVertical, 27500));
        const auto messages = card.bridge.DiseqcMessages();
        ASSERT_EQ(messages.size(), 2u);
        EXPECT_EQ(messages[1], (Bytes{0xE0, 0x10, 0x38, c.committed}));
        EXPECT_EQ(card.bridge.ToneOn(), c.tone);
    }
}

TEST(FrontEndTest, RepeatedCommitWhileLockedLeavesTheBusAlone) {
    Card card;
    ASSERT_TRUE(card.Tune(11778000, kHorizontal, 27500));
    ASSERT_EQ(card.frontEnd.LockStatus(), 1u);

    // The counters and the virtual time are taken once the lock stands, so a register write, GPIO
    // call or wait made by the second commit shows up as a difference. Register accesses that only
    // read are not compared.
    const sim::BridgeModel::Counters before = card.bridge.Counts();
    const uint64_t time = card.platform.ElapsedMs();
    EXPECT_TRUE(card.frontEnd.CommitChanges(false));
    const sim::BridgeModel::Counters after = card.bridge.Counts();
    EXPECT_EQ(after.registerWrites, before.registerWrites);
    EXPECT_EQ(after.gpioCalls, before.gpioCalls);
    EXPECT_EQ(card.platform.ElapsedMs(), time);

    // Another value tunes again.
    card.frontEnd.SetSymbolRate(27000);
    // The shortcut depends on unchanged values, not on the lock alone: 27000 in place of 27500
    // makes the commit program the demodulator again.
    EXPECT_TRUE(card.frontEnd.CommitChanges(false));
    EXPECT_GT(card.bridge.Counts().registerWrites, after.registerWrites);
}

TEST(FrontEndTest, TunesWriteTheirTraceLines) {
    const std::string start = "CDVBSDemod::mb86a16_TuneTo---start";
    const std::string end = "CDVBSDemod::mb86a16_TuneTo---end";
    const std::string noSignal = "No signal!\n";
    struct Case {
        const char* what;
        uint32_t frequencyKhz;
        int32_t polarity;
        std::function<void(sim::BridgeModel&)> inject;
        std::vector<std::string> lines;
    };
    // The lines are compared whole and in order. Unreadable sync leaves each of the six search
    // attempts without a signal, while a failed register write adds one line naming the register.
    // Both still reach the end line.
    const Case cases[] = {
        {"a carrier that locks", 11778000, kHorizontal, [](sim::BridgeModel&) {},
         {start, "Lock Freq/Symb/hv/Tone/Diseqc/LnbType/LnbV1/LnbV2/LnbSW/bWait: 11778/27500/1/1/0/1/9750/10600/11700/1\n",
          end}},
        {"the carrier without sync", 11778000, kHorizontal,
         [](sim::BridgeModel& b) { b.FailRegisterReads(0x10, 0x0D); },
         {start, "Lock Freq/Symb/hv/Tone/Diseqc/LnbType/LnbV1/LnbV2/LnbSW/bWait: 11778/27500/1/1/0/1/9750/10600/11700/1\n",
          noSignal, noSignal, noSignal, noSignal, noSignal, noSignal, end}},  // one a search attempt
        {"low band, vertical", 11000000, kVertical, [](sim::BridgeModel&) {},
         {start, "Lock Freq/Symb/hv/Tone/Diseqc/LnbType/LnbV1/LnbV2/LnbSW/bWait: 11000/27500/0/0/0/1/9750/10600/11700/1\n",
          end}},
        {"a failed write of register 0x16", 11778000, kHorizontal,
         [](sim::BridgeModel& b) { b.FailRegisterWrites(0x10, 0x16); },
         {start, "Lock Freq/Symb/hv/Tone/Diseqc/LnbType/LnbV1/LnbV2/LnbSW/bWait: 11778/27500/1/1/0/1/9750/10600/11700/1\n",
          "DVBS----------_i2c_interface.writeRegister(MB86A16_I2C_CHIPADDR,0x16,&in_val,1) == FALSE return", end}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Card card;
        c.inject(card.bridge);
        // The result of the tune is ignored on purpose, since some rows inject a failure and only
        // the trace matters here.
        card.Tune(c.frequencyKhz, c.polarity, 27500);
        EXPECT_EQ(card.platform.TraceLines(), c.lines);
    }

    Card card;
    ASSERT_TRUE(card.Tune(11778000, kHorizontal, 27500));
    // This marks where the second commit's lines begin, so that the lines of the first tune can be
    // left out of the comparison.
    const size_t tuned = card.platform.TraceLines().size();
    ASSERT_TRUE(card.frontEnd.CommitChanges(false));
    const std::vector<std::string> lines = card.platform.TraceLines();
    // A repeated commit writes the start line and returns without the end line, so a start with no
    // matching end is normal in this trace.
    EXPECT_EQ(std::vector<std::string>(lines.begin() + static_cast<long>(tuned), lines.end()),
              (std::vector<std::string>{start, "Repeated Lock command... but signal is fine !\r\n"}));
}

TEST(FrontEndTest, SettersDoNotWaitForATuneInProgress) {
    Card card;
    // The future lives outside the hook because the destructor of a future from std::async waits
    // for its task: inside the hook, a blocked setter would then hang the tune for good. Declared
    // after the card, it is also destroyed first, so the task cannot outlive the card it uses.
    std::future<void> set;
    // While the demodulator is being programmed, another thread sets values.
    card.bridge.OnRegisterWrite(0x21, [&] {
        set = std::async(std::launch::async, [&] {
            card.frontEnd.SetSymbolRate(22000);
            card.frontEnd.SetPolarity(kVertical);
        });
        // The tune stands still inside this hook until the setters return. If they needed
        // something the tune holds, the wait would run into its limit and fail, and the tune would
        // then go on.
        EXPECT_EQ(set.wait_for(kHangLimit), std::future_status::ready);
    });
    // In the first test neither a rate of 22000 nor vertical polarisation locks at this frequency,
    // so a lock here shows that the values set midway did not reach the running tune.
    EXPECT_TRUE(card.Tune(11778000, kHorizontal, 27500));
    EXPECT_EQ(card.frontEnd.LockStatus(), 1u) << "the tune works from its copy";
}

TEST(FrontEndTest, TerrestrialFrequencyTunesItsMappedTransponder) {
    Card card;
    card.frontEnd.SetFrequency(545000);
    // With true, the commit looks the frequency up as a mapping key and tunes the satellite
    // transponder of that entry, here the one with key 545000.
    EXPECT_TRUE(card.frontEnd.CommitChanges(true));
    // Entry 0: port 1, vertical, no band (no usable oscillator).
    const auto messages = card.bridge.DiseqcMessages();
    ASSERT_EQ(messages.size(), 2u);
    // The entry's 12308 MHz lies above 11700 MHz, yet the band bit is clear because no oscillator
    // is usable. Port 1 and vertical add nothing either, which leaves 0xF0.
    EXPECT_EQ(messages[1], (Bytes{0xE0, 0x10, 0x38, 0xF0}));
    EXPECT_FALSE(card.bridge.Horizontal());
    EXPECT_EQ(card.frontEnd.Frequency(), 545000u) << "the terrestrial frequency is put back";

    const tuner::T2SMappingEntry first = card.frontEnd.MappingEntry(0);
    EXPECT_EQ(first.satelliteFrequency, 12308000);
    EXPECT_EQ(first.symbolRate, 22425);
    struct Key {
        uint32_t index;
        int32_t key;
    };
    // The samples pin the ends of regular runs. Entries 11 to 13 are one group, 474000 with a
    // neighbour 167 below and above it; 49 groups further on, in steps of 8000, 474167 becomes
    // 866167 at entry 160. From 161 on, the entries sampled have key 0.
    for (const Key& k : {Key{0, 545000}, Key{1, 57500}, Key{3, 177500}, Key{10, 226500}, Key{11, 473833},
                         Key{12, 474000}, Key{13, 474167}, Key{160, 866167}, Key{161, 0}, Key{179, 0}})
        EXPECT_EQ(card.frontEnd.MappingEntry(k.index).key, k.key) << "entry " << k.index;
}

TEST(FrontEndTest, DiseqcRequestsSendAtMostFiveBytes) {
    struct Case {
        uint32_t length;
        Bytes sent;
    };
    const Bytes message = {0xE0, 0x31, 0x6B, 0x12, 0x34, 0x56};
    const Case cases[] = {
        {3, {0xE0, 0x31, 0x6B}},
        {4, {0xE0, 0x31, 0x6B, 0x12}},
        {5, {0xE0, 0x31, 0x6B, 0x12, 0x34}},
        {6, {0xE0, 0x31, 0x6B, 0x12, 0x34}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        Card card;
        // A request is 16 bytes: the length as a little-endian word, then the message from offset
        // 4.
        Bytes request(16, 0);
        request[0] = static_cast<uint8_t>(c.length);
        // All six message bytes are copied whatever the length says, so the number of bytes sent
        // can only come from the length field.
        std::copy(message.begin(), message.end(), request.begin() + 4);
        tuner::DiseqcRecord record;
        ASSERT_TRUE(tuner::ParseDiseqcRecord(request.data(), 16, &record));
        EXPECT_TRUE(card.frontEnd.SendDiseqcRecord(record));
        ASSERT_EQ(card.bridge.DiseqcMessages().size(), 1u);
        EXPECT_EQ(card.bridge.DiseqcMessages()[0], c.sent);
        // The stored record keeps the requested length: for 6 it reads back as 6, although five
        // bytes went out on the bus.
        EXPECT_EQ(card.frontEnd.LastDiseqcRecord().length, c.length);
    }

    // Lengths outside 3 to 6 and other sizes are refused.
    Bytes request(17, 0);
    tuner::DiseqcRecord record;
    // 0x103 has a low byte of 3, which would pass on its own, so its refusal shows that the length
    // is read as more than one byte.
    for (const uint32_t length : {0u, 2u, 7u, 0x103u}) {
        request[0] = static_cast<uint8_t>(length);
        request[1] = static_cast<uint8_t>(length >> 8);
        EXPECT_FALSE(tuner::ParseDiseqcRecord(request.data(), 16, &record)) << length;
    }
    // The length is made valid again, so that the refusals below come from the size or the null
    // pointer alone. The buffer has 17 bytes to back the largest size passed.
    request[0] = 4;
    request[1] = 0;
    EXPECT_FALSE(tuner::ParseDiseqcRecord(request.data(), 15, &record));
    EXPECT_FALSE(tuner::ParseDiseqcRecord(request.data(), 17, &record));
    EXPECT_FALSE(tuner::ParseDiseqcRecord(nullptr, 16, &record));
}

TEST(FrontEndTest, BusFailuresGiveFailureAndNoLock) {
    struct Case {
        const char* what;
        std::function<void(sim::BridgeModel&)> inject;
        bool commits;
        uint32_t locked;
        bool diseqcSends;
    };
    // The rows separate three results. The restart register is needed by the search but not for
    // sending DiSEqC; the DiSEqC data register matters only for sending, as this card has no
    // switch port set. Failed reads of sync or quality do not fail the commit, but each of them
    // alone prevents a lock.
    const Case cases[] = {
        {"every open fails", [](sim::BridgeModel& b) { b.FailOpens(0xFFFFFFFF); }, false, 0, false},
        {"the tone mode register", [](sim::BridgeModel& b) { b.FailRegisterWrites(0x10, 0x20); }, false, 0, false},
        {"the restart register, written only by the search", [](sim::BridgeModel& b) { b.FailRegisterWrites(0x10, 0x0C); },
         false, 0, true},
        {"the DiSEqC data register", [](sim::BridgeModel& b) { b.FailRegisterWrites(0x10, 0x18); }, true, 1,
         false},
        {"the sync register reads", [](sim::BridgeModel& b) { b.FailRegisterReads(0x10, 0x0D); }, true, 0, true},
        {"the quality register reads", [](sim::BridgeModel& b) { b.FailRegisterReads(0x10, 0x26); }, true, 0,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Card card;
        c.inject(card.bridge);
        EXPECT_EQ(card.Tune(11778000, kHorizontal, 27500), c.commits);
        EXPECT_EQ(card.frontEnd.LockStatus(), c.locked);
        // The record is filled in directly, without the parser, so its length has to be within 3
        // to 6 by itself.
        tuner::DiseqcRecord record;
        record.length = 3;
        record.message[0] = 0xE0;
        record.message[1] = 0x31;
        record.message[2] = 0x60;
        EXPECT_EQ(card.frontEnd.SendDiseqcRecord(record), c.diseqcSends);
    }

    Card broken;
    broken.bridge.FailOpens(0xFFFFFFFF);
    // Both figures fall back to 0 when the bus cannot be opened, so a caller cannot tell a dead
    // bus from a missing signal by them.
    EXPECT_EQ(broken.frontEnd.SignalQuality(), 0u);
    EXPECT_EQ(broken.frontEnd.SignalStrength(), 0u);
    uint8_t mac[6] = {};
    EXPECT_FALSE(broken.frontEnd.ReadMacAddress(mac));
}

TEST(FrontEndTest, BusTriesSixteenOpensPerTransaction) {
    for (const uint32_t failedOpens : {15u, 16u}) {
        SCOPED_TRACE(failedOpens);
        Card card;
        // The next opens fail as often as given here. After 15 failures the sixteenth attempt
        // still succeeds; after 16 the transaction gives up.
        card.bridge.FailOpens(failedOpens);
        const sim::BridgeModel::Counters before = card.bridge.Counts();
        uint8_t mac[6] = {};
        const bool read = card.frontEnd.ReadMacAddress(mac);
        const sim::BridgeModel::Counters after = card.bridge.Counts();
        if (failedOpens == 16) {
            EXPECT_FALSE(read);
            // A seventeenth open would work, so the unchanged count also shows that the address
            // read stops at the failure instead of trying on.
            EXPECT_EQ(after.accesses, before.accesses) << "no data access without an open";
        } else {
            ASSERT_TRUE(read);
            EXPECT_EQ(Bytes(mac, mac + 6), Bytes(kMac, kMac + 6));
            // Six address, register, address-plus-read sequences and reads.
            EXPECT_EQ(after.accesses - before.accesses, 24u);
        }
    }
}

}  // namespace
