// Stand-in for the card's remote receiver driver: a root-enumerated bus
// device with one child, the receiver, for the remote's HID minidriver to
// sit on. The child answers the key-source query with the last code and the
// remote type; tests set both through the control device.

#include "drivers/kernel/Wdm.h"
#include "lumarq/RemoteKeySource.h"
#include "sim/remote/SimRemoteControl.h"

namespace {

// This is the smallest buffer AnswerKeySource accepts. A larger one is filled too, with zeros
// after the first eight bytes.
constexpr ULONG kKeySourceAnswerSize = 8;  // code at byte 0, type at bytes 4 to 7
// Stands for no key waiting: the code holds it from driver load until a test sets one, and again
// after each key-source answer.
constexpr UCHAR kNoCode = 0xFF;

// The control header computes its request codes without the kernel's macros, so both are checked
// here against CTL_CODE. Function 0x800 gives (0x22 << 16) | (0x800 << 2) = 0x222000, and 0x801
// gives 0x222004.
static_assert(sim::remote::kSetCodeRequest ==
              CTL_CODE(FILE_DEVICE_UNKNOWN, 0x800, METHOD_BUFFERED, FILE_ANY_ACCESS), "set-code request");
static_assert(sim::remote::kPlugRequest == CTL_CODE(FILE_DEVICE_UNKNOWN, 0x801, METHOD_BUFFERED, FILE_ANY_ACCESS),
              "plug request");

// The receiver's hardware id, which the minidriver's INF names (a multi-string).
constexpr WCHAR kChildHardwareIds[] = L"QVRemote\\IrReceiver\0";
constexpr WCHAR kChildInstanceId[] = L"0";

// The driver has one dispatch table for three kinds of device object, so each dispatch routine
// first looks up the role to learn which extension it has.
enum class Role { kControl, kBus, kReceiver };

// Every device object of this driver starts its extension with its role.
struct Extension {
    // Has to stay at offset 0 of each extension, because RoleOf reads it before the real extension
    // type is known.
    Role role;
};

struct BusExtension {
    Extension base;
    // The device the PnP manager knows the bus by. IoInvalidateDeviceRelations needs this one,
    // while requests go down through lower, which can be another device attached in between.
    PDEVICE_OBJECT pdo;
    PDEVICE_OBJECT lower;
    // Null while there is no child. The same object has to be reported at each bus query while the
    // receiver stays plugged in, since PnP takes a different pointer for a different device.
    PDEVICE_OBJECT receiver;  // the child, once reported
};

// The two flags decide together when the child object is deleted: only once the bus has stopped
// reporting it and the system has removed it. Whichever of DropReceiver and the remove request
// comes second does the deletion.
struct ReceiverExtension {
    Extension base;
    bool reported;  // listed in the bus's last relations
    bool removed;
};

// The receiver's state, driver-wide: one bus, one receiver, one control
// device.
struct ReceiverState {
    // Guards the fields below, which are reached from control requests, PnP requests and
    // key-source queries. It is held only for short copies and updates, never over an allocation
    // or a request's completion.
    KSPIN_LOCK lock;
    UCHAR code;
    LONG remoteType;
    LONG answers;
    // The wanted state. It takes effect when the system next asks for the bus relations and
    // ReportChildren reads it, so it can differ from listed for a while.
    bool plugged;
    bool listed;         // in the bus's last relations
    PDEVICE_OBJECT bus;  // the started bus, for plugging
};
// Starts out zeroed as a global, so DriverEntry sets only the lock and the fields whose first
// value is not zero.
ReceiverState g_receiver;
PDEVICE_OBJECT g_control;

WCHAR kControlName[] = L"\\Device\\SimRemoteReceiver";
WCHAR kControlLink[] = L"\\DosDevices\\SimRemoteReceiver";

Role RoleOf(PDEVICE_OBJECT device) {
    return static_cast<Extension*>(device->DeviceExtension)->role;
}

// Ends the request, which must not be touched afterwards. The status is returned as well, so that
// a dispatch routine can hand back the same value it stored in the request.
NTSTATUS Complete(PIRP irp, NTSTATUS status, ULONG_PTR information = 0) {
    irp->IoStatus.Status = status;
    irp->IoStatus.Information = information;
    IoCompleteRequest(irp, IO_NO_INCREMENT);
    return status;
}

// A copy of a string in pool memory, which the PnP manager frees.
PWCHAR PoolString(const WCHAR* text, SIZE_T bytes) {
    auto* copy = static_cast<PWCHAR>(ExAllocatePool(PagedPool, bytes));
    if (copy)
        RtlCopyMemory(copy, text, bytes);
    return copy;
}

// --- Control device -----------------------------------------------------------

// Plugs the receiver in or out and has the system ask the bus again, or with
// no input only tells whether the bus lists it.
NTSTATUS Plug(PIRP irp) {
    const PIO_STACK_LOCATION stack = IoGetCurrentIrpStackLocation(irp);
    const ULONG inputSize = stack->Parameters.DeviceIoControl.InputBufferLength;
    // Sizes 1 to 3 are refused, while size 0 is a pure question and leaves the plugging as it is.
    if (inputSize != 0 && inputSize < sizeof(LONG))
        return Complete(irp, STATUS_BUFFER_TOO_SMALL);
    auto* buffer = static_cast<LONG*>(irp->AssociatedIrp.SystemBuffer);
    KIRQL irql;
    KeAcquireSpinLock(&g_receiver.lock, &irql);
    const PDEVICE_OBJECT bus = g_receiver.bus;
    if (inputSize != 0 && bus) {
        g_receiver.plugged = buffer[0] != 0;
        // This only queues the new bus query and may be called with the spin lock held. The child
        // is created or dropped later, in ReportChildren.
        IoInvalidateDeviceRelations(static_cast<BusExtension*>(bus->DeviceExtension)->pdo, BusRelations);
    }
    // Read before the system has acted on this call's change: plugging in an unlisted receiver can
    // still return 0 here. A caller that wants to see the effect asks again without input.
    const LONG listed = g_receiver.listed ? 1 : 0;
    KeReleaseSpinLock(&g_receiver.lock, irql);
    if (!bus)
        return Complete(irp, STATUS_DEVICE_NOT_READY);
    // A caller that gives no room for the answer still succeeds, with zero bytes returned.
    if (stack->Parameters.DeviceIoControl.OutputBufferLength < sizeof(LONG))
        return Complete(irp, STATUS_SUCCESS);
    buffer[0] = listed;
    return Complete(irp, STATUS_SUCCESS, sizeof(LONG));
}

// Sets the code and the type, or with no input only tells the answers given.
NTSTATUS SetCode(PIRP irp) {
    const PIO_STACK_LOCATION stack = IoGetCurrentIrpStackLocation(irp);
    const ULONG inputSize = stack->Parameters.DeviceIoControl.InputBufferLength;
    // Both values come together or not at all: 1 to 7 bytes are refused, 8 or more set the code
    // and the type.
    if (inputSize != 0 && inputSize < 2 * sizeof(LONG))
        return Complete(irp, STATUS_BUFFER_TOO_SMALL);
    // Buffered requests use one system buffer for input and output, so both input values must be
    // read before the answer is written over the first.
    const auto* in = static_cast<const LONG*>(irp->AssociatedIrp.SystemBuffer);
    KIRQL irql;
    KeAcquireSpinLock(&g_receiver.lock, &irql);
    if (inputSize != 0) {
        // Keeps the low byte only, so 0x112 is stored as 0x12. A code not yet fetched is
        // overwritten; there is no queue.
        g_receiver.code = static_cast<UCHAR>(in[0]);
        g_receiver.remoteType = in[1];
    }
    const LONG answers = g_receiver.answers;
    KeReleaseSpinLock(&g_receiver.lock, irql);
    if (stack->Parameters.DeviceIoControl.OutputBufferLength < sizeof(LONG))
        return Complete(irp, STATUS_SUCCESS);
    *static_cast<LONG*>(irp->AssociatedIrp.SystemBuffer) = answers;
    return Complete(irp, STATUS_SUCCESS, sizeof(LONG));
}

// Makes the named device and the link through which user-mode tests open it. On failure it leaves
// neither behind, which matters because the system does not call Unload when DriverEntry fails.
NTSTATUS CreateControlDevice(PDRIVER_OBJECT driver) {
    UNICODE_STRING name;
    RtlInitUnicodeString(&name, kControlName);
    NTSTATUS status =
        IoCreateDevice(driver, sizeof(Extension), &name, FILE_DEVICE_UNKNOWN, FILE_DEVICE_SECURE_OPEN, FALSE, &g_control);
    if (!NT_SUCCESS(status))
        return status;
    static_cast<Extension*>(g_control->DeviceExtension)->role = Role::kControl;
    UNICODE_STRING link;
    RtlInitUnicodeString(&link, kControlLink);
    status = IoCreateSymbolicLink(&link, &name);
    if (!NT_SUCCESS(status)) {
        IoDeleteDevice(g_control);
        g_control = nullptr;
        return status;
    }
    // Until this flag is cleared the I/O manager refuses opens of the device.
    g_control->Flags &= ~DO_DEVICE_INITIALIZING;
    return STATUS_SUCCESS;
}

// --- The receiver (child) -----------------------------------------------------

// Field by field: the kit's comparison calls memcmp, which the kernel lacks.
bool SameGuid(const GUID& a, const GUID& b) {
    if (a.Data1 != b.Data1 || a.Data2 != b.Data2 || a.Data3 != b.Data3)
        return false;
    for (int i = 0; i < 8; ++i) {
        if (a.Data4[i] != b.Data4[i])
            return false;
    }
    return true;
}

// Hands out the code once and the remote type, and counts the answer.
NTSTATUS AnswerKeySource(PIRP irp, const PIO_STACK_LOCATION stack) {
    const auto& query = stack->Parameters.QueryInterface;
    // Another interface is not an error of this driver. The request goes back with the status it
    // came with, as PnP expects from the bottom of a stack for requests it does not handle.
    if (!query.InterfaceType || !SameGuid(*query.InterfaceType, REMOTE_KEY_SOURCE_INTERFACE))
        return Complete(irp, irp->IoStatus.Status, irp->IoStatus.Information);
    if (!query.Interface || query.Size < kKeySourceAnswerSize)
        return Complete(irp, STATUS_INVALID_PARAMETER);
    // The buffer is declared as an interface structure, but this protocol uses it as plain bytes,
    // without the usual size and version header.
    auto* answer = reinterpret_cast<UCHAR*>(query.Interface);
    KIRQL irql;
    KeAcquireSpinLock(&g_receiver.lock, &irql);
    const UCHAR code = g_receiver.code;
    const LONG remoteType = g_receiver.remoteType;
    // Taking and clearing the code under one lock hold gives each key press to a single query. The
    // next one gets kNoCode until a test sets a new code, while the remote type stays.
    g_receiver.code = kNoCode;
    g_receiver.plugged = true;
    ++g_receiver.answers;
    KeReleaseSpinLock(&g_receiver.lock, irql);
    RtlZeroMemory(answer, query.Size);
    // With code 0x12 and type 3 the first eight bytes are 12 00 00 00 03 00 00 00. The zeroing has
    // to come first, or it would wipe both values.
    answer[0] = code;
    RtlCopyMemory(answer + 4, &remoteType, sizeof(remoteType));
    return Complete(irp, STATUS_SUCCESS);
}

// Each string goes back as a pool pointer in the request's Information field, and the PnP manager
// owns it from then on. This is why the constants are copied and not returned directly.
NTSTATUS AnswerId(PIRP irp, BUS_QUERY_ID_TYPE type) {
    PWCHAR id = nullptr;
    switch (type) {
    case BusQueryDeviceID:
        // The device id is a single string, so only the first part of the multi-string is copied:
        // 19 characters and one terminator, 40 bytes. The hardware ids below take all 42 bytes,
        // with the second terminator that ends the list.
        id = PoolString(kChildHardwareIds, sizeof(L"QVRemote\\IrReceiver"));
        break;
    case BusQueryHardwareIDs:
        id = PoolString(kChildHardwareIds, sizeof(kChildHardwareIds));
        break;
    case BusQueryCompatibleIDs:
        // None, but answered: an empty multi-string.
        id = PoolString(L"\0", sizeof(L"\0"));
        break;
    case BusQueryInstanceID:
        id = PoolString(kChildInstanceId, sizeof(kChildInstanceId));
        break;
    default:
        return Complete(irp, irp->IoStatus.Status, irp->IoStatus.Information);
    }
    if (!id)
        return Complete(irp, STATUS_INSUFFICIENT_RESOURCES);
    return Complete(irp, STATUS_SUCCESS, reinterpret_cast<ULONG_PTR>(id));
}

// Answers which device object stands at the bottom of this stack. The caller frees the list and
// releases the reference taken here, so leaving out the reference would unbalance the object's
// count.
NTSTATUS AnswerSelf(PDEVICE_OBJECT device, PIRP irp) {
    auto* relations = static_cast<PDEVICE_RELATIONS>(ExAllocatePool(PagedPool, sizeof(DEVICE_RELATIONS)));
    if (!relations)
        return Complete(irp, STATUS_INSUFFICIENT_RESOURCES);
    relations->Count = 1;
    relations->Objects[0] = device;
    ObReferenceObject(device);
    return Complete(irp, STATUS_SUCCESS, reinterpret_cast<ULONG_PTR>(relations));
}

// The receiver is the bottom of its stack, so each request is completed here and none is passed
// on.
NTSTATUS ReceiverPnp(PDEVICE_OBJECT device, PIRP irp) {
    auto* ext = static_cast<ReceiverExtension*>(device->DeviceExtension);
    const PIO_STACK_LOCATION stack = IoGetCurrentIrpStackLocation(irp);
    switch (stack->MinorFunction) {
    case IRP_MN_QUERY_INTERFACE:
        return AnswerKeySource(irp, stack);
    case IRP_MN_QUERY_ID:
        return AnswerId(irp, stack->Parameters.QueryId.IdType);
    case IRP_MN_QUERY_DEVICE_RELATIONS:
        if (stack->Parameters.QueryDeviceRelations.Type == TargetDeviceRelation)
            return AnswerSelf(device, irp);
        return Complete(irp, irp->IoStatus.Status, irp->IoStatus.Information);
    case IRP_MN_START_DEVICE:
        // A child that was removed but is still reported, as after disabling it, can be started
        // again. Without this reset a later DropReceiver would delete a device still in use.
        ext->removed = false;
        return Complete(irp, STATUS_SUCCESS);
    case IRP_MN_STOP_DEVICE:
    case IRP_MN_QUERY_STOP_DEVICE:
    case IRP_MN_CANCEL_STOP_DEVICE:
    case IRP_MN_QUERY_REMOVE_DEVICE:
    case IRP_MN_CANCEL_REMOVE_DEVICE:
    case IRP_MN_SURPRISE_REMOVAL:
    case IRP_MN_QUERY_CAPABILITIES:
        return Complete(irp, STATUS_SUCCESS);
    case IRP_MN_REMOVE_DEVICE:
        // Still on the bus: it stays until the bus stops reporting it.
        ext->removed = true;
        // If the bus has already dropped the child, no pointer to it is left there and this is the
        // last chance to delete it. Otherwise DropReceiver does so later.
        if (!ext->reported)
            IoDeleteDevice(device);
        return Complete(irp, STATUS_SUCCESS);
    default:
        return Complete(irp, irp->IoStatus.Status, irp->IoStatus.Information);
    }
}

// --- The bus ------------------------------------------------------------------

NTSTATUS SignalCompletion(PDEVICE_OBJECT, PIRP, PVOID event) {
    KeSetEvent(static_cast<PKEVENT>(event), IO_NO_INCREMENT, FALSE);
    // Stops the completion from going further up, so the request belongs to this driver again and
    // ForwardAndWait may read its status.
    return STATUS_MORE_PROCESSING_REQUIRED;
}

// Sends the request down and returns once the lower drivers are done with it. The caller must then
// complete it. The event may live on the stack because the function does not return before a
// pending request has signalled it.
NTSTATUS ForwardAndWait(BusExtension* bus, PIRP irp) {
    KEVENT done;
    KeInitializeEvent(&done, NotificationEvent, FALSE);
    IoCopyCurrentIrpStackLocationToNext(irp);
    IoSetCompletionRoutine(irp, SignalCompletion, &done, TRUE, TRUE, TRUE);
    if (IoCallDriver(bus->lower, irp) == STATUS_PENDING)
        KeWaitForSingleObject(&done, Executive, KernelMode, FALSE, nullptr);
    return irp->IoStatus.Status;
}

// For requests that need no work after the lower drivers. The stack location is given up and the
// lower driver completes the request, so the caller must not touch it afterwards.
NTSTATUS PassDown(BusExtension* bus, PIRP irp) {
    IoSkipCurrentIrpStackLocation(irp);
    return IoCallDriver(bus->lower, irp);
}

void SetListed(bool listed) {
    KIRQL irql;
    KeAcquireSpinLock(&g_receiver.lock, &irql);
    g_receiver.listed = listed;
    KeReleaseSpinLock(&g_receiver.lock, irql);
}

// Forgets the receiver; it goes when the system has removed it.
void DropReceiver(BusExtension* bus) {
    if (!bus->receiver)
        return;
    auto* child = static_cast<ReceiverExtension*>(bus->receiver->DeviceExtension);
    child->reported = false;
    // Already removed by the system, so no further remove request will come to delete it. If it is
    // not yet removed, clearing reported leaves the deletion to ReceiverPnp.
    if (child->removed)
        IoDeleteDevice(bus->receiver);
    bus->receiver = nullptr;
}

// The bus's children: the receiver while plugged in, made anew after each
// plugging.
NTSTATUS ReportChildren(PDEVICE_OBJECT device, BusExtension* bus, PIRP irp) {
    KIRQL irql;
    KeAcquireSpinLock(&g_receiver.lock, &irql);
    // Copied once so that both decisions below rest on the same value, and so that the lock is
    // free before the calls that may not run under it. Only the value at this moment counts: an
    // unplug and replug between two queries keeps the same child.
    const bool plugged = g_receiver.plugged;
    KeReleaseSpinLock(&g_receiver.lock, irql);
    if (!plugged)
        DropReceiver(bus);
    if (plugged && !bus->receiver) {
        PDEVICE_OBJECT child = nullptr;
        const NTSTATUS status = IoCreateDevice(device->DriverObject, sizeof(ReceiverExtension), nullptr,
                                               FILE_DEVICE_UNKNOWN, FILE_AUTOGENERATED_DEVICE_NAME, FALSE, &child);
        if (!NT_SUCCESS(status))
            return Complete(irp, status);
        auto* ext = static_cast<ReceiverExtension*>(child->DeviceExtension);
        RtlZeroMemory(ext, sizeof(*ext));
        ext->base.role = Role::kReceiver;
        child->Flags |= DO_POWER_PAGABLE;
        // The I/O manager clears this flag only for devices made in DriverEntry, so a child made
        // later has to do it itself.
        child->Flags &= ~DO_DEVICE_INITIALIZING;
        bus->receiver = child;
    }
    auto* relations = static_cast<PDEVICE_RELATIONS>(ExAllocatePool(PagedPool, sizeof(DEVICE_RELATIONS)));
    if (!relations)
        return Complete(irp, STATUS_INSUFFICIENT_RESOURCES);
    // While unplugged the bus answers with an empty list, not with a failure. The missing entry is
    // what tells PnP that the receiver is gone.
    relations->Count = 0;
    if (bus->receiver) {
        relations->Count = 1;
        relations->Objects[0] = bus->receiver;
        // PnP releases one reference for each object in the list, so each report needs its own,
        // even for a child reported before.
        ObReferenceObject(bus->receiver);
        static_cast<ReceiverExtension*>(bus->receiver->DeviceExtension)->reported = true;
    }
    SetListed(relations->Count != 0);
    irp->IoStatus.Status = STATUS_SUCCESS;
    irp->IoStatus.Information = reinterpret_cast<ULONG_PTR>(relations);
    // The answer is already in the request; the lower drivers see it on the way down and complete
    // it.
    return PassDown(bus, irp);
}

void SetStartedBus(PDEVICE_OBJECT device) {
    KIRQL irql;
    KeAcquireSpinLock(&g_receiver.lock, &irql);
    g_receiver.bus = device;
    KeReleaseSpinLock(&g_receiver.lock, irql);
}

NTSTATUS RemoveBus(PDEVICE_OBJECT device, BusExtension* bus, PIRP irp) {
    // Cleared first, so that a plug request finds no bus and gets STATUS_DEVICE_NOT_READY before
    // the extension goes away with the device.
    SetStartedBus(nullptr);
    SetListed(false);
    // A child that the system removed while it was still reported has only been marked, so it is
    // deleted here.
    DropReceiver(bus);
    irp->IoStatus.Status = STATUS_SUCCESS;
    const NTSTATUS status = PassDown(bus, irp);
    // Detaching waits until the request has gone down, because PassDown still needs the lower
    // device. The status was kept because the request is no longer ours.
    IoDetachDevice(bus->lower);
    IoDeleteDevice(device);
    return status;
}

NTSTATUS BusPnp(PDEVICE_OBJECT device, PIRP irp) {
    auto* bus = static_cast<BusExtension*>(device->DeviceExtension);
    const PIO_STACK_LOCATION stack = IoGetCurrentIrpStackLocation(irp);
    switch (stack->MinorFunction) {
    case IRP_MN_START_DEVICE: {
        // The lower drivers must have started before the bus counts as started, so this request is
        // waited for on its way back up.
        const NTSTATUS status = ForwardAndWait(bus, irp);
        Complete(irp, status);
        if (NT_SUCCESS(status)) {
            SetStartedBus(device);
            // Has the system ask for the children now, which leads to ReportChildren and the first
            // listing of the receiver.
            IoInvalidateDeviceRelations(bus->pdo, BusRelations);
        }
        return status;
    }
    case IRP_MN_QUERY_DEVICE_RELATIONS:
        if (stack->Parameters.QueryDeviceRelations.Type == BusRelations)
            return ReportChildren(device, bus, irp);
        return PassDown(bus, irp);
    case IRP_MN_REMOVE_DEVICE:
        return RemoveBus(device, bus, irp);
    case IRP_MN_QUERY_REMOVE_DEVICE:
    case IRP_MN_CANCEL_REMOVE_DEVICE:
    case IRP_MN_QUERY_STOP_DEVICE:
    case IRP_MN_CANCEL_STOP_DEVICE:
    case IRP_MN_STOP_DEVICE:
    case IRP_MN_SURPRISE_REMOVAL:
        // A function driver sets success before passing these on; the requests in the default case
        // go down with their status unchanged.
        irp->IoStatus.Status = STATUS_SUCCESS;
        return PassDown(bus, irp);
    default:
        return PassDown(bus, irp);
    }
}

// --- Dispatch -----------------------------------------------------------------

NTSTATUS DispatchPnp(PDEVICE_OBJECT device, PIRP irp) {
    switch (RoleOf(device)) {
    case Role::kBus:
        return BusPnp(device, irp);
    case Role::kReceiver:
        return ReceiverPnp(device, irp);
    case Role::kControl:
    default:
        return Complete(irp, STATUS_INVALID_DEVICE_REQUEST);
    }
}

NTSTATUS DispatchPower(PDEVICE_OBJECT device, PIRP irp) {
    // Older Windows versions send no further power request to a device until this is called, and
    // it has to happen before the stack location is skipped or the request completed.
    PoStartNextPowerIrp(irp);
    switch (RoleOf(device)) {
    case Role::kBus:
        IoSkipCurrentIrpStackLocation(irp);
        return PoCallDriver(static_cast<BusExtension*>(device->DeviceExtension)->lower, irp);
    case Role::kReceiver:
        return Complete(irp, STATUS_SUCCESS);
    case Role::kControl:
    default:
        return Complete(irp, STATUS_INVALID_DEVICE_REQUEST);
    }
}

NTSTATUS DispatchOpenClose(PDEVICE_OBJECT device, PIRP irp) {
    // Only the control device can be opened. Create, cleanup and close all come here, and none
    // keeps any state for a handle.
    return Complete(irp, RoleOf(device) == Role::kControl ? STATUS_SUCCESS : STATUS_INVALID_DEVICE_REQUEST);
}

NTSTATUS DispatchControl(PDEVICE_OBJECT device, PIRP irp) {
    if (RoleOf(device) != Role::kControl)
        return Complete(irp, STATUS_INVALID_DEVICE_REQUEST);
    switch (IoGetCurrentIrpStackLocation(irp)->Parameters.DeviceIoControl.IoControlCode) {
    case sim::remote::kSetCodeRequest:
        return SetCode(irp);
    case sim::remote::kPlugRequest:
        return Plug(irp);
    default:
        return Complete(irp, STATUS_INVALID_DEVICE_REQUEST);
    }
}

// Called by PnP for the root-enumerated device. It only builds the bus device and attaches it; the
// receiver is not made until the bus has started and is asked for its children.
NTSTATUS AddDevice(PDRIVER_OBJECT driver, PDEVICE_OBJECT pdo) {
    PDEVICE_OBJECT fdo = nullptr;
    const NTSTATUS status =
        IoCreateDevice(driver, sizeof(BusExtension), nullptr, FILE_DEVICE_BUS_EXTENDER, FILE_DEVICE_SECURE_OPEN, FALSE, &fdo);
    if (!NT_SUCCESS(status))
        return status;
    auto* bus = static_cast<BusExtension*>(fdo->DeviceExtension);
    RtlZeroMemory(bus, sizeof(*bus));
    bus->base.role = Role::kBus;
    bus->pdo = pdo;
    bus->lower = IoAttachDeviceToDeviceStack(fdo, pdo);
    // Nothing to attach to: the new device is deleted again, since a failed AddDevice gets no
    // remove request to clean up after it.
    if (!bus->lower) {
        IoDeleteDevice(fdo);
        return STATUS_NO_SUCH_DEVICE;
    }
    fdo->Flags |= DO_POWER_PAGABLE;
    fdo->Flags &= ~DO_DEVICE_INITIALIZING;
    return STATUS_SUCCESS;
}

// Takes away what CreateControlDevice made, the link first so that the name does not lead to a
// deleted device. The bus and receiver objects are deleted on their own removal paths.
void Unload(PDRIVER_OBJECT) {
    UNICODE_STRING link;
    RtlInitUnicodeString(&link, kControlLink);
    IoDeleteSymbolicLink(&link);
    IoDeleteDevice(g_control);
}

}  // namespace

extern "C" NTSTATUS DriverEntry(PDRIVER_OBJECT driver, PUNICODE_STRING) {
    KeInitializeSpinLock(&g_receiver.lock);
    g_receiver.code = kNoCode;
    // The receiver counts as plugged in from the start, so the first bus query lists it without
    // any control request.
    g_receiver.plugged = true;
    driver->DriverExtension->AddDevice = AddDevice;
    driver->DriverUnload = Unload;
    driver->MajorFunction[IRP_MJ_CREATE] = DispatchOpenClose;
    driver->MajorFunction[IRP_MJ_CLEANUP] = DispatchOpenClose;
    driver->MajorFunction[IRP_MJ_CLOSE] = DispatchOpenClose;
    driver->MajorFunction[IRP_MJ_DEVICE_CONTROL] = DispatchControl;
    driver->MajorFunction[IRP_MJ_PNP] = DispatchPnp;
    driver->MajorFunction[IRP_MJ_POWER] = DispatchPower;
    // Comes last, when the state and the dispatch table are ready for requests. Its failure fails
    // the driver's load.
    return CreateControlDevice(driver);
}
