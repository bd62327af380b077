// The remote's input as the frame receives it: raw-input records from the
// remote driver (WM_INPUT) and application commands (WM_APPCOMMAND), decoded
// into remote key codes and the keys of the frame's accelerators. The bytes
// come from outside: every length is checked before it is read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

// Raw-input record types.
constexpr uint32_t kRawInputMouse = 0;
constexpr uint32_t kRawInputKeyboard = 1;
constexpr uint32_t kRawInputHid = 2;

// The remote key code of a raw-input record: the header (type, size, device,
// wParam; headerSize bytes, 16 for a 32-bit program), then the HID block
// (report size, report count, reports). The code is byte 0 + 256 x byte 1 of
// the first report, + 65536 x byte 2 when the report is longer. Nothing for
// a record whose length differs from the announced one, a record that is
// not HID, a report under 2 bytes, or reports that run past the record.
std::optional<uint32_t> RemoteCodeFromRawInput(const uint8_t* record, std::size_t size, std::size_t announcedSize,
                                               std::size_t headerSize);

// A key the frame synthesises for itself (down, then up).
struct SynthesisedKey {
    uint8_t virtualKey = 0;
    uint8_t scanCode = 0;
    bool extended = true;
};

constexpr uint32_t kRemoteCodeCapture = 0x0310;

// The only remote code the decoder acts on: Capture gives the key P.
std::optional<SynthesisedKey> KeyForRemoteCode(uint32_t code);

// The command of a WM_APPCOMMAND's lParam (bits 16 to 27).
int AppCommandOf(uint32_t lParam);
// The accelerator key of an application command; nothing for commands
// without one (next and previous track, play/pause) and unknown commands.
std::optional<SynthesisedKey> KeyForAppCommand(int command);
