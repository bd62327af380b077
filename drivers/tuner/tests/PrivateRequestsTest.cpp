// The private request channel on the bridge model: which records it takes,
// what each request changes and answers, and that bad records, sizes and
// addresses fail without a byte written beyond a buffer.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "drivers/tuner/PrivateRequests.h"
#include "drivers/tuner/tests/ArenaCaller.h"
#include "drivers/tuner/tests/TunerCard.h"
#include "lumarq/DriverRequestCodes.h"

namespace {

using Bytes = std::vector<uint8_t>;
using tuner::RequestOutcome;
using tunertest::ArenaCaller;
using tunertest::Card;

// Placed in the bytes-returned word before a request goes out, so a reply that writes 0 there can
// be told from one that writes nothing. The test store starts from the same value for the same
// reason.
constexpr uint32_t kUntouched = 0xDEADBEEF;
// Fills the output buffers before the call. A byte that still reads 0xCC afterwards was left
// alone, which is how the tests find gaps between fields and writes past the end of a reply.
constexpr uint8_t kFill = 0xCC;

// The pointer forms carry the addresses of separate input, output and bytes-returned buffers, 4 or
// 8 bytes wide. The inline form carries the buffers themselves, so it has no address that could be
// missing or bad.
enum class Form { Pointer32, Pointer64, Inline };

const char* NameOf(Form form) {
    return form == Form::Pointer32 ? "40-byte record" : form == Form::Pointer64 ? "64-byte record" : "inline record";
}

// Copies in host byte order without a bounds check, so at + 4 must not exceed the size of the
// buffer. memcpy also allows offsets that are not aligned.
void PutU32(Bytes& bytes, size_t at, uint32_t value) { std::memcpy(bytes.data() + at, &value, 4); }
void PutU64(Bytes& bytes, size_t at, uint64_t value) { std::memcpy(bytes.data() + at, &value, 8); }
uint32_t U32(const Bytes& bytes, size_t at) {
    uint32_t value;
    std::memcpy(&value, bytes.data() + at, 4);
    return value;
}

// Takes signed words so that -1 can be listed as it is. Braces refuse a constant that needs the
// top bit, which is why kUntouched is cast before it is passed in.
Bytes Words(std::initializer_list<int32_t> words) {
    Bytes bytes(words.size() * 4);
    size_t at = 0;
    for (const int32_t word : words) {
        std::memcpy(bytes.data() + at, &word, 4);
        at += 4;
    }
    return bytes;
}

// Copies the GUID member by member to offsets 0, 4, 6 and 8. The sizes 4 + 2 + 2 + 8 fill the 16
// bytes with which each record form begins.
Bytes CommandGuid() {
    Bytes guid(16);
    PutU32(guid, 0, kQvbdaCommandGuid.data1);
    std::memcpy(guid.data() + 4, &kQvbdaCommandGuid.data2, 2);
    std::memcpy(guid.data() + 6, &kQvbdaCommandGuid.data3, 2);
    std::memcpy(guid.data() + 8, kQvbdaCommandGuid.data4, 8);
    return guid;
}

// One request as a sender makes it.
struct Spec {
    uint32_t code = 0;
    Bytes input;               // placed unless inMissing
    // Lets a test state a size that its input does not have, such as 4 with no input at all. The
    // type is wider than the 32-bit field, so -1 cannot clash with a real size.
    int64_t inSize = -1;       // -1: input.size()
    uint32_t outSize = 0;      // 0: no output buffer
    bool inMissing = false;    // address 0, size as given
    bool outMissing = false;
    // Takes precedence over inMissing in Send. The missing and bad flags, recordBad among them,
    // act on the pointer forms only; for an inline record Send ignores them.
    bool inBad = false;        // an address the caller cannot reach
    bool outBad = false;
    bool returnedMissing = false;
    bool returnedBad = false;
    bool wrongGuid = false;
    // Changes only the length given in the call; the record behind it keeps the size of its form.
    // Setting it also hands the process kind over to from32Bit.
    int32_t length = -1;       // the data buffer's length, -1: the form's own
    // Without effect while length is negative: Send then claims a 32-bit caller for the 40-byte
    // record and leaves the call's default for the inline one.
    bool from32Bit = false;    // only for a form's own length
    bool recordBad = false;
};

// A copy taken from the caller's memory once the call is over. The output is empty when a pointer
// record had no output buffer or a bad address for it, so a loop over it then checks nothing.
struct Answer {
    RequestOutcome outcome;
    Bytes output;              // as the caller's buffer holds it after the call
    uint32_t returned;         // the bytes-returned word (kUntouched when not written)
};

// Holds one caller, one store and one channel for a card, so what one Send changes can be read by
// the next. The channel works on the card's front end, so the Card must outlive this object; the
// tests declare it first.
class Requests {
public:
    explicit Requests(Card& card) : m_channel(card.frontEnd, m_store) {}

