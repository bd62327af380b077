/*
 * Checks the bytes MakeBmpFile returns for a small picture, and its refusal of a picture without
 * images. The sources are text parsed by ReadTextPicture, so a parser fault would also fail the
 * first test.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <stdexcept>

#include "BmpFile.h"
#include "TextPicture.h"

namespace {

imagegen::TextPicture Read(const std::string& text) {
    std::istringstream in(text);
    return imagegen::ReadTextPicture(in);
}

TEST(BmpFileTest, WritesBottomUpPaddedRowsByteForByte) {
    const auto bytes = imagegen::MakeBmpFile(Read(
        "kind icon\n"
        "colour r FF000080\n"
        "colour b 0000FFFF\n"
        "image 1 2\n"
        "row r\n"
        "row b\n"));
    // Each pixel takes three bytes, so a one-pixel row gets one zero byte to reach four; two such
    // rows give the 8 picture bytes.
    const std::vector<uint8_t> expected = {
        'B', 'M', 62, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0,   // 54 + 8 bytes, bits at 54
        40, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0,              // header, 1 x 2
        1, 0, 24, 0, 0, 0, 0, 0, 8, 0, 0, 0,              // one plane, 24 bits, BI_RGB, 8 bytes
        0x13, 0x0B, 0, 0, 0x13, 0x0B, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
        0xFF, 0, 0, 0,                                    // bottom row first: blue, padded
        0, 0, 0xFF, 0,                                    // then red, alpha dropped
    };
    EXPECT_EQ(bytes, expected);
}

TEST(BmpFileTest, RefusesAPictureWithoutImage) {
    EXPECT_THROW(imagegen::MakeBmpFile(imagegen::TextPicture{}), std::runtime_error);
}

}  // namespace
