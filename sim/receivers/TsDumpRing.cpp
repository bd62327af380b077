/*
 * Passes a transport stream from a writer to readers in the same process through a ring in named
 * shared memory. Both sides work with running byte counts rather than ring indexes: a count modulo
 * the capacity gives the place in the ring, and the difference of two counts gives the backlog.
 * The writer advances the shared count, while a reader keeps its own position_ and so does not
 * disturb other readers.
 */
#include "sim/receivers/TsDumpRing.h"

#include <algorithm>
#include <cstring>

namespace sim {

namespace {

constexpr uint32_t kMagic = 0x52445354;  // "TSDR"
constexpr std::size_t kMagicOffset = 0;
constexpr std::size_t kCapacityOffset = 4;
constexpr std::size_t kWrittenOffset = 8;
constexpr std::size_t kHeaderSize = 16;
constexpr std::size_t kPacketSize = 188;

// Shared by the writers of this module and raised atomically, so two of them get different
// numbers. The first is 1, which leaves 0 free to mean no stream.
volatile LONG g_lastStreamNumber = 0;

uint32_t ReadU32(const uint8_t* view, std::size_t offset) {
    uint32_t value;
    std::memcpy(&value, view + offset, sizeof(value));
    return value;
}

volatile LONG64* WrittenCount(uint8_t* view) { return reinterpret_cast<volatile LONG64*>(view + kWrittenOffset); }

uint64_t LoadWritten(uint8_t* view) {
    // Swapping 0 for 0 changes nothing and returns the current value, which makes this an atomic
    // 64-bit read even in a 32-bit process.
    return static_cast<uint64_t>(InterlockedCompareExchange64(WrittenCount(view), 0, 0));
}

// Copies ring bytes [position, position + size) out, wrapping at the end.
void CopyOut(const uint8_t* ring, uint32_t capacity, uint64_t position, uint8_t* out, std::size_t size) {
    // Needs size <= capacity. With capacity 376, position 1000 and size 200, start is 248, so 128
    // bytes come from the end of the ring and 72 from its beginning.
    const std::size_t start = static_cast<std::size_t>(position % capacity);
    const std::size_t first = std::min<std::size_t>(size, capacity - start);
    std::memcpy(out, ring + start, first);
    std::memcpy(out + first, ring, size - first);
}

}  // namespace

std::wstring TsDumpRingName(int streamNumber) {
    return L"LumarqSimTsDump." + std::to_wstring(GetCurrentProcessId()) + L"." + std::to_wstring(streamNumber);
}

TsDumpRingWriter::~TsDumpRingWriter() {
    if (view_)
        UnmapViewOfFile(view_);
    if (mapping_)
        CloseHandle(mapping_);
}

HRESULT TsDumpRingWriter::Create(uint32_t capacity) {
    // Cut to whole packets, so that an aligned stream has no packet split at the wrap: 1000
    // becomes 940, and less than 188 becomes 0 and is refused.
    capacity -= capacity % kPacketSize;
    if (view_ || capacity == 0)
        return E_UNEXPECTED;
    const DWORD blockSize = static_cast<DWORD>(kHeaderSize + capacity);
    int number = 0;
    // A block of an earlier load of this module may still be held open by
    // a reader: take the next number then.
    do {
        if (mapping_)
            CloseHandle(mapping_);
        number = InterlockedIncrement(&g_lastStreamNumber);
        // Cleared so that the loop condition judges this pass's call and not an older error.
        SetLastError(ERROR_SUCCESS);
        mapping_ = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, blockSize,
                                      TsDumpRingName(number).c_str());
        if (!mapping_)
            return HRESULT_FROM_WIN32(GetLastError());
    } while (GetLastError() == ERROR_ALREADY_EXISTS);
    view_ = static_cast<uint8_t*>(MapViewOfFile(mapping_, FILE_MAP_ALL_ACCESS, 0, 0, blockSize));
    if (!view_) {
        // Read before CloseHandle, which may change the last error.
        const HRESULT hr = HRESULT_FROM_WIN32(GetLastError());
        CloseHandle(mapping_);
        mapping_ = nullptr;
        return hr;
    }
    std::memcpy(view_ + kMagicOffset, &kMagic, sizeof(kMagic));
    std::memcpy(view_ + kCapacityOffset, &capacity, sizeof(capacity));
    InterlockedExchange64(WrittenCount(view_), 0);
    // Set last, so StreamNumber stays 0 until the header is complete.
    streamNumber_ = number;
    return S_OK;
}