    // Builds the record for the form, places it and its buffers in the caller's memory, calls the
    // channel and reads the buffers back. Output and bytes-returned word are preset anew on each
    // call, so an answer cannot show leftovers of the one before.
    Answer Send(Form form, const Spec& spec) {
        const uint32_t inSize = spec.inSize < 0 ? static_cast<uint32_t>(spec.input.size()) : static_cast<uint32_t>(spec.inSize);
        Bytes guid = CommandGuid();
        // Flipping one bit of the last byte leaves the first 15 bytes right, so a comparison that
        // does not reach the end of the GUID would still take the record.
        if (spec.wrongGuid)
            guid[15] ^= 1;
        tuner::RequestCall call;
        uint64_t out = 0;
        uint64_t returned = 0;
        if (form == Form::Inline) {
            // Layout: GUID at 0, code at 16, input at 20, input size at 4116, output at 4120,
            // output size at 8216, bytes returned at 8220. Each buffer has 4096 bytes (20 + 4096 =
            // 4116 and 4120 + 4096 = 8216), and the record ends at 8224.
            Bytes record(tuner::kInlineRequestSize, 0);
            std::copy(guid.begin(), guid.end(), record.begin());
            PutU32(record, 16, spec.code);
            // The copy is not limited: an input of more than 4096 bytes would run into the size
            // field at 4116. To test a size that is too large, set inSize and leave the input
            // short.
            std::copy(spec.input.begin(), spec.input.end(), record.begin() + 20);
            PutU32(record, 4116, inSize);
            std::fill(record.begin() + 4120, record.begin() + 8216, kFill);
            PutU32(record, 8216, spec.outSize);
            PutU32(record, 8220, kUntouched);
            call.data = caller.Put(record);
            call.length = tuner::kInlineRequestSize;
            // Output and bytes-returned word lie inside the record, so they are read back from the
            // record's own address instead of from separate buffers.
            out = call.data + 4120;
            returned = call.data + 8220;
        } else {
            const uint64_t bad = caller.End() + 0x100;
            // The bad address is chosen first, then 0 for a missing or empty input, and only then
            // is the input placed. The stated size does not follow this choice: a missing 20-byte
            // input goes out as address 0 with size 20.
            const uint64_t in = spec.inBad ? bad : spec.inMissing || spec.input.empty() ? 0 : caller.Put(spec.input);
            // A missing output keeps address 0 while the record still states outSize, so the
            // channel sees a size without a buffer.
            if (spec.outSize != 0 && !spec.outMissing)
                out = spec.outBad ? bad : caller.Put(Bytes(spec.outSize, kFill));
            if (!spec.returnedMissing)
                returned = spec.returnedBad ? bad : caller.Put(Words({static_cast<int32_t>(kUntouched)}));
            // The 40-byte record packs its 4-byte fields from offset 16 to 36. In the 64-byte one
            // the addresses are 8 bytes wide and sit at 24, 40 and 56, which leaves four unused
            // bytes after the code and after each size.
            Bytes record(form == Form::Pointer32 ? 40 : 64, 0);
            std::copy(guid.begin(), guid.end(), record.begin());
            PutU32(record, 16, spec.code);
            if (form == Form::Pointer32) {
                // The addresses are cut to 32 bits here, so this form works only while the
                // caller's memory lies below 4 GiB.
                PutU32(record, 20, static_cast<uint32_t>(in));
                PutU32(record, 24, inSize);
                PutU32(record, 28, static_cast<uint32_t>(out));
                PutU32(record, 32, spec.outSize);
                PutU32(record, 36, static_cast<uint32_t>(returned));
            } else {
                PutU64(record, 24, in);
                PutU32(record, 32, inSize);
                PutU64(record, 40, out);
                PutU32(record, 48, spec.outSize);
                PutU64(record, 56, returned);
            }
            // With recordBad the finished record is not placed anywhere, but the length stays
            // right for the form. The call can then fail only on reading the record, not on its
            // length.
            call.data = spec.recordBad ? bad : caller.Put(record);
            call.length = static_cast<uint32_t>(record.size());
            call.from32BitProcess = form == Form::Pointer32;
        }
        // Comes after both branches so that it overrides the length and process kind of each form,
        // the inline one included.
        if (spec.length >= 0) {
            call.length = static_cast<uint32_t>(spec.length);
            call.from32BitProcess = spec.from32Bit;
        }
        Answer answer;
        answer.outcome = m_channel.Handle(call, caller);
        if (out != 0 && !spec.outBad)
            answer.output = caller.Get(out, spec.outSize);
        // Gives kUntouched also when there was no bytes-returned word or its address was bad,
        // since there is nothing to read then. A test with such a word therefore learns nothing
        // from this value.
        answer.returned = returned != 0 && !spec.returnedBad ? caller.U32(returned) : kUntouched;
        return answer;
    }

    // Takes the place of the registry. With fails set it refuses before recording, so written
    // keeps kUntouched and shows that nothing was stored.
    struct Store : tuner::DriverDataStore {
        bool WriteTsGenSimulator(uint32_t value) override {
            if (fails)
                return false;
            written = value;
            return true;
        }
        bool fails = false;
        uint32_t written = kUntouched;
    };

