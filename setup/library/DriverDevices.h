// The package's driver devices as the installer sees them, found by their
// device interface classes (lumarq/SetupDeviceClasses.h).
#pragma once

#include <windows.h>

#include <functional>
#include <string>

namespace setup {

// True when the first present interface of both checked classes opens for
// reading and writing. The opens share reading and writing, so a device the
// viewer holds open counts as present.
bool CheckDriverDevices();

// Opens a device path as CheckDriverDevices does: reading and writing, with
// both shared, as an existing file.
HANDLE OpenDeviceForCheck(const std::string& devicePath);

// Removes the first present device of an interface class. NO_ERROR when it
// was removed or there was none, else the error that stopped it.
DWORD RemoveFirstDevice(const GUID& interfaceClass);

// Removes the devices of both removed classes, the second only after the
// first step succeeded. A step whose removal failed, for any reason, is
// reported through reportFailure and fails. True when both steps succeeded.
bool DeleteDriverDevices(const std::function<DWORD(const GUID&)>& removeFirstDevice,
                         const std::function<void()>& reportFailure);

// The installer's notice of a failed removal: a message box.
void ShowRemovalFailure();

}  // namespace setup
