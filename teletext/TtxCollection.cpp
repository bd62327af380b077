/*
 * Stores teletext pages as one collection file and reads them back. The layout is a header of two
 * 32-bit numbers, kind and record count, followed by records of equal size holding page, subpage
 * and raw page data. Because the size is fixed, a record is found by multiplication and can be
 * read without loading the rest. The functions come in two sets, one working on bytes in memory
 * and one on files, and both limit the stated count to the complete records present.
 */
#include "teletext/TtxCollection.h"

#include <cstring>

#include "framework/PortableSystem.h"

namespace teletext {

namespace {

// Lowest byte first on any machine: 0x01020304 is written as 04 03 02 01.
void PutU32(std::vector<uint8_t>& out, uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
    }
}

int32_t GetI32(const uint8_t* p) {
    // Each byte is widened to unsigned before shifting, since shifting a promoted int by 24 could
    // run into its sign bit.
    return static_cast<int32_t>(uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24);
}

// The part of a file from offset on, at most count bytes.
bool ReadAt(const char* path, uint32_t offset, uint32_t count, std::vector<uint8_t>& bytes) {
    const HANDLE file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    bytes.assign(count, 0);
    bool ok = SetFilePointer(file, static_cast<LONG>(offset), nullptr, FILE_BEGIN) != INVALID_SET_FILE_POINTER;
    DWORD total = 0;
    while (ok && total < count) {
        DWORD read = 0;
        ok = ReadFile(file, bytes.data() + total, count - total, &read, nullptr) != FALSE;
        if (read == 0)
            break;
        total += read;
    }
    CloseHandle(file);
    // Reaching the end of the file early is not a failure: the vector shrinks to what was read,
    // and callers have to check its size.
    bytes.resize(total);
    return ok;
}

DWORD FileSize(const char* path) {
    const HANDLE file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return 0;
    const DWORD size = GetFileSize(file, nullptr);
    CloseHandle(file);
    // An unreadable size counts as 0, which ReadTtxHeader turns into a count of 0.
    return size == INVALID_FILE_SIZE ? 0 : size;
}

}  // namespace

std::vector<uint8_t> EncodeTtx(int32_t kind, const std::vector<TtxRecord>& records) {
    std::vector<uint8_t> out;
    out.reserve(kTtxHeaderBytes + records.size() * kTtxRecordBytes);
    PutU32(out, static_cast<uint32_t>(kind));
    PutU32(out, static_cast<uint32_t>(records.size()));
    for (const TtxRecord& record : records) {
        PutU32(out, static_cast<uint32_t>(record.page));
        PutU32(out, static_cast<uint32_t>(record.subPage));
        out.insert(out.end(), record.data, record.data + kTtxRecordDataBytes);
    }
    return out;
}

bool DecodeTtxHeader(const uint8_t* data, std::size_t size, TtxHeader& header) {
    if (size < kTtxHeaderBytes)
        return false;
    header.kind = GetI32(data);
    const int32_t stated = GetI32(data + 4);
    const std::size_t present = (size - kTtxHeaderBytes) / kTtxRecordBytes;
    // With a stated count of 5 and room for three and a half records the result is 3; a negative
    // count becomes 0.
    header.count = stated < 0 ? 0 : static_cast<std::size_t>(stated) > present ? static_cast<int32_t>(present) : stated;
    return true;
}

bool DecodeTtxRecord(const uint8_t* data, std::size_t size, int index, TtxRecord& record) {
    // The size is checked before the subtraction, which is unsigned and would otherwise wrap to a
    // huge record count.
    if (index < 0 || size < kTtxHeaderBytes ||
        static_cast<std::size_t>(index) >= (size - kTtxHeaderBytes) / kTtxRecordBytes)
        return false;
    const uint8_t* p = data + kTtxHeaderBytes + static_cast<std::size_t>(index) * kTtxRecordBytes;
    record.page = GetI32(p);
    record.subPage = GetI32(p + 4);
    std::memcpy(record.data, p + 8, kTtxRecordDataBytes);
    return true;
}

bool WriteTtxFile(const char* path, int32_t kind, const std::vector<TtxRecord>& records) {
    const std::vector<uint8_t> bytes = EncodeTtx(kind, records);
    // An existing file is emptied at once, and the share mode of 0 keeps other programs from
    // opening it until the handle is closed.
    const HANDLE file =
        CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    DWORD written = 0;
    const bool ok = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
                    written == bytes.size();
    // CloseHandle stands first so that the handle is released even when the write failed.
    return CloseHandle(file) && ok;
}

bool ReadTtxHeader(const char* path, TtxHeader& header) {
    std::vector<uint8_t> bytes;
    // On failure the caller's header is left unchanged.
    if (!ReadAt(path, 0, kTtxHeaderBytes, bytes) || bytes.size() < static_cast<std::size_t>(kTtxHeaderBytes))
        return false;
    // The count as the file's length allows.
    const DWORD size = FileSize(path);
    const int32_t present = size < kTtxHeaderBytes ? 0 : static_cast<int32_t>((size - kTtxHeaderBytes) / kTtxRecordBytes);
    const int32_t stated = GetI32(bytes.data() + 4);
    header.kind = GetI32(bytes.data());
    header.count = stated < 0 ? 0 : stated > present ? present : stated;
    return true;
}

bool ReadTtxRecord(const char* path, int index, TtxRecord& record) {
    // A negative index would become a very large offset once converted to unsigned.
    if (index < 0)
        return false;
    std::vector<uint8_t> bytes;
    const uint32_t offset = kTtxHeaderBytes + static_cast<uint32_t>(index) * kTtxRecordBytes;
    // The header's count is not consulted: an index past the end, or a record cut off by the end
    // of the file, yields too few bytes and returns false before the record is touched.
    if (!ReadAt(path, offset, kTtxRecordBytes, bytes) || bytes.size() != static_cast<std::size_t>(kTtxRecordBytes))
        return false;
    record.page = GetI32(bytes.data());
    record.subPage = GetI32(bytes.data() + 4);
    std::memcpy(record.data, bytes.data() + 8, kTtxRecordDataBytes);
    return true;
}

}  // namespace teletext
