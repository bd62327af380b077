// The control device of the remote receiver's stand-in, through which tests
// press keys and plug the receiver in and out.
#pragma once

#include <cstdint>

namespace sim::remote {

// Win32 name of the control device.
inline constexpr char kControlDevicePath[] = "\\\\.\\SimRemoteReceiver";

constexpr uint32_t BufferedUnknownDeviceRequest(uint32_t function) {
    constexpr uint32_t kFileDeviceUnknown = 0x22;  // METHOD_BUFFERED and FILE_ANY_ACCESS are 0
    return (kFileDeviceUnknown << 16) | (function << 2);
}

// Input: two int32, the code (its low byte) and the remote type; none only
// asks. Output, when it holds four bytes: the number of key-source answers
// the receiver has given so far (int32).
inline constexpr uint32_t kSetCodeRequest = BufferedUnknownDeviceRequest(0x800);
// Input: one int32, 0 unplugs the receiver from the bus, else plugs it in;
// none only asks. Output, when it holds four bytes: 1 while the bus lists the
// receiver to the system (the system has asked since the last plugging), else 0.
inline constexpr uint32_t kPlugRequest = BufferedUnknownDeviceRequest(0x801);

}  // namespace sim::remote
