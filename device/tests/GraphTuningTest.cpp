// Tuning and lock on the simulated receivers of every family, the LNB
// record the satellite driver gets, and the signal figures the graph reads
// back. Each graph is built on the registered stand-ins with a broadcast
// description and signal figures of this test program's own.
#include <gtest/gtest.h>

#include <windows.h>

#include <array>
#include <cstring>
#include <string>

#include "device/DeviceGraph.h"
#include "device/DeviceManager.h"
#include "lumarq/DriverRequest.h"
#include "testsupport/SimReceiverSetup.h"

namespace {

// Mux frequencies are in kHz for every family, while the satellite rows of kFamilies use MHz:
// 11494 there is 11494000 here. A family row's frequency must match one of these muxes and its
// offFrequency none of them. The 12500000 mux serves the capture card test.
const char kDescription[] =
    "network id=1 name=\"Tune Sat\"\n"
    "mux family=satellite frequency=11494000 symbolrate=22000 polarisation=horizontal modulation=qpsk "
    "network=1 tsid=101\n"
    "service id=1011 name=\"Sat One\" pmt=0x100 video=0x101 audio=0x102\n"
    "mux family=satellite frequency=12500000 symbolrate=27500 polarisation=horizontal modulation=qpsk "
    "network=1 tsid=102\n"
    "service id=1021 name=\"Sat Ku High\" pmt=0x100 video=0x101 audio=0x102\n"
    "network id=2 name=\"Tune Cable\"\n"
    "mux family=cable frequency=402000 symbolrate=6900 modulation=qam64 network=2 tsid=201\n"
    "service id=2011 name=\"Cable One\" pmt=0x100 video=0x101 audio=0x102\n"
    "network id=3 name=\"Tune Terra\"\n"
    "mux family=terrestrial frequency=522000 bandwidth=8 modulation=qam64 network=3 tsid=301\n"
    "service id=3011 name=\"Terra One\" pmt=0x100 video=0x101 audio=0x102\n"
    "network id=4 name=\"Tune ATSC\"\n"
    "mux family=atsc frequency=575000 modulation=8vsb network=4 tsid=401\n"
    "service id=1 name=\"TUNE-DT\" pmt=0x30 video=0x31 audio=0x34\n"
    "mux family=atsc frequency=213000 modulation=qam256 network=4 tsid=402\n"
    "service id=2 name=\"TUNE-QAM\" pmt=0x40 video=0x41 audio=0x44\n";

constexpr DWORD kLockDelayMs = 60;
// Raw figures: the strength is a level the graph turns into 47 percent.
constexpr int kRawStrength = 1800;
constexpr int kStrengthPercent = 47;
// Unlike the strength, the quality is expected back from the graph as the same number that was
// set.
constexpr int kQuality = 72;

// One row holds what BuiltGraph needs to describe the receiver (id, model, kind) and what RecordOf
// needs to tune it.
struct Family {
    const char* name;
    const wchar_t* id;
    int model;
    int kind;
    const wchar_t* tunerName;
    uint32_t sourceType;
    int frequency;  // satellite MHz, else kHz
    // A symbol rate for satellite and cable, such as 22000 or 6900. The terrestrial row puts the
    // bandwidth here, 8 as in its mux line, and the clear QAM row leaves it 0.
    int rate;
    int modulation;  // polarisation or QAM size
    // A frequency that no mux of the description has, so a lock on it must fail. The capture
    // card's own row sets 0 because its test does not use it.
    int offFrequency;
};

// Tests pick rows by position: 0 is satellite, 1 cable and 2 terrestrial, so new rows belong at
// the end. The terrestrial and ATSC rows share kind 8 and source type 3 and differ in id and
// model.
const Family kFamilies[] = {
    {"satellite", L"{91b0cc87-9905-4d65-a0d1-5861c6f22cdf}", 28, 1, L"Sim 878 DVB-S Tuner", 1, 11494, 22000, 1,
     11530},
    {"cable", L"{4f735f4c-a505-47bd-9a5c-6c058d354a4a}", 32, 4, L"Sim DVB-C Tuner", 2, 402000, 6900, 64, 418000},
    {"terrestrial", L"{36e5e5fb-5190-4eaf-af45-5da22515ca17}", 30, 8, L"Sim DVB-T Tuner", 3, 522000, 8, 0, 538000},
    {"atsc", L"{3702dfc8-81ee-4363-816c-f74675a3245c}", 37, 8, L"Sim ATSC Tuner", 3, 575000, 6, 0, 587000},
    {"clearqam", L"{e4265a96-40ca-48a8-a1c7-d10fc60978ad}", 35, 0x400000, L"Sim ATSC ClearQAM Tuner", 5, 213000, 0,
     256, 231000},
};

// The frequency is a separate argument so that one row can give both a record that locks and one
// that misses.
ChannelRecord RecordOf(const Family& family, int frequency) {
    ChannelRecord record;
    // Clears every field first, so a record for cable or terrestrial carries no LNB data. This
    // needs ChannelRecord to stay a plain data type.
    std::memset(&record, 0, sizeof(record));
    record.sourceType = family.sourceType;
    record.tuning.frequency = frequency;
    record.tuning.rate = family.rate;
    record.tuning.modulation = family.modulation;
    // Only satellite records get LNB fields. The LNB record test expects these very values back in
    // the driver's bytes, so a change here must be made there too.
    if (family.sourceType == 1) {
        record.tuning.lnbType = 1;
        record.tuning.lof1 = 9750;
        record.tuning.lof2 = 10600;
        record.tuning.tone22k = 1;
        record.tuning.simpleB = 1;
        record.tuning.switchPort = 3;
        record.tuning.power = 1;
    }
    return record;
}

// The graph of one receiver, built for the test and torn down after it.
class BuiltGraph {
public:
    // The option is a member function of the graph, called after the descriptor is set and before
    // BuildGraph, so the graph is already built under it. Null means no option. The id string
    // belongs to this constructor, which frees it once SetDescriptor has returned.
    explicit BuiltGraph(const Family& family, void (CDeviceGraph::*option)() = nullptr) {
        DeviceDescriptor descriptor = {};
        descriptor.id = SysAllocString(family.id);
        descriptor.model = family.model;
        descriptor.kind = family.kind;
        graph.SetDescriptor(descriptor);
        SysFreeString(descriptor.id);
        if (option)
            (graph.*option)();
        // The result is stored because ASSERT macros cannot be used in a constructor. Each test
        // asserts that it is 1 before it touches the graph.
        built = graph.BuildGraph();
    }
    ~BuiltGraph() { graph.StopThreadsAndTeardown(); }

