// What the harness's parts share among themselves. Every unit of the
// harness defines the kernel functions, so none of them imports them.
#pragma once

#include <mutex>
#include <string>

#include "drivers/kernel/harness/KernelHarness.h"

namespace kharness::detail {

// Guards the harness's records (pool, devices, keys, interfaces, KS
// objects); never held while driver code runs.
std::recursive_mutex& StateLock();

// Per-IRP facts the IRP itself has no field for.
struct IrpTrailer {
    ULONG magic;
    bool is32bit;
};
IrpTrailer* TrailerOf(PIRP irp);

// Objects whose life the object manager counts (file and thread objects):
// one reference at registration, destroyed when the last one goes.
void RegisterObject(PVOID object, void (*destroy)(PVOID));

// Kernel handles: a key or a thread.
enum class HandleKind { Key, Thread };
HANDLE NewHandle(HandleKind kind, PVOID target);
// The target, or null when the handle is not open or of another kind.
PVOID HandleTarget(HANDLE handle, HandleKind kind);
// Closes the handle; for a thread handle, releases the reference it held.
bool CloseHandleEntry(HANDLE handle);
// Counts a handle the driver asked for by object attributes (none given
// for a thread) that lack OBJ_KERNEL_HANDLE.
void NoteHandleAttributes(const OBJECT_ATTRIBUTES* attributes);

// Sends a harness-made IRP down and waits for its completion; the IRP's
// stack location for the device is filled by the caller.
Reply SendAndWait(PDEVICE_OBJECT device, PIRP irp);
PIRP AllocateRequest(PDEVICE_OBJECT device, Origin origin);
PFILE_OBJECT NewFileObject(PDEVICE_OBJECT device);
void DeleteFileObject(PFILE_OBJECT file);

// The kernel-mode default for every major function a driver leaves empty.
NTSTATUS InvalidDeviceRequest(PDEVICE_OBJECT device, PIRP irp);
NTSTATUS CompleteWith(PIRP irp, NTSTATUS status, ULONG_PTR information = 0);

// Hands out a key handle for the pdo's driver key (relative path).
HANDLE OpenDriverKey(PDEVICE_OBJECT pdo);
bool IsBusDevice(PDEVICE_OBJECT device);

// Whether a user buffer of a request passes the probes: below the user
// address limit and committed memory (writable when write).
bool UserRangeValid(const void* address, SIZE_T size, bool write);

// Parts of Reset.
void ResetPool();
void ResetSync();
void ResetIo();
void ResetKs();

// What KS's create dispatch reads from a create request of the harness.
struct CreateRequest {
    PKSFILTERFACTORY factory;  // a filter of this factory
    PKSFILTER filter;          // or a pin of this filter
    ULONG pinId;
};

// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}"
std::wstring GuidText(const GUID& guid);

// The Pool tag of the kernel's own string allocations.
constexpr ULONG kStringTag = 0x72745355;  // "UStr"

}  // namespace kharness::detail
