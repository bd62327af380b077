// Writes fields most significant bit first, as MPEG headers and tables lay
// them out.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace sim {

using Bytes = std::vector<uint8_t>;

class BitWriter {
public:
    // Appends the low `count` bits of value (count 0 to 32).
    void Put(uint32_t value, int count);
    // Pads with zero bits to the next byte boundary.
    void AlignWithZeros();
    // The bytes written; a partial last byte is padded with zeros.
    const Bytes& Data();

private:
    Bytes bytes_;
    int bitsUsed_ = 0;  // bits already used in the last byte
};

// Byte-sized fields, big-endian, for tables and packet headers.
class ByteWriter {
public:
    void U8(uint32_t value) { bytes_.push_back(static_cast<uint8_t>(value)); }
    void U16(uint32_t value) { U8(value >> 8); U8(value); }
    void U24(uint32_t value) { U8(value >> 16); U16(value); }
    void U32(uint32_t value) { U16(value >> 16); U16(value); }
    void Append(const Bytes& more) { bytes_.insert(bytes_.end(), more.begin(), more.end()); }
    void Text(const std::string& text) { bytes_.insert(bytes_.end(), text.begin(), text.end()); }
    std::size_t Size() const { return bytes_.size(); }
    const Bytes& Data() const { return bytes_; }

private:
    Bytes bytes_;
};

}  // namespace sim
