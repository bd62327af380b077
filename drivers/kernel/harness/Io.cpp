// IRPs and their stack locations, device and file objects, the bus whose
// children the driver attaches to, the devices' driver keys and the device
// interfaces.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <cwctype>
#include <map>
#include <memory>
#include <thread>

#include "drivers/kernel/harness/HarnessInternal.h"

namespace kharness {
namespace {

constexpr ULONG kTrailerMagic = 0x70727249;  // "Irrp"
constexpr USHORT kDeviceObjectType = 3;
constexpr USHORT kDriverObjectType = 4;
constexpr USHORT kFileObjectType = 5;
constexpr USHORT kIrpType = 6;

// A device object of the bus (or of another driver): its query-interface
// answers and, for an interface device, its file objects.
struct BusDevice {
    // May be null; the device then knows no interface, and a query's status goes back as it came.
    BridgeSeam* seam;
    // Raised by NewFileObject and lowered by DeleteFileObject, so a test can see through
    // OpenFileObjects whether a driver has released what it opened.
    ULONG openFiles;
};

struct RegistryValue {
    ULONG type;
    std::vector<uint8_t> data;
};

// Keys under a device's driver key, by lower-case relative path ("" is the
// driver key itself).
using DriverKey = std::map<std::wstring, std::map<std::wstring, RegistryValue>>;

// Target of a key handle. It names the key by device and path instead of pointing into the map, so
// each access looks the key up again.
struct KeyHandle {
    PDEVICE_OBJECT pdo;
    std::wstring path;
};

DRIVER_OBJECT* g_busDriver = nullptr;
std::map<PDEVICE_OBJECT, BusDevice> g_busDevices;
std::map<PDEVICE_OBJECT, DriverKey> g_driverKeys;
// Owns the targets of all key handles until ResetIo. The unique_ptr keeps each target at a fixed
// address while the vector grows, which matters because the handle table stores the raw pointer.
std::vector<std::unique_ptr<KeyHandle>> g_keyHandles;
std::vector<DeviceInterfaceRecord> g_interfaces;
bool g_refuseWrites = false;
bool g_completeLater = false;
// Threads that finish delayed queries; ResetIo has to join them, since destroying a joinable
// std::thread ends the process.
std::vector<std::thread> g_laterCompletions;
ULONG g_nextInstance = 0;

// Key paths and value names are stored and looked up in lower case, which makes the modelled
// registry case-insensitive.
std::wstring Lower(std::wstring text) {
    for (wchar_t& c : text)
        c = static_cast<wchar_t>(std::towlower(c));
    return text;
}

// Counted strings need not end in a null, so the length alone decides where the text stops. Length
// is in bytes: 6 means three characters. A null string or buffer reads as empty text.
std::wstring FromCounted(const UNICODE_STRING* string) {
    if (!string || !string->Buffer)
        return {};
    return std::wstring(string->Buffer, string->Length / sizeof(WCHAR));
}

// The buffer comes from the harness's pool and belongs to the caller, who must free it there.
// Length leaves out the terminator and MaximumLength includes it, so "abc" gives 6 and 8.
NTSTATUS CopyToPoolString(const std::wstring& text, PUNICODE_STRING target) {
    const size_t bytes = (text.size() + 1) * sizeof(WCHAR);
    auto* buffer = static_cast<PWSTR>(ExAllocatePoolWithTag(PagedPool, bytes, detail::kStringTag));
    if (!buffer)
        return STATUS_INSUFFICIENT_RESOURCES;
    std::wmemcpy(buffer, text.c_str(), text.size() + 1);
    target->Buffer = buffer;
    target->Length = static_cast<USHORT>(text.size() * sizeof(WCHAR));
    target->MaximumLength = static_cast<USHORT>(bytes);
    return STATUS_SUCCESS;
}

PDEVICE_OBJECT NewDeviceObject(PDRIVER_OBJECT driver, ULONG extensionSize, DEVICE_TYPE type) {
    // The extension follows the device object in the same block, so the object's size is rounded
    // up to a multiple of 16 to keep the extension aligned: 337 bytes would become 352.
    const size_t header = (sizeof(DEVICE_OBJECT) + 15) & ~size_t(15);
    auto* memory = static_cast<char*>(::operator new(header + extensionSize));
    std::memset(memory, 0, header + extensionSize);
    auto* device = reinterpret_cast<PDEVICE_OBJECT>(memory);
    device->Type = kDeviceObjectType;
    device->Size = static_cast<USHORT>(header + extensionSize);
    device->DriverObject = driver;
    device->DeviceExtension = extensionSize ? memory + header : nullptr;
    device->DeviceType = type;
    // A device that stands alone needs one stack location; IoAttachDeviceToDeviceStack raises this
    // when the device goes on top of another.
    device->StackSize = 1;
    device->Flags = DO_DEVICE_INITIALIZING;
    device->ReferenceCount = 1;
    // New devices go to the head of the driver's list, the one IoDeleteDevice later searches to
    // unlink them.
    if (driver) {
        device->NextDevice = driver->DeviceObject;
        driver->DeviceObject = device;
    }
    return device;
}

void FreeDeviceObject(PDEVICE_OBJECT device) {
    ::operator delete(device);
}

// Answers interface queries through the device's seam, either at once or from another thread when
// CompleteQueriesLater is on. Other PnP requests are completed with the status they arrived with,
// so a driver above has to set that status before sending them down.
NTSTATUS BusPnp(PDEVICE_OBJECT device, PIRP irp) {
    PIO_STACK_LOCATION stack = IoGetCurrentIrpStackLocation(irp);
    if (stack->MinorFunction != IRP_MN_QUERY_INTERFACE) {
        const NTSTATUS status = irp->IoStatus.Status;
        IofCompleteRequest(irp, IO_NO_INCREMENT);
        return status;
    }
    BridgeSeam* seam = nullptr;
    // Both settings are copied under the lock and used after it is released, because the seam and
    // the completion routines must run without it.
    bool later = false;
    {
        std::lock_guard<std::recursive_mutex> lock(detail::StateLock());
        seam = g_busDevices[device].seam;
        later = g_completeLater;
    }
    // Captures by value, since in the delayed case it runs on a thread that outlives this call. It
    // must run before the IRP is completed, as completion may free the IRP and the stack location
    // it reads.
    auto answer = [seam, device, irp, stack] {
        const auto& query = stack->Parameters.QueryInterface;
        const NTSTATUS status =
            seam ? seam->QueryInterface(device, *query.InterfaceType, query.Size, query.Version, query.Interface)
                 : STATUS_NOT_SUPPORTED;
        // A bus leaves the status as it came for an interface it does not know.
        if (status != STATUS_NOT_SUPPORTED)
            irp->IoStatus.Status = status;
        return irp->IoStatus.Status;
    };
    if (!later) {
        const NTSTATUS status = answer();
        IofCompleteRequest(irp, IO_NO_INCREMENT);
        return status;
    }
    // The IRP has to be marked before the thread starts: from then on it can be completed, and
    // even freed, at any moment. For the same reason the function returns a constant and does not
    // look at the IRP again.
    IoMarkIrpPending(irp);
    std::lock_guard<std::recursive_mutex> lock(detail::StateLock());
    g_laterCompletions.emplace_back([answer, irp] {
        answer();
        IofCompleteRequest(irp, IO_NO_INCREMENT);
    });
    return STATUS_PENDING;
}

NTSTATUS BusPower(PDEVICE_OBJECT, PIRP irp) {
    return detail::CompleteWith(irp, STATUS_SUCCESS);
}

// Built on first use and deleted by ResetIo. Every major function gets the failing default first,
// so that IofCallDriver never jumps through a null entry; PnP and power then replace theirs.
PDRIVER_OBJECT BusDriver() {
    if (!g_busDriver) {
        g_busDriver = new DRIVER_OBJECT{};
        g_busDriver->Type = kDriverObjectType;
        for (auto& entry : g_busDriver->MajorFunction)
            entry = detail::InvalidDeviceRequest;
        g_busDriver->MajorFunction[IRP_MJ_PNP] = BusPnp;
        g_busDriver->MajorFunction[IRP_MJ_POWER] = BusPower;
    }
    return g_busDriver;
}

KeyHandle* KeyOf(HANDLE handle) {
    return static_cast<KeyHandle*>(detail::HandleTarget(handle, detail::HandleKind::Key));
}

// Shared by ZwOpenKey and ZwCreateKey. The new path is the root's path plus the lower-case name:
// root "a" and name "B" give "a\b", while an empty name opens the root key itself. Keys are flat
// map entries, so creating "a\b" does not add an entry for "a".
NTSTATUS OpenKeyBelow(PHANDLE handle, POBJECT_ATTRIBUTES attributes, bool create) {
    std::lock_guard<std::recursive_mutex> lock(detail::StateLock());
    KeyHandle* root = attributes ? KeyOf(attributes->RootDirectory) : nullptr;
    if (!root)
        return STATUS_OBJECT_NAME_NOT_FOUND;  // only keys below a device key are modelled
    std::wstring path = root->path;
    const std::wstring name = Lower(FromCounted(attributes->ObjectName));
    if (!name.empty())
        path = path.empty() ? name : path + L"\\" + name;
    DriverKey& keys = g_driverKeys[root->pdo];
    // Write refusal matters only for a key that must be added; ZwCreateKey on an existing key
    // still succeeds while writes are refused.
    if (!keys.count(path)) {
        if (!create)
            return STATUS_OBJECT_NAME_NOT_FOUND;
        if (g_refuseWrites)
            return STATUS_ACCESS_DENIED;
        keys[path];
    }
    g_keyHandles.push_back(std::make_unique<KeyHandle>(KeyHandle{root->pdo, path}));
    *handle = detail::NewHandle(detail::HandleKind::Key, g_keyHandles.back().get());
    // Reached only on success, so failed opens are not counted among the handles checked for
    // OBJ_KERNEL_HANDLE.
    detail::NoteHandleAttributes(attributes);
    return STATUS_SUCCESS;
}

}  // namespace

PDEVICE_OBJECT CreatePhysicalDevice(BridgeSeam* seam) {
    std::lock_guard<std::recursive_mutex> lock(detail::StateLock());
    PDEVICE_OBJECT pdo = NewDeviceObject(BusDriver(), 0, FILE_DEVICE_BUS_EXTENDER);
    // No driver start-up code finishes a bus device, so the harness clears the initializing flag
    // itself.
    pdo->Flags &= ~DO_DEVICE_INITIALIZING;
    g_busDevices[pdo] = {seam, 0};
    // Adds the empty root key, so the driver key exists from the start even with no values in it.
    g_driverKeys[pdo][L""];
    return pdo;
}

// The interface is enabled at once under the given link text, ready for IoGetDeviceObjectPointer.
// Calling CreatePhysicalDevice with the lock held works because the state lock is recursive.
PDEVICE_OBJECT CreateInterfaceDevice(const GUID& interfaceClass, const std::wstring& linkText, BridgeSeam* seam) {
    std::lock_guard<std::recursive_mutex> lock(detail::StateLock());
    PDEVICE_OBJECT device = CreatePhysicalDevice(seam);
    g_interfaces.push_back({interfaceClass, device, L"", linkText, true});
    return device;
}

void CompleteQueriesLater(bool later) {
    std::lock_guard<std::recursive_mutex> lock(detail::StateLock());
    g_completeLater = later;
}

ULONG OpenFileObjects(PDEVICE_OBJECT device) {
    std::lock_guard<std::recursive_mutex> lock(detail::StateLock());
    const auto found = g_busDevices.find(device);
    return found == g_busDevices.end() ? 0 : found->second.openFiles;
}

// The test's own way into the registry: it adds a missing subkey, replaces an existing value and
// ignores RefuseRegistryWrites, which binds only the driver's calls.
void SetDriverKeyValue(PDEVICE_OBJECT pdo, const std::wstring& subkey, const std::wstring& name, ULONG type,
                       const void* data, ULONG size) {
    std::lock_guard<std::recursive_mutex> lock(detail::StateLock());
    const auto* bytes = static_cast<const uint8_t*>(data);
    g_driverKeys[pdo][Lower(subkey)][Lower(name)] = {type, std::vector<uint8_t>(bytes, bytes + size)};
}

// Returns false for a missing key or value and leaves both outputs untouched.
bool GetDriverKeyValue(PDEVICE_OBJECT pdo, const std::wstring& subkey, const std::wstring& name, ULONG* type,
                       std::vector<uint8_t>* data) {
    std::lock_guard<std::recursive_mutex> lock(detail::StateLock());
    DriverKey& keys = g_driverKeys[pdo];
    const auto key = keys.find(Lower(subkey));
    if (key == keys.end())
        return false;
    const auto value = key->second.find(Lower(name));
    if (value == key->second.end())
        return false;
    *type = value->second.type;
    *data = value->second.data;
    return true;
}

void RefuseRegistryWrites(bool refuse) {
    std::lock_guard<std::recursive_mutex> lock(detail::StateLock());
    g_refuseWrites = refuse;
}

std::vector<DeviceInterfaceRecord> DeviceInterfaces() {
    std::lock_guard<std::recursive_mutex> lock(detail::StateLock());
    return g_interfaces;
}

namespace detail {

std::wstring GuidText(const GUID& guid) {
    wchar_t text[40];
    std::swprintf(text, 40, L"{%08lX-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}",
                  static_cast<unsigned long>(guid.Data1), guid.Data2, guid.Data3, guid.Data4[0], guid.Data4[1],
                  guid.Data4[2], guid.Data4[3], guid.Data4[4], guid.Data4[5], guid.Data4[6], guid.Data4[7]);
    return text;
}

// Finds the trailer behind the last stack location, so it depends on the block layout of
// IoAllocateIrp and on StackCount staying unchanged. A wrong magic gives null.
IrpTrailer* TrailerOf(PIRP irp) {
    auto* stacks = reinterpret_cast<PIO_STACK_LOCATION>(irp + 1);
    auto* trailer = reinterpret_cast<IrpTrailer*>(stacks + irp->StackCount);
    return trailer->magic == kTrailerMagic ? trailer : nullptr;
}

NTSTATUS CompleteWith(PIRP irp, NTSTATUS status, ULONG_PTR information) {
    irp->IoStatus.Status = status;
    irp->IoStatus.Information = information;
    IofCompleteRequest(irp, IO_NO_INCREMENT);
    // Returns the parameter and not the IRP's field, because the IRP may already be gone after
    // completion.
    return status;
}

NTSTATUS InvalidDeviceRequest(PDEVICE_OBJECT, PIRP irp) {
    return CompleteWith(irp, STATUS_INVALID_DEVICE_REQUEST);
}

PIRP AllocateRequest(PDEVICE_OBJECT device, Origin origin) {
    // Sized by the target's StackSize, which gives one location for each device from there down to
    // the bus.
    PIRP irp = IoAllocateIrp(device->StackSize, FALSE);
    IrpTrailer* trailer = TrailerOf(irp);
    trailer->is32bit = origin.is32bit;
    irp->RequestorMode = origin.mode;
    return irp;
}

// Sends the request and frees the IRP, so the caller must not use it afterwards. Event and status
// block live on this stack frame, hence the wait for a pending request before returning.
Reply SendAndWait(PDEVICE_OBJECT device, PIRP irp) {
    KEVENT done;
    KeInitializeEvent(&done, NotificationEvent, FALSE);
    IO_STATUS_BLOCK result{};
    irp->UserEvent = &done;
    irp->UserIosb = &result;
    NTSTATUS status = IofCallDriver(device, irp);
    if (status == STATUS_PENDING) {
        KeWaitForSingleObject(&done, Executive, KernelMode, FALSE, nullptr);
        status = result.Status;
    } else if (KeReadStateEvent(&done)) {
        status = result.Status;
    }
    const Reply reply{status, KeReadStateEvent(&done) ? result.Information : irp->IoStatus.Information};
    IoFreeIrp(irp);
    return reply;
}

PFILE_OBJECT NewFileObject(PDEVICE_OBJECT device) {
    auto* file = new FILE_OBJECT{};
    file->Type = kFileObjectType;
    file->Size = sizeof(FILE_OBJECT);
    file->DeviceObject = device;
    // Only bus devices keep a count; a file object on a driver's own device is created without
    // one.
    std::lock_guard<std::recursive_mutex> lock(StateLock());
    const auto bus = g_busDevices.find(device);
    if (bus != g_busDevices.end())
        ++bus->second.openFiles;
    return file;
}

void DeleteFileObject(PFILE_OBJECT file) {
    {
        std::lock_guard<std::recursive_mutex> lock(StateLock());
        const auto bus = g_busDevices.find(file->DeviceObject);
        if (bus != g_busDevices.end())
            --bus->second.openFiles;
    }
    delete file;
}

HANDLE OpenDriverKey(PDEVICE_OBJECT pdo) {
    std::lock_guard<std::recursive_mutex> lock(StateLock());
    g_keyHandles.push_back(std::make_unique<KeyHandle>(KeyHandle{pdo, L""}));
    return NewHandle(HandleKind::Key, g_keyHandles.back().get());
}

bool IsBusDevice(PDEVICE_OBJECT device) {
    std::lock_guard<std::recursive_mutex> lock(StateLock());
    return g_busDevices.count(device) != 0;
}

void ResetIo() {
    // The threads are moved out under the lock but joined without it, since a completion routine
    // may call harness functions that take the lock, and joining while holding it would deadlock.
    // The join comes before the devices are freed because the pending answers still use them.
    std::vector<std::thread> completions;
    {
        std::lock_guard<std::recursive_mutex> lock(StateLock());
        completions.swap(g_laterCompletions);
    }
    for (std::thread& completion : completions)
        completion.join();
    std::lock_guard<std::recursive_mutex> lock(StateLock());
    for (auto& entry : g_busDevices)
        FreeDeviceObject(entry.first);
    g_busDevices.clear();
    delete g_busDriver;
    g_busDriver = nullptr;
    g_driverKeys.clear();
    g_keyHandles.clear();
    g_interfaces.clear();
    g_refuseWrites = false;
    g_completeLater = false;
    g_nextInstance = 0;
}

}  // namespace detail
}  // namespace kharness

