// Discovery on the receivers registered in the test prefix: the simulated
// DVB-T, ATSC, DVB-C and DVB-S tuners, found through Wine's system device
// enumerator, each with its graph, and the file-playback graph after them.
// The ATSC card's ClearQAM half fills the ClearQAM table; as the terrestrial
// half of a hybrid card it gets no graph of its own.
// Needs the stand-ins and the program's filters registered.
#include "device/DeviceManager.h"

#include <objbase.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "device/DeviceGraph.h"
#include "lumarq/DecoderInterfaces.h"
#include "lumarq/DriverRequest.h"
#include "testsupport/Com.h"

namespace {

using lumarq::test::ComInit;

// The simulated receivers in id-table order.
struct Receiver {
    const char* id;
    int32_t model;
    int32_t kind;
};
const Receiver kTerrestrial = {"{36e5e5fb-5190-4eaf-af45-5da22515ca17}", 30, 8};  // row 17
const Receiver kAtsc = {"{3702dfc8-81ee-4363-816c-f74675a3245c}", 37, 8};         // row 18
const Receiver kCable = {"{4f735f4c-a505-47bd-9a5c-6c058d354a4a}", 32, 4};        // row 35
// Model and kind of its driver's device information: satellite, standard
// board, no CI slot.
const Receiver kSatellite = {"{91b0cc87-9905-4d65-a0d1-5861c6f22cdf}", 28, 1};    // row 41
const Receiver kInOrder[] = {kTerrestrial, kAtsc, kCable, kSatellite};
constexpr int32_t kClearQamHalfKind = 0x400000;  // row 44

constexpr int kTerrestrialSlot = 0;
constexpr int kAtscSlot = 1;
constexpr int kCableSlot = 2;
constexpr int kSatelliteSlot = 3;
constexpr int kPlaybackSlot = 4;

// One discovery for the tests of this file: building the graphs takes time.
class DeviceDiscoveryTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_com = new ComInit;
        s_manager = new CDeviceManager;
        s_initshow = s_manager->Initshow();
    }
    static void TearDownTestSuite() {
        s_manager->CloseDevices();
        delete s_manager;
        delete s_com;
    }
    void SetUp() override { ASSERT_EQ(1, s_initshow); }

    CDeviceManager& manager() { return *s_manager; }

    static ComInit* s_com;
    static CDeviceManager* s_manager;
    static int s_initshow;
};

ComInit* DeviceDiscoveryTest::s_com = nullptr;
CDeviceManager* DeviceDiscoveryTest::s_manager = nullptr;
int DeviceDiscoveryTest::s_initshow = 0;

TEST_F(DeviceDiscoveryTest, OneGraphPerReceiverInIdTableOrderThenThePlaybackGraph) {
    EXPECT_FALSE(manager().IsAnalogOnlyMode());
    EXPECT_EQ(4, manager().GetTunerCount());
    EXPECT_EQ(4, manager().GetDeviceCount());
    EXPECT_EQ(kPlaybackSlot, manager().GetFilePlayDevice());
    EXPECT_EQ(static_cast<DWORD>(8 | 4 | 1 | kClearQamHalfKind), manager().GetAllDeviceKinds());
    for (int slot = 0; slot < 4; ++slot) {
        SCOPED_TRACE(slot);
        const Receiver& receiver = kInOrder[slot];
        CDeviceGraph* graph = manager().GetGraph(slot);
        ASSERT_NE(nullptr, graph);
        EXPECT_EQ(slot, graph->GetSlotIndex());
        EXPECT_EQ(kPlaySourceDigital, graph->GetPlaySourceType());
        EXPECT_EQ(receiver.id, DescriptorId(*graph->GetDescriptor()));
        EXPECT_EQ(receiver.model, graph->GetDescriptor()->model);
        EXPECT_EQ(receiver.kind, graph->GetDescriptor()->kind);
        EXPECT_EQ(0, graph->GetDescriptor()->instance);
        // The table entry carries what the graph made of it.
        const DeviceDescriptor* entry = manager().GetDeviceDescriptor(slot);
        ASSERT_NE(nullptr, entry);
        EXPECT_EQ(receiver.id, DescriptorId(*entry));
        EXPECT_EQ(receiver.model, entry->model);
        EXPECT_EQ(receiver.kind, entry->kind);
        EXPECT_EQ(receiver.kind, manager().GetDeviceKind(slot));
        EXPECT_NE(nullptr, graph->GetBdaGraph());
        EXPECT_NE(nullptr, graph->GetPlaybackGraph());
    }
    CDeviceGraph* playback = manager().GetGraph(kPlaybackSlot);
    ASSERT_NE(nullptr, playback);
    EXPECT_EQ(kPlaySourceFilePlayback, playback->GetPlaySourceType());
    EXPECT_EQ(kPlaybackSlot, playback->GetSlotIndex());
    EXPECT_EQ(nullptr, playback->GetBdaGraph());
    EXPECT_NE(nullptr, playback->GetPlaybackGraph());
    EXPECT_EQ(nullptr, manager().GetGraph(kPlaybackSlot + 1));
    EXPECT_EQ(nullptr, manager().GetDeviceDescriptor(4));
}

