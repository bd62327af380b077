/*
 * Answers private control requests by turning the caller's record into one internal form and
 * running the handler for its code. The record comes in two shapes: one holds its buffers inside
 * itself, the other holds addresses, laid out differently for 32-bit and 64-bit callers. Both end
 * up in the same request structure, so the handlers need not know which shape arrived, except
 * where a missing buffer matters. Caller memory is reached only through the RequestCaller, and
 * handlers go through size-checked helpers before they touch the front end or the stored driver
 * data. A record that does not carry the expected identifier is told apart from one that was
 * understood but failed.
 */
#include "drivers/tuner/PrivateRequests.h"

#include "lumarq/DriverRequestCodes.h"

namespace tuner {

namespace {

// Codes that succeed without effect.
constexpr uint32_t kNoEffectCodes[] = {0xAA000194, 0xAA0001A8, 0xAA0001B0, QVBDA_IOCTL_CHECK_INTERFACE};
// A code that takes exactly 44 input bytes and does nothing with them.
constexpr uint32_t kFixedInputCode = 0xAA0001E8;
constexpr uint32_t kFixedInputSize = 44;

// The LNB record must match its size exactly, while the two info sizes below are minimums that a
// larger buffer also meets.
constexpr uint32_t kLnbDataSize = 20;
constexpr uint32_t kDeviceInfoSize = 240;
constexpr uint32_t kDriverInfoSize = 256;
constexpr uint32_t kEepromBytes = 10;
// With ten bytes from offset 4, reads and writes both cover EEPROM offsets 4 to 13 and nothing
// else.
constexpr uint8_t kEepromFirstOffset = 4;
// Twelve 32-bit words. A mapping query needs an output buffer of exactly this size too, though
// only its first five words are filled.
constexpr uint32_t kMappingRequestSize = 48;
constexpr uint32_t kMappingReplyWords = 5;

constexpr char kModelName[] = "NQ4630";
constexpr uint32_t kFrontEndSatellite = 1;
constexpr uint8_t kStandardBoard = 255;
constexpr uint32_t kPacketSize = 188;
constexpr uint8_t kDriverVersion[4] = {0x10, 0x34, 0x00, 0x00};
// "Mmm dd yyyy hh:mm:ss" and the zero.
constexpr char kBuildDateTime[] = __DATE__ " " __TIME__;
// Eleven characters of date, a space, eight of time and the zero. The text goes to offset 4 of the
// driver info and must end before the maker name at 26.
static_assert(sizeof(kBuildDateTime) == 21);
// Eight bytes with its zero, which fills offsets 26 to 33 exactly. A longer name would be cut by
// the board description, written afterwards at 34.
constexpr char kMakerName[] = "Marbrel";
constexpr char kBoardDescription[] = "PCI DVB CX-88x 4630 A+D";

// Stores the low byte first whatever the host's byte order, so 188 becomes BC 00 00 00.
void PutU32(uint8_t* at, uint32_t value) {
    for (int i = 0; i < 4; ++i)
        at[i] = static_cast<uint8_t>(value >> (8 * i));
}

uint32_t GetU32(const uint8_t* at) {
    // Each byte is widened to unsigned before its shift; otherwise a top byte of 0x80 or more
    // would be shifted into the sign bit of an int.
    return static_cast<uint32_t>(at[0]) | static_cast<uint32_t>(at[1]) << 8 | static_cast<uint32_t>(at[2]) << 16 |
           static_cast<uint32_t>(at[3]) << 24;
}

uint64_t GetU64(const uint8_t* at) { return GetU32(at) | static_cast<uint64_t>(GetU32(at + 4)) << 32; }

// Rebuilds the identifier as it lies in memory, with the first three parts low byte first and the
// last eight bytes in order, then compares it byte by byte. The caller must supply at least 16
// bytes.
bool IsCommand(const uint8_t* head) {
    uint8_t expected[16];
    PutU32(expected, kQvbdaCommandGuid.data1);
    expected[4] = static_cast<uint8_t>(kQvbdaCommandGuid.data2);
    expected[5] = static_cast<uint8_t>(kQvbdaCommandGuid.data2 >> 8);
    expected[6] = static_cast<uint8_t>(kQvbdaCommandGuid.data3);
    expected[7] = static_cast<uint8_t>(kQvbdaCommandGuid.data3 >> 8);
    for (int i = 0; i < 8; ++i)
        expected[8 + i] = kQvbdaCommandGuid.data4[i];
    for (int i = 0; i < 16; ++i) {
        if (head[i] != expected[i])
            return false;
    }
    return true;
}

}  // namespace

// One request with its buffers, after the record has been read; an address
// of 0 is a missing buffer.
struct PrivateRequestChannel::Request {
    uint32_t code = 0;
    uint64_t in = 0;
    uint32_t inSize = 0;
    uint64_t out = 0;
    uint32_t outSize = 0;
    // Address of the 32-bit count of bytes returned; 0 means the caller does not want it.
    uint64_t returned = 0;
    // Lets ResetMapping tell built-in buffers, whose addresses are filled in by Handle, from
    // buffers the caller really passed.
    bool inlineRecord = false;

