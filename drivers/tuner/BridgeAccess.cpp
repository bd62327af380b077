/*
 * Sends query-interface IRPs to the bridge's device objects and turns the function tables they
 * fill into I2C and GPIO calls. QueryBridge carries all the requests; the two ports call it once
 * in Query and then work through the stored entries, so Query has to succeed before their other
 * methods are used. ReceiverComponent uses the same request as a message channel: it walks the
 * receiver interfaces, keeps the device whose identity answer matches its own, and sends that
 * device notice codes.
 */
#include "drivers/tuner/BridgeAccess.h"

#include "drivers/kernel/KsBda.h"

namespace brastune {

namespace {

constexpr USHORT kI2cInterfaceSize = 64;
constexpr USHORT kGpioInterfaceSize = 24;
constexpr USHORT kNoticeSize = 8;
constexpr ULONG kAllLines = 0xFFFFFFFF;
constexpr size_t kShortestLink = 8;

NTSTATUS SignalCompletion(PDEVICE_OBJECT, PIRP, PVOID event) {
    KeSetEvent(static_cast<PKEVENT>(event), IO_NO_INCREMENT, FALSE);
    // Stops completion here, so the IRP stays with QueryBridge, which still has to read its status
    // and free it.
    return STATUS_MORE_PROCESSING_REQUIRED;
}

size_t LengthOf(PCWSTR text) {
    size_t length = 0;
    while (text[length] != 0)
        ++length;
    return length;
}

bool Contains(PCWSTR text, PCWSTR part) {
    for (; *text != 0; ++text) {
        size_t i = 0;
        while (part[i] != 0 && text[i] == part[i])
            ++i;
        if (part[i] == 0)
            return true;
    }
    return false;
}

}  // namespace

NTSTATUS QueryBridge(PDEVICE_OBJECT target, const GUID& type, USHORT size, void* buffer) {
    PIRP irp = IoAllocateIrp(target->StackSize, FALSE);
    if (irp == nullptr)
        return STATUS_INSUFFICIENT_RESOURCES;
    KEVENT done;
    KeInitializeEvent(&done, NotificationEvent, FALSE);
    // A driver that does not know the interface passes the IRP on with its status untouched, so
    // this preset is what comes back as the failure.
    irp->IoStatus.Status = STATUS_NOT_SUPPORTED;
    PIO_STACK_LOCATION stack = IoGetNextIrpStackLocation(irp);
    stack->MajorFunction = IRP_MJ_PNP;
    stack->MinorFunction = IRP_MN_QUERY_INTERFACE;
    stack->Parameters.QueryInterface.InterfaceType = &type;
    stack->Parameters.QueryInterface.Size = size;
    stack->Parameters.QueryInterface.Version = kBridgeInterfaceVersion;
    stack->Parameters.QueryInterface.Interface = static_cast<PINTERFACE>(buffer);
    stack->Parameters.QueryInterface.InterfaceSpecificData = nullptr;
    IoSetCompletionRoutine(irp, SignalCompletion, &done, TRUE, TRUE, TRUE);
    // The wait has no timeout because the event on this stack and the caller's buffer must outlive
    // the IRP. On any other return the completion routine has already run.
    if (IoCallDriver(target, irp) == STATUS_PENDING)
        KeWaitForSingleObject(&done, Executive, KernelMode, FALSE, nullptr);
    const NTSTATUS status = irp->IoStatus.Status;
    IoFreeIrp(irp);
    return status;
}

bool AskIdentity(PDEVICE_OBJECT target, ULONG* identity) {
    BRIDGE_NOTICE notice = {BRIDGE_NOTICE_IDENTITY, 0};
    if (!NT_SUCCESS(QueryBridge(target, GUID_BRIDGE_NOTICE_INTERFACE, kNoticeSize, &notice)))
        return false;
    *identity = notice.Answer;
    return true;
}

// --- I2C ----------------------------------------------------------------------

bool BridgeI2cPort::Query(PDEVICE_OBJECT pdo) {
    RtlZeroMemory(&m_interface, sizeof(m_interface));
    // Present by its entries; the IRP status is not looked at.
    QueryBridge(pdo, GUID_BRIDGE_I2C_INTERFACE, kI2cInterfaceSize, &m_interface);
    return m_interface.Open != nullptr && m_interface.Close != nullptr && m_interface.Access != nullptr;
}

uint32_t BridgeI2cPort::Call(PBRIDGE_I2C_ENTRY entry, tuner::I2cControl* control) {
    // The core's control and the bridge's record are separate structures: all six fields go in,
    // but only cookie, data and status come back. The return value is the entry's own answer, so a
    // caller that cares about the status has to test it as well.
    BRIDGE_I2C_CONTROL record = {control->command, control->cookie, control->data,
                                 control->flags,   control->status, control->clockRate};
    const NTSTATUS answer = entry(m_interface.DeviceArgument, &record);
    control->cookie = record.Cookie;
    control->data = record.Data;
    control->status = record.Status;
    return static_cast<uint32_t>(answer);
}

uint32_t BridgeI2cPort::Open(tuner::I2cControl* control) { return Call(m_interface.Open, control); }
uint32_t BridgeI2cPort::Close(tuner::I2cControl* control) { return Call(m_interface.Close, control); }
uint32_t BridgeI2cPort::Access(tuner::I2cControl* control) { return Call(m_interface.Access, control); }

// --- GPIO ---------------------------------------------------------------------

bool BridgeGpioPort::Query(PDEVICE_OBJECT pdo) {
    m_pdo = pdo;
    RtlZeroMemory(&m_interface, sizeof(m_interface));
    QueryBridge(pdo, GUID_BRIDGE_GPIO_INTERFACE, kGpioInterfaceSize, &m_interface);
    return m_interface.OpenClose != nullptr && m_interface.Access != nullptr;
}

bool BridgeGpioPort::Run(ULONG command, ULONG mask, ULONG* value) {
    BRIDGE_GPIO_CONTROL control;
    RtlZeroMemory(&control, sizeof(control));
    if (m_interface.OpenClose(m_pdo, m_interface.Header, 1, &control) != 0 || control.Status != 0)
        return false;
    // The cookie from the open ties the access and the close to it. The record is cleared before
    // both calls, so no field of the previous call carries over.
    const ULONG cookie = control.Cookie;
    RtlZeroMemory(&control, sizeof(control));
    control.Command = command;
    control.Cookie = cookie;
    control.Mask = &mask;
    control.Value = value;
    const bool done = m_interface.Access(m_pdo, m_interface.Header, &control) == 0;
    RtlZeroMemory(&control, sizeof(control));
    control.Cookie = cookie;
    // Closed even when the access failed; the access alone decides the result.
    m_interface.OpenClose(m_pdo, m_interface.Header, 0, &control);
    return done;
}

bool BridgeGpioPort::Read(uint32_t* lines) {
    // Stays 0 when the open fails, so the caller's lines are written in either case.
    ULONG value = 0;
    const bool done = Run(BRIDGE_GPIO_READ, kAllLines, &value);
    *lines = value;
    return done;
}

bool BridgeGpioPort::Write(uint32_t value, uint32_t mask) {
    ULONG v = value;
    return Run(BRIDGE_GPIO_WRITE, mask, &v);
}

bool BridgeGpioPort::EnableOutput(uint32_t value, uint32_t mask) {
    ULONG v = value;
    return Run(BRIDGE_GPIO_OUTPUT_ENABLE, mask, &v);
}

// --- Receiver component ---------------------------------------------------------

ReceiverComponent::~ReceiverComponent() {
    if (m_file != nullptr)
        ObDereferenceObject(m_file);
}

bool ReceiverComponent::FindComponent() {
    if (m_file != nullptr)
        return true;
    PWSTR links = nullptr;
    if (!NT_SUCCESS(IoGetDeviceInterfaces(&KSCATEGORY_BDA_RECEIVER_COMPONENT, nullptr, 0, &links)) ||
        links == nullptr)
        return false;
    // The list is a run of null-terminated links ended by an empty one; the 1 added steps over a
    // link's terminator. The walk ends at the first match.
    for (PWSTR link = links; *link != 0 && m_file == nullptr; link += LengthOf(link) + 1) {
        if (LengthOf(link) >= kShortestLink && Contains(link, L"VEN_14F1"))
            TryLink(link);
    }
    ExFreePool(links);
    return m_file != nullptr;
}

bool ReceiverComponent::TryLink(PWSTR link) {
    UNICODE_STRING name;
    RtlInitUnicodeString(&name, link);
    PFILE_OBJECT file = nullptr;
    PDEVICE_OBJECT device = nullptr;
    if (!NT_SUCCESS(IoGetDeviceObjectPointer(&name, FILE_ALL_ACCESS, &file, &device)))
        return false;
    ULONG identity = 0;
    if (AskIdentity(device, &identity) && identity == m_identity) {
        // The reference on the file object keeps the device object alive, so m_device is only
        // borrowed and the destructor releases m_file alone. A device that does not match gives
        // its reference back at once.
        m_file = file;
        m_device = device;
        return true;
    }
    ObDereferenceObject(file);
    return false;
}

void ReceiverComponent::Notify(uint32_t code) {
    // Nothing is sent until FindComponent has kept a device; the outcome of the query is dropped.
    if (m_device == nullptr)
        return;
    BRIDGE_NOTICE notice = {code, 0};
    QueryBridge(m_device, GUID_BRIDGE_NOTICE_INTERFACE, kNoticeSize, &notice);
}

}  // namespace brastune