TEST_F(DeviceDiscoveryTest, TheDriversInformationReachesTheSettingsPages) {
    QvDeviceInfo info;
    ASSERT_EQ(1, manager().GetDeviceInfo(&info, sizeof(info), kSatelliteSlot));
    EXPECT_STREQ("NQ4630", info.modelName);
    EXPECT_EQ(1u, info.frontEndType);
    EXPECT_EQ(255, info.boardVariant);
    EXPECT_EQ(188u, info.packetSize);
    QvDriverInfo driver;
    ASSERT_EQ(1, manager().GetDriverInfo(&driver, sizeof(driver), kSatelliteSlot));
    EXPECT_STREQ("Marbrel", driver.makerName);
    EXPECT_EQ(0, manager().GetDriverInfo(&driver, sizeof(driver) - 1, kSatelliteSlot));
    // Its id is none of the CI receivers'.
    EXPECT_EQ(0, manager().IsCIDevice(kSatelliteSlot));
    // The cable tuner's driver serves no private request.
    EXPECT_EQ(0, manager().GetDeviceInfo(&info, sizeof(info), kCableSlot));
    EXPECT_EQ(0, manager().GetDeviceInfo(&info, sizeof(info), kPlaybackSlot));
}

TEST_F(DeviceDiscoveryTest, RequestWrappersReachTheSatelliteDriver) {
    CDeviceGraph* satellite = manager().GetGraph(kSatelliteSlot);
    ASSERT_NE(nullptr, satellite);
    QVBDA_LNB_DATA sent;
    std::memset(&sent, 0, sizeof(sent));
    sent.lnbPower = 1;
    sent.burstSelector = 2;
    sent.lowOscillator = 9750;
    sent.highOscillator = 10600;
    sent.switchFrequency = 11700;
    sent.toneMode = 2;
    sent.diseqcPort = 3;
    ASSERT_EQ(1, satellite->SendLnbData(&sent, sizeof(sent)));
    QVBDA_LNB_DATA read;
    std::memset(&read, 0, sizeof(read));
    ASSERT_EQ(1, satellite->QueryLnbData(&read, sizeof(read)));
    EXPECT_EQ(0, std::memcmp(&sent, &read, sizeof(sent)));

    QVBDA_DISEQC_DATA diseqc = {4, {0xE0, 0x10, 0x38, 0xF4}};
    EXPECT_EQ(1, satellite->SendDiseqcCommand(&diseqc, sizeof(diseqc)));
    diseqc.length = 9;  // the driver refuses a message of that length
    EXPECT_EQ(0, satellite->SendDiseqcCommand(&diseqc, sizeof(diseqc)));

    // Codes the driver does not serve fail.
    uint8_t block[1684] = {};
    EXPECT_EQ(0, satellite->QueryCIState(block, 48));
    EXPECT_EQ(0, satellite->QueryCIMenu(block, sizeof(block)));
    const uint8_t option[2] = {1, 0};
    EXPECT_EQ(0, satellite->SendByteOption(option, sizeof(option)));
}

TEST_F(DeviceDiscoveryTest, LnbPowerIsCachedPerGraph) {
    CDeviceGraph* satellite = manager().GetGraph(kSatelliteSlot);
    ASSERT_NE(nullptr, satellite);
    auto powerAtDriver = [&] {
        QVBDA_LNB_DATA lnb;
        std::memset(&lnb, 0, sizeof(lnb));
        EXPECT_EQ(1, satellite->QueryLnbData(&lnb, sizeof(lnb)));
        return lnb.lnbPower;
    };
    satellite->SetLnbPower(1);
    ASSERT_EQ(1, powerAtDriver());
    // Switched off behind the cache's back: the same value is not sent again.
    ASSERT_EQ(1, satellite->SendLnbPower(0));
    satellite->SetLnbPower(1);
    EXPECT_EQ(0, powerAtDriver());
    satellite->SetLnbPower(0);
    satellite->SetLnbPower(1);
    EXPECT_EQ(1, powerAtDriver());
    // The manager's call goes to the current device.
    manager().ChooseDevice(0, kSatelliteSlot);
    manager().ActivateVideoWindow(nullptr, TRUE, kSatelliteSlot);
    ASSERT_EQ(kSatelliteSlot, manager().GetCurrentDevice());
    manager().SetLnbPower(0);
    EXPECT_EQ(0, powerAtDriver());
    manager().SetLnbPower(1);
    EXPECT_EQ(1, powerAtDriver());
    manager().ActivateVideoWindow(nullptr, TRUE, 0);
}

