// The remote receiver's key source, which the remote's HID minidriver asks
// its lower driver for with a query-interface request: the answer holds the
// last remote code at byte 0 (0xFF when none) and the remote type (int32) at
// bytes 4 to 7. Shared by the minidriver and the receiver's stand-in, so it
// needs nothing beyond GUID.
#pragma once

#include <guiddef.h>

inline constexpr GUID REMOTE_KEY_SOURCE_INTERFACE = {
    0xFD32CF46, 0xACD5, 0x4C09, {0xA7, 0xF1, 0xA7, 0xC3, 0x27, 0x9F, 0x8A, 0x16}};
