// The analog capture graph of analog and FM receivers. Until its work is
// supplied an analog-mode build fails and the teardown has nothing to do.
#include "device/DeviceGraph.h"

// Missing: the analog capture graph (capture filter, crossbar, tuner, tees).
// An analog-mode build therefore fails.
HRESULT CDeviceGraph::BuildAnalogGraph() { return E_NOTIMPL; }

// Missing: the analog teardown. No analog graph can be built yet, so with
// none there is nothing to do.
HRESULT CDeviceGraph::DestroyAnalogGraph() { return m_pAnalogGraph ? E_NOTIMPL : S_OK; }
