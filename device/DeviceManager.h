// The one object through which the program reaches the receivers: it finds
// them, sorts them into the device tables and owns one graph per receiver.
#pragma once

#include <windows.h>

class CDeviceManager {
public:
    // Count 5, current device 0, no graphs, empty device tables.
    CDeviceManager();
    // Frees the ids of the device tables; graphs go with CloseDevices.
    ~CDeviceManager();
    CDeviceManager(const CDeviceManager&) = delete;
    CDeviceManager& operator=(const CDeviceManager&) = delete;

    // Finds the devices and builds their graphs: 1 on success, 0 when no
    // graph could be built.
    int Initshow();
    // OR of the kind bits of every found device.
    DWORD GetAllDeviceKinds();
    // Number of found tuners.
    int GetTunerCount();
    // Ends every graph and the USB receiver back-end; the back-end's result.
    int CloseDevices();
};
