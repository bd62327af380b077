// The registered tuners in a Wine filter graph behind the program's own
// Network Provider: topology, receiver components and dump, tuning and
// lock, and the transport stream that arrives at the dump.
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <set>

#include "device/NetworkProvider.h"
#include "lumarq/DecoderInterfaces.h"
#include "sim/broadcast/BroadcastParser.h"
#include "sim/receivers/ReceiverConfig.h"
#include "sim/receivers/ReceiverIds.h"
#include "sim/tests/ReceiverTestSupport.h"
#include "sim/tests/TsReader.h"
#include "testsupport/SimReceiverSetup.h"
#include "testsupport/WaitFor.h"

namespace {

using namespace simtest;
using lumarq::test::WaitFor;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// Handed to the fixture's setup as the lock delay. One test checks that no lock comes earlier than
// this, another waits twice as long, 600 ms, to see that none comes at all.
constexpr DWORD kLockDelayMs = 300;

// A BDA graph as the device layer builds it: Network Provider and tuner,
// and with `full` the receiver component and the dump.
class BdaGraph {
public:
    // ASSERT cannot be used in a constructor, so failures are recorded with EXPECT and
    // construction stops early. What was not reached stays null, and connected() stays at
    // E_UNEXPECTED if the tuner did not bind. Tests therefore check connected() before they use
    // the rest.
    BdaGraph(const sim::TunerProfile& profile, bool full) : profile_(profile) {
        EXPECT_EQ(S_OK, CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder,
                                         graph_.putVoid()));
        // Starts as a failure, so the check below passes only if the filter's constructor really
        // writes S_OK.
        HRESULT constructed = E_UNEXPECTED;
        auto* provider = new CNetworkProviderFilter(&constructed);
        // The query gives provider_ its reference to the new object; from here on the reference
        // count decides its lifetime, and nothing deletes it by hand.
        provider->NonDelegatingQueryInterface(IID_IBaseFilter, provider_.putVoid());
        EXPECT_EQ(S_OK, constructed);
        EXPECT_EQ(S_OK, graph_->AddFilter(provider_.get(), L"Network Provider"));
        tuner_ = BindTuner(profile);
        EXPECT_TRUE(tuner_);
        if (!tuner_)
            return;
        EXPECT_EQ(S_OK, graph_->AddFilter(tuner_.get(), profile.tunerName));
        // This has to come before the receiver is connected: the tuner shows its output pin only
        // once a Network Provider is connected to its antenna pin.
        connected_ = Connect(provider_.get(), tuner_.get());
        if (!full || FAILED(connected_))
            return;
        receiver_ = BindReceiver(profile);
        dump_ = CreateDump();
        EXPECT_TRUE(receiver_ && dump_);
        if (!receiver_ || !dump_)
            return;
        EXPECT_EQ(S_OK, graph_->AddFilter(receiver_.get(), profile.receiverName));
        EXPECT_EQ(S_OK, graph_->AddFilter(dump_.get(), L"DVB TS Dump"));
        EXPECT_EQ(S_OK, Connect(tuner_.get(), receiver_.get()));
        EXPECT_EQ(S_OK, Connect(receiver_.get(), dump_.get()));
    }

    // The graph is stopped before filters are taken out, and they go from the dump back to the
    // provider. Null entries are skipped, because a graph built without `full`, or one that failed
    // halfway, lacks some of them.
    ~BdaGraph() {
        if (ComRef<IMediaControl> control = graph_.As<IMediaControl>(IID_IMediaControl))
            control->Stop();
        for (IBaseFilter* filter : {dump_.get(), receiver_.get(), tuner_.get(), provider_.get()}) {
            if (filter)
                graph_->RemoveFilter(filter);
        }
    }

    // The first free output pin of one filter to the first free input pin
    // of the other, through the graph.
    HRESULT Connect(IBaseFilter* from, IBaseFilter* to) {
        // The two temporary references live until the end of the full expression, so both pins
        // stay alive during the call. IGraphBuilder::Connect may try intermediate filters when a
        // direct connection is refused.
        return graph_->Connect(FreePin(from, PINDIR_OUTPUT).get(), FreePin(to, PINDIR_INPUT).get());
    }

