// Where discovery finds the devices: the system device enumerator for the
// device categories and SetupDi for the media-class devices behind the slot
// texts. Tests hand the device manager a source of their own.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "device/PciSlotLabel.h"

// One device of a category as the system device enumerator lists it.
struct SystemDevice {
    std::string friendlyName;
    std::string displayName;  // the moniker's display name, ANSI
};

class CDeviceSource {
public:
    virtual ~CDeviceSource() = default;

    // The devices of the category in enumeration order: S_OK; the
    // enumerator's failure; E_UNEXPECTED when the category has no device.
    virtual HRESULT ListDevices(REFGUID category, std::vector<SystemDevice>& devices) = 0;
    // The present devices of the media class.
    virtual std::vector<MediaClassDevice> ListMediaDevices() = 0;
};

// The system's own devices. COM must be initialised on the calling thread.
class CSystemDeviceSource : public CDeviceSource {
public:
    HRESULT ListDevices(REFGUID category, std::vector<SystemDevice>& devices) override;
    std::vector<MediaClassDevice> ListMediaDevices() override;
};
