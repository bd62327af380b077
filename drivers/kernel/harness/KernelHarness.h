// A user-mode stand-in for the kernel, KS and the BDA support library, so
// that a kernel driver's own code runs in an x86_64 test program under Wine.
// The driver calls the ordinary kernel functions (IoXxx, KeXxx, ExXxx,
// ZwXxx, KsXxx, BdaXxx); this library defines them in user mode. Tests drive
// the driver through the functions below: load it, add and start devices
// over a bus child whose bridge answers query-interface requests, open
// filters and pins and send property and method requests as IRPs.
//
// What a driver must avoid because no user-mode program can give it: the
// kit's inline helpers that read privileged state or the kernel's shared
// page (KeGetCurrentIrql, KeRaiseIrql, KeGetCurrentThread, KeQueryTickCount,
// KeQuerySystemTime, KeQueryInterruptTime).
//
// Waits run on a virtual clock: a delay or a wait's time-out first lets the
// harness's system threads run until each is blocked or gone, and the
// earliest deadline goes first; the clock then moves to it instead of
// anyone sleeping. The test's own threads are not waited for.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "drivers/kernel/BridgeInterfaces.h"
#include "drivers/kernel/KsBda.h"

namespace kharness {

// Forgets every device, key, interface, pool record and trace line and sets
// the clock and the user-address limit back. Call it between tests, with no
// driver loaded.
void Reset();

// --- Pool ---------------------------------------------------------------

struct PoolBlock {
    ULONG tag;
    SIZE_T size;
};

// The driver's allocations not freed yet.
std::vector<PoolBlock> OutstandingPool();
// "Cnxt: 2 blocks, 340 bytes; ..." or empty when nothing is outstanding.
std::string DescribeOutstandingPool();
// The next count pool allocations fail.
void FailPoolAllocations(ULONG count);

// --- Clock, probes, trace ----------------------------------------------

// Virtual time since Reset, in 100 ns units.
ULONGLONG VirtualTime();
// ProbeForRead/ProbeForWrite refuse ranges ending above this address.
void SetUserAddressLimit(ULONG_PTR limit);
// The lines the driver wrote with DbgPrint, in order.
std::vector<std::string> DebugLines();

// --- Handles and threads ------------------------------------------------

// Handles the driver made without OBJ_KERNEL_HANDLE (threads and keys). In
// the kernel such a handle goes into the table of the process the code runs
// in, for a request the caller's, whose program can close or swap it.
ULONG ProcessHandlesMade();
// System threads the driver started.
ULONG SystemThreadsStarted();

// --- The bus below the driver --------------------------------------------

// What the bus driver answers to IRP_MN_QUERY_INTERFACE on a child it
// created (device); buffer is the requester's, size bytes long, as it was
// sent. STATUS_NOT_SUPPORTED leaves the IRP's status as it came.
class BridgeSeam {
public:
    virtual NTSTATUS QueryInterface(PDEVICE_OBJECT device, const GUID& type, USHORT size, USHORT version,
                                    PINTERFACE buffer) = 0;

protected:
    ~BridgeSeam() = default;
};

// A physical device object of the bus (owned by the harness until Reset);
// seam may be null (every query-interface then fails as not supported).
PDEVICE_OBJECT CreatePhysicalDevice(BridgeSeam* seam);
// When set, the bus completes query-interface requests on another thread
// after answering STATUS_PENDING.
void CompleteQueriesLater(bool later);

// A device of another driver (such as a receiver component) that exposes a
// device interface of the class with a symbolic link containing linkText;
// IoGetDeviceObjectPointer opens it, and its query-interface requests go to
// the seam.
PDEVICE_OBJECT CreateInterfaceDevice(const GUID& interfaceClass, const std::wstring& linkText, BridgeSeam* seam);
// How many file objects opened on a device are still referenced.
ULONG OpenFileObjects(PDEVICE_OBJECT device);

// --- Registry: the device's driver key ------------------------------------

void SetDriverKeyValue(PDEVICE_OBJECT pdo, const std::wstring& subkey, const std::wstring& name, ULONG type,
                       const void* data, ULONG size);
// False when the value does not exist.
bool GetDriverKeyValue(PDEVICE_OBJECT pdo, const std::wstring& subkey, const std::wstring& name, ULONG* type,
                       std::vector<uint8_t>* data);
// While set, ZwSetValueKey and ZwCreateKey fail with STATUS_ACCESS_DENIED.
void RefuseRegistryWrites(bool refuse);

// --- Device interfaces ----------------------------------------------------

struct DeviceInterfaceRecord {
    GUID interfaceClass;
    PDEVICE_OBJECT pdo;
    std::wstring referenceString;
    std::wstring link;
    bool enabled;
};

// In the order they were registered.
std::vector<DeviceInterfaceRecord> DeviceInterfaces();

// --- The driver -------------------------------------------------------------

// One loaded driver: DriverEntry runs at construction; the destructor removes
// the devices still there and runs DriverUnload when set.
class Driver {
public:
    explicit Driver(PDRIVER_INITIALIZE entry);
    ~Driver();
    Driver(const Driver&) = delete;
    Driver& operator=(const Driver&) = delete;