    // The result is passed on as it is: S_FALSE, which means that the graph is still changing
    // state, is a success code but not the S_OK the stream test asks for.
    HRESULT Run() { return graph_.As<IMediaControl>(IID_IMediaControl)->Run(); }

    HRESULT connected() const { return connected_; }
    IGraphBuilder* graph() const { return graph_.get(); }
    IBaseFilter* tuner() const { return tuner_.get(); }
    IBaseFilter* receiver() const { return receiver_.get(); }
    IBaseFilter* dump() const { return dump_.get(); }
    // Only for a graph built with `full` whose dump was created; the stream test asserts dump()
    // before it calls this.
    int StreamNumber() const { return dump_.As<IDvbTsDumpLink>(IID_IDvbTsDumpLink)->GetLinkValue(); }

private:
    // Takes pins in the filter's own order and skips connected ones, so repeated connections move
    // on to the next pin. Without a free pin in that direction the result is empty.
    static ComRef<IPin> FreePin(IBaseFilter* filter, PIN_DIRECTION direction) {
        for (const ComRef<IPin>& pin : Pins(filter)) {
            PIN_DIRECTION pinDirection;
            ComRef<IPin> peer;
            pin->QueryDirection(&pinDirection);
            if (pinDirection == direction && pin->ConnectedTo(peer.put()) == VFW_E_NOT_CONNECTED)
                return pin;
        }
        return ComRef<IPin>();
    }

    // Kept by reference, so the profile must outlive the graph; the tests pass elements of
    // sim::kTunerProfiles.
    const sim::TunerProfile& profile_;
    ComRef<IGraphBuilder> graph_;
    ComRef<IBaseFilter> provider_;
    ComRef<IBaseFilter> tuner_;
    ComRef<IBaseFilter> receiver_;
    ComRef<IBaseFilter> dump_;
    HRESULT connected_ = E_UNEXPECTED;
};

// The members are built in this order for each test: COM first, then the configuration with the
// test description and the 300 ms delay. They are torn down in reverse, after the test's own
// graphs and filters are gone.
class ReceiverGraphTest : public ::testing::Test {
protected:
    ComInit com;
    lumarq::test::SimReceiverSetup config{kReceiverTestDescription, kLockDelayMs};
};

std::string NameOf(const sim::TunerProfile& profile) { return sim::FamilyName(profile.family); }

// Waits for the lock and says how long it took; false when only a hang
// kept it away.
bool WaitForLock(IBDA_SignalStatistics* statistics, Clock::time_point since, milliseconds* took) {
    // The time runs from `since`, which the caller takes, to the poll that saw the lock, so it can
    // be longer than the real delay but not shorter. On failure `took` is left as it was.
    if (!WaitFor([&] { return IsLocked(statistics); }))
        return false;
    *took = std::chrono::duration_cast<milliseconds>(Clock::now() - since);
    return true;
}

