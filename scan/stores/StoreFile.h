// Whole-file reads and replacing writes of the transponder stores, and the
// little-endian cursor their readers walk. Paths use the package's
// backslash separator; the native build's system layer maps it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace stores {

using Bytes = std::vector<uint8_t>;

// Reads the whole file. False when it cannot be opened or read, or when it
// is longer than limit bytes (no store of the package comes near that).
bool ReadWholeFile(const std::string& path, Bytes& bytes, std::size_t limit = 64u << 20);

// Writes the bytes into "<path>.new" and only then moves it over the path,
// so a failed write leaves the old file as it was. False on any failure.
bool WriteWholeFile(const std::string& path, const Bytes& bytes);

// "<folder>\<name>", the way the package joins its program folder and a file.
std::string JoinFolder(const std::string& folder, const char* name);

// Reads little-endian words and fixed fields; every read checks the bytes
// left first, so a count in the data can never lead past its end.
class ByteCursor {
public:
    ByteCursor(const uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}
    explicit ByteCursor(const Bytes& bytes) : ByteCursor(bytes.data(), bytes.size()) {}

    std::size_t Left() const { return m_size - m_pos; }
    bool AtEnd() const { return m_pos == m_size; }

    bool ReadInt32(int32_t& value);
    bool ReadUInt32(uint32_t& value);
    // Copies size bytes; text fields are terminated by the caller.
    bool ReadBytes(void* out, std::size_t size);
    bool Skip(std::size_t size);
    // The next size bytes as a cursor of their own, which this one skips.
    bool Take(std::size_t size, ByteCursor& part);
    // Whether count records of recordSize bytes can still be there.
    bool Holds(uint64_t count, std::size_t recordSize) const { return count <= Left() / recordSize; }

private:
    const uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_pos = 0;
};

class ByteWriter {
public:
    void Int32(int32_t value) { UInt32(static_cast<uint32_t>(value)); }
    void UInt32(uint32_t value);
    void Raw(const void* data, std::size_t size);
    // The text's first size bytes, zero-padded; no terminator when it fills them.
    void Text(const char* text, std::size_t size);
    void Zeros(std::size_t size) { m_bytes.insert(m_bytes.end(), size, 0); }
    const Bytes& Get() const { return m_bytes; }

private:
    Bytes m_bytes;
};

}  // namespace stores
