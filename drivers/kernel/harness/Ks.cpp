// Kernel streaming as a minidriver meets it: the device made at add and
// driven by plug-and-play and power IRPs, object bags, filter factories,
// filter and pin instances made from their descriptors, the pin states,
// data intersection and the dispatch of property and method requests by
// automation table; and the BDA support library's part: factories from
// templates, the change transaction, topology and node validation.
//
// Driver code is never called with the state lock held.

#include <algorithm>
#include <cstring>
#include <cwchar>
#include <map>
#include <memory>

#include "drivers/kernel/harness/HarnessInternal.h"

namespace kharness {
namespace {

// Tags the address of a public structure with the type of the object behind it. A file's FsContext
// is an untyped pointer to either a filter or a pin, so lookups try one kind and then the other,
// and a wrong guess gives null instead of a bad cast.
enum class Kind { Device, Factory, Filter, Pin };

// The Bag handle in a public structure is the address of this object, and KsAddItemToObjectBag
// casts it straight back. The bag therefore has to stay where it is, which holds because it is a
// member of a heap-allocated object.
struct ObjectBag {
    std::vector<std::pair<PVOID, PFNKSFREE>> items;
};

struct FilterImpl;

struct DeviceImpl {
    // This part is what the driver sees. Its address, not that of the DeviceImpl around it, is the
    // key in g_objects; the factory, filter and pin types follow the same scheme.
    KSDEVICE pub{};
    ObjectBag bag;
    std::vector<struct FactoryImpl*> factories;
};

struct FactoryImpl {
    KSFILTERFACTORY pub{};
    ObjectBag bag;
    DeviceImpl* device = nullptr;
    const BDA_FILTER_TEMPLATE* bdaTemplate = nullptr;
    bool cacheUpdated = false;
    std::vector<FilterImpl*> filters;
};

// BDA state of one filter. topology holds the joins in force, staged the working copy of an open
// change transaction. Example: with (0,1) in topology, BdaStartChanges copies it to staged, a join
// of (0,2) goes to staged and sets pending, and BdaCommitChanges makes both pairs the topology.
struct BdaFilter {
    const BDA_FILTER_TEMPLATE* bdaTemplate;
    bool changing = false;
    bool pending = false;
    std::vector<std::pair<ULONG, ULONG>> topology;
    std::vector<std::pair<ULONG, ULONG>> staged;
};

struct PinImpl;

struct FilterImpl {
    KSFILTER pub{};
    ObjectBag bag;
    FactoryImpl* factory = nullptr;
    std::vector<PinImpl*> pins;
    // Null until BdaInitFilter and again after BdaUninitFilter. The transaction and topology calls
    // answer STATUS_INVALID_DEVICE_STATE while it is null.
    std::unique_ptr<BdaFilter> bda;
    // Taken by KsAcquireControl for the filter and for its pins alike. It is recursive, so a
    // thread that holds it through the filter may take it again through a pin, and must then
    // release it as often as it took it.
    std::recursive_mutex control;
};

struct PinImpl {
    KSPIN pub{};
    ObjectBag bag;
    FilterImpl* filter = nullptr;
};

// The kind is the sole record of what impl points to, so the pair given to Remember must agree:
// Find casts on the strength of it.
struct KnownObject {
    Kind kind;
    void* impl;
};

std::map<PVOID, KnownObject> g_objects;  // by the public structure
std::map<PDEVICE_OBJECT, DeviceImpl*> g_devices;
// Holds the driver's own descriptor by pointer, not a copy. The descriptor and the tables it
// points to must outlive the devices made from it.
std::map<PDRIVER_OBJECT, const KSDEVICE_DESCRIPTOR*> g_descriptors;
// An armed failure for one BdaInitFilter call; a success status means that nothing is armed.
NTSTATUS g_failBdaInit = STATUS_SUCCESS;
ULONG g_failBagAdds = 0;
// The node of the request whose handler runs on this thread, or ULONG(-1) for none. Being per
// thread, it keeps requests on different threads apart, but a handler that passes work to another
// thread must pass the node id along too.
thread_local ULONG t_nodeId = ULONG(-1);

// Gives null for an unknown address, for a null pointer and for an object of another kind. The
// lock covers the lookup alone, so the caller must make sure that the object is not destroyed
// while it uses the result.
template <typename T>
T* Find(PVOID object, Kind kind) {
    std::lock_guard<std::recursive_mutex> lock(detail::StateLock());
    const auto found = g_objects.find(object);
    if (found == g_objects.end() || found->second.kind != kind)
        return nullptr;
    return static_cast<T*>(found->second.impl);
}

void Remember(PVOID object, Kind kind, void* impl) {
    std::lock_guard<std::recursive_mutex> lock(detail::StateLock());
    g_objects[object] = {kind, impl};
}

void Forget(PVOID object) {
    std::lock_guard<std::recursive_mutex> lock(detail::StateLock());
    g_objects.erase(object);
}

DeviceImpl* DeviceOf(PDEVICE_OBJECT fdo) {
    std::lock_guard<std::recursive_mutex> lock(detail::StateLock());
    const auto found = g_devices.find(fdo);
    return found == g_devices.end() ? nullptr : found->second;
}

// Items go in reverse order of their addition; an item without a free
// routine is pool.
void FreeBag(ObjectBag& bag) {
    // The items leave the bag before a free routine runs, so a routine that touches the bag again
    // cannot invalidate the iterators of this loop.
    std::vector<std::pair<PVOID, PFNKSFREE>> items;
    items.swap(bag.items);
    for (auto item = items.rbegin(); item != items.rend(); ++item) {
        if (item->second)
            item->second(item->first);
        else
            ExFreePool(item->first);
    }
}

// Steps by the entry size the filter descriptor states, not by sizeof, because the table's entries
// may be larger than the type. With a size of 200, id 2 lies 400 bytes in. The id is not checked
// here; callers compare it with PinDescriptorsCount first.
const KSPIN_DESCRIPTOR_EX* PinDescriptorAt(const KSFILTER_DESCRIPTOR* descriptor, ULONG id) {
    return reinterpret_cast<const KSPIN_DESCRIPTOR_EX*>(
        reinterpret_cast<const char*>(descriptor->PinDescriptors) + size_t(id) * descriptor->PinDescriptorSize);
}

// Same stepping as for pins, by NodeDescriptorSize. Automation checks the id against
// NodeDescriptorsCount before it gets here.
const KSNODE_DESCRIPTOR* NodeDescriptorAt(const KSFILTER_DESCRIPTOR* descriptor, ULONG id) {
    return reinterpret_cast<const KSNODE_DESCRIPTOR*>(
        reinterpret_cast<const char*>(descriptor->NodeDescriptors) + size_t(id) * descriptor->NodeDescriptorSize);
}

// Accepts the file of a filter or of one of its pins, so BDA calls that start from an IRP reach
// the same filter state from both.
FilterImpl* FilterFromFile(PFILE_OBJECT file) {
    if (!file || !file->FsContext)
        return nullptr;
    if (auto* filter = Find<FilterImpl>(file->FsContext, Kind::Filter))
        return filter;
    if (auto* pin = Find<PinImpl>(file->FsContext, Kind::Pin))
        return pin->filter;
    return nullptr;
}

FilterImpl* FilterFromIrp(PIRP irp) {
    return FilterFromFile(IoGetCurrentIrpStackLocation(irp)->FileObject);
}

// The bag is emptied while the pin is still registered and linked to its filter, so free routines
// can still look up the pin or its parent. The address must be forgotten before the delete, since
// a later allocation may get the same one.
void DestroyPin(PinImpl* pin) {
    FreeBag(pin->bag);
    Forget(&pin->pub);
    {
        std::lock_guard<std::recursive_mutex> lock(detail::StateLock());
        auto& pins = pin->filter->pins;
        // The list has to lose the pin, because KsCreate counts it against InstancesPossible and
        // KsClose refuses to close a filter whose list is not empty.
        pins.erase(std::remove(pins.begin(), pins.end(), pin), pins.end());
    }
    delete pin;
}

// Expects the filter's pins to be gone, as each pin keeps a plain pointer to its filter. KsClose
// refuses while pins are open, and DestroyFactory destroys the pins first.
void DestroyFilter(FilterImpl* filter) {
    FreeBag(filter->bag);
    Forget(&filter->pub);
    {
        std::lock_guard<std::recursive_mutex> lock(detail::StateLock());
        auto& filters = filter->factory->filters;
        filters.erase(std::remove(filters.begin(), filters.end(), filter), filters.end());
    }
    delete filter;
}

void DestroyFactory(FactoryImpl* factory) {
    // Clears up instances that were not closed when the device goes. Their Close routines are not
    // called; just their bags are freed. Both loops end because DestroyPin and DestroyFilter take
    // the object out of the very vector that is tested.
    while (!factory->filters.empty()) {
        FilterImpl* filter = factory->filters.back();
        while (!filter->pins.empty())
            DestroyPin(filter->pins.back());
        DestroyFilter(filter);
    }
    FreeBag(factory->bag);
    Forget(&factory->pub);
    delete factory;
}

// Tears down from the leaves up. Factories, filters and pins carry a copy of the device's Context,
// and what it points to may sit in the device's bag, so that bag is freed after theirs.
void DestroyDevice(DeviceImpl* device) {
    PDEVICE_OBJECT fdo = device->pub.FunctionalDeviceObject;
    // Unlike DestroyPin and DestroyFilter, DestroyFactory leaves its owner's list alone, so this
    // loop can walk the vector, which is cleared afterwards.
    for (FactoryImpl* factory : device->factories)
        DestroyFactory(factory);
    device->factories.clear();
    FreeBag(device->bag);
    // IoDetachDevice takes the lower device, the one that was attached to, and not fdo. The detach
    // has to come before fdo is deleted.
    IoDetachDevice(device->pub.NextDeviceObject);
    {
        std::lock_guard<std::recursive_mutex> lock(detail::StateLock());
        g_devices.erase(fdo);
    }
    Forget(&device->pub);
    IoDeleteDevice(fdo);
    delete device;
}

// Serves both ways to make a factory: from the device descriptor at start, without a template, and
// from the BDA calls, with one. made may be null when the caller does not need the result.
NTSTATUS CreateFactory(DeviceImpl* device, const KSFILTER_DESCRIPTOR* descriptor, const BDA_FILTER_TEMPLATE* bda,
                       PKSFILTERFACTORY* made) {
    auto* factory = new FactoryImpl;
    factory->pub.FilterDescriptor = descriptor;
    factory->pub.Bag = &factory->bag;
    // Copied once, here. Filters copy it from the factory and pins from the filter, so a driver
    // has to set the device's Context before its factories are made; a later change does not reach
    // them.
    factory->pub.Context = device->pub.Context;
    factory->device = device;
    factory->bdaTemplate = bda;
    // A factory shows itself as a device interface of each of its categories.
    const std::wstring reference = descriptor->ReferenceGuid ? detail::GuidText(*descriptor->ReferenceGuid) : L"";
    UNICODE_STRING referenceString;
    // The UNICODE_STRING points into reference and copies nothing, so reference must live until
    // the loop is done. Without a ReferenceGuid, the registration below gets a null pointer
    // instead of an empty string.
    RtlInitUnicodeString(&referenceString, reference.empty() ? nullptr : reference.c_str());
    for (ULONG i = 0; i < descriptor->CategoriesCount; ++i) {
        UNICODE_STRING link{};
        NTSTATUS status = IoRegisterDeviceInterface(device->pub.PhysicalDeviceObject, &descriptor->Categories[i],
                                                    reference.empty() ? nullptr : &referenceString, &link);
        if (NT_SUCCESS(status)) {
            status = IoSetDeviceInterfaceState(&link, TRUE);
            // Registration allocated the link text, so it is freed whether or not enabling the
            // interface worked.
            RtlFreeUnicodeString(&link);
        }
        if (!NT_SUCCESS(status)) {
            delete factory;
            return status;
        }
    }
    // The factory becomes known after its interfaces are all registered and enabled, so the
    // failure path above can simply delete it: no map or list refers to it yet.
    Remember(&factory->pub, Kind::Factory, factory);
    {
        std::lock_guard<std::recursive_mutex> lock(detail::StateLock());
        device->factories.push_back(factory);
    }
    if (made)
        *made = &factory->pub;
    return STATUS_SUCCESS;
}

// --- Dispatch of the driver's major functions ---------------------------

NTSTATUS KsPnp(PDEVICE_OBJECT fdo, PIRP irp) {
    DeviceImpl* device = DeviceOf(fdo);
    if (!device)
        return detail::CompleteWith(irp, STATUS_INVALID_DEVICE_REQUEST);
    const KSDEVICE_DISPATCH* dispatch = device->pub.Descriptor->Dispatch;
    PIO_STACK_LOCATION stack = IoGetCurrentIrpStackLocation(irp);
    switch (stack->MinorFunction) {
    case IRP_MN_START_DEVICE: {
        // The driver's Start runs before the descriptor's factories are made, so it may still set
        // the Context they copy. Both resource lists are passed as null, and a Start routine run
        // here has to cope with that.
        NTSTATUS status = dispatch && dispatch->Start ? dispatch->Start(&device->pub, irp, nullptr, nullptr)
                                                      : STATUS_SUCCESS;
        const KSDEVICE_DESCRIPTOR* descriptor = device->pub.Descriptor;
        // The status is part of the loop condition: a failed Start makes no factories, and the
        // first factory that fails ends the loop and becomes the answer to the IRP.
        for (ULONG i = 0; NT_SUCCESS(status) && i < descriptor->FilterDescriptorsCount; ++i)
            status = CreateFactory(device, descriptor->FilterDescriptors[i], nullptr, nullptr);
        if (NT_SUCCESS(status)) {
            device->pub.Started = TRUE;
            if (dispatch && dispatch->PostStart)
                status = dispatch->PostStart(&device->pub);
        }
        return detail::CompleteWith(irp, status);
    }
    case IRP_MN_STOP_DEVICE:
        if (dispatch && dispatch->Stop)
            dispatch->Stop(&device->pub, irp);
        device->pub.Started = FALSE;
        return detail::CompleteWith(irp, STATUS_SUCCESS);
    case IRP_MN_REMOVE_DEVICE:
        if (dispatch && dispatch->Remove)
            dispatch->Remove(&device->pub, irp);
        // device and fdo are gone after this call; the IRP is all that may still be used.
        DestroyDevice(device);
        return detail::CompleteWith(irp, STATUS_SUCCESS);
    default:
        // Other requests, query-interface among them, belong to the device below. Skipping the
        // stack location lets that device see the same parameters, and its status is the one
        // returned.
        IoSkipCurrentIrpStackLocation(irp);
        return IofCallDriver(device->pub.NextDeviceObject, irp);
    }
}

NTSTATUS KsPower(PDEVICE_OBJECT fdo, PIRP irp) {
    DeviceImpl* device = DeviceOf(fdo);
    PIO_STACK_LOCATION stack = IoGetCurrentIrpStackLocation(irp);
    if (device && stack->MinorFunction == IRP_MN_SET_POWER) {
        if (stack->Parameters.Power.Type == DevicePowerState) {
            const DEVICE_POWER_STATE to = stack->Parameters.Power.State.DeviceState;
            const KSDEVICE_DISPATCH* dispatch = device->pub.Descriptor->Dispatch;
            // The handler gets the new state and the old one, so the stored state may change only
            // after the call. Going from D0 to D3, it sees PowerDeviceD3 and then PowerDeviceD0. A
            // system power state is merely recorded, without a call to the driver.
            if (dispatch && dispatch->SetPower)
                dispatch->SetPower(&device->pub, irp, to, device->pub.DevicePowerState);
            device->pub.DevicePowerState = to;
        } else {
            device->pub.SystemPowerState = stack->Parameters.Power.State.SystemState;
        }
    }
    // Must come before the completion, after which the IRP no longer belongs to this routine.
    PoStartNextPowerIrp(irp);
    return detail::CompleteWith(irp, device ? STATUS_SUCCESS : STATUS_INVALID_DEVICE_REQUEST);
}

NTSTATUS KsCreate(PDEVICE_OBJECT, PIRP irp) {
    PIO_STACK_LOCATION stack = IoGetCurrentIrpStackLocation(irp);
    // The harness puts its own request here instead of a name to parse. With factory set, a filter
    // is opened; otherwise filter and pinId name the pin to open.
    auto* request = static_cast<detail::CreateRequest*>(irp->AssociatedIrp.SystemBuffer);
    PFILE_OBJECT file = stack->FileObject;
    if (!request || !file)
        return detail::CompleteWith(irp, STATUS_INVALID_PARAMETER);

    if (request->factory) {
        auto* factory = Find<FactoryImpl>(request->factory, Kind::Factory);
        if (!factory)
            return detail::CompleteWith(irp, STATUS_OBJECT_NAME_NOT_FOUND);
        auto* filter = new FilterImpl;
        filter->pub.Descriptor = factory->pub.FilterDescriptor;
        filter->pub.Bag = &filter->bag;
        filter->pub.Context = factory->pub.Context;
        filter->factory = factory;
        // The filter is registered, linked and stored in the file object before the driver's
        // Create runs, so that Create can already use KsGetFilterFromIrp, KsGetParent and the bag.
        Remember(&filter->pub, Kind::Filter, filter);
        {
            std::lock_guard<std::recursive_mutex> lock(detail::StateLock());
            factory->filters.push_back(filter);
        }
        file->FsContext = &filter->pub;
        const KSFILTER_DISPATCH* dispatch = filter->pub.Descriptor->Dispatch;
        const NTSTATUS status = dispatch && dispatch->Create ? dispatch->Create(&filter->pub, irp) : STATUS_SUCCESS;
        if (!NT_SUCCESS(status)) {
            // Cleared before the filter is destroyed, so the file object does not keep the address
            // of a freed structure. The bag is freed as well, so items that Create added before it
            // failed are released.
            file->FsContext = nullptr;
            DestroyFilter(filter);
        }
        return detail::CompleteWith(irp, status);
    }

    FilterImpl* parent = request->filter ? Find<FilterImpl>(request->filter, Kind::Filter) : nullptr;
    if (!parent)
        return detail::CompleteWith(irp, STATUS_INVALID_PARAMETER);
    const KSFILTER_DESCRIPTOR* descriptor = parent->pub.Descriptor;
    if (request->pinId >= descriptor->PinDescriptorsCount)
        return detail::CompleteWith(irp, STATUS_INVALID_PARAMETER);
    const KSPIN_DESCRIPTOR_EX* pinDescriptor = PinDescriptorAt(descriptor, request->pinId);
    {
        std::lock_guard<std::recursive_mutex> lock(detail::StateLock());
        // Counts the open instances of this pin id alone. With InstancesPossible at 1, the first
        // open finds 0 and passes, the second finds 1 and is refused; a value of 0 refuses every
        // open.
        const auto open = std::count_if(parent->pins.begin(), parent->pins.end(),
                                        [&](const PinImpl* pin) { return pin->pub.Id == request->pinId; });
        if (ULONG(open) >= pinDescriptor->InstancesPossible)
            return detail::CompleteWith(irp, STATUS_INVALID_DEVICE_REQUEST);
    }
    auto* pin = new PinImpl;
    pin->pub.Descriptor = pinDescriptor;
    pin->pub.Bag = &pin->bag;
    pin->pub.Context = parent->pub.Context;
    pin->pub.Id = request->pinId;
    pin->pub.Communication = pinDescriptor->PinDescriptor.Communication;
    pin->pub.DataFlow = pinDescriptor->PinDescriptor.DataFlow;
    // A new pin starts at the bottom of the state order, and WalkPinState takes its steps from
    // DeviceState.
    pin->pub.DeviceState = KSSTATE_STOP;
    pin->pub.ClientState = KSSTATE_STOP;
    pin->filter = parent;
    Remember(&pin->pub, Kind::Pin, pin);
    {
        std::lock_guard<std::recursive_mutex> lock(detail::StateLock());
        parent->pins.push_back(pin);
    }
    // As with a filter, the pin can be found through the IRP before its Create runs, and a failure
    // takes all of it back.
    file->FsContext = &pin->pub;
    const KSPIN_DISPATCH* dispatch = pinDescriptor->Dispatch;
    const NTSTATUS status = dispatch && dispatch->Create ? dispatch->Create(&pin->pub, irp) : STATUS_SUCCESS;
    if (!NT_SUCCESS(status)) {
        file->FsContext = nullptr;
        DestroyPin(pin);
    }
    return detail::CompleteWith(irp, status);
}

NTSTATUS KsClose(PDEVICE_OBJECT, PIRP irp) {
    PFILE_OBJECT file = IoGetCurrentIrpStackLocation(irp)->FileObject;
    PVOID object = file ? file->FsContext : nullptr;
    // The driver's Close runs before the bag is freed, so it can still use what it put there. A
    // null object is found as neither kind and ends in STATUS_INVALID_DEVICE_REQUEST.
    if (auto* pin = Find<PinImpl>(object, Kind::Pin)) {
        const KSPIN_DISPATCH* dispatch = pin->pub.Descriptor->Dispatch;
        if (dispatch && dispatch->Close)
            dispatch->Close(&pin->pub, irp);
        DestroyPin(pin);
        return detail::CompleteWith(irp, STATUS_SUCCESS);
    }
    if (auto* filter = Find<FilterImpl>(object, Kind::Filter)) {
        {
            std::lock_guard<std::recursive_mutex> lock(detail::StateLock());
            // Open pins point to this filter, so the close is refused and the filter stays as it
            // was, without the driver's Close having been called.
            if (!filter->pins.empty())
                return detail::CompleteWith(irp, STATUS_INVALID_DEVICE_STATE);
        }
        const KSFILTER_DISPATCH* dispatch = filter->pub.Descriptor->Dispatch;
        if (dispatch && dispatch->Close)
            dispatch->Close(&filter->pub, irp);
        DestroyFilter(filter);
        return detail::CompleteWith(irp, STATUS_SUCCESS);
    }
    return detail::CompleteWith(irp, STATUS_INVALID_DEVICE_REQUEST);
}

// KS walks a pin from its state to the one asked for one step at a time;
// a failing step stops the walk where it is.
NTSTATUS WalkPinState(PinImpl* pin, KSSTATE target) {
    const KSPIN_DISPATCH* dispatch = pin->pub.Descriptor->Dispatch;
    const PFNKSPINSETDEVICESTATE setState = dispatch ? dispatch->SetDeviceState : nullptr;
    // A state beyond KSSTATE_RUN cannot be reached by steps. The driver's handler is asked once,
    // with the value as it came, and its answer is returned; the recorded state does not change.
    // Without a handler the value is refused.
    if (target > KSSTATE_RUN)
        return setState ? setState(&pin->pub, target, pin->pub.DeviceState) : STATUS_INVALID_PARAMETER;
    // From STOP to RUN the handler is called three times: ACQUIRE from STOP, PAUSE from ACQUIRE,
    // RUN from PAUSE. From RUN to ACQUIRE it is called twice, for PAUSE and for ACQUIRE. When the
    // pin is already in the target state it is not called at all.
    while (pin->pub.DeviceState != target) {
        const KSSTATE from = pin->pub.DeviceState;
        const auto to = static_cast<KSSTATE>(from < target ? from + 1 : from - 1);
        const NTSTATUS status = setState ? setState(&pin->pub, to, from) : STATUS_SUCCESS;
        if (!NT_SUCCESS(status))
            return status;
        // Recorded after the handler agreed, so after a failed step DeviceState names the last
        // state reached, while ClientState keeps its value from before the walk.
        pin->pub.DeviceState = to;
    }
    pin->pub.ClientState = target;
    return STATUS_SUCCESS;
}

// A wildcard matches from either side, whether the caller asks for anything or the pin offers
// anything.
bool FormatMatches(const GUID& wanted, const GUID& offered) {
    static constexpr GUID kWildcard = {STATIC_KSDATAFORMAT_TYPE_WILDCARD};
    return IsEqualGUID(wanted, kWildcard) || IsEqualGUID(offered, kWildcard) || IsEqualGUID(wanted, offered);
}

// KSPROPERTY_PIN_DATAINTERSECTION: the caller's ranges follow a KSP_PIN as a
// KSMULTIPLE_ITEM; the pin's handler answers for the first pair of ranges
// whose formats match and that it does not answer STATUS_NO_MATCH.
NTSTATUS Intersect(PIRP irp, FilterImpl* filter, PKSIDENTIFIER request, ULONG requestSize, PVOID data,
                   ULONG dataSize) {
    if (requestSize < sizeof(KSP_PIN) + sizeof(KSMULTIPLE_ITEM))
        return STATUS_INVALID_BUFFER_SIZE;
    auto* pinRequest = reinterpret_cast<PKSP_PIN>(request);
    const KSFILTER_DESCRIPTOR* descriptor = filter->pub.Descriptor;
    if (pinRequest->PinId >= descriptor->PinDescriptorsCount)
        return STATUS_INVALID_PARAMETER;
    auto* list = reinterpret_cast<PKSMULTIPLE_ITEM>(pinRequest + 1);
    // Size counts the list header and the ranges behind it. A request of 104 bytes has 32 for the
    // KSP_PIN, so Size may be 8 to 72, which is room for one plain 64-byte range. The first check
    // of this function keeps the subtraction from wrapping.
    if (list->Size < sizeof(KSMULTIPLE_ITEM) || list->Size > requestSize - sizeof(KSP_PIN))
        return STATUS_INVALID_BUFFER_SIZE;
    const KSPIN_DESCRIPTOR_EX* pin = PinDescriptorAt(descriptor, pinRequest->PinId);
    const char* at = reinterpret_cast<const char*>(list + 1);
    const char* end = reinterpret_cast<const char*>(list) + list->Size;
    for (ULONG i = 0; i < list->Count; ++i) {
        auto* range = reinterpret_cast<PKSDATARANGE>(const_cast<char*>(at));
        if (at + sizeof(KSDATARANGE) > end)
            return STATUS_INVALID_BUFFER_SIZE;
        // A pin without an intersect handler tries no pair, so a well-formed list ends in
        // STATUS_NO_MATCH.
        for (ULONG j = 0; pin->IntersectHandler && j < pin->PinDescriptor.DataRangesCount; ++j) {
            PKSDATARANGE own = pin->PinDescriptor.DataRanges[j];
            if (!FormatMatches(range->MajorFormat, own->MajorFormat) ||
                !FormatMatches(range->SubFormat, own->SubFormat) ||
                !FormatMatches(range->Specifier, own->Specifier))
                continue;
            ULONG size = 0;
            const NTSTATUS status =
                pin->IntersectHandler(&filter->pub, irp, pinRequest, range, own, dataSize, data, &size);
            // Any other answer ends the search, errors included. The size the handler gave is
            // reported with it, which is how a caller with an empty buffer learns the size it
            // needs.
            if (status != STATUS_NO_MATCH) {
                irp->IoStatus.Information = size;
                return status;
            }
        }
        // Ranges begin on 8-byte boundaries: a FormatSize of 68 moves on by 72, one of 88 by 88.
        at += (range->FormatSize + 7) & ~ULONG(7);
    }
    return STATUS_NO_MATCH;
}

// A node's table takes precedence, even for a request sent to a pin. A pin request without a node
// uses the pin's table alone and does not fall back on the filter's. The result may be null, which
// the two searches accept.
const KSAUTOMATION_TABLE* TableFor(FilterImpl* filter, PinImpl* pin, ULONG nodeId) {
    const KSFILTER_DESCRIPTOR* descriptor = filter->pub.Descriptor;
    if (nodeId != ULONG(-1))
        return NodeDescriptorAt(descriptor, nodeId)->AutomationTable;
    return pin ? pin->pub.Descriptor->AutomationTable : descriptor->AutomationTable;
}

// Result of a table search. The status stays STATUS_NOT_FOUND unless a handler turns up, so an
// item that lacks a handler for the requested verb looks the same as a missing item.
struct Found {
    PFNKSHANDLER handler = nullptr;
    ULONG minRequest = 0;
    ULONG minData = 0;
    NTSTATUS status = STATUS_NOT_FOUND;
};

Found FindProperty(const KSAUTOMATION_TABLE* table, const KSIDENTIFIER& request) {
    Found found;
    for (ULONG i = 0; table && i < table->PropertySetsCount; ++i) {
        const KSPROPERTY_SET& set = table->PropertySets[i];
        if (!IsEqualGUID(*set.Set, request.Set))
            continue;
        for (ULONG j = 0; j < set.PropertiesCount; ++j) {
            // Items are stepped by the size the table states, because a driver's items may be
            // larger than KSPROPERTY_ITEM.
            auto* item = reinterpret_cast<const KSPROPERTY_ITEM*>(reinterpret_cast<const char*>(set.PropertyItem) +
                                                                  size_t(j) * table->PropertyItemSize);
            if (item->PropertyId != request.Id)
                continue;
            // The topology bit says where the request goes, not what it does. Without it the rest
            // must equal one verb: a get on a node, 0x10000001, becomes 1, while get and set
            // together match no verb and are refused as an invalid parameter.
            const ULONG verb = request.Flags & ~KSPROPERTY_TYPE_TOPOLOGY;
            found.minRequest = item->MinProperty;
            // A basic support query asks about the property and does not carry its value, so the
            // item's minimum data size does not apply.
            found.minData = verb == KSPROPERTY_TYPE_BASICSUPPORT ? 0 : item->MinData;
            if (verb == KSPROPERTY_TYPE_GET)
                found.handler = item->GetPropertyHandler;
            else if (verb == KSPROPERTY_TYPE_SET)
                found.handler = item->SetPropertyHandler;
            else if (verb == KSPROPERTY_TYPE_BASICSUPPORT)
                found.handler = item->SupportHandler;
            else
                found.status = STATUS_INVALID_PARAMETER;
            if (found.handler)
                found.status = STATUS_SUCCESS;
            // The first item with the id settles the search, even when it has no handler for the
            // verb. A set that lacks the id does not: a later set with the same GUID is still
            // looked at.
            return found;
        }
    }
    return found;
}

Found FindMethod(const KSAUTOMATION_TABLE* table, const KSIDENTIFIER& request) {
    Found found;
    for (ULONG i = 0; table && i < table->MethodSetsCount; ++i) {
        const KSMETHOD_SET& set = table->MethodSets[i];
        if (!IsEqualGUID(*set.Set, request.Set))
            continue;
        for (ULONG j = 0; j < set.MethodsCount; ++j) {
            auto* item = reinterpret_cast<const KSMETHOD_ITEM*>(reinterpret_cast<const char*>(set.MethodItem) +
                                                                size_t(j) * table->MethodItemSize);
            if (item->MethodId != request.Id)
                continue;
            // Tested as a single bit, unlike the exact comparison for properties. Other method
            // flags do not affect which handler is chosen.
            const bool support = (request.Flags & KSMETHOD_TYPE_BASICSUPPORT) != 0;
            found.minRequest = item->MinMethod;
            found.minData = support ? 0 : item->MinData;
            found.handler = support ? item->SupportHandler : item->MethodHandler;
            if (found.handler)
                found.status = STATUS_SUCCESS;
            return found;
        }
    }
    return found;
}

// IOCTL_KS_PROPERTY and IOCTL_KS_METHOD. The request and the data are
// copied into system buffers (probed first when they come from user mode);
// the handler works on the copies; what it returns is copied back.
NTSTATUS Automation(PIRP irp, FilterImpl* filter, PinImpl* pin, bool property) {
    PIO_STACK_LOCATION stack = IoGetCurrentIrpStackLocation(irp);
    const ULONG requestSize = stack->Parameters.DeviceIoControl.InputBufferLength;
    const ULONG dataSize = stack->Parameters.DeviceIoControl.OutputBufferLength;
    const void* userRequest = stack->Parameters.DeviceIoControl.Type3InputBuffer;
    void* userData = irp->UserBuffer;
    // Set, id and flags are read on every path below, so they have to be there before anything is
    // copied.
    if (requestSize < sizeof(KSIDENTIFIER))
        return detail::CompleteWith(irp, STATUS_INVALID_BUFFER_SIZE);
    if (!userRequest || (dataSize && !userData))
        return detail::CompleteWith(irp, STATUS_INVALID_PARAMETER);
    if (irp->RequestorMode == UserMode && (!detail::UserRangeValid(userRequest, requestSize, false) ||
                                           !detail::UserRangeValid(userData, dataSize, true)))
        return detail::CompleteWith(irp, STATUS_ACCESS_VIOLATION);

    // Vectors of ULONGLONG give the copies the 8-byte alignment that the request structures need;
    // 25 bytes round up to 4 elements. Working on a copy also means that the sizes and ids checked
    // below are the ones the handler sees, even if the caller changes its memory meanwhile.
    std::vector<ULONGLONG> requestCopy((requestSize + 7) / 8);
    std::memcpy(requestCopy.data(), userRequest, requestSize);
    std::vector<ULONGLONG> dataCopy((dataSize + 7) / 8);
    // The caller's data is copied in whatever the verb, since a handler may read its buffer as
    // well as fill it.
    if (dataSize)
        std::memcpy(dataCopy.data(), userData, dataSize);
    auto* request = reinterpret_cast<PKSIDENTIFIER>(requestCopy.data());
    // A handler must be ready for null here: that is what it gets when the caller gave no data
    // buffer and the item asks for no minimum.
    PVOID data = dataSize ? dataCopy.data() : nullptr;
    // A handler that does not set a count then reports 0, and nothing is copied back.
    irp->IoStatus.Information = 0;

    // The topology flag has the same value for methods, so one test serves both kinds of request.
    const bool topology = (request->Flags & KSPROPERTY_TYPE_TOPOLOGY) != 0;
    ULONG nodeId = ULONG(-1);
    if (topology) {
        // The node id follows the identifier, so a request of 24 bytes, enough for the check
        // above, is too short here; KSP_NODE takes 32.
        if (requestSize < sizeof(KSP_NODE))
            return detail::CompleteWith(irp, STATUS_INVALID_BUFFER_SIZE);
        nodeId = reinterpret_cast<PKSP_NODE>(request)->NodeId;
        if (nodeId >= filter->pub.Descriptor->NodeDescriptorsCount)
            return detail::CompleteWith(irp, STATUS_INVALID_DEVICE_REQUEST);
    }

    NTSTATUS status;
    static constexpr GUID kConnection = {STATIC_KSPROPSETID_Connection};
    static constexpr GUID kPinSet = {STATIC_KSPROPSETID_Pin};
    const ULONG verb = request->Flags & ~KSPROPERTY_TYPE_TOPOLOGY;
    // A pin's state is handled here and does not go to the driver's automation table; the driver
    // sees it as SetDeviceState calls.
    if (property && !topology && pin && IsEqualGUID(request->Set, kConnection) &&
        request->Id == KSPROPERTY_CONNECTION_STATE) {
        if (dataSize < sizeof(KSSTATE)) {
            // An empty buffer gets STATUS_BUFFER_OVERFLOW and the 4 bytes it needs; a buffer of 2
            // bytes gets STATUS_BUFFER_TOO_SMALL and 0.
            status = dataSize ? STATUS_BUFFER_TOO_SMALL : STATUS_BUFFER_OVERFLOW;
            irp->IoStatus.Information = dataSize ? 0 : sizeof(KSSTATE);
        } else if (verb == KSPROPERTY_TYPE_GET) {
            *static_cast<KSSTATE*>(data) = pin->pub.DeviceState;
            irp->IoStatus.Information = sizeof(KSSTATE);
            status = STATUS_SUCCESS;
        } else {
            status = WalkPinState(pin, *static_cast<KSSTATE*>(data));
        }
    } else if (property && !topology && !pin && IsEqualGUID(request->Set, kPinSet) &&
               request->Id == KSPROPERTY_PIN_DATAINTERSECTION) {
        status = Intersect(irp, filter, request, requestSize, data, dataSize);
    } else {
        const KSAUTOMATION_TABLE* table = TableFor(filter, pin, nodeId);
        const Found found = property ? FindProperty(table, *request) : FindMethod(table, *request);
        status = found.status;
        // The sizes are checked against the item's minimums before the call, so a handler may read
        // that much of the request and of the data without a check of its own.
        if (NT_SUCCESS(status) && requestSize < found.minRequest) {
            status = STATUS_INVALID_BUFFER_SIZE;
        } else if (NT_SUCCESS(status) && dataSize < found.minData) {
            // An empty buffer asks for the size; a short one is refused.
            status = dataSize ? STATUS_BUFFER_TOO_SMALL : STATUS_BUFFER_OVERFLOW;
            // With a minimum of 8, an empty buffer is told 8. STATUS_BUFFER_OVERFLOW is a warning
            // and fails NT_SUCCESS, so nothing is copied back for it.
            irp->IoStatus.Information = dataSize ? 0 : found.minData;
        } else if (NT_SUCCESS(status)) {
            // Set just around the call, as KsGetNodeIdFromIrp has no other source; the reset keeps
            // the id from leaking into later work on this thread.
            t_nodeId = nodeId;
            status = found.handler(irp, request, data);
            t_nodeId = ULONG(-1);
        }
    }

    // The handler's count is reported as it set it (a size it asks for may
    // exceed the buffer); no more than the buffer is copied back.
    const ULONG_PTR information = irp->IoStatus.Information;
    // Setting a property returns no data, so the caller's buffer is left alone. Methods copy back
    // whatever their flags say. With a count of 100 and a buffer of 40, 40 bytes are copied and
    // 100 is reported.
    const bool dataOut = !property || verb != KSPROPERTY_TYPE_SET;
    if (NT_SUCCESS(status) && dataOut && dataSize)
        std::memcpy(userData, data, std::min<ULONG_PTR>(information, dataSize));
    return detail::CompleteWith(irp, status, information);
}

NTSTATUS KsDeviceControl(PDEVICE_OBJECT, PIRP irp) {
    PIO_STACK_LOCATION stack = IoGetCurrentIrpStackLocation(irp);
    const ULONG code = stack->Parameters.DeviceIoControl.IoControlCode;
    PVOID object = stack->FileObject ? stack->FileObject->FsContext : nullptr;
    // For a pin, both the pin and its filter are passed on: the pin selects the automation table,
    // the filter supplies the node descriptors.
    PinImpl* pin = Find<PinImpl>(object, Kind::Pin);
    FilterImpl* filter = pin ? pin->filter : Find<FilterImpl>(object, Kind::Filter);
    if (!filter || (code != IOCTL_KS_PROPERTY && code != IOCTL_KS_METHOD))
        return detail::CompleteWith(irp, STATUS_INVALID_DEVICE_REQUEST);
    return Automation(irp, filter, pin, code == IOCTL_KS_PROPERTY);
}

// Takes null so that a failed lookup can be passed straight in. Null comes back both for an
// unknown filter and for one without BDA state.
BdaFilter* BdaOf(FilterImpl* filter) {
    return filter ? filter->bda.get() : nullptr;
}

}  // namespace

// An unknown device gives an empty list. The pointers belong to the device and are dead once it is
// removed.
std::vector<PKSFILTERFACTORY> FilterFactories(PDEVICE_OBJECT fdo) {
    std::vector<PKSFILTERFACTORY> factories;
    if (DeviceImpl* device = DeviceOf(fdo)) {
        std::lock_guard<std::recursive_mutex> lock(detail::StateLock());
        for (FactoryImpl* factory : device->factories)
            factories.push_back(&factory->pub);
    }
    return factories;
}

bool FactoryCacheUpdated(PKSFILTERFACTORY factory) {
    auto* impl = Find<FactoryImpl>(factory, Kind::Factory);
    return impl && impl->cacheUpdated;
}

// Gives null for the file of a pin, unlike KsGetFilterFromIrp, which goes on to the pin's filter.
PKSFILTER FilterOf(PFILE_OBJECT file) {
    FilterImpl* filter = file ? Find<FilterImpl>(file->FsContext, Kind::Filter) : nullptr;
    return filter ? &filter->pub : nullptr;
}

PKSPIN PinOf(PFILE_OBJECT file) {
    PinImpl* pin = file ? Find<PinImpl>(file->FsContext, Kind::Pin) : nullptr;
    return pin ? &pin->pub : nullptr;
}

// Returns the joins in force. Those made inside an open transaction do not show until the commit;
// BdaChangesPending tells of them.
std::vector<std::pair<ULONG, ULONG>> BdaTopology(PKSFILTER filter) {
    BdaFilter* bda = BdaOf(Find<FilterImpl>(filter, Kind::Filter));
    return bda ? bda->topology : std::vector<std::pair<ULONG, ULONG>>{};
}

bool BdaChangesPending(PKSFILTER filter) {
    BdaFilter* bda = BdaOf(Find<FilterImpl>(filter, Kind::Filter));
    return bda && bda->pending;
}

void FailNextBdaInit(NTSTATUS status) {
    std::lock_guard<std::recursive_mutex> lock(detail::StateLock());
    g_failBdaInit = status;
}

void FailObjectBagAdds(ULONG count) {
    std::lock_guard<std::recursive_mutex> lock(detail::StateLock());
    g_failBagAdds = count;
}

namespace detail {

// Empties the maps without freeing the objects they point to, so devices have to be removed first;
// after this they can no longer be found.
void ResetKs() {
    std::lock_guard<std::recursive_mutex> lock(StateLock());
    g_objects.clear();
    g_devices.clear();
    g_descriptors.clear();
    g_failBdaInit = STATUS_SUCCESS;
    g_failBagAdds = 0;
}

}  // namespace detail
}  // namespace kharness