TEST_F(ReceiverGraphTest, NetworkProviderConnectsEachTunerAndTheTopologyAppears) {
    for (const sim::TunerProfile& profile : sim::kTunerProfiles) {
        SCOPED_TRACE(NameOf(profile));
        // A second instance, outside any graph, shows the state before a connection next to the
        // connected tuner below.
        ComRef<IBaseFilter> lone = BindTuner(profile);
        ASSERT_TRUE(lone);
        // Before a Network Provider connects: the antenna pin alone, no nodes.
        ASSERT_EQ(1u, Pins(lone.get()).size());
        EXPECT_TRUE(FindPin(lone.get(), profile.antennaPinName));
        ComRef<IUnknown> node;
        EXPECT_TRUE(FAILED(lone.As<IBDA_Topology>(IID_IBDA_Topology)->GetControlNode(0, 1, 0, node.put())));

        BdaGraph bda(profile, false);
        ASSERT_EQ(S_OK, bda.connected());
        IBaseFilter* tuner = bda.tuner();
        // The antenna pin and the output that the connection brought.
        ASSERT_EQ(2u, Pins(tuner).size());
        ComRef<IPin> output = FindPin(tuner, L"MPEG2 Transport");
        ASSERT_TRUE(output);
        PIN_DIRECTION direction;
        output->QueryDirection(&direction);
        EXPECT_EQ(PINDIR_OUTPUT, direction);
        EXPECT_TRUE(FindPin(tuner, profile.antennaPinName).As<IKsPropertySet>(IID_IKsPropertySet));

        ComRef<IBDA_Topology> topology;
        ASSERT_EQ(S_OK, tuner->QueryInterface(IID_IBDA_Topology, topology.putVoid()));
        ComRef<IBDA_DeviceControl> control;
        EXPECT_EQ(S_OK, tuner->QueryInterface(IID_IBDA_DeviceControl, control.putVoid()));

        BDANODE_DESCRIPTOR descriptors[20] = {};
        ULONG count = 0;
        // 20 is the room in the array; `count` comes back as the number of nodes, here the tuner
        // node followed by the demodulator node.
        ASSERT_EQ(S_OK, topology->GetNodeDescriptors(&count, 20, descriptors));
        ASSERT_EQ(2u, count);
        EXPECT_EQ(kNodeBdaRfTuner, descriptors[0].guidFunction);
        EXPECT_EQ(*profile.demodulatorNode, descriptors[1].guidFunction);

        // The device layer asks node type i for descriptor i.
        ComRef<IUnknown> tunerNode;
        ComRef<IUnknown> demodulatorNode;
        ASSERT_EQ(S_OK, topology->GetControlNode(0, 1, descriptors[0].ulBdaNodeType, tunerNode.put()));
        ASSERT_EQ(S_OK, topology->GetControlNode(0, 1, descriptors[1].ulBdaNodeType, demodulatorNode.put()));
        EXPECT_TRUE(tunerNode.As<IBDA_FrequencyFilter>(IID_IBDA_FrequencyFilter));
        // Compares two truths, so it fails both when a satellite tuner lacks the LNB interface and
        // when a tuner of another family offers it.
        EXPECT_EQ(profile.family == sim::DeliveryFamily::Satellite,
                  static_cast<bool>(tunerNode.As<IBDA_LNBInfo>(IID_IBDA_LNBInfo)));
        ComRef<IBDA_SignalStatistics> statistics = tunerNode.As<IBDA_SignalStatistics>(IID_IBDA_SignalStatistics);
        ASSERT_TRUE(statistics);
        // Kept by the device layer only when the locked-state query works.
        BOOLEAN locked = TRUE;
        // `locked` starts as TRUE, so the FALSE expected below must have been written by the call.
        EXPECT_EQ(S_OK, statistics->get_SignalLocked(&locked));
        EXPECT_FALSE(locked);
        EXPECT_TRUE(demodulatorNode.As<IBDA_DigitalDemodulator>(IID_IBDA_DigitalDemodulator));
        EXPECT_TRUE(demodulatorNode.As<IBDA_SignalStatistics>(IID_IBDA_SignalStatistics));
        // Tuning belongs to the tuner node alone; signal statistics are offered by both nodes.
        EXPECT_FALSE(demodulatorNode.As<IBDA_FrequencyFilter>(IID_IBDA_FrequencyFilter));

        // The node lives inside the tuner: it keeps the tuner alive.
        bda.graph()->RemoveFilter(tuner);
        EXPECT_TRUE(statistics.As<IUnknown>(IID_IUnknown));
    }
}

