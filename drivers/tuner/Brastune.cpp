// Brastune: the satellite tuner of the PCI card as a BDA network tuner. A
// thin kernel-streaming shell over the plain core: the device and filter
// dispatch, the filter templates and the node property tables here; what
// they do in TunerDevice, TunerProperties, PrivateRequests and the front
// end.

#include <new>

#include "drivers/kernel/BridgeInterfaces.h"
#include "drivers/kernel/KsBda.h"
#include "drivers/tuner/BridgeAccess.h"
#include "drivers/tuner/PrivateRequests.h"
#include "drivers/tuner/SatelliteFrontEnd.h"
#include "drivers/tuner/TunerDevice.h"
#include "drivers/tuner/TunerProperties.h"
#include "drivers/tuner/UserBuffer.h"

// With UserMode as the mode, the caller's token is checked; with KernelMode the call succeeds
// without a check. The mode handed in therefore matters as much as the privilege.
extern "C" NTSYSAPI BOOLEAN NTAPI SeSinglePrivilegeCheck(LUID privilege, KPROCESSOR_MODE previousMode);

namespace {

using brastune::AskIdentity;
using brastune::BridgeGpioPort;
using brastune::BridgeI2cPort;
using brastune::ReceiverComponent;
using tuner::TunerPropertySet;

// "Cnxt" as the pool shows it.
constexpr ULONG kPoolTag = 'C' | 'n' << 8 | 'x' << 16 | static_cast<ULONG>('t') << 24;
// Kernel intervals count 100 ns units, and a negative one is relative to now: 10,000 units make a
// millisecond.
constexpr LONGLONG kMillisecond = -10000;
constexpr ULONGLONG kInterruptTicksPerTick = 156250;  // 100 ns units per 1/64 s
// Bit of the TSGenSimulator value that makes DeviceStart create the emulation filter beside the
// satellite one.
constexpr ULONG kEmulationFilters = 0x10;
constexpr ULONG kLoadDriverPrivilege = 10;
// These two sizes serve twice: as FormatSize in the pins' data ranges and as the size Intersect
// asks for. The two uses have to agree.
constexpr ULONG kAntennaFormatSize = sizeof(KS_DATARANGE_BDA_ANTENNA);
constexpr ULONG kTransportFormatSize = sizeof(KS_DATARANGE_BDA_TRANSPORT);

// The handler that kernel streaming installed, kept by DriverEntry before it puts its own in
// place. PassToKs sends on what this driver does not answer.
PDRIVER_DISPATCH g_savedDeviceControl;

// Returns null when the pool is exhausted, so callers must check. Objects made here go back
// through Free, which uses the same tag.
template <typename T>
T* Allocate() {
    void* memory = ExAllocatePoolWithTag(NonPagedPool, sizeof(T), kPoolTag);
    if (memory == nullptr)
        return nullptr;
    RtlZeroMemory(memory, sizeof(T));
    return new (memory) T;
}

// Accepts null. It also serves for the TunerBoard that DeviceAdd builds in place, because that
// block comes from the pool under the same tag.
template <typename T>
void Free(T* object) {
    if (object == nullptr)
        return;
    object->~T();
    ExFreePoolWithTag(object, kPoolTag);
}

// --- The core's platform ---------------------------------------------------------

class FastMutexLock : public tuner::Lock {
public:
    // A fast mutex cannot be taken twice by one thread: a second Acquire without a Release waits
    // for itself. The owner runs at APC level until it releases.
    FastMutexLock() { ExInitializeFastMutex(&m_mutex); }
    void Acquire() override { ExAcquireFastMutex(&m_mutex); }
    void Release() override { ExReleaseFastMutex(&m_mutex); }

private:
    FAST_MUTEX m_mutex;
};

// Holds one thread at a time. JoinThread has to come between two StartThread calls, or the
// reference to the first thread is overwritten and lost.
class KernelPlatform : public tuner::TunerPlatform {
public:
    // The thread reads its entry and context out of this object, so the object must outlast it.
    ~KernelPlatform() { JoinThread(); }

    void SleepMs(uint32_t ms) override {
        LARGE_INTEGER interval;
        // Widened before multiplying, so large delays do not overflow: 20 ms becomes -200,000.
        interval.QuadPart = static_cast<LONGLONG>(ms) * kMillisecond;
        KeDelayExecutionThread(KernelMode, FALSE, &interval);
    }
    uint32_t TickCount() override {
        // Ticks of 1/64 s: 10,000,000 units a second divided by 156,250 gives 64. Time spent
        // asleep is not counted. The 32-bit result wraps after about 776 days, so intervals should
        // be taken as unsigned differences.
        return static_cast<uint32_t>(KeQueryUnbiasedInterruptTime() / kInterruptTicksPerTick);
    }
    bool StartThread(void (*entry)(void*), void* context) override {
        // Stored before the thread is created, because Run may read them before
        // PsCreateSystemThread has returned.
        m_entry = entry;
        m_context = context;
        // A tune runs in the calling program's context: without a kernel
        // handle the thread's handle would be the program's to close or swap.
        OBJECT_ATTRIBUTES attributes;
        InitializeObjectAttributes(&attributes, nullptr, OBJ_KERNEL_HANDLE, nullptr, nullptr);
        HANDLE handle = nullptr;
        if (!NT_SUCCESS(PsCreateSystemThread(&handle, THREAD_ALL_ACCESS, &attributes, nullptr, nullptr, &Run, this)))
            return false;
        PVOID thread = nullptr;
        // Waiting needs the thread object, not a handle. Once the reference is held the handle can
        // be closed, and the object stays valid even after the thread has ended.
        const NTSTATUS status = ObReferenceObjectByHandle(handle, SYNCHRONIZE, nullptr, KernelMode, &thread, nullptr);
        ZwClose(handle);
        if (!NT_SUCCESS(status))
            return true;  // it runs; it cannot be waited for
        m_thread = thread;
        return true;
    }
    void JoinThread() override {
        if (m_thread == nullptr)
            return;
        // Waits without a time limit, so the thread's entry function must have been told to return
        // beforehand.
        KeWaitForSingleObject(m_thread, Executive, KernelMode, FALSE, nullptr);
        ObDereferenceObject(m_thread);
        // Makes a second call return at once, as when the destructor follows an explicit join.
        m_thread = nullptr;
    }
    // The line is passed as an argument and not as the format, so a percent sign in it is printed
    // as it is.
    void Trace(const char* line) override { DbgPrint("%s", line); }

private:
    static void Run(PVOID self) {
        auto* platform = static_cast<KernelPlatform*>(self);
        platform->m_entry(platform->m_context);
        PsTerminateSystemThread(STATUS_SUCCESS);
    }

