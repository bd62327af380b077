// The report descriptors read item by item as the HID class parses them:
// their collections, and for each report its fields in bit order; the HID
// descriptors and the attributes record byte for byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "drivers/remote/HidDescriptors.h"

namespace {

using Bytes = std::vector<uint8_t>;

// A one-bit input field as "page:usage", padding as "pad N", an array of
// key usages as "array COUNTxSIZE page:min-max".
struct ParsedDescriptor {
    std::vector<std::string> collections;  // top-level, "page:usage"
    // Keyed by report id, so the fields of one report gather here even when several main items
    // describe it.
    std::map<uint32_t, std::vector<std::string>> fields;
    std::map<uint32_t, uint32_t> bits;
    // Empty for a well-formed descriptor. A later problem overwrites an earlier one, as only a
    // truncated item ends the parse.
    std::string error;
};

std::string Hex(uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof(text), "%X", value);
    return text;
}

// Walks the descriptor's short items once. Page, report id, size, count and logical limits persist
// from item to item, while the listed usages are used up by the next collection or input item.
ParsedDescriptor Parse(remote::ByteSpan descriptor) {
    ParsedDescriptor parsed;
    uint32_t page = 0, reportId = 0, size = 0, count = 0;
    int32_t logicalMin = 0, logicalMax = 0;
    std::vector<uint32_t> usages;
    uint32_t usageMin = 0, usageMax = 0;
    int depth = 0;
    for (uint32_t at = 0; at < descriptor.size;) {
        const uint8_t prefix = descriptor.data[at++];
        // The low two bits of the prefix give the data length, where 3 means four bytes. Prefix
        // 0x26 is thus a logical maximum (0x24) with two data bytes.
        const uint32_t length = (prefix & 3) == 3 ? 4 : prefix & 3;
        // The prefix is already consumed here, so this keeps the data reads below inside the span.
        if (at + length > descriptor.size) {
            parsed.error = "item past the end at " + std::to_string(at);
            return parsed;
        }
        uint32_t data = 0;
        for (uint32_t i = 0; i < length; ++i)
            data |= uint32_t{descriptor.data[at + i]} << (8 * i);
        at += length;
        // Logical limits are signed at the item's own width: a single byte 0xFF means -1, but 00
        // FF does not exist in one byte, so 255 needs two.
        const int32_t signedData = length == 1 ? int8_t(data) : length == 2 ? int16_t(data) : int32_t(data);
        switch (prefix & 0xFC) {
        case 0x04: page = data; break;
        case 0x14: logicalMin = signedData; break;
        case 0x24: logicalMax = signedData; break;
        case 0x74: size = data; break;
        case 0x84: reportId = data; break;
        case 0x94: count = data; break;
        // A four-byte usage carries its page in the upper half. A shorter one takes the page in
        // force now, so a later page item cannot change it: page 0x0C with usage 0xE9 is stored as
        // 0x000C00E9.
        case 0x08: usages.push_back(length == 4 ? data : page << 16 | data); break;
        case 0x18: usageMin = data; break;
        case 0x28: usageMax = data; break;
        case 0xA0:
            // Only the outermost collection is recorded. The usage of a nested one is still
            // cleared below, or it would count as a field of the next input item.
            if (depth++ == 0 && !usages.empty())
                parsed.collections.push_back(Hex(usages.front() >> 16) + ":" + Hex(usages.front() & 0xFFFF));
            usages.clear();
            break;
        case 0xC0:
            if (--depth < 0)
                parsed.error = "end without collection";
            break;
        case 0x80: {
            std::vector<std::string>& fields = parsed.fields[reportId];
            parsed.bits[reportId] += size * count;
            // Bit 0 of an input item marks constant data, which is padding; with bit 1 clear as
            // well, the item is an array whose places hold usage numbers instead of one bit per
            // usage.
            if (data & 1) {
                fields.push_back("pad " + std::to_string(size * count));
            } else if (!(data & 2)) {
                fields.push_back("array " + std::to_string(count) + "x" + std::to_string(size) + " " + Hex(page) +
                                 ":" + Hex(usageMin) + "-" + Hex(usageMax) + " max " + Hex(logicalMax));
            } else if (!usages.empty()) {
                for (uint32_t usage : usages) {
                    // Eight usages sharing one input item of count 8 would set the error: each
                    // listed usage needs an item of its own.
                    if (size != 1 || count != 1 || logicalMin != 0 || logicalMax != 1)
                        parsed.error = "usage " + Hex(usage) + " is not one bit of 0 to 1";
                    fields.push_back(Hex(usage >> 16) + ":" + Hex(usage & 0xFFFF));
                }
            } else {
                // A range yields one field per usage, so E0 to E7 gives the eight modifier bits.
                for (uint32_t usage = usageMin; usage <= usageMax; ++usage)
                    fields.push_back(Hex(page) + ":" + Hex(usage));
            }
            usages.clear();
            break;
        }
        default:
            // Output and feature items end up here too, so a descriptor that declares either fails
            // the tests.
            parsed.error = "unexpected item " + Hex(prefix);
            break;
        }
    }
    if (depth != 0)
        parsed.error = "open collection at the end";
    return parsed;
}

// Eight modifier bits, eight of padding and six bytes of keys make 64 bits, which with the report
// id fill the nine bytes of kMaxReportLength.
const std::vector<std::string> kKeyboardFields = {
    "7:E0", "7:E1", "7:E2", "7:E3", "7:E4", "7:E5", "7:E6", "7:E7", "pad 8", "array 6x8 7:0-65 max 65"};

