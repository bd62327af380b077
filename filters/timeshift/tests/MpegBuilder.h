// Builds small MPEG-2 program and video elementary streams for the trick
// play tests: pictures of a given coding type with slice data, sequence and
// pack headers, and video PES packets.
#pragma once

#include "framework/PortableTypes.h"

#include <cstdint>
#include <vector>

namespace timeshift_test {

using Bytes = std::vector<BYTE>;

enum PictureType { IPicture = 1, PPicture = 2, BPicture = 3 };

class MpegBuilder {
public:
    // A picture start code with its coding type, a 4-byte tag (high bits
    // set, so that it never looks like a start code) and one slice of
    // `sliceBytes` filler bytes.
    MpegBuilder& Picture(PictureType type, uint32_t tag, size_t sliceBytes = 64) {
        tag |= 0x80808080u;
        Append({0x00, 0x00, 0x01, 0x00, 0x00, static_cast<BYTE>(type << 3), 0xFF, 0xF8});
        Append({static_cast<BYTE>(tag >> 24), static_cast<BYTE>(tag >> 16), static_cast<BYTE>(tag >> 8),
                static_cast<BYTE>(tag)});
        return Slice(sliceBytes);
    }
    MpegBuilder& Slice(size_t bytes) {
        Append({0x00, 0x00, 0x01, 0x01});
        bytes_.insert(bytes_.end(), bytes, 0xA5);
        return *this;
    }
    MpegBuilder& SequenceHeader() {
        Append({0x00, 0x00, 0x01, 0xB3, 0x2D, 0x02, 0x40, 0x33, 0xFF, 0xFF, 0xE0, 0x18});
        return *this;
    }
    MpegBuilder& PackHeader() {
        Append({0x00, 0x00, 0x01, 0xBA, 0x44, 0x00, 0x04, 0x00, 0x04, 0x01, 0x01, 0x89, 0xC3, 0xF8});
        return *this;
    }
    // The start of a video PES packet with `headerData` bytes of optional
    // header; its payload is what is appended next.
    MpegBuilder& VideoPes(BYTE headerData = 5) {
        Append({0x00, 0x00, 0x01, 0xE0, 0x00, 0x00, 0x80, 0x80, headerData});
        bytes_.insert(bytes_.end(), headerData, 0x21);
        return *this;
    }
    MpegBuilder& Filler(size_t bytes) {
        bytes_.insert(bytes_.end(), bytes, 0xA5);
        return *this;
    }
    size_t Size() const { return bytes_.size(); }
    const Bytes& Get() const { return bytes_; }

private:
    void Append(std::initializer_list<BYTE> values) { bytes_.insert(bytes_.end(), values); }
    Bytes bytes_;
};

inline Bytes Slice(const Bytes& bytes, size_t from, size_t to) {
    return Bytes(bytes.begin() + static_cast<std::ptrdiff_t>(from), bytes.begin() + static_cast<std::ptrdiff_t>(to));
}

inline void AppendTo(Bytes& target, const Bytes& more) { target.insert(target.end(), more.begin(), more.end()); }

}  // namespace timeshift_test