    void (*m_entry)(void*) = nullptr;
    void* m_context = nullptr;
    PVOID m_thread = nullptr;
};

// --- DriverData ------------------------------------------------------------------

class DriverDataKey {
public:
    // Opens the device's driver key and then DriverData below it. Writing creates the subkey if it
    // is missing; reading does not. On failure m_key stays null, and Read then gives 0 and Write
    // gives false, so callers need no separate check.
    DriverDataKey(PDEVICE_OBJECT pdo, bool write) {
        HANDLE driverKey = nullptr;
        if (!NT_SUCCESS(IoOpenDeviceRegistryKey(pdo, PLUGPLAY_REGKEY_DRIVER, write ? KEY_ALL_ACCESS : KEY_READ,
                                                &driverKey)))
            return;
        UNICODE_STRING name;
        RtlInitUnicodeString(&name, L"DriverData");
        OBJECT_ATTRIBUTES attributes;
        InitializeObjectAttributes(&attributes, &name, OBJ_KERNEL_HANDLE | OBJ_CASE_INSENSITIVE, driverKey, nullptr);
        NTSTATUS status;
        if (write)
            status = ZwCreateKey(&m_key, KEY_ALL_ACCESS, &attributes, 0, nullptr, REG_OPTION_NON_VOLATILE, nullptr);
        else
            status = ZwOpenKey(&m_key, KEY_READ, &attributes);
        if (!NT_SUCCESS(status))
            m_key = nullptr;
        // The driver key was needed just as the root for the relative name; the subkey's handle
        // stays valid without it.
        ZwClose(driverKey);
    }
    ~DriverDataKey() {
        if (m_key != nullptr)
            ZwClose(m_key);
    }
    // A copy would close the same handle a second time.
    DriverDataKey(const DriverDataKey&) = delete;
    DriverDataKey& operator=(const DriverDataKey&) = delete;

    // 0 when the key or value is missing or its data is longer than 10 bytes.
    uint32_t Read(PCWSTR valueName) const {
        if (m_key == nullptr)
            return 0;
        UNICODE_STRING name;
        RtlInitUnicodeString(&name, valueName);
        // Room for the header and the longest data accepted. A longer value makes the query fail
        // and so reads as 0. The alignment is for the ULONG fields the kernel writes at the start.
        alignas(ULONG) UCHAR info[tuner::kPartialInfoHeader + tuner::kDriverDataMaxBytes];
        ULONG length = 0;
        uint32_t value = 0;
        if (!NT_SUCCESS(ZwQueryValueKey(m_key, &name, KeyValuePartialInformation, info, sizeof(info), &length)) ||
            !tuner::DriverDataValue(info, length, &value))
            return 0;
        return value;
    }

    bool Write(PCWSTR valueName, uint32_t value) const {
        if (m_key == nullptr)
            return false;
        UNICODE_STRING name;
        RtlInitUnicodeString(&name, valueName);
        ULONG data = value;
        return NT_SUCCESS(ZwSetValueKey(m_key, &name, 0, REG_DWORD, &data, sizeof(data)));
    }

private:
    HANDLE m_key = nullptr;
};

// A missing value reads as 0, so whoever uses the result cannot tell a value that is absent from
// one stored as 0.
tuner::DriverDataValues ReadDriverData(PDEVICE_OBJECT pdo) {
    const DriverDataKey key(pdo, false);
    tuner::DriverDataValues values;
    values.lnbType = key.Read(L"LNBLOF");
    values.lowMhz = key.Read(L"LNBLOFLowBand");
    values.highMhz = key.Read(L"LNBLOFHighBand");
    values.switchMhz = key.Read(L"LNBLOFHiLoSwitch");
    values.diseqcPort = key.Read(L"DiSEqC");
    values.lnbPower = key.Read(L"LNBPower");
    values.toneMode = key.Read(L"Tone");
    values.tsGenSimulator = key.Read(L"TSGenSimulator");
    return values;
}

// Opens the key anew for each write and closes it again, so no handle stays open meanwhile. The
// pdo must be set first, which TunerBoard's constructor does.
class DriverDataStore : public tuner::DriverDataStore {
public:
    PDEVICE_OBJECT pdo = nullptr;

    bool WriteTsGenSimulator(uint32_t value) override {
        return DriverDataKey(pdo, true).Write(L"TSGenSimulator", value);
    }
};

// --- Device context -------------------------------------------------------------

struct FilterContext;

// The order of the members matters: they are constructed as declared, and the front end, device
// and request channel are given references to the ports, locks and platform above them. Because of
// those inner references the board is built in place and must not be copied or moved.
struct TunerBoard {
    TunerBoard(PDEVICE_OBJECT physicalDevice, const tuner::DriverDataValues& values, bool gpioPresent,
               ULONG identity)
        : frontEnd(i2c, busLock, gpioPresent ? &gpio : nullptr, platform, valuesLock, values),
          receiver(identity),
          device(frontEnd, receiver, platform, stateLock),
          requests(frontEnd, store) {
        store.pdo = physicalDevice;
    }

    BridgeI2cPort i2c;
    BridgeGpioPort gpio;
    FastMutexLock busLock;
    FastMutexLock valuesLock;
    FastMutexLock stateLock;
    KernelPlatform platform;
    DriverDataStore store;
    tuner::CDVBSDemod frontEnd;
    ReceiverComponent receiver;
    tuner::TunerDevice device;
    tuner::PrivateRequestChannel requests;
};

// Plain data in a zeroed block, where null and false mean "not done yet". The device's object bag
// owns it and calls FreeDevice at the end.
struct CDevice {
    NTSTATUS dispatchIoctl(PDEVICE_OBJECT deviceObject, PIRP irp);

    PKSDEVICE ksDevice;
    // Stays null if DeviceAdd fails before building it, so the dispatch functions test it before
    // use.
    TunerBoard* board;  // the front end and what it works through
    ULONG instance;
    ULONG mediumInstance;
    PDEVICE_OBJECT physicalDevice;
    UNICODE_STRING symbolicLink;
    bool interfaceRegistered;
    bool factoriesMade;
    ULONG tsGenSimulator;
    const BDA_FILTER_TEMPLATE* satelliteTemplate;
    const BDA_FILTER_TEMPLATE* emulationTemplate;
};

// Starts at -1 so that the first increment gives instance 0.
volatile LONG g_instances = -1;

// One for each open filter, kept in the KS filter's Context from FilterCreate to FilterClose. Pins
// point back to it.
struct FilterContext {
    CDevice* device;
    tuner::TunerFilterState state;
};

struct PinContext {
    FilterContext* filter;
    uint32_t state;  // the antenna pin's KSSTATE
};

// Reports no returned bytes. The IRP may be gone once IoCompleteRequest is called, so the status
// is returned from the parameter and not read back from the IRP.
NTSTATUS Complete(PIRP irp, NTSTATUS status) {
    irp->IoStatus.Status = status;
    irp->IoStatus.Information = 0;
    IoCompleteRequest(irp, IO_NO_INCREMENT);
    return status;
}

NTSTATUS PassToKs(PDEVICE_OBJECT deviceObject, PIRP irp) {
    // With no handler to pass to, the IRP is still completed; otherwise its sender would wait for
    // it forever.
    if (g_savedDeviceControl == nullptr)
        return Complete(irp, STATUS_UNSUCCESSFUL);
    return g_savedDeviceControl(deviceObject, irp);
}

// --- Private requests -------------------------------------------------------------

// The process that sent a request: a user-mode caller's memory is probed and
// guarded; a kernel-mode caller's is its own affair.
class IrpCaller : public tuner::RequestCaller {
public:
    // The mode is taken once from the IRP, and each check below relies on it.
    explicit IrpCaller(PIRP irp) : m_user(irp->RequestorMode == UserMode) {}