    // The tuner's committed frequency filter values.
    IBaseFilter* Tuner(const wchar_t* name) {
        // Stays null when there is no BDA graph or no filter of that name, and the caller then
        // gets null.
        IBaseFilter* filter = nullptr;
        if (graph.GetBdaGraph())
            graph.GetBdaGraph()->FindFilterByName(name, &filter);
        // Drops the filter of an earlier call first, so a failed lookup does not leave the old one
        // behind.
        tuner.Reset();
        if (filter)
            tuner.Attach(filter);
        // The caller borrows this pointer and must not release it. It stays good until the next
        // call of Tuner or the end of this object.
        return filter;
    }

    CDeviceGraph graph;
    int built = 0;
    // Declared after the graph, so the reference is dropped before the graph object is destroyed,
    // though after the destructor body has torn the graph down.
    ComRef<IBaseFilter> tuner;
};

// Asks the tuner's topology for the control node between pin 0 and pin 1 with node type 0. The
// result is empty for a null tuner or one without IBDA_Topology.
ComRef<IUnknown> TunerNode(IBaseFilter* tuner) {
    ComRef<IUnknown> node;
    ComRef<IBDA_Topology> topology;
    if (tuner && SUCCEEDED(tuner->QueryInterface(IID_IBDA_Topology, topology.putVoid())))
        topology->GetControlNode(0, 1, 0, node.put());
    return node;
}

// Gives the frequency in kHz as the tuner's node reports it, or 0 when the node has no frequency
// filter. A match with a nonzero number therefore also shows that the node was reached.
ULONG CommittedFrequency(IBaseFilter* tuner) {
    ComRef<IBDA_FrequencyFilter> filter = TunerNode(tuner).As<IBDA_FrequencyFilter>(IID_IBDA_FrequencyFilter);
    ULONG frequency = 0;
    if (filter)
        filter->get_Frequency(&frequency);
    return frequency;
}

class GraphTuningTest : public ::testing::Test {
protected:
    void SetUp() override {
        CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        sims.SetSignalFigures(kRawStrength, kQuality);
    }
    // Graphs are locals of the test bodies, so they are torn down before COM is closed here.
    void TearDown() override { CoUninitialize(); }