    NTSTATUS EntryStatus() const { return m_entryStatus; }
    PDRIVER_OBJECT Object() { return m_object; }

    // The plug-and-play manager's steps for one device.
    NTSTATUS AddDevice(PDEVICE_OBJECT pdo, PDEVICE_OBJECT* fdo);
    NTSTATUS Start(PDEVICE_OBJECT fdo);
    NTSTATUS Stop(PDEVICE_OBJECT fdo);
    NTSTATUS Remove(PDEVICE_OBJECT fdo);
    NTSTATUS SetPower(PDEVICE_OBJECT fdo, DEVICE_POWER_STATE state);

private:
    PDRIVER_OBJECT m_object;
    NTSTATUS m_entryStatus;
};

// --- Requests -----------------------------------------------------------

// Who sends a request: a user-mode program (32- or 64-bit) or kernel code.
struct Origin {
    KPROCESSOR_MODE mode = UserMode;
    bool is32bit = false;
};

inline constexpr Origin kFrom64bitProgram{UserMode, false};
inline constexpr Origin kFrom32bitProgram{UserMode, true};
inline constexpr Origin kFromKernel{KernelMode, false};

struct Reply {
    NTSTATUS status;
    ULONG_PTR information;
};

// An IRP_MJ_DEVICE_CONTROL with METHOD_NEITHER buffers (Type3InputBuffer and
// UserBuffer), sent to the file object's device and waited for.
Reply DeviceControl(PFILE_OBJECT file, ULONG code, void* input, ULONG inputSize, void* output, ULONG outputSize,
                    Origin origin = kFrom64bitProgram);

// IOCTL_KS_PROPERTY with a KSPROPERTY (or KSP_NODE when nodeId is given and
// KSPROPERTY_TYPE_TOPOLOGY is added) and the data buffer.
Reply Property(PFILE_OBJECT file, const GUID& set, ULONG id, ULONG flags, void* data, ULONG dataSize,
               Origin origin = kFrom64bitProgram);
Reply NodeProperty(PFILE_OBJECT file, ULONG nodeId, const GUID& set, ULONG id, ULONG flags, void* data,
                   ULONG dataSize, Origin origin = kFrom64bitProgram);
// IOCTL_KS_METHOD with a KSMETHOD followed by extra request bytes.
Reply Method(PFILE_OBJECT file, const GUID& set, ULONG id, ULONG flags, const void* extra, ULONG extraSize,
             void* data, ULONG dataSize, Origin origin = kFrom64bitProgram);

// --- KS objects -------------------------------------------------------------

// The filter factories the device made, in order.
std::vector<PKSFILTERFACTORY> FilterFactories(PDEVICE_OBJECT fdo);
// Whether the factory's cached data was updated since it was made.
bool FactoryCacheUpdated(PKSFILTERFACTORY factory);

// Opens a filter of the factory (IRP_MJ_CREATE); the file object on success.
NTSTATUS OpenFilter(PDEVICE_OBJECT fdo, PKSFILTERFACTORY factory, PFILE_OBJECT* filter);
// Opens pin pinId of an open filter.
NTSTATUS OpenPin(PFILE_OBJECT filter, ULONG pinId, PFILE_OBJECT* pin);
// IRP_MJ_CLOSE; the file object is gone afterwards. A filter closes only
// after its pins.
NTSTATUS Close(PFILE_OBJECT file);
// The pin's state through KSPROPERTY_CONNECTION_STATE; KS walks the states
// in between one at a time.
NTSTATUS SetPinState(PFILE_OBJECT pin, KSSTATE state);
// KSPROPERTY_PIN_DATAINTERSECTION on the filter: the caller's ranges after
// a KSP_PIN and KSMULTIPLE_ITEM; data receives the format.
Reply DataIntersection(PFILE_OBJECT filter, ULONG pinId, const KSDATARANGE* range, void* data, ULONG dataSize);

PKSFILTER FilterOf(PFILE_OBJECT file);
PKSPIN PinOf(PFILE_OBJECT file);

// The BDA topology the filter's pin pairs were joined by (create topology),
// as input/output pin pairs; and whether the BDA library holds changes not
// yet committed.
std::vector<std::pair<ULONG, ULONG>> BdaTopology(PKSFILTER filter);
bool BdaChangesPending(PKSFILTER filter);
// The next BdaInitFilter fails with status.
void FailNextBdaInit(NTSTATUS status);
// The next count KsAddItemToObjectBag calls fail.
void FailObjectBagAdds(ULONG count);

}  // namespace kharness