    // Public because some tests must set its privileged flag before they send; without it the
    // EEPROM and simulator writes are refused.
    ArenaCaller caller;
    Store& store() { return m_store; }

private:
    // Declared before the channel because members are constructed in this order and the channel's
    // constructor is given the store.
    Store m_store;
    tuner::PrivateRequestChannel m_channel;
};

// A 16-byte record: the length word, then the message from offset 4. All six message bytes are
// present whatever the length, so only the length can decide how many go out on the bus.
Bytes Diseqc(uint32_t length) {
    Bytes record = Words({static_cast<int32_t>(length), 0, 0, 0});
    const uint8_t message[] = {0xE0, 0x31, 0x6B, 0x12, 0x34, 0x56};
    std::memcpy(record.data() + 4, message, sizeof(message));
    return record;
}

// Builds the 20-byte record: power at 0, burst at 1, the three frequencies in MHz at 4, 8 and 12,
// tone at 16 and port at 17. Bytes 18 and 19 stay 0.
Bytes LnbData(uint8_t power, uint8_t burst, int32_t low, int32_t high, int32_t switchMhz, uint8_t tone,
              uint8_t port) {
    Bytes data = Words({0, low, high, switchMhz, 0});
    data[0] = power;
    data[1] = burst;
    data[2] = data[3] = 0x77;  // reserved: never read
    data[16] = tone;
    data[17] = port;
    return data;
}

const Form kForms[] = {Form::Pointer32, Form::Pointer64, Form::Inline};

// Records that are not the channel's, and bad sizes and buffers: the Part's
// answer, BR as stated, nothing sent to the bus and no byte written past a
// buffer.
TEST(PrivateRequestsTest, BadRecordsSizesAndBuffersFail) {
    constexpr uint32_t kAny = 1;  // BR: whatever the request left
    // Bits of a mask. The 40-byte and 64-byte records share bit 1 because both carry addresses,
    // and 3 asks for both kinds. Cases about missing or bad addresses use bit 1 alone, as an
    // inline record cannot express them.
    constexpr int kPointerForms = 1, kInlineForm = 2, kAll = 3;
    struct Case {
        const char* what;
        Spec spec;
        RequestOutcome outcome;
        uint32_t returned;  // kUntouched, kAny or the value
        int forms;  // of kPointerForms and kInlineForm
    };
    auto spec = [](uint32_t code, Bytes input, uint32_t outSize) {
        Spec s;
        s.code = code;
        s.input = std::move(input);
        s.outSize = outSize;
        return s;
    };
    Spec noData = spec(QVBDA_IOCTL_CHECK_INTERFACE, {}, 0);
    Spec wrongGuid = noData;
    wrongGuid.wrongGuid = true;
    // 41 is neither 40 nor 64, so the record is refused by its length although its content is in
    // order.
    Spec oddLength = noData;
    oddLength.length = 41;
    Spec badRecord = noData;
    badRecord.recordBad = true;
    // Size 20 is the right one for this request, so the failure can only come from the missing
    // address.
    Spec missingIn = spec(QVBDA_IOCTL_SET_LNB_DATA, LnbData(1, 0, 9750, 10600, 11700, 0, 1), 0);
    missingIn.inMissing = true;
    Spec badIn = missingIn;
    badIn.inMissing = false;
    badIn.inBad = true;
    Spec badOut = spec(QVBDA_IOCTL_GET_LNB_DATA, {}, 20);
    badOut.outBad = true;
    // Differs from the bad address in its answer: a missing buffer is reported with 0 bytes
    // returned, while a write to a bad address leaves the bytes-returned word untouched.
    Spec missingOut = badOut;
    missingOut.outBad = false;
    missingOut.outMissing = true;
    Spec badReturned = spec(QVBDA_IOCTL_CHECK_INTERFACE, {}, 0);
    badReturned.returnedBad = true;
    // The request takes no input. A stated size of 4 alone must fail it, even with address 0.
    Spec resetWithSize = spec(QVBDA_IOCTL_RESET_T2S_MAPPING, {}, 0);
    resetWithSize.inSize = 4;
    resetWithSize.inMissing = true;
    Spec resetWithOut = spec(QVBDA_IOCTL_RESET_T2S_MAPPING, {}, 8);
    // One byte more than the 4096 the record has room for. The input itself stays empty, so only
    // the size field is wrong.
    Spec inlineTooLong = spec(QVBDA_IOCTL_SET_LNB_DATA, {}, 0);
    inlineTooLong.inSize = 4097;

    // Many sizes lie one byte beside an accepted one, such as 19 and 21 around 20, 239 below 240
    // and 255 below 256. The fourth column is part of the contract: some requests answer a failure
    // with 0 bytes returned, others leave the word alone, and a change to a handler must keep that
    // difference.
    const Case cases[] = {
        {"a wrong GUID", wrongGuid, RequestOutcome::NotRecognised, kUntouched, kAll},
        {"a length of neither form", oddLength, RequestOutcome::NotRecognised, kUntouched, kPointerForms},
        {"a record the caller cannot read", badRecord, RequestOutcome::Failed, kUntouched, kPointerForms},
        {"SET_LNB_DATA without its input", missingIn, RequestOutcome::Failed, 0, kPointerForms},
        {"SET_LNB_DATA from a bad address", badIn, RequestOutcome::Failed, kUntouched, kPointerForms},
        {"GET_LNB_DATA into a bad address", badOut, RequestOutcome::Failed, kUntouched, kPointerForms},
        {"GET_LNB_DATA without its output", missingOut, RequestOutcome::Failed, 0, kPointerForms},
        {"a bad bytes-returned address", badReturned, RequestOutcome::Failed, kUntouched, kPointerForms},
        {"inline sizes beyond its buffers", inlineTooLong, RequestOutcome::Failed, kUntouched, kInlineForm},
        {"SET_LNB_DATA of 19 bytes", spec(QVBDA_IOCTL_SET_LNB_DATA, Bytes(19), 0), RequestOutcome::Failed, 0, kAll},
        {"GET_LNB_DATA into 21 bytes", spec(QVBDA_IOCTL_GET_LNB_DATA, {}, 21), RequestOutcome::Failed, 0, kAll},
        {"GET_DEVICE_INFO into 239 bytes", spec(QVBDA_IOCTL_GET_DEVICE_INFO, {}, 239), RequestOutcome::Failed,
         kUntouched, kAll},
        {"GET_DRIVER_INFO into 255 bytes", spec(QVBDA_IOCTL_GET_DRIVER_INFO, {}, 255), RequestOutcome::Failed,
         kUntouched, kAll},
        {"SET_LNB_POWER without input", spec(QVBDA_IOCTL_SET_LNB_POWER, {}, 0), RequestOutcome::Failed, kUntouched,
         false},
        {"SEND_DISEQC of length 2", spec(QVBDA_IOCTL_SEND_DISEQC, Diseqc(2), 0), RequestOutcome::Failed, 0, kAll},
        {"SEND_DISEQC of length 7", spec(QVBDA_IOCTL_SEND_DISEQC, Diseqc(7), 0), RequestOutcome::Failed, 0, kAll},
        {"SEND_DISEQC of 17 bytes", spec(QVBDA_IOCTL_SEND_DISEQC, Bytes(17, 4), 0), RequestOutcome::Failed, 0, kAll},
        {"GET_DISEQC into 15 bytes", spec(QVBDA_IOCTL_GET_DISEQC, {}, 15), RequestOutcome::Failed, 0, kAll},
        {"GET_T2S_MAPPING of index 180", spec(QVBDA_IOCTL_GET_T2S_MAPPING, Words({180}), 48),
         RequestOutcome::Failed, 0, kAll},
        {"SET_T2S_MAPPING of index 180", spec(QVBDA_IOCTL_SET_T2S_MAPPING, Words({180, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}), 0),
         RequestOutcome::Failed, 0, kAll},
        {"SET_T2S_MAPPING of 44 bytes", spec(QVBDA_IOCTL_SET_T2S_MAPPING, Bytes(44), 0), RequestOutcome::Failed, 0,
         false},
        {"RESET_T2S_MAPPING with an input size", resetWithSize, RequestOutcome::Failed, 0, kPointerForms},
        {"RESET_T2S_MAPPING with an output", resetWithOut, RequestOutcome::Failed, 0, kAll},
        {"ENABLE_T2S_MAPPING of 2 bytes", spec(QVBDA_IOCTL_ENABLE_T2S_MAPPING, Bytes(2), 0), RequestOutcome::Failed,
         0, kAll},
        {"code 0xAA0001E8 with 43 bytes", spec(0xAA0001E8, Bytes(43), 0), RequestOutcome::Failed, kUntouched, kAll},
        {"READ_EEPROM into 9 bytes", spec(QVBDA_IOCTL_READ_EEPROM, {}, 9), RequestOutcome::Failed, kUntouched, kAll},
        {"WRITE_EEPROM from an unprivileged caller", spec(QVBDA_IOCTL_WRITE_EEPROM, Bytes(10, 0x55), 0),
         RequestOutcome::Failed, 0, kAll},
        {"SET_TSGEN_SIMULATOR from an unprivileged caller", spec(QVBDA_IOCTL_SET_TSGEN_SIMULATOR, Bytes{0x10}, 0),
         RequestOutcome::Failed, kUntouched, kAll},
        {"GET_CI_STATE", spec(QVBDA_IOCTL_GET_CI_STATE, {}, 48), RequestOutcome::Failed, kUntouched, kAll},
        {"CI_INIT", spec(QVBDA_IOCTL_CI_INIT, {}, 0), RequestOutcome::Failed, kUntouched, kAll},
        {"SET_DEVICE_ACTIVE", spec(QVBDA_IOCTL_SET_DEVICE_ACTIVE, Bytes{1}, 0), RequestOutcome::Failed, kUntouched,
         false},
        {"SET_WORD_OPTION", spec(QVBDA_IOCTL_SET_WORD_OPTION, Bytes(4), 0), RequestOutcome::Failed, kUntouched,
         false},
        {"an unknown code", spec(0xAA000198, {}, 0), RequestOutcome::Failed, kUntouched, kAll},
    };
    for (const Form form : kForms) {
        for (const Case& c : cases) {
            // An inline record is tested against bit 2, both pointer records against bit 1. A case
            // for 3 thus runs three times and one for 1 twice.
            if ((c.forms & (form == Form::Inline ? kInlineForm : kPointerForms)) == 0)
                continue;
            SCOPED_TRACE(std::string(NameOf(form)) + ": " + c.what);
            // A new card for each case, so that nothing an earlier request changed can hide or
            // cause a failure.
            Card card;
            Requests requests(card);
            // Counted after the card's own setup, which works on the same bridge, so a difference
            // afterwards comes from the request alone.
            const auto before = card.bridge.Counts();
            const tuner::LnbData lnbBefore = card.frontEnd.GetLnbData();
            const Answer answer = requests.Send(form, c.spec);
            EXPECT_EQ(answer.outcome, c.outcome);
            if (c.returned != kAny) {
                EXPECT_EQ(answer.returned, c.returned);
            }
            EXPECT_EQ(card.bridge.Counts().registerWrites, before.registerWrites) << "nothing sent";
            EXPECT_EQ(card.bridge.DiseqcMessages().size(), 0u);
            EXPECT_EQ(card.frontEnd.GetLnbData().lowMhz, lnbBefore.lowMhz);
            EXPECT_EQ(requests.store().written, kUntouched);
            for (const uint8_t byte : answer.output)
                ASSERT_EQ(byte, kFill) << "the output stays as the caller left it";
        }
    }
}

// The length selects the layout, and the process kind must agree with it: 40 bytes only from a
// 32-bit caller, 64 only from a 64-bit one. The inline record holds no addresses, so it is taken
// from both.
TEST(PrivateRequestsTest, PointerRecordsCountOnlyFromTheirOwnKindOfProcess) {
    struct Case {
        Form form;
        bool from32Bit;
        RequestOutcome outcome;
    };
    const Case cases[] = {
        {Form::Pointer32, true, RequestOutcome::Succeeded},
        {Form::Pointer32, false, RequestOutcome::NotRecognised},
        {Form::Pointer64, false, RequestOutcome::Succeeded},
        {Form::Pointer64, true, RequestOutcome::NotRecognised},
        {Form::Inline, true, RequestOutcome::Succeeded},
        {Form::Inline, false, RequestOutcome::Succeeded},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << NameOf(c.form) << (c.from32Bit ? " from 32 bits" : " from 64 bits"));
        Card card;
        Requests requests(card);
        Spec spec;
        spec.code = QVBDA_IOCTL_GET_DRIVER_INFO;
        spec.outSize = 256;
        // The form's own length, stated only because Send looks at from32Bit just when a length is
        // given.
        spec.length = c.form == Form::Pointer32 ? 40 : c.form == Form::Pointer64 ? 64 : 8224;
        spec.from32Bit = c.from32Bit;
        const Answer answer = requests.Send(c.form, spec);
        EXPECT_EQ(answer.outcome, c.outcome);
        EXPECT_EQ(answer.returned, c.outcome == RequestOutcome::Succeeded ? 256u : kUntouched);
    }

