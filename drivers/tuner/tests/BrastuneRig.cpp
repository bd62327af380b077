/*
 * Loads the driver's real DriverEntry into the kernel harness over a simulated bridge and turns
 * plain calls into harness requests on the open filter and antenna pin. The constructor builds the
 * stack bottom up and stops at the first step that fails; Parts owns what was made and takes it
 * down in reverse. The harness state is global and is reset when a rig is built and when it is
 * destroyed, so one rig may live at a time. The administrator flag is global too, but no reset
 * touches it.
 */
#include "drivers/tuner/tests/BrastuneRig.h"

#include <atomic>

#include "drivers/kernel/harness/BridgeAdapter.h"
#include "drivers/kernel/harness/KernelHarness.h"
#include "drivers/tuner/tests/TunerCard.h"

extern "C" NTSTATUS DriverEntry(PDRIVER_OBJECT driver, PUNICODE_STRING registryPath);

namespace {

// Shared by the whole process and kept from one rig to the next, so a test that sets it has to
// clear it again.
std::atomic<bool> g_administrator{false};

}  // namespace

// The kernel's privilege check, as the harness does not give it.
extern "C" BOOLEAN NTAPI SeSinglePrivilegeCheck(LUID, KPROCESSOR_MODE) { return g_administrator.load(); }
extern "C" {
// Code that declares the function as a DLL import calls it through this pointer; defining it here
// leads those calls to the replacement above.
decltype(&SeSinglePrivilegeCheck) __imp_SeSinglePrivilegeCheck = &SeSinglePrivilegeCheck;
}

namespace tunertest {

namespace {

// The harness clock counts in units of 100 ns, so 50000000 units read as 5000 ms.
constexpr uint64_t kHundredNsPerMs = 10000;
constexpr GUID kTunerClass = {0xACC7948A, 0xF6EB, 0x4932, {0xBD, 0x32, 0x6E, 0x40, 0xAF, 0x71, 0x77, 0x07}};

sim::DishSetup DishOn(uint32_t port) {
    sim::DishSetup dish;
    dish.switchPort = port;
    return dish;
}

}  // namespace

// The order of the members matters: the adapter is given the address of the bridge, so the bridge
// is built before it and destroyed after it.
struct BrastuneRig::Parts {
    explicit Parts(const RigSetup& setup)
        : bridge(DefaultBroadcast(), DishOn(setup.dishSwitchPort), setup.mac),
          adapter(setup.i2c ? &bridge : nullptr, setup.gpio ? &bridge : nullptr, kIdentity) {
        if (!setup.identity)
            adapter.FailIdentity();
    }

    // Runs before the members are destroyed, so the driver can still reach the bridge and the
    // component adapters while it unloads.
    ~Parts() {
        Unload();
        kharness::Reset();
    }

    // Closes from the top down: the pin before its filter, both before the driver goes. Clearing
    // the pointers lets the destructor call this again after a test has unloaded the rig itself.
    // The harness is not reset here, so the component devices can still be asked about their open
    // files afterwards.
    void Unload() {
        if (antenna != nullptr)
            kharness::Close(antenna);
        if (filter != nullptr)
            kharness::Close(filter);
        antenna = filter = nullptr;
        driver.reset();
    }

