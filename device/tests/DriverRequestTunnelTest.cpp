// The private request tunnel against a recording property set: the record
// each request sends, byte by byte, and the replies it reads; and the model
// and kind a tuner gets from its device information.
#include "device/DriverRequestTunnel.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <vector>

namespace {

// Checks what a CDriverRequestTunnel hands to its pin, and how device data is turned into a tuner
// model. A tunnel call packs a 40-byte record and passes it to Set, where RecordingPropertySet
// copies it, follows the addresses inside it to the input bytes and the output buffer, and returns
// the result the test has chosen. The tests then pick the copy apart with ReadU32, which joins
// bytes low first and so needs no alignment. Addresses take four bytes in the record, so these
// checks need a build whose pointers fit in 32 bits. The tuner tests need no pin and build their
// input with Info.
uint32_t ReadU32(const uint8_t* at) {
    return static_cast<uint32_t>(at[0]) | static_cast<uint32_t>(at[1]) << 8 | static_cast<uint32_t>(at[2]) << 16 |
           static_cast<uint32_t>(at[3]) << 24;
}

// The antenna pin's property set as a driver sees it: every Set is kept, and
// the answer can fill the output buffer the record names.
class RecordingPropertySet : public IKsPropertySet {
public:
    // One Set call, copied by value. The buffers belong to the caller and need not outlive the
    // call, so a test that looks later must look at copies.
    struct Call {
        GUID set;
        DWORD id;
        DWORD instanceSize;
        std::vector<uint8_t> instance;
        std::vector<uint8_t> record;
        std::vector<uint8_t> input;  // the bytes the record's input names
    };

    // Returned by each later Set until a test changes it, so one pin can play success and failure
    // in turn.
    HRESULT result = S_OK;
    // Runs inside Set, before it returns, as a driver filling the buffer would. Left empty, the
    // output buffer stays untouched.
    std::function<void(uint8_t* out, uint32_t size)> answer;
    std::vector<Call> calls;

    STDMETHODIMP QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
    // The counts are constants because the pin lives on the test's stack: a Release from the
    // tunnel must not delete it.
    STDMETHODIMP_(ULONG) AddRef() override { return 2; }
    STDMETHODIMP_(ULONG) Release() override { return 1; }

