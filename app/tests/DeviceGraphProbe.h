// What a device's graph does now, read apart from the frame's header, whose
// device states share their names with the graph's.
#pragma once

#include <windows.h>

class CDeviceManager;

// Whether the device's sound is switched off.
bool DeviceMuted(CDeviceManager& devices, int device);
// The bytes of the time-shift ring ahead of the play position; -1 without a
// time-shift filter.
LONGLONG TimeShiftBacklog(CDeviceManager& devices, int device);