TEST_F(ReceiverGraphTest, EachReceiverComponentTakesOnlyItsOwnTunerAndFeedsTheDump) {
    for (const sim::TunerProfile& profile : sim::kTunerProfiles) {
        SCOPED_TRACE(NameOf(profile));
        // Built without receiver and dump, so the tuner's output pin is free for the attempts
        // below.
        BdaGraph bda(profile, false);
        ASSERT_EQ(S_OK, bda.connected());
        for (const sim::TunerProfile& other : sim::kTunerProfiles) {
            if (&other == &profile)
                continue;
            ComRef<IBaseFilter> foreign = BindReceiver(other);
            ASSERT_TRUE(foreign);
            ASSERT_EQ(S_OK, bda.graph()->AddFilter(foreign.get(), other.receiverName));
            // Any failure code will do. A refused attempt must also leave the tuner's output free,
            // or the connection to its own receiver further down would fail.
            EXPECT_TRUE(FAILED(bda.Connect(bda.tuner(), foreign.get()))) << NameOf(other);
            bda.graph()->RemoveFilter(foreign.get());
        }
        ComRef<IBaseFilter> own = BindReceiver(profile);
        ASSERT_EQ(S_OK, bda.graph()->AddFilter(own.get(), profile.receiverName));
        EXPECT_EQ(S_OK, bda.Connect(bda.tuner(), own.get()));
        ComRef<IBaseFilter> dump = CreateDump();
        ASSERT_EQ(S_OK, bda.graph()->AddFilter(dump.get(), L"DVB TS Dump"));
        EXPECT_EQ(S_OK, bda.Connect(own.get(), dump.get()));
        // BdaGraph did not create these two filters, so its destructor does not know them; they
        // are taken out of the graph here.
        bda.graph()->RemoveFilter(dump.get());
        bda.graph()->RemoveFilter(own.get());
    }
}

TEST_F(ReceiverGraphTest, ADescribedFrequencyLocksAfterTheConfiguredDelay) {
    for (const sim::TunerProfile& profile : sim::kTunerProfiles) {
        SCOPED_TRACE(NameOf(profile));
        BdaGraph bda(profile, false);
        ASSERT_EQ(S_OK, bda.connected());
        ComRef<IBDA_SignalStatistics> statistics = TunerStatistics(bda.tuner());
        ASSERT_TRUE(statistics);
        const TestMux& mux = MuxOf(profile.family);

        // Taken before Tune, so the measured time includes the whole delay. Taken afterwards, it
        // could come out just under 300 ms for a correct lock.
        const Clock::time_point start = Clock::now();
        ASSERT_EQ(S_OK, Tune(bda.tuner(), profile, mux.frequency, mux.rate, mux.polarisation));
        BOOLEAN present = FALSE;
        LONG quality = -1;
        // Asked straight after tuning: a signal counts as present at once, while the lock still
        // has to wait for the delay.
        EXPECT_EQ(S_OK, statistics->get_SignalPresent(&present));
        EXPECT_TRUE(present);
        milliseconds took{0};
        ASSERT_TRUE(WaitForLock(statistics.get(), start, &took));
        // Only the lower bound is checked. The upper one is the general limit of WaitFor, so a
        // slow machine does not fail the test.
        EXPECT_GE(took.count(), static_cast<long long>(kLockDelayMs));

        LONG strength = 0;
        EXPECT_EQ(S_OK, statistics->get_SignalStrength(&strength));
        EXPECT_EQ(S_OK, statistics->get_SignalQuality(&quality));
        EXPECT_GT(strength, 0);
        EXPECT_LE(strength, 100);
        EXPECT_GT(quality, 0);
        EXPECT_LE(quality, 100);

        // Nothing waits for a commit any more.
        ComRef<IBDA_DeviceControl> control;
        ASSERT_EQ(S_OK, bda.tuner()->QueryInterface(IID_IBDA_DeviceControl, control.putVoid()));
        // Starts as pending, so the query itself has to report that the changes are complete.
        ULONG changes = BDA_CHANGES_PENDING;
        EXPECT_EQ(S_OK, control->GetChangeState(&changes));
        EXPECT_EQ(static_cast<ULONG>(BDA_CHANGES_COMPLETE), changes);
    }
}

