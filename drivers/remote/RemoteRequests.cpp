/*
 * Checks the sizes of raw buffers before their bytes are used, and turns each request into a
 * parsed value or a result code for the caller to act on. No state is kept here: the current type
 * comes in as an argument and a new one goes out through a pointer.
 */
#include "drivers/remote/RemoteRequests.h"

#include "drivers/remote/RemoteReport.h"

namespace remote {

namespace {

constexpr uint8_t kGetRemoteType = 0xA0;
constexpr uint8_t kSetRemoteType = 0xA1;

}  // namespace

bool ParseKeySourceAnswer(const uint8_t* answer, uint32_t size, KeySourceAnswer* parsed) {
    if (size < kKeySourceAnswerSize)
        return false;
    parsed->code = answer[0];
    const uint32_t type = uint32_t{answer[4]} | uint32_t{answer[5]} << 8 | uint32_t{answer[6]} << 16 |
                          uint32_t{answer[7]} << 24;
    parsed->remoteType = static_cast<int32_t>(type);
    return true;
}

RemoteTypeCommand HandleRemoteTypeRequest(uint8_t* buffer, uint32_t size, int32_t currentType, int32_t* newType) {
    if (size < 2)
        return RemoteTypeCommand::kFailed;
    switch (buffer[0]) {
    case kGetRemoteType:
        // One byte is all the answer holds, so a type of 0xFFFF reads back as 0xFF.
        buffer[1] = static_cast<uint8_t>(currentType);
        return RemoteTypeCommand::kAnswered;
    case kSetRemoteType:
        *newType = buffer[1];
        return RemoteTypeCommand::kSet;
    default:
        return RemoteTypeCommand::kFailed;
    }
}

ReadReportCheck CheckReadReport(uint32_t outputSize, bool started) {
    if (outputSize < kMaxReportLength)
        return ReadReportCheck::kBufferTooSmall;
    if (!started)
        return ReadReportCheck::kNotReady;
    return ReadReportCheck::kAccepted;
}

}  // namespace remote
