#include "app/tests/DeviceGraphProbe.h"

#include "device/DeviceGraph.h"
#include "device/DeviceManager.h"

bool DeviceMuted(CDeviceManager& devices, int device) {
    CDeviceGraph* graph = devices.GetGraph(device);
    return graph != nullptr && graph->IsMuted();
}

LONGLONG TimeShiftBacklog(CDeviceManager& devices, int device) {
    CDeviceGraph* graph = devices.GetGraph(device);
    ITimeShiftControl* control = graph ? graph->GetTimeShiftControl() : nullptr;
    LONGLONG available = 0;
    LONGLONG position = 0;
    if (!control || FAILED(control->GetAvailableLength(&available)) || FAILED(control->GetPlayPosition(&position)))
        return -1;
    return available - position;
}
