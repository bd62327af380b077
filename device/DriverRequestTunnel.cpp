// The request record and its buffers live on the caller's stack for the
// length of the synchronous property call.
#include "device/DriverRequestTunnel.h"

#include <cstring>
#include <string>

namespace {

// Instance data of the property call; the driver does not read it.
constexpr DWORD kInstanceDataSize = 24;

// These are compared for equality and not tested as bits: a combined value such as 3 matches no
// row of the table.
constexpr uint32_t kFrontEndSatellite = 1;
constexpr uint32_t kFrontEndTerrestrial = 2;
constexpr uint32_t kFrontEndCable = 4;
constexpr uint32_t kFrontEndAtsc = 8;
constexpr uint8_t kStandardBoard = 255;

struct ModelKind {
    int32_t model;
    int32_t kind;
};

// By front end: with a CI slot, standard board, other board.
struct FrontEndModels {
    uint32_t frontEnd;
    ModelKind withCI;
    ModelKind standard;
    ModelKind other;
};

// The model is unique to its cell, but the kind is not: terrestrial and ATSC boards share 32, 8
// and 64, and two cable columns share 128. The model cannot be derived from the kind.
const FrontEndModels kFrontEndModels[] = {
    {kFrontEndSatellite, {31, 2}, {28, 1}, {34, 256}},
    {kFrontEndTerrestrial, {33, 32}, {30, 8}, {36, 64}},
    {kFrontEndCable, {32, 4}, {29, 128}, {35, 128}},
    {kFrontEndAtsc, {38, 32}, {37, 8}, {40, 64}},
};

// The length is bounded because the name may fill its array without a terminator. The search is
// case-sensitive.
bool NameContains(const QvDeviceInfo& info, const char* text) {
    const std::string name(info.modelName, strnlen(info.modelName, sizeof(info.modelName)));
    return name.find(text) != std::string::npos;
}

}  // namespace

// Queries also go through Set: the driver reaches the caller's output buffer by the pointer inside
// the record, so no property Get is involved. The other request methods end here, directly or
// through SendInput and SendOutput.
int CDriverRequestTunnel::SendDriverRequest(DWORD code, void* in, DWORD inSize, void* out, DWORD outSize,
                                            DWORD* bytesReturned) const {
    if (!m_pin)
        return 0;
    QVBDA_REQUEST request;
    std::memset(&request, 0, sizeof(request));
    request.command = QVBDA_COMMAND_GUID;
    request.code = code;
    request.inBuffer = in;
    request.inSize = inSize;
    request.outBuffer = out;
    request.outSize = outSize;
    request.bytesReturned = reinterpret_cast<uint32_t*>(bytesReturned);
    BYTE instance[kInstanceDataSize] = {};
    const HRESULT hr = m_pin->Set(QVBDA_PROPSET, 0, instance, sizeof(instance), &request, sizeof(request));
    return SUCCEEDED(hr) ? 1 : 0;
}

// Sends exactly `needed` bytes even when the caller offers more, so the driver sees the fixed size
// of the request. The const_cast is there because the record has one pointer type for both
// directions.
int CDriverRequestTunnel::SendInput(DWORD code, const void* data, DWORD size, DWORD needed) const {
    if (!data || size < needed)
        return 0;
    DWORD returned = 0;
    return SendDriverRequest(code, const_cast<void*>(data), needed, nullptr, 0, &returned);
}

// The mirror of SendInput: the driver is offered `needed` bytes, however large the buffer is. The
// number of bytes it reports back stays in a local and does not reach the caller.
int CDriverRequestTunnel::SendOutput(DWORD code, void* buffer, DWORD size, DWORD needed) const {
    if (!buffer || size < needed)
        return 0;
    DWORD returned = 0;
    return SendDriverRequest(code, nullptr, 0, buffer, needed, &returned);
}

int CDriverRequestTunnel::QueryDeviceInfo(void* buffer, DWORD size) const {
    return SendOutput(QVBDA_IOCTL_GET_DEVICE_INFO, buffer, size, sizeof(QvDeviceInfo));
}

int CDriverRequestTunnel::QueryDriverInfo(void* buffer, DWORD size) const {
    return SendOutput(QVBDA_IOCTL_GET_DRIVER_INFO, buffer, size, sizeof(QvDriverInfo));
}

int CDriverRequestTunnel::SendLnbPower(int on) const {
    // Reduced to one byte of 0 or 1, so a caller's 256 does not turn into 0 by truncation.
    const uint8_t value = on != 0 ? 1 : 0;
    return SendInput(QVBDA_IOCTL_SET_LNB_POWER, &value, sizeof(value), sizeof(value));
}

int CDriverRequestTunnel::QueryCIState(void* buffer, DWORD size) const {
    return SendOutput(QVBDA_IOCTL_GET_CI_STATE, buffer, size, kCIStatusReplySize);
}

int CDriverRequestTunnel::QueryCIAppInfo(void* buffer, DWORD size) const {
    return SendOutput(QVBDA_IOCTL_GET_CI_APP_INFO, buffer, size, kCIAppInfoReplySize);
}

int CDriverRequestTunnel::SendCIInit() const {
    DWORD returned = 0;
    // Calls SendDriverRequest directly because SendInput and SendOutput refuse a null buffer, and
    // this request carries none.
    return SendDriverRequest(QVBDA_IOCTL_CI_INIT, nullptr, 0, nullptr, 0, &returned);
}

