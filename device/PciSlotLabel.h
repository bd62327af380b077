// The slot text of a receiver, such as "Slot 3, PCI bus 2, device 9,
// function 0": the media-class device whose instance id carries the instance
// piece of the receiver's device path gives its UI number and location.
#pragma once

#include <functional>
#include <string>
#include <vector>

// A present device of the media class.
struct MediaClassDevice {
    std::string instanceId;
    int uiNumber;  // 0 to 255; 255 when the device has none
    std::string location;
};

// The present devices of the media class, through SetupDi.
std::vector<MediaClassDevice> ListPresentMediaDevices();

class CPciSlotLabeler {
public:
    // firstReceiverName gives the lower-cased display name of the first
    // receiver component, asked for only when a tuner has no UI number.
    CPciSlotLabeler(std::vector<MediaClassDevice> devices, std::function<std::string()> firstReceiverName);

    // displayName: a moniker display name, lower case. For a receiver
    // component the UI number alone is answered. Otherwise the slot text
    // becomes "Slot %d, %s" (number, location), or the instance piece when
    // the number is 0. location takes the matching device's location.
    // Returns the slot number; 0 with an empty slot text and location left
    // as it was when the name has no instance piece or no device matches.
    int Label(const std::string& displayName, bool receiverComponent, std::string& location,
              std::string& slotText) const;

private:
    std::vector<MediaClassDevice> m_devices;
    std::function<std::string()> m_firstReceiverName;
};
