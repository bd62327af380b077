/*
 * Answers the requests a client sends through the satellite tuner's property call. Handle tells
 * the two record forms apart by length, checks the command GUID and brings both to one Buffers
 * view; Run then picks the handler by code. The handlers check sizes before they touch the
 * buffers, and they share the LNB values and the last DiSEqC message, which mutex_ guards. What a
 * set request stores therefore shows in a later get request and, for the oscillators, in
 * LnbOscillators.
 */
#include "sim/receivers/SatelliteRequests.h"

#include <cstring>

namespace sim {

namespace {

// Codes the driver accepts without doing anything.
constexpr uint32_t kNoEffectCodes[] = {0xAA000194, 0xAA0001A8, 0xAA0001B0, QVBDA_IOCTL_CHECK_INTERFACE};
// A code that takes exactly 44 input bytes and does nothing with them.
constexpr uint32_t kFixedInputCode = 0xAA0001E8;
constexpr uint32_t kFixedInputSize = 44;

constexpr uint32_t kFrontEndSatellite = 1;
constexpr uint8_t kStandardBoard = 255;
constexpr uint8_t kMacAddress[6] = {0x00, 0x0E, 0xA0, 0x46, 0x30, 0x01};
constexpr uint32_t kPacketSize = 188;

constexpr uint8_t kDriverVersion[4] = {0x10, 0x34, 0x00, 0x00};
// "Mmm dd yyyy hh:mm:ss", 20 characters and the zero.
constexpr char kBuildDateTime[] = __DATE__ " " __TIME__;
// The date takes 11 characters, the space 1 and the time 8, which with the zero makes 21;
// GetDriverInfo copies the array by its size, so the length must not drift.
static_assert(sizeof(kBuildDateTime) == 21);
constexpr char kMakerName[] = "Marbrel";
constexpr char kBoardDescription[] = "PCI DVB CX-88x 4630 A+D";
constexpr uint32_t kTestStreamGenerator = 0;

// Writes the lowest byte first whatever the machine's byte order, and needs no alignment at the
// target: 188 becomes BC 00 00 00.
void PutU32(uint8_t* at, uint32_t value) {
    for (int i = 0; i < 4; ++i)
        at[i] = static_cast<uint8_t>(value >> (8 * i));
}

uint32_t GetU32(const uint8_t* at) {
    return static_cast<uint32_t>(at[0]) | static_cast<uint32_t>(at[1]) << 8 | static_cast<uint32_t>(at[2]) << 16 |
           static_cast<uint32_t>(at[3]) << 24;
}

void SetReturned(uint32_t* returned, uint32_t bytes) {
    if (returned)
        *returned = bytes;
}

// Reads a whole GUID from data, so callers must have checked the size first.
bool IsCommand(const void* data) { return std::memcmp(data, &QVBDA_COMMAND_GUID, sizeof(GUID)) == 0; }

}  // namespace

SatelliteRequests::Outcome SatelliteRequests::Handle(void* data, uint32_t size) {
    if (!data)
        return Outcome::NotRecognised;
    // The length alone decides the form, so nothing is read from data before its size is known to
    // fit one of the two.
    if (size == sizeof(QVBDA_REQUEST)) {
        // Copied once before any field is used.
        QVBDA_REQUEST request;
        std::memcpy(&request, data, sizeof(request));
        if (!IsCommand(&request.command))
            return Outcome::NotRecognised;
        // A null pointer gets size 0 whatever the caller claimed, so pointer and size agree for
        // the handlers.
        const Buffers buffers = {static_cast<const uint8_t*>(request.inBuffer), request.inBuffer ? request.inSize : 0,
                                 static_cast<uint8_t*>(request.outBuffer), request.outBuffer ? request.outSize : 0,
                                 request.bytesReturned};
        return Run(request.code, buffers) ? Outcome::Succeeded : Outcome::Failed;
    }
    if (size == sizeof(QVBDA_REQUEST_INLINE)) {
        auto* record = static_cast<QVBDA_REQUEST_INLINE*>(data);
        if (!IsCommand(&record->command))
            return Outcome::NotRecognised;
        // Sizes beyond the record's own buffers would reach past it.
        if (record->inSize > sizeof(record->input) || record->outSize > sizeof(record->output))
            return Outcome::Failed;
        // The buffers lie inside the caller's own record, so the answer and the byte count are
        // written straight into the property data.
        const Buffers buffers = {record->input, record->inSize, record->output, record->outSize,
                                 &record->bytesReturned};
        return Run(record->code, buffers) ? Outcome::Succeeded : Outcome::Failed;
    }
    return Outcome::NotRecognised;
}

bool SatelliteRequests::Run(uint32_t code, const Buffers& buffers) {
    // These succeed before any buffer is looked at, so they work with null buffers too and leave
    // the byte count untouched.
    for (uint32_t noEffect : kNoEffectCodes) {
        if (code == noEffect)
            return true;
    }
    switch (code) {
    case QVBDA_IOCTL_SET_LNB_POWER:
        return SetLnbPower(buffers);
    case QVBDA_IOCTL_SEND_DISEQC:
        return SendDiseqc(buffers);
    case QVBDA_IOCTL_GET_DISEQC:
        return GetDiseqc(buffers);
    case kFixedInputCode:
        return buffers.in && buffers.inSize == kFixedInputSize;
    case QVBDA_IOCTL_GET_DEVICE_INFO:
        return GetDeviceInfo(buffers);
    case QVBDA_IOCTL_GET_DRIVER_INFO:
        return GetDriverInfo(buffers);
    case QVBDA_IOCTL_SET_LNB_DATA:
        return SetLnbData(buffers);
    case QVBDA_IOCTL_GET_LNB_DATA:
        return GetLnbData(buffers);
    default:
        return false;
    }
}

bool SatelliteRequests::SetLnbPower(const Buffers& buffers) {
    if (!buffers.in || buffers.inSize < 1)
        return false;
    std::lock_guard<std::mutex> lock(mutex_);
    // Any non-zero byte is stored as 1: 5 turns the power on just as 1 does, and GetLnbData then
    // reports 1.
    lnb_.lnbPower = buffers.in[0] != 0 ? 1 : 0;
    return true;
}

bool SatelliteRequests::SendDiseqc(const Buffers& buffers) {
    SetReturned(buffers.returned, 0);
    if (!buffers.in || buffers.inSize != sizeof(QVBDA_DISEQC_DATA))
        return false;
    const uint32_t length = GetU32(buffers.in + offsetof(QVBDA_DISEQC_DATA, length));
    // A length outside 3 to 6 leaves the previous message in place, with the byte count already at
    // 0.
    if (length < 3 || length > 6)
        return false;
    std::lock_guard<std::mutex> lock(mutex_);
    lastDiseqc_.length = length;
    // The whole message field is kept, including bytes beyond length, so GetDiseqc returns them as
    // they were sent.
    std::memcpy(lastDiseqc_.message, buffers.in + offsetof(QVBDA_DISEQC_DATA, message), sizeof(lastDiseqc_.message));
    return true;
}

bool SatelliteRequests::GetDiseqc(const Buffers& buffers) {
    if (!buffers.out || buffers.outSize != sizeof(QVBDA_DISEQC_DATA)) {
        SetReturned(buffers.returned, 0);
        return false;
    }
    // Before the first accepted message this still succeeds and gives length 0 with a message of
    // zeros.
    std::lock_guard<std::mutex> lock(mutex_);
    PutU32(buffers.out + offsetof(QVBDA_DISEQC_DATA, length), lastDiseqc_.length);
    std::memcpy(buffers.out + offsetof(QVBDA_DISEQC_DATA, message), lastDiseqc_.message, sizeof(lastDiseqc_.message));
    SetReturned(buffers.returned, sizeof(QVBDA_DISEQC_DATA));
    return true;
}

SatelliteRequests::SatelliteRequests(const char* modelName) {
    // modelName_ starts as all zeros and at most 31 of its 32 characters are filled, so a longer
    // name is cut and still ends in a zero.
    std::strncpy(modelName_, modelName, sizeof(modelName_) - 1);
}

bool SatelliteRequests::GetDeviceInfo(const Buffers& buffers) const {
    if (!buffers.out || buffers.outSize < sizeof(QvDeviceInfo))
        return false;
    // Only the listed fields are written; the rest stays as the caller left it.
    uint8_t* out = buffers.out;
    // Copies the name and its zero, not the whole field: "NQ4630" writes 7 bytes.
    std::memcpy(out + offsetof(QvDeviceInfo, modelName), modelName_, std::strlen(modelName_) + 1);
    PutU32(out + offsetof(QvDeviceInfo, frontEndType), kFrontEndSatellite);
    out[offsetof(QvDeviceInfo, boardVariant)] = kStandardBoard;
    std::memcpy(out + offsetof(QvDeviceInfo, macAddress), kMacAddress, sizeof(kMacAddress));
    out[offsetof(QvDeviceInfo, ciSlotPresent)] = 0;
    PutU32(out + offsetof(QvDeviceInfo, packetSize), kPacketSize);
    SetReturned(buffers.returned, sizeof(QvDeviceInfo));
    return true;
}

bool SatelliteRequests::GetDriverInfo(const Buffers& buffers) const {
    if (!buffers.out || buffers.outSize < sizeof(QvDriverInfo))
        return false;
    uint8_t* out = buffers.out;
    std::memcpy(out + offsetof(QvDriverInfo, driverVersion), kDriverVersion, sizeof(kDriverVersion));
    std::memcpy(out + offsetof(QvDriverInfo, buildDateTime), kBuildDateTime, sizeof(kBuildDateTime));
    // These constants are arrays, so sizeof counts the text and its zero, here 8 bytes; as
    // pointers they would yield the pointer's size.
    std::memcpy(out + offsetof(QvDriverInfo, makerName), kMakerName, sizeof(kMakerName));
    std::memcpy(out + offsetof(QvDriverInfo, boardDescription), kBoardDescription, sizeof(kBoardDescription));
    PutU32(out + offsetof(QvDriverInfo, testStreamGenerator), kTestStreamGenerator);
    SetReturned(buffers.returned, sizeof(QvDriverInfo));
    return true;
}

bool SatelliteRequests::SetLnbData(const Buffers& buffers) {
    SetReturned(buffers.returned, 0);
    if (!buffers.in || buffers.inSize != sizeof(QVBDA_LNB_DATA))
        return false;
    const uint8_t* in = buffers.in;
    std::lock_guard<std::mutex> lock(mutex_);
    // The single bytes have no keep value and replace what is there, the LNB power included,
    // unlike the three frequencies below.
    lnb_.lnbPower = in[offsetof(QVBDA_LNB_DATA, lnbPower)];
    lnb_.burstSelector = in[offsetof(QVBDA_LNB_DATA, burstSelector)];
    // -1 keeps the value that is there.
    auto take = [in](std::size_t offset, int32_t& field) {
        const auto value = static_cast<int32_t>(GetU32(in + offset));
        if (value != -1)
            field = value;
    };
    // With 9750 stored, an input of FF FF FF FF reads as -1 and leaves 9750, while 0 is a real
    // value and overwrites it.
    take(offsetof(QVBDA_LNB_DATA, lowOscillator), lnb_.lowOscillator);
    take(offsetof(QVBDA_LNB_DATA, highOscillator), lnb_.highOscillator);
    take(offsetof(QVBDA_LNB_DATA, switchFrequency), lnb_.switchFrequency);
    lnb_.toneMode = in[offsetof(QVBDA_LNB_DATA, toneMode)];
    lnb_.diseqcPort = in[offsetof(QVBDA_LNB_DATA, diseqcPort)];
    return true;
}

bool SatelliteRequests::GetLnbData(const Buffers& buffers) const {
    SetReturned(buffers.returned, 0);
    if (!buffers.out || buffers.outSize != sizeof(QVBDA_LNB_DATA))
        return false;
    uint8_t* out = buffers.out;
    std::lock_guard<std::mutex> lock(mutex_);
    out[offsetof(QVBDA_LNB_DATA, lnbPower)] = lnb_.lnbPower;
    out[offsetof(QVBDA_LNB_DATA, burstSelector)] = lnb_.burstSelector;
    PutU32(out + offsetof(QVBDA_LNB_DATA, lowOscillator), static_cast<uint32_t>(lnb_.lowOscillator));
    PutU32(out + offsetof(QVBDA_LNB_DATA, highOscillator), static_cast<uint32_t>(lnb_.highOscillator));
    PutU32(out + offsetof(QVBDA_LNB_DATA, switchFrequency), static_cast<uint32_t>(lnb_.switchFrequency));
    out[offsetof(QVBDA_LNB_DATA, toneMode)] = lnb_.toneMode;
    out[offsetof(QVBDA_LNB_DATA, diseqcPort)] = lnb_.diseqcPort;
    return true;
}

std::pair<int, int> SatelliteRequests::LnbOscillators() const {
    // One lock covers both reads, so the pair comes from the same LNB data and not half from a
    // newer one.
    std::lock_guard<std::mutex> lock(mutex_);
    return {lnb_.lowOscillator, lnb_.highOscillator};
}

}  // namespace sim
