// The remote's HID minidriver: a thin kernel shell over the plain core. A
// poll thread asks the lower driver for the last remote code once reads are
// pending, a timer turns the code into reports through the key table of the
// remote type, and the reports wait in a FIFO for the HID class's reads.

#include <new>

#include "drivers/kernel/HidMinidriver.h"
#include "drivers/remote/HidDescriptors.h"
#include "drivers/remote/RemoteKeyState.h"
#include "drivers/remote/RemoteRequests.h"
#include "drivers/remote/ReportFifo.h"
#include "drivers/remote/UserKeyTable.h"
#include "lumarq/RemoteKeySource.h"

namespace {

constexpr LONGLONG kMillisecond = -10000;  // relative time in 100 ns units
constexpr LONG kKeyTimerPeriodMs = 200;
constexpr LONGLONG kIdlePollMs = 1000;
constexpr LONGLONG kPollPeriodMs = 500;

enum PollState : LONG { kPollIdle = 0, kPolling = 2, kPollStop = 4 };

// The code the lower driver reported last; one for all devices.
remote::RemoteCodeSlot g_currentCode;

struct RemoteDevice {
    PDEVICE_OBJECT self;
    PDEVICE_OBJECT pdo;
    PDEVICE_OBJECT lower;

    volatile LONG outstanding;
    KEVENT noneOutstanding;
    bool removed;
    bool gone;  // surprise-removed or removed: reads are refused
    bool started;

    // Guards the read queue, the FIFO and the key map (the timer's DPC
    // reads them).
    KSPIN_LOCK lock;
    LIST_ENTRY reads;
    remote::ReportFifo fifo;
    remote::RemoteKeyMap keys;
    int32_t reportSelector;

    HANDLE pollThread;
    volatile LONG pollState;
    KEVENT pollWake;
    KTIMER keyTimer;
    KDPC keyDpc;
};

RemoteDevice* DeviceOf(PDEVICE_OBJECT device) {
    auto* hid = static_cast<HID_DEVICE_EXTENSION*>(device->DeviceExtension);
    return static_cast<RemoteDevice*>(hid->MiniDeviceExtension);
}

LARGE_INTEGER Relative(LONGLONG milliseconds) {
    LARGE_INTEGER time;
    time.QuadPart = milliseconds * kMillisecond;
    return time;
}

// Requests count as outstanding until completed; removal waits for none.
void BeginRequest(RemoteDevice* dev) {
    InterlockedIncrement(&dev->outstanding);
}

void EndRequest(RemoteDevice* dev) {
    if (InterlockedDecrement(&dev->outstanding) == 0)
        KeSetEvent(&dev->noneOutstanding, IO_NO_INCREMENT, FALSE);
}

NTSTATUS Complete(PIRP irp, NTSTATUS status, ULONG_PTR information = 0) {
    irp->IoStatus.Status = status;
    irp->IoStatus.Information = information;
    IoCompleteRequest(irp, IO_NO_INCREMENT);
    return status;
}

// Completes a counted request and ends it; the device may go right after.
NTSTATUS EndAfter(RemoteDevice* dev, PIRP irp, NTSTATUS status, ULONG_PTR information = 0) {
    Complete(irp, status, information);
    EndRequest(dev);
    return status;
}

NTSTATUS PassDown(RemoteDevice* dev, PIRP irp) {
    IoSkipCurrentIrpStackLocation(irp);
    return IoCallDriver(dev->lower, irp);
}

NTSTATUS SignalCompletion(PDEVICE_OBJECT, PIRP, PVOID event) {
    KeSetEvent(static_cast<PKEVENT>(event), IO_NO_INCREMENT, FALSE);
    return STATUS_MORE_PROCESSING_REQUIRED;
}

// Sends the request down and waits until the lower device has completed it;
// the request is then ours again.
NTSTATUS ForwardAndWait(RemoteDevice* dev, PIRP irp) {
    KEVENT done;
    KeInitializeEvent(&done, NotificationEvent, FALSE);
    IoCopyCurrentIrpStackLocationToNext(irp);
    IoSetCompletionRoutine(irp, SignalCompletion, &done, TRUE, TRUE, TRUE);
    if (IoCallDriver(dev->lower, irp) == STATUS_PENDING)
        KeWaitForSingleObject(&done, Executive, KernelMode, FALSE, nullptr);
    return irp->IoStatus.Status;
}

// --- DriverData values ------------------------------------------------------

class DriverDataKey {
public:
    // Opens (or, for writing, creates) the DriverData key of the device.
    DriverDataKey(PDEVICE_OBJECT pdo, bool write) {
        HANDLE driverKey = nullptr;
        if (!NT_SUCCESS(IoOpenDeviceRegistryKey(pdo, PLUGPLAY_REGKEY_DRIVER, write ? KEY_ALL_ACCESS : KEY_READ,
                                                &driverKey)))
            return;
        UNICODE_STRING name;
        RtlInitUnicodeString(&name, L"DriverData");
        OBJECT_ATTRIBUTES attributes;
        InitializeObjectAttributes(&attributes, &name, OBJ_CASE_INSENSITIVE | OBJ_KERNEL_HANDLE, driverKey, nullptr);
        if (write)
            ZwCreateKey(&m_key, KEY_ALL_ACCESS, &attributes, 0, nullptr, REG_OPTION_NON_VOLATILE, nullptr);
        else
            ZwOpenKey(&m_key, KEY_READ, &attributes);
        ZwClose(driverKey);
    }
    ~DriverDataKey() {
        if (m_key)
            ZwClose(m_key);
    }
    DriverDataKey(const DriverDataKey&) = delete;
    DriverDataKey& operator=(const DriverDataKey&) = delete;

