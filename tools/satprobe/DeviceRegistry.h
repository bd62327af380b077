// Stores what the probe learnt of the last device under HKEY_CURRENT_USER
// "Software\Nerova\Drivers\": "Device_Type" (the front-end type at offset 32
// of the device-information reply) and "Device_Name" (the model name at its
// start). The key grants the current user and Administrators full access and
// everyone else read access.
#pragma once

#include <cstdint>

inline constexpr char kDriversKeyPath[] = "Software\\Nerova\\Drivers\\";

// reply: the 240-byte device-information reply, all zero when no device
// answered. Failures are printed and skipped.
void WriteDeviceRegistry(const uint8_t* reply);
