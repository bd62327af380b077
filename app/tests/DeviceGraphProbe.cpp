/*
 * Asks a device's graph for its mute state or sets its trick-boundary switch; a device without a
 * graph counts as not muted and ignores the switch.
 */
#include "app/tests/DeviceGraphProbe.h"

#include "device/DeviceGraph.h"
#include "device/DeviceManager.h"

bool DeviceMuted(CDeviceManager& devices, int device) {
    CDeviceGraph* graph = devices.GetGraph(device);
    return graph != nullptr && graph->IsMuted();
}

void SuppressTrickBoundaries(CDeviceManager& devices, int device, bool suppress) {
    if (CDeviceGraph* graph = devices.GetGraph(device))
        graph->SetTrickBoundarySuppress(suppress ? 1 : 0);
}