TEST_F(DeviceDiscoveryTest, DevicePredicatesFollowTheIds) {
    struct Case {
        int slot;
        BOOL analogTv;
        BOOL fm;
        BOOL clearQam;
        BOOL simpleScan;
    };
    const Case cases[] = {
        {kTerrestrialSlot, TRUE, TRUE, FALSE, TRUE},
        {kAtscSlot, TRUE, FALSE, FALSE, TRUE},
        {kCableSlot, FALSE, FALSE, FALSE, FALSE},
        {kSatelliteSlot, TRUE, FALSE, FALSE, FALSE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.slot);
        EXPECT_EQ(c.analogTv, manager().IsAnalogTVDevice(c.slot));
        EXPECT_EQ(c.fm, manager().IsFMDevice(c.slot));
        EXPECT_EQ(c.clearQam, manager().IsClearQAMDevice(c.slot));
        EXPECT_EQ(c.simpleScan, manager().IsSimpleScanDevice(c.slot));
    }
    // Pairing goes by the ids of the graphs, whatever capture devices were
    // found.
    EXPECT_EQ(kTerrestrialSlot, manager().FindPairedDevice("ven_14f1&dev_8800&subsys_00196e93&rev_05"));
    EXPECT_EQ(-1, manager().FindPairedDevice("vid_7a51&pid_5c08&mi_00"));
}

TEST_F(DeviceDiscoveryTest, StatesModesAndTheLastStartedDevice) {
    EXPECT_EQ(2, manager().GetDeviceState(kPlaybackSlot));
    EXPECT_EQ(7, manager().GetGraphMode(kPlaybackSlot));
    EXPECT_TRUE(manager().AllDevicesInState(2));
    EXPECT_EQ(1, manager().FindDeviceByState(2));
    EXPECT_EQ(0, manager().FindDeviceByState(4));

    EXPECT_EQ(2, manager().SetDeviceState(1, kCableSlot));
    EXPECT_EQ(1, manager().SetDeviceState(6, kCableSlot));
    EXPECT_EQ(6, manager().SetDeviceState(7, kCableSlot));
    EXPECT_EQ(6, manager().GetGraph(kCableSlot)->GetPreviousState());
    EXPECT_EQ(1, manager().SetGraphMode(1, kCableSlot));
    EXPECT_EQ(kCableSlot + 1, manager().FindDeviceByState(7));
    EXPECT_EQ(kCableSlot + 1, manager().FindDeviceByGraphMode(1));
    EXPECT_FALSE(manager().AllDevicesInState(2));
    EXPECT_EQ(1, manager().CountActiveDevices());
    EXPECT_EQ(kCableSlot, manager().GetLastActiveDevice());
    // Index 100 answers for the last-started device, the first one so far.
    EXPECT_EQ(2, manager().GetDeviceState(CDeviceManager::kLastStartedDevice));
    EXPECT_EQ(7, manager().SetDeviceState(2, kCableSlot));
    manager().SetGraphMode(7, kCableSlot);

    EXPECT_EQ(9274, manager().GetButtonStateMask(1, 4));
    EXPECT_EQ(13370, manager().GetButtonStateMask(1, 1));
    EXPECT_EQ(2097, manager().GetButtonStateMask(1, 10));
    EXPECT_EQ(107270, manager().GetButtonStateMask(5, 1));
    EXPECT_EQ(195, manager().GetButtonStateMask(11, 1));
    EXPECT_EQ(2, manager().GetButtonStateMask(12, 3));
    EXPECT_EQ(0, manager().GetButtonStateMask(13, 3));
}