    sim::BridgeModel bridge;
    kharness::BridgeAdapter adapter;
    std::vector<std::unique_ptr<kharness::BridgeAdapter>> components;
    std::vector<PDEVICE_OBJECT> componentDevices;
    std::unique_ptr<kharness::Driver> driver;
    PDEVICE_OBJECT pdo = nullptr;
    PDEVICE_OBJECT fdo = nullptr;
    PFILE_OBJECT filter = nullptr;
    PFILE_OBJECT antenna = nullptr;
    bool ready = false;
    // Starts as a failure, so that AddStatus does not report success when DriverEntry fails and
    // the add is never tried.
    NTSTATUS addStatus = STATUS_UNSUCCESSFUL;
};

// A failed step returns with ready still false instead of throwing, so a test can examine the
// failure through AddStatus and Unload.
BrastuneRig::BrastuneRig(const RigSetup& setup) {
    kharness::Reset();
    m_parts = std::make_unique<Parts>(setup);
    Parts& p = *m_parts;
    p.pdo = kharness::CreatePhysicalDevice(&p.adapter);
    // Has to be in the registry before the device is added and started, because the driver picks
    // its filters from it then.
    if (!setup.tsGenSimulator.empty())
        kharness::SetDriverKeyValue(p.pdo, L"DriverData", L"TSGenSimulator", REG_BINARY, setup.tsGenSimulator.data(),
                                    static_cast<ULONG>(setup.tsGenSimulator.size()));
    p.driver = std::make_unique<kharness::Driver>(DriverEntry);
    if (!NT_SUCCESS(p.driver->EntryStatus()))
        return;
    p.addStatus = p.driver->AddDevice(p.pdo, &p.fdo);
    if (!NT_SUCCESS(p.addStatus) || !NT_SUCCESS(p.driver->Start(p.fdo)))
        return;
    const auto factories = kharness::FilterFactories(p.fdo);
    const size_t factory = setup.emulationFilter ? 1 : 0;
    // The size is checked before the index is used: with a single factory and the emulation filter
    // asked for, 1 <= 1 ends the set-up here and the rig is not ready.
    if (factories.size() <= factory || !NT_SUCCESS(kharness::OpenFilter(p.fdo, factories[factory], &p.filter)) ||
        !NT_SUCCESS(kharness::OpenPin(p.filter, 0, &p.antenna)))
        return;
    p.ready = true;
}

// Defaulted here and not in the header, since the unique_ptr needs the complete Parts to delete
// it.
BrastuneRig::~BrastuneRig() = default;

bool BrastuneRig::Ready() const { return m_parts->ready; }
int32_t BrastuneRig::AddStatus() const { return m_parts->addStatus; }

uint32_t BrastuneRig::TransportMediumId() const {
    const auto factories = kharness::FilterFactories(m_parts->fdo);
    if (factories.empty())
        return 0;
    const KSPIN_DESCRIPTOR& transport = factories[0]->FilterDescriptor->PinDescriptors[1].PinDescriptor;
    // A pin with no medium, or with several, gives 0 just as a missing factory does.
    return transport.MediumsCount == 1 ? transport.Mediums[0].Id : 0;
}
bool BrastuneRig::TransportPinsNamed() const {
    const auto factories = kharness::FilterFactories(m_parts->fdo);
    for (PKSFILTERFACTORY factory : factories) {
        const KSPIN_DESCRIPTOR& transport = factory->FilterDescriptor->PinDescriptors[1].PinDescriptor;
        if (transport.Name == nullptr || transport.Category == nullptr ||
            !IsEqualGUID(*transport.Name, KSPINNAME_BDA_TRANSPORT) ||
            !IsEqualGUID(*transport.Category, KSPINNAME_BDA_TRANSPORT))
            return false;
    }
    // Without a factory the loop checks nothing, so an empty list has to count as a failure.
    return !factories.empty();
}

void* BrastuneRig::AntennaPin() { return m_parts->antenna; }
sim::BridgeModel& BrastuneRig::Bridge() { return m_parts->bridge; }
uint64_t BrastuneRig::VirtualTimeMs() const { return kharness::VirtualTime() / kHundredNsPerMs; }
size_t BrastuneRig::FilterFactories() const { return kharness::FilterFactories(m_parts->fdo).size(); }

// The type is part of the answer: the constructor stores its value as REG_BINARY, which gives
// false here, while a REG_DWORD written by the driver gives true.
bool BrastuneRig::TsGenSimulatorValue(std::vector<uint8_t>* data) const {
    ULONG type = 0;
    return kharness::GetDriverKeyValue(m_parts->pdo, L"DriverData", L"TSGenSimulator", &type, data) &&
           type == REG_DWORD;
}

size_t BrastuneRig::EnabledInterfaces() const {
    size_t enabled = 0;
    // Interfaces of the component devices, of other classes or switched off are left out of the
    // count.
    for (const kharness::DeviceInterfaceRecord& record : kharness::DeviceInterfaces())
        enabled += record.pdo == m_parts->pdo && record.enabled && IsEqualGUID(record.interfaceClass, kTunerClass) ? 1 : 0;
    return enabled;
}

int32_t BrastuneRig::SetPinState(int state) {
    return kharness::SetPinState(m_parts->antenna, static_cast<KSSTATE>(state));
}

int32_t BrastuneRig::SetPower(int state) {
    return m_parts->driver->SetPower(m_parts->fdo, static_cast<DEVICE_POWER_STATE>(state));
}

std::vector<std::string> BrastuneRig::DebugLines() const { return kharness::DebugLines(); }
uint32_t BrastuneRig::SystemThreadsStarted() const { return kharness::SystemThreadsStarted(); }
uint32_t BrastuneRig::ProcessHandlesMade() const { return kharness::ProcessHandlesMade(); }

namespace {

int32_t SetWord(PFILE_OBJECT pin, ULONG node, const GUID& set, ULONG id, ULONG value) {
    return kharness::NodeProperty(pin, node, set, id, KSPROPERTY_TYPE_SET, &value, sizeof(value)).status;
}

}  // namespace

int32_t BrastuneRig::SetNodeWord(uint32_t node, NodeSet set, uint32_t id, uint32_t value) {
    // Whatever is neither of the first two sets goes to the demodulator's, so a new NodeSet value
    // needs a branch of its own here.
    const GUID& guid = set == NodeSet::LnbInfo           ? KSPROPSETID_BdaLNBInfo
                       : set == NodeSet::FrequencyFilter ? KSPROPSETID_BdaFrequencyFilter
                                                         : KSPROPSETID_BdaDigitalDemodulator;
    return SetWord(m_parts->antenna, node, guid, id, value);
}

// Stops at the first property refused and returns its status; the ones after it are not sent.
int32_t BrastuneRig::SetLnb(uint32_t lowKhz, uint32_t highKhz, uint32_t switchKhz) {
    PFILE_OBJECT pin = m_parts->antenna;
    NTSTATUS status = SetWord(pin, 0, KSPROPSETID_BdaLNBInfo, KSPROPERTY_BDA_LNB_LOF_LOW_BAND, lowKhz);
    if (NT_SUCCESS(status))
        status = SetWord(pin, 0, KSPROPSETID_BdaLNBInfo, KSPROPERTY_BDA_LNB_LOF_HIGH_BAND, highKhz);
    if (NT_SUCCESS(status))
        status = SetWord(pin, 0, KSPROPSETID_BdaLNBInfo, KSPROPERTY_BDA_LNB_SWITCH_FREQUENCY, switchKhz);
    return status;
}

// The properties go between the start and the commit of one transaction, and it is the commit that
// makes the driver tune. If a property is refused, its status is returned and no commit is sent.
int32_t BrastuneRig::Tune(uint32_t kHz, int32_t polarity, uint32_t symbolRate) {
    Parts& p = *m_parts;
    NTSTATUS status = kharness::Method(p.filter, KSMETHODSETID_BdaChangeSync, KSMETHOD_BDA_START_CHANGES,
                                       KSMETHOD_TYPE_NONE, nullptr, 0, nullptr, 0)
                          .status;
    if (NT_SUCCESS(status))
        status = SetWord(p.antenna, 0, KSPROPSETID_BdaFrequencyFilter, KSPROPERTY_BDA_RF_TUNER_FREQUENCY, kHz);
    if (NT_SUCCESS(status))
        status = SetWord(p.antenna, 0, KSPROPSETID_BdaFrequencyFilter, KSPROPERTY_BDA_RF_TUNER_POLARITY,
                         static_cast<ULONG>(polarity));
    if (NT_SUCCESS(status))
        status = SetWord(p.antenna, 1, KSPROPSETID_BdaDigitalDemodulator, KSPROPERTY_BDA_SYMBOL_RATE, symbolRate);
    if (!NT_SUCCESS(status))
        return status;
    return kharness::Method(p.filter, KSMETHODSETID_BdaChangeSync, KSMETHOD_BDA_COMMIT_CHANGES, KSMETHOD_TYPE_NONE,
                            nullptr, 0, nullptr, 0)
        .status;
}

// Leaves out polarity and symbol rate: the emulation filter's tuner node refuses a polarity, which
// would end the transaction before its commit.
int32_t BrastuneRig::TuneTerrestrial(uint32_t kHz) {
    Parts& p = *m_parts;
    NTSTATUS status = kharness::Method(p.filter, KSMETHODSETID_BdaChangeSync, KSMETHOD_BDA_START_CHANGES,
                                       KSMETHOD_TYPE_NONE, nullptr, 0, nullptr, 0)
                          .status;
    if (NT_SUCCESS(status))
        status = SetWord(p.antenna, 0, KSPROPSETID_BdaFrequencyFilter, KSPROPERTY_BDA_RF_TUNER_FREQUENCY, kHz);
    if (!NT_SUCCESS(status))
        return status;
    return kharness::Method(p.filter, KSMETHODSETID_BdaChangeSync, KSMETHOD_BDA_COMMIT_CHANGES, KSMETHOD_TYPE_NONE,
                            nullptr, 0, nullptr, 0)
        .status;
}

uint32_t BrastuneRig::Frequency(int32_t* status) {
    // A fill that no real frequency resembles: should the driver answer without writing the value,
    // the caller sees this and not a plausible 0.
    ULONG value = 0xCCCCCCCC;
    *status = kharness::NodeProperty(m_parts->antenna, 0, KSPROPSETID_BdaFrequencyFilter,
                                     KSPROPERTY_BDA_RF_TUNER_FREQUENCY, KSPROPERTY_TYPE_GET, &value, sizeof(value))
                  .status;
    return value;
}

uint32_t BrastuneRig::Statistic(uint32_t id, int32_t* status) {
    ULONG value = 0xCCCCCCCC;
    *status = kharness::NodeProperty(m_parts->antenna, 1, KSPROPSETID_BdaSignalStats, id, KSPROPERTY_TYPE_GET, &value,
                                     sizeof(value))
                  .status;
    return value;
}

// The adapter lends no bus and just answers notices. Adapters are held by pointer, so the address
// given to the device stays valid when the vector grows. Both vectors grow together, which lets
// one index serve for the notices and for the open files.
size_t BrastuneRig::AddReceiverComponent(uint32_t identity, const wchar_t* linkText) {
    Parts& p = *m_parts;
    p.components.push_back(std::make_unique<kharness::BridgeAdapter>(nullptr, nullptr, identity));
    p.componentDevices.push_back(
        kharness::CreateInterfaceDevice(KSCATEGORY_BDA_RECEIVER_COMPONENT, linkText, p.components.back().get()));
    return p.components.size() - 1;
}

std::vector<uint32_t> BrastuneRig::ComponentNotices(size_t index) const {
    const std::vector<ULONG> notices = m_parts->components[index]->Notices();
    // ULONG is unsigned long, a type distinct from uint32_t though equally wide here, so the
    // vector is copied element by element.
    return std::vector<uint32_t>(notices.begin(), notices.end());
}

uint32_t BrastuneRig::ComponentFilesOpen(size_t index) const {
    return kharness::OpenFileObjects(m_parts->componentDevices[index]);
}

// The pool is described after the driver has gone, so what is still allocated then was left behind
// by it.
std::string BrastuneRig::Unload() {
    m_parts->Unload();
    return kharness::DescribeOutstandingPool();
}

void BrastuneRig::SetAdministrator(bool administrator) { g_administrator.store(administrator); }

}  // namespace tunertest