    Card card;
    tunertest::ArenaCaller caller;
    // The channel is called directly because Send gives every call a data address. Length 64 from
    // a 64-bit caller would be valid, so the missing address alone decides.
    Requests::Store store;
    tuner::PrivateRequestChannel channel(card.frontEnd, store);
    EXPECT_EQ(channel.Handle(tuner::RequestCall{0, 64, false}, caller), RequestOutcome::NotRecognised)
        << "a call without a data buffer";
}

TEST(PrivateRequestsTest, InformationRepliesFillOnlyTheirFields) {
    for (const Form form : kForms) {
        SCOPED_TRACE(NameOf(form));
        Card card;
        Requests requests(card);
        Spec device;
        device.code = QVBDA_IOCTL_GET_DEVICE_INFO;
        device.outSize = 240;
        Answer answer = requests.Send(form, device);
        ASSERT_EQ(answer.outcome, RequestOutcome::Succeeded);
        EXPECT_EQ(answer.returned, 240u);
        // Refers into answer and not to a copy, so after the next Send has been assigned it would
        // show the later reply.
        const Bytes& info = answer.output;
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(info.data())), "NQ4630");
        // The name takes bytes 0 to 5 and its terminator byte 6, so byte 7 is the first that must
        // stay as it was: the rest of the name field is not cleared.
        EXPECT_EQ(info[7], kFill);
        EXPECT_EQ(U32(info, 32), 1u);
        EXPECT_EQ(info[36], 255);
        EXPECT_EQ(Bytes(info.begin() + 37, info.begin() + 43), Bytes(tunertest::kMac, tunertest::kMac + 6));
        EXPECT_EQ(info[43], 0);
        EXPECT_EQ(U32(info, 44), 188u);
        EXPECT_EQ(info[48], kFill);

        // A MAC that cannot be read stays as the caller left it.
        card.bridge.FailRegisterReads(0xA0, 8);
        // Sent with a newly filled buffer. The MAC bytes 37 to 42 can therefore not come from the
        // first reply, and the request still succeeds without them.
        answer = requests.Send(form, device);
        ASSERT_EQ(answer.outcome, RequestOutcome::Succeeded);
        EXPECT_EQ(Bytes(answer.output.begin() + 37, answer.output.begin() + 43), Bytes(6, kFill));
        card.bridge.ClearFailures();

        Spec driver;
        driver.code = QVBDA_IOCTL_GET_DRIVER_INFO;
        // More than the 256 bytes of the reply: a larger buffer is accepted, the count still says
        // 256, and byte 256 must keep its fill.
        driver.outSize = 300;
        answer = requests.Send(form, driver);
        ASSERT_EQ(answer.outcome, RequestOutcome::Succeeded);
        EXPECT_EQ(answer.returned, 256u);
        const Bytes& d = answer.output;
        EXPECT_EQ(Bytes(d.begin(), d.begin() + 4), (Bytes{0x10, 0x34, 0, 0}));
        // 20 characters from offset 4 put the terminator at 24, which makes byte 25, checked
        // below, the first one not written.
        EXPECT_EQ(std::strlen(reinterpret_cast<const char*>(d.data() + 4)), 20u);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(d.data() + 26)), "Marbrel");
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(d.data() + 34)), "PCI DVB CX-88x 4630 A+D");
        // The word that QVBDA_IOCTL_SET_TSGEN_SIMULATOR changes; it is 0 on a new card.
        EXPECT_EQ(U32(d, 68), 0u);
        EXPECT_EQ(d[25], kFill);
        EXPECT_EQ(d[72], kFill);
        EXPECT_EQ(d[256], kFill);
    }
}

