// Device discovery, the device tables and the graphs are not built yet
// (they come with "Device layer I: device discovery, device manager
// conventions, the graph object, digital and playback graph build, source and
// splitter interfaces, private driver requests"). Until then the manager finds
// no receiver: Initshow fails and every count is 0.
#include "device/DeviceManager.h"

CDeviceManager::CDeviceManager() = default;

CDeviceManager::~CDeviceManager() = default;

int CDeviceManager::Initshow() { return 0; }

DWORD CDeviceManager::GetAllDeviceKinds() { return 0; }

int CDeviceManager::GetTunerCount() { return 0; }

int CDeviceManager::CloseDevices() { return 0; }
