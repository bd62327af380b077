// Brastune under the kernel harness on the bridge model: the BDA change
// transaction tuning the card, and the private requests of the viewer's
// tunnel (built for this tree) arriving as from the 32-bit viewer.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <iostream>
#include <string>
#include <vector>

#include "device/DriverRequestTunnel.h"
#include "drivers/kernel/harness/KsPropertySetClient.h"
#include "drivers/tuner/tests/BrastuneRig.h"
#include "drivers/tuner/tests/PrivateRequestCases.h"

namespace {

using tunertest::BrastuneRig;
using tunertest::Bytes;
using tunertest::RigSetup;

// The rig's board carries the address the satellite stand-in reports, so
// that one table serves both.
constexpr uint8_t kMac[6] = {0x00, 0x0E, 0xA0, 0x46, 0x30, 0x01};
// The numbers of KSSTATE and, below, of DEVICE_POWER_STATE, written out because the rig takes
// plain integers and casts them back.
constexpr int kStop = 0, kAcquire = 1, kPause = 2;
constexpr int kPowerD0 = 1, kPowerD3 = 4;
// The linear polarisations as the BDA polarity property numbers them.
constexpr int32_t kHorizontal = 1, kVertical = 2;
constexpr int32_t kSuccess = 0;

// Holds the tunnel by reference, so the tunnel must outlive the returned function. The byte count
// goes through a DWORD because a uint32_t pointer does not convert to a DWORD pointer; it is
// copied back whether or not the request succeeded.
tunertest::SendRequest Through(CDriverRequestTunnel& tunnel) {
    return [&tunnel](uint32_t code, void* in, uint32_t inSize, void* out, uint32_t outSize, uint32_t* returned) {
        DWORD word = *returned;
        const int result = tunnel.SendDriverRequest(code, in, inSize, out, outSize, &word);
        *returned = word;
        return result;
    };
}

TEST(BrastuneTest, RequestTableThroughTheTunnel) {
    BrastuneRig rig;
    ASSERT_TRUE(rig.Ready());
    kharness::KsPropertySetClient client(rig.AntennaPin());
    CDriverRequestTunnel tunnel(&client);
    tunertest::RunRequestCases(tunertest::SharedRequestCases(kMac), Through(tunnel));
    ASSERT_FALSE(rig.Bridge().DiseqcMessages().empty());
    // In the last byte of this DiSEqC switch command bit 0 is the high band, bit 1 horizontal and
    // bits 2 and 3 the port counted from 0: 0xF3 is the first port, horizontal, high band.
    EXPECT_EQ(rig.Bridge().DiseqcMessages().back(), (Bytes{0xE0, 0x10, 0x38, 0xF3}));
    // Closes the pin that the client still refers to, so no request may follow.
    EXPECT_EQ(rig.Unload(), "") << "pool left behind";
}

TEST(BrastuneTest, RecordsOfA64BitProgramAndBadAddresses) {
    BrastuneRig rig;
    ASSERT_TRUE(rig.Ready());
    // This client calls as a 64-bit program, where the other tests keep the client's default.
    kharness::KsPropertySetClient client(rig.AntennaPin(), kharness::KsPropertySetClient::Caller::Program64);
    CDriverRequestTunnel tunnel(&client);
    std::vector<uint8_t> info(240, 0);
    DWORD returned = 0;
    EXPECT_EQ(tunnel.SendDriverRequest(QVBDA_IOCTL_GET_DEVICE_INFO, nullptr, 0, info.data(), 240, &returned), 1);
    EXPECT_EQ(returned, 240u);
    // The six bytes of the board's address start at offset 37 of the record.
    EXPECT_EQ(Bytes(info.begin() + 37, info.begin() + 43), Bytes(kMac, kMac + 6));

    // A page the program cannot write, and an address above its space.
    SYSTEM_INFO system;
    GetSystemInfo(&system);
    // Readable but not writable, so the request fails here only if the driver probes its output
    // buffer for writing.
    void* page = VirtualAlloc(nullptr, system.dwPageSize, MEM_COMMIT | MEM_RESERVE, PAGE_READONLY);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(tunnel.SendDriverRequest(QVBDA_IOCTL_GET_DEVICE_INFO, nullptr, 0, page, 240, &returned), 0);
    VirtualFree(page, 0, MEM_RELEASE);
    // Lies in the kernel's half of the 64-bit address space, where a user range must be refused
    // even if something is mapped there.
    auto* kernel = reinterpret_cast<void*>(static_cast<uintptr_t>(0xFFFF800000001000ull));
    EXPECT_EQ(tunnel.SendDriverRequest(QVBDA_IOCTL_GET_DRIVER_INFO, nullptr, 0, kernel, 256, &returned), 0);
    // Here the output buffer is good and just the place for the byte count is bad; the request has
    // to fail for that alone.
    EXPECT_EQ(tunnel.SendDriverRequest(QVBDA_IOCTL_GET_DRIVER_INFO, nullptr, 0, info.data(), 240,
                                       reinterpret_cast<DWORD*>(kernel)),
              0);
}

TEST(BrastuneTest, BoardChangesNeedAnAdministrator) {
    BrastuneRig rig;
    ASSERT_TRUE(rig.Ready());
    kharness::KsPropertySetClient client(rig.AntennaPin());
    CDriverRequestTunnel tunnel(&client);
    Bytes bytes = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    uint8_t back[10] = {};
    DWORD returned = 0;
    // The user's turn must come first: after the administrator's write the EEPROM already holds
    // these bytes, and a refused write could no longer be told from one that went through.
    for (const bool administrator : {false, true}) {
        SCOPED_TRACE(administrator ? "administrator" : "user");
        BrastuneRig::SetAdministrator(administrator);
        EXPECT_EQ(tunnel.SendDriverRequest(QVBDA_IOCTL_WRITE_EEPROM, bytes.data(), 10, nullptr, 0, &returned),
                  administrator ? 1 : 0);
        // Reading needs no privilege, so it succeeds in both turns and shows what the write did.
        ASSERT_EQ(tunnel.SendDriverRequest(QVBDA_IOCTL_READ_EEPROM, nullptr, 0, back, 10, &returned), 1);
        EXPECT_EQ(returned, 10u);
        // Equal for the administrator, different for the user: a refused write must leave the
        // board's own bytes in place, not merely report failure.
        EXPECT_EQ(Bytes(back, back + 10) == bytes, administrator);
    }
    // The flag outlives the rig, so later tests would otherwise run as administrator.
    BrastuneRig::SetAdministrator(false);
}

TEST(BrastuneTest, DeviceAddsOnlyWithTheBusAndTheIdentity) {
    struct Case {
        const char* what;
        bool i2c, gpio, identity;
        bool adds;
    };
    // The identity and the I2C bus are required for the add; the GPIO interface may be missing and
    // the device still starts.
    const Case cases[] = {
        {"everything lent", true, true, true, true},
        {"no GPIO interface", true, false, true, true},
        {"no I2C interface", false, true, true, false},
        {"no identity", true, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RigSetup setup;
        setup.i2c = c.i2c;
        setup.gpio = c.gpio;
        setup.identity = c.identity;
        BrastuneRig rig(setup);
        EXPECT_EQ(rig.Ready(), c.adds);
        EXPECT_EQ(rig.AddStatus(), c.adds ? kSuccess : static_cast<int32_t>(0xC0000001));
        if (c.adds) {
            // The transport pin's medium Id is the identity the bridge reported, which is how the
            // two filters of one card find each other.
            EXPECT_EQ(rig.TransportMediumId(), BrastuneRig::kIdentity) << "the medium joins the bridge's filter";
        }
        // Checked after a refused add as well, where the driver has to give back whatever it had
        // allocated before it failed.
        EXPECT_EQ(rig.Unload(), "") << "pool left behind";
    }
}

TEST(BrastuneTest, TsGenSimulatorOfAtMostTenBytesChoosesTheFilters) {
    struct Case {
        const char* what;
        Bytes value;
        size_t factories;
    };
    // Ten bytes is the longest value accepted. The eleven-byte one also begins with 0x10 but is
    // treated as if absent, so the emulation filter is not added; 0x01 does not add it either.
    const Case cases[] = {
        {"no value", {}, 1},
        {"0x10", {0x10, 0, 0, 0}, 2},
        {"0x10 in ten bytes", {0x10, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 2},
        {"0x10 in eleven bytes: refused", {0x10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 1},
        {"0x01", {0x01, 0, 0, 0}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RigSetup setup;
        setup.tsGenSimulator = c.value;
        BrastuneRig rig(setup);
        ASSERT_TRUE(rig.Ready());
        EXPECT_EQ(rig.FilterFactories(), c.factories);
        EXPECT_TRUE(rig.TransportPinsNamed()) << "graph builders find the pin by its category";
        // One interface per card and not per filter: the count stays at 1 when there are two
        // factories.
        EXPECT_EQ(rig.EnabledInterfaces(), 1u);
    }

    // The request writes the value for the next start, as an administrator's.
    BrastuneRig rig;
    // This rig starts without the value, so it has the satellite filter alone.
    ASSERT_TRUE(rig.Ready());
    kharness::KsPropertySetClient client(rig.AntennaPin());
    CDriverRequestTunnel tunnel(&client);
    uint8_t value = 0x10;
    DWORD returned = 0;
    // Raised for this one request; the query further down needs no privilege.
    BrastuneRig::SetAdministrator(true);
    EXPECT_EQ(tunnel.SendDriverRequest(QVBDA_IOCTL_SET_TSGEN_SIMULATOR, &value, 1, nullptr, 0, &returned), 1);
    BrastuneRig::SetAdministrator(false);
    Bytes stored;
    ASSERT_TRUE(rig.TsGenSimulatorValue(&stored));
    // One byte was sent, but the driver stores a four-byte little-endian number: 0x10 becomes 10
    // 00 00 00.
    EXPECT_EQ(stored, (Bytes{0x10, 0, 0, 0}));
    std::vector<uint8_t> info(256, 0);
    ASSERT_EQ(tunnel.QueryDriverInfo(info.data(), 256), 1);
    // The driver information shows the new setting at once, while the filters stay as they were
    // chosen at the start.
    EXPECT_EQ(info[68], 0x10);
    EXPECT_EQ(rig.FilterFactories(), 1u) << "until the next start";
}

TEST(BrastuneTest, ChangeTransactionTunesOnlyDescribedQpskCarriers) {
    struct Case {
        const char* what;
        uint32_t kHz;
        int32_t polarity;
        bool locks;
    };
    // The first carrier is the one that locks. The others differ from it in polarity, in
    // modulation or by not being in the broadcast at all.
    const Case cases[] = {
        {"11778 MHz horizontal, 27500", 11778000, kHorizontal, true},
        {"11778 MHz vertical", 11778000, kVertical, false},
        {"12226 MHz vertical, 8PSK", 12226000, kVertical, false},
        {"an undescribed frequency", 11900000, kHorizontal, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BrastuneRig rig;
        ASSERT_TRUE(rig.Ready());
        // The oscillators of a universal LNB: above 11700 MHz the high one applies, so 11778 MHz
        // reaches the tuner as 11778 - 10600 = 1178 MHz.
        ASSERT_EQ(rig.SetLnb(9750000, 10600000, 11700000), kSuccess);
        const auto stopped = rig.Bridge().Counts();
        // The commit succeeds on a stopped graph too; the unchanged count of register writes shows
        // that the card was left alone.
        ASSERT_EQ(rig.Tune(c.kHz, c.polarity, 27500), kSuccess);
        EXPECT_EQ(rig.Bridge().Counts().registerWrites, stopped.registerWrites) << "a stopped graph tunes nothing";

        ASSERT_EQ(rig.SetPinState(kPause), kSuccess);
        // Time on the harness's clock, which measures the driver's waits and not how long the test
        // runs.
        const uint64_t start = rig.VirtualTimeMs();
        ASSERT_EQ(rig.Tune(c.kHz, c.polarity, 27500), kSuccess);
        std::cout << "virtual time of a tune to " << c.what << ": " << rig.VirtualTimeMs() - start << " ms\n";
        int32_t status = -1;
        // A commit reports success without a lock as well, so whether the carrier was found has to
        // be read from the statistics.
        EXPECT_EQ(rig.Statistic(3, &status), c.locks ? 1u : 0u);
        EXPECT_EQ(status, kSuccess);
        EXPECT_EQ(rig.Statistic(2, &status), c.locks ? 1u : 0u);
        // The remaining checks compare against a locked card and mean nothing without one.
        if (!c.locks)
            continue;
        EXPECT_GT(rig.Statistic(0, &status), 50u);
        const auto locked = rig.Bridge().Counts();
        // The same values again while locked must not disturb reception: neither a register nor a
        // GPIO line is touched.
        ASSERT_EQ(rig.Tune(c.kHz, c.polarity, 27500), kSuccess);
        EXPECT_EQ(rig.Bridge().Counts().registerWrites, locked.registerWrites) << "a repeated commit while locked";
        EXPECT_EQ(rig.Bridge().Counts().gpioCalls, locked.gpioCalls);
        EXPECT_EQ(rig.SetPinState(kStop), kSuccess);
        EXPECT_EQ(rig.Unload(), "") << "pool left behind";
    }
}

TEST(BrastuneTest, RetunesAreAnnouncedToTheCardsOwnReceiverComponent) {
    BrastuneRig rig;
    ASSERT_TRUE(rig.Ready());
    // The three components differ in one point at a time: the first has the right maker in its
    // link but another identity, the second the right identity but another maker, the third has
    // both right. They are added after the device has started, so the driver has to find them
    // later than that.
    const size_t otherCard = rig.AddReceiverComponent(0x1234, L"\\\\?\\PCI#VEN_14F1&DEV_8802#other");
    const size_t otherMaker = rig.AddReceiverComponent(BrastuneRig::kIdentity, L"\\\\?\\PCI#VEN_1131&DEV_7146#same");
    const size_t own = rig.AddReceiverComponent(BrastuneRig::kIdentity, L"\\\\?\\PCI#VEN_14F1&DEV_8802#own");
    ASSERT_EQ(rig.SetLnb(9750000, 10600000, 11700000), kSuccess);
    ASSERT_EQ(rig.SetPinState(kPause), kSuccess);
    ASSERT_EQ(rig.Tune(11778000, kHorizontal, 27500), kSuccess);
    // Vertical does not lock at this frequency, yet the retune is announced like the first.
    ASSERT_EQ(rig.Tune(11778000, kVertical, 27500), kSuccess);

    // The second tune sets the polarisation in a thread of its own, from the
    // program's request: its handle must not be one the program could use.
    EXPECT_EQ(rig.SystemThreadsStarted(), 1u);
    // A handle made without OBJ_KERNEL_HANDLE would land in the table of the calling process, and
    // that process could close or use it.
    EXPECT_EQ(rig.ProcessHandlesMade(), 0u);

    const uint32_t identity = 0x11100001, before = 0x11100002, satellite = 0x11100011, after = 0x11100003;
    // Seven notices: the identity question once, then before, satellite and after for each of the
    // two tunes. A second identity in the list would mean the component had been looked up again.
    EXPECT_EQ(rig.ComponentNotices(own),
              (std::vector<uint32_t>{identity, before, satellite, after, before, satellite, after}))
        << "looked up once";
    // Its link fits, so it is asked, but its answer does not match and it hears nothing of the
    // tunes.
    EXPECT_EQ(rig.ComponentNotices(otherCard), (std::vector<uint32_t>{identity}));
    // Ruled out by its link text alone, before any question is sent.
    EXPECT_TRUE(rig.ComponentNotices(otherMaker).empty()) << "not the bridge's maker";
    // The matching component is kept open between tunes, while the one that was asked and rejected
    // has been closed again.
    EXPECT_EQ(rig.ComponentFilesOpen(own), 1u);
    EXPECT_EQ(rig.ComponentFilesOpen(otherCard), 0u);
    EXPECT_EQ(rig.Unload(), "");
    // The component devices outlast the driver in the rig, so the count can still be read after
    // the unload.
    EXPECT_EQ(rig.ComponentFilesOpen(own), 0u) << "released with the device";
}

TEST(BrastuneTest, CommittedSwitchPortThreeHorizontalHighBand) {
    RigSetup setup;
    // The simulated dish hangs on the third port, so the lock below depends on the switch command
    // naming that port.
    setup.dishSwitchPort = 3;
    BrastuneRig rig(setup);
    ASSERT_TRUE(rig.Ready());
    kharness::KsPropertySetClient client(rig.AntennaPin());
    CDriverRequestTunnel tunnel(&client);
    Bytes lnb = tunertest::LnbRequest(1, 0, -1, -1, -1, 0, 3);
    // Sent before the tune, since the driver has to know the switch port when it builds the
    // command.
    ASSERT_EQ(tunnel.SendLnbData(lnb.data(), static_cast<DWORD>(lnb.size())), 1);
    ASSERT_EQ(rig.SetLnb(9750000, 10600000, 11700000), kSuccess);
    ASSERT_EQ(rig.SetPinState(kAcquire), kSuccess);
    ASSERT_EQ(rig.SetPinState(kPause), kSuccess);
    ASSERT_EQ(rig.Tune(11778000, kHorizontal, 27500), kSuccess);
    const auto messages = rig.Bridge().DiseqcMessages();
    ASSERT_EQ(messages.size(), 2u);
    // Port 3 counts as 2 from 0, which gives 2 * 4 = 8; with 2 for horizontal and 1 for the high
    // band, as 11778 is above 11700, the low half is 0xB and the byte 0xFB.
    EXPECT_EQ(messages[1], (Bytes{0xE0, 0x10, 0x38, 0xFB}));
    int32_t status = -1;
    EXPECT_EQ(rig.Statistic(3, &status), 1u);
}

TEST(BrastuneTest, WakeUpWaitsAndStrengthReadsWriteTraceLines) {
    BrastuneRig rig;
    ASSERT_TRUE(rig.Ready());
    ASSERT_EQ(rig.SetLnb(9750000, 10600000, 11700000), kSuccess);
    // Puts the card to sleep first, so that the pin's next state change finds it not awake.
    ASSERT_EQ(rig.SetPower(kPowerD3), kSuccess);
    const uint64_t asleep = rig.VirtualTimeMs();
    EXPECT_EQ(rig.SetPinState(kAcquire), kSuccess) << "on regardless after the waits";
    // 500 waits of 10 ms make the 5000 ms. The bound is a lower one, since other delays on the way
    // may add to it.
    EXPECT_GE(rig.VirtualTimeMs() - asleep, 5000u);
    EXPECT_EQ(rig.DebugLines(), std::vector<std::string>(500, "g_WakeUp == 0")) << "one line a wait";

    // Powering up clears the LNB power request: the graph starts again.
    ASSERT_EQ(rig.SetPower(kPowerD0), kSuccess);
    // The pin is already in the acquire state from the attempt above; going back to stop makes the
    // driver run its start again, this time awake.
    ASSERT_EQ(rig.SetPinState(kStop), kSuccess);
    ASSERT_EQ(rig.SetPinState(kPause), kSuccess);
    // The harness keeps the earlier lines, so an unchanged total of 500 means that no further wait
    // took place.
    EXPECT_EQ(rig.DebugLines().size(), 500u) << "awake: no wait";
    ASSERT_EQ(rig.Tune(11778000, kHorizontal, 27500), kSuccess);
    int32_t status = -1;
    const uint32_t strength = rig.Statistic(0, &status);
    EXPECT_EQ(status, kSuccess);
    EXPECT_GT(strength, 50u);
    ASSERT_FALSE(rig.DebugLines().empty());
    // The line must carry the very number the property returned, so this read has to be the
    // driver's last traced action.
    EXPECT_EQ(rig.DebugLines().back(), "getSignalStrength == " + std::to_string(strength));
    EXPECT_EQ(rig.Unload(), "") << "pool left behind";
}

TEST(BrastuneTest, EmulationFilterTunesTerrestrialFrequenciesThroughTheMapping) {
    RigSetup setup;
    // Both settings are needed: without 0x10 the driver offers no second factory, and a rig asked
    // for the emulation filter would not become ready.
    setup.tsGenSimulator = {0x10, 0, 0, 0};
    setup.emulationFilter = true;
    BrastuneRig rig(setup);
    ASSERT_TRUE(rig.Ready());
    const size_t component = rig.AddReceiverComponent(BrastuneRig::kIdentity, L"\\\\?\\PCI#VEN_14F1&DEV_8802#own");
    kharness::KsPropertySetClient client(rig.AntennaPin());
    CDriverRequestTunnel tunnel(&client);
    // Entry 12 (474000 kHz) to 11778 MHz horizontal, 27500, universal LNB.
    Bytes entry;
    // Twelve little-endian words of four bytes make the 48 bytes sent below; the entry's index
    // comes first.
    for (const int32_t word : {12, 0, 11778000, 27500, 0, 1, 0, 9750000, 10600000, 11700000, 0, 0})
        entry = tunertest::Concat({entry, tunertest::Le32(word)});
    DWORD returned = 0;
    // Sent without raising the administrator flag: the mapping changes nothing on the board
    // itself.
    ASSERT_EQ(tunnel.SendDriverRequest(QVBDA_IOCTL_SET_T2S_MAPPING, entry.data(), 48, nullptr, 0, &returned), 1);
    ASSERT_EQ(rig.SetPinState(kAcquire), kSuccess);
    ASSERT_EQ(rig.SetPinState(kPause), kSuccess);

    struct Case {
        const char* what;
        uint32_t kHz;
        bool locks, horizontal;
    };
    // The second frequency has no entry, so the driver tunes to its fallback, where the simulated
    // broadcast has no carrier.
    const Case cases[] = {
        {"a mapped frequency", 474000, true, true},
        {"a frequency not in the table: 3500 MHz vertical", 500000, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(rig.TuneTerrestrial(c.kHz), kSuccess);
        int32_t status = -1;
        EXPECT_EQ(rig.Statistic(3, &status), c.locks ? 1u : 0u);
        EXPECT_EQ(status, kSuccess);
        // The bridge shows what really went to the dish: the entry's horizontal for the mapped
        // frequency, the fallback's vertical for the other.
        EXPECT_EQ(rig.Bridge().Horizontal(), c.horizontal);
        // The filter must answer with 474000 and not 11778000, or a terrestrial program would find
        // itself on a frequency it never asked for.
        EXPECT_EQ(rig.Frequency(&status), c.kHz) << "the filter keeps the terrestrial frequency";
        EXPECT_EQ(status, kSuccess);
    }
    // The emulation filter's nodes take a terrestrial tuner's values only.
    using NodeSet = BrastuneRig::NodeSet;
    struct Property {
        const char* what;
        uint32_t node;
        NodeSet set;
        uint32_t id, value;
        bool handled;
    };
    // The ids are those of the BDA property sets: in the frequency filter set, for example, 1 is
    // the polarity, 4 the bandwidth and 5 the multiplier.
    const Property properties[] = {
        {"bandwidth", 0, NodeSet::FrequencyFilter, 4, 8, true},
        {"frequency multiplier", 0, NodeSet::FrequencyFilter, 5, 1000, true},
        {"polarity", 0, NodeSet::FrequencyFilter, 1, kHorizontal, false},
        {"LNB oscillator", 0, NodeSet::LnbInfo, 0, 9750000, false},
        {"symbol rate", 1, NodeSet::DigitalDemodulator, 5, 27500, true},
        {"modulation type", 1, NodeSet::DigitalDemodulator, 0, 20, false},
        {"inner FEC rate", 1, NodeSet::DigitalDemodulator, 2, 3, false},
    };
    for (const Property& p : properties) {
        SCOPED_TRACE(p.what);
        const int32_t status = rig.SetNodeWord(p.node, p.set, p.id, p.value);
        // A failing NTSTATUS has its top bit set and is negative as an int32_t, so this accepts
        // any success code and any refusal.
        EXPECT_EQ(status >= 0, p.handled) << std::hex << status;
    }

    const uint32_t identity = 0x11100001, before = 0x11100002, emulation = 0x11100010, after = 0x11100003;
    // The pattern of the satellite filter with another code in the middle. The unmapped frequency
    // is announced too, so two tunes again give seven notices.
    EXPECT_EQ(rig.ComponentNotices(component),
              (std::vector<uint32_t>{identity, before, emulation, after, before, emulation, after}));
    EXPECT_EQ(rig.SetPinState(kStop), kSuccess);
    EXPECT_EQ(rig.Unload(), "") << "pool left behind";
}

}  // namespace