TEST(PrivateRequestsTest, LnbDataIsKeptAndReportedWithTheReservedBytesLeftAlone) {
    for (const Form form : kForms) {
        SCOPED_TRACE(NameOf(form));
        Card card;
        Requests requests(card);
        Spec set;
        set.code = QVBDA_IOCTL_SET_LNB_DATA;
        set.input = LnbData(1, 2, 9750, 10600, 11700, 2, 3);
        ASSERT_EQ(requests.Send(form, set).outcome, RequestOutcome::Succeeded);
        // -1 keeps all three frequencies; the rest is taken over.
        set.input = LnbData(0, 1, -1, -1, -1, 1, 4);
        const Answer setAnswer = requests.Send(form, set);
        ASSERT_EQ(setAnswer.outcome, RequestOutcome::Succeeded);
        EXPECT_EQ(setAnswer.returned, 0u);

        Spec get;
        get.code = QVBDA_IOCTL_GET_LNB_DATA;
        get.outSize = 20;
        const Answer answer = requests.Send(form, get);
        ASSERT_EQ(answer.outcome, RequestOutcome::Succeeded);
        // This request reports 0 bytes although it fills the 20-byte buffer, unlike the DiSEqC and
        // mapping reads, which report their size.
        EXPECT_EQ(answer.returned, 0u);
        // Frequencies from the first set, everything else from the second. The four reserved bytes
        // must show the caller's fill, not the 0x77 or 0 that were sent, because the reply skips
        // them.
        Bytes expected = LnbData(0, 1, 9750, 10600, 11700, 1, 4);
        expected[2] = expected[3] = expected[18] = expected[19] = kFill;
        EXPECT_EQ(answer.output, expected);
    }
}

