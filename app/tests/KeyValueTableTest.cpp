/*
 * Exercises a table of texts that are found by a key and, within it, a value name. Lookups report
 * failure through their result and leave the reason in GetLastError, with one text for a missing
 * key and another for a missing value. The last argument of SetValue decides whether missing
 * entries are created. Entries are also reachable by index, in the order in which they were added.
 */
#include "KeyValueTable.h"

#include <gtest/gtest.h>

namespace {

const char kKeyNotFound[] = "Unable to locate specified key.";
const char kValueNotFound[] = "Unable to locate specified value.";

TEST(KeyValueTableTest, MissingKeyOrValueFailsWithItsText) {
    CKeyValueTable table;
    CString out = "unchanged";
    EXPECT_FALSE(table.GetValue("Button", "Image", out));
    EXPECT_STREQ(kKeyNotFound, table.GetLastError());
    EXPECT_STREQ("unchanged", out);

    ASSERT_TRUE(table.SetValue("Button", "Image", "play.bmp", TRUE));
    EXPECT_FALSE(table.GetValue("Button", "Tip", out));
    EXPECT_STREQ(kValueNotFound, table.GetLastError());
    EXPECT_STREQ("unchanged", out);
    // The key is looked up first: an Image exists under Button, but Slider is unknown, so the key
    // text replaces the value text of the call before.
    EXPECT_FALSE(table.GetValue("Slider", "Image", out));
    EXPECT_STREQ(kKeyNotFound, table.GetLastError());
}

TEST(KeyValueTableTest, SetWithoutCreateChangesOnlyWhatExists) {
    CKeyValueTable table;
    EXPECT_FALSE(table.SetValue("Button", "Image", "play.bmp", FALSE));
    EXPECT_EQ(-1, table.FindKey("Button"));

    ASSERT_TRUE(table.SetValue("Button", "Image", "play.bmp", TRUE));
    EXPECT_FALSE(table.SetValue("Button", "Tip", "Play", FALSE));
    // FindKey has to succeed for this to prove anything, as FindValue also gives -1 for a key
    // index of -1.
    EXPECT_EQ(-1, table.FindValue(table.FindKey("Button"), "Tip"));

    EXPECT_TRUE(table.SetValue("Button", "Image", "stop.bmp", FALSE));
    CString out;
    ASSERT_TRUE(table.GetValue("Button", "Image", out));
    EXPECT_STREQ("stop.bmp", out);
}

TEST(KeyValueTableTest, KeysAndValuesKeepTheirOrderAndCase) {
    CKeyValueTable table;
    ASSERT_TRUE(table.SetValue("Main", "Width", "640", TRUE));
    ASSERT_TRUE(table.SetValue("main", "Width", "320", TRUE));
    ASSERT_TRUE(table.SetValue("Main", "Height", "480", TRUE));
    ASSERT_TRUE(table.SetValue("Main", "Empty", "", TRUE));

    // Names differ by case, so Main and main are two keys. Value indexes count within one key:
    // Height is 1 under Main although main got its Width in between.
    EXPECT_EQ(0, table.FindKey("Main"));
    EXPECT_EQ(1, table.FindKey("main"));
    EXPECT_EQ(-1, table.FindKey("MAIN"));
    EXPECT_EQ(0, table.FindValue(0, "Width"));
    EXPECT_EQ(1, table.FindValue(0, "Height"));
    EXPECT_EQ(2, table.FindValue(0, "Empty"));
    EXPECT_EQ(-1, table.FindValue(0, "height"));
    EXPECT_EQ(-1, table.FindValue(-1, "Width"));
    // Two keys exist, so index 2 is just past the end; like -1 it gives -1.
    EXPECT_EQ(-1, table.FindValue(2, "Width"));

    CString out;
    ASSERT_TRUE(table.GetValue("main", "Width", out));
    EXPECT_STREQ("320", out);
    ASSERT_TRUE(table.GetValue("Main", "Width", out));
    EXPECT_STREQ("640", out);
    // An empty text is a stored value and not a missing one: the call succeeds and clears the
    // "640" left in out.
    ASSERT_TRUE(table.GetValue("Main", "Empty", out));
    EXPECT_STREQ("", out);
}

}  // namespace