using namespace kharness;

extern "C" {

NTSTATUS NTAPI KsInitializeDriver(PDRIVER_OBJECT driver, PUNICODE_STRING, const KSDEVICE_DESCRIPTOR* descriptor) {
    {
        std::lock_guard<std::recursive_mutex> lock(detail::StateLock());
        // The descriptor has to be kept here because KsAddDevice is later given just the driver
        // object and looks it up by that.
        g_descriptors[driver] = descriptor;
    }
    driver->MajorFunction[IRP_MJ_CREATE] = KsCreate;
    driver->MajorFunction[IRP_MJ_CLOSE] = KsClose;
    driver->MajorFunction[IRP_MJ_DEVICE_CONTROL] = KsDeviceControl;
    driver->MajorFunction[IRP_MJ_PNP] = KsPnp;
    driver->MajorFunction[IRP_MJ_POWER] = KsPower;
    driver->DriverExtension->AddDevice = KsAddDevice;
    return STATUS_SUCCESS;
}

NTSTATUS NTAPI KsAddDevice(PDRIVER_OBJECT driver, PDEVICE_OBJECT pdo) {
    const KSDEVICE_DESCRIPTOR* descriptor = nullptr;
    {
        std::lock_guard<std::recursive_mutex> lock(detail::StateLock());
        const auto found = g_descriptors.find(driver);
        if (found == g_descriptors.end())
            return STATUS_INVALID_DEVICE_REQUEST;
        descriptor = found->second;
    }
    PDEVICE_OBJECT fdo = nullptr;
    // The device extension has room for one pointer, which is set below to the DeviceImpl.
    NTSTATUS status = IoCreateDevice(driver, sizeof(PVOID), nullptr, FILE_DEVICE_KS, 0, FALSE, &fdo);
    if (!NT_SUCCESS(status))
        return status;
    auto* device = new DeviceImpl;
    device->pub.Descriptor = descriptor;
    device->pub.Bag = &device->bag;
    device->pub.FunctionalDeviceObject = fdo;
    device->pub.PhysicalDeviceObject = pdo;
    device->pub.NextDeviceObject = IoAttachDeviceToDeviceStack(fdo, pdo);
    device->pub.SystemPowerState = PowerSystemWorking;
    // A new device counts as fully powered, so the first SetPower call of the driver gets D0 as
    // the old state.
    device->pub.DevicePowerState = PowerDeviceD0;
    *static_cast<PVOID*>(fdo->DeviceExtension) = device;
    // Registered before the driver's Add runs, so Add can already find its device and fill its
    // bag.
    Remember(&device->pub, Kind::Device, device);
    {
        std::lock_guard<std::recursive_mutex> lock(detail::StateLock());
        g_devices[fdo] = device;
    }
    if (descriptor->Dispatch && descriptor->Dispatch->Add)
        status = descriptor->Dispatch->Add(&device->pub);
    if (!NT_SUCCESS(status)) {
        // Undoes the attachment and deletes fdo as well. The driver's Remove is not called for a
        // device whose Add failed.
        DestroyDevice(device);
        return status;
    }
    // A driver's AddDevice has to clear this flag itself once the device is ready for requests.
    fdo->Flags &= ~DO_DEVICE_INITIALIZING;
    return STATUS_SUCCESS;
}

PKSDEVICE NTAPI KsGetDeviceForDeviceObject(PDEVICE_OBJECT fdo) {
    DeviceImpl* device = fdo ? DeviceOf(fdo) : nullptr;
    return device ? &device->pub : nullptr;
}

// On failure the item is not taken over and stays the caller's to free. bag is cast without a
// check, so it must be the Bag of one of the objects made here. A null free routine makes FreeBag
// return the item to the pool.
NTSTATUS NTAPI KsAddItemToObjectBag(KSOBJECT_BAG bag, PVOID item, PFNKSFREE free) {
    std::lock_guard<std::recursive_mutex> lock(detail::StateLock());
    if (g_failBagAdds) {
        --g_failBagAdds;
        return STATUS_INSUFFICIENT_RESOURCES;
    }
    static_cast<ObjectBag*>(bag)->items.emplace_back(item, free);
    return STATUS_SUCCESS;
}

// Goes one level up: pin to filter, filter to factory, factory to device. A device and an unknown
// address have no parent and give null.
PVOID NTAPI KsGetParent(PVOID object) {
    if (auto* pin = Find<PinImpl>(object, Kind::Pin))
        return &pin->filter->pub;
    if (auto* filter = Find<FilterImpl>(object, Kind::Filter))
        return &filter->factory->pub;
    if (auto* factory = Find<FactoryImpl>(object, Kind::Factory))
        return &factory->device->pub;
    return nullptr;
}

// Climbs through KsGetParent until it meets a device, three levels up for a pin. An unknown
// address has no parent, so the recursion ends there with null.
PKSDEVICE NTAPI KsGetDevice(PVOID object) {
    if (auto* device = Find<DeviceImpl>(object, Kind::Device))
        return &device->pub;
    PVOID parent = KsGetParent(object);
    return parent ? KsGetDevice(parent) : nullptr;
}

PKSFILTER NTAPI KsPinGetParentFilter(PKSPIN pin) {
    auto* impl = Find<PinImpl>(pin, Kind::Pin);
    return impl ? &impl->filter->pub : nullptr;
}

PKSFILTER NTAPI KsGetFilterFromIrp(PIRP irp) {
    FilterImpl* filter = FilterFromIrp(irp);
    return filter ? &filter->pub : nullptr;
}

PKSPIN NTAPI KsGetPinFromIrp(PIRP irp) {
    PFILE_OBJECT file = IoGetCurrentIrpStackLocation(irp)->FileObject;
    return PinOf(file);
}

// The IRP is ignored: the answer is the node of the request this thread is handling now, and
// ULONG(-1) outside a handler or for a request without a node.
ULONG NTAPI KsGetNodeIdFromIrp(PIRP) {
    return t_nodeId;
}

// The state lock is held just for the lookup and not while this waits, so a thread blocked here
// does not stop the others. An unknown object takes no lock and reports nothing.
void NTAPI KsAcquireControl(PVOID object) {
    FilterImpl* filter = Find<FilterImpl>(object, Kind::Filter);
    if (!filter)
        if (auto* pin = Find<PinImpl>(object, Kind::Pin))
            filter = pin->filter;
    if (filter)
        filter->control.lock();
}

// Looks the filter up again, so the object must still exist. The release must come from the thread
// that acquired, as the mutex requires.
void NTAPI KsReleaseControl(PVOID object) {
    FilterImpl* filter = Find<FilterImpl>(object, Kind::Filter);
    if (!filter)
        if (auto* pin = Find<PinImpl>(object, Kind::Pin))
            filter = pin->filter;
    if (filter)
        filter->control.unlock();
}

NTSTATUS STDMETHODCALLTYPE BdaCreateFilterFactoryEx(PKSDEVICE device, const KSFILTER_DESCRIPTOR* descriptor,
                                                    const BDA_FILTER_TEMPLATE* bdaTemplate,
                                                    PKSFILTERFACTORY* factory) {
    auto* impl = Find<DeviceImpl>(device, Kind::Device);
    if (!impl || !descriptor || !bdaTemplate)
        return STATUS_INVALID_PARAMETER;
    return CreateFactory(impl, descriptor, bdaTemplate, factory);
}

NTSTATUS STDMETHODCALLTYPE BdaCreateFilterFactory(PKSDEVICE device, const KSFILTER_DESCRIPTOR* descriptor,
                                                  const BDA_FILTER_TEMPLATE* bdaTemplate) {
    return BdaCreateFilterFactoryEx(device, descriptor, bdaTemplate, nullptr);
}

// The descriptor is ignored; the call is merely noted for FactoryCacheUpdated.
NTSTATUS STDMETHODCALLTYPE BdaFilterFactoryUpdateCacheData(PKSFILTERFACTORY factory,
                                                           const KSFILTER_DESCRIPTOR*) {
    auto* impl = Find<FactoryImpl>(factory, Kind::Factory);
    if (!impl)
        return STATUS_INVALID_PARAMETER;
    impl->cacheUpdated = true;
    return STATUS_SUCCESS;
}

NTSTATUS STDMETHODCALLTYPE BdaInitFilter(PKSFILTER filter, const BDA_FILTER_TEMPLATE* bdaTemplate) {
    auto* impl = Find<FilterImpl>(filter, Kind::Filter);
    {
        std::lock_guard<std::recursive_mutex> lock(detail::StateLock());
        // An armed failure goes before the argument checks and is used up by this call, so the
        // next one runs normally.
        if (!NT_SUCCESS(g_failBdaInit)) {
            const NTSTATUS status = g_failBdaInit;
            g_failBdaInit = STATUS_SUCCESS;
            return status;
        }
    }
    if (!impl || !bdaTemplate)
        return STATUS_INVALID_PARAMETER;
    // A second call replaces the earlier state, so the filter then has no joins and no open
    // transaction.
    impl->bda = std::make_unique<BdaFilter>();
    impl->bda->bdaTemplate = bdaTemplate;
    return STATUS_SUCCESS;
}

NTSTATUS STDMETHODCALLTYPE BdaUninitFilter(PKSFILTER filter) {
    auto* impl = Find<FilterImpl>(filter, Kind::Filter);
    if (!impl)
        return STATUS_INVALID_PARAMETER;
    impl->bda.reset();
    return STATUS_SUCCESS;
}

NTSTATUS STDMETHODCALLTYPE BdaStartChanges(PIRP irp) {
    BdaFilter* bda = BdaOf(FilterFromIrp(irp));
    if (!bda)
        return STATUS_INVALID_DEVICE_STATE;
    // Starts from the joins in force because the commit replaces the whole list; from an empty
    // list it would drop them. Starting again without a commit discards what was staged.
    bda->staged = bda->topology;
    bda->changing = true;
    bda->pending = false;
    return STATUS_SUCCESS;
}

NTSTATUS STDMETHODCALLTYPE BdaCheckChanges(PIRP irp) {
    return BdaOf(FilterFromIrp(irp)) ? STATUS_SUCCESS : STATUS_INVALID_DEVICE_STATE;
}

NTSTATUS STDMETHODCALLTYPE BdaCommitChanges(PIRP irp) {
    BdaFilter* bda = BdaOf(FilterFromIrp(irp));
    if (!bda)
        return STATUS_INVALID_DEVICE_STATE;
    // Without an open transaction staged may be an old list, and copying it would undo joins made
    // since. The commit then succeeds and changes nothing.
    if (bda->changing)
        bda->topology = bda->staged;
    bda->changing = false;
    bda->pending = false;
    return STATUS_SUCCESS;
}

NTSTATUS STDMETHODCALLTYPE BdaGetChangeState(PIRP irp, BDA_CHANGE_STATE* state) {
    BdaFilter* bda = BdaOf(FilterFromIrp(irp));
    if (!bda || !state)
        return STATUS_INVALID_DEVICE_STATE;
    *state = bda->pending ? BDA_CHANGES_PENDING : BDA_CHANGES_COMPLETE;
    return STATUS_SUCCESS;
}

// A topology joins an input and an output that a pin pairing of the
// template allows; inside a change transaction it waits for the commit.
NTSTATUS STDMETHODCALLTYPE BdaCreateTopology(PKSFILTER filter, ULONG input, ULONG output) {
    BdaFilter* bda = BdaOf(Find<FilterImpl>(filter, Kind::Filter));
    if (!bda)
        return STATUS_INVALID_DEVICE_STATE;
    const BDA_FILTER_TEMPLATE* bdaTemplate = bda->bdaTemplate;
    bool allowed = false;
    for (ULONG i = 0; i < bdaTemplate->ulcPinPairs; ++i)
        allowed |= bdaTemplate->pPinPairs[i].ulInputPin == input && bdaTemplate->pPinPairs[i].ulOutputPin == output;
    if (!allowed)
        return STATUS_INVALID_PARAMETER;
    // Inside a transaction the join is staged; outside it takes effect at once.
    auto& joined = bda->changing ? bda->staged : bda->topology;
    // A pair already joined succeeds without a second entry and leaves pending as it was, so
    // repeating a committed join in a transaction does not count as a change.
    if (std::find(joined.begin(), joined.end(), std::make_pair(input, output)) == joined.end()) {
        joined.emplace_back(input, output);
        bda->pending = bda->changing;
    }
    return STATUS_SUCCESS;
}

NTSTATUS STDMETHODCALLTYPE BdaMethodCreateTopology(PIRP irp, KSMETHOD* method, PVOID) {
    FilterImpl* filter = FilterFromIrp(irp);
    if (!filter)
        return STATUS_INVALID_DEVICE_REQUEST;
    // The size of the request is not checked here. The driver's method item has to state a
    // MinMethod that covers KSM_BDA_PIN_PAIR, which Automation enforces before the call.
    const auto* pair = reinterpret_cast<const KSM_BDA_PIN_PAIR*>(method);
    return BdaCreateTopology(&filter->pub, pair->InputPinId, pair->OutputPinId);
}

// Makes no pin instance. The pin type is an index into the pin descriptors of the template's
// filter, and the id handed back is that same number, which OpenPin can then use.
NTSTATUS STDMETHODCALLTYPE BdaCreatePin(PKSFILTER filter, ULONG pinType, PULONG pinId) {
    BdaFilter* bda = BdaOf(Find<FilterImpl>(filter, Kind::Filter));
    if (!bda)
        return STATUS_INVALID_DEVICE_STATE;
    if (pinType >= bda->bdaTemplate->pFilterDescriptor->PinDescriptorsCount || !pinId)
        return STATUS_INVALID_PARAMETER;
    *pinId = pinType;
    return STATUS_SUCCESS;
}

// A node property must name a node of the filter.
NTSTATUS STDMETHODCALLTYPE BdaValidateNodeProperty(PIRP irp, KSPROPERTY* property) {
    FilterImpl* filter = FilterFromIrp(irp);
    if (!filter)
        return STATUS_INVALID_DEVICE_REQUEST;
    const ULONG size = IoGetCurrentIrpStackLocation(irp)->Parameters.DeviceIoControl.InputBufferLength;
    // The size test has to come before NodeId is read, since a plain KSPROPERTY ends in front of
    // that field.
    if (!(property->Flags & KSPROPERTY_TYPE_TOPOLOGY) || size < sizeof(KSP_NODE))
        return STATUS_INVALID_PARAMETER;
    if (reinterpret_cast<const KSP_NODE*>(property)->NodeId >= filter->pub.Descriptor->NodeDescriptorsCount)
        return STATUS_INVALID_PARAMETER;
    return STATUS_SUCCESS;
}

}  // extern "C"