TEST(PrivateRequestsTest, DiseqcRequestsReachTheBusAndFailWithIt) {
    struct Case {
        uint32_t length;
        Bytes sent;
    };
    const Case cases[] = {
        {3, {0xE0, 0x31, 0x6B}},
        {5, {0xE0, 0x31, 0x6B, 0x12, 0x34}},
        {6, {0xE0, 0x31, 0x6B, 0x12, 0x34}},  // at most five bytes go out
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        Card card;
        // The card starts with its supply on. Switching it off first makes the later check prove
        // that sending a message turns it on again.
        card.frontEnd.LnbPowerOff();
        Requests requests(card);
        Spec send;
        send.code = QVBDA_IOCTL_SEND_DISEQC;
        send.input = Diseqc(c.length);
        const Answer answer = requests.Send(Form::Pointer32, send);
        EXPECT_EQ(answer.outcome, RequestOutcome::Succeeded);
        EXPECT_EQ(answer.returned, 0u);
        ASSERT_EQ(card.bridge.DiseqcMessages().size(), 1u);
        EXPECT_EQ(card.bridge.DiseqcMessages()[0], c.sent);
        EXPECT_TRUE(card.bridge.LnbPowered());

        Spec get;
        get.code = QVBDA_IOCTL_GET_DISEQC;
        get.outSize = 16;
        // Asked in the other pointer form, since the last message is kept independently of the
        // record that brought it. The reply repeats the whole record, so for length 6 it includes
        // the sixth byte that never went out.
        const Answer got = requests.Send(Form::Pointer64, get);
        EXPECT_EQ(got.outcome, RequestOutcome::Succeeded);
        EXPECT_EQ(got.returned, 16u);
        EXPECT_EQ(got.output, Diseqc(c.length));
    }

    // The controller's write failing fails the request.
    Card card;
    card.bridge.FailRegisterWrites(0x10, 0x18);
    Requests requests(card);
    Spec send;
    send.code = QVBDA_IOCTL_SEND_DISEQC;
    send.input = Diseqc(4);
    const Answer answer = requests.Send(Form::Pointer32, send);
    EXPECT_EQ(answer.outcome, RequestOutcome::Failed);
    EXPECT_EQ(answer.returned, 0u);
}

