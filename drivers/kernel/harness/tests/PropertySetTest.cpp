// The viewer's request channel, built for x86_64, through the harness's
// IKsPropertySet to a driver in process.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "device/DriverRequestTunnel.h"
#include "drivers/kernel/harness/KsPropertySetClient.h"
#include "drivers/kernel/harness/tests/TestSession.h"

namespace {

constexpr uint64_t kFourGigabytes = uint64_t(1) << 32;
constexpr LONG kStatusNotFound = static_cast<LONG>(0xC0000225);

TEST(KsPropertySetClient, RequestsComeAsFromTheChosenProcess) {
    struct Case {
        const char* name;
        kharness::KsPropertySetClient::Caller caller;
        bool from32bit;
        // The OutputBufferLength the driver should see. It tells the two record layouts apart, so
        // 40 must come with a 32-bit caller and 64 with a 64-bit one.
        uint32_t length;
    } const cases[] = {
        {"32-bit program", kharness::KsPropertySetClient::Caller::Program32, true, 40},
        {"64-bit program", kharness::KsPropertySetClient::Caller::Program64, false, 64},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testdriver::Session session;
        ASSERT_NE(nullptr, session.InputPin());
        kharness::KsPropertySetClient pin(session.InputPin(), c.caller);
        CDriverRequestTunnel tunnel(&pin);
        uint8_t input[6] = {1, 2, 3, 4, 5, 6};
        uint8_t output[6] = {};
        DWORD returned = 0;
        EXPECT_EQ(1, tunnel.SendDriverRequest(QVBDA_IOCTL_CHECK_INTERFACE, input, sizeof(input), output,
                                              sizeof(output), &returned));
        // The test driver adds one to each input byte, so 1 to 6 come back as 2 to 7 and zeros
        // left in output would fail the comparison.
        const uint8_t answered[6] = {2, 3, 4, 5, 6, 7};
        EXPECT_EQ(0, std::memcmp(answered, output, sizeof(output)));
        EXPECT_EQ(6u, returned);

        const testdriver::PrivateRequestSeen seen = session.LastPrivateRequest();
        EXPECT_TRUE(seen.seen);
        EXPECT_EQ(c.from32bit, seen.from32bit);
        EXPECT_EQ(c.length, seen.length);
        if (c.from32bit) {
            // A 32-bit record has only four bytes for an address, so the driver must see addresses
            // that fit there. They need not equal those of the local arrays, which may lie higher
            // in this 64-bit process.
            EXPECT_LT(seen.input, kFourGigabytes);
            EXPECT_LT(seen.output, kFourGigabytes);
            EXPECT_LT(seen.count, kFourGigabytes);
        } else {
            EXPECT_EQ(reinterpret_cast<uintptr_t>(input), seen.input);
            EXPECT_EQ(reinterpret_cast<uintptr_t>(output), seen.output);
        }
    }
}

TEST(KsPropertySetClient, OtherPropertiesGoToKsAndFailThere) {
    testdriver::Session session;
    kharness::KsPropertySetClient pin(session.InputPin());
    DWORD returned = 0;
    uint32_t value = 0;
    // A four-byte answer matches neither private record size, so the driver hands the request to
    // KS. The pin's table holds a different property set, hence the not-found status and a count
    // of zero.
    EXPECT_FALSE(SUCCEEDED(pin.Get(QVBDA_PROPSET, 1, nullptr, 0, &value, sizeof(value), &returned)));
    EXPECT_EQ(kStatusNotFound, pin.LastStatus());
    EXPECT_EQ(0u, returned);
}

}  // namespace
