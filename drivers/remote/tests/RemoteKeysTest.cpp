// Key tables by remote type, the reports each key gives, the user's table
// from registry values, and the key timer's hand-over to the report FIFO.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "drivers/remote/RemoteKeyState.h"
#include "drivers/remote/RemoteKeyTables.h"
#include "drivers/remote/RemoteReport.h"
#include "drivers/remote/UserKeyTable.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Cuts the report to its own length, so a comparison fails on a wrong length as well as on wrong
// bytes.
Bytes BytesOf(const remote::RemoteReport& report) {
    return Bytes(report.bytes, report.bytes + report.length);
}

// The press and release reports the key timer queues for a code.
std::vector<Bytes> ReportsFor(remote::KeyTable table, uint8_t code) {
    // Slot and FIFO are new for each call, so no report of an earlier code can turn up in the
    // result.
    remote::RemoteCodeSlot slot;
    remote::ReportFifo fifo;
    slot.Store(code);
    // The result is not looked at: a code that delivers nothing leaves the FIFO empty, and the
    // caller sees an empty vector.
    remote::DeliverCurrentKey(table, slot, fifo);
    std::vector<Bytes> reports;
    remote::RemoteReport report;
    // Drains the FIFO in the order it was filled, so the press report is at index 0 and the
    // release report at index 1.
    while (fifo.Pop(&report))
        reports.push_back(BytesOf(report));
    return reports;
}

TEST(RemoteKeyTablesTest, EachRemoteTypeHasItsTable) {
    // Types 6, -1 and 0x10000 have no table of their own and get 62 keys, as type 0 does. The -1
    // case also needs the full 32 bits compared: cut to 16 bits it would be 0xFFFF, the type with
    // no keys.
    const struct {
        int32_t type;
        uint32_t count;
    } cases[] = {{0, 62}, {1, 51}, {2, 30}, {3, 44}, {4, 62}, {16, 48}, {0xFFFF, 0}, {6, 62}, {-1, 62}, {0x10000, 62}};
    for (const auto& c : cases)
        EXPECT_EQ(remote::BuiltInKeyTable(c.type).count, c.count) << c.type;
}

TEST(RemoteKeyTablesTest, KeysGiveTheirPressThenReleaseReport) {
    const struct {
        int32_t type;
        uint8_t code;
        Bytes press;
    } cases[] = {
        // Keyboard: modifier byte, a zero byte, the usage, five zero bytes.
        {0, 0x03, {0x01, 0x00, 0x00, 0x1E, 0x00, 0x00, 0x00, 0x00, 0x00}},
        {0, 0x16, {0x01, 0x05, 0x00, 0x3F, 0x00, 0x00, 0x00, 0x00, 0x00}},
        {0, 0x59, {0x01, 0x05, 0x00, 0x1F, 0x00, 0x00, 0x00, 0x00, 0x00}},
        {2, 0x55, {0x01, 0x07, 0x00, 0x1F, 0x00, 0x00, 0x00, 0x00, 0x00}},
        // Consumer control: usage bits in byte 1, 2 or 3 of four.
        {1, 0x10, {0x02, 0x04, 0x00, 0x00, 0x00}},
        {1, 0x05, {0x02, 0x00, 0x01, 0x00, 0x00}},
        {1, 0x42, {0x02, 0x00, 0x00, 0x80, 0x00}},
        {3, 0x4D, {0x02, 0x20, 0x00, 0x00, 0x00}},
        // Vendor reports and system control.
        {1, 0x16, {0x04, 0x01, 0x00}},
        {1, 0x59, {0x04, 0x00, 0x04}},
        {3, 0x50, {0x03, 0x10, 0x00}},
        {4, 0x54, {0x10, 0x03, 0x00}},
        {4, 0x4F, {0x10, 0x42, 0x00}},
        {1, 0x07, {0x11, 0x01, 0x00}},
        {16, 0x0C, {0x01, 0x04, 0x00, 0x3D, 0x00, 0x00, 0x00, 0x00, 0x00}},
    };
    for (const auto& c : cases) {
        // The same code may mean different keys by type: 0x59 is a keyboard report for type 0 and
        // a vendor report for type 1.
        const std::vector<Bytes> reports = ReportsFor(remote::BuiltInKeyTable(c.type), c.code);
        // Must stop the test on failure, since both reports are indexed below.
        ASSERT_EQ(reports.size(), 2u) << c.type << "/" << int{c.code};
        EXPECT_EQ(reports[0], c.press) << c.type << "/" << int{c.code};
        // A release has the length and report number of its press and zeros elsewhere: {0x04,
        // 0x01, 0x00} is followed by {0x04, 0x00, 0x00}.
        Bytes release(c.press.size(), 0);
        release[0] = c.press[0];
        EXPECT_EQ(reports[1], release) << c.type << "/" << int{c.code};
    }
}