TEST(PrivateRequestsTest, EepromWritesNeedAPrivilegedCallerAndStopAtAByteNotWritten) {
    const Bytes bytes = {0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0x99, 0xAA};
    struct Case {
        const char* what;
        int failingOffset;  // -1: none
        RequestOutcome outcome;
        uint32_t written;   // bytes from offset 4 that are new
    };
    const Case cases[] = {
        {"every byte written", -1, RequestOutcome::Succeeded, 10},
        {"offset 7 refused", 7, RequestOutcome::Failed, 3},
        {"offset 4 refused", 4, RequestOutcome::Failed, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Card card;
        Requests requests(card);
        requests.caller.privileged = true;
        if (c.failingOffset >= 0)
            card.bridge.FailRegisterWrites(0xA0, static_cast<uint8_t>(c.failingOffset));
        // The old content, read before the write, is what the bytes after a refused offset are
        // compared with.
        uint8_t before[10];
        ASSERT_TRUE(card.frontEnd.ReadEeprom(4, before, 10));
        Spec write;
        write.code = QVBDA_IOCTL_WRITE_EEPROM;
        write.input = bytes;
        EXPECT_EQ(requests.Send(Form::Pointer64, write).outcome, c.outcome);
        // Lifted before reading back, so that the injected failure affects the write alone.
        card.bridge.ClearFailures();

        Spec read;
        read.code = QVBDA_IOCTL_READ_EEPROM;
        read.outSize = 10;
        const Answer answer = requests.Send(Form::Pointer32, read);
        ASSERT_EQ(answer.outcome, RequestOutcome::Succeeded);
        EXPECT_EQ(answer.returned, 10u);
        // Bytes are written in rising order and the first refusal ends the write. With offset 7
        // refused, i = 0 to 2 (offsets 4 to 6) are new, and from i = 3 on the old content remains.
        for (uint32_t i = 0; i < 10; ++i)
            EXPECT_EQ(answer.output[i], i < c.written ? bytes[i] : before[i]) << "offset " << 4 + i;
    }

    Card card;
    Requests requests(card);
    // Set only after the card is built, so its setup still works. The failed read must then leave
    // the caller's buffer as it was.
    card.bridge.FailOpens(16);
    Spec read;
    read.code = QVBDA_IOCTL_READ_EEPROM;
    read.outSize = 10;
    const Answer answer = requests.Send(Form::Pointer32, read);
    EXPECT_EQ(answer.outcome, RequestOutcome::Failed);
    EXPECT_EQ(answer.output, Bytes(10, kFill));
}

TEST(PrivateRequestsTest, TsGenSimulatorIsWrittenBeforeItIsKept) {
    for (const bool storeFails : {false, true}) {
        SCOPED_TRACE(storeFails ? "the registry write fails" : "written");
        Card card;
        Requests requests(card);
        requests.caller.privileged = true;
        requests.store().fails = storeFails;
        Spec set;
        set.code = QVBDA_IOCTL_SET_TSGEN_SIMULATOR;
        // Only the first byte counts: the result is 0x10, and the 0xFF after it neither changes
        // the value nor fails the request.
        set.input = {0x10, 0xFF};
        EXPECT_EQ(requests.Send(Form::Pointer64, set).outcome,
                  storeFails ? RequestOutcome::Failed : RequestOutcome::Succeeded);
        // The store is written first and the front end follows only on success, so a failed write
        // leaves 0 here and in the driver information.
        EXPECT_EQ(card.frontEnd.TsGenSimulator(), storeFails ? 0u : 0x10u);
        Spec driver;
        driver.code = QVBDA_IOCTL_GET_DRIVER_INFO;
        driver.outSize = 256;
        EXPECT_EQ(U32(requests.Send(Form::Pointer64, driver).output, 68), storeFails ? 0u : 0x10u);
    }
}

TEST(PrivateRequestsTest, MappingEntriesAreStoredAppliedAndReset) {
    Card card;
    Requests requests(card);
    Spec set;
    set.code = QVBDA_IOCTL_SET_T2S_MAPPING;
    // index, key, frequency, rate, vertical, power, burst, low, high, switch, tone, port
    set.input = Words({7, 602000, 11778000, 27500, 0, 1, 2, 9750, 10600, 11700, 2, 3});
    const Answer setAnswer = requests.Send(Form::Pointer32, set);
    ASSERT_EQ(setAnswer.outcome, RequestOutcome::Succeeded);
    EXPECT_EQ(setAnswer.returned, 0u);

    // Storing an entry also hands its LNB values to the front end at once, without a tune or a
    // further request.
    const tuner::LnbData lnb = card.frontEnd.GetLnbData();
    EXPECT_EQ(lnb.lowMhz, 9750);
    EXPECT_EQ(lnb.highMhz, 10600);
    EXPECT_EQ(lnb.switchMhz, 11700);
    EXPECT_EQ(lnb.diseqcPort, 3);
    EXPECT_EQ(lnb.toneMode, 2);
    EXPECT_EQ(lnb.burstSelector, 2);

    Spec get;
    get.code = QVBDA_IOCTL_GET_T2S_MAPPING;
    get.input = Words({7});
    get.outSize = 48;
    Answer answer = requests.Send(Form::Pointer64, get);
    ASSERT_EQ(answer.outcome, RequestOutcome::Succeeded);
    EXPECT_EQ(answer.returned, 48u);
    // The reply fills five words, 20 bytes, and leaves the other 28 at the caller's fill, although
    // the count says 48. The LNB part of an entry is not returned.
    Bytes expected = Words({7, 602000, 11778000, 27500, 0});
    expected.resize(48, kFill);
    EXPECT_EQ(answer.output, expected);

    // A key of 0 keeps the entry's; flag 1 is vertical.
    set.input = Words({7, 0, 12188000, 22000, 1, 1, 0, 9750, 10600, 11700, 0, 1});
    ASSERT_EQ(requests.Send(Form::Inline, set).outcome, RequestOutcome::Succeeded);
    answer = requests.Send(Form::Inline, get);
    ASSERT_EQ(answer.outcome, RequestOutcome::Succeeded);
    EXPECT_EQ(U32(answer.output, 4), 602000u);
    EXPECT_EQ(U32(answer.output, 16), 1u);

    Spec reset;
    reset.code = QVBDA_IOCTL_RESET_T2S_MAPPING;
    // The bytes-returned address may be 0: the request then succeeds without reporting a count.
    reset.returnedMissing = true;
    EXPECT_EQ(requests.Send(Form::Pointer64, reset).outcome, RequestOutcome::Succeeded);
    EXPECT_EQ(card.frontEnd.MappingEntry(7).satelliteFrequency, 0);

    Spec enable;
    enable.code = QVBDA_IOCTL_ENABLE_T2S_MAPPING;
    enable.input = {1};
    EXPECT_EQ(requests.Send(Form::Pointer32, enable).outcome, RequestOutcome::Succeeded);
}

TEST(PrivateRequestsTest, CodesWithoutEffectSucceedAndLnbPowerSwitches) {
    // These requests take neither input nor output here. They succeed without writing the
    // bytes-returned word, which therefore keeps its preset value.
    for (const uint32_t code : {0xAA000194u, 0xAA0001A8u, 0xAA0001B0u, QVBDA_IOCTL_CHECK_INTERFACE}) {
        Card card;
        Requests requests(card);
        Spec spec;
        spec.code = code;
        const Answer answer = requests.Send(Form::Pointer32, spec);
        EXPECT_EQ(answer.outcome, RequestOutcome::Succeeded) << std::hex << code;
        EXPECT_EQ(answer.returned, kUntouched);
    }
    Card card;
    Requests requests(card);
    Spec fixed;
    fixed.code = 0xAA0001E8;
    // Exactly 44 bytes, filled with 1; the table of failures sends 43 with the same code and is
    // refused.
    fixed.input = Bytes(44, 1);
    EXPECT_EQ(requests.Send(Form::Pointer64, fixed).outcome, RequestOutcome::Succeeded);

    Spec power;
    power.code = QVBDA_IOCTL_SET_LNB_POWER;
    power.input = {0};
    ASSERT_EQ(requests.Send(Form::Pointer64, power).outcome, RequestOutcome::Succeeded);
    EXPECT_EQ(card.frontEnd.GetLnbData().lnbPower, 0);
    EXPECT_TRUE(card.bridge.LnbPowered()) << "the supply follows at the next tune";
    power.input = {1};
    ASSERT_EQ(requests.Send(Form::Pointer64, power).outcome, RequestOutcome::Succeeded);
    EXPECT_EQ(card.frontEnd.GetLnbData().lnbPower, 1);
}

}  // namespace
