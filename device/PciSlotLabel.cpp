/*
 * Finds where a receiver card sits by matching its device path against the present media-class
 * devices. ListPresentMediaDevices takes a snapshot of instance ids, numbers and locations. A
 * CPciSlotLabeler is built on such a list; Label cuts the instance piece out of a display name and
 * takes the first device whose id contains it. For a tuner without a number, Label calls itself
 * once for the receiver component and uses that number instead.
 */
#include "device/PciSlotLabel.h"

#include <windows.h>
#include <setupapi.h>

#include <cstdio>
#include <utility>

#include "device/DeviceIdTable.h"

namespace {

constexpr int kNoUiNumber = 255;
// The longest device instance id.
constexpr int kMaxInstanceIdLength = 200;

// {4D36E96C-E325-11CE-BFC1-08002BE10318}
constexpr GUID kMediaClass = {0x4D36E96C, 0xE325, 0x11CE, {0xBF, 0xC1, 0x08, 0x00, 0x2B, 0xE1, 0x03, 0x18}};

// The third piece of a device path split at '#'; false when there is none
// or it is empty.
bool InstancePiece(const std::string& displayName, std::string& piece) {
    const std::size_t first = displayName.find('#');
    if (first == std::string::npos)
        return false;
    const std::size_t second = displayName.find('#', first + 1);
    if (second == std::string::npos)
        return false;
    // Two '#' are enough: "a#b#4&1c#d" gives "4&1c", and without a third '#' the piece runs to the
    // end of the name.
    const std::size_t third = displayName.find('#', second + 1);
    piece = displayName.substr(second + 1, third == std::string::npos ? std::string::npos : third - second - 1);
    return !piece.empty();
}

std::string SlotText(int number, const std::string& location) {
    char text[300];
    std::snprintf(text, sizeof(text), "Slot %d, %s", number, location.c_str());
    return text;
}

std::string ReadTextProperty(HDEVINFO set, SP_DEVINFO_DATA& device, DWORD property) {
    // Zero filling and holding back the last byte keep the text terminated. A property too long
    // for the buffer fails the call and gives an empty string.
    char text[512] = {};
    if (!::SetupDiGetDeviceRegistryPropertyA(set, &device, property, nullptr, reinterpret_cast<BYTE*>(text),
                                             sizeof(text) - 1, nullptr))
        return std::string();
    return text;
}

}  // namespace

std::vector<MediaClassDevice> ListPresentMediaDevices() {
    std::vector<MediaClassDevice> devices;
    HDEVINFO set = ::SetupDiGetClassDevsA(nullptr, nullptr, nullptr, DIGCF_ALLCLASSES | DIGCF_PRESENT);
    if (set == INVALID_HANDLE_VALUE)
        return devices;
    SP_DEVINFO_DATA device = {};
    // SetupDi refuses the structure unless cbSize is filled in beforehand.
    device.cbSize = sizeof(device);
    for (DWORD i = 0; ::SetupDiEnumDeviceInfo(set, i, &device); ++i) {
        if (!IsEqualGUID(device.ClassGuid, kMediaClass))
            continue;
        MediaClassDevice found;
        DWORD number = 0;
        // Only the low byte is kept, so a stored 0xFFFFFFFF becomes 255, the same value as a
        // number that cannot be read.
        found.uiNumber = ::SetupDiGetDeviceRegistryPropertyA(set, &device, SPDRP_UI_NUMBER, nullptr,
                                                             reinterpret_cast<BYTE*>(&number), sizeof(number),
                                                             nullptr)
                             ? static_cast<int>(number & 0xFF)
                             : kNoUiNumber;
        found.location = ReadTextProperty(set, device, SPDRP_LOCATION_INFORMATION);
        char instanceId[kMaxInstanceIdLength + 1] = {};
        // A failed read leaves the id empty. Label cannot match such a device, because the piece
        // it looks for has at least one character.
        if (::SetupDiGetDeviceInstanceIdA(set, &device, instanceId, sizeof(instanceId), nullptr))
            found.instanceId = instanceId;
        devices.push_back(std::move(found));
    }
    ::SetupDiDestroyDeviceInfoList(set);
    return devices;
}

CPciSlotLabeler::CPciSlotLabeler(std::vector<MediaClassDevice> devices,
                                 std::function<std::string()> firstReceiverName)
    : m_devices(std::move(devices)), m_firstReceiverName(std::move(firstReceiverName)) {}

int CPciSlotLabeler::Label(const std::string& displayName, bool receiverComponent, std::string& location,
                           std::string& slotText) const {
    slotText.clear();
    std::string piece;
    if (!InstancePiece(displayName, piece))
        return 0;
    piece = UpperAscii(piece);
    for (const MediaClassDevice& device : m_devices) {
        if (UpperAscii(device.instanceId).find(piece) == std::string::npos)
            continue;
        location = device.location;
        if (receiverComponent)
            return device.uiNumber;
        if (device.uiNumber == kNoUiNumber) {
            // The tuner has no number of its own: the receiver component
            // of the card has.
            std::string receiverText;
            // The inner call passes true and so returns before it could get here again. If it
            // finds its device, location is overwritten with that device's; otherwise the tuner's
            // own location stays.
            const int number =
                m_firstReceiverName ? Label(m_firstReceiverName(), true, location, receiverText) : 0;
            slotText = SlotText(number, location);
            return number;
        }
        // Number 3 at "PCI bus 2" gives "Slot 3, PCI bus 2"; number 0 gives the upper-cased piece.
        slotText = device.uiNumber != 0 ? SlotText(device.uiNumber, location) : piece;
        return device.uiNumber;
    }
    return 0;
}
