// The outside input the driver reads: the lower driver's answer to the key
// source query, and the buffers of the HID class's requests.
#pragma once

#include <cstdint>

namespace remote {

// The answer buffer of the key source query: the remote code at byte 0
// (0xFF for none), the remote type as a little-endian int32 at byte 4.
constexpr uint32_t kKeySourceAnswerSize = 28;

struct KeySourceAnswer {
    uint8_t code;
    int32_t remoteType;
};

// False when the answer is shorter than kKeySourceAnswerSize.
bool ParseKeySourceAnswer(const uint8_t* answer, uint32_t size, KeySourceAnswer* parsed);

// The remote type request (sent as an indexed-string request): command 0xA0
// asks for the remote type, 0xA1 sets it from byte 1.
enum class RemoteTypeCommand {
    kFailed,    // shorter than 2 bytes, or another command
    kAnswered,  // byte 1 now holds the low byte of the current type
    kSet,       // *newType is the type to choose
};
RemoteTypeCommand HandleRemoteTypeRequest(uint8_t* buffer, uint32_t size, int32_t currentType, int32_t* newType);

enum class ReadReportCheck {
    kBufferTooSmall,  // under one keyboard report
    kNotReady,        // the device has not started
    kAccepted,
};
ReadReportCheck CheckReadReport(uint32_t outputSize, bool started);

}  // namespace remote