TEST_F(ReceiverGraphTest, FrequenciesOffTheDescriptionNeverLock) {
    for (const sim::TunerProfile& profile : sim::kTunerProfiles) {
        SCOPED_TRACE(NameOf(profile));
        BdaGraph bda(profile, false);
        ASSERT_EQ(S_OK, bda.connected());
        ComRef<IBDA_SignalStatistics> statistics = TunerStatistics(bda.tuner());
        ASSERT_TRUE(statistics);
        const TestMux& mux = MuxOf(profile.family);
        const bool satellite = profile.family == sim::DeliveryFamily::Satellite;

        struct OffTune {
            const char* name;
            uint32_t frequency;
            int32_t polarisation;
        };
        // Frequencies are in MHz for satellite and in kHz otherwise. Adding 20 turns 11494 into
        // 11514, short of the next multiplex at 11566; adding 3000 turns 402000 into 405000, short
        // of 410000.
        std::vector<OffTune> tunes = {
            {"between multiplexes", satellite ? mux.frequency + 20 : mux.frequency + 3000, mux.polarisation},
            {"far below", satellite ? 10000u : 50000u, mux.polarisation},
        };
        // Same frequency with the other polarisation: the first satellite multiplex has 1, so 0 is
        // tried. This shows that frequency alone is not enough for a lock.
        if (satellite)
            tunes.push_back({"other polarisation", mux.frequency, mux.polarisation > 0 ? 0 : 1});
        for (const OffTune& off : tunes) {
            // Tuning to an empty frequency is not an error: the commit still answers S_OK, and
            // only the statistics tell that nothing is there.
            ASSERT_EQ(S_OK, Tune(bda.tuner(), profile, off.frequency, mux.rate, off.polarisation)) << off.name;
            // Past the time a described frequency would have locked in.
            const Clock::time_point tuned = Clock::now();
            // Used as a timed pause: the condition becomes true once more than 600 ms have gone
            // by, and the result is not needed.
            WaitFor([&] { return Clock::now() - tuned > milliseconds(kLockDelayMs * 2); });
            // Each variable starts with a value other than the expected one, so a call that
            // returns S_OK without writing its result is noticed.
            BOOLEAN present = TRUE;
            BOOLEAN locked = TRUE;
            LONG strength = -1;
            LONG quality = -1;
            EXPECT_EQ(S_OK, statistics->get_SignalPresent(&present));
            EXPECT_EQ(S_OK, statistics->get_SignalLocked(&locked));
            EXPECT_EQ(S_OK, statistics->get_SignalStrength(&strength));
            EXPECT_EQ(S_OK, statistics->get_SignalQuality(&quality));
            EXPECT_FALSE(present) << off.name;
            EXPECT_FALSE(locked) << off.name;
            EXPECT_EQ(0, strength) << off.name;
            EXPECT_EQ(0, quality) << off.name;
        }
    }
}

struct Pat {
    uint16_t transportStreamId = 0;
    std::map<uint16_t, uint16_t> pmtPids;  // by service id
};

// Goes through the sections on PID 0 and returns one entry for each program association table,
// repeats included, in stream order.
std::vector<Pat> PatsOf(const Bytes& stream) {
    std::vector<Pat> pats;
    for (const Bytes& section : SectionsOfPid(stream, 0)) {
        // 8 header bytes and a 4-byte CRC make 12 the shortest table. This also keeps the unsigned
        // `size() - 4` below from wrapping round.
        if (section.size() < 12 || section[0] != 0x00)
            continue;
        Pat pat;
        pat.transportStreamId = ReadU16(section.data() + 3);
        // Entries are 4 bytes each and end before the CRC. A 20-byte section has them at 8 and 12;
        // at 16 the CRC begins and the loop stops.
        for (std::size_t at = 8; at + 4 <= section.size() - 4; at += 4) {
            const uint16_t program = ReadU16(section.data() + at);
            // Program number 0 points to the network information and is not a service, so it is
            // left out. The PID is the low 13 bits of its field: 0xE100 & 0x1FFF gives 0x100.
            if (program != 0)
                pat.pmtPids[program] = ReadU16(section.data() + at + 2) & 0x1FFF;
        }
        pats.push_back(pat);
    }
    return pats;
}

// Packets of each PID follow on with continuity counters one apart.
int ContinuityErrors(const Bytes& stream) {
    std::map<uint16_t, uint8_t> last;
    int errors = 0;
    // Steps through whole packets of 188 bytes; a shorter rest at the end is not looked at.
    for (std::size_t at = 0; at + 188 <= stream.size(); at += 188) {
        PacketView view;
        // A packet that cannot be parsed counts as one error and leaves the remembered counters
        // alone.
        if (!ParsePacket(stream.data() + at, view)) {
            ++errors;
            continue;
        }
        // Null packets carry no meaningful counter, and a packet without payload does not advance
        // it, so neither takes part in the comparison.
        if (view.pid == 0x1FFF || (view.adaptationControl & 1) == 0)
            continue;
        auto found = last.find(view.pid);
        // The counter has 4 bits, so 15 is followed by 0: (15 + 1) & 0x0F. The first packet of a
        // PID has nothing to be compared with.
        if (found != last.end() && view.continuityCounter != ((found->second + 1) & 0x0F))
            ++errors;
        // Stored after an error too, so one gap counts once and the following packets are measured
        // from the new value.
        last[view.pid] = view.continuityCounter;
    }
    return errors;
}

