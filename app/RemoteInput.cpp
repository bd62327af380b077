/*
 * Turns raw bytes and message parameters from the remote into a key for the frame to synthesise,
 * in two independent paths. A raw-input record first becomes a code, which KeyForRemoteCode then
 * maps; a WM_APPCOMMAND parameter first becomes a command number, which KeyForAppCommand looks up
 * in a table. Nothing is kept between calls, and an empty optional means there is no key to press.
 */
#include "app/RemoteInput.h"

namespace {

uint32_t ReadU32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

constexpr uint8_t kScanCodeKey = 69;
constexpr uint8_t kScanCodeEnter = 28;

struct AppCommandKey {
    int command;
    uint8_t virtualKey;
    uint8_t scanCode;
};

constexpr AppCommandKey kAppCommandKeys[] = {
    {8, 0x4D, kScanCodeKey},     // volume mute: M
    {9, 0x28, kScanCodeKey},     // volume down: arrow down
    {10, 0x26, kScanCodeKey},    // volume up: arrow up
    {13, 0x23, kScanCodeKey},    // stop: End
    {46, 0x0D, kScanCodeEnter},  // play: Enter
    {47, 0x54, kScanCodeKey},    // pause: T
    {48, 0x24, kScanCodeKey},    // record: Home
    {49, 0x4E, kScanCodeKey},    // fast forward: N
    {50, 0x49, kScanCodeKey},    // rewind: I
    {51, 0x21, kScanCodeKey},    // channel up: Page Up
    {52, 0x22, kScanCodeKey},    // channel down: Page Down
};

}  // namespace

std::optional<uint32_t> RemoteCodeFromRawInput(const uint8_t* record, std::size_t size, std::size_t announcedSize,
                                               std::size_t headerSize) {
    constexpr std::size_t kHidBlockHeader = 8;
    // The last test also keeps the subtraction for room from wrapping below zero.
    if (!record || size != announcedSize || headerSize < 8 || size < headerSize + kHidBlockHeader) {
        return std::nullopt;
    }
    if (ReadU32(record) != kRawInputHid) {
        return std::nullopt;
    }
    const uint8_t* hid = record + headerSize;
    // Both factors are widened to 64 bits, so the product of two 32-bit values from the record
    // cannot wrap and slip under room.
    const uint64_t reportSize = ReadU32(hid);
    const uint64_t reportCount = ReadU32(hid + 4);
    const std::size_t room = size - headerSize - kHidBlockHeader;
    if (reportSize < 2 || reportCount < 1 || reportSize * reportCount > room) {
        return std::nullopt;
    }
    const uint8_t* report = hid + kHidBlockHeader;
    // Low byte first: 0x10 then 0x03 gives 16 + 768 = 0x0310, the Capture code. A nonzero third
    // byte makes it a different code.
    uint32_t code = report[0] + 256u * report[1];
    if (reportSize > 2) {
        code += 65536u * report[2];
    }
    return code;
}

std::optional<SynthesisedKey> KeyForRemoteCode(uint32_t code) {
    if (code == kRemoteCodeCapture) {
        return SynthesisedKey{0x50, kScanCodeKey, true};
    }
    return std::nullopt;
}

// The mask drops the top four bits of the high word: 0x00080000 gives 8, which the table maps to
// M.
int AppCommandOf(uint32_t lParam) { return static_cast<int>((lParam >> 16) & 0x0FFF); }

std::optional<SynthesisedKey> KeyForAppCommand(int command) {
    for (const AppCommandKey& key : kAppCommandKeys) {
        if (key.command == command) {
            return SynthesisedKey{key.virtualKey, key.scanCode, true};
        }
    }
    return std::nullopt;
}
