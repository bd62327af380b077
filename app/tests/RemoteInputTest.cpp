// Raw-input records of the remote and application commands to keys.
#include "app/RemoteInput.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Lowest byte first, as Windows lays out the record in memory: 0x1234 becomes 34 12 00 00.
void PutU32(std::vector<uint8_t>& bytes, uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
    }
}

// A record as a 32-bit program reads it: a 16-byte header, then the HID block.
std::vector<uint8_t> Record(uint32_t type, uint32_t reportSize, uint32_t reportCount, std::vector<uint8_t> reports) {
    std::vector<uint8_t> bytes;
    PutU32(bytes, type);
    PutU32(bytes, 0);           // size, filled below
    PutU32(bytes, 0x1234);      // device
    PutU32(bytes, 0);           // wParam
    PutU32(bytes, reportSize);
    PutU32(bytes, reportCount);
    // The reports go in as given, even when they do not fit the stated size and count. That is how
    // the cases below build records that contradict themselves.
    bytes.insert(bytes.end(), reports.begin(), reports.end());
    const uint32_t size = static_cast<uint32_t>(bytes.size());
    // The total goes into bytes 4 to 7, the header's second field. For one two-byte report it is
    // 16 + 8 + 2 = 26.
    for (int i = 0; i < 4; ++i) {
        bytes[4 + i] = static_cast<uint8_t>(size >> (8 * i));
    }
    return bytes;
}

TEST(RemoteInput, CodesOfReports) {
    const struct {
        const char* name;
        std::vector<uint8_t> record;
        // Added to the record's real size to give the announced one; anything but 0 must make the
        // record be refused.
        long announcedDelta;
        std::optional<uint32_t> code;
    } cases[] = {
        {"Capture, two bytes", Record(kRawInputHid, 2, 1, {0x10, 0x03}), 0, 0x0310},
        {"Capture, three bytes", Record(kRawInputHid, 3, 1, {0x10, 0x03, 0x00}), 0, 0x0310},
        {"DVD menu", Record(kRawInputHid, 3, 1, {0x04, 0x00, 0x04}), 0, 0x40004},
        {"digit 5", Record(kRawInputHid, 3, 1, {0x10, 0x35, 0x00}), 0, 0x3510},
        {"first of two reports", Record(kRawInputHid, 2, 2, {0x03, 0x01, 0x10, 0x03}), 0, 0x0103},
        {"size differs from the announced one", Record(kRawInputHid, 2, 1, {0x10, 0x03}), 1, std::nullopt},
        {"keyboard record", Record(kRawInputKeyboard, 2, 1, {0x10, 0x03}), 0, std::nullopt},
        {"mouse record", Record(kRawInputMouse, 2, 1, {0x10, 0x03}), 0, std::nullopt},
        {"one-byte report", Record(kRawInputHid, 1, 1, {0x10}), 0, std::nullopt},
        {"no report", Record(kRawInputHid, 2, 0, {}), 0, std::nullopt},
        {"report longer than the record", Record(kRawInputHid, 4, 1, {0x10, 0x03}), 0, std::nullopt},
        {"report count past the record", Record(kRawInputHid, 2, 0x80000001u, {0x10, 0x03}), 0, std::nullopt},
        {"huge report size", Record(kRawInputHid, 0xFFFFFFFFu, 1, {0x10, 0x03}), 0, std::nullopt},
    };
    // The first report's bytes form the code, lowest first: 04 00 04 gives 0x40004, and a second
    // report is ignored. With a count of 0x80000001 and a size of 2, the product wraps to 2 in 32
    // bits, exactly the bytes present, so a check in 32-bit arithmetic would accept it.
    for (const auto& c : cases) {
        EXPECT_EQ(c.code, RemoteCodeFromRawInput(c.record.data(), c.record.size(), c.record.size() + c.announcedDelta, 16))
            << c.name;
    }
    // A header with no HID block after it, and then no data at all, must both give no code.
    const std::vector<uint8_t> header(16, 0);
    EXPECT_EQ(std::nullopt, RemoteCodeFromRawInput(header.data(), header.size(), header.size(), 16));
    EXPECT_EQ(std::nullopt, RemoteCodeFromRawInput(nullptr, 0, 0, 16));
}

TEST(RemoteInput, OnlyCaptureSynthesisesAKey) {
    const std::optional<SynthesisedKey> capture = KeyForRemoteCode(0x0310);
    ASSERT_TRUE(capture);
    EXPECT_EQ(0x50, capture->virtualKey);
    EXPECT_EQ(69, capture->scanCode);
    EXPECT_TRUE(capture->extended);
    // These include codes that the first test gets from real reports: a readable code does not by
    // itself mean a key is made for it.
    for (uint32_t code : {0x40004u, 0x0103u, 0x3510u, 0u}) {
        EXPECT_FALSE(KeyForRemoteCode(code)) << code;
    }
}

TEST(RemoteInput, ApplicationCommandsToAcceleratorKeys) {
    const struct {
        int command;
        int virtualKey;  // 0: none
        int scanCode;
    } cases[] = {
        {8, 0x4D, 69},  {9, 0x28, 69},  {10, 0x26, 69}, {11, 0, 0},     {12, 0, 0},     {13, 0x23, 69},
        {14, 0, 0},     {46, 0x0D, 28}, {47, 0x54, 69}, {48, 0x24, 69}, {49, 0x4E, 69}, {50, 0x49, 69},
        {51, 0x21, 69}, {52, 0x22, 69}, {0, 0, 0},      {53, 0, 0},     {4095, 0, 0},
    };
    for (const auto& c : cases) {
        const std::optional<SynthesisedKey> key = KeyForAppCommand(c.command);
        // The presence of a key is checked first and its fields only if there is one, so a wrongly
        // missing key is reported without reading an empty optional.
        EXPECT_EQ(c.virtualKey != 0, key.has_value()) << c.command;
        if (key) {
            EXPECT_EQ(c.virtualKey, key->virtualKey) << c.command;
            EXPECT_EQ(c.scanCode, key->scanCode) << c.command;
        }
    }
    // The command is in the upper half without its top four bits: 0x8033 leaves 0x33, which is 51.
    // The lower half does not count, so 0x002E1234 gives 0x2E, which is 46.
    EXPECT_EQ(51, AppCommandOf(0x80330000u));  // device bits above the command are not part of it
    EXPECT_EQ(46, AppCommandOf(0x002E1234u));
}

}  // namespace
