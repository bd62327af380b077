// What a device's graph does now, read or set apart from the frame's header,
// whose device states share their names with the graph's.
#pragma once

class CDeviceManager;

// Whether the device's sound is switched off.
bool DeviceMuted(CDeviceManager& devices, int device);
// Whether the device's graph-event thread leaves the ends of pushes alone.
void SuppressTrickBoundaries(CDeviceManager& devices, int device, bool suppress);