// One matching table is enough, so tables of another multiplex in the same stretch of stream do
// not matter.
bool HasPatOf(const Bytes& stream, uint16_t transportStreamId) {
    for (const Pat& pat : PatsOf(stream)) {
        if (pat.transportStreamId == transportStreamId)
            return true;
    }
    return false;
}

// One graph per tuner runs through the whole sequence: untuned, first multiplex, second multiplex,
// tuned away. It is not stopped between the steps, so the retunes happen while it is running.
TEST_F(ReceiverGraphTest, LockedTunerDeliversItsMultiplexToTheDumpAsDescribed) {
    constexpr std::size_t kPackets = 6000;
    for (const sim::TunerProfile& profile : sim::kTunerProfiles) {
        SCOPED_TRACE(NameOf(profile));
        BdaGraph bda(profile, true);
        ASSERT_EQ(S_OK, bda.connected());
        ASSERT_TRUE(bda.dump());
        ComRef<IBDA_SignalStatistics> statistics = TunerStatistics(bda.tuner());
        // The device layer keeps a BDA graph only when Run answers S_OK.
        ASSERT_EQ(S_OK, bda.Run());

        // Running but not tuned: nothing comes.
        EXPECT_TRUE(PacketsWithin(bda.StreamNumber(), 300).empty());

        const TestMux& first = MuxOf(profile.family, 0);
        ASSERT_EQ(S_OK, Tune(bda.tuner(), profile, first.frequency, first.rate, first.polarisation));
        milliseconds took{0};
        // The lock is awaited before reading, since nothing is expected at the dump until then.
        // The time taken is not checked here.
        ASSERT_TRUE(WaitForLock(statistics.get(), Clock::now(), &took));
        const Bytes stream = ReadPackets(bda.StreamNumber(), kPackets);
        // ReadPackets gives less when its time limit runs out, so the full 6000 * 188 = 1128000
        // bytes also show that the stream kept flowing.
        ASSERT_EQ(kPackets * 188, stream.size());
        EXPECT_EQ(0, ContinuityErrors(stream));
        const std::vector<Pat> pats = PatsOf(stream);
        ASSERT_FALSE(pats.empty());
        for (const Pat& pat : pats) {
            EXPECT_EQ(first.transportStreamId, pat.transportStreamId);
            // With equal counts, finding each expected service means that there are no others. The
            // lookup with at() throws for a missing service, which the test framework reports as a
            // failure.
            ASSERT_EQ(first.serviceIds.size(), pat.pmtPids.size());
            for (std::size_t i = 0; i < first.serviceIds.size(); ++i)
                EXPECT_EQ(first.pmtPids[i], pat.pmtPids.at(first.serviceIds[i]));
        }
        // Each service's PMT is there.
        for (uint16_t pmtPid : first.pmtPids)
            EXPECT_FALSE(SectionsOfPid(stream, pmtPid).empty()) << pmtPid;

        // A retune brings the other multiplex.
        const TestMux& second = MuxOf(profile.family, 1);
        ASSERT_EQ(S_OK, Tune(bda.tuner(), profile, second.frequency, second.rate, second.polarisation));
        ASSERT_TRUE(WaitForLock(statistics.get(), Clock::now(), &took));
        // Looks for one table of the second multiplex and does not demand it of all, unlike the
        // check after the first tuning.
        EXPECT_TRUE(HasPatOf(ReadPackets(bda.StreamNumber(), kPackets), second.transportStreamId));

        // Tuned away: the stream stops with the commit; nothing of the
        // multiplex before follows it.
        ASSERT_EQ(S_OK, Tune(bda.tuner(), profile, 40000, first.rate, first.polarisation));
        // 40000 matches no multiplex in either unit, MHz or kHz. Reading starts only after the
        // commit has returned, and the whole 500 ms must stay empty.
        EXPECT_TRUE(PacketsWithin(bda.StreamNumber(), 500).empty());
    }
}

