/*
 * Wraps property set calls into IOCTL_KS_PROPERTY requests on a harness file object and turns the
 * NTSTATUS that comes back into an HRESULT. Set and Get both end in Send, which joins header and
 * instance data and then takes one of three paths: a 64-bit caller's pointers go out unchanged, a
 * wide request record is rebuilt in narrow form, and other data is copied as it is. The last two
 * paths work inside a LowBlock that lives only for the call, so results are copied back before it
 * goes.
 */
#include "drivers/kernel/harness/KsPropertySetClient.h"

#include <ks.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "drivers/kernel/harness/HarnessCalls.h"
#include "lumarq/DriverRequest.h"

namespace kharness {
namespace {

// Needs a 64-bit uintptr_t, since a 32-bit one cannot be shifted by 32.
constexpr uintptr_t kFourGigabytes = uintptr_t(1) << 32;
// Page 0 is never mapped: a buffer of the caller's that cannot be read is
// handed on as an address that cannot be read either.
constexpr uint32_t kUnreadableLowAddress = 0x10;

// Memory below 4 GB, as a 32-bit process has it.
class LowBlock {
public:
    // VirtualAlloc refuses a size of zero, so an empty block still takes one byte.
    explicit LowBlock(size_t size) : m_size(size ? size : 1) {
        // Tries an address every 1 MB from 256 MB up until one is free. The bound keeps the end of
        // the block below 4 GB, so every address in it fits in 32 bits; for 0x2000 bytes the last
        // try is 0xFFF00000.
        for (uintptr_t at = 0x10000000; at + m_size < kFourGigabytes && !m_memory; at += 0x100000)
            m_memory = VirtualAlloc(reinterpret_cast<void*>(at), m_size, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
    }
    ~LowBlock() {
        if (m_memory)
            VirtualFree(m_memory, 0, MEM_RELEASE);
    }
    LowBlock(const LowBlock&) = delete;
    LowBlock& operator=(const LowBlock&) = delete;

    uint8_t* Bytes() { return static_cast<uint8_t*>(m_memory); }
    // Has to be asked before Bytes is used: the memory stays null when no address was free.
    bool Valid() const { return m_memory != nullptr; }

private:
    size_t m_size;
    void* m_memory = nullptr;
};

// Walks the range region by region, since protection may change inside it. A size of zero makes
// any non-null address readable, as the loop does not run.
bool Readable(const void* address, size_t size) {
    if (!address)
        return false;
    MEMORY_BASIC_INFORMATION info;
    auto at = reinterpret_cast<uintptr_t>(address);
    const uintptr_t end = at + size;
    while (at < end) {
        // Reading a guard page raises an exception, so it counts as unreadable though it is
        // committed.
        if (!VirtualQuery(reinterpret_cast<const void*>(at), &info, sizeof(info)) || info.State != MEM_COMMIT ||
            (info.Protect & (PAGE_NOACCESS | PAGE_GUARD)))
            return false;
        at = reinterpret_cast<uintptr_t>(info.BaseAddress) + info.RegionSize;
    }
    return true;
}

// The size is compared first, so the GUID comparison cannot read past a shorter buffer.
bool IsWideRequest(const void* data, DWORD size) {
    return data && size == sizeof(QVBDA_REQUEST64) &&
           std::memcmp(data, &QVBDA_COMMAND_GUID, sizeof(GUID)) == 0;
}

// One buffer of a wide record placed in the low block: copied in before the
// call, copied back after it.
struct Placed {
    uint64_t original;
    // Zero means that nothing is copied in either direction.
    uint32_t size;
    uint32_t lowAddress;
    size_t offset;
};

// Only reserves room and moves offset on; the copy waits until the block exists, because its size
// is known only after the last Place. With offset 64 and size 20, the buffer gets offset 64 and
// the next one starts at 96.
Placed Place(uint64_t address, uint32_t size, size_t& offset) {
    Placed placed{address, size, 0, offset};
    if (address && Readable(reinterpret_cast<const void*>(address), size)) {
        offset += (size_t(size) + 15) & ~size_t(15);
    } else {
        placed.lowAddress = address ? kUnreadableLowAddress : 0;
        // Stops both copies. The record still carries the length the caller gave, so the driver
        // sees that length with the bad address.
        placed.size = 0;
    }
    return placed;
}

}  // namespace

HRESULT KsPropertySetClient::QueryInterface(REFIID iid, void** object) {
    if (!object)
        return E_POINTER;
    if (iid == IID_IUnknown || iid == IID_IKsPropertySet) {
        *object = static_cast<IKsPropertySet*>(this);
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

ULONG KsPropertySetClient::AddRef() {
    return static_cast<ULONG>(InterlockedIncrement(&m_references));
}

ULONG KsPropertySetClient::Release() {
    return static_cast<ULONG>(InterlockedDecrement(&m_references));
}

HRESULT KsPropertySetClient::Set(REFGUID set, DWORD id, LPVOID instance, DWORD instanceSize, LPVOID data,
                                 DWORD dataSize) {
    return Send(set, id, KSPROPERTY_TYPE_SET, instance, instanceSize, data, dataSize, nullptr);
}

HRESULT KsPropertySetClient::Get(REFGUID set, DWORD id, LPVOID instance, DWORD instanceSize, LPVOID data,
                                 DWORD dataSize, DWORD* returned) {
    return Send(set, id, KSPROPERTY_TYPE_GET, instance, instanceSize, data, dataSize, returned);
}

HRESULT KsPropertySetClient::QuerySupported(REFGUID, DWORD, DWORD*) {
    return E_NOTIMPL;
}

HRESULT KsPropertySetClient::Send(REFGUID set, DWORD id, DWORD flags, LPVOID instance, DWORD instanceSize,
                                  LPVOID data, DWORD dataSize, DWORD* returned) {
    const size_t propertySize = sizeof(KSPROPERTY) + instanceSize;
    std::vector<uint8_t> property(propertySize);
    auto* header = reinterpret_cast<KSPROPERTY*>(property.data());
    header->Set = set;
    header->Id = id;
    header->Flags = flags;
    // With no instance data the pointer may be null, which memcpy must not be given.
    if (instanceSize)
        std::memcpy(property.data() + sizeof(KSPROPERTY), instance, instanceSize);

    calls::CallReply reply{};
    if (m_caller == Caller::Program64) {
        reply = calls::DeviceControl(m_file, IOCTL_KS_PROPERTY, property.data(), static_cast<uint32_t>(propertySize),
                                     data, dataSize, false);
    } else if (IsWideRequest(data, dataSize)) {
        QVBDA_REQUEST64 wide;
        std::memcpy(&wide, data, sizeof(wide));
        // The buffers follow the property and the narrow record, on a 16-byte boundary. Without
        // instance data that is 24 + 40 = 64, already aligned; with 8 bytes of it, 72 becomes 80.
        size_t offset = (propertySize + sizeof(QVBDA_REQUEST32) + 15) & ~size_t(15);
        Placed in = Place(wide.inBuffer, wide.inSize, offset);
        Placed out = Place(wide.outBuffer, wide.outSize, offset);
        Placed count = Place(wide.bytesReturned, sizeof(uint32_t), offset);
        LowBlock low(offset);
        if (!low.Valid())
            return E_OUTOFMEMORY;
        std::memcpy(low.Bytes(), property.data(), propertySize);
        auto* narrow = reinterpret_cast<QVBDA_REQUEST32*>(low.Bytes() + propertySize);
        auto lowAddress = [&](Placed& placed) {
            if (placed.size) {
                // Output buffers are copied in too, so bytes the driver leaves alone come back to
                // the caller unchanged.
                std::memcpy(low.Bytes() + placed.offset, reinterpret_cast<const void*>(placed.original), placed.size);
                placed.lowAddress = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(low.Bytes() + placed.offset));
            }
            return placed.lowAddress;
        };
        narrow->command = wide.command;
        narrow->code = wide.code;
        narrow->inBuffer = lowAddress(in);
        narrow->inSize = wide.inSize;
        narrow->outBuffer = lowAddress(out);
        narrow->outSize = wide.outSize;
        narrow->bytesReturned = lowAddress(count);
        reply = calls::DeviceControl(m_file, IOCTL_KS_PROPERTY, low.Bytes(), static_cast<uint32_t>(propertySize),
                                     narrow, sizeof(QVBDA_REQUEST32), true);
        // Runs whatever the status was. The input buffer and the record itself are not copied
        // back.
        for (const Placed* placed : {&out, &count}) {
            if (placed->size)
                std::memcpy(reinterpret_cast<void*>(placed->original), low.Bytes() + placed->offset, placed->size);
        }
    } else {
        const size_t dataOffset = (propertySize + 15) & ~size_t(15);
        LowBlock low(dataOffset + dataSize);
        if (!low.Valid())
            return E_OUTOFMEMORY;
        std::memcpy(low.Bytes(), property.data(), propertySize);
        // Empty data reaches the driver as a null pointer, not as an address at the end of the
        // block.
        uint8_t* lowData = dataSize ? low.Bytes() + dataOffset : nullptr;
        if (dataSize)
            std::memcpy(lowData, data, dataSize);
        reply = calls::DeviceControl(m_file, IOCTL_KS_PROPERTY, low.Bytes(), static_cast<uint32_t>(propertySize),
                                     lowData, dataSize, true);
        // Set requests may answer in place (the inline request record).
        if (dataSize)
            std::memcpy(data, lowData, dataSize);
    }
    // Set only once a request was sent; the E_OUTOFMEMORY exits above leave the earlier status in
    // place.
    m_lastStatus = reply.status;
    if (returned)
        *returned = static_cast<DWORD>(reply.information);
    // Any non-negative status becomes S_OK, so a caller who needs the exact success code asks
    // LastStatus. Negative ones get the NT facility bit: 0xC000000D becomes 0xD000000D.
    return reply.status >= 0 ? S_OK : HRESULT_FROM_NT(reply.status);
}

}  // namespace kharness