    // The exact tests serve fixed records, where a longer buffer is refused as well as a shorter
    // one; the AtLeast tests accept spare room.
    bool HasInput(uint32_t size) const { return in != 0 && inSize == size; }
    bool HasInputOfAtLeast(uint32_t size) const { return in != 0 && inSize >= size; }
    bool HasOutput(uint32_t size) const { return out != 0 && outSize == size; }
    bool HasOutputOfAtLeast(uint32_t size) const { return out != 0 && outSize >= size; }

    // Reads of input bytes and writes of output bytes within the declared
    // sizes only.
    bool ReadInput(RequestCaller& caller, void* to, uint32_t size) const {
        return in != 0 && size <= inSize && caller.Read(in, to, size);
    }
    bool WriteOutput(RequestCaller& caller, uint32_t offset, const void* from, uint32_t size) const {
        // The offset is compared first so that the subtraction cannot wrap. With outSize 240,
        // offset 44 leaves 196 bytes; offset 241 would otherwise leave about four billion.
        return out != 0 && offset <= outSize && size <= outSize - offset && caller.Write(out + offset, from, size);
    }
    // The bytes-returned word, written only when its address is given.
    bool SetReturned(RequestCaller& caller, uint32_t bytes) const {
        // A missing count address is a success, so handlers can chain this call without failing
        // callers that left it out.
        if (returned == 0)
            return true;
        uint8_t word[4];
        PutU32(word, bytes);
        return caller.Write(returned, word, sizeof(word));
    }
};

// Tells the record's shape from its length, and for address records also from the caller's
// bitness. A length that fits neither, or a 32-bit record from a 64-bit process, is not
// recognised. Memory that cannot be read gives Failed, even before the identifier has been seen.
RequestOutcome PrivateRequestChannel::Handle(const RequestCall& call, RequestCaller& caller) {
    if (call.data == 0)
        return RequestOutcome::NotRecognised;
    Request request;
    if (call.length == kInlineRequestSize) {
        // The whole record must be writable as well as readable, because the output and the byte
        // count go back into it.
        if (!caller.CanRead(call.data, kInlineRequestSize) || !caller.CanWrite(call.data, kInlineRequestSize))
            return RequestOutcome::Failed;
        uint8_t head[20];
        uint8_t inSize[4];
        uint8_t outSize[4];
        // The inline layout is identifier at 0, code at 16, input at 20, input size at 4116,
        // output at 4120, output size at 8216 and byte count at 8220. That leaves 4096 bytes for
        // each buffer. Only the head and the two sizes are copied here; a handler fetches the
        // input it needs.
        if (!caller.Read(call.data, head, sizeof(head)) || !caller.Read(call.data + 4116, inSize, 4) ||
            !caller.Read(call.data + 8216, outSize, 4))
            return RequestOutcome::Failed;
        if (!IsCommand(head))
            return RequestOutcome::NotRecognised;
        request.code = GetU32(head + 16);
        request.in = call.data + 20;
        request.inSize = GetU32(inSize);
        request.out = call.data + 4120;
        request.outSize = GetU32(outSize);
        request.returned = call.data + 8220;
        request.inlineRecord = true;
        // Sizes beyond the record's own buffers would reach past it.
        if (request.inSize > kInlineBufferSize || request.outSize > kInlineBufferSize)
            return RequestOutcome::Failed;
    } else if ((call.length == kPointerRequest32Size && call.from32BitProcess) ||
               (call.length == kPointerRequest64Size && !call.from32BitProcess)) {
        // Copied once, before any field is used.
        uint8_t record[kPointerRequest64Size];
        if (!caller.Read(call.data, record, call.length))
            return RequestOutcome::Failed;
        if (!IsCommand(record))
            return RequestOutcome::NotRecognised;
        request.code = GetU32(record + 16);
        // The 32-bit record packs its fields every four bytes. In the 64-bit one the addresses are
        // aligned to eight, so bytes 20 to 23, 36 to 39 and 52 to 55 are padding and are skipped.
        if (call.length == kPointerRequest32Size) {
            request.in = GetU32(record + 20);
            request.inSize = GetU32(record + 24);
            request.out = GetU32(record + 28);
            request.outSize = GetU32(record + 32);
            request.returned = GetU32(record + 36);
        } else {
            request.in = GetU64(record + 24);
            request.inSize = GetU32(record + 32);
            request.out = GetU64(record + 40);
            request.outSize = GetU32(record + 48);
            request.returned = GetU64(record + 56);
        }
        // An address of 0 passes here whatever its size, since some codes need no buffer; the
        // handler refuses it where one is required.
        if ((request.in != 0 && !caller.CanRead(request.in, request.inSize)) ||
            (request.out != 0 && !caller.CanWrite(request.out, request.outSize)) ||
            (request.returned != 0 && !caller.CanWrite(request.returned, 4)))
            return RequestOutcome::Failed;
    } else {
        return RequestOutcome::NotRecognised;
    }
    return Run(request, caller) ? RequestOutcome::Succeeded : RequestOutcome::Failed;
}

// The no-effect codes are matched first and succeed without a look at the buffers or the byte
// count. For the others the handler's answer is the outcome.
bool PrivateRequestChannel::Run(const Request& request, RequestCaller& caller) {
    for (const uint32_t noEffect : kNoEffectCodes) {
        if (request.code == noEffect)
            return true;
    }
    switch (request.code) {
    case QVBDA_IOCTL_SET_LNB_POWER: return SetLnbPower(request, caller);
    case QVBDA_IOCTL_SEND_DISEQC: return SendDiseqc(request, caller);
    case QVBDA_IOCTL_GET_DISEQC: return GetDiseqc(request, caller);
    // Only the presence and size of the input are checked; its bytes are not read.
    case kFixedInputCode: return request.HasInput(kFixedInputSize);
    case QVBDA_IOCTL_GET_DEVICE_INFO: return GetDeviceInfo(request, caller);
    case QVBDA_IOCTL_GET_DRIVER_INFO: return GetDriverInfo(request, caller);
    case QVBDA_IOCTL_SET_LNB_DATA: return SetLnbData(request, caller);
    case QVBDA_IOCTL_GET_LNB_DATA: return GetLnbData(request, caller);
    case QVBDA_IOCTL_WRITE_EEPROM: return WriteEeprom(request, caller);
    case QVBDA_IOCTL_READ_EEPROM: return ReadEeprom(request, caller);
    case QVBDA_IOCTL_RESET_T2S_MAPPING: return ResetMapping(request, caller);
    case QVBDA_IOCTL_SET_T2S_MAPPING: return SetMapping(request, caller);
    case QVBDA_IOCTL_GET_T2S_MAPPING: return GetMapping(request, caller);
    case QVBDA_IOCTL_ENABLE_T2S_MAPPING: return EnableMapping(request, caller);
    case QVBDA_IOCTL_SET_TSGEN_SIMULATOR: return SetTsGenSimulator(request, caller);
    default: return false;  // the CI, device-active, option codes and every unknown one
    }
}

bool PrivateRequestChannel::SetLnbPower(const Request& request, RequestCaller& caller) {
    uint8_t on = 0;
    if (!request.HasInputOfAtLeast(1) || !request.ReadInput(caller, &on, 1))
        return false;
    // Any value other than 0 switches the power on, and only the first input byte counts.
    if (on != 0)
        m_frontEnd.LnbPowerOn();
    else
        m_frontEnd.LnbPowerOff();
    return true;
}

bool PrivateRequestChannel::SendDiseqc(const Request& request, RequestCaller& caller) {
    // Clearing the count before anything else means that a request refused further down still
    // reports 0 bytes.
    if (!request.SetReturned(caller, 0))
        return false;
    uint8_t data[kDiseqcRecordSize];
    DiseqcRecord record;
    if (!request.HasInput(kDiseqcRecordSize) || !request.ReadInput(caller, data, sizeof(data)) ||
        !ParseDiseqcRecord(data, sizeof(data), &record))
        return false;
    return m_frontEnd.SendDiseqcRecord(record);
}

bool PrivateRequestChannel::GetDiseqc(const Request& request, RequestCaller& caller) {
    if (!request.HasOutput(kDiseqcRecordSize)) {
        // The request fails in any case, so the result of clearing the count is not needed.
        request.SetReturned(caller, 0);
        return false;
    }
    const DiseqcRecord record = m_frontEnd.LastDiseqcRecord();
    uint8_t data[kDiseqcRecordSize];
    // The length word comes first and the message follows at byte 4, so the record size must have
    // room for both.
    PutU32(data, record.length);
    for (uint32_t i = 0; i < sizeof(record.message); ++i)
        data[4 + i] = record.message[i];
    // The count is set only once the record has been written, so it does not announce data that
    // failed to arrive.
    return request.WriteOutput(caller, 0, data, sizeof(data)) && request.SetReturned(caller, kDiseqcRecordSize);
}

bool PrivateRequestChannel::GetDeviceInfo(const Request& request, RequestCaller& caller) {
    if (!request.HasOutputOfAtLeast(kDeviceInfoSize))
        return false;
    // Only the listed fields are written; the rest stays as the caller left it.
    uint8_t word[4];
    PutU32(word, kFrontEndSatellite);
    if (!request.WriteOutput(caller, 0, kModelName, sizeof(kModelName)) ||
        !request.WriteOutput(caller, 32, word, 4) || !request.WriteOutput(caller, 36, &kStandardBoard, 1))
        return false;
    uint8_t mac[6];
    // An unreadable MAC address does not fail the request; bytes 37 to 42 are then left alone.
    // Only a failed write to the caller does.
    if (m_frontEnd.ReadMacAddress(mac) && !request.WriteOutput(caller, 37, mac, sizeof(mac)))
        return false;
    const uint8_t noCiSlot = 0;
    PutU32(word, kPacketSize);
    // The count covers the full 240 bytes, although the last field written ends at byte 47.
    return request.WriteOutput(caller, 43, &noCiSlot, 1) && request.WriteOutput(caller, 44, word, 4) &&
           request.SetReturned(caller, kDeviceInfoSize);
}

bool PrivateRequestChannel::GetDriverInfo(const Request& request, RequestCaller& caller) {
    if (!request.HasOutputOfAtLeast(kDriverInfoSize))
        return false;
    uint8_t word[4];
    // The simulator setting is widened to a 32-bit word for offset 68. It is the value last given
    // to the front end, which SetTsGenSimulator changes.
    PutU32(word, m_frontEnd.TsGenSimulator());
    return request.WriteOutput(caller, 0, kDriverVersion, sizeof(kDriverVersion)) &&
           request.WriteOutput(caller, 4, kBuildDateTime, sizeof(kBuildDateTime)) &&
           request.WriteOutput(caller, 26, kMakerName, sizeof(kMakerName)) &&
           request.WriteOutput(caller, 34, kBoardDescription, sizeof(kBoardDescription)) &&
           request.WriteOutput(caller, 68, word, 4) && request.SetReturned(caller, kDriverInfoSize);
}

bool PrivateRequestChannel::SetLnbData(const Request& request, RequestCaller& caller) {
    if (!request.SetReturned(caller, 0))
        return false;
    uint8_t in[kLnbDataSize];
    if (!request.HasInput(kLnbDataSize) || !request.ReadInput(caller, in, sizeof(in)))
        return false;
    LnbData data;
    data.lnbPower = in[0];
    data.burstSelector = in[1];
    // The three frequencies are signed, and the cast keeps the bit pattern. They start at byte 4;
    // bytes 2, 3, 18 and 19 of the record are ignored.
    data.lowMhz = static_cast<int32_t>(GetU32(in + 4));
    data.highMhz = static_cast<int32_t>(GetU32(in + 8));
    data.switchMhz = static_cast<int32_t>(GetU32(in + 12));
    data.toneMode = in[16];
    data.diseqcPort = in[17];
    m_frontEnd.SetLnbData(data);
    return true;
}

bool PrivateRequestChannel::GetLnbData(const Request& request, RequestCaller& caller) {
    if (!request.SetReturned(caller, 0) || !request.HasOutput(kLnbDataSize))
        return false;
    const LnbData data = m_frontEnd.GetLnbData();
    // Bytes 2, 3, 18 and 19 are the caller's.
    const uint8_t head[2] = {data.lnbPower, data.burstSelector};
    // Holds record bytes 4 to 17, so index 12 lands at byte 16 and index 13 at byte 17, the
    // offsets SetLnbData reads. Writing in two pieces is what spares the bytes between them.
    uint8_t middle[14];
    PutU32(middle, static_cast<uint32_t>(data.lowMhz));
    PutU32(middle + 4, static_cast<uint32_t>(data.highMhz));
    PutU32(middle + 8, static_cast<uint32_t>(data.switchMhz));
    middle[12] = data.toneMode;
    middle[13] = data.diseqcPort;
    return request.WriteOutput(caller, 0, head, sizeof(head)) && request.WriteOutput(caller, 4, middle, sizeof(middle));
}

bool PrivateRequestChannel::WriteEeprom(const Request& request, RequestCaller& caller) {
    uint8_t bytes[kEepromBytes];
    // The caller's right to change the device is checked before the input is looked at. All ten
    // bytes are fetched before the first is written, so a bad input buffer cannot leave the EEPROM
    // half changed.
    if (!request.SetReturned(caller, 0) || !caller.MayChangeDevice() || !request.HasInputOfAtLeast(kEepromBytes) ||
        !request.ReadInput(caller, bytes, sizeof(bytes)))
        return false;
    for (uint32_t i = 0; i < kEepromBytes; ++i) {
        if (!m_frontEnd.WriteEepromByte(static_cast<uint8_t>(kEepromFirstOffset + i), bytes[i]))
            return false;  // the bytes before it stay written
    }
    return true;
}

bool PrivateRequestChannel::ReadEeprom(const Request& request, RequestCaller& caller) {
    uint8_t bytes[kEepromBytes];
    // The order matters: the size is checked before the hardware is read, and the caller's buffer
    // stays untouched if that read fails.
    return request.HasOutputOfAtLeast(kEepromBytes) && m_frontEnd.ReadEeprom(kEepromFirstOffset, bytes, kEepromBytes) &&
           request.WriteOutput(caller, 0, bytes, sizeof(bytes)) && request.SetReturned(caller, kEepromBytes);
}

bool PrivateRequestChannel::ResetMapping(const Request& request, RequestCaller& caller) {
    if (!request.SetReturned(caller, 0))
        return false;
    // The inline record's buffers are its own fields: only their sizes count.
    const bool addressesZero = request.inlineRecord || (request.in == 0 && request.out == 0);
    // This request carries no data, so a declared size other than 0 is refused even when its
    // address is 0.
    if (!addressesZero || request.inSize != 0 || request.outSize != 0)
        return false;
    m_frontEnd.ResetMapping();
    return true;
}

bool PrivateRequestChannel::SetMapping(const Request& request, RequestCaller& caller) {
    uint8_t in[kMappingRequestSize];
    if (!request.SetReturned(caller, 0) || !request.HasInput(kMappingRequestSize) ||
        !request.ReadInput(caller, in, sizeof(in)))
        return false;
    int32_t words[12];
    // The words are passed on as signed values without a check of their content; SetMappingEntry
    // decides whether they are accepted, and its answer is the request's.
    for (int i = 0; i < 12; ++i)
        words[i] = static_cast<int32_t>(GetU32(in + 4 * i));
    return m_frontEnd.SetMappingEntry(words);
}

bool PrivateRequestChannel::GetMapping(const Request& request, RequestCaller& caller) {
    uint8_t in[4];
    if (!request.SetReturned(caller, 0) || !request.HasInput(4) || !request.HasOutput(kMappingRequestSize) ||
        !request.ReadInput(caller, in, sizeof(in)))
        return false;
    const uint32_t index = GetU32(in);
    // The index is unsigned, so a caller's -1 arrives as 4294967295 and is refused by this one
    // test.
    if (index >= kMappingEntries)
        return false;
    const T2SMappingEntry entry = m_frontEnd.MappingEntry(index);
    // The reply repeats the index and turns the polarisation round: a stored 0 is reported as 1,
    // and any other value as 0.
    const uint32_t words[kMappingReplyWords] = {index, static_cast<uint32_t>(entry.key),
                                                static_cast<uint32_t>(entry.satelliteFrequency),
                                                static_cast<uint32_t>(entry.symbolRate),
                                                entry.polarisation == 0 ? 1u : 0u};
    uint8_t out[4 * kMappingReplyWords];
    for (uint32_t i = 0; i < kMappingReplyWords; ++i)
        PutU32(out + 4 * i, words[i]);
    // Words 5 to 11 are the caller's.
    return request.WriteOutput(caller, 0, out, sizeof(out)) && request.SetReturned(caller, kMappingRequestSize);
}

// Checks only that one input byte was supplied. Its value is not read, so 0 and 1 get the same
// answer and change nothing.
bool PrivateRequestChannel::EnableMapping(const Request& request, RequestCaller& caller) {
    // The mapping is used whenever a tune comes through the emulation filter.
    return request.SetReturned(caller, 0) && request.HasInput(1);
}

bool PrivateRequestChannel::SetTsGenSimulator(const Request& request, RequestCaller& caller) {
    uint8_t value = 0;
    // The value is stored in the driver data before the front end takes it over. If storing fails,
    // the running setting keeps its old value and the request fails.
    if (!caller.MayChangeDevice() || !request.HasInputOfAtLeast(1) || !request.ReadInput(caller, &value, 1) ||
        !m_driverData.WriteTsGenSimulator(value))
        return false;
    m_frontEnd.SetTsGenSimulator(value);
    return true;
}

}  // namespace tuner