TEST(RemoteKeyTablesTest, CodesWithoutEntryAndTheNoTableTypeGiveNothing) {
    // Three ways to get nothing: a type without keys, a code that this type's table lacks (0x07
    // gives a report for type 1 but not for type 2), and the slot's own empty value, kNoCode.
    const struct {
        int32_t type;
        uint8_t code;
    } cases[] = {{0xFFFF, 0x03}, {0xFFFF, 0x07}, {2, 0x07}, {0, 0x7F}, {1, remote::kNoCode}};
    for (const auto& c : cases)
        EXPECT_TRUE(ReportsFor(remote::BuiltInKeyTable(c.type), c.code).empty()) << c.type << "/" << int{c.code};
}

TEST(RemoteKeyStateTest, TheTimerConsumesOnlyTheCodeItReports) {
    remote::RemoteCodeSlot slot;
    remote::ReportFifo fifo;
    const remote::KeyTable table = remote::BuiltInKeyTable(0);

    slot.Store(0x7F);  // no entry: the code stays for the next tick
    EXPECT_FALSE(remote::DeliverCurrentKey(table, slot, fifo));
    EXPECT_EQ(slot.Load(), 0x7F);

    // Delivery puts kNoCode in the slot, so the next tick finds nothing to do and one key press is
    // not reported twice.
    slot.Store(0x03);
    EXPECT_TRUE(remote::DeliverCurrentKey(table, slot, fifo));
    EXPECT_EQ(slot.Load(), remote::kNoCode);
    EXPECT_FALSE(remote::DeliverCurrentKey(table, slot, fifo));
    // Counts reports, not keys: the one delivered key left a press and a release.
    EXPECT_EQ(fifo.Count(), 2u);

    // A code fetched after the timer looked up the old one is not lost.
    slot.Store(0x01);
    // Consume clears the slot when it still holds the code named. Here it holds 0x01 and not 0x03,
    // so the call fails and the newer code waits for the next tick.
    EXPECT_FALSE(slot.Consume(0x03));
    EXPECT_EQ(slot.Load(), 0x01);

    // Without a table the code is left alone.
    EXPECT_FALSE(remote::DeliverCurrentKey(remote::BuiltInKeyTable(0xFFFF), slot, fifo));
    EXPECT_EQ(slot.Load(), 0x01);
}