    bool Read(uint64_t address, void* to, uint32_t size) override {
        if (m_user)
            return tuner::ReadUser(Pointer(address), to, size);
        RtlCopyMemory(to, Pointer(address), size);
        return true;
    }
    bool Write(uint64_t address, const void* from, uint32_t size) override {
        if (m_user)
            return tuner::WriteUser(Pointer(address), from, size);
        RtlCopyMemory(Pointer(address), from, size);
        return true;
    }
    bool CanRead(uint64_t address, uint32_t size) override {
        return !m_user || tuner::ProbeUserRead(Pointer(address), size);
    }
    bool CanWrite(uint64_t address, uint32_t size) override {
        return !m_user || tuner::ProbeUserWrite(Pointer(address), size);
    }
    // A user-mode caller needs the load-driver privilege, and UserMode is passed on so that the
    // token is really examined. A kernel-mode caller is let through before the check.
    bool MayChangeDevice() override {
        LUID loadDriver;
        loadDriver.LowPart = kLoadDriverPrivilege;
        loadDriver.HighPart = 0;
        return !m_user || SeSinglePrivilegeCheck(loadDriver, UserMode);
    }

private:
    // Addresses travel as 64 bits whatever the caller; a 32-bit build keeps the lower half.
    static void* Pointer(uint64_t address) { return reinterpret_cast<void*>(static_cast<ULONG_PTR>(address)); }

