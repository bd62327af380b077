// The picture a device's graph shows, read apart from the frame's header,
// whose device states share their names with the graph's.
#include "app/tests/ShownServicePixel.h"

#include "device/DeviceGraph.h"
#include "device/DeviceManager.h"
#include "testsupport/ShownPicture.h"

bool ShownDevicePixel(CDeviceManager& devices, int device, uint32_t& pixel) {
    CDeviceGraph* graph = devices.GetGraph(device);
    return graph != nullptr && lumarq::test::ShownPixel(graph->GetVmr9Renderer(), pixel);
}