TEST_F(DeviceDiscoveryTest, DevicesAreFoundAndChosenBySourceType) {
    EXPECT_EQ(kSatelliteSlot, manager().FindDeviceForSource(0, 0, 1));
    EXPECT_EQ(kCableSlot, manager().FindDeviceForSource(0, 0, 2));
    EXPECT_EQ(kTerrestrialSlot, manager().FindDeviceForSource(0, 0, 3));
    EXPECT_EQ(kAtscSlot, manager().FindDeviceForSource(0, kAtscSlot, 3));
    EXPECT_EQ(-1, manager().FindDeviceForSource(0, 0, 5));
    EXPECT_EQ(kAtscSlot, manager().FindDeviceForSource(0, kAtscSlot, 4));
    EXPECT_EQ(kTerrestrialSlot, manager().FindDeviceForSource(0, 3, 10));
    // The file-playback graph carries the descriptor of the tuner at the
    // index where the ClearQAM table's walk stopped (after its one entry),
    // but serves no channel.
    EXPECT_EQ(kAtsc.id, DescriptorId(*manager().GetGraph(kPlaybackSlot)->GetDescriptor()));
    EXPECT_EQ(kTerrestrialSlot, manager().FindDeviceForSource(0, kPlaybackSlot, 3));
    EXPECT_EQ(kSatelliteSlot, manager().FindDeviceForSource(0, kPlaybackSlot, 1));

    // Two terrestrial devices, the first recording: the second serves.
    manager().SetDeviceState(4, kTerrestrialSlot);
    EXPECT_EQ(kAtscSlot, manager().FindDeviceForSource(0, 0, 3));
    manager().SetDeviceState(2, kTerrestrialSlot);

    EXPECT_EQ(kSatelliteSlot, manager().SelectDeviceForSource(0, 0, 1));
    EXPECT_EQ(kSatelliteSlot, manager().GetChosenDevice());
    EXPECT_EQ(kCableSlot, manager().SelectDeviceForSource(1, kCableSlot, 2));
    EXPECT_EQ(1, manager().GetGraph(kCableSlot)->GetTunerInput());
    // A negative input gives up the choice for the analog device.
    EXPECT_EQ(-1, manager().SelectDeviceForSource(-1, 0, 1));
    EXPECT_EQ(-1, manager().GetChosenDevice());
    // The second line input among the analog-capable devices.
    EXPECT_EQ(kAtscSlot, manager().SelectDeviceForSource(0, 1, 999));
    EXPECT_EQ(kAtscSlot, manager().GetChosenDevice());

    EXPECT_EQ(1, manager().EnsureDeviceMode(0, 0, 3));
    EXPECT_EQ(0, manager().SwitchDeviceMode(3, kTerrestrialSlot));
    EXPECT_EQ(0, manager().SwitchDeviceMode(5, kCableSlot));

    // No map is stored: every device of these ids serves its own first input.
    const int* map = manager().GetDefaultTunerInputMap();
    const int expected[8] = {1, 0, 1, 0, 1, 0, 1, 0};
    EXPECT_EQ(0, std::memcmp(expected, map, sizeof(expected)));
}

TEST_F(DeviceDiscoveryTest, TuningAndSignalGoToTheNamedOrTheCurrentOrTheScanningDevice) {
    // The cable multiplex of the default broadcast.
    ChannelRecord record;
    std::memset(&record, 0, sizeof(record));
    record.sourceType = 2;
    record.tuning.frequency = 346000;
    record.tuning.rate = 6900;
    record.tuning.modulation = 256;
    ASSERT_EQ(1, manager().LockChannel(&record, kCableSlot));
    EXPECT_EQ(1, manager().GetGraph(kCableSlot)->GetLockResult());
    BYTE locked = 0;
    int strength = 0;
    int quality = 0;
    EXPECT_EQ(1, manager().GetSignalStatus(&locked, &strength, &quality, kCableSlot));
    EXPECT_EQ(1, locked);
    EXPECT_EQ(80, strength);
    EXPECT_EQ(90, quality);
    EXPECT_EQ(S_OK, manager().LockBDAChannel(346000, 6900, 256, 0, 0, 0, kCableSlot));

    manager().ActivateVideoWindow(nullptr, TRUE, kCableSlot);
    ASSERT_EQ(kCableSlot, manager().GetCurrentDevice());
    strength = 0;
    EXPECT_EQ(1, manager().GetSignalStatus(&locked, &strength, &quality, -1));
    EXPECT_EQ(80, strength);
    // While the scanning device (the first, as no scan ran) scans, it
    // answers for -1; it has no tuner model yet.
    manager().SetDeviceState(12, 0);
    EXPECT_EQ(0, manager().GetSignalStatus(&locked, &strength, &quality, -1));
    EXPECT_EQ(0, strength);
    manager().SetDeviceState(2, 0);
    EXPECT_EQ(1, manager().GetSignalStatus(&locked, &strength, &quality, -1));
    manager().ActivateVideoWindow(nullptr, TRUE, 0);

    // A record the device cannot serve: 0, and its lock stays.
    record.sourceType = 4;
    EXPECT_EQ(0, manager().LockChannel(&record, kCableSlot));
    EXPECT_EQ(1, manager().GetSignalStatus(&locked, nullptr, nullptr, kCableSlot));
    EXPECT_EQ(1, locked);
    EXPECT_EQ(0, manager().LockChannel(nullptr, kCableSlot));
}