int CDriverRequestTunnel::SendClearCIEvent(HANDLE event) const {
    // The handle travels as its 32-bit value.
    const uint32_t value = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(event));
    return SendInput(QVBDA_IOCTL_CLEAR_CI_EVENT, &value, sizeof(value), sizeof(value));
}

int CDriverRequestTunnel::QueryCIMenu(void* buffer, DWORD size) const {
    return SendOutput(QVBDA_IOCTL_GET_CI_MENU, buffer, size, kCIMenuBlockSize);
}

// Goes through SendOutput although it carries an answer: the block has to be in the record's
// output buffer, which SendInput would leave null.
int CDriverRequestTunnel::SendCIMenuBlock(void* buffer, DWORD size) const {
    return SendOutput(QVBDA_IOCTL_SET_CI_MENU_ANSWER, buffer, size, kCIMenuBlockSize);
}

int CDriverRequestTunnel::SendCICloseMenu() const {
    DWORD returned = 0;
    return SendDriverRequest(QVBDA_IOCTL_CI_CLOSE_MENU, nullptr, 0, nullptr, 0, &returned);
}

int CDriverRequestTunnel::SendCIData(const void* data, int length) const {
    if (length < 0)
        return 0;
    // A length of 300 sends 44 bytes and 256 sends none, though the request is still made. The
    // masked count cannot exceed length, so in SendInput just the null check can still refuse it.
    const DWORD sent = static_cast<DWORD>(length) & 0xFF;
    return SendInput(QVBDA_IOCTL_SET_CI_DATA, data, static_cast<DWORD>(length), sent);
}

int CDriverRequestTunnel::SendSetCIEvent(HANDLE event) const {
    // Windows handles carry their meaning in the low 32 bits, so the narrowing keeps the event
    // usable in a 64-bit process.
    const uint32_t value = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(event));
    return SendInput(QVBDA_IOCTL_SET_CI_EVENT, &value, sizeof(value), sizeof(value));
}

int CDriverRequestTunnel::SendLnbData(const void* data, DWORD size) const {
    return SendInput(QVBDA_IOCTL_SET_LNB_DATA, data, size, sizeof(QVBDA_LNB_DATA));
}

int CDriverRequestTunnel::QueryLnbData(void* buffer, DWORD size) const {
    return SendOutput(QVBDA_IOCTL_GET_LNB_DATA, buffer, size, sizeof(QVBDA_LNB_DATA));
}

int CDriverRequestTunnel::SendDiseqcCommand(const void* data, DWORD size) const {
    return SendInput(QVBDA_IOCTL_SEND_DISEQC, data, size, sizeof(QVBDA_DISEQC_DATA));
}

int CDriverRequestTunnel::SendByteOption(const void* data, DWORD size) const {
    return SendInput(QVBDA_IOCTL_SET_BYTE_OPTION, data, size, 2);
}

int CDriverRequestTunnel::SendWordOption(const void* data, DWORD size) const {
    return SendInput(QVBDA_IOCTL_SET_WORD_OPTION, data, size, 4);
}

int CDriverRequestTunnel::SetDeviceActive(int on) const {
    const uint8_t value = on != 0 ? 1 : 0;
    return SendInput(QVBDA_IOCTL_SET_DEVICE_ACTIVE, &value, sizeof(value), sizeof(value));
}

// --- decisions on the device information -----------------------------------

TunerModelDecision DecideTunerModel(const QvDeviceInfo& info) {
    // Starts as an unknown front end that keeps its model and reports the board variant unchanged.
    // The steps below alter just what the device information calls for.
    TunerModelDecision decision = {false, 0, 0, true, info.boardVariant};
    for (const FrontEndModels& row : kFrontEndModels) {
        if (row.frontEnd != info.frontEndType)
            continue;
        // The CI slot outranks the board variant. A satellite board with a slot gets model 31,
        // kind 2 even when its variant is 255; without a slot, variant 255 gets 28, 1 and other
        // variants get 34, 256.
        const ModelKind& chosen = info.ciSlotPresent != 0                 ? row.withCI
                                  : info.boardVariant == kStandardBoard ? row.standard
                                                                          : row.other;
        decision.knownFrontEnd = true;
        decision.model = chosen.model;
        decision.kind = chosen.kind;
        break;
    }
    // The refusals below apply to known front ends; an unknown one returns with keepModel still
    // true.
    if (!decision.knownFrontEnd)
        return decision;
    // Boards 0 and 1, and the first board of the NQ72 line, are refused for
    // the model the list offers now.
    const bool firstNq72 = NameContains(info, "NQ72") && !NameContains(info, "NQ72A");
    if (info.boardVariant == 0 || info.boardVariant == 1 || firstNq72) {
        decision.keepModel = false;
        // Variants 0 and 1 pass through as they are; a first NQ72 board reports 1 whatever its
        // variant was.
        if (firstNq72)
            decision.boardVariantUsed = 1;
    }
    return decision;
}

void RemoveModelListEntry(int32_t (&models)[16], int index) {
    if (index < 0 || index >= 16)
        return;
    // Finds the end of the used part, which is 16 when the list is full and has no terminator.
    // With 28, 31, 34, 0 and index 1, end is 3: 34 moves to index 1, index 2 becomes 0. If the
    // entry is already 0, end equals index and nothing changes.
    int end = index;
    while (end < 16 && models[end] != 0)
        ++end;
    for (int i = index; i + 1 < end; ++i)
        models[i] = models[i + 1];
    if (end > index)
        models[end - 1] = 0;
}