TEST(HidDescriptorsTest, SelectorZeroDescribesTheKeyboardAlone) {
    const remote::ByteSpan descriptor = remote::ReportDescriptor(0);
    ASSERT_EQ(descriptor.size, 45u);
    const ParsedDescriptor parsed = Parse(descriptor);
    EXPECT_EQ(parsed.error, "");
    EXPECT_EQ(parsed.collections, std::vector<std::string>{"1:6"});
    EXPECT_EQ(parsed.fields.size(), 1u);
    EXPECT_EQ(parsed.fields.at(1), kKeyboardFields);
    EXPECT_EQ(parsed.bits.at(1), 64u);
}

TEST(HidDescriptorsTest, OtherSelectorsDescribeEveryReportOfTheRemote) {
    // Zero is the special case; a negative selector must give the full descriptor just as a
    // positive one does.
    for (int32_t selector : {1, 2, -1}) {
        const remote::ByteSpan descriptor = remote::ReportDescriptor(selector);
        ASSERT_EQ(descriptor.size, 338u);
        EXPECT_EQ(Bytes(descriptor.data, descriptor.data + 44),
                  Bytes(remote::ReportDescriptor(0).data, remote::ReportDescriptor(0).data + 44));
        const ParsedDescriptor parsed = Parse(descriptor);
        EXPECT_EQ(parsed.error, "");
        EXPECT_EQ(parsed.collections,
                  (std::vector<std::string>{"1:6", "C:1", "FFBC:88", "FFBC:88", "FFBC:88", "1:80"}));
        // The consumer report's fields fall into three bytes, 6 + 2, 2 + 6 and 8 bits, which are
        // the data bytes 1 to 3 that PressReport fills. C:B0, for instance, is bit 0 of byte 3.
        const std::map<uint32_t, std::vector<std::string>> expected = {
            {1, kKeyboardFields},
            {2, {"C:E9", "C:EA", "C:E2", "C:209", "C:2", "C:8D", "pad 2", "C:9C", "C:9D", "pad 6", "C:B0", "C:B7",
                 "C:B1", "C:B2", "C:B3", "C:B4", "C:B6", "C:B5"}},
            {4, {"FFBC:AA", "FFBC:46", "FFBC:24", "FFBC:47", "FFBC:49", "FFBC:4A", "FFBC:4D", "FFBC:80", "FFBC:0",
                 "FFBC:0", "FFBC:24", "pad 5"}},
            {3, {"FFBC:48", "FFBC:4B", "FFBC:0", "FFBC:4C", "FFBC:25", "pad 3"}},
            {16, {"pad 8"}},
            {17, {"1:82", "pad 7"}},
        };
        EXPECT_EQ(parsed.fields, expected);
        // Each total is a multiple of 8: the padding fills the last byte, as in report 4 with 11
        // usages and 5 bits of padding.
        const std::map<uint32_t, uint32_t> bits = {{1, 64}, {2, 24}, {4, 16}, {3, 8}, {16, 8}, {17, 8}};
        EXPECT_EQ(parsed.bits, bits);
    }
}

TEST(HidDescriptorsTest, HidDescriptorNamesItsReportDescriptor) {
    // The last two bytes are the report descriptor's length in little-endian order: 2D 00 is 45
    // and 52 01 is 338, the sizes the tests above require.
    const struct {
        int32_t selector;
        Bytes bytes;
    } cases[] = {{0, {0x09, 0x21, 0x14, 0x01, 0x00, 0x01, 0x22, 0x2D, 0x00}},
                 {1, {0x09, 0x21, 0x14, 0x01, 0x00, 0x01, 0x22, 0x52, 0x01}},
                 {7, {0x09, 0x21, 0x14, 0x01, 0x00, 0x01, 0x22, 0x52, 0x01}}};
    for (const auto& c : cases) {
        const remote::ByteSpan descriptor = remote::HidDescriptor(c.selector);
        EXPECT_EQ(Bytes(descriptor.data, descriptor.data + descriptor.size), c.bytes) << c.selector;
    }
}

TEST(HidDescriptorsTest, CopiesStopAtTheOutputSize) {
    const remote::ByteSpan descriptor = remote::ReportDescriptor(1);
    // Covers no room at all, one byte short of the whole, the exact fit and room to spare.
    for (uint32_t outSize : {0u, 1u, 9u, 337u, 338u, 400u}) {
        // The extra byte lies just past the size passed in, so a copy that runs over changes its
        // 0xEE.
        Bytes out(outSize + 1, 0xEE);
        const uint32_t copied = remote::CopyLimited(descriptor, out.data(), outSize);
        EXPECT_EQ(copied, std::min(outSize, 338u));
        EXPECT_EQ(Bytes(out.begin(), out.begin() + copied), Bytes(descriptor.data, descriptor.data + copied));
        EXPECT_EQ(out[outSize], 0xEE) << outSize;
    }
}

TEST(HidDescriptorsTest, AttributesNeedTheirWholeRecord) {
    Bytes out(33, 0xEE);
    // One byte short of the record must fail and leave the buffer untouched, not write a partial
    // record.
    EXPECT_FALSE(remote::WriteDeviceAttributes(out.data(), 31));
    EXPECT_EQ(out, Bytes(33, 0xEE));

    ASSERT_TRUE(remote::WriteDeviceAttributes(out.data(), 32));
    Bytes expected(32, 0);
    // Little-endian fields: the record's size 32 in four bytes, then vendor 0x7A51, product 0x5C0D
    // and version 0x1015. The other 22 bytes must be written as zero, since the buffer held 0xEE
    // before.
    const uint8_t head[] = {0x20, 0x00, 0x00, 0x00, 0x51, 0x7A, 0x0D, 0x5C, 0x15, 0x10};
    std::copy(std::begin(head), std::end(head), expected.begin());
    // The byte after the record must keep its fill value.
    expected.push_back(0xEE);
    EXPECT_EQ(out, expected);
}

}  // namespace
