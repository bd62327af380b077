// The first pixel (0x00RRGGBB) a device's renderer shows now; false while
// it shows nothing or its play thread still runs.
#pragma once

#include <cstdint>

class CDeviceManager;

bool ShownDevicePixel(CDeviceManager& devices, int device, uint32_t& pixel);
