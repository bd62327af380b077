/*
 * Moves whole files between disk and memory and translates between little-endian bytes and values.
 * Loading fills one buffer, which a ByteCursor then walks front to back; saving collects output in
 * a ByteWriter, whose bytes go to disk in one replacing write. Failures are reported as false
 * throughout, and a failed cursor read leaves the position where it was.
 */
#include "scan/stores/StoreFile.h"

#include <cstring>

#include "framework/PortableSystem.h"

namespace stores {

namespace {

// Owns one file handle. It can't be copied, because two owners would close the same handle twice.
class Handle {
public:
    explicit Handle(HANDLE handle) : m_handle(handle) {}
    ~Handle() { Close(); }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    bool Valid() const { return m_handle != INVALID_HANDLE_VALUE; }
    HANDLE Get() const { return m_handle; }
    // Resetting the handle makes a second call harmless, so the destructor can follow an explicit
    // Close. The result matters to the writer, which treats a failed close as a failed write.
    bool Close() {
        if (!Valid())
            return true;
        const BOOL closed = CloseHandle(m_handle);
        m_handle = INVALID_HANDLE_VALUE;
        return closed != FALSE;
    }

private:
    HANDLE m_handle;
};

}  // namespace

bool ReadWholeFile(const std::string& path, Bytes& bytes, std::size_t limit) {
    // Cleared first so that every failure path leaves the buffer empty. An empty file also gives
    // no bytes, but returns true.
    bytes.clear();
    Handle file(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.Valid())
        return false;
    DWORD high = 0;
    const DWORD size = GetFileSize(file.Get(), &high);
    // A nonzero high word means 4 GiB or more. The limit is tested before the buffer is sized.
    if (size == INVALID_FILE_SIZE || high != 0 || size > limit)
        return false;
    bytes.resize(size);
    DWORD done = 0;
    while (done < size) {
        DWORD read = 0;
        // A successful read of zero bytes means the file ended before its reported size; without
        // this test the loop would never finish.
        if (!ReadFile(file.Get(), bytes.data() + done, size - done, &read, nullptr) || read == 0) {
            bytes.clear();
            return false;
        }
        done += read;
    }
    return true;
}

bool WriteWholeFile(const std::string& path, const Bytes& bytes) {
    const std::string fresh = path + ".new";
    {
        // Share mode 0 keeps others out while writing, so the inner scope must close the handle
        // before the move.
        Handle file(CreateFileA(fresh.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                                nullptr));
        if (!file.Valid())
            return false;
        DWORD written = 0;
        // Comparing the written count with the full size also rejects a buffer too long for a
        // DWORD, whose cast length would be smaller.
        const bool ok = (bytes.empty() || (WriteFile(file.Get(), bytes.data(), static_cast<DWORD>(bytes.size()),
                                                     &written, nullptr) &&
                                           written == bytes.size())) &&
                        FlushFileBuffers(file.Get());
        if (!file.Close() || !ok) {
            DeleteFileA(fresh.c_str());
            return false;
        }
    }
    if (!MoveFileExA(fresh.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        DeleteFileA(fresh.c_str());
        return false;
    }
    return true;
}

std::string JoinFolder(const std::string& folder, const char* name) {
    return folder + "\\" + name;
}

bool ByteCursor::ReadInt32(int32_t& value) {
    uint32_t word = 0;
    if (!ReadUInt32(word))
        return false;
    value = static_cast<int32_t>(word);
    return true;
}

bool ByteCursor::ReadUInt32(uint32_t& value) {
    if (Left() < 4)
        return false;
    const uint8_t* p = m_data + m_pos;
    // The bytes 01 02 00 00 give 1 + 2 * 256 = 513 on any host byte order.
    value = static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
            static_cast<uint32_t>(p[3]) << 24;
    m_pos += 4;
    return true;
}

bool ByteCursor::ReadBytes(void* out, std::size_t size) {
    if (Left() < size)
        return false;
    if (size > 0)
        std::memcpy(out, m_data + m_pos, size);
    m_pos += size;
    return true;
}

bool ByteCursor::Skip(std::size_t size) {
    if (Left() < size)
        return false;
    m_pos += size;
    return true;
}

bool ByteCursor::Take(std::size_t size, ByteCursor& part) {
    if (Left() < size)
        return false;
    part = ByteCursor(m_data + m_pos, size);
    m_pos += size;
    return true;
}

void ByteWriter::UInt32(uint32_t value) {
    const uint8_t bytes[4] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
                              static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 24)};
    Raw(bytes, sizeof bytes);
}

void ByteWriter::Raw(const void* data, std::size_t size) {
    const uint8_t* p = static_cast<const uint8_t*>(data);
    m_bytes.insert(m_bytes.end(), p, p + size);
}

void ByteWriter::Text(const char* text, std::size_t size) {
    std::size_t length = 0;
    // The size test comes first, so a field without a terminator is never read past its end.
    while (length < size && text[length] != '\0')
        ++length;
    Raw(text, length);
    Zeros(size - length);
}

}  // namespace stores
