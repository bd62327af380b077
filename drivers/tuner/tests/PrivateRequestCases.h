// One table of private requests, run in order through the viewer's request
// tunnel against whatever answers the tuner's antenna pin: the driver under
// the kernel harness, or the satellite stand-in. Each case names what the
// request returns, the bytes-returned word and the output bytes it leaves.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <utility>
#include <vector>

#include "lumarq/DriverRequestCodes.h"

namespace tunertest {

using Bytes = std::vector<uint8_t>;

// The bytes-returned word starts with this value, so a case can tell a request that wrote 0 from
// one that never touched the word.
constexpr uint32_t kReturnedUntouched = 0xDEADBEEF;
// The output buffer starts with this byte, so gaps, padding and refused requests can be checked
// for not having been written.
constexpr uint8_t kOutputFill = 0xCC;

// The result and the returned word are independent: some refusals set the word to 0 and others
// leave it alone, and a successful request may report 0. Output bytes that no entry names are not
// checked.
struct RequestCase {
    const char* what;
    uint32_t code;
    Bytes input;
    uint32_t outSize;  // 0: no output buffer
    bool succeeds;
    uint32_t returned;
    std::vector<std::pair<uint32_t, Bytes>> output;  // bytes expected at offsets of the output
};

// The bytes are copied in the host's order, which is little-endian on x86.
inline Bytes Le32(int32_t value) {
    Bytes bytes(4);
    std::memcpy(bytes.data(), &value, 4);
    return bytes;
}

inline Bytes Concat(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

// The terminating zero is included. \"NQ4630\" therefore takes 7 bytes, and the device information
// case expects the fill byte untouched at offset 7.
inline Bytes Text(const char* text) { return Bytes(text, text + std::strlen(text) + 1); }

inline Bytes LnbRequest(uint8_t power, uint8_t burst, int32_t low, int32_t high, int32_t switchMhz, uint8_t tone,
                        uint8_t port) {
    // The record is 20 bytes: power and burst at 0 and 1, the three frequencies at 4, 8 and 12,
    // tone and port at 16 and 17, with two padding bytes after each pair.
    return Concat({{power, burst, 0, 0}, Le32(low), Le32(high), Le32(switchMhz), {tone, port, 0, 0}});
}

// mac: the board's address as its EEPROM holds it.
inline std::vector<RequestCase> SharedRequestCases(const uint8_t (&mac)[6]) {
    // These stand for the padding in the LNB data read back. The requests send zeros there, yet
    // the answer leaves the caller's bytes as they were.
    const Bytes fill2 = {kOutputFill, kOutputFill};
    // The order of the rows matters, since the requests change state. The second LNB request
    // passes -1 for the frequencies, so the answer after it has 9750, 10600 and 11700 from the
    // first together with power, burst, tone and port from the second. Likewise, the DiSEqC
    // message read back is the one sent just before. Sizes one byte off, such as 239 for 240,
    // check where a request starts to be refused.
    return {
        {"presence test", QVBDA_IOCTL_CHECK_INTERFACE, {}, 0, true, kReturnedUntouched, {}},
        {"code 0xAA000194", 0xAA000194, {}, 0, true, kReturnedUntouched, {}},
        {"code 0xAA0001A8", 0xAA0001A8, {}, 0, true, kReturnedUntouched, {}},
        {"code 0xAA0001B0", 0xAA0001B0, {}, 0, true, kReturnedUntouched, {}},
        {"code 0xAA0001E8 with 44 bytes", 0xAA0001E8, Bytes(44, 1), 0, true, kReturnedUntouched, {}},
        {"code 0xAA0001E8 with 43 bytes", 0xAA0001E8, Bytes(43, 1), 0, false, kReturnedUntouched, {}},
        {"device information",
         QVBDA_IOCTL_GET_DEVICE_INFO,
         {},
         240,
         true,
         240,
         {{0, Text("NQ4630")},
          {7, {kOutputFill}},
          {32, Le32(1)},
          {36, Concat({{255}, Bytes(mac, mac + 6), {0}, Le32(188), {kOutputFill}})}}},
        {"device information into 239 bytes", QVBDA_IOCTL_GET_DEVICE_INFO, {}, 239, false, kReturnedUntouched,
         {{0, {kOutputFill}}}},
        {"driver information",
         QVBDA_IOCTL_GET_DRIVER_INFO,
         {},
         256,
         true,
         256,
         {{0, {0x10, 0x34, 0, 0}}, {26, Text("Marbrel")}, {34, Text("PCI DVB CX-88x 4630 A+D")},
          {68, Concat({Le32(0), {kOutputFill}})}}},
        {"driver information into 255 bytes", QVBDA_IOCTL_GET_DRIVER_INFO, {}, 255, false, kReturnedUntouched, {}},
        {"LNB data", QVBDA_IOCTL_SET_LNB_DATA, LnbRequest(1, 2, 9750, 10600, 11700, 2, 3), 0, true, 0, {}},
        {"LNB data keeping the frequencies", QVBDA_IOCTL_SET_LNB_DATA, LnbRequest(0, 1, -1, -1, -1, 1, 4), 0, true,
         0, {}},
        {"LNB data back",
         QVBDA_IOCTL_GET_LNB_DATA,
         {},
         20,
         true,
         0,
         {{0, Concat({{0, 1}, fill2, Le32(9750), Le32(10600), Le32(11700), {1, 4}, fill2})}}},
        {"LNB data into 21 bytes", QVBDA_IOCTL_GET_LNB_DATA, {}, 21, false, 0, {{0, {kOutputFill}}}},
        {"LNB data of 19 bytes", QVBDA_IOCTL_SET_LNB_DATA, Bytes(19, 0), 0, false, 0, {}},
        {"LNB power on", QVBDA_IOCTL_SET_LNB_POWER, {1}, 0, true, kReturnedUntouched, {}},
        {"LNB power without input", QVBDA_IOCTL_SET_LNB_POWER, {}, 0, false, kReturnedUntouched, {}},
        {"DiSEqC message", QVBDA_IOCTL_SEND_DISEQC, Concat({Le32(4), {0xE0, 0x10, 0x38, 0xF3}, Bytes(8, 0)}), 0, true,
         0, {}},
        {"DiSEqC message back", QVBDA_IOCTL_GET_DISEQC, {}, 16, true, 16,
         {{0, Concat({Le32(4), {0xE0, 0x10, 0x38, 0xF3}})}}},
        {"DiSEqC message of length 2", QVBDA_IOCTL_SEND_DISEQC, Concat({Le32(2), Bytes(12, 0xE0)}), 0, false, 0, {}},
        {"DiSEqC message of length 7", QVBDA_IOCTL_SEND_DISEQC, Concat({Le32(7), Bytes(12, 0xE0)}), 0, false, 0, {}},
        {"DiSEqC message into 15 bytes", QVBDA_IOCTL_GET_DISEQC, {}, 15, false, 0, {}},
        {"CI state", QVBDA_IOCTL_GET_CI_STATE, {}, 48, false, kReturnedUntouched, {}},
        {"CI init", QVBDA_IOCTL_CI_INIT, {}, 0, false, kReturnedUntouched, {}},
        {"device active", QVBDA_IOCTL_SET_DEVICE_ACTIVE, {1}, 0, false, kReturnedUntouched, {}},
        {"byte option", QVBDA_IOCTL_SET_BYTE_OPTION, {1, 2}, 0, false, kReturnedUntouched, {}},
        {"word option", QVBDA_IOCTL_SET_WORD_OPTION, Bytes(4, 1), 0, false, kReturnedUntouched, {}},
        {"an unknown code", 0xAA000198, {}, 0, false, kReturnedUntouched, {}},
    };
}

// send(code, in, inSize, out, outSize, returned): 1 when the request
// succeeded, as the tunnel answers.
using SendRequest = std::function<int(uint32_t, void*, uint32_t, void*, uint32_t, uint32_t*)>;

// The cases share whatever state the receiver behind send keeps, so they run in table order and a
// failed expectation does not stop the later ones.
inline void RunRequestCases(const std::vector<RequestCase>& cases, const SendRequest& send) {
    for (const RequestCase& c : cases) {
        SCOPED_TRACE(c.what);
        // The input is copied because send takes a pointer to non-const data, while the table is
        // const.
        Bytes input = c.input;
        Bytes output(c.outSize, kOutputFill);
        uint32_t returned = kReturnedUntouched;
        // An empty vector may still give a non-null data pointer, so a missing buffer is passed
        // explicitly as null together with size 0.
        const int result = send(c.code, input.empty() ? nullptr : input.data(), static_cast<uint32_t>(input.size()),
                                output.empty() ? nullptr : output.data(), c.outSize, &returned);
        EXPECT_EQ(result, c.succeeds ? 1 : 0);
        EXPECT_EQ(returned, c.returned);
        for (const auto& [offset, bytes] : c.output) {
            // This guards the iterators below from running past the buffer. As an assertion it
            // leaves the function, so the remaining cases are not run.
            ASSERT_LE(offset + bytes.size(), output.size());
            EXPECT_EQ(Bytes(output.begin() + offset, output.begin() + offset + bytes.size()), bytes)
                << "at offset " << offset;
        }
    }
}

}  // namespace tunertest