// Calls must not overlap: the count is loaded at the start and stored at the end, so two writers
// at once would pick the same place.
void TsDumpRingWriter::Write(const uint8_t* data, std::size_t size) {
    if (!view_ || size == 0)
        return;
    const uint32_t capacity = ReadU32(view_, kCapacityOffset);
    uint8_t* ring = view_ + kHeaderSize;
    const uint64_t written = LoadWritten(view_);
    // More than the ring holds: only the newest bytes survive.
    if (size > capacity) {
        const std::size_t dropped = size - capacity;
        InterlockedExchange64(WrittenCount(view_), static_cast<LONG64>(written + dropped));
        Write(data + dropped, capacity);
        return;
    }
    const std::size_t start = static_cast<std::size_t>(written % capacity);
    const std::size_t first = std::min<std::size_t>(size, capacity - start);
    std::memcpy(ring + start, data, first);
    std::memcpy(ring, data + first, size - first);
    InterlockedExchange64(WrittenCount(view_), static_cast<LONG64>(written + size));
}

uint64_t TsDumpRingWriter::BytesWritten() const { return view_ ? LoadWritten(view_) : 0; }

TsDumpRingReader::~TsDumpRingReader() {
    if (view_)
        UnmapViewOfFile(view_);
    if (mapping_)
        CloseHandle(mapping_);
}

bool TsDumpRingReader::Open(int streamNumber) {
    if (view_ || streamNumber <= 0)
        return false;
    // Reading the count atomically is a compare-exchange on 32-bit x86,
    // which needs a writable view; the reader writes nothing else.
    mapping_ = OpenFileMappingW(FILE_MAP_ALL_ACCESS, FALSE, TsDumpRingName(streamNumber).c_str());
    if (!mapping_)
        return false;
    // Size 0 maps the whole block, as the capacity is not known before the header is read.
    view_ = static_cast<uint8_t*>(MapViewOfFile(mapping_, FILE_MAP_ALL_ACCESS, 0, 0, 0));
    if (!view_ || ReadU32(view_, kMagicOffset) != kMagic || ReadU32(view_, kCapacityOffset) == 0) {
        if (view_)
            UnmapViewOfFile(view_);
        CloseHandle(mapping_);
        view_ = nullptr;
        mapping_ = nullptr;
        return false;
    }
    position_ = LoadWritten(view_);
    return true;
}

std::size_t TsDumpRingReader::Read(uint8_t* out, std::size_t size) {
    if (!view_ || size == 0)
        return 0;
    const uint32_t capacity = ReadU32(view_, kCapacityOffset);
    const uint8_t* ring = view_ + kHeaderSize;
    uint64_t written = LoadWritten(view_);
    if (written - position_ > capacity) {
        // Skip to half a ring behind the writer, by whole packets so that a
        // packet-aligned reader stays aligned.
        const uint64_t behind = written - position_ - capacity / 2;
        // Rounded up to packets: with capacity 7520000 and a backlog of 8000000, behind is
        // 4240000, the step 4240152 and the backlog left 3759848.
        position_ += (behind + kPacketSize - 1) / kPacketSize * kPacketSize;
        ++overruns_;
    }
    const std::size_t count = static_cast<std::size_t>(std::min<uint64_t>(size, written - position_));
    CopyOut(ring, capacity, position_, out, count);
    // The writer may have come round over what was just copied.
    if (LoadWritten(view_) - position_ > capacity) {
        ++overruns_;
        position_ = LoadWritten(view_);
        return 0;
    }
    position_ += count;
    return count;
}

}  // namespace sim