using namespace kharness;

extern "C" {

// One zeroed block holds the IRP, its stack locations and the harness's trailer, in that order, so
// IoFreeIrp releases everything at once.
PIRP NTAPI IoAllocateIrp(CCHAR stackSize, BOOLEAN) {
    const size_t size = sizeof(IRP) + stackSize * sizeof(IO_STACK_LOCATION) + sizeof(detail::IrpTrailer);
    auto* irp = static_cast<PIRP>(::operator new(size));
    std::memset(irp, 0, size);
    irp->Type = kIrpType;
    irp->Size = static_cast<USHORT>(size);
    irp->StackCount = stackSize;
    // Starts one past the last location, meaning no driver owns the IRP yet. With two locations it
    // starts at 3, and the first IofCallDriver moves it to 2. The pointer on the next line must
    // move in step with this number.
    irp->CurrentLocation = static_cast<CHAR>(stackSize + 1);
    irp->Tail.Overlay.CurrentStackLocation = reinterpret_cast<PIO_STACK_LOCATION>(irp + 1) + stackSize;
    InitializeListHead(&irp->ThreadListEntry);
    auto* trailer = reinterpret_cast<detail::IrpTrailer*>(reinterpret_cast<PIO_STACK_LOCATION>(irp + 1) + stackSize);
    trailer->magic = kTrailerMagic;
    return irp;
}

VOID NTAPI IoFreeIrp(PIRP irp) {
    ::operator delete(irp);
}

NTSTATUS FASTCALL IofCallDriver(PDEVICE_OBJECT device, PIRP irp) {
    // Aborts the test program when a driver passes an IRP further down than it has locations: with
    // a count of 1 the first call brings 2 to 1, and a second would reach 0.
    if (--irp->CurrentLocation <= 0) {
        std::fprintf(stderr, "kernel harness: no more IRP stack locations\n");
        std::abort();
    }
    PIO_STACK_LOCATION stack = --irp->Tail.Overlay.CurrentStackLocation;
    stack->DeviceObject = device;
    return device->DriverObject->MajorFunction[stack->MajorFunction](device, irp);
}

NTSTATUS NTAPI PoCallDriver(PDEVICE_OBJECT device, PIRP irp) {
    return IofCallDriver(device, irp);
}

VOID NTAPI PoStartNextPowerIrp(PIRP) {}

// Runs the completion routines from the completing driver's location up;
// one that answers STATUS_MORE_PROCESSING_REQUIRED takes the IRP back.
VOID FASTCALL IofCompleteRequest(PIRP irp, CCHAR) {
    // With two locations and the lower driver completing, CurrentLocation goes 1, 2, 3 and the
    // loop ends at 3, above the top driver.
    while (irp->CurrentLocation <= irp->StackCount) {
        PIO_STACK_LOCATION stack = irp->Tail.Overlay.CurrentStackLocation;
        irp->PendingReturned = (stack->Control & SL_PENDING_RETURNED) != 0;
        // Everything needed from this location is read before moving up. The routine stored here
        // was set by the driver above, so it is called with that driver's device, or with null
        // when only the sender is above.
        const PIO_COMPLETION_ROUTINE routine = stack->CompletionRoutine;
        const UCHAR control = stack->Control;
        const PVOID context = stack->Context;
        ++irp->CurrentLocation;
        ++irp->Tail.Overlay.CurrentStackLocation;
        PDEVICE_OBJECT upper =
            irp->CurrentLocation <= irp->StackCount ? irp->Tail.Overlay.CurrentStackLocation->DeviceObject : nullptr;
        const bool success = NT_SUCCESS(irp->IoStatus.Status);
        const bool invoke = routine && ((success && (control & SL_INVOKE_ON_SUCCESS)) ||
                                        (!success && (control & SL_INVOKE_ON_ERROR)) ||
                                        (irp->Cancel && (control & SL_INVOKE_ON_CANCEL)));
        if (invoke) {
            // Once a routine takes the IRP back it may have freed or resent it, so nothing may
            // touch the IRP after this return, and the sender's event stays unset.
            if (routine(upper, irp, context) == STATUS_MORE_PROCESSING_REQUIRED)
                return;
        } else if (irp->PendingReturned && irp->CurrentLocation <= irp->StackCount) {
            IoMarkIrpPending(irp);
        }
    }
    // The result must be stored before the event is set: the waiting SendAndWait then reads it and
    // frees the IRP, which is why setting the event is the last step.
    if (irp->UserIosb)
        *irp->UserIosb = irp->IoStatus;
    if (irp->UserEvent)
        KeSetEvent(irp->UserEvent, IO_NO_INCREMENT, FALSE);
}

BOOLEAN NTAPI IoIs32bitProcess(PIRP irp) {
    const detail::IrpTrailer* trailer = irp ? detail::TrailerOf(irp) : nullptr;
    return trailer && trailer->is32bit;
}

// Name, characteristics and exclusivity are ignored. The device keeps its initializing flag, which
// the driver clears when it is ready.
NTSTATUS NTAPI IoCreateDevice(PDRIVER_OBJECT driver, ULONG extensionSize, PUNICODE_STRING, DEVICE_TYPE type, ULONG,
                              BOOLEAN, PDEVICE_OBJECT* device) {
    std::lock_guard<std::recursive_mutex> lock(detail::StateLock());
    *device = NewDeviceObject(driver, extensionSize, type);
    return STATUS_SUCCESS;
}

VOID NTAPI IoDeleteDevice(PDEVICE_OBJECT device) {
    std::lock_guard<std::recursive_mutex> lock(detail::StateLock());
    if (PDRIVER_OBJECT driver = device->DriverObject) {
        // Walks the links themselves instead of the devices, so removing the head of the list
        // needs no special case.
        for (PDEVICE_OBJECT* link = &driver->DeviceObject; *link; link = &(*link)->NextDevice) {
            if (*link == device) {
                *link = device->NextDevice;
                break;
            }
        }
    }
    // The memory goes at once, whatever the reference count says, and the device extension goes
    // with it.
    FreeDeviceObject(device);
}

PDEVICE_OBJECT NTAPI IoAttachDeviceToDeviceStack(PDEVICE_OBJECT source, PDEVICE_OBJECT target) {
    std::lock_guard<std::recursive_mutex> lock(detail::StateLock());
    PDEVICE_OBJECT top = target;
    // Climbs to the top first, so the new device always lands above those already attached. Over a
    // bus device with stack size 1, the first attached device gets 2 and the next 3. The returned
    // device is the one to send requests down to.
    while (top->AttachedDevice)
        top = top->AttachedDevice;
    top->AttachedDevice = source;
    source->StackSize = static_cast<CCHAR>(top->StackSize + 1);
    return top;
}

// Takes the lower device, the one the attach call returned, and not the device being removed.
VOID NTAPI IoDetachDevice(PDEVICE_OBJECT target) {
    std::lock_guard<std::recursive_mutex> lock(detail::StateLock());
    target->AttachedDevice = nullptr;
}

NTSTATUS NTAPI IoOpenDeviceRegistryKey(PDEVICE_OBJECT device, ULONG which, ACCESS_MASK, PHANDLE key) {
    if (which != PLUGPLAY_REGKEY_DRIVER)
        return STATUS_INVALID_PARAMETER;
    // Only the bus's devices have a driver key, so a driver must pass its physical device and not
    // the device object it created.
    if (!detail::IsBusDevice(device))
        return STATUS_INVALID_DEVICE_REQUEST;
    *key = detail::OpenDriverKey(device);
    return STATUS_SUCCESS;
}

NTSTATUS NTAPI ZwOpenKey(PHANDLE key, ACCESS_MASK, POBJECT_ATTRIBUTES attributes) {
    return OpenKeyBelow(key, attributes, false);
}

NTSTATUS NTAPI ZwCreateKey(PHANDLE key, ACCESS_MASK, POBJECT_ATTRIBUTES attributes, ULONG, PUNICODE_STRING, ULONG,
                           PULONG disposition) {
    if (disposition)
        *disposition = REG_OPENED_EXISTING_KEY;
    return OpenKeyBelow(key, attributes, true);
}

NTSTATUS NTAPI ZwQueryValueKey(HANDLE key, PUNICODE_STRING name, KEY_VALUE_INFORMATION_CLASS kind, PVOID buffer,
                               ULONG length, PULONG resultLength) {
    std::lock_guard<std::recursive_mutex> lock(detail::StateLock());
    KeyHandle* handle = KeyOf(key);
    if (!handle)
        return STATUS_INVALID_HANDLE;
    if (kind != KeyValuePartialInformation)
        return STATUS_INVALID_PARAMETER;
    // The key may be the driver key itself, whose path is empty.
    auto& values = g_driverKeys[handle->pdo][handle->path];
    const auto value = values.find(Lower(FromCounted(name)));
    if (value == values.end())
        return STATUS_OBJECT_NAME_NOT_FOUND;
    const ULONG header = offsetof(KEY_VALUE_PARTIAL_INFORMATION, Data);
    const ULONG needed = header + static_cast<ULONG>(value->second.data.size());
    *resultLength = needed;
    if (length < header)
        return STATUS_BUFFER_TOO_SMALL;
    auto* information = static_cast<PKEY_VALUE_PARTIAL_INFORMATION>(buffer);
    information->TitleIndex = 0;
    information->Type = value->second.type;
    information->DataLength = static_cast<ULONG>(value->second.data.size());
    if (length < needed)
        return STATUS_BUFFER_OVERFLOW;
    std::copy(value->second.data.begin(), value->second.data.end(), information->Data);
    return STATUS_SUCCESS;
}

NTSTATUS NTAPI ZwSetValueKey(HANDLE key, PUNICODE_STRING name, ULONG, ULONG type, PVOID data, ULONG size) {
    std::lock_guard<std::recursive_mutex> lock(detail::StateLock());
    KeyHandle* handle = KeyOf(key);
    if (!handle)
        return STATUS_INVALID_HANDLE;
    // A bad handle is reported before the refusal, so STATUS_ACCESS_DENIED also tells that the
    // handle was good.
    if (g_refuseWrites)
        return STATUS_ACCESS_DENIED;
    const auto* bytes = static_cast<const uint8_t*>(data);
    g_driverKeys[handle->pdo][handle->path][Lower(FromCounted(name))] = {
        type, std::vector<uint8_t>(bytes, bytes + size)};
    return STATUS_SUCCESS;
}

NTSTATUS NTAPI IoRegisterDeviceInterface(PDEVICE_OBJECT pdo, CONST GUID* interfaceClass,
                                         PUNICODE_STRING referenceString, PUNICODE_STRING link) {
    std::lock_guard<std::recursive_mutex> lock(detail::StateLock());
    if (!detail::IsBusDevice(pdo))
        return STATUS_INVALID_DEVICE_REQUEST;
    const std::wstring reference = FromCounted(referenceString);
    // Registering the same device, class and reference string again gives the link already handed
    // out, in a fresh buffer, and leaves the enabled state as it is.
    for (const DeviceInterfaceRecord& record : g_interfaces) {
        if (record.pdo == pdo && IsEqualGUID(record.interfaceClass, *interfaceClass) &&
            record.referenceString == reference)
            return CopyToPoolString(record.link, link);
    }
    std::wstring text =
        L"\\??\\HARNESS#BUS#" + std::to_wstring(g_nextInstance++) + L"#" + detail::GuidText(*interfaceClass);
    if (!reference.empty())
        text += L"\\" + reference;
    // A new interface starts disabled and stays hidden from the lookups below until
    // IoSetDeviceInterfaceState enables it.
    g_interfaces.push_back({*interfaceClass, pdo, reference, text, false});
    return CopyToPoolString(text, link);
}

NTSTATUS NTAPI IoSetDeviceInterfaceState(PUNICODE_STRING link, BOOLEAN enable) {
    std::lock_guard<std::recursive_mutex> lock(detail::StateLock());
    const std::wstring text = FromCounted(link);
    for (DeviceInterfaceRecord& record : g_interfaces) {
        // The link has to match exactly, case included, unlike the lookup in
        // IoGetDeviceObjectPointer.
        if (record.link == text) {
            record.enabled = enable != FALSE;
            return STATUS_SUCCESS;
        }
    }
    return STATUS_OBJECT_NAME_NOT_FOUND;
}

// Builds a list of null-ended links closed by one more null: "a" and "b" take five characters. No
// match still succeeds, with a list holding just the closing null. A null device means the
// interfaces of all devices. The caller frees the list.
NTSTATUS NTAPI IoGetDeviceInterfaces(CONST GUID* interfaceClass, PDEVICE_OBJECT pdo, ULONG, PWSTR* list) {
    std::lock_guard<std::recursive_mutex> lock(detail::StateLock());
    std::wstring texts;
    for (const DeviceInterfaceRecord& record : g_interfaces) {
        if (record.enabled && IsEqualGUID(record.interfaceClass, *interfaceClass) && (!pdo || record.pdo == pdo)) {
            texts += record.link;
            texts += L'\0';
        }
    }
    texts += L'\0';
    auto* buffer =
        static_cast<PWSTR>(ExAllocatePoolWithTag(PagedPool, texts.size() * sizeof(WCHAR), detail::kStringTag));
    if (!buffer)
        return STATUS_INSUFFICIENT_RESOURCES;
    // Copied by size, since the text contains nulls and a string copy would stop after the first
    // link.
    std::wmemcpy(buffer, texts.data(), texts.size());
    *list = buffer;
    return STATUS_SUCCESS;
}

NTSTATUS NTAPI IoGetDeviceObjectPointer(PUNICODE_STRING name, ACCESS_MASK, PFILE_OBJECT* file,
                                        PDEVICE_OBJECT* device) {
    PDEVICE_OBJECT target = nullptr;
    {
        std::lock_guard<std::recursive_mutex> lock(detail::StateLock());
        const std::wstring text = FromCounted(name);
        for (const DeviceInterfaceRecord& record : g_interfaces) {
            if (record.enabled && Lower(record.link) == Lower(text))
                target = record.pdo;
        }
    }
    if (!target)
        return STATUS_OBJECT_NAME_NOT_FOUND;
    // The caller receives one reference to the file object and none to the device. When the last
    // reference goes, the registered callback deletes the object and lowers the device's open
    // count.
    PFILE_OBJECT opened = detail::NewFileObject(target);
    detail::RegisterObject(opened, [](PVOID object) { detail::DeleteFileObject(static_cast<PFILE_OBJECT>(object)); });
    *file = opened;
    *device = target;
    return STATUS_SUCCESS;
}

}  // extern "C"