// Presence is read at each creation: a tuner refused while absent binds as
// soon as the card is back, and one made before stays usable.
TEST_F(ReceiverGraphTest, AnAbsentCardRefusesEveryTunerUntilItIsBack) {
    // Made while the card is present and kept through its absence, to be asked again further down.
    ComRef<IBaseFilter> before = BindTuner(sim::kTunerProfiles[0]);
    ASSERT_TRUE(before);
    config.SetPresent(false);
    for (const sim::TunerProfile& profile : sim::kTunerProfiles) {
        SCOPED_TRACE(NameOf(profile));
        EXPECT_FALSE(BindTuner(profile));
        // Absence concerns the tuners only: receiver components can still be created.
        EXPECT_TRUE(BindReceiver(profile));
    }
    CLSID clsid = CLSID_NULL;
    EXPECT_EQ(S_OK, before->GetClassID(&clsid));
    config.SetPresent(true);
    for (const sim::TunerProfile& profile : sim::kTunerProfiles) {
        SCOPED_TRACE(NameOf(profile));
        EXPECT_TRUE(BindTuner(profile));
    }
}

TEST_F(ReceiverGraphTest, WithoutADescriptionInTheRegistryTheDefaultNextToTheModuleIsRead) {
    HKEY key = nullptr;
    // If this key already names a description, that one could be used and the default not reached,
    // so the test is skipped. The query passes no buffers because only the existence of the value
    // matters, and the key is closed before the skip leaves the function.
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, sim::kReceiverConfigKey, 0, KEY_READ, &key) == ERROR_SUCCESS) {
        const bool stored = RegQueryValueExW(key, sim::kBroadcastFileValue, nullptr, nullptr, nullptr, nullptr) ==
                            ERROR_SUCCESS;
        RegCloseKey(key);
        if (stored)
            GTEST_SKIP() << "this prefix names a description of its own";
    }
    config.UseDefaultDescription();
    // Only whether the tuner locks is of interest here, so there is no reason to wait for a delay.
    config.SetLockDelay(0);
    // The frequencies to tune are taken from the description itself, so they follow it when its
    // contents change.
    const sim::ParseResult defaults = sim::LoadBroadcastFile(SIM_DEFAULT_BROADCAST_PATH);
    ASSERT_TRUE(defaults.Ok());
    for (const sim::TunerProfile& profile : sim::kTunerProfiles) {
        SCOPED_TRACE(NameOf(profile));
        const sim::Mux* mux = nullptr;
        for (const sim::Mux& candidate : defaults.broadcast.muxes) {
            if (candidate.family == profile.family) {
                mux = &candidate;
                break;
            }
        }
        // The default need not describe every family; a tuner without a multiplex there is passed
        // over.
        if (!mux)
            continue;
        BdaGraph bda(profile, false);
        ASSERT_EQ(S_OK, bda.connected());
        const bool satellite = profile.family == sim::DeliveryFamily::Satellite;
        // Descriptions hold kHz, while Tune expects MHz for satellite: 11494000 becomes 11494.
        const uint32_t frequency = satellite ? mux->frequencyKhz / 1000 : mux->frequencyKhz;
        // Tune has one parameter for both figures: bandwidth in MHz for terrestrial, symbol rate
        // for the other families.
        const int32_t rate = profile.family == sim::DeliveryFamily::Terrestrial
                                 ? static_cast<int32_t>(mux->bandwidthMhz)
                                 : static_cast<int32_t>(mux->symbolRateKsps);
        const int32_t polarisation = mux->polarisation == sim::Polarisation::Vertical ? 0 : 1;
        ASSERT_EQ(S_OK, Tune(bda.tuner(), profile, frequency, rate, polarisation));
        milliseconds took{0};
        // The temporary reference lasts until the end of the full expression, so the raw pointer
        // stays valid for the whole wait.
        EXPECT_TRUE(WaitForLock(TunerStatistics(bda.tuner()).get(), Clock::now(), &took));
    }
}

}  // namespace
