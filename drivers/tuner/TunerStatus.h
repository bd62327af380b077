// The status values the tuner's plain core answers with: the system's own
// NTSTATUS numbers, so that the kernel shell passes them on unchanged.
#pragma once

#include <cstdint>

namespace tuner {

using Status = uint32_t;

constexpr Status kStatusSuccess = 0x00000000;
constexpr Status kStatusMoreEntries = 0x00000105;
constexpr Status kStatusBufferOverflow = 0x80000005;
constexpr Status kStatusDeviceBusy = 0x80000011;
constexpr Status kStatusUnsuccessful = 0xC0000001;
constexpr Status kStatusInvalidParameter = 0xC000000D;
constexpr Status kStatusInvalidDeviceRequest = 0xC0000010;
constexpr Status kStatusBufferTooSmall = 0xC0000023;
constexpr Status kStatusDeviceNotConnected = 0xC000009D;
constexpr Status kStatusInsufficientResources = 0xC000009A;
constexpr Status kStatusNotSupported = 0xC00000BB;
constexpr Status kStatusIoDeviceError = 0xC0000185;
constexpr Status kStatusNoMatch = 0xC0000272;

constexpr bool Succeeded(Status status) { return static_cast<int32_t>(status) >= 0; }

}  // namespace tuner