    // Every test gets its own instance, which exists before SetUp runs and lasts until after
    // TearDown.
    lumarq::test::SimReceiverSetup sims{kDescription, kLockDelayMs};
};

// Each family gets a new graph, which first locks its described mux and then tries the undescribed
// one. The second step shows that a failed lock clears the first lock's figures.
TEST_F(GraphTuningTest, EachFamilyLocksADescribedMuxAndMissesAnUndescribedOne) {
    for (const Family& family : kFamilies) {
        SCOPED_TRACE(family.name);
        BuiltGraph built(family);
        // A failed ASSERT leaves the whole test, so the families after it are not tried.
        ASSERT_EQ(1, built.built);
        CDeviceGraph& graph = built.graph;

        const ChannelRecord described = RecordOf(family, family.frequency);
        EXPECT_EQ(1, graph.LockChannel(described));
        EXPECT_EQ(1, graph.GetLockResult());
        // The starting values 7 and -1 differ from both expected outcomes, so an output that was
        // not written shows up.
        BYTE locked = 7;
        int strength = -1;
        int quality = -1;
        EXPECT_EQ(1, graph.GetSignalStatus(&locked, &strength, &quality));
        EXPECT_EQ(1, locked);
        EXPECT_EQ(kStrengthPercent, strength);
        EXPECT_EQ(kQuality, quality);
        // Each output may be left out.
        EXPECT_EQ(1, graph.GetSignalStatus(nullptr, nullptr, nullptr));

        const ChannelRecord undescribed = RecordOf(family, family.offFrequency);
        EXPECT_EQ(0, graph.LockChannel(undescribed));
        EXPECT_EQ(2, graph.GetLockResult());
        // Reading the signal still succeeds without a lock; only the figures drop to zero.
        EXPECT_EQ(1, graph.GetSignalStatus(&locked, &strength, &quality));
        EXPECT_EQ(0, locked);
        EXPECT_EQ(0, strength);
        EXPECT_EQ(0, quality);
    }
}

// A good lock comes first, so that there is a known LNB record and frequency which the refused one
// must leave alone.
TEST_F(GraphTuningTest, TheSatelliteDriverGetsTheLnbRecordAndRefusedLnbFrequenciesTuneNothing) {
    BuiltGraph built(kFamilies[0]);
    ASSERT_EQ(1, built.built);
    CDeviceGraph& graph = built.graph;
    ASSERT_EQ(1, graph.LockChannel(RecordOf(kFamilies[0], 11494)));
    // Numbers are stored low byte first: 9750 is 0x2616 and is sent as 16 26. The switch frequency
    // 11700, 0x2DB4, is not among the fields RecordOf sets.
    const std::array<uint8_t, 20> expected = {
        1, 2, 0, 0,           // LNB power, tone burst B
        0x16, 0x26, 0, 0,     // low band 9750
        0x68, 0x29, 0, 0,     // high band 10600
        0xB4, 0x2D, 0, 0,     // switch 11700
        1, 3, 0, 0,           // 22 kHz tone, DiSEqC port
    };
    std::array<uint8_t, 20> sent = {};
    ASSERT_EQ(1, graph.QueryLnbData(sent.data(), static_cast<DWORD>(sent.size())));
    EXPECT_EQ(expected, sent);
    IBaseFilter* tuner = built.Tuner(kFamilies[0].tunerName);
    ASSERT_NE(nullptr, tuner);
    // The record's 11494 MHz reaches the tuner as kHz, multiplied by 1000.
    EXPECT_EQ(11494000u, CommittedFrequency(tuner));

    // 3000 MHz fits neither LNB frequency: lock result 3, no tune, no record.
    ChannelRecord refused = RecordOf(kFamilies[0], 3000);
    // The first record had port 3. Were this one sent in spite of the refusal, the last group of
    // bytes would read 1, 1 and the comparison below would fail.
    refused.tuning.switchPort = 1;
    EXPECT_EQ(0, graph.LockChannel(refused));
    EXPECT_EQ(3, graph.GetLockResult());
    EXPECT_EQ(11494000u, CommittedFrequency(tuner));
    ASSERT_EQ(1, graph.QueryLnbData(sent.data(), static_cast<DWORD>(sent.size())));
    EXPECT_EQ(expected, sent);
    // Starts at 0, so the 1 below has to come from the graph: the earlier lock still stands.
    BYTE locked = 0;
    EXPECT_EQ(1, graph.GetSignalStatus(&locked, nullptr, nullptr));
    EXPECT_EQ(1, locked);
}

// The first lock puts 522000 in the tuner. The loop then asks for 530000 with other source types,
// so a tune that slipped through would show in the committed frequency. The lock result still
// changes to 2.
TEST_F(GraphTuningTest, SourceTypesThatAreNotTunedHereChangeNothing) {
    BuiltGraph built(kFamilies[2]);
    ASSERT_EQ(1, built.built);
    CDeviceGraph& graph = built.graph;
    ASSERT_EQ(1, graph.LockChannel(RecordOf(kFamilies[2], 522000)));
    IBaseFilter* tuner = built.Tuner(kFamilies[2].tunerName);
    ASSERT_NE(nullptr, tuner);
    for (uint32_t sourceType : {4u, 10u, 0u, 999u}) {
        SCOPED_TRACE(sourceType);
        ChannelRecord record = RecordOf(kFamilies[2], 530000);
        record.sourceType = sourceType;
        EXPECT_EQ(0, graph.LockChannel(record));
        EXPECT_EQ(2, graph.GetLockResult());
        EXPECT_EQ(522000u, CommittedFrequency(tuner));
    }
}

// Frequency 0 is refused, yet the transaction goes on to its commit and returns the frequency's
// error at the end.
TEST_F(GraphTuningTest, ARefusedFrequencyIsTheTunesErrorThoughTheRestIsCommitted) {
    BuiltGraph built(kFamilies[2]);
    ASSERT_EQ(1, built.built);
    CDeviceGraph& graph = built.graph;
    IBaseFilter* tuner = built.Tuner(kFamilies[2].tunerName);
    ASSERT_NE(nullptr, tuner);
    EXPECT_EQ(E_INVALIDARG, graph.TuneTransaction(0, 8, 0, 0, 0, 0));
    ComRef<IBDA_DeviceControl> control;
    ASSERT_EQ(S_OK, tuner->QueryInterface(IID_IBDA_DeviceControl, control.putVoid()));
    // Starts as pending, so only a value written by the tuner can make the check for complete
    // changes pass.
    ULONG changes = BDA_CHANGES_PENDING;
    EXPECT_EQ(S_OK, control->GetChangeState(&changes));
    EXPECT_EQ(static_cast<ULONG>(BDA_CHANGES_COMPLETE), changes);
    // And the lock reports the failure.
    EXPECT_EQ(E_FAIL, graph.LockBDAChannel(0, 8, 0, 0, 0, 0));
    // The same graph locks a proper frequency afterwards, so a refused one does not block it.
    EXPECT_EQ(S_OK, graph.LockBDAChannel(522000, 8, 0, 0, 0, 0));
}

// Both options are set before the build and tune 538000, which no mux has. The same record gives
// lock result 2 on a terrestrial receiver without an option, but here it must give 1.
TEST_F(GraphTuningTest, TunersThatDoNotReportLockAndUsbTunersTakeAnyTuneAsLocked) {
    struct Case {
        const char* name;
        void (CDeviceGraph::*option)();
    };
    const Case cases[] = {{"lock without polling", &CDeviceGraph::SetDeviceOption3},
                          {"USB receiver", &CDeviceGraph::SetDeviceOption1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BuiltGraph built(kFamilies[2], c.option);
        ASSERT_EQ(1, built.built);
        EXPECT_EQ(1, built.graph.LockChannel(RecordOf(kFamilies[2], 538000)));
        EXPECT_EQ(1, built.graph.GetLockResult());
    }
}

TEST_F(GraphTuningTest, ReceiversWithoutPrivateRequestsAreTunedThroughTheSourceFilter) {
    // A capture card: its graph has the source filter and no BDA chain.
    const Family capture = {"capture", L"{d8257770-561a-4c8f-b055-969398d34e0b}", 0x1000, 0x1000, L"", 1, 12500,
                            27500, 1, 0};
    BuiltGraph built(capture);
    ASSERT_EQ(1, built.built);
    // The precondition of this test: with private requests the lock would not go through the
    // source filter.
    ASSERT_FALSE(built.graph.HasPrivateRequests());
    ChannelRecord record = RecordOf(capture, 12500);
    // Replaces the two-band LNB from RecordOf with a single frequency. 12500 less 11300 leaves
    // 1200 MHz, within the usual receiver range of 950 to 2150, while 12500 less 9750 leaves 2750,
    // which is outside it.
    record.tuning.lnbType = 2;
    record.tuning.lof1 = 11300;
    record.tuning.lof2 = 0;
    EXPECT_EQ(1, built.graph.LockChannel(record));
    EXPECT_EQ(1, built.graph.GetLockResult());
    // The filter tunes by the LNB frequencies it was handed: one that does
    // not reach 12,500 MHz finds nothing.
    record.tuning.lof1 = 9750;
    EXPECT_EQ(0, built.graph.LockChannel(record));
    EXPECT_EQ(2, built.graph.GetLockResult());
}

TEST_F(GraphTuningTest, WithoutATunerModelTheSignalIsZero) {
    // The cable receiver has no model chosen until its first lock.
    BuiltGraph built(kFamilies[1]);
    ASSERT_EQ(1, built.built);
    ASSERT_EQ(0, built.graph.GetCurrentModel());
    BYTE locked = 7;
    int strength = 7;
    int quality = 7;
    // The call reports failure but still writes zeros over the 7s, unlike the device manager
    // without a device, which leaves its outputs alone.
    EXPECT_EQ(0, built.graph.GetSignalStatus(&locked, &strength, &quality));
    EXPECT_EQ(0, locked);
    EXPECT_EQ(0, strength);
    EXPECT_EQ(0, quality);
}

// Uses no fixture, so neither COM nor simulated receivers are set up. The indexes include a
// negative one and large ones, and each must give the same answer as an empty place.
TEST(DeviceManagerTuning, WithoutADeviceEveryOperationGivesItsNoDeviceAnswer) {
    CDeviceManager manager;
    ChannelRecord record;
    std::memset(&record, 0, sizeof(record));
    record.sourceType = 3;
    BYTE locked = 7;
    int strength = 7;
    int quality = 7;
    for (int dev : {-1, 0, 4, 15, 16, 100, 1000}) {
        SCOPED_TRACE(dev);
        EXPECT_EQ(0, manager.GetSignalStatus(&locked, &strength, &quality, dev));
        EXPECT_EQ(0, manager.LockChannel(&record, dev));
        // A null record gets the same answer as a filled one.
        EXPECT_EQ(0, manager.LockChannel(nullptr, dev));
        EXPECT_EQ(E_FAIL, manager.LockBDAChannel(522000, 8, 0, 0, 0, 0, dev));
    }
    // Takes no device index, so one call outside the loop is enough.
    EXPECT_EQ(E_FAIL, manager.SetLnbData(1, 9750, 10600));
    // Checked once after the loop: no call for any index may have written to the outputs.
    EXPECT_EQ(7, locked);
    EXPECT_EQ(7, strength);
    EXPECT_EQ(7, quality);
}

}  // namespace