    // A value of at most four bytes (little-endian); false when missing,
    // longer or unreadable.
    bool ReadDword(PCWSTR valueName, uint32_t* value) const {
        if (!m_key)
            return false;
        UNICODE_STRING name;
        RtlInitUnicodeString(&name, valueName);
        union {
            KEY_VALUE_PARTIAL_INFORMATION info;
            UCHAR bytes[sizeof(KEY_VALUE_PARTIAL_INFORMATION) + sizeof(ULONG)];
        } buffer;
        ULONG length = 0;
        if (!NT_SUCCESS(ZwQueryValueKey(m_key, &name, KeyValuePartialInformation, &buffer, sizeof(buffer), &length)) ||
            buffer.info.DataLength > sizeof(ULONG))
            return false;
        uint32_t read = 0;
        for (ULONG i = 0; i < buffer.info.DataLength; ++i)
            read |= uint32_t{buffer.info.Data[i]} << (8 * i);
        *value = read;
        return true;
    }

    NTSTATUS WriteDword(PCWSTR valueName, uint32_t value) const {
        if (!m_key)
            return STATUS_OBJECT_NAME_NOT_FOUND;
        UNICODE_STRING name;
        RtlInitUnicodeString(&name, valueName);
        ULONG data = value;
        return ZwSetValueKey(m_key, &name, 0, REG_DWORD, &data, sizeof(data));
    }

private:
    HANDLE m_key = nullptr;
};

void ReadUserKeyValues(RemoteDevice* dev, remote::UserKeyValues* values) {
    const DriverDataKey key(dev->pdo, false);
    for (uint32_t code = 0; code < remote::kUserKeyCount; ++code) {
        char16_t name16[remote::kUserKeyNameSize];
        remote::UserKeyValueName(code, name16);
        WCHAR name[remote::kUserKeyNameSize];
        for (uint32_t i = 0; i < remote::kUserKeyNameSize; ++i)
            name[i] = static_cast<WCHAR>(name16[i]);
        values->value[code] = 0;
        values->present[code] = key.ReadDword(name, &values->value[code]);
    }
}

// Chooses the key table of the remote type; the user's type reads its
// values first (the registry is read outside the spin lock).
void SelectRemoteType(RemoteDevice* dev, int32_t remoteType) {
    remote::UserKeyValues values;
    const bool user = remote::RemoteKeyMap::NeedsUserValues(remoteType);
    if (user)
        ReadUserKeyValues(dev, &values);
    KIRQL irql;
    KeAcquireSpinLock(&dev->lock, &irql);
    dev->keys.Select(remoteType, user ? &values : nullptr);
    KeReleaseSpinLock(&dev->lock, irql);
}

int32_t CurrentRemoteType(RemoteDevice* dev) {
    KIRQL irql;
    KeAcquireSpinLock(&dev->lock, &irql);
    const int32_t type = dev->keys.RemoteType();
    KeReleaseSpinLock(&dev->lock, irql);
    return type;
}

// --- Reads ------------------------------------------------------------------

void CompleteRead(RemoteDevice* dev, PIRP irp, const remote::RemoteReport& report) {
    RtlCopyMemory(irp->UserBuffer, report.bytes, report.length);
    EndAfter(dev, irp, STATUS_SUCCESS, report.length);
}

// Takes the first queued read that is not being cancelled; null when none.
// Called under the device lock.
PIRP DequeueRead(RemoteDevice* dev) {
    while (!IsListEmpty(&dev->reads)) {
        PLIST_ENTRY entry = RemoveHeadList(&dev->reads);
        PIRP irp = CONTAINING_RECORD(entry, IRP, Tail.Overlay.ListEntry);
        if (IoSetCancelRoutine(irp, nullptr))
            return irp;
        // Its cancel routine is about to run and will find it off the list.
        InitializeListHead(&irp->Tail.Overlay.ListEntry);
    }
    return nullptr;
}

// Hands waiting reports to queued reads, one at a time, completing each
// outside the lock.
void DeliverReports(RemoteDevice* dev) {
    for (;;) {
        KIRQL irql;
        KeAcquireSpinLock(&dev->lock, &irql);
        PIRP irp = dev->fifo.Count() ? DequeueRead(dev) : nullptr;
        remote::RemoteReport report;
        if (irp)
            dev->fifo.Pop(&report);
        KeReleaseSpinLock(&dev->lock, irql);
        if (!irp)
            return;
        CompleteRead(dev, irp, report);
    }
}

void CancelRead(PDEVICE_OBJECT device, PIRP irp) {
    IoReleaseCancelSpinLock(irp->CancelIrql);
    RemoteDevice* dev = DeviceOf(device);
    KIRQL irql;
    KeAcquireSpinLock(&dev->lock, &irql);
    RemoveEntryList(&irp->Tail.Overlay.ListEntry);
    KeReleaseSpinLock(&dev->lock, irql);
    EndAfter(dev, irp, STATUS_CANCELLED);
}

// A read takes a waiting report at once, else waits in the queue.
NTSTATUS QueueRead(RemoteDevice* dev, PIRP irp) {
    KIRQL irql;
    KeAcquireSpinLock(&dev->lock, &irql);
    if (dev->gone) {
        KeReleaseSpinLock(&dev->lock, irql);
        return EndAfter(dev, irp, STATUS_DELETE_PENDING);
    }
    remote::RemoteReport report;
    if (dev->fifo.Pop(&report)) {
        KeReleaseSpinLock(&dev->lock, irql);
        CompleteRead(dev, irp, report);
        return STATUS_SUCCESS;
    }
    IoSetCancelRoutine(irp, CancelRead);
    if (irp->Cancel && IoSetCancelRoutine(irp, nullptr)) {
        KeReleaseSpinLock(&dev->lock, irql);
        return EndAfter(dev, irp, STATUS_CANCELLED);
    }
    IoMarkIrpPending(irp);
    InsertTailList(&dev->reads, &irp->Tail.Overlay.ListEntry);
    KeReleaseSpinLock(&dev->lock, irql);
    return STATUS_PENDING;
}

void CompleteQueuedReads(RemoteDevice* dev, NTSTATUS status) {
    for (;;) {
        KIRQL irql;
        KeAcquireSpinLock(&dev->lock, &irql);
        PIRP irp = DequeueRead(dev);
        KeReleaseSpinLock(&dev->lock, irql);
        if (!irp)
            return;
        EndAfter(dev, irp, status);
    }
}

// --- Key timer and poll thread ------------------------------------------------

void KeyTimerDpc(PKDPC, PVOID context, PVOID, PVOID) {
    auto* dev = static_cast<RemoteDevice*>(context);
    KeAcquireSpinLockAtDpcLevel(&dev->lock);
    remote::DeliverCurrentKey(dev->keys.Table(), g_currentCode, dev->fifo);
    KeReleaseSpinLockFromDpcLevel(&dev->lock);
    DeliverReports(dev);
}

// Asks the lower driver for the last remote code and the remote type.
NTSTATUS QueryKeySource(RemoteDevice* dev) {
    PIRP irp = IoAllocateIrp(static_cast<CCHAR>(dev->self->StackSize + 1), FALSE);
    if (!irp)
        return STATUS_INSUFFICIENT_RESOURCES;
    // Eight-byte aligned and larger than the 28 bytes announced.
    ULONGLONG answer[4] = {};
    KEVENT done;
    KeInitializeEvent(&done, NotificationEvent, FALSE);
    irp->IoStatus.Status = STATUS_NOT_SUPPORTED;
    PIO_STACK_LOCATION next = IoGetNextIrpStackLocation(irp);
    next->MajorFunction = IRP_MJ_PNP;
    next->MinorFunction = IRP_MN_QUERY_INTERFACE;
    next->Parameters.QueryInterface.InterfaceType = &REMOTE_KEY_SOURCE_INTERFACE;
    next->Parameters.QueryInterface.Size = remote::kKeySourceAnswerSize;
    next->Parameters.QueryInterface.Version = 1;
    next->Parameters.QueryInterface.Interface = reinterpret_cast<PINTERFACE>(answer);
    next->Parameters.QueryInterface.InterfaceSpecificData = nullptr;
    IoSetCompletionRoutine(irp, SignalCompletion, &done, TRUE, TRUE, TRUE);
    if (IoCallDriver(dev->lower, irp) == STATUS_PENDING)
        KeWaitForSingleObject(&done, Executive, KernelMode, FALSE, nullptr);
    const NTSTATUS status = irp->IoStatus.Status;
    IoFreeIrp(irp);
    if (!NT_SUCCESS(status))
        return status;

    remote::KeySourceAnswer parsed;
    remote::ParseKeySourceAnswer(reinterpret_cast<const uint8_t*>(answer), remote::kKeySourceAnswerSize, &parsed);
    g_currentCode.Store(parsed.code);
    SelectRemoteType(dev, parsed.remoteType);
    return STATUS_SUCCESS;
}

void PollThread(PVOID context) {
    auto* dev = static_cast<RemoteDevice*>(context);
    for (;;) {
        const LONG state = InterlockedCompareExchange(&dev->pollState, 0, 0);
        if (state == kPollStop)
            break;
        LONGLONG waitMs = kIdlePollMs;
        if (state == kPolling) {
            // A lower driver that cannot answer at all is not asked again
            // until the device starts anew.
            if (QueryKeySource(dev) == STATUS_UNSUCCESSFUL)
                break;
            waitMs = kPollPeriodMs;
        }
        LARGE_INTEGER timeout = Relative(waitMs);
        KeWaitForSingleObject(&dev->pollWake, Executive, KernelMode, FALSE, &timeout);
    }
    PsTerminateSystemThread(STATUS_SUCCESS);
}

void StopPollThread(RemoteDevice* dev) {
    InterlockedExchange(&dev->pollState, kPollStop);
    KeSetEvent(&dev->pollWake, IO_NO_INCREMENT, FALSE);
}

// The first read starts polling; a thread asked to stop stays stopped.
void StartPollingOnRead(RemoteDevice* dev) {
    if (InterlockedCompareExchange(&dev->pollState, kPolling, kPollIdle) == kPollIdle)
        KeSetEvent(&dev->pollWake, IO_NO_INCREMENT, FALSE);
}

// Stops the key timer and the poll thread and waits until both have ended.
void StopPolling(RemoteDevice* dev) {
    KeCancelTimer(&dev->keyTimer);
    KeFlushQueuedDpcs();
    if (!dev->pollThread)
        return;
    StopPollThread(dev);
    PVOID thread = nullptr;
    if (NT_SUCCESS(ObReferenceObjectByHandle(dev->pollThread, SYNCHRONIZE, nullptr, KernelMode, &thread, nullptr))) {
        KeWaitForSingleObject(thread, Executive, KernelMode, FALSE, nullptr);
        ObDereferenceObject(thread);
    }
    ZwClose(dev->pollThread);
    dev->pollThread = nullptr;
}

// After the lower driver started: report selector, key table, poll thread
// (idle until the first read) and the key timer.
NTSTATUS StartDevice(RemoteDevice* dev) {
    StopPolling(dev);
    uint32_t selector = 1;
    DriverDataKey(dev->pdo, false).ReadDword(L"RC_Report", &selector);
    dev->reportSelector = static_cast<int32_t>(selector);
    SelectRemoteType(dev, CurrentRemoteType(dev));

    dev->pollState = kPollIdle;
    KeClearEvent(&dev->pollWake);
    OBJECT_ATTRIBUTES attributes;
    InitializeObjectAttributes(&attributes, nullptr, OBJ_KERNEL_HANDLE, nullptr, nullptr);
    const NTSTATUS status =
        PsCreateSystemThread(&dev->pollThread, THREAD_ALL_ACCESS, &attributes, nullptr, nullptr, PollThread, dev);
    if (!NT_SUCCESS(status)) {
        dev->pollThread = nullptr;
        return status;
    }
    LARGE_INTEGER due = Relative(kKeyTimerPeriodMs);
    KeSetTimerEx(&dev->keyTimer, due, kKeyTimerPeriodMs, &dev->keyDpc);
    return STATUS_SUCCESS;
}

// --- Dispatch ---------------------------------------------------------------

NTSTATUS DispatchCreateClose(PDEVICE_OBJECT, PIRP irp) {
    return Complete(irp, STATUS_SUCCESS);
}

// The device is gone: polling stops, and the reads it holds complete and new
// ones are refused, so the class driver's reads end before its removal.
void EndReads(RemoteDevice* dev) {
    StopPolling(dev);
    KIRQL irql;
    KeAcquireSpinLock(&dev->lock, &irql);
    dev->gone = true;
    KeReleaseSpinLock(&dev->lock, irql);
    CompleteQueuedReads(dev, STATUS_NO_SUCH_DEVICE);
}

NTSTATUS RemoveDevice(RemoteDevice* dev, PIRP irp) {
    EndReads(dev);
    dev->removed = true;
    irp->IoStatus.Status = STATUS_SUCCESS;
    const NTSTATUS status = PassDown(dev, irp);
    EndRequest(dev);  // the count's start value
    KeWaitForSingleObject(&dev->noneOutstanding, Executive, KernelMode, FALSE, nullptr);
    return status;
}

NTSTATUS DispatchPnp(PDEVICE_OBJECT device, PIRP irp) {
    RemoteDevice* dev = DeviceOf(device);
    if (dev->removed)
        return Complete(irp, STATUS_DELETE_PENDING);
    switch (IoGetCurrentIrpStackLocation(irp)->MinorFunction) {
    case IRP_MN_START_DEVICE: {
        NTSTATUS status = ForwardAndWait(dev, irp);
        if (NT_SUCCESS(status))
            status = StartDevice(dev);
        dev->started = NT_SUCCESS(status);
        return Complete(irp, status);
    }
    case IRP_MN_STOP_DEVICE:
        dev->started = false;
        irp->IoStatus.Status = STATUS_SUCCESS;
        return PassDown(dev, irp);
    case IRP_MN_SURPRISE_REMOVAL:
        EndReads(dev);
        irp->IoStatus.Status = STATUS_SUCCESS;
        return PassDown(dev, irp);
    case IRP_MN_REMOVE_DEVICE:
        return RemoveDevice(dev, irp);
    default:
        return PassDown(dev, irp);
    }
}

NTSTATUS DispatchPower(PDEVICE_OBJECT device, PIRP irp) {
    RemoteDevice* dev = DeviceOf(device);
    PoStartNextPowerIrp(irp);
    if (dev->removed)
        return Complete(irp, STATUS_DELETE_PENDING);
    IoSkipCurrentIrpStackLocation(irp);
    return PoCallDriver(dev->lower, irp);
}

// The remote type request comes as an indexed-string request; its buffer is
// described by the request's MDL.
NTSTATUS RemoteTypeRequest(RemoteDevice* dev, PIRP irp, ULONG outputSize, ULONG_PTR* information) {
    uint8_t* buffer = nullptr;
    if (irp->MdlAddress)
        buffer = static_cast<uint8_t*>(MmGetSystemAddressForMdlSafe(irp->MdlAddress, NormalPagePriority));
    if (!buffer)
        return STATUS_INVALID_USER_BUFFER;
    const ULONG mapped = MmGetMdlByteCount(irp->MdlAddress);
    const ULONG size = outputSize < mapped ? outputSize : mapped;
    int32_t newType = 0;
    switch (remote::HandleRemoteTypeRequest(buffer, size, CurrentRemoteType(dev), &newType)) {
    case remote::RemoteTypeCommand::kAnswered:
        *information = 2;
        return STATUS_SUCCESS;
    case remote::RemoteTypeCommand::kSet:
        SelectRemoteType(dev, newType);
        DriverDataKey(dev->pdo, true).WriteDword(L"RC_Configuration", static_cast<uint32_t>(newType));
        return STATUS_SUCCESS;
    case remote::RemoteTypeCommand::kFailed:
    default:
        return STATUS_INVALID_PARAMETER;
    }
}

NTSTATUS DispatchInternalControl(PDEVICE_OBJECT device, PIRP irp) {
    RemoteDevice* dev = DeviceOf(device);
    // Counted before the check, so that removal cannot pass its wait while
    // this request still runs.
    BeginRequest(dev);
    if (dev->removed)
        return EndAfter(dev, irp, STATUS_DELETE_PENDING);
    const PIO_STACK_LOCATION stack = IoGetCurrentIrpStackLocation(irp);
    const ULONG outputSize = stack->Parameters.DeviceIoControl.OutputBufferLength;
    auto* out = static_cast<uint8_t*>(irp->UserBuffer);
    NTSTATUS status = STATUS_SUCCESS;
    ULONG_PTR information = 0;
    switch (stack->Parameters.DeviceIoControl.IoControlCode) {
    case IOCTL_HID_GET_DEVICE_DESCRIPTOR:
        information = remote::CopyLimited(remote::HidDescriptor(dev->reportSelector), out, outputSize);
        break;
    case IOCTL_HID_GET_REPORT_DESCRIPTOR:
        information = remote::CopyLimited(remote::ReportDescriptor(dev->reportSelector), out, outputSize);
        break;
    case IOCTL_HID_READ_REPORT:
        switch (remote::CheckReadReport(outputSize, dev->started)) {
        case remote::ReadReportCheck::kBufferTooSmall:
            status = STATUS_BUFFER_TOO_SMALL;
            break;
        case remote::ReadReportCheck::kNotReady:
            status = STATUS_DEVICE_NOT_READY;
            break;
        case remote::ReadReportCheck::kAccepted:
            StartPollingOnRead(dev);
            return QueueRead(dev, irp);  // completes or queues; ends the request when completed
        }
        break;
    case IOCTL_HID_GET_DEVICE_ATTRIBUTES:
        if (remote::WriteDeviceAttributes(out, outputSize))
            information = remote::kDeviceAttributesSize;
        else
            status = STATUS_BUFFER_TOO_SMALL;
        break;
    case IOCTL_HID_GET_INDEXED_STRING:
        status = RemoteTypeRequest(dev, irp, outputSize, &information);
        break;
    default:
        status = STATUS_NOT_SUPPORTED;
        break;
    }
    return EndAfter(dev, irp, status, information);
}

NTSTATUS AddDevice(PDRIVER_OBJECT, PDEVICE_OBJECT fdo) {
    auto* hid = static_cast<HID_DEVICE_EXTENSION*>(fdo->DeviceExtension);
    RemoteDevice* dev = new (hid->MiniDeviceExtension) RemoteDevice();
    dev->self = fdo;
    dev->pdo = hid->PhysicalDeviceObject;
    dev->lower = hid->NextDeviceObject;
    dev->outstanding = 1;
    KeInitializeEvent(&dev->noneOutstanding, NotificationEvent, FALSE);
    KeInitializeSpinLock(&dev->lock);
    InitializeListHead(&dev->reads);
    dev->reportSelector = 1;
    KeInitializeEvent(&dev->pollWake, SynchronizationEvent, FALSE);
    KeInitializeTimer(&dev->keyTimer);
    KeInitializeDpc(&dev->keyDpc, KeyTimerDpc, dev);
    fdo->Flags &= ~DO_DEVICE_INITIALIZING;
    return STATUS_SUCCESS;
}

void Unload(PDRIVER_OBJECT) {}

}  // namespace

extern "C" NTSTATUS DriverEntry(PDRIVER_OBJECT driver, PUNICODE_STRING registryPath) {
    driver->MajorFunction[IRP_MJ_CREATE] = DispatchCreateClose;
    driver->MajorFunction[IRP_MJ_CLOSE] = DispatchCreateClose;
    driver->MajorFunction[IRP_MJ_INTERNAL_DEVICE_CONTROL] = DispatchInternalControl;
    driver->MajorFunction[IRP_MJ_PNP] = DispatchPnp;
    driver->MajorFunction[IRP_MJ_POWER] = DispatchPower;
    driver->DriverExtension->AddDevice = AddDevice;
    driver->DriverUnload = Unload;

    HID_MINIDRIVER_REGISTRATION registration = {};
    registration.Revision = HID_REVISION;
    registration.DriverObject = driver;
    registration.RegistryPath = registryPath;
    registration.DeviceExtensionSize = sizeof(RemoteDevice);
    registration.DevicesArePolled = FALSE;
    return HidRegisterMinidriver(&registration);
}
