// The satellite tuner's private driver requests, sent the way the viewer
// and the test program send them: a QVBDA_REQUEST as the data of a property
// set call on the antenna input pin.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "device/DriverRequestTunnel.h"
#include "drivers/tuner/tests/PrivateRequestCases.h"
#include "lumarq/DriverRequest.h"
#include "sim/tests/ReceiverTestSupport.h"

namespace {

using namespace simtest;

// Requests are packed into a record and passed as the data of a property set call on the tuner's
// antenna pin; the tests then check the result, the reported byte count and the bytes that came
// back. The fixture binds the satellite tuner and keeps its property interface, and Send builds
// the pointer form on top of SendRecord. Output buffers are filled with a known byte beforehand,
// so a test can tell what the driver wrote from what it left alone.
constexpr uint8_t kFill = 0xCC;
// Neither zero nor a size used here, so a count of 0 or 240 shows that the driver wrote it.
constexpr uint32_t kUntouched = 0xDEADBEEF;

// Copying the bytes allows any offset in a reply to be read, whatever its alignment.
uint32_t U32(const uint8_t* at) {
    uint32_t value;
    std::memcpy(&value, at, sizeof(value));
    return value;
}

int32_t I32(const uint8_t* at) { return static_cast<int32_t>(U32(at)); }

class PrivateRequestTest : public ::testing::Test {
protected:
    // A failed ASSERT here keeps the test body from running, so the tests can use properties
    // without checking it again.
    void SetUp() override {
        tuner = BindTuner(sim::ProfileOf(sim::DeliveryFamily::Satellite));
        ASSERT_TRUE(tuner);
        ComRef<IPin> antenna = FindPin(tuner.get(), L"Input0");
        ASSERT_TRUE(antenna);
        properties = antenna.As<IKsPropertySet>(IID_IKsPropertySet);
        ASSERT_TRUE(properties);
    }

    // One request through the pointer form; returned starts untouched.
    HRESULT Send(uint32_t code, const void* in, uint32_t inSize, void* out, uint32_t outSize) {
        // Both the input and the output buffer are passed by address, so they stay the caller's
        // and must live through the call.
        QVBDA_REQUEST request;
        std::memset(&request, 0, sizeof(request));
        request.command = QVBDA_COMMAND_GUID;
        request.code = code;
        request.inBuffer = const_cast<void*>(in);
        request.inSize = inSize;
        request.outBuffer = out;
        request.outSize = outSize;
        // Reset on each call, so a count left by an earlier request cannot pass for this one's.
        returned = kUntouched;
        request.bytesReturned = &returned;
        return SendRecord(&request, sizeof(request));
    }

    // The record is not const because the inline form gets its reply written back into it. Its
    // size matters as well: a record of an unexpected size is not taken as a private request.
    HRESULT SendRecord(void* record, DWORD size) {
        uint8_t instance[24] = {};
        return properties->Set(QVBDA_PROPSET, 0, instance, sizeof(instance), record, size);
    }

    HRESULT SendLnbData(uint8_t power, uint8_t burst, int32_t low, int32_t high, int32_t switchMhz, uint8_t tone,
                        uint8_t port) {
        // The three frequencies sit at offsets 4, 8 and 12, with tone and port at 16 and 17. Bytes
        // 2, 3, 18 and 19 belong to no field and go out as zero.
        uint8_t data[20] = {};
        data[0] = power;
        data[1] = burst;
        std::memcpy(data + 4, &low, 4);
        std::memcpy(data + 8, &high, 4);
        std::memcpy(data + 12, &switchMhz, 4);
        data[16] = tone;
        data[17] = port;
        return Send(QVBDA_IOCTL_SET_LNB_DATA, data, sizeof(data), nullptr, 0);
    }

    // The fill shows which of the 20 bytes the driver leaves unwritten. A successful read still
    // reports a count of zero.
    std::vector<uint8_t> LnbData() {
        std::vector<uint8_t> data(20, kFill);
        EXPECT_EQ(S_OK, Send(QVBDA_IOCTL_GET_LNB_DATA, nullptr, 0, data.data(), 20));
        EXPECT_EQ(0u, returned);
        return data;
    }

