/*
 * Runs a small kernel streaming driver with one filter, two pins and two nodes, whose handlers
 * give answers that tests can predict. TestDriverEntry registers the device with KS and then puts
 * DeviceControl in front of the KS handler. Private records are answered there, while other
 * requests go on to KS, which finds a handler through the automation tables. Adding the device
 * allocates its context, starting it creates the filter factory, and opening a filter ties it to
 * the BDA template. What happened on the way is kept in one global record that tests read through
 * Seen and clear with Reset.
 */
#include "drivers/kernel/harness/tests/TestDriver.h"

#include <cstring>

#include "lumarq/DriverRequest.h"

namespace testdriver {
namespace {

// Shared by all devices and pins of the driver, so counts add up across them until Reset.
Record g_seen;
// Null until TestDriverEntry has run. DeviceControl calls it without a check, so it must be set
// before that handler is installed.
PDRIVER_DISPATCH g_ksDeviceControl = nullptr;

struct DeviceContext {
    ULONG magic;
    // Indexed by node id, with one slot for each entry of kNodes. Another node needs another slot.
    ULONG nodeValues[2];
};

struct PinContext {
    KSSTATE state;
};

// Walks from the IRP to its filter and on to the device. The result is null when the IRP belongs
// to no filter.
DeviceContext* ContextOf(PIRP irp) {
    PKSFILTER filter = KsGetFilterFromIrp(irp);
    PKSDEVICE device = filter ? KsFilterGetDevice(filter) : nullptr;
    return device ? static_cast<DeviceContext*>(device->Context) : nullptr;
}

NTSTATUS GetNodeValue(PIRP irp, PKSIDENTIFIER request, PVOID data) {
    // Validation comes before the array access, so a request that BDA rejects never picks a slot
    // by its node id.
    const NTSTATUS status = BdaValidateNodeProperty(irp, reinterpret_cast<KSPROPERTY*>(request));
    if (!NT_SUCCESS(status))
        return status;
    *static_cast<ULONG*>(data) = ContextOf(irp)->nodeValues[KsGetNodeIdFromIrp(irp)];
    irp->IoStatus.Information = sizeof(ULONG);
    return STATUS_SUCCESS;
}

// The table entry asks for at least sizeof(ULONG) bytes of data, which is what makes the read
// through data valid.
NTSTATUS SetNodeValue(PIRP irp, PKSIDENTIFIER, PVOID data) {
    ContextOf(irp)->nodeValues[KsGetNodeIdFromIrp(irp)] = *static_cast<ULONG*>(data);
    return STATUS_SUCCESS;
}

// The eight bytes all differ, so a shortened copy is easy to spot: the low four bytes alone would
// read 0x55667788.
NTSTATUS GetNodeWide(PIRP irp, PKSIDENTIFIER, PVOID data) {
    *static_cast<ULONGLONG*>(data) = 0x1122334455667788ULL;
    irp->IoStatus.Information = sizeof(ULONGLONG);
    return STATUS_SUCCESS;
}

NTSTATUS GetPinId(PIRP irp, PKSIDENTIFIER, PVOID data) {
    *static_cast<ULONG*>(data) = KsGetPinFromIrp(irp)->Id;
    irp->IoStatus.Information = sizeof(ULONG);
    return STATUS_SUCCESS;
}

// The table entry demands only a KSPROPERTY, which is shorter than KSP_NODE, so NodeId is read
// only after BdaValidateNodeProperty has succeeded.
NTSTATUS GetValidatedNode(PIRP irp, PKSIDENTIFIER request, PVOID data) {
    const NTSTATUS status = BdaValidateNodeProperty(irp, reinterpret_cast<KSPROPERTY*>(request));
    if (!NT_SUCCESS(status))
        return status;
    *static_cast<ULONG*>(data) = reinterpret_cast<KSP_NODE*>(request)->NodeId;
    irp->IoStatus.Information = sizeof(ULONG);
    return STATUS_SUCCESS;
}

// The table entry has a minimum data size of 0, so a request without a buffer can reach this
// handler. Information is set before the null check because both outcomes report four bytes.
NTSTATUS GetSizeAnswered(PIRP irp, PKSIDENTIFIER, PVOID data) {
    irp->IoStatus.Information = sizeof(ULONG);
    if (!data)
        return STATUS_MORE_ENTRIES;
    *static_cast<ULONG*>(data) = 0xA5A5A5A5;
    return STATUS_SUCCESS;
}

// The BDA change routines need only the IRP. This handler and the next two drop the other
// arguments to fit the signature the method table calls for.
NTSTATUS StartChanges(PIRP irp, PKSIDENTIFIER, PVOID) {
    return BdaStartChanges(irp);
}

NTSTATUS CheckChanges(PIRP irp, PKSIDENTIFIER, PVOID) {
    return BdaCheckChanges(irp);
}

NTSTATUS CommitChanges(PIRP irp, PKSIDENTIFIER, PVOID) {
    return BdaCommitChanges(irp);
}

NTSTATUS GetChangeState(PIRP irp, PKSIDENTIFIER, PVOID data) {
    // BDA fills a local first, so the caller's data and Information stay untouched on failure.
    BDA_CHANGE_STATE state;
    const NTSTATUS status = BdaGetChangeState(irp, &state);
    if (NT_SUCCESS(status)) {
        *static_cast<ULONG*>(data) = state;
        irp->IoStatus.Information = sizeof(ULONG);
    }
    return status;
}

// The cast relies on the table entry, which requires a request of at least
// sizeof(KSM_BDA_PIN_PAIR), not just a KSMETHOD.
NTSTATUS CreateTopology(PIRP irp, PKSIDENTIFIER request, PVOID data) {
    return BdaMethodCreateTopology(irp, reinterpret_cast<KSMETHOD*>(request), data);
}

// Both nodes share these items, so handlers tell them apart by the node id in the IRP. kNodeWide
// has no set handler and is read-only.
const KSPROPERTY_ITEM kNodeItems[] = {
    DEFINE_KSPROPERTY_ITEM(kNodeValue, GetNodeValue, sizeof(KSP_NODE), sizeof(ULONG), SetNodeValue, nullptr, 0,
                           nullptr, nullptr, 0),
    DEFINE_KSPROPERTY_ITEM(kNodeWide, GetNodeWide, sizeof(KSP_NODE), sizeof(ULONGLONG), nullptr, nullptr, 0, nullptr,
                           nullptr, 0),
};
const KSPROPERTY_SET kNodeSets[] = {DEFINE_KSPROPERTY_SET(&kTestSet, 2, kNodeItems, 0, nullptr)};
const KSAUTOMATION_TABLE kNodeTable = {DEFINE_KSAUTOMATION_PROPERTIES(kNodeSets), DEFINE_KSAUTOMATION_METHODS_NULL,
                                       DEFINE_KSAUTOMATION_EVENTS_NULL};

const KSPROPERTY_ITEM kPinItems[] = {
    DEFINE_KSPROPERTY_ITEM(kPinId, GetPinId, sizeof(KSPROPERTY), sizeof(ULONG), nullptr, nullptr, 0, nullptr,
                           nullptr, 0),
};
const KSPROPERTY_SET kPinSets[] = {DEFINE_KSPROPERTY_SET(&kTestSet, 1, kPinItems, 0, nullptr)};
const KSAUTOMATION_TABLE kPinTable = {DEFINE_KSAUTOMATION_PROPERTIES(kPinSets), DEFINE_KSAUTOMATION_METHODS_NULL,
                                      DEFINE_KSAUTOMATION_EVENTS_NULL};

const KSPROPERTY_ITEM kFilterItems[] = {
    DEFINE_KSPROPERTY_ITEM(kValidatedNode, GetValidatedNode, sizeof(KSPROPERTY), sizeof(ULONG), nullptr, nullptr, 0,
                           nullptr, nullptr, 0),
    DEFINE_KSPROPERTY_ITEM(kSizeAnswered, GetSizeAnswered, sizeof(KSPROPERTY), 0, nullptr, nullptr, 0, nullptr,
                           nullptr, 0),
};
const KSPROPERTY_SET kFilterSets[] = {DEFINE_KSPROPERTY_SET(&kTestSet, 2, kFilterItems, 0, nullptr)};
const KSMETHOD_ITEM kChangeSyncItems[] = {
    DEFINE_KSMETHOD_ITEM(KSMETHOD_BDA_START_CHANGES, KSMETHOD_TYPE_NONE, StartChanges, sizeof(KSMETHOD), 0, nullptr),
    DEFINE_KSMETHOD_ITEM(KSMETHOD_BDA_CHECK_CHANGES, KSMETHOD_TYPE_NONE, CheckChanges, sizeof(KSMETHOD), 0, nullptr),
    DEFINE_KSMETHOD_ITEM(KSMETHOD_BDA_COMMIT_CHANGES, KSMETHOD_TYPE_NONE, CommitChanges, sizeof(KSMETHOD), 0,
                         nullptr),
    DEFINE_KSMETHOD_ITEM(KSMETHOD_BDA_GET_CHANGE_STATE, KSMETHOD_TYPE_READ, GetChangeState, sizeof(KSMETHOD),
                         sizeof(ULONG), nullptr),
};
const KSMETHOD_ITEM kConfigurationItems[] = {
    DEFINE_KSMETHOD_ITEM(KSMETHOD_BDA_CREATE_TOPOLOGY, KSMETHOD_TYPE_WRITE, CreateTopology, sizeof(KSM_BDA_PIN_PAIR),
                         0, nullptr),
};
// The counts 4 and 1 are written by hand and must follow the lengths of the two item arrays.
const KSMETHOD_SET kFilterMethods[] = {
    DEFINE_KSMETHOD_SET(&KSMETHODSETID_BdaChangeSync, 4, kChangeSyncItems, 0, nullptr),
    DEFINE_KSMETHOD_SET(&KSMETHODSETID_BdaDeviceConfiguration, 1, kConfigurationItems, 0, nullptr),
};
const KSAUTOMATION_TABLE kFilterTable = {DEFINE_KSAUTOMATION_PROPERTIES(kFilterSets),
                                         DEFINE_KSAUTOMATION_METHODS(kFilterMethods), DEFINE_KSAUTOMATION_EVENTS_NULL};

// Each open pin owns one context, which ClosePin frees with the same tag. If allocation fails, the
// pin gets no context and the open fails.
NTSTATUS CreatePin(PKSPIN pin, PIRP) {
    auto* context = static_cast<PinContext*>(ExAllocatePoolWithTag(NonPagedPool, sizeof(PinContext), kContextTag));
    if (!context)
        return STATUS_INSUFFICIENT_RESOURCES;
    context->state = KSSTATE_STOP;
    pin->Context = context;
    return STATUS_SUCCESS;
}

NTSTATUS ClosePin(PKSPIN pin, PIRP) {
    ExFreePoolWithTag(pin->Context, kContextTag);
    return STATUS_SUCCESS;
}

NTSTATUS SetPinState(PKSPIN pin, KSSTATE to, KSSTATE from) {
    // Recorded before the refusal check, so a refused step counts too. With refuseStepTo at
    // KSSTATE_PAUSE, a step from ACQUIRE to PAUSE raises stateSteps and sets lastTo, but the pin
    // context stays at ACQUIRE.
    ++g_seen.stateSteps;
    g_seen.lastFrom = from;
    g_seen.lastTo = to;
    // KSSTATE_STOP stands for refusing nothing, so a step down to stop cannot be refused.
    if (g_seen.refuseStepTo != KSSTATE_STOP && to == g_seen.refuseStepTo)
        return STATUS_DEVICE_BUSY;
    static_cast<PinContext*>(pin->Context)->state = to;
    return STATUS_SUCCESS;
}

// Answers the first kRangeSize bytes of the caller's range, as the tuner's
// pins do.
NTSTATUS IntersectRange(PVOID, PIRP, PKSP_PIN, PKSDATARANGE callerRange, PKSDATARANGE, ULONG bufferSize, PVOID data,
                        PULONG dataSize) {
    // A short or zero-sized buffer is treated as a question about size and is answered before the
    // caller's range is looked at.
    if (bufferSize < kRangeSize) {
        *dataSize = kRangeSize;
        return STATUS_BUFFER_OVERFLOW;
    }
    // A shorter range would make the copy below read past its end.
    if (callerRange->FormatSize < kRangeSize)
        return STATUS_NO_MATCH;
    std::memcpy(data, callerRange, kRangeSize);
    // The caller's range may be longer than the part copied, so its FormatSize is replaced to
    // match the bytes returned.
    static_cast<PKSDATAFORMAT>(data)->FormatSize = kRangeSize;
    *dataSize = kRangeSize;
    return STATUS_SUCCESS;
}

KSDATARANGE g_antennaRange = {{sizeof(KSDATARANGE), 0, 0, 0, KSDATAFORMAT_TYPE_BDA_ANTENNA,
                               {STATICGUIDOF(KSDATAFORMAT_SUBTYPE_NONE)}, {STATICGUIDOF(KSDATAFORMAT_SPECIFIER_NONE)}}};
const PKSDATARANGE kRanges[] = {&g_antennaRange};

const KSPIN_DISPATCH kPinDispatch = {CreatePin, ClosePin, nullptr, nullptr, nullptr, SetPinState,
                                     nullptr,   nullptr,  nullptr, nullptr};

// Position in this array is the pin id used by kConnections and kPairings: 0 is the input, 1 the
// output. Only the input has an automation table. Each allows one instance, and only the input
// requires one.
const KSPIN_DESCRIPTOR_EX kPins[] = {
    {&kPinDispatch,
     &kPinTable,
     {0, nullptr, 0, nullptr, 1, kRanges, KSPIN_DATAFLOW_IN, KSPIN_COMMUNICATION_BOTH, nullptr, nullptr, {0}},
     KSPIN_FLAG_DO_NOT_USE_STANDARD_TRANSPORT,
     1,
     1,
     nullptr,
     IntersectRange},
    {&kPinDispatch,
     nullptr,
     {0, nullptr, 0, nullptr, 1, kRanges, KSPIN_DATAFLOW_OUT, KSPIN_COMMUNICATION_BOTH, nullptr, nullptr, {0}},
     KSPIN_FLAG_DO_NOT_USE_STANDARD_TRANSPORT,
     1,
     0,
     nullptr,
     IntersectRange},
};

const KSNODE_DESCRIPTOR kNodes[] = {
    DEFINE_NODE_DESCRIPTOR(&kNodeTable, &KSNODE_BDA_RF_TUNER, nullptr),
    DEFINE_NODE_DESCRIPTOR(&kNodeTable, &KSNODE_BDA_QPSK_DEMODULATOR, nullptr),
};

// Each entry reads from node, from pin, to node, to pin. The signal enters at filter pin 0, passes
// node 0 and then node 1, and leaves at filter pin 1.
const KSTOPOLOGY_CONNECTION kConnections[] = {
    {KSFILTER_NODE, 0, 0, 0},
    {0, 1, 1, 0},
    {1, 1, KSFILTER_NODE, 1},
};

// Declared early to break a circle: CreateFilter uses kTemplate, which points to kFilter, which
// points to kFilterDispatch, which needs CreateFilter.
NTSTATUS CreateFilter(PKSFILTER filter, PIRP);

const KSFILTER_DISPATCH kFilterDispatch = {CreateFilter, nullptr, nullptr, nullptr};

constexpr GUID kReference = {0x5C6E2D7A, 0x0B83, 0x4F04, {0xA1, 0x57, 0x33, 0x6C, 0x1E, 0x90, 0x24, 0xB8}};

const KSFILTER_DESCRIPTOR kFilter = {&kFilterDispatch,
                                     &kFilterTable,
                                     KSFILTER_DESCRIPTOR_VERSION,
                                     0,
                                     &kReference,
                                     DEFINE_KSFILTER_PIN_DESCRIPTORS(kPins),
                                     DEFINE_KSFILTER_CATEGORY(KSCATEGORY_BDA_NETWORK_TUNER),
                                     DEFINE_KSFILTER_NODE_DESCRIPTORS(kNodes),
                                     DEFINE_KSFILTER_CONNECTIONS(kConnections),
                                     nullptr};

// An index into kConnections: entry 1 is the link from node 0 to node 1, where the input pin's
// part of the topology meets the output pin's.
const ULONG kJoints[] = {1};
const BDA_PIN_PAIRING kPairings[] = {{0, 1, 1, 1, 1, 1, 1, kJoints}};
const BDA_FILTER_TEMPLATE kTemplate = {&kFilter, 1, kPairings};

NTSTATUS CreateFilter(PKSFILTER filter, PIRP) {
    return BdaInitFilter(filter, &kTemplate);
}

// Called by the object bag when it lets go of the device context. The plain item added in
// AddDevice has no callback and is not counted.
void FreeContext(PVOID context) {
    ++g_seen.contextsFreed;
    ExFreePoolWithTag(context, kContextTag);
}

NTSTATUS AddDevice(PKSDEVICE device) {
    auto* context =
        static_cast<DeviceContext*>(ExAllocatePoolWithTag(NonPagedPool, sizeof(DeviceContext), kContextTag));
    if (!context)
        return STATUS_INSUFFICIENT_RESOURCES;
    // Node values therefore read as 0 until a set request stores something.
    std::memset(context, 0, sizeof(*context));
    const NTSTATUS status = KsAddItemToObjectBag(device->Bag, context, FreeContext);
    if (!NT_SUCCESS(status)) {
        // The bag did not take the context, so it is still owned here. Freeing it directly leaves
        // contextsFreed unchanged.
        ExFreePoolWithTag(context, kContextTag);
        return status;
    }
    device->Context = context;
    // A plain pool item goes with the bag too.
    PVOID plain = ExAllocatePoolWithTag(NonPagedPool, 16, kContextTag);
    return plain ? KsAddItemToObjectBag(device->Bag, plain, nullptr) : STATUS_INSUFFICIENT_RESOURCES;
}

NTSTATUS StartDevice(PKSDEVICE device, PIRP, PCM_RESOURCE_LIST, PCM_RESOURCE_LIST) {
    PKSFILTERFACTORY factory = nullptr;
    const NTSTATUS status = BdaCreateFilterFactoryEx(device, &kFilter, &kTemplate, &factory);
    // The factory pointer is used only after creation succeeded; otherwise the creation status
    // fails the start.
    return NT_SUCCESS(status) ? BdaFilterFactoryUpdateCacheData(factory, nullptr) : status;
}

void SetPower(PKSDEVICE, PIRP, DEVICE_POWER_STATE to, DEVICE_POWER_STATE) {
    g_seen.lastPower = to;
}

// Entries go by position: add and start come first, and set power is the last but one.
const KSDEVICE_DISPATCH kDeviceDispatch = {AddDevice, StartDevice, nullptr, nullptr, nullptr, nullptr, nullptr,
                                           nullptr,   nullptr,     nullptr, nullptr, nullptr, SetPower, nullptr};
const KSDEVICE_DESCRIPTOR kDevice = {&kDeviceDispatch, 0, nullptr, 0};

// Private request records are answered here: each output byte is the input
// byte at the same place plus one, the count is the input size.
NTSTATUS DeviceControl(PDEVICE_OBJECT device, PIRP irp) {
    PIO_STACK_LOCATION stack = IoGetCurrentIrpStackLocation(irp);
    const ULONG length = stack->Parameters.DeviceIoControl.OutputBufferLength;
    // The exact length check comes before memcmp, so the buffer is known to be long enough to hold
    // a GUID when it is compared.
    const bool record = stack->Parameters.DeviceIoControl.IoControlCode == IOCTL_KS_PROPERTY && irp->UserBuffer &&
                        (length == sizeof(QVBDA_REQUEST32) || length == sizeof(QVBDA_REQUEST64)) &&
                        std::memcmp(irp->UserBuffer, &QVBDA_COMMAND_GUID, sizeof(GUID)) == 0;
    // KS then owns the IRP and its completion, so nothing here may touch it afterwards.
    if (!record)
        return g_ksDeviceControl(device, irp);
    // Both layouts end up in the wide form so that the rest is written once. A 32-bit address such
    // as 0x10000 keeps its value, with the upper half zero.
    QVBDA_REQUEST64 wide{};
    if (length == sizeof(QVBDA_REQUEST32)) {
        QVBDA_REQUEST32 narrow;
        std::memcpy(&narrow, irp->UserBuffer, sizeof(narrow));
        wide.code = narrow.code;
        wide.inBuffer = narrow.inBuffer;
        wide.inSize = narrow.inSize;
        wide.outBuffer = narrow.outBuffer;
        wide.outSize = narrow.outSize;
        wide.bytesReturned = narrow.bytesReturned;
    } else {
        std::memcpy(&wide, irp->UserBuffer, sizeof(wide));
    }
    g_seen.privateSeen = true;
    // Taken from the IRP rather than from the length, so a test can check that the caller's
    // process and the record layout agree.
    g_seen.privateFrom32bit = IoIs32bitProcess(irp);
    g_seen.privateLength = length;
    g_seen.privateIn = wide.inBuffer;
    g_seen.privateOut = wide.outBuffer;
    g_seen.privateCount = wide.bytesReturned;
    auto* in = reinterpret_cast<const UCHAR*>(wide.inBuffer);
    auto* out = reinterpret_cast<UCHAR*>(wide.outBuffer);
    // Stops at the shorter buffer and writes nothing if either address is null. An input byte of
    // 255 wraps to 0.
    for (ULONG i = 0; in && out && i < wide.inSize && i < wide.outSize; ++i)
        out[i] = static_cast<UCHAR>(in[i] + 1);
    if (wide.bytesReturned)
        *reinterpret_cast<ULONG*>(wide.bytesReturned) = wide.inSize;
    irp->IoStatus.Status = STATUS_SUCCESS;
    // The answer went straight through the addresses in the record, so the IRP itself reports no
    // bytes.
    irp->IoStatus.Information = 0;
    IoCompleteRequest(irp, IO_NO_INCREMENT);
    // Returns the constant because the IRP must not be read after IoCompleteRequest.
    return STATUS_SUCCESS;
}

}  // namespace

// Gives a reference, so a test can also set refuseStepTo through it before changing a pin's state.
Record& Seen() {
    return g_seen;
}

// Also puts refuseStepTo back to its default. Live contexts and the saved KS handler are not
// affected.
void Reset() {
    g_seen = Record{};
}

}  // namespace testdriver

extern "C" NTSTATUS NTAPI TestDriverEntry(PDRIVER_OBJECT driver, PUNICODE_STRING registryPath) {
    const NTSTATUS status = KsInitializeDriver(driver, registryPath, &testdriver::kDevice);
    if (!NT_SUCCESS(status))
        return status;
    // KsInitializeDriver fills the dispatch table, so the hook must follow it. Saving the old
    // entry before replacing it matters too, as DeviceControl would otherwise forward to itself
    // without end.
    testdriver::g_ksDeviceControl = driver->MajorFunction[IRP_MJ_DEVICE_CONTROL];
    driver->MajorFunction[IRP_MJ_DEVICE_CONTROL] = testdriver::DeviceControl;
    return STATUS_SUCCESS;
}
