// The picture a device's graph shows, read apart from the frame's header,
// whose device states share their names with the graph's.
#include "app/tests/ShownServicePixel.h"

#include "device/DeviceGraph.h"
#include "device/DeviceManager.h"
#include "testsupport/ShownPicture.h"

bool ShownDevicePixel(CDeviceManager& devices, int device, uint32_t& pixel) {
    CDeviceGraph* graph = devices.GetGraph(device);
    // Asked while the graph's play thread connects the renderer, the image
    // waits on the filter lock that thread holds while the thread waits on
    // the window thread: the caller pumps and asks again once it has ended.
    return graph != nullptr && !graph->HasPlayThread() && lumarq::test::ShownPixel(graph->GetVmr9Renderer(), pixel);
}
