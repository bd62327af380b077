// What a test does as the plug-and-play manager, the power manager and a
// program: load the driver, walk its devices through their states, open
// filters and pins and send requests, each as an IRP.

#include <algorithm>
#include <cstring>

#include "drivers/kernel/harness/HarnessCalls.h"
#include "drivers/kernel/harness/HarnessInternal.h"

namespace kharness {
namespace {

constexpr USHORT kDriverObjectType = 4;
constexpr wchar_t kRegistryPath[] = L"\\Registry\\Machine\\System\\CurrentControlSet\\Services\\HarnessDriver";

// Requests enter at the top of the stack so that each attached device sees them first. A device
// with nothing attached is its own top.
PDEVICE_OBJECT TopOf(PDEVICE_OBJECT device) {
    while (device->AttachedDevice)
        device = device->AttachedDevice;
    return device;
}

Reply PnpRequest(PDEVICE_OBJECT fdo, UCHAR minor) {
    PDEVICE_OBJECT top = TopOf(fdo);
    PIRP irp = detail::AllocateRequest(top, kFromKernel);
    // Plug-and-play requests have to start with this status: a driver that does not handle one
    // passes it on unchanged, and the sender can tell.
    irp->IoStatus.Status = STATUS_NOT_SUPPORTED;
    PIO_STACK_LOCATION stack = IoGetNextIrpStackLocation(irp);
    stack->MajorFunction = IRP_MJ_PNP;
    stack->MinorFunction = minor;
    return detail::SendAndWait(top, irp);
}

// The driver side gets a pointer to the CreateRequest in OpenObject's frame, so nothing may keep
// it once the request is done.
Reply SendCreate(PDEVICE_OBJECT device, PFILE_OBJECT file, detail::CreateRequest* request) {
    PIRP irp = detail::AllocateRequest(device, kFrom64bitProgram);
    irp->AssociatedIrp.SystemBuffer = request;
    irp->Tail.Overlay.OriginalFileObject = file;
    PIO_STACK_LOCATION stack = IoGetNextIrpStackLocation(irp);
    stack->MajorFunction = IRP_MJ_CREATE;
    stack->FileObject = file;
    return detail::SendAndWait(device, irp);
}

// Makes the file object first, since the create request has to carry it. A pin names its filter as
// related; a filter has none. The opened pointer is written only on success.
NTSTATUS OpenObject(PDEVICE_OBJECT device, PFILE_OBJECT related, detail::CreateRequest request, PFILE_OBJECT* opened) {
    PFILE_OBJECT file = detail::NewFileObject(device);
    file->RelatedFileObject = related;
    const Reply reply = SendCreate(device, file, &request);
    if (!NT_SUCCESS(reply.status)) {
        // A file object whose create failed was not opened, so it is deleted without a close
        // request.
        detail::DeleteFileObject(file);
        return reply.status;
    }
    *opened = file;
    return reply.status;
}

}  // namespace

namespace detail {

// Built at its first use, so it does not depend on the order in which globals are set up. Being
// recursive, it lets a function that holds it call another that takes it.
std::recursive_mutex& StateLock() {
    static std::recursive_mutex lock;
    return lock;
}

}  // namespace detail

// Sync goes first because it waits for the system threads to end; after that none of them can
// still use the objects and pool blocks freed by the later steps. Do not call this with StateLock
// held, or a thread that needs the lock could not end.
void Reset() {
    detail::ResetSync();
    detail::ResetIo();
    detail::ResetKs();
    detail::ResetPool();
}

Driver::Driver(PDRIVER_INITIALIZE entry) {
    m_object = new DRIVER_OBJECT{};
    m_object->Type = kDriverObjectType;
    m_object->Size = sizeof(DRIVER_OBJECT);
    m_object->DriverExtension = new DRIVER_EXTENSION{};
    m_object->DriverExtension->DriverObject = m_object;
    // A major function the driver does not set then gets an answer instead of a call through null.
    for (auto& dispatch : m_object->MajorFunction)
        dispatch = detail::InvalidDeviceRequest;
    // This structure lives only until the constructor ends, so a driver that wants the path later
    // has to copy it.
    UNICODE_STRING path;
    RtlInitUnicodeString(&path, kRegistryPath);
    // A failed entry does not stop the construction; only the stored status tells of it.
    m_entryStatus = entry(m_object, &path);
}

Driver::~Driver() {
    // Devices still there go the way a removal takes them.
    while (m_object->DeviceObject && KsGetDeviceForDeviceObject(m_object->DeviceObject))
        Remove(m_object->DeviceObject);
    // Comes after the devices are gone and before the driver object is deleted, since the unload
    // routine still receives it.
    if (m_object->DriverUnload)
        m_object->DriverUnload(m_object);
    delete m_object->DriverExtension;
    delete m_object;
}

NTSTATUS Driver::AddDevice(PDEVICE_OBJECT pdo, PDEVICE_OBJECT* fdo) {
    if (!m_object->DriverExtension->AddDevice)
        return STATUS_NOT_SUPPORTED;
    const NTSTATUS status = m_object->DriverExtension->AddDevice(m_object, pdo);
    // Gives the device attached directly to the PDO, which need not be the top of the stack. On
    // failure the caller's pointer is left as it was.
    if (NT_SUCCESS(status) && fdo)
        *fdo = pdo->AttachedDevice;
    return status;
}

NTSTATUS Driver::Start(PDEVICE_OBJECT fdo) {
    return PnpRequest(fdo, IRP_MN_START_DEVICE).status;
}

NTSTATUS Driver::Stop(PDEVICE_OBJECT fdo) {
    return PnpRequest(fdo, IRP_MN_STOP_DEVICE).status;
}

// The stack is walked before the send and fdo is not touched after it, because a driver normally
// deletes its device object while it handles a removal.
NTSTATUS Driver::Remove(PDEVICE_OBJECT fdo) {
    return PnpRequest(fdo, IRP_MN_REMOVE_DEVICE).status;
}

// Sends a single set request for a device state, with no query before it and no system state. It
// starts as not supported for the same reason as in PnpRequest.
NTSTATUS Driver::SetPower(PDEVICE_OBJECT fdo, DEVICE_POWER_STATE state) {
    PDEVICE_OBJECT top = TopOf(fdo);
    PIRP irp = detail::AllocateRequest(top, kFromKernel);
    irp->IoStatus.Status = STATUS_NOT_SUPPORTED;
    PIO_STACK_LOCATION stack = IoGetNextIrpStackLocation(irp);
    stack->MajorFunction = IRP_MJ_POWER;
    stack->MinorFunction = IRP_MN_SET_POWER;
    stack->Parameters.Power.Type = DevicePowerState;
    stack->Parameters.Power.State.DeviceState = state;
    return detail::SendAndWait(top, irp).status;
}

// Both buffers travel as the raw addresses given, input in Type3InputBuffer and output in
// UserBuffer, whatever transfer method the code names. Nothing is copied here, so probing them is
// left to the driver, and both must stay valid until the request is done.
Reply DeviceControl(PFILE_OBJECT file, ULONG code, void* input, ULONG inputSize, void* output, ULONG outputSize,
                    Origin origin) {
    PDEVICE_OBJECT device = TopOf(file->DeviceObject);
    PIRP irp = detail::AllocateRequest(device, origin);
    irp->UserBuffer = output;
    irp->Tail.Overlay.OriginalFileObject = file;
    PIO_STACK_LOCATION stack = IoGetNextIrpStackLocation(irp);
    stack->MajorFunction = IRP_MJ_DEVICE_CONTROL;
    stack->FileObject = file;
    stack->Parameters.DeviceIoControl.IoControlCode = code;
    stack->Parameters.DeviceIoControl.InputBufferLength = inputSize;
    stack->Parameters.DeviceIoControl.OutputBufferLength = outputSize;
    stack->Parameters.DeviceIoControl.Type3InputBuffer = input;
    return detail::SendAndWait(device, irp);
}

Reply Property(PFILE_OBJECT file, const GUID& set, ULONG id, ULONG flags, void* data, ULONG dataSize,
               Origin origin) {
    KSPROPERTY property{};
    property.Set = set;
    property.Id = id;
    property.Flags = flags;
    return DeviceControl(file, IOCTL_KS_PROPERTY, &property, sizeof(property), data, dataSize, origin);
}

Reply NodeProperty(PFILE_OBJECT file, ULONG nodeId, const GUID& set, ULONG id, ULONG flags, void* data,
                   ULONG dataSize, Origin origin) {
    KSP_NODE property{};
    property.Property.Set = set;
    property.Property.Id = id;
    // The topology flag is added here, so callers pass only the get or set type.
    property.Property.Flags = flags | KSPROPERTY_TYPE_TOPOLOGY;
    property.NodeId = nodeId;
    return DeviceControl(file, IOCTL_KS_PROPERTY, &property, sizeof(property), data, dataSize, origin);
}

Reply Method(PFILE_OBJECT file, const GUID& set, ULONG id, ULONG flags, const void* extra, ULONG extraSize,
             void* data, ULONG dataSize, Origin origin) {
    // Eight-byte units keep the KSMETHOD aligned. With 5 extra bytes, 24 + 5 = 29 takes four
    // units, or 32 bytes, but the request below still gives its length as 29.
    std::vector<ULONGLONG> request((sizeof(KSMETHOD) + extraSize + 7) / 8);
    auto* method = reinterpret_cast<KSMETHOD*>(request.data());
    method->Set = set;
    method->Id = id;
    method->Flags = flags;
    if (extraSize)
        std::memcpy(method + 1, extra, extraSize);
    return DeviceControl(file, IOCTL_KS_METHOD, method, static_cast<ULONG>(sizeof(KSMETHOD) + extraSize), data,
                         dataSize, origin);
}

NTSTATUS OpenFilter(PDEVICE_OBJECT fdo, PKSFILTERFACTORY factory, PFILE_OBJECT* filter) {
    return OpenObject(TopOf(fdo), nullptr, {factory, nullptr, 0}, filter);
}

// Goes to the device the filter was opened on, so the filter has to be open still.
NTSTATUS OpenPin(PFILE_OBJECT filter, ULONG pinId, PFILE_OBJECT* pin) {
    return OpenObject(filter->DeviceObject, filter, {nullptr, FilterOf(filter), pinId}, pin);
}

NTSTATUS Close(PFILE_OBJECT file) {
    PDEVICE_OBJECT device = file->DeviceObject;
    PIRP irp = detail::AllocateRequest(device, kFrom64bitProgram);
    irp->Tail.Overlay.OriginalFileObject = file;
    PIO_STACK_LOCATION stack = IoGetNextIrpStackLocation(irp);
    stack->MajorFunction = IRP_MJ_CLOSE;
    stack->FileObject = file;
    const Reply reply = detail::SendAndWait(device, irp);
    // After a successful close the pointer is dead; after a failed one the file object remains and
    // the caller still owns it.
    if (NT_SUCCESS(reply.status))
        detail::DeleteFileObject(file);
    return reply.status;
}

// Sends just the state asked for and adds no steps in between.
NTSTATUS SetPinState(PFILE_OBJECT pin, KSSTATE state) {
    static constexpr GUID kConnection = {STATIC_KSPROPSETID_Connection};
    return Property(pin, kConnection, KSPROPERTY_CONNECTION_STATE, KSPROPERTY_TYPE_SET, &state, sizeof(state)).status;
}

Reply DataIntersection(PFILE_OBJECT filter, ULONG pinId, const KSDATARANGE* range, void* data, ULONG dataSize) {
    static constexpr GUID kPinSet = {STATIC_KSPROPSETID_Pin};
    // The range is sent whole even when its FormatSize says less, so that
    // its formats can be compared.
    const ULONG rangeBytes = std::max<ULONG>(range->FormatSize, sizeof(KSDATARANGE));
    // The list size counts its own 8-byte header and the padding. A range of 100 bytes is padded
    // to 104, which makes 112.
    const ULONG listSize = sizeof(KSMULTIPLE_ITEM) + ((rangeBytes + 7) & ~ULONG(7));
    // The vector starts zeroed, so the padding after the range is zero. With the 32 bytes of
    // KSP_PIN, a list of 112 makes 144 bytes, or 18 units.
    std::vector<ULONGLONG> request((sizeof(KSP_PIN) + listSize + 7) / 8);
    auto* pin = reinterpret_cast<PKSP_PIN>(request.data());
    pin->Property.Set = kPinSet;
    pin->Property.Id = KSPROPERTY_PIN_DATAINTERSECTION;
    pin->Property.Flags = KSPROPERTY_TYPE_GET;
    pin->PinId = pinId;
    auto* list = reinterpret_cast<PKSMULTIPLE_ITEM>(pin + 1);
    list->Size = listSize;
    list->Count = 1;
    // The range must really hold FormatSize bytes, as that many are read from it.
    std::memcpy(list + 1, range, rangeBytes);
    return DeviceControl(filter, IOCTL_KS_PROPERTY, pin, static_cast<ULONG>(sizeof(KSP_PIN) + listSize), data,
                         dataSize);
}

}  // namespace kharness

namespace kharness::calls {

// Plain types in the signature let code without the kernel headers, such as KsPropertySetClient,
// send requests.
CallReply DeviceControl(void* fileObject, uint32_t code, void* input, uint32_t inputSize, void* output,
                        uint32_t outputSize, bool from32bitProgram) {
    // The name is qualified because a bare DeviceControl would find this function itself.
    const Reply reply = kharness::DeviceControl(static_cast<PFILE_OBJECT>(fileObject), code, input, inputSize,
                                                output, outputSize,
                                                from32bitProgram ? kFrom32bitProgram : kFrom64bitProgram);
    return {reply.status, reply.information};
}

}  // namespace kharness::calls
