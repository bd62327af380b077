/*
 * Checks the icon and cursor bytes made by MakeIconFile, and the messages ReadTextPicture throws
 * for faulty text. Sources pass through Read, so the byte tests cover the parser and the writer
 * together. A one-image cursor is compared whole, while a two-image icon is checked at chosen
 * directory offsets.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <stdexcept>

#include "IconFile.h"
#include "TextPicture.h"

namespace {

imagegen::TextPicture Read(const std::string& text) {
    std::istringstream in(text);
    return imagegen::ReadTextPicture(in);
}

TEST(IconFileTest, WritesCursorByteForByte) {
    const auto bytes = imagegen::MakeIconFile(Read(
        "# two by one\n"
        "kind cursor 1 0\n"
        "colour . 00000000\n"
        "colour r FF000080\n"
        "image 2 1\n"
        "row r.\n"));
    const std::vector<uint8_t> expected = {
        0, 0, 2, 0, 1, 0,                      // reserved, cursor, one image
        2, 1, 0, 0, 1, 0, 0, 0,                // 2 x 1, hot spot (1, 0)
        52, 0, 0, 0, 22, 0, 0, 0,              // 40 + 8 + 4 bytes at offset 22
        40, 0, 0, 0, 2, 0, 0, 0, 2, 0, 0, 0,   // header, width 2, height 2 x 1
        1, 0, 32, 0, 0, 0, 0, 0, 12, 0, 0, 0,  // one plane, 32 bits, BI_RGB, 12 bytes
        0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
        0, 0, 0xFF, 0x80, 0, 0, 0, 0,          // BGRA: red half covered, then clear
        0x40, 0, 0, 0,                         // AND mask: the second pixel shows through
    };
    EXPECT_EQ(bytes, expected);
}

TEST(IconFileTest, IconDirectoryListsEveryImageInOrder) {
    const auto bytes = imagegen::MakeIconFile(Read(
        "kind icon\ncolour k 000000FF\n"
        "image 1 1\nrow k\n"
        "image 33 2\nrow kkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkk\nrow kkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkk\n"));
    // The directory is a 6-byte header and two 16-byte entries, 38 bytes in all. The fatal
    // assertion stops the test before the lines below could index past a shorter result.
    ASSERT_GE(bytes.size(), 38u);
    EXPECT_EQ(bytes[2], 1);  // icon
    EXPECT_EQ(bytes[4], 2);
    // First image: 40 + 4 + 4; the second's mask rows take two words each.
    EXPECT_EQ(bytes[14], 48);
    EXPECT_EQ(bytes[18], 38);
    EXPECT_EQ(bytes[22], 33);
    EXPECT_EQ(bytes[26], 1);  // planes
    EXPECT_EQ(bytes[28], 32);  // bits
    // A mask row of 33 bits needs two 32-bit words, hence 8 bytes for each of the two rows. The
    // sum is 40 + 264 + 16 = 320, which is over one byte, so the next check joins two directory
    // bytes.
    const uint32_t secondSize = 40 + 33 * 2 * 4 + 8 * 2;
    EXPECT_EQ(bytes[30] | bytes[31] << 8, static_cast<int>(secondSize));
    // The second image starts right after the first: 38 + 48 = 86.
    EXPECT_EQ(bytes[34], 38 + 48);
    EXPECT_EQ(bytes.size(), 38 + 48 + secondSize);
}

TEST(IconFileTest, RefusesFaultySourcesNamingTheLine) {
    const struct {
        const char* text;
        const char* message;
    } cases[] = {
        {"kind icon\ncolour k 000000FF\nimage 2 1\nrow k\n", "line 4: row length"},
        {"kind icon\ncolour k 000000FF\nimage 1 1\nrow x\n", "line 4: no colour named 'x'"},
        {"kind icon\ncolour k 000000FF\nimage 1 2\nrow k\n", "the last image has too few rows"},
        {"kind icon\ncolour k 000000FF\nimage 1 1\nrow k\nrow k\n", "line 5: too many rows"},
        {"kind icon\ncolour k 00FF\n", "line 2: colour must be RRGGBBAA"},
        {"kind icon\nimage 0 4\n", "line 2: image <width> <height>"},
        {"kind icon\nimage 257 1\n", "line 2: image <width> <height>"},
        {"kind sprite\n", "line 1: kind is"},
        {"row k\n", "line 1: row before any image"},
        {"frobnicate\n", "line 1: unknown keyword"},
        {"# nothing\n", "no image"},
    };
    // Messages are matched as substrings, so a case may give only the start of the text. The trace
    // prints the source of the failing case.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        try {
            Read(c.text);
            // Reached only when Read did not throw. The failure is recorded without leaving the
            // loop, so the remaining cases still run.
            ADD_FAILURE() << "accepted";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
}

}  // namespace
