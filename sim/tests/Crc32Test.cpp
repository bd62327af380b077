/*
 * Checks the MPEG-2 CRC-32 against known results and, for lengths 0 to 299, against the test
 * helpers' reference calculation.
 */
#include <gtest/gtest.h>

#include <string>

#include "sim/broadcast/Crc32.h"
#include "sim/tests/TsReader.h"

namespace {

Bytes Hex(const std::string& text) {
    Bytes bytes;
    // Takes two digits per byte; an odd last digit is dropped.
    for (std::size_t i = 0; i + 1 < text.size(); i += 2) {
        bytes.push_back(static_cast<uint8_t>(std::stoul(text.substr(i, 2), nullptr, 16)));
    }
    return bytes;
}

TEST(Crc32Mpeg2, MatchesKnownVectors) {
    const std::string check = "123456789";
    EXPECT_EQ(0x0376E6E7u, sim::Crc32Mpeg2(reinterpret_cast<const uint8_t*>(check.data()), check.size()));
    // With no data the result is the starting value, all ones.
    EXPECT_EQ(0xFFFFFFFFu, sim::Crc32Mpeg2(nullptr, 0));
    // A PAT as common muxers write it: transport stream 1, program 1 on PID 0x1000.
    const Bytes pat = Hex("00B00D0001C100000001F0002AB104B2");
    EXPECT_EQ(0x2AB104B2u, sim::Crc32Mpeg2(pat.data(), pat.size() - 4));
    // Running on over the stored CRC gives 0, which lets a receiver check a section without
    // splitting it.
    EXPECT_EQ(0u, sim::Crc32Mpeg2(pat.data(), pat.size()));
}

TEST(Crc32Mpeg2, AgreesWithBitwiseReferenceOnEveryLength) {
    Bytes data;
    for (int i = 0; i < 300; ++i) {
        EXPECT_EQ(ReferenceCrc32(data.data(), data.size()), sim::Crc32Mpeg2(data.data(), data.size()))
            << "length " << data.size();
        data.push_back(static_cast<uint8_t>(i * 37 + 11));
    }
}

}  // namespace
