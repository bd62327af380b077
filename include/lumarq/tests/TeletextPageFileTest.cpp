// The page file's name and header number forms, which the writer and both
// readers must agree on.
#include <gtest/gtest.h>

#include <string>

#include "lumarq/TeletextPageFile.h"

namespace {

using namespace lumarq::ttx;

// Checks that page and subpage numbers keep their values when written as a file name or as header
// fields and read back. The name tests cover building, parsing and refusal, while the header test
// splits a page into magazine and digits and joins them again.
TEST(TeletextPageFileTest, NamesRoundTrip) {
    EXPECT_EQ("100_01.dat", PageFileName(100, 1));
    EXPECT_EQ("899_99.dat", PageFileName(899, 99));
    int page = 0;
    // Starts at -1 so that the subpage 0 read from the name can only come from the parser.
    int subPage = -1;
    ASSERT_TRUE(ParsePageFileName("150_00.dat", page, subPage));
    EXPECT_EQ(150, page);
    EXPECT_EQ(0, subPage);
    ASSERT_TRUE(ParsePageFileName("801_42.DAT", page, subPage));
    EXPECT_EQ(801, page);
    EXPECT_EQ(42, subPage);
}

TEST(TeletextPageFileTest, OtherNamesAreNotPageFiles) {
    const char* names[] = {"100.dat", "1x0_01.dat", "950_01.dat", "099_01.dat", "100_1.dat",  "100_001.dat",
                           "100-01.dat", "100_01.da", "100_01.txt", "100_0a.dat", "100_01.dat ", ""};
    for (const char* name : names) {
        // Both outputs start at -1 and page must still hold it afterwards, so a refused name can't
        // leave half a result behind.
        int page = -1;
        int subPage = -1;
        EXPECT_FALSE(ParsePageFileName(name, page, subPage)) << name;
        EXPECT_EQ(-1, page) << name;
    }
}

TEST(TeletextPageFileTest, HeaderCarriesThreeDigitPages) {
    for (int page : {100, 150, 199, 801, 899}) {
        EXPECT_EQ(page, PageNumberFromHeader(HeaderMagazine(page), HeaderPageDigits(page))) << page;
    }
    // The last two decimal digits take one nibble each: 150 splits into magazine 1 and 0x50, not
    // the binary value 50 (0x32).
    EXPECT_EQ(0x50, HeaderPageDigits(150));
    EXPECT_EQ(1, HeaderMagazine(150));
    // Magazine 0 on air is magazine 8.
    EXPECT_EQ(812, PageNumberFromHeader(0, 0x12));
}

}  // namespace
