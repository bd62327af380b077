// What the remote tells the HID class about itself: the HID descriptor, the
// report descriptor (keyboard only for report selector 0, else keyboard,
// consumer, vendor and system control collections) and the attributes.
#pragma once

#include <cstdint>

namespace remote {

struct ByteSpan {
    const uint8_t* data;
    uint32_t size;
};

constexpr uint32_t kHidDescriptorSize = 9;
constexpr uint32_t kDeviceAttributesSize = 32;
constexpr uint16_t kVendorId = 0x7A51;
constexpr uint16_t kProductId = 0x5C0D;
constexpr uint16_t kVersionNumber = 0x1015;

ByteSpan ReportDescriptor(int32_t reportSelector);
ByteSpan HidDescriptor(int32_t reportSelector);

// Copies as much of the source as fits; the count of bytes copied.
uint32_t CopyLimited(ByteSpan source, uint8_t* out, uint32_t outSize);

// The 32-byte attributes record: size, vendor, product and version (16-bit
// little-endian words after the 32-bit size), the rest zero. False, nothing
// written, when the output is smaller.
bool WriteDeviceAttributes(uint8_t* out, uint32_t outSize);

}  // namespace remote
