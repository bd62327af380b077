// Stand-in for the package's driver devices as the setup library sees them:
// a root-enumerated device that, once started, offers interfaces of the four
// classes the library looks for, and accepts create and close.

// The kit's wdm.h defines these two for itself; in C++ its copies clash with
// the compiler intrinsics of the same names, so those are kept out.
#define __INTRINSIC_DEFINED_InterlockedBitTestAndSet
#define __INTRINSIC_DEFINED_InterlockedBitTestAndReset
#include <ddk/wdm.h>

#include "lumarq/SetupDeviceClasses.h"

namespace {

const GUID* const kInterfaceClasses[] = {
    &SETUP_CHECKED_CLASS_1, &SETUP_CHECKED_CLASS_2, &SETUP_REMOVED_CLASS_1, &SETUP_REMOVED_CLASS_2};
constexpr int kInterfaceCount = sizeof(kInterfaceClasses) / sizeof(kInterfaceClasses[0]);

// One per device object. The links array runs in step with kInterfaceClasses, so links[i] is the
// symbolic link name registered for class i. AddDevice fills it and IRP_MN_REMOVE_DEVICE frees it.
struct DeviceExtension {
    PDEVICE_OBJECT lower;
    UNICODE_STRING links[kInterfaceCount];
};

DeviceExtension* ExtensionOf(PDEVICE_OBJECT device) {
    return static_cast<DeviceExtension*>(device->DeviceExtension);
}

// Finishes a request here instead of passing it down. The status is returned from the argument
// because the IRP may no longer be touched once IoCompleteRequest has been called.
NTSTATUS Complete(PIRP irp, NTSTATUS status) {
    irp->IoStatus.Status = status;
    irp->IoStatus.Information = 0;
    IoCompleteRequest(irp, IO_NO_INCREMENT);
    return status;
}

void SetInterfaces(DeviceExtension* ext, BOOLEAN enable) {
    for (UNICODE_STRING& link : ext->links) {
        // An empty Buffer means the class was never registered. The test works because AddDevice
        // zeroes the extension first.
        if (link.Buffer)
            IoSetDeviceInterfaceState(&link, enable);
    }
}

// Create, cleanup and close: any open is accepted.
NTSTATUS DispatchOpenClose(PDEVICE_OBJECT, PIRP irp) {
    return Complete(irp, STATUS_SUCCESS);
}

// For requests this driver needs no result from: the stack location is skipped, so the lower
// device sees the same parameters and completes the IRP. The caller must not touch the IRP
// afterwards.
NTSTATUS PassDown(DeviceExtension* ext, PIRP irp) {
    IoSkipCurrentIrpStackLocation(irp);
    return IoCallDriver(ext->lower, irp);
}

NTSTATUS SignalCompletion(PDEVICE_OBJECT, PIRP, PVOID event) {
    KeSetEvent(static_cast<PKEVENT>(event), IO_NO_INCREMENT, FALSE);
    // Stops the completion here, so the IRP stays valid for ForwardAndWait and DispatchPnp must
    // complete it again through Complete.
    return STATUS_MORE_PROCESSING_REQUIRED;
}

// Sends the request down and waits until the lower device has completed it
// (Wine lacks IoForwardIrpSynchronously); the request is then ours again.
NTSTATUS ForwardAndWait(DeviceExtension* ext, PIRP irp) {
    // The event lives on this stack, which is why the wait below uses KernelMode: the stack then
    // cannot be paged out while the lower device may still signal it.
    KEVENT done;
    KeInitializeEvent(&done, NotificationEvent, FALSE);
    IoCopyCurrentIrpStackLocationToNext(irp);
    IoSetCompletionRoutine(irp, SignalCompletion, &done, TRUE, TRUE, TRUE);
    if (IoCallDriver(ext->lower, irp) == STATUS_PENDING)
        KeWaitForSingleObject(&done, Executive, KernelMode, FALSE, nullptr);
    return irp->IoStatus.Status;
}

NTSTATUS DispatchPnp(PDEVICE_OBJECT device, PIRP irp) {
    DeviceExtension* ext = ExtensionOf(device);
    switch (IoGetCurrentIrpStackLocation(irp)->MinorFunction) {
    case IRP_MN_START_DEVICE: {
        // The lower device must have started before this one does, so the interfaces are enabled
        // only after it has reported success. If it fails, they stay disabled and its status is
        // passed back.
        const NTSTATUS status = ForwardAndWait(ext, irp);
        if (NT_SUCCESS(status))
            SetInterfaces(ext, TRUE);
        return Complete(irp, status);
    }
    case IRP_MN_SURPRISE_REMOVAL:
        SetInterfaces(ext, FALSE);
        irp->IoStatus.Status = STATUS_SUCCESS;
        return PassDown(ext, irp);
    case IRP_MN_REMOVE_DEVICE: {
        SetInterfaces(ext, FALSE);
        irp->IoStatus.Status = STATUS_SUCCESS;
        // The status is kept because the IRP is gone after PassDown. The lower device is detached
        // only after the request has reached it, and ext->lower and the links are used before
        // IoDeleteDevice frees the extension that holds them.
        const NTSTATUS status = PassDown(ext, irp);
        for (UNICODE_STRING& link : ext->links)
            RtlFreeUnicodeString(&link);
        IoDetachDevice(ext->lower);
        IoDeleteDevice(device);
        return status;
    }
    case IRP_MN_QUERY_REMOVE_DEVICE:
    case IRP_MN_CANCEL_REMOVE_DEVICE:
    case IRP_MN_QUERY_STOP_DEVICE:
    case IRP_MN_CANCEL_STOP_DEVICE:
    case IRP_MN_STOP_DEVICE:
        irp->IoStatus.Status = STATUS_SUCCESS;
        return PassDown(ext, irp);
    // An unhandled request goes down with its IoStatus unchanged, so that a status set by another
    // driver is not overwritten.
    default:
        return PassDown(ext, irp);
    }
}

NTSTATUS DispatchPower(PDEVICE_OBJECT device, PIRP irp) {
    PoStartNextPowerIrp(irp);
    IoSkipCurrentIrpStackLocation(irp);
    return PoCallDriver(ExtensionOf(device)->lower, irp);
}

NTSTATUS AddDevice(PDRIVER_OBJECT driver, PDEVICE_OBJECT pdo) {
    PDEVICE_OBJECT fdo = nullptr;
    NTSTATUS status = IoCreateDevice(driver, sizeof(DeviceExtension), nullptr, FILE_DEVICE_UNKNOWN,
                                     FILE_DEVICE_SECURE_OPEN, FALSE, &fdo);
    if (!NT_SUCCESS(status))
        return status;
    DeviceExtension* ext = ExtensionOf(fdo);
    RtlZeroMemory(ext, sizeof(*ext));
    for (int i = 0; i < kInterfaceCount && NT_SUCCESS(status); ++i)
        status = IoRegisterDeviceInterface(pdo, kInterfaceClasses[i], nullptr, &ext->links[i]);
    // Attaching comes last, so the failure path below never has to detach: it frees the links
    // registered so far, where empty ones are harmless to RtlFreeUnicodeString, and deletes the
    // device.
    if (NT_SUCCESS(status)) {
        ext->lower = IoAttachDeviceToDeviceStack(fdo, pdo);
        if (!ext->lower)
            status = STATUS_NO_SUCH_DEVICE;
    }
    if (!NT_SUCCESS(status)) {
        for (UNICODE_STRING& link : ext->links)
            RtlFreeUnicodeString(&link);
        IoDeleteDevice(fdo);
        return status;
    }
    fdo->Flags |= DO_POWER_PAGABLE;
    // The I/O manager clears this flag only for devices created in DriverEntry. Left set here, it
    // would keep others from opening or attaching to the device.
    fdo->Flags &= ~DO_DEVICE_INITIALIZING;
    return STATUS_SUCCESS;
}

// Nothing is held per driver, since each device is torn down by its own remove request. The
// routine must still exist, because a driver without one cannot be unloaded.
void Unload(PDRIVER_OBJECT) {}

}  // namespace

extern "C" NTSTATUS DriverEntry(PDRIVER_OBJECT driver, PUNICODE_STRING) {
    driver->DriverExtension->AddDevice = AddDevice;
    driver->DriverUnload = Unload;
    driver->MajorFunction[IRP_MJ_CREATE] = DispatchOpenClose;
    driver->MajorFunction[IRP_MJ_CLEANUP] = DispatchOpenClose;
    driver->MajorFunction[IRP_MJ_CLOSE] = DispatchOpenClose;
    driver->MajorFunction[IRP_MJ_PNP] = DispatchPnp;
    driver->MajorFunction[IRP_MJ_POWER] = DispatchPower;
    return STATUS_SUCCESS;
}
