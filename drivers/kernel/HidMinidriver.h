// What a HID minidriver needs of the HID class driver and that the MinGW kit
// does not declare: the registration record, the class's device extension
// and the internal requests the class sends its minidrivers.
#pragma once

#include "drivers/kernel/Wdm.h"

// Requests of the class to the minidriver (IRP_MJ_INTERNAL_DEVICE_CONTROL).
// Their buffers are the class's own: Irp->UserBuffer and the output length
// of the stack location, except the indexed string's, which comes as an MDL.
constexpr ULONG HidInternalRequest(ULONG function) {
    return CTL_CODE(FILE_DEVICE_KEYBOARD, function, METHOD_NEITHER, FILE_ANY_ACCESS);
}
constexpr ULONG IOCTL_HID_GET_DEVICE_DESCRIPTOR = HidInternalRequest(0);
constexpr ULONG IOCTL_HID_GET_REPORT_DESCRIPTOR = HidInternalRequest(1);
constexpr ULONG IOCTL_HID_READ_REPORT = HidInternalRequest(2);
constexpr ULONG IOCTL_HID_GET_DEVICE_ATTRIBUTES = HidInternalRequest(9);
constexpr ULONG IOCTL_HID_GET_INDEXED_STRING =
    CTL_CODE(FILE_DEVICE_KEYBOARD, 120, METHOD_OUT_DIRECT, FILE_ANY_ACCESS);

constexpr ULONG HID_REVISION = 1;

struct HID_MINIDRIVER_REGISTRATION {
    ULONG Revision;
    PDRIVER_OBJECT DriverObject;
    PUNICODE_STRING RegistryPath;
    ULONG DeviceExtensionSize;  // of the minidriver's own extension
    BOOLEAN DevicesArePolled;
    UCHAR Reserved[3];
};

// The extension of the device objects the class creates for a minidriver;
// the minidriver's own extension is MiniDeviceExtension.
struct HID_DEVICE_EXTENSION {
    PDEVICE_OBJECT PhysicalDeviceObject;
    PDEVICE_OBJECT NextDeviceObject;
    PVOID MiniDeviceExtension;
};

extern "C" DECLSPEC_IMPORT NTSTATUS NTAPI HidRegisterMinidriver(HID_MINIDRIVER_REGISTRATION* registration);