    STDMETHODIMP Set(REFGUID set, DWORD id, LPVOID instance, DWORD instanceSize, LPVOID data,
                     DWORD dataSize) override {
        Call call{set, id, instanceSize, {}, {}, {}};
        const auto* instanceBytes = static_cast<const uint8_t*>(instance);
        call.instance.assign(instanceBytes, instanceBytes + instanceSize);
        const auto* bytes = static_cast<const uint8_t*>(data);
        call.record.assign(bytes, bytes + dataSize);
        // Only a record of the expected size is taken apart. One of another size is still kept in
        // the call, so a test can report the wrong size instead of this code reading past its end.
        if (dataSize == 40) {
            // Offsets 20 and 24 hold the input's address and length, 28 and 32 the same for the
            // output. An address of zero means that side has no buffer and is skipped.
            const auto* in = reinterpret_cast<const uint8_t*>(static_cast<uintptr_t>(ReadU32(bytes + 20)));
            if (in)
                call.input.assign(in, in + ReadU32(bytes + 24));
            auto* out = reinterpret_cast<uint8_t*>(static_cast<uintptr_t>(ReadU32(bytes + 28)));
            if (out && answer)
                answer(out, ReadU32(bytes + 32));
        }
        // The call is kept whatever the result is, so a request that the pin fails still counts as
        // sent.
        calls.push_back(call);
        return result;
    }
    STDMETHODIMP Get(REFGUID, DWORD, LPVOID, DWORD, LPVOID, DWORD, DWORD*) override { return E_NOTIMPL; }
    STDMETHODIMP QuerySupported(REFGUID, DWORD, DWORD*) override { return E_NOTIMPL; }
};

// Lays a GUID out as it lies in little-endian memory: the three number fields low byte first, then
// the last eight bytes in their written order. Data1 of 0x255E0082 becomes 82 00 5E 25.
std::vector<uint8_t> GuidBytes(const GUID& guid) {
    std::vector<uint8_t> bytes;
    for (int i = 0; i < 4; ++i)
        bytes.push_back(static_cast<uint8_t>(guid.Data1 >> (8 * i)));
    for (int i = 0; i < 2; ++i)
        bytes.push_back(static_cast<uint8_t>(guid.Data2 >> (8 * i)));
    for (int i = 0; i < 2; ++i)
        bytes.push_back(static_cast<uint8_t>(guid.Data3 >> (8 * i)));
    bytes.insert(bytes.end(), guid.Data4, guid.Data4 + 8);
    return bytes;
}

TEST(DriverRequestTunnel, TheRecordIsFortyBytesInTheDriversLayout) {
    RecordingPropertySet pin;
    CDriverRequestTunnel tunnel(&pin);
    uint8_t in[3] = {1, 2, 3};
    uint8_t out[5] = {};
    DWORD returned = 0;
    ASSERT_EQ(1, tunnel.SendDriverRequest(0xAA0001F0, in, sizeof(in), out, sizeof(out), &returned));

    ASSERT_EQ(1u, pin.calls.size());
    const RecordingPropertySet::Call& call = pin.calls[0];
    EXPECT_TRUE(IsEqualGUID(QVBDA_PROPSET, call.set));
    EXPECT_EQ(0u, call.id);
    EXPECT_EQ(24u, call.instanceSize);
    // The parentheses matter: this is 24 bytes of zero, whereas braces would make a vector of the
    // two values 24 and 0.
    EXPECT_EQ(std::vector<uint8_t>(24, 0), call.instance);
    ASSERT_EQ(40u, call.record.size());
    const uint8_t* record = call.record.data();
    const std::vector<uint8_t> command = GuidBytes(QVBDA_COMMAND_GUID);
    EXPECT_EQ(0, std::memcmp(command.data(), record, 16));
    // {255E0082-2017-4B03-90F8-856A62CB3D67} as it lies in memory.
    const uint8_t written[16] = {0x82, 0x00, 0x5E, 0x25, 0x17, 0x20, 0x03, 0x4B,
                                 0x90, 0xF8, 0x85, 0x6A, 0x62, 0xCB, 0x3D, 0x67};
    // The first comparison would still pass if the constant itself were changed, since it uses the
    // constant on both sides. The spelled-out bytes pin its value.
    EXPECT_EQ(0, std::memcmp(written, record, 16));
    EXPECT_EQ(0xAA0001F0u, ReadU32(record + 16));
    EXPECT_EQ(reinterpret_cast<uintptr_t>(in), ReadU32(record + 20));
    EXPECT_EQ(3u, ReadU32(record + 24));
    EXPECT_EQ(reinterpret_cast<uintptr_t>(out), ReadU32(record + 28));
    EXPECT_EQ(5u, ReadU32(record + 32));
    // The caller's own variable goes into the record, so the byte count is written straight to it
    // and not through a copy.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(&returned), ReadU32(record + 36));
}

TEST(DriverRequestTunnel, ResultFollowsTheSetCall) {
    RecordingPropertySet pin;
    CDriverRequestTunnel tunnel(&pin);
    // S_FALSE is a success code, so the tunnel has to test for a non-negative HRESULT and not for
    // equality with S_OK. The two failure codes below are negative and give 0.
    pin.result = S_FALSE;
    EXPECT_EQ(1, tunnel.SendCIInit());
    pin.result = HRESULT_FROM_WIN32(ERROR_SET_NOT_FOUND);
    EXPECT_EQ(0, tunnel.SendCIInit());
    pin.result = E_FAIL;
    EXPECT_EQ(0, tunnel.SetDeviceActive(1));
    // Without the pin's property set nothing can be sent.
    CDriverRequestTunnel none(nullptr);
    uint8_t buffer[240];
    EXPECT_EQ(0, none.QueryDeviceInfo(buffer, sizeof(buffer)));
    EXPECT_EQ(0, none.SendCIInit());
}

TEST(DriverRequestTunnel, EachRequestSendsItsCodeAndSizes) {
    RecordingPropertySet pin;
    CDriverRequestTunnel tunnel(&pin);
    // Large enough for the biggest request in the table, 1684 bytes, so that no size check is met
    // by a buffer that is really shorter.
    uint8_t big[2048] = {};
    // Not a real event. Only its value travels in the record, and nothing here waits on it or
    // signals it.
    const HANDLE event = reinterpret_cast<HANDLE>(static_cast<uintptr_t>(0x1234));
    struct Case {
        const char* name;
        std::function<int()> send;
        uint32_t code;
        uint32_t inSize;   // 0: no input buffer
        uint32_t outSize;  // 0: no output buffer
    };
    // The sizes are those found in the record, which can differ from those passed in.
    // QueryDriverInfo is given 300 and sends 256, and SendCIData is given 300 (0x12C) and sends
    // its low byte, 0x2C or 44. SendCIMenuBlock names its buffer on the output side.
    const Case cases[] = {
        {"QueryDeviceInfo", [&] { return tunnel.QueryDeviceInfo(big, 240); }, 0xAA0001F0, 0, 240},
        {"QueryDriverInfo", [&] { return tunnel.QueryDriverInfo(big, 300); }, 0xAA0001F4, 0, 256},
        {"SendLnbPower", [&] { return tunnel.SendLnbPower(5); }, 0xAA000190, 1, 0},
        {"QueryCIState", [&] { return tunnel.QueryCIState(big, 48); }, 0xAA000320, 0, 48},
        {"QueryCIAppInfo", [&] { return tunnel.QueryCIAppInfo(big, 76); }, 0xAA000324, 0, 76},
        {"SendCIInit", [&] { return tunnel.SendCIInit(); }, 0xAA000328, 0, 0},
        {"QueryCIMenu", [&] { return tunnel.QueryCIMenu(big, 1684); }, 0xAA00032C, 0, 1684},
        {"SendCIMenuBlock", [&] { return tunnel.SendCIMenuBlock(big, 1684); }, 0xAA000330, 0, 1684},
        {"SendCICloseMenu", [&] { return tunnel.SendCICloseMenu(); }, 0xAA000334, 0, 0},
        {"SendCIData", [&] { return tunnel.SendCIData(big, 300); }, 0xAA000338, 300 & 0xFF, 0},
        {"SendSetCIEvent", [&] { return tunnel.SendSetCIEvent(event); }, 0xAA000340, 4, 0},
        {"SendClearCIEvent", [&] { return tunnel.SendClearCIEvent(event); }, 0xAA000344, 4, 0},
        {"SendLnbData", [&] { return tunnel.SendLnbData(big, 20); }, 0xAA000200, 20, 0},
        {"QueryLnbData", [&] { return tunnel.QueryLnbData(big, 20); }, 0xAA000204, 0, 20},
        {"SendDiseqcCommand", [&] { return tunnel.SendDiseqcCommand(big, 16); }, 0xAA0001A0, 16, 0},
        {"SendByteOption", [&] { return tunnel.SendByteOption(big, 2); }, 0xAA0002D0, 2, 0},
        {"SendWordOption", [&] { return tunnel.SendWordOption(big, 4); }, 0xAA0002D8, 4, 0},
        {"SetDeviceActive", [&] { return tunnel.SetDeviceActive(7); }, 0xAA0002B0, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this, calls[0] below would still be the first case's record.
        pin.calls.clear();
        ASSERT_EQ(1, c.send());
        ASSERT_EQ(1u, pin.calls.size());
        const uint8_t* record = pin.calls[0].record.data();
        EXPECT_EQ(c.code, ReadU32(record + 16));
        // Address and size must agree: a side with size 0 has a zero address, and a side with a
        // size has a real one.
        EXPECT_EQ(c.inSize != 0, ReadU32(record + 20) != 0);
        EXPECT_EQ(c.inSize, ReadU32(record + 24));
        EXPECT_EQ(c.outSize != 0, ReadU32(record + 28) != 0);
        EXPECT_EQ(c.outSize, ReadU32(record + 32));
        // A place for the returned byte count is always given.
        EXPECT_NE(0u, ReadU32(record + 36));
    }
}

TEST(DriverRequestTunnel, OneByteAndHandleInputs) {
    RecordingPropertySet pin;
    CDriverRequestTunnel tunnel(&pin);
    tunnel.SendLnbPower(9);
    tunnel.SendLnbPower(0);
    // Any nonzero argument is sent as the byte 1: 9 and -3 both arrive as 1, and 0 stays 0. The
    // number itself does not reach the driver.
    tunnel.SetDeviceActive(-3);
    tunnel.SendSetCIEvent(reinterpret_cast<HANDLE>(static_cast<uintptr_t>(0x01020304)));
    ASSERT_EQ(4u, pin.calls.size());
    EXPECT_EQ(std::vector<uint8_t>{1}, pin.calls[0].input);
    EXPECT_EQ(std::vector<uint8_t>{0}, pin.calls[1].input);
    EXPECT_EQ(std::vector<uint8_t>{1}, pin.calls[2].input);
    // The handle goes as its four bytes, low byte first. The extra parentheses keep the macro from
    // splitting the list at its commas.
    EXPECT_EQ((std::vector<uint8_t>{0x04, 0x03, 0x02, 0x01}), pin.calls[3].input);
}

TEST(DriverRequestTunnel, BuffersTooSmallForTheirRequestSendNothing) {
    RecordingPropertySet pin;
    CDriverRequestTunnel tunnel(&pin);
    uint8_t buffer[2048] = {};
    // Most of these sizes are one byte below what the request needs: 239 is refused where 240 is
    // sent in the table above. A negative length and a null buffer are refused too.
    EXPECT_EQ(0, tunnel.QueryDeviceInfo(buffer, 239));
    EXPECT_EQ(0, tunnel.QueryDriverInfo(buffer, 255));
    EXPECT_EQ(0, tunnel.QueryCIState(buffer, 47));
    EXPECT_EQ(0, tunnel.QueryCIAppInfo(buffer, 75));
    EXPECT_EQ(0, tunnel.QueryCIMenu(buffer, 1683));
    EXPECT_EQ(0, tunnel.SendCIMenuBlock(buffer, 1000));
    EXPECT_EQ(0, tunnel.SendLnbData(buffer, 19));
    EXPECT_EQ(0, tunnel.QueryLnbData(buffer, 19));
    EXPECT_EQ(0, tunnel.SendDiseqcCommand(buffer, 15));
    EXPECT_EQ(0, tunnel.SendByteOption(buffer, 1));
    EXPECT_EQ(0, tunnel.SendWordOption(buffer, 3));
    EXPECT_EQ(0, tunnel.SendCIData(buffer, -1));
    EXPECT_EQ(0, tunnel.QueryDeviceInfo(nullptr, 240));
    EXPECT_EQ(0, tunnel.SendLnbData(nullptr, 20));
    // Returning 0 is not enough, because a failed Set gives 0 as well. The empty list shows that
    // the check comes before anything reaches the pin.
    EXPECT_TRUE(pin.calls.empty());
}

TEST(DriverRequestTunnel, RepliesArriveInTheCallersBuffer) {
    RecordingPropertySet pin;
    pin.answer = [](uint8_t* out, uint32_t size) {
        // A failed assertion leaves only this lambda, not the test. The buffer then stays unfilled
        // and the checks below fail as well.
        ASSERT_EQ(240u, size);
        // Seven bytes are the six letters and the terminator.
        std::memcpy(out, "NQ4630", 7);
        out[32] = 4;   // cable
        out[36] = 7;   // board variant
        out[43] = 1;   // CI slot
    };
    CDriverRequestTunnel tunnel(&pin);
    QvDeviceInfo info;
    // The answer writes just the low byte of frontEndType at offset 32. Bytes 33 to 35 have to be
    // zero beforehand for the field to read as 4.
    std::memset(&info, 0, sizeof(info));
    // QvDeviceInfo has to be at least 240 bytes long, or the request is refused before it is sent.
    ASSERT_EQ(1, tunnel.QueryDeviceInfo(&info, sizeof(info)));
    EXPECT_STREQ("NQ4630", info.modelName);
    EXPECT_EQ(4u, info.frontEndType);
    EXPECT_EQ(7, info.boardVariant);
    EXPECT_EQ(1, info.ciSlotPresent);
}

// --- model and kind from the device information --------------------------------

QvDeviceInfo Info(const char* name, uint32_t frontEnd, uint8_t variant, uint8_t ciSlot) {
    QvDeviceInfo info;
    std::memset(&info, 0, sizeof(info));
    std::strncpy(info.modelName, name, sizeof(info.modelName) - 1);
    info.frontEndType = frontEnd;
    info.boardVariant = variant;
    info.ciSlotPresent = ciSlot;
    return info;
}

TEST(TunerModel, FrontEndCISlotAndBoardChooseModelAndKind) {
    struct Case {
        uint32_t frontEnd;
        uint8_t ciSlot;
        uint8_t variant;
        int32_t model;
        int32_t kind;
    };
    // Three rows for each front end: with a CI slot, without one on board 255, and without one on
    // a numbered board. Front end 8 on board 4 gives model 38 with a slot and 40 without. A slot
    // value of 3 counts as present, like 1. Kinds are not unique: models 29 and 35 share 128.
    const Case cases[] = {
        {1, 1, 255, 31, 2},   {1, 0, 255, 28, 1},  {1, 0, 5, 34, 256}, {2, 3, 2, 33, 32},
        {2, 0, 255, 30, 8},   {2, 0, 9, 36, 64},   {4, 1, 255, 32, 4}, {4, 0, 255, 29, 128},
        {4, 0, 7, 35, 128},   {8, 1, 4, 38, 32},   {8, 0, 255, 37, 8}, {8, 0, 4, 40, 64},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.frontEnd << "/" << int(c.ciSlot) << "/" << int(c.variant));
        const TunerModelDecision decision = DecideTunerModel(Info("NQ4630", c.frontEnd, c.variant, c.ciSlot));
        EXPECT_TRUE(decision.knownFrontEnd);
        EXPECT_EQ(c.model, decision.model);
        EXPECT_EQ(c.kind, decision.kind);
        EXPECT_TRUE(decision.keepModel);
        EXPECT_EQ(c.variant, decision.boardVariantUsed);
    }
    // A front end outside the table is reported through knownFrontEnd, while the board variant is
    // still passed on. Model and kind are left unchecked here.
    const TunerModelDecision unknown = DecideTunerModel(Info("NQ4630", 16, 3, 0));
    EXPECT_FALSE(unknown.knownFrontEnd);
    EXPECT_EQ(3, unknown.boardVariantUsed);
}

TEST(TunerModel, BoardsZeroAndOneAndTheFirstNq72AreRefused) {
    EXPECT_FALSE(DecideTunerModel(Info("NQ4630", 2, 0, 0)).keepModel);
    EXPECT_FALSE(DecideTunerModel(Info("NQ4630", 2, 1, 0)).keepModel);
    const TunerModelDecision first = DecideTunerModel(Info("NQ72", 2, 3, 0));
    EXPECT_FALSE(first.keepModel);
    // The exact name NQ72 is reported as board 1 although its data says 3, and board 1 is refused
    // above. NQ72A keeps its 3, so the whole name has to match, not its beginning.
    EXPECT_EQ(1, first.boardVariantUsed);
    const TunerModelDecision second = DecideTunerModel(Info("NQ72A", 2, 3, 0));
    EXPECT_TRUE(second.keepModel);
    EXPECT_EQ(3, second.boardVariantUsed);
    // A name that fills its 32 bytes without a terminator is read no further.
    QvDeviceInfo full = Info("", 2, 3, 0);
    std::memset(full.modelName, 'X', sizeof(full.modelName));
    full.frontEndType = 2;
    EXPECT_TRUE(DecideTunerModel(full).keepModel);
}

TEST(TunerModel, RemovingAModelMovesTheRestUp) {
    // Zero ends the list. Removing index 1 moves 33 into its place and the zero after it, then
    // stops: the 99 behind the end stays at index 4. A plain shift of the whole array would have
    // moved it to index 3.
    int32_t models[16] = {36, 30, 33, 0, 99};
    RemoveModelListEntry(models, 1);
    const int32_t expected[16] = {36, 33, 0, 0, 99};
    EXPECT_EQ(0, std::memcmp(expected, models, sizeof(models)));

    // A list with no zero in it, holding 28 to 43, so the move must stop at the array's end.
    // Removing the last entry just clears it and leaves 42 at index 14. Removing the first then
    // brings 29 to the front, 42 to index 13 and the ending zero to index 14.
    int32_t full[16];
    for (int i = 0; i < 16; ++i)
        full[i] = 28 + i;
    RemoveModelListEntry(full, 15);
    EXPECT_EQ(0, full[15]);
    EXPECT_EQ(42, full[14]);
    RemoveModelListEntry(full, 0);
    EXPECT_EQ(29, full[0]);
    EXPECT_EQ(0, full[14]);
    RemoveModelListEntry(full, 16);  // outside the list: nothing
    RemoveModelListEntry(full, -1);
    EXPECT_EQ(29, full[0]);
}

}  // namespace