    // Members are destroyed in reverse order, so COM stays initialised until both interface
    // references have been released.
    ComInit com;
    ComRef<IBaseFilter> tuner;
    ComRef<IKsPropertySet> properties;
    uint32_t returned = kUntouched;
};

// The table the tuner driver passes under the kernel harness, sent the same
// way: through the viewer's tunnel.
TEST_F(PrivateRequestTest, SharedRequestTableAsTheDriverAnswersIt) {
    constexpr uint8_t kStandInMac[6] = {0x00, 0x0E, 0xA0, 0x46, 0x30, 0x01};
    CDriverRequestTunnel tunnel(properties.get());
    tunertest::RunRequestCases(tunertest::SharedRequestCases(kStandInMac),
                               [&tunnel](uint32_t code, void* in, uint32_t inSize, void* out, uint32_t outSize,
                                         uint32_t* returned) {
                                   // DWORD and uint32_t have the same size on Windows but are
                                   // different types, so the count goes through a local. It is
                                   // copied in as well as out, so that a count the tunnel does not
                                   // touch keeps its starting value.
                                   DWORD word = *returned;
                                   const int result =
                                       tunnel.SendDriverRequest(code, in, inSize, out, outSize, &word);
                                   *returned = word;
                                   return result;
                               });
}

TEST_F(PrivateRequestTest, DeviceInformationFillsItsFieldsAndNeeds240Bytes) {
    // Larger than the reply, so that the same buffer can serve the call that offers 300 bytes.
    std::vector<uint8_t> info(300, kFill);
    ASSERT_EQ(S_OK, Send(QVBDA_IOCTL_GET_DEVICE_INFO, nullptr, 0, info.data(), 240));
    EXPECT_EQ(240u, returned);
    EXPECT_STREQ("NQ4630", reinterpret_cast<const char*>(info.data()));
    // The name takes six characters and its zero, bytes 0 to 6, so byte 7 is the first one left
    // alone.
    EXPECT_EQ(kFill, info[7]) << "the rest of the name field is the caller's";
    EXPECT_EQ(1u, U32(&info[32]));
    EXPECT_EQ(255, info[36]);
    EXPECT_EQ(0, info[43]);
    EXPECT_EQ(188u, U32(&info[44]));
    // Bytes 48 to 239 count towards the reported 240 but are not filled in, so a caller must not
    // read them as data.
    EXPECT_EQ(kFill, info[48]);
    EXPECT_EQ(kFill, info[239]);

    // A larger buffer is accepted, and the count stays at the size of the structure.
    ASSERT_EQ(S_OK, Send(QVBDA_IOCTL_GET_DEVICE_INFO, nullptr, 0, info.data(), 300));
    EXPECT_EQ(240u, returned);

    // One byte too few fails before anything is written; the reply is not cut to fit.
    std::vector<uint8_t> small(239, kFill);
    EXPECT_TRUE(FAILED(Send(QVBDA_IOCTL_GET_DEVICE_INFO, nullptr, 0, small.data(), 239)));
    EXPECT_EQ(std::vector<uint8_t>(239, kFill), small);
    EXPECT_TRUE(FAILED(Send(QVBDA_IOCTL_GET_DEVICE_INFO, nullptr, 0, nullptr, 240)));
}

TEST_F(PrivateRequestTest, DriverInformationFillsItsFieldsAndNeeds256Bytes) {
    std::vector<uint8_t> info(256, kFill);
    ASSERT_EQ(S_OK, Send(QVBDA_IOCTL_GET_DRIVER_INFO, nullptr, 0, info.data(), 256));
    EXPECT_EQ(256u, returned);
    EXPECT_EQ(0x10, info[0]);
    EXPECT_EQ(0x34, info[1]);
    EXPECT_EQ(0, info[2]);
    EXPECT_EQ(0, info[3]);
    // "Jun 24 2009 17:57:36": 20 characters and the zero.
    const char* built = reinterpret_cast<const char*>(&info[4]);
    // The build time is checked by its shape, not its value: the text has a fixed width, so the
    // colons stand at 14 and 17 for any build.
    EXPECT_EQ(20u, std::strlen(built));
    EXPECT_EQ(':', built[14]);
    EXPECT_EQ(':', built[17]);
    // The strings follow each other without gaps: 20 characters and a zero from offset 4 end at
    // 24, one byte before the padding at 25, and seven characters and a zero from 26 lead to 34.
    EXPECT_STREQ("Marbrel", reinterpret_cast<const char*>(&info[26]));
    EXPECT_STREQ("PCI DVB CX-88x 4630 A+D", reinterpret_cast<const char*>(&info[34]));
    EXPECT_EQ(0u, U32(&info[68]));
    EXPECT_EQ(kFill, info[72]);

    std::vector<uint8_t> small(255, kFill);
    EXPECT_TRUE(FAILED(Send(QVBDA_IOCTL_GET_DRIVER_INFO, nullptr, 0, small.data(), 255)));
    EXPECT_EQ(std::vector<uint8_t>(255, kFill), small);
}

TEST_F(PrivateRequestTest, LnbDataComesBackAsSetAndMinusOneKeepsAFrequency) {
    ASSERT_EQ(S_OK, SendLnbData(1, 2, 9750, 10600, 11700, 2, 3));
    EXPECT_EQ(0u, returned);
    std::vector<uint8_t> data = LnbData();
    EXPECT_EQ(1, data[0]);
    EXPECT_EQ(2, data[1]);
    // The set call sent zeros in these bytes, yet the fill is still here, so the driver writes
    // single fields and does not copy the record back whole.
    EXPECT_EQ(kFill, data[2]);
    EXPECT_EQ(kFill, data[3]);
    EXPECT_EQ(9750, I32(&data[4]));
    EXPECT_EQ(10600, I32(&data[8]));
    EXPECT_EQ(11700, I32(&data[12]));
    EXPECT_EQ(2, data[16]);
    EXPECT_EQ(3, data[17]);
    EXPECT_EQ(kFill, data[18]);
    EXPECT_EQ(kFill, data[19]);

    // Only the frequencies treat -1 as keep. Power, tone and port are replaced in the same call,
    // so the reads below find 0, 1 and 4 beside the old 9750, 10600 and 11700.
    ASSERT_EQ(S_OK, SendLnbData(0, 0, -1, -1, -1, 1, 4));
    data = LnbData();
    EXPECT_EQ(0, data[0]);
    EXPECT_EQ(9750, I32(&data[4]));
    EXPECT_EQ(10600, I32(&data[8]));
    EXPECT_EQ(11700, I32(&data[12]));
    EXPECT_EQ(1, data[16]);
    EXPECT_EQ(4, data[17]);

    // Exactly 20 bytes, both ways.
    uint8_t buffer[21] = {};
    // The buffer has 21 bytes so that the size one above the right one still lies inside it.
    EXPECT_TRUE(FAILED(Send(QVBDA_IOCTL_SET_LNB_DATA, buffer, 19, nullptr, 0)));
    EXPECT_TRUE(FAILED(Send(QVBDA_IOCTL_SET_LNB_DATA, buffer, 21, nullptr, 0)));
    EXPECT_TRUE(FAILED(Send(QVBDA_IOCTL_SET_LNB_DATA, nullptr, 20, nullptr, 0)));
    EXPECT_TRUE(FAILED(Send(QVBDA_IOCTL_GET_LNB_DATA, nullptr, 0, buffer, 19)));
    EXPECT_TRUE(FAILED(Send(QVBDA_IOCTL_GET_LNB_DATA, nullptr, 0, buffer, 21)));
    // Send had set the count to the untouched mark, so this zero was written by the failed
    // request.
    EXPECT_EQ(0u, returned);
}

TEST_F(PrivateRequestTest, LnbPowerNeedsAnInputByte) {
    // Any value but zero means on and is stored as 1, which is what the read below finds for 5.
    const uint8_t on = 5;
    const uint8_t off = 0;
    ASSERT_EQ(S_OK, Send(QVBDA_IOCTL_SET_LNB_POWER, &on, 1, nullptr, 0));
    EXPECT_EQ(1, LnbData()[0]);
    ASSERT_EQ(S_OK, Send(QVBDA_IOCTL_SET_LNB_POWER, &off, 1, nullptr, 0));
    EXPECT_EQ(0, LnbData()[0]);
    EXPECT_TRUE(FAILED(Send(QVBDA_IOCTL_SET_LNB_POWER, nullptr, 0, nullptr, 0)));
    // A valid pointer with size zero is refused just like no buffer at all.
    EXPECT_TRUE(FAILED(Send(QVBDA_IOCTL_SET_LNB_POWER, &on, 0, nullptr, 0)));
}

TEST_F(PrivateRequestTest, DiseqcTakesLengthsThreeToSixInA16ByteRecord) {
    // The first four bytes hold the length, low byte first, and the message starts at offset 4;
    // here that is 4 and then E0 31 6B 05.
    uint8_t message[16] = {4, 0, 0, 0, 0xE0, 0x31, 0x6B, 0x05};
    ASSERT_EQ(S_OK, Send(QVBDA_IOCTL_SEND_DISEQC, message, 16, nullptr, 0));
    EXPECT_EQ(0u, returned);
    uint8_t last[16] = {};
    ASSERT_EQ(S_OK, Send(QVBDA_IOCTL_GET_DISEQC, nullptr, 0, last, 16));
    EXPECT_EQ(16u, returned);
    EXPECT_EQ(0, std::memcmp(message, last, 16));

    struct Refused {
        uint32_t length;
        uint32_t size;
    };
    // The first two rows have the right record size and a length just outside 3 to 6; the other
    // two have a good length and a size one off 16. Each row is thus wrong in one way only.
    for (const Refused& refused : {Refused{2, 16}, Refused{7, 16}, Refused{4, 15}, Refused{4, 17}}) {
        uint8_t other[17] = {};
        std::memcpy(other, &refused.length, 4);
        other[4] = 0xE0;
        EXPECT_TRUE(FAILED(Send(QVBDA_IOCTL_SEND_DISEQC, other, refused.size, nullptr, 0)))
            << refused.length << " " << refused.size;
    }
    // Reading back the first message shows that a refused one does not replace it.
    ASSERT_EQ(S_OK, Send(QVBDA_IOCTL_GET_DISEQC, nullptr, 0, last, 16));
    EXPECT_EQ(0, std::memcmp(message, last, 16)) << "refused messages are not kept";
    EXPECT_TRUE(FAILED(Send(QVBDA_IOCTL_GET_DISEQC, nullptr, 0, last, 15)));
    EXPECT_EQ(0u, returned);
}

TEST_F(PrivateRequestTest, PresenceTestSucceedsAndUnservedCodesFail) {
    EXPECT_EQ(S_OK, Send(QVBDA_IOCTL_CHECK_INTERFACE, nullptr, 0, nullptr, 0));

    struct Code {
        uint32_t code;
        uint32_t inSize;
        uint32_t outSize;
    };
    // Each code comes with the buffer sizes listed beside it, so a refusal is not down to a
    // missing buffer where a size is given. The last row is a code with no name at all.
    const Code unserved[] = {
        {QVBDA_IOCTL_SET_DEVICE_ACTIVE, 1, 0}, {QVBDA_IOCTL_SET_BYTE_OPTION, 2, 0},
        {QVBDA_IOCTL_SET_WORD_OPTION, 4, 0},   {QVBDA_IOCTL_GET_CI_STATE, 0, 48},
        {QVBDA_IOCTL_GET_CI_APP_INFO, 0, 76},  {QVBDA_IOCTL_CI_INIT, 0, 0},
        {QVBDA_IOCTL_GET_CI_MENU, 0, 1684},    {QVBDA_IOCTL_SET_CI_MENU_ANSWER, 0, 1684},
        {QVBDA_IOCTL_CI_CLOSE_MENU, 0, 0},     {QVBDA_IOCTL_SET_CI_DATA, 255, 0},
        {QVBDA_IOCTL_SET_CI_EVENT, 4, 0},      {QVBDA_IOCTL_CLEAR_CI_EVENT, 4, 0},
        {0xAA000999, 0, 0},
    };
    // The buffers cover the largest sizes in the table, 255 in and 1684 out.
    std::vector<uint8_t> in(256, 1);
    std::vector<uint8_t> out(1684, 0);
    for (const Code& code : unserved) {
        EXPECT_TRUE(FAILED(Send(code.code, code.inSize ? in.data() : nullptr, code.inSize,
                                code.outSize ? out.data() : nullptr, code.outSize)))
            << std::hex << code.code;
    }
}

TEST_F(PrivateRequestTest, InlineRecordCarriesItsBuffersAndOtherDataIsNotTheDrivers) {
    // The record holds its input and output inside itself, so it is large and is allocated on the
    // heap.
    auto record = std::make_unique<QVBDA_REQUEST_INLINE>();
    std::memset(record.get(), 0, sizeof(*record));
    record->command = QVBDA_COMMAND_GUID;
    record->code = QVBDA_IOCTL_GET_DEVICE_INFO;
    record->outSize = 240;
    ASSERT_EQ(S_OK, SendRecord(record.get(), sizeof(*record)));
    // The count and the data come back in the record that was sent, not through pointers.
    EXPECT_EQ(240u, record->bytesReturned);
    EXPECT_STREQ("NQ4630", reinterpret_cast<const char*>(record->output));

    // Only the size differs from the call that just succeeded, so the refusal is due to that.
    record->outSize = 4097;
    EXPECT_TRUE(FAILED(SendRecord(record.get(), sizeof(*record))));

    // A 64-byte record in a 32-bit process, or a record with another GUID,
    // is an ordinary property call on a set that does not exist.
    uint8_t wide[64] = {};
    // The GUID is the right one here, so the size alone makes the driver pass the record on as an
    // ordinary property call.
    std::memcpy(wide, &QVBDA_COMMAND_GUID, sizeof(GUID));
    EXPECT_EQ(E_PROP_SET_UNSUPPORTED, SendRecord(wide, sizeof(wide)));
    QVBDA_REQUEST other;
    std::memset(&other, 0, sizeof(other));
    // This record has the right size and a served code; only the GUID in its command field is
    // wrong.
    other.command = QVBDA_PROPSET;
    other.code = QVBDA_IOCTL_CHECK_INTERFACE;
    EXPECT_EQ(E_PROP_SET_UNSUPPORTED, SendRecord(&other, sizeof(other)));
}

TEST(PrivateRequestOtherTuners, TunersOfOtherDriversServeNoPrivateRequest) {
    ComInit com;
    for (const sim::TunerProfile& profile : sim::kTunerProfiles) {
        // Tuners that do serve private requests are left out, since they would accept the presence
        // test below.
        if (profile.privateRequests)
            continue;
        ComRef<IBaseFilter> tuner = BindTuner(profile);
        ASSERT_TRUE(tuner);
        // The antenna pin's name differs between drivers, so it is taken from the profile.
        ComRef<IKsPropertySet> properties =
            FindPin(tuner.get(), profile.antennaPinName).As<IKsPropertySet>(IID_IKsPropertySet);
        ASSERT_TRUE(properties);
        QVBDA_REQUEST request;
        std::memset(&request, 0, sizeof(request));
        request.command = QVBDA_COMMAND_GUID;
        request.code = QVBDA_IOCTL_CHECK_INTERFACE;
        uint8_t instance[24] = {};
        // The satellite tuner answers this same request with S_OK. Here the error must be the one
        // for an unknown property set, not just any failure.
        EXPECT_EQ(E_PROP_SET_UNSUPPORTED,
                  properties->Set(QVBDA_PROPSET, 0, instance, sizeof(instance), &request, sizeof(request)));
    }
}

}  // namespace