TEST(UserKeyTableTest, VirtualKeysTranslateToKeyboardUsages) {
    // The cases sit at the ends of the runs. Letters keep their distance: 0x5A is 0x19 past 0x41,
    // and 0x1D is 0x19 past 0x04. Digit 0 comes after 9 among the usages, so 0x30 gives 0x27 while
    // 0x31 to 0x39 give 0x1E to 0x26. Function keys split between 0x7B and 0x7C. Keys without a
    // usage give 0.
    const struct {
        uint8_t virtualKey;
        uint8_t usage;
    } cases[] = {{0x03, 0x9B}, {0x08, 0x2A}, {0x09, 0x2B}, {0x0D, 0x28}, {0x30, 0x27}, {0x31, 0x1E}, {0x39, 0x26},
                 {0x41, 0x04}, {0x5A, 0x1D}, {0x61, 0x59}, {0x69, 0x61}, {0x6B, 0x57}, {0x6C, 0x58}, {0x70, 0x3A},
                 {0x7B, 0x45}, {0x7C, 0x68}, {0x87, 0x73}, {0xA3, 0x10}, {0xA4, 0x10}, {0xBE, 0x37}, {0xBF, 0x38},
                 {0xF2, 0x7C}, {0x00, 0x00}, {0x2C, 0x00}, {0x3A, 0x00}, {0x88, 0x00}, {0xA7, 0x00}, {0xFF, 0x00}};
    for (const auto& c : cases)
        EXPECT_EQ(remote::UsageOfVirtualKey(c.virtualKey), c.usage) << int{c.virtualKey};
}

TEST(UserKeyTableTest, ValueNamesCarryTheCodeInUpperCaseHex) {
    for (const auto& [code, expected] : std::vector<std::pair<uint32_t, std::u16string>>{
             {0x00, u"RC_Scancode_00"}, {0x0A, u"RC_Scancode_0A"}, {0x7E, u"RC_Scancode_7E"}}) {
        char16_t name[remote::kUserKeyNameSize];
        remote::UserKeyValueName(code, name);
        // The string is built up to the terminator, so this also needs the name to end in a zero
        // within kUserKeyNameSize.
        EXPECT_EQ(std::u16string(name), expected);
    }
}

TEST(UserKeyTableTest, EachValuePresentBecomesAKeyboardKeyWithItsModifiers) {
    remote::UserKeyValues values = {};
    // The low byte of a value is the virtual key; bits 0x100, 0x10000 and 0x1000000 add control
    // (1), shift (2) and alt (4) to the modifier byte. So 0x01000041 gives modifier 4 and usage
    // 0x04. With 0xFFFFFFFF the key 0xFF has no usage, but the three modifiers remain.
    const struct {
        uint8_t code;
        uint32_t value;
        Bytes press;
    } cases[] = {
        {0x10, 0x01000041, {0x01, 0x04, 0x00, 0x04, 0x00, 0x00, 0x00, 0x00, 0x00}},  // alt + A
        {0x00, 0x0000010D, {0x01, 0x01, 0x00, 0x28, 0x00, 0x00, 0x00, 0x00, 0x00}},  // control + Enter
        {0x7E, 0x00010031, {0x01, 0x02, 0x00, 0x1E, 0x00, 0x00, 0x00, 0x00, 0x00}},  // shift + 1
        {0x20, 0xFFFFFFFF, {0x01, 0x07, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}},  // unknown key
        {0x21, 0x00000000, {0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}},
    };
    for (const auto& c : cases) {
        values.value[c.code] = c.value;
        values.present[c.code] = true;
    }
    values.value[0x30] = 0x41;  // not present: no entry

    remote::RemoteKeyMap map;
    map.Select(remote::kUserRemoteType, &values);
    EXPECT_EQ(map.RemoteType(), remote::kUserRemoteType);
    // Presence makes an entry, not the value: code 0x21 counts although its value is 0, and code
    // 0x30 does not although it has one.
    EXPECT_EQ(map.Table().count, 5u);
    for (const auto& c : cases) {
        const std::vector<Bytes> reports = ReportsFor(map.Table(), c.code);
        ASSERT_EQ(reports.size(), 2u) << int{c.code};
        EXPECT_EQ(reports[0], c.press) << int{c.code};
    }
    EXPECT_TRUE(ReportsFor(map.Table(), 0x30).empty());

    // Another type leaves the user's table; choosing it again reads anew.
    map.Select(1, nullptr);
    EXPECT_EQ(map.Table().count, 51u);
    // With no values given, the five earlier keys must not come back: the table is rebuilt empty.
    map.Select(remote::kUserRemoteType, nullptr);
    EXPECT_EQ(map.Table().count, 0u);
}

}  // namespace