    bool m_user;
};

// Private requests arrive as ordinary KS property calls. The IOCTL leaves buffers unconverted, so
// UserBuffer is the caller's raw address and is read and written through IrpCaller. Anything else,
// and any property call the channel does not recognise, goes on to kernel streaming.
NTSTATUS HandleIoctl(TunerBoard* board, PDEVICE_OBJECT deviceObject, PIRP irp) {
    PIO_STACK_LOCATION stack = IoGetCurrentIrpStackLocation(irp);
    if (stack->MajorFunction != IRP_MJ_DEVICE_CONTROL ||
        stack->Parameters.DeviceIoControl.IoControlCode != IOCTL_KS_PROPERTY || irp->UserBuffer == nullptr)
        return PassToKs(deviceObject, irp);
    tuner::RequestCall call;
    call.data = reinterpret_cast<ULONG_PTR>(irp->UserBuffer);
    call.length = stack->Parameters.DeviceIoControl.OutputBufferLength;
    // Pointers inside a 32-bit program's structures are four bytes wide, so the channel must know
    // which layout it is reading.
    call.from32BitProcess = IoIs32bitProcess(irp) != FALSE;
    IrpCaller caller(irp);
    const tuner::RequestOutcome outcome = board->requests.Handle(call, caller);
    // The IRP has not been completed at this point, so KS can still take it. After Complete it
    // must not be passed on.
    if (outcome == tuner::RequestOutcome::NotRecognised)
        return PassToKs(deviceObject, irp);
    return Complete(irp, outcome == tuner::RequestOutcome::Succeeded ? STATUS_SUCCESS : STATUS_UNSUCCESSFUL);
}

NTSTATUS CDevice::dispatchIoctl(PDEVICE_OBJECT deviceObject, PIRP irp) {
    if (board != nullptr)
        return HandleIoctl(board, deviceObject, irp);
    return PassToKs(deviceObject, irp);
}

// Replaces the driver's device-control entry, so it sees requests to the device, its filters and
// its pins alike. From the device object it finds the CDevice, which either answers or passes the
// IRP on.
NTSTATUS DispatchDeviceControl(PDEVICE_OBJECT deviceObject, PIRP irp) {
    if (deviceObject == nullptr || irp == nullptr)
        return STATUS_UNSUCCESSFUL;
    PKSDEVICE device = KsGetDeviceForDeviceObject(deviceObject);
    if (device == nullptr || device->Context == nullptr)
        return Complete(irp, STATUS_UNSUCCESSFUL);  // an IRP is always completed
    return static_cast<CDevice*>(device->Context)->dispatchIoctl(deviceObject, irp);
}

// --- Filters, pins and nodes -------------------------------------------------------

FilterContext* FilterOfIrp(PIRP irp) {
    // A node property may come through a pin's handle or the filter's. The pin is tried first and
    // leads to its filter by its own context; null means neither was found.
    if (PKSPIN pin = KsGetPinFromIrp(irp); pin != nullptr && pin->Context != nullptr)
        return static_cast<PinContext*>(pin->Context)->filter;
    if (PKSFILTER filter = KsGetFilterFromIrp(irp); filter != nullptr)
        return static_cast<FilterContext*>(filter->Context);
    return nullptr;
}

// For KS properties and methods the output buffer is the data buffer, for setting as well as
// getting.
ULONG DataLength(PIRP irp) { return IoGetCurrentIrpStackLocation(irp)->Parameters.DeviceIoControl.OutputBufferLength; }

// KS handlers have a fixed signature with no room for the set, so the set is a template argument
// and each table below names its own instance. Within the set, property->Id picks the property.
template <TunerPropertySet Set>
NTSTATUS GetNodeProperty(PIRP irp, KSPROPERTY* property, PVOID data) {
    // Checked before the filter's state is touched: the BDA library confirms that the node named
    // in the request belongs to this filter or pin.
    NTSTATUS status = BdaValidateNodeProperty(irp, property);
    if (!NT_SUCCESS(status))
        return status;
    FilterContext* filter = FilterOfIrp(irp);
    if (filter == nullptr)
        return STATUS_INVALID_DEVICE_REQUEST;
    uint32_t returned = 0;
    status = static_cast<NTSTATUS>(tuner::GetTunerProperty(filter->state, filter->device->board->frontEnd, Set,
                                                           property->Id, static_cast<uint8_t*>(data),
                                                           DataLength(irp), &returned));
    // Set whatever the status, so that a failed call can still report a size; it is 0 when the
    // core gave none.
    irp->IoStatus.Information = returned;
    return status;
}

// The counterpart of GetNodeProperty: data is input here, so no byte count is reported.
template <TunerPropertySet Set>
NTSTATUS SetNodeProperty(PIRP irp, KSPROPERTY* property, PVOID data) {
    const NTSTATUS status = BdaValidateNodeProperty(irp, property);
    if (!NT_SUCCESS(status))
        return status;
    FilterContext* filter = FilterOfIrp(irp);
    if (filter == nullptr)
        return STATUS_INVALID_DEVICE_REQUEST;
    return static_cast<NTSTATUS>(tuner::SetTunerProperty(filter->state, filter->device->board->frontEnd, Set,
                                                         property->Id, static_cast<const uint8_t*>(data),
                                                         DataLength(irp)));
}

// The BDA library's change bookkeeping of the filter an IRP is for.
class IrpBdaChanges : public tuner::BdaChanges {
public:
    // Lives on the stack for one method call and must not be kept, since the IRP ends with that
    // call.
    explicit IrpBdaChanges(PIRP irp) : m_irp(irp) {}
    tuner::Status Start() override { return static_cast<tuner::Status>(BdaStartChanges(m_irp)); }
    tuner::Status Check() override { return static_cast<tuner::Status>(BdaCheckChanges(m_irp)); }
    tuner::Status Commit() override { return static_cast<tuner::Status>(BdaCommitChanges(m_irp)); }
    tuner::Status GetState(bool* pending) override {
        // Starts as complete, so a failed query does not leave the caller with an undefined
        // pending flag.
        BDA_CHANGE_STATE state = BDA_CHANGES_COMPLETE;
        const NTSTATUS status = BdaGetChangeState(m_irp, &state);
        *pending = state == BDA_CHANGES_PENDING;
        return static_cast<tuner::Status>(status);
    }

private:
    PIRP m_irp;
};

// Unlike FilterOfIrp, this looks at the filter alone: the change methods are registered on the
// filter, not on pins.
FilterContext* FilterOfMethod(PIRP irp) {
    PKSFILTER filter = KsGetFilterFromIrp(irp);
    return filter != nullptr ? static_cast<FilterContext*>(filter->Context) : nullptr;
}

// The core receives the library's steps as an object and decides when to call them, which lets it
// keep the filter's own state in step with the library's. CommitChanges works the same way.
NTSTATUS StartChanges(PIRP irp, KSMETHOD*, PVOID) {
    FilterContext* filter = FilterOfMethod(irp);
    if (filter == nullptr)
        return STATUS_INVALID_DEVICE_REQUEST;
    IrpBdaChanges bda(irp);
    return static_cast<NTSTATUS>(filter->device->board->device.StartChanges(filter->state, bda));
}

// Goes straight to the library, since checking touches no state kept here.
NTSTATUS CheckChanges(PIRP irp, KSMETHOD*, PVOID) { return BdaCheckChanges(irp); }

NTSTATUS CommitChanges(PIRP irp, KSMETHOD*, PVOID) {
    FilterContext* filter = FilterOfMethod(irp);
    if (filter == nullptr)
        return STATUS_INVALID_DEVICE_REQUEST;
    IrpBdaChanges bda(irp);
    return static_cast<NTSTATUS>(filter->device->board->device.CommitChanges(filter->state, bda));
}

NTSTATUS GetChangeState(PIRP irp, KSMETHOD*, PVOID data) {
    FilterContext* filter = FilterOfMethod(irp);
    if (filter == nullptr)
        return STATUS_INVALID_DEVICE_REQUEST;
    IrpBdaChanges bda(irp);
    uint32_t information = 0;
    // A null data pointer goes with a length of 0, so the core is not told of room that does not
    // exist.
    const NTSTATUS status = static_cast<NTSTATUS>(filter->device->board->device.GetChangeState(
        filter->state, bda, static_cast<uint8_t*>(data), data != nullptr ? DataLength(irp) : 0, &information));
    irp->IoStatus.Information = information;
    return status;
}

NTSTATUS CreateTopology(PIRP irp, KSMETHOD* method, PVOID data) { return BdaMethodCreateTopology(irp, method, data); }

// The context is attached before BdaInitFilter and taken off again if that fails, so no later
// lookup finds freed memory. Without a board the open is refused, and handlers reached through a
// filter can therefore use the board without testing it.
NTSTATUS FilterCreate(PKSFILTER filter, bool emulation) {
    FilterContext* context = Allocate<FilterContext>();
    if (context == nullptr)
        return STATUS_INSUFFICIENT_RESOURCES;
    PKSDEVICE ksDevice = KsFilterGetDevice(filter);
    CDevice* device = ksDevice != nullptr ? static_cast<CDevice*>(ksDevice->Context) : nullptr;
    if (device == nullptr || device->board == nullptr) {
        Free(context);
        return STATUS_DEVICE_NOT_CONNECTED;
    }
    context->device = device;
    device->board->device.OpenFilter(context->state, emulation);
    filter->Context = context;
    // Must be the template the filter's factory was made from; CreateFactory stored both pointers
    // in the device.
    const NTSTATUS status =
        BdaInitFilter(filter, emulation ? device->emulationTemplate : device->satelliteTemplate);
    if (!NT_SUCCESS(status)) {
        filter->Context = nullptr;
        Free(context);
    }
    return status;
}

NTSTATUS SatelliteFilterCreate(PKSFILTER filter, PIRP) { return FilterCreate(filter, false); }
NTSTATUS EmulationFilterCreate(PKSFILTER filter, PIRP) { return FilterCreate(filter, true); }

// The core closes the state first, because that state lies inside the context freed here.
NTSTATUS FilterClose(PKSFILTER filter, PIRP) {
    auto* context = static_cast<FilterContext*>(filter->Context);
    if (context != nullptr)
        context->device->board->device.CloseFilter(context->state);
    filter->Context = nullptr;
    Free(context);
    return STATUS_SUCCESS;
}

// Serves both pins. A pin belongs to an open filter, so the parent's context already exists; the
// new pin starts in the stop state.
NTSTATUS PinCreate(PKSPIN pin, PIRP) {
    PinContext* context = Allocate<PinContext>();
    if (context == nullptr)
        return STATUS_INSUFFICIENT_RESOURCES;
    context->filter = static_cast<FilterContext*>(KsPinGetParentFilter(pin)->Context);
    context->state = tuner::kStateStop;
    pin->Context = context;
    return STATUS_SUCCESS;
}

// The pin's last state goes to the core, so a pin closed while still running can be wound down.
NTSTATUS AntennaClose(PKSPIN pin, PIRP) {
    auto* context = static_cast<PinContext*>(pin->Context);
    if (context != nullptr && context->filter != nullptr)
        context->filter->device->board->device.CloseAntennaPin(context->filter->state, context->state);
    pin->Context = nullptr;
    Free(context);
    return STATUS_SUCCESS;
}

// No core call here: the transport pin's state is not followed.
NTSTATUS TransportClose(PKSPIN pin, PIRP) {
    auto* context = static_cast<PinContext*>(pin->Context);
    pin->Context = nullptr;
    Free(context);
    return STATUS_SUCCESS;
}

// The previous state that KS supplies is ignored; the core works from the state recorded in the
// pin's context.
NTSTATUS AntennaSetState(PKSPIN pin, KSSTATE to, KSSTATE) {
    auto* context = static_cast<PinContext*>(pin->Context);
    if (context == nullptr || context->filter == nullptr)
        return STATUS_INVALID_DEVICE_REQUEST;
    return static_cast<NTSTATUS>(
        context->filter->device->board->device.SetAntennaState(context->filter->state, context->state, to));
}

NTSTATUS TransportSetState(PKSPIN, KSSTATE, KSSTATE) { return STATUS_SUCCESS; }

// Both pins offer one fixed format, so they differ just in the size needed. A null range counts as
// size 0, and the byte count is passed back on failure too.
NTSTATUS Intersect(ULONG needed, PKSDATARANGE callersRange, ULONG bufferSize, PVOID data, PULONG dataSize) {
    uint32_t information = 0;
    const NTSTATUS status = static_cast<NTSTATUS>(tuner::IntersectFixedFormat(
        needed, reinterpret_cast<const uint8_t*>(callersRange), callersRange != nullptr ? callersRange->FormatSize : 0,
        static_cast<uint8_t*>(data), bufferSize, &information));
    *dataSize = information;
    return status;
}

// The range used is the caller's; the pin's own range, the next parameter, is not needed for a
// fixed format.
NTSTATUS AntennaIntersect(PVOID, PIRP, PKSP_PIN, PKSDATARANGE range, PKSDATARANGE, ULONG size, PVOID data,
                          PULONG dataSize) {
    return Intersect(kAntennaFormatSize, range, size, data, dataSize);
}

NTSTATUS TransportIntersect(PVOID, PIRP, PKSP_PIN, PKSDATARANGE range, PKSDATARANGE, ULONG size, PVOID data,
                            PULONG dataSize) {
    return Intersect(kTransportFormatSize, range, size, data, dataSize);
}

// --- Templates ---------------------------------------------------------------------

constexpr GUID kTunerPrivateSet = {0xFAA8F3E5, 0x31D4, 0x4E41, {0x88, 0xEF, 0xD9, 0xEB, 0x71, 0x6F, 0x6E, 0xC9}};
constexpr GUID kDemodulatorPrivateSet = {
    0x0FE4E87A, 0x8E44, 0x4E27, {0xBE, 0x4A, 0x4F, 0x03, 0xFC, 0x7D, 0x85, 0x2B}};
// Each of the two filter factories is created under its own reference GUID, so programs can open
// one or the other.
constexpr GUID kSatelliteReference = {0x91B0CC87, 0x9905, 0x4D65, {0xA0, 0xD1, 0x58, 0x61, 0xC6, 0xF2, 0x2C, 0xDF}};
constexpr GUID kEmulationReference = {0xFF8B1F19, 0xFEA2, 0x40E0, {0xA9, 0x89, 0xE8, 0x12, 0xFD, 0x7B, 0xD0, 0x69}};
constexpr GUID kTransportMedium = {0xF102C41F, 0x7FA1, 0x4842, {0xA0, 0xC8, 0xDC, 0x41, 0x17, 0x6E, 0xC8, 0x44}};
constexpr GUID kTunerInterfaceClass = {0xACC7948A, 0xF6EB, 0x4932, {0xBD, 0x32, 0x6E, 0x40, 0xAF, 0x71, 0x77, 0x07}};

// Least size of the request itself: a property header with the node's number. KS refuses shorter
// requests before a handler runs.
constexpr ULONG kNodeProperty = sizeof(KSP_NODE);
constexpr ULONG kWord = sizeof(ULONG);

// The data argument is the least size of the value. GET_ONLY and SET_ONLY leave one handler null,
// and KS then refuses that direction without calling into the driver.
#define GET_SET(set, id, data) \
    DEFINE_KSPROPERTY_ITEM(id, GetNodeProperty<set>, kNodeProperty, data, SetNodeProperty<set>, nullptr, 0, nullptr, nullptr, 0)
#define GET_ONLY(set, id, data) \
    DEFINE_KSPROPERTY_ITEM(id, GetNodeProperty<set>, kNodeProperty, data, nullptr, nullptr, 0, nullptr, nullptr, 0)
#define SET_ONLY(set, id, data) \
    DEFINE_KSPROPERTY_ITEM(id, nullptr, kNodeProperty, data, SetNodeProperty<set>, nullptr, 0, nullptr, nullptr, 0)
// Lists a property without a handler for either direction, so reading and setting it both fail.
#define NEITHER(id) DEFINE_KSPROPERTY_ITEM(id, nullptr, kNodeProperty, kWord, nullptr, nullptr, 0, nullptr, nullptr, 0)

const KSPROPERTY_ITEM kLnbInfoItems[] = {
    GET_SET(TunerPropertySet::LnbInfo, KSPROPERTY_BDA_LNB_LOF_LOW_BAND, kWord),
    GET_SET(TunerPropertySet::LnbInfo, KSPROPERTY_BDA_LNB_LOF_HIGH_BAND, kWord),
    GET_SET(TunerPropertySet::LnbInfo, KSPROPERTY_BDA_LNB_SWITCH_FREQUENCY, kWord),
};
// The satellite tuner has polarity and range; the emulation tuner below has bandwidth instead.
const KSPROPERTY_ITEM kSatelliteFrequencyItems[] = {
    GET_SET(TunerPropertySet::FrequencyFilter, KSPROPERTY_BDA_RF_TUNER_FREQUENCY, kWord),
    GET_SET(TunerPropertySet::FrequencyFilter, KSPROPERTY_BDA_RF_TUNER_FREQUENCY_MULTIPLIER, kWord),
    GET_SET(TunerPropertySet::FrequencyFilter, KSPROPERTY_BDA_RF_TUNER_POLARITY, kWord),
    GET_SET(TunerPropertySet::FrequencyFilter, KSPROPERTY_BDA_RF_TUNER_RANGE, kWord),
};
const KSPROPERTY_ITEM kEmulationFrequencyItems[] = {
    GET_SET(TunerPropertySet::FrequencyFilter, KSPROPERTY_BDA_RF_TUNER_FREQUENCY, kWord),
    GET_SET(TunerPropertySet::FrequencyFilter, KSPROPERTY_BDA_RF_TUNER_FREQUENCY_MULTIPLIER, kWord),
    GET_SET(TunerPropertySet::FrequencyFilter, KSPROPERTY_BDA_RF_TUNER_BANDWIDTH, kWord),
};
const KSPROPERTY_ITEM kSignalStatsItems[] = {
    GET_ONLY(TunerPropertySet::SignalStats, KSPROPERTY_BDA_SIGNAL_STRENGTH, kWord),
    GET_ONLY(TunerPropertySet::SignalStats, KSPROPERTY_BDA_SIGNAL_PRESENT, kWord),
    GET_ONLY(TunerPropertySet::SignalStats, KSPROPERTY_BDA_SIGNAL_QUALITY, kWord),
    GET_ONLY(TunerPropertySet::SignalStats, KSPROPERTY_BDA_SIGNAL_LOCKED, kWord),
};
// Id 2 can be set but not read, and id 3 read but not set. The sizes of the first three come from
// the core, so table and core go by the same structures.
const KSPROPERTY_ITEM kTunerPrivateItems[] = {
    GET_SET(TunerPropertySet::TunerPrivate, 0, tuner::kDiseqcMessageSize),
    GET_SET(TunerPropertySet::TunerPrivate, 1, tuner::kScanFrequencySize),
    SET_ONLY(TunerPropertySet::TunerPrivate, 2, tuner::kChannelChangeSize),
    GET_ONLY(TunerPropertySet::TunerPrivate, 3, kWord),
};
const KSPROPERTY_ITEM kQpskDemodulatorItems[] = {
    GET_SET(TunerPropertySet::DigitalDemodulator, KSPROPERTY_BDA_MODULATION_TYPE, kWord),
    GET_SET(TunerPropertySet::DigitalDemodulator, KSPROPERTY_BDA_INNER_FEC_TYPE, kWord),
    GET_SET(TunerPropertySet::DigitalDemodulator, KSPROPERTY_BDA_INNER_FEC_RATE, kWord),
    NEITHER(KSPROPERTY_BDA_OUTER_FEC_TYPE),
    NEITHER(KSPROPERTY_BDA_OUTER_FEC_RATE),
    GET_SET(TunerPropertySet::DigitalDemodulator, KSPROPERTY_BDA_SYMBOL_RATE, kWord),
    GET_SET(TunerPropertySet::DigitalDemodulator, KSPROPERTY_BDA_SPECTRAL_INVERSION, kWord),
};
// The symbol rate alone has handlers here; the other properties are listed without any.
const KSPROPERTY_ITEM kCofdmDemodulatorItems[] = {
    NEITHER(KSPROPERTY_BDA_MODULATION_TYPE),
    NEITHER(KSPROPERTY_BDA_INNER_FEC_TYPE),
    NEITHER(KSPROPERTY_BDA_INNER_FEC_RATE),
    NEITHER(KSPROPERTY_BDA_OUTER_FEC_TYPE),
    NEITHER(KSPROPERTY_BDA_OUTER_FEC_RATE),
    GET_SET(TunerPropertySet::DigitalDemodulator, KSPROPERTY_BDA_SYMBOL_RATE, kWord),
    NEITHER(KSPROPERTY_BDA_GUARD_INTERVAL),
    NEITHER(KSPROPERTY_BDA_TRANSMISSION_MODE),
};
const KSPROPERTY_ITEM kDemodulatorPrivateItems[] = {
    GET_ONLY(TunerPropertySet::DemodulatorPrivate, 0, kWord),
    GET_ONLY(TunerPropertySet::DemodulatorPrivate, 1, kWord),
};

#undef GET_SET
#undef GET_ONLY
#undef SET_ONLY
#undef NEITHER

// Stores the GUID's address and not a copy, so the GUID must be a constant that lasts as long as
// the driver.
#define PROPERTY_SET(guid, items) DEFINE_KSPROPERTY_SET(&(guid), SIZEOF_ARRAY(items), items, 0, nullptr)

const KSPROPERTY_SET kSatelliteTunerSets[] = {
    PROPERTY_SET(KSPROPSETID_BdaLNBInfo, kLnbInfoItems),
    PROPERTY_SET(KSPROPSETID_BdaFrequencyFilter, kSatelliteFrequencyItems),
    PROPERTY_SET(KSPROPSETID_BdaSignalStats, kSignalStatsItems),
    PROPERTY_SET(kTunerPrivateSet, kTunerPrivateItems),
};
// The signal statistics table is shared by the tuner and demodulator nodes of both filters, so a
// change to it shows in all four.
const KSPROPERTY_SET kQpskDemodulatorSets[] = {
    PROPERTY_SET(KSPROPSETID_BdaDigitalDemodulator, kQpskDemodulatorItems),
    PROPERTY_SET(KSPROPSETID_BdaSignalStats, kSignalStatsItems),
    PROPERTY_SET(kDemodulatorPrivateSet, kDemodulatorPrivateItems),
};
const KSPROPERTY_SET kEmulationTunerSets[] = {
    PROPERTY_SET(KSPROPSETID_BdaFrequencyFilter, kEmulationFrequencyItems),
    PROPERTY_SET(KSPROPSETID_BdaSignalStats, kSignalStatsItems),
};
const KSPROPERTY_SET kCofdmDemodulatorSets[] = {
    PROPERTY_SET(KSPROPSETID_BdaDigitalDemodulator, kCofdmDemodulatorItems),
    PROPERTY_SET(KSPROPSETID_BdaSignalStats, kSignalStatsItems),
    PROPERTY_SET(kDemodulatorPrivateSet, kDemodulatorPrivateItems),
};

#undef PROPERTY_SET

// Nodes have properties but no methods or events. The item sizes are given even for the empty
// tables.
#define NODE_AUTOMATION(sets) \
    {SIZEOF_ARRAY(sets), sizeof(KSPROPERTY_ITEM), sets, 0, sizeof(KSMETHOD_ITEM), nullptr, 0, sizeof(KSEVENT_ITEM), nullptr}

const KSAUTOMATION_TABLE kSatelliteTunerAutomation = NODE_AUTOMATION(kSatelliteTunerSets);
const KSAUTOMATION_TABLE kQpskDemodulatorAutomation = NODE_AUTOMATION(kQpskDemodulatorSets);
const KSAUTOMATION_TABLE kEmulationTunerAutomation = NODE_AUTOMATION(kEmulationTunerSets);
const KSAUTOMATION_TABLE kCofdmDemodulatorAutomation = NODE_AUTOMATION(kCofdmDemodulatorSets);

#undef NODE_AUTOMATION

constexpr ULONG kChangeSyncMethodSize = sizeof(KSMETHOD);
constexpr ULONG kTopologyMethodSize = sizeof(KSM_BDA_PIN_PAIR);

// The type tells KS how the data buffer is used: reading the change state returns data, while the
// first three methods carry none.
const KSMETHOD_ITEM kChangeSyncMethods[] = {
    DEFINE_KSMETHOD_ITEM(KSMETHOD_BDA_START_CHANGES, KSMETHOD_TYPE_NONE, StartChanges, kChangeSyncMethodSize, 0, nullptr),
    DEFINE_KSMETHOD_ITEM(KSMETHOD_BDA_CHECK_CHANGES, KSMETHOD_TYPE_NONE, CheckChanges, kChangeSyncMethodSize, 0, nullptr),
    DEFINE_KSMETHOD_ITEM(KSMETHOD_BDA_COMMIT_CHANGES, KSMETHOD_TYPE_NONE, CommitChanges, kChangeSyncMethodSize, 0, nullptr),
    DEFINE_KSMETHOD_ITEM(KSMETHOD_BDA_GET_CHANGE_STATE, KSMETHOD_TYPE_READ, GetChangeState, kChangeSyncMethodSize, 0, nullptr),
};
const KSMETHOD_ITEM kConfigurationMethods[] = {
    DEFINE_KSMETHOD_ITEM(KSMETHOD_BDA_CREATE_TOPOLOGY, KSMETHOD_TYPE_WRITE, CreateTopology, kTopologyMethodSize, 0, nullptr),
};
const KSMETHOD_SET kFilterMethodSets[] = {
    DEFINE_KSMETHOD_SET(&KSMETHODSETID_BdaChangeSync, SIZEOF_ARRAY(kChangeSyncMethods), kChangeSyncMethods, 0, nullptr),
    DEFINE_KSMETHOD_SET(&KSMETHODSETID_BdaDeviceConfiguration, SIZEOF_ARRAY(kConfigurationMethods), kConfigurationMethods, 0, nullptr),
};
// Automation of the filter as a whole: methods alone, as the properties hang on the nodes.
const KSAUTOMATION_TABLE kFilterAutomation = {
    0, sizeof(KSPROPERTY_ITEM), nullptr, SIZEOF_ARRAY(kFilterMethodSets), sizeof(KSMETHOD_ITEM), kFilterMethodSets,
    0, sizeof(KSEVENT_ITEM), nullptr};

const KS_DATARANGE_BDA_ANTENNA kAntennaRange = {
    {{kAntennaFormatSize, 0, 0, 0, KSDATAFORMAT_TYPE_BDA_ANTENNA, {STATICGUIDOF(KSDATAFORMAT_SUBTYPE_NONE)},
      {STATICGUIDOF(KSDATAFORMAT_SPECIFIER_NONE)}}}};
// Packets are 188 bytes, and a frame of 58,656 bytes holds 312 of them (312 x 188).
const KS_DATARANGE_BDA_TRANSPORT kTransportRange = {
    {{kTransportFormatSize, 0, 0, 0, {STATICGUIDOF(KSDATAFORMAT_TYPE_STREAM)}, KSDATAFORMAT_TYPE_MPEG2_TRANSPORT,
      KSDATAFORMAT_SPECIFIER_BDA_TRANSPORT}},
    {188, 58656, 0, 0}};
// The casts fit KS's pointer type, which is not const; the ranges themselves must not be written
// to.
const PKSDATARANGE kAntennaRanges[] = {const_cast<PKSDATARANGE>(&kAntennaRange.DataRange)};
const PKSDATARANGE kTransportRanges[] = {const_cast<PKSDATARANGE>(&kTransportRange.DataRange)};
// The last-but-one zero is the Id, which CreateFactory overwrites in the device's copy.
const KSPIN_MEDIUM kTransportMediumTemplate = {{{kTransportMedium, 0, 0}}};

// No process or data format handlers: the pin takes part in opening, closing and state changes,
// and no stream data passes through this dispatch.
const KSPIN_DISPATCH kAntennaDispatch = {PinCreate, AntennaClose, nullptr, nullptr, nullptr, AntennaSetState,
                                         nullptr,   nullptr,      nullptr, nullptr};
const KSPIN_DISPATCH kTransportDispatch = {PinCreate, TransportClose, nullptr, nullptr, nullptr, TransportSetState,
                                           nullptr,   nullptr,        nullptr, nullptr};

// Fits pins without a process handler: KS need not wait for frames or set up its own transport,
// and the format cannot change.
constexpr ULONG kPinFlags = KSPIN_FLAG_FRAMES_NOT_REQUIRED_FOR_PROCESSING | KSPIN_FLAG_DO_NOT_USE_STANDARD_TRANSPORT |
                            KSPIN_FLAG_FIXED_FORMAT;

// Pin 1's medium is replaced, per device, by one carrying its instance.
const KSPIN_DESCRIPTOR_EX kPinTemplates[] = {
    {&kAntennaDispatch, nullptr,
     {0, nullptr, 0, nullptr, SIZEOF_ARRAY(kAntennaRanges), kAntennaRanges, KSPIN_DATAFLOW_IN, KSPIN_COMMUNICATION_BOTH,
      nullptr, nullptr, {0}},
     kPinFlags, 1, 1, nullptr, AntennaIntersect},
    {&kTransportDispatch, nullptr,
     {0, nullptr, 1, &kTransportMediumTemplate, SIZEOF_ARRAY(kTransportRanges), kTransportRanges, KSPIN_DATAFLOW_OUT,
      KSPIN_COMMUNICATION_BOTH, &KSPINNAME_BDA_TRANSPORT, &KSPINNAME_BDA_TRANSPORT, {0}},
     kPinFlags, 1, 0, nullptr, TransportIntersect},
};

// Tuner first, demodulator second. The emulation nodes keep the same order because both filters
// share kConnections, which refers to nodes by index.
const KSNODE_DESCRIPTOR kSatelliteNodes[] = {
    DEFINE_NODE_DESCRIPTOR(&kSatelliteTunerAutomation, &KSNODE_BDA_RF_TUNER, nullptr),
    DEFINE_NODE_DESCRIPTOR(&kQpskDemodulatorAutomation, &KSNODE_BDA_QPSK_DEMODULATOR, nullptr),
};
const KSNODE_DESCRIPTOR kEmulationNodes[] = {
    DEFINE_NODE_DESCRIPTOR(&kEmulationTunerAutomation, &KSNODE_BDA_RF_TUNER, nullptr),
    DEFINE_NODE_DESCRIPTOR(&kCofdmDemodulatorAutomation, &KSNODE_BDA_COFDM_DEMODULATOR, nullptr),
};

// Each row is from-node, its pin, to-node, its pin. The signal enters at filter pin 0, goes
// through node 0 and then node 1, and leaves at filter pin 1.
const KSTOPOLOGY_CONNECTION kConnections[] = {
    {KSFILTER_NODE, 0, 0, 0},
    {0, 1, 1, 0},
    {1, 1, KSFILTER_NODE, 1},
};

const KSFILTER_DISPATCH kSatelliteFilterDispatch = {SatelliteFilterCreate, FilterClose, nullptr, nullptr};
const KSFILTER_DISPATCH kEmulationFilterDispatch = {EmulationFilterCreate, FilterClose, nullptr, nullptr};

// The filters share pins, connections, methods and category; they differ in dispatch, reference
// GUID and nodes. The pin table named here is the common one, replaced by a device's copy in
// CreateFactory.
#define FILTER_DESCRIPTOR(dispatch, reference, nodes)                                                        \
    {&(dispatch),         &kFilterAutomation,  KSFILTER_DESCRIPTOR_VERSION,                                  \
     0,                   &(reference),        SIZEOF_ARRAY(kPinTemplates),                                  \
     sizeof(KSPIN_DESCRIPTOR_EX), kPinTemplates, 1,                                                          \
     &KSCATEGORY_BDA_NETWORK_TUNER, SIZEOF_ARRAY(nodes), sizeof(KSNODE_DESCRIPTOR),                           \
     nodes,               SIZEOF_ARRAY(kConnections), kConnections, nullptr}

const KSFILTER_DESCRIPTOR kSatelliteFilter = FILTER_DESCRIPTOR(kSatelliteFilterDispatch, kSatelliteReference, kSatelliteNodes);
const KSFILTER_DESCRIPTOR kEmulationFilter = FILTER_DESCRIPTOR(kEmulationFilterDispatch, kEmulationReference, kEmulationNodes);

#undef FILTER_DESCRIPTOR

// An index into kConnections: 1 is the link from tuner to demodulator, where the input pin's part
// of the topology meets the output pin's.
const ULONG kJoints[] = {1};
// Input pin 0 goes with output pin 1, one to one in both directions.
const BDA_PIN_PAIRING kPinPairings[] = {{0, 1, 1, 1, 1, 1, SIZEOF_ARRAY(kJoints), kJoints}};

// A filter template as one device makes its factory from it: the descriptor
// and pins copied, the transport medium carrying the device's instance.
struct FactoryTemplate {
    // The members point at one another (descriptor to pins, pin 1 to medium, bda to descriptor),
    // so a filled template must not be copied or moved.
    KSFILTER_DESCRIPTOR descriptor;
    KSPIN_DESCRIPTOR_EX pins[SIZEOF_ARRAY(kPinTemplates)];
    KSPIN_MEDIUM medium;
    BDA_FILTER_TEMPLATE bda;
};

NTSTATUS CreateFactory(PKSDEVICE ksDevice, CDevice* device, const KSFILTER_DESCRIPTOR& descriptor,
                       const BDA_FILTER_TEMPLATE** made) {
    auto* copy = static_cast<FactoryTemplate*>(ExAllocatePoolWithTag(NonPagedPool, sizeof(FactoryTemplate), kPoolTag));
    if (copy == nullptr)
        return STATUS_INSUFFICIENT_RESOURCES;
    // Until the bag has taken the block it must be freed here. Afterwards the bag owns it, so the
    // later failure paths leave it alone.
    const NTSTATUS added = KsAddItemToObjectBag(ksDevice->Bag, copy, nullptr);
    if (!NT_SUCCESS(added)) {
        ExFreePoolWithTag(copy, kPoolTag);
        return added;
    }
    copy->descriptor = descriptor;
    for (ULONG i = 0; i < SIZEOF_ARRAY(kPinTemplates); ++i)
        copy->pins[i] = kPinTemplates[i];
    copy->medium = kTransportMediumTemplate;
    // Cards with different identities get different mediums under the same GUID, so one card's
    // transport output is not matched with another card's.
    copy->medium.Id = device->mediumInstance;
    copy->pins[1].PinDescriptor.Mediums = &copy->medium;
    copy->descriptor.PinDescriptors = copy->pins;
    copy->bda = {&copy->descriptor, SIZEOF_ARRAY(kPinPairings), kPinPairings};
    *made = &copy->bda;

    PKSFILTERFACTORY factory = nullptr;
    // The caller's template pointer is already set at this point, because a filter can be opened
    // as soon as the factory exists, and FilterCreate then needs it.
    NTSTATUS status = BdaCreateFilterFactoryEx(ksDevice, &copy->descriptor, &copy->bda, &factory);
    // Needs the factory just made, so it is skipped when creation failed.
    if (NT_SUCCESS(status))
        status = BdaFilterFactoryUpdateCacheData(factory, nullptr);
    return status;
}

// --- Device dispatch -----------------------------------------------------------------

void FreeDevice(PVOID item) {
    auto* device = static_cast<CDevice*>(item);
    // The board has destructors to run, among them the one that joins the thread, so it goes
    // through Free. It may be null. The device itself is plain data and is simply returned to the
    // pool.
    Free(device->board);
    ExFreePoolWithTag(device, kPoolTag);
}

NTSTATUS DeviceAdd(PKSDEVICE ksDevice) {
    auto* device = static_cast<CDevice*>(ExAllocatePoolWithTag(NonPagedPool, sizeof(CDevice), kPoolTag));
    if (device == nullptr)
        return STATUS_INSUFFICIENT_RESOURCES;
    // Makes the board null and the flags false, which FreeDevice, DeviceStart and the dispatch
    // functions depend on.
    RtlZeroMemory(device, sizeof(CDevice));
    // From here on the bag frees the device through FreeDevice, along with any board, so the
    // failure returns further down need no cleanup.
    const NTSTATUS added = KsAddItemToObjectBag(ksDevice->Bag, device, FreeDevice);
    if (!NT_SUCCESS(added)) {
        ExFreePoolWithTag(device, kPoolTag);
        return added;
    }
    ksDevice->Context = device;
    device->ksDevice = ksDevice;
    device->instance = static_cast<ULONG>(InterlockedIncrement(&g_instances));
    device->physicalDevice = ksDevice->PhysicalDeviceObject;

    const tuner::DriverDataValues values = ReadDriverData(device->physicalDevice);
    device->tsGenSimulator = values.tsGenSimulator;
    // Allocated by hand because Allocate can build only objects whose constructor takes no
    // arguments.
    void* memory = ExAllocatePoolWithTag(NonPagedPool, sizeof(TunerBoard), kPoolTag);
    if (memory == nullptr)
        return STATUS_UNSUCCESSFUL;
    RtlZeroMemory(memory, sizeof(TunerBoard));
    // The GPIO interface is asked first; without it LNB power and
    // polarisation stay as they are.
    BridgeGpioPort gpio;
    // The query runs on a local port, because the board's constructor must already know whether
    // GPIO exists.
    const bool gpioPresent = gpio.Query(device->physicalDevice);
    ULONG identity = 0;
    const bool identified = AskIdentity(device->physicalDevice, &identity);
    device->board = new (memory) TunerBoard(device->physicalDevice, values, gpioPresent, identity);
    // The front end points at the board's own port and not at the local one, so the query's result
    // has to be copied into it.
    device->board->gpio = gpio;
    // Tested after the board is stored, so that the bag can free it. The I2C port and the identity
    // are required; GPIO is not.
    if (!device->board->i2c.Query(device->physicalDevice) || !identified)
        return STATUS_UNSUCCESSFUL;
    device->mediumInstance = identity;
    return STATUS_SUCCESS;
}

NTSTATUS DeviceStart(PKSDEVICE ksDevice, PIRP, PCM_RESOURCE_LIST, PCM_RESOURCE_LIST) {
    auto* device = static_cast<CDevice*>(ksDevice->Context);
    if (device == nullptr || device->board == nullptr)
        return STATUS_DEVICE_NOT_CONNECTED;
    // Runs at each start, restarts included, unlike the steps guarded by flags below.
    device->board->frontEnd.InitHardware();
    NTSTATUS status = STATUS_SUCCESS;
    // A restart keeps the factories and the interface it has.
    if (!device->factoriesMade) {
        status = CreateFactory(ksDevice, device, kSatelliteFilter, &device->satelliteTemplate);
        // A stored value of 0x11, for example, has the bit and adds the second filter. The value
        // was read in DeviceAdd, so a change in the registry takes effect when the device is next
        // added.
        if ((device->tsGenSimulator & kEmulationFilters) != 0)
            status = CreateFactory(ksDevice, device, kEmulationFilter, &device->emulationTemplate);
        device->factoriesMade = true;
    }
    // If registering fails the flag stays false, so a later start tries again; the returned status
    // is not affected.
    if (!device->interfaceRegistered &&
        NT_SUCCESS(IoRegisterDeviceInterface(device->physicalDevice, &kTunerInterfaceClass, nullptr,
                                             &device->symbolicLink))) {
        device->interfaceRegistered = true;
        IoSetDeviceInterfaceState(&device->symbolicLink, TRUE);
    }
    return status;
}

void DeviceRemove(PKSDEVICE ksDevice, PIRP) {
    auto* device = static_cast<CDevice*>(ksDevice->Context);
    if (device == nullptr || !device->interfaceRegistered)
        return;
    // Switched off while its name still exists, then the name is freed. Clearing the flag keeps a
    // second call from freeing it again.
    IoSetDeviceInterfaceState(&device->symbolicLink, FALSE);
    RtlFreeUnicodeString(&device->symbolicLink);
    device->interfaceRegistered = false;
}

// Passes on the new state alone, as a plain number, since the core does not know the kernel's
// types.
void DeviceSetPower(PKSDEVICE ksDevice, PIRP, DEVICE_POWER_STATE to, DEVICE_POWER_STATE) {
    auto* device = static_cast<CDevice*>(ksDevice->Context);
    if (device != nullptr && device->board != nullptr)
        device->board->device.SetPower(static_cast<uint32_t>(to));
}

// The entries go by position: DeviceRemove is the ninth and DeviceSetPower the thirteenth. Null
// entries leave the event to KS.
const KSDEVICE_DISPATCH kDeviceDispatch = {
    DeviceAdd, DeviceStart, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    DeviceRemove, nullptr, nullptr, nullptr, DeviceSetPower, nullptr};

const KSDEVICE_DESCRIPTOR kDeviceDescriptor = {&kDeviceDispatch, 0, nullptr, 0};

}  // namespace

extern "C" NTSTATUS DriverEntry(PDRIVER_OBJECT driver, PUNICODE_STRING registryPath) {
    const NTSTATUS status = KsInitializeDriver(driver, registryPath, &kDeviceDescriptor);
    if (!NT_SUCCESS(status))
        return status;
    // KsInitializeDriver has filled the dispatch table by now. The old entry must be saved before
    // it is replaced, or PassToKs would have nowhere to send requests.
    g_savedDeviceControl = driver->MajorFunction[IRP_MJ_DEVICE_CONTROL];
    driver->MajorFunction[IRP_MJ_DEVICE_CONTROL] = DispatchDeviceControl;
    return status;
}