TEST_F(DeviceDiscoveryTest, OptionsReachEveryGraphButThePlaybackGraphWhereSaid) {
    manager().SetWindowsVersion(20);
    manager().SetVbiMask(1);
    for (int slot = 0; slot <= kPlaybackSlot; ++slot) {
        SCOPED_TRACE(slot);
        EXPECT_EQ(slot == kPlaybackSlot ? 0 : 20, manager().GetGraph(slot)->GetWindowsVersion());
        EXPECT_EQ(1, manager().GetGraph(slot)->GetVbiMask());
    }
    manager().SetVbiMask(0);
}

// A manager of its own: closing and discovering again.
TEST(DeviceDiscoveryAgain, CloseDevicesLeavesNoGraphAndDiscoveryFindsAllAgain) {
    ComInit com;
    CDeviceManager manager;
    ASSERT_EQ(1, manager.Initshow());
    IGraphBuilder* bda = manager.GetGraph(kSatelliteSlot)->GetBdaGraph();
    IGraphBuilder* playback = manager.GetGraph(kPlaybackSlot)->GetPlaybackGraph();
    ASSERT_NE(nullptr, bda);
    ASSERT_NE(nullptr, playback);
    bda->AddRef();
    playback->AddRef();
    // The USB back-end is not there to stop.
    EXPECT_EQ(1, manager.CloseDevices());
    for (int slot = 0; slot < CDeviceManager::kMaxGraphs; ++slot)
        EXPECT_EQ(nullptr, manager.GetGraph(slot)) << slot;
    for (IGraphBuilder* graph : {bda, playback}) {
        IEnumFilters* filters = nullptr;
        ASSERT_EQ(S_OK, graph->EnumFilters(&filters));
        IBaseFilter* filter = nullptr;
        EXPECT_NE(S_OK, filters->Next(1, &filter, nullptr));
        filters->Release();
        // Ours was the last reference.
        EXPECT_EQ(0u, graph->Release());
    }

    ASSERT_EQ(1, manager.Initshow());
    EXPECT_EQ(4, manager.GetTunerCount());
    EXPECT_EQ(kPlaybackSlot, manager.GetFilePlayDevice());
    EXPECT_EQ(kSatellite.id, DescriptorId(*manager.GetGraph(kSatelliteSlot)->GetDescriptor()));
    EXPECT_EQ(1, manager.CloseDevices());
}

TEST(DeviceDiscoveryAgain, OnlyTheFirstFourTunersInTableOrderGetGraphs) {
    // A fifth receiver that comes first in the id table but is not there:
    // its build fails, and the satellite tuner, fifth in the table, is
    // never tried.
    class FiveTuners : public CSystemDeviceSource {
    public:
        HRESULT ListDevices(REFGUID category, std::vector<SystemDevice>& devices) override {
            const HRESULT hr = CSystemDeviceSource::ListDevices(category, devices);
            if (SUCCEEDED(hr) && IsEqualGUID(category, kCategoryBdaNetworkTuner))
                devices.push_back({"Absent", "@device:pnp:x#y#z#{99b35069-8a6b-4c2b-b252-96695e887976}"});
            return hr;
        }
    } source;
    ComInit com;
    CDeviceManager manager(source);
    ASSERT_EQ(1, manager.Initshow());
    EXPECT_EQ(5, manager.GetTunerCount());
    EXPECT_EQ(3, manager.GetDeviceCount());
    EXPECT_EQ(3, manager.GetFilePlayDevice());
    const Receiver built[] = {kTerrestrial, kAtsc, kCable};
    for (int slot = 0; slot < 3; ++slot)
        EXPECT_EQ(built[slot].id, DescriptorId(*manager.GetGraph(slot)->GetDescriptor())) << slot;
    EXPECT_EQ(kPlaySourceFilePlayback, manager.GetGraph(3)->GetPlaySourceType());
    EXPECT_EQ(nullptr, manager.GetGraph(4));
    manager.CloseDevices();
}

}  // namespace
