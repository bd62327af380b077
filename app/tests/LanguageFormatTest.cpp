// Which language texts may serve as formats in place of the program's own.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/LanguageFormat.h"

namespace {

// Each conversion adds one entry in reading order. A size prefix is kept, and letters that read
// the same kind of argument fold together, so %i gives "d", %X gives "u" and %G gives "f". A star
// takes an argument of its own ahead of its conversion: "%*d %.*s" gives "*", "d", "*", "s". A
// width or precision of 999 passes, while a width of 1000 is refused.
TEST(LanguageFormat, ArgumentsAreReadInOrderAndNormalised) {
    const struct {
        const char* format;
        bool valid;
        std::vector<std::string> arguments;
    } cases[] = {
        {"", true, {}},
        {"no conversions, 100%% sure", true, {}},
        {"%s and %-10.3s", true, {"s", "s"}},
        {"%d %i %5u %x %X %o", true, {"d", "d", "u", "u", "u", "u"}},
        {"%.2f %e %G", true, {"f", "f", "f"}},
        {"%ld %I64d %lld %hs %c", true, {"ld", "I64d", "lld", "hs", "c"}},
        {"%*d %.*s", true, {"*", "d", "*", "s"}},
        {"%n", false, {}},
        {"%s%n", false, {}},
        {"%q", false, {}},
        {"ends in %", false, {}},
        {"ends in %-5", false, {}},
        {"%999s %.999f", true, {"s", "f"}},
        {"%1000s", false, {}},
        {"%.99999999d", false, {}},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.format);
        std::vector<std::string> arguments;
        EXPECT_EQ(test.valid, ReadFormatArguments(test.format, arguments));
        // For a refused format just the return value counts; what the list then holds is left
        // open.
        if (test.valid) {
            EXPECT_EQ(test.arguments, arguments);
        }
    }
    std::vector<std::string> arguments;
    EXPECT_FALSE(ReadFormatArguments(nullptr, arguments));
}

TEST(LanguageFormat, ATextServesOnlyWhenItReadsTheBuiltInArguments) {
    const char* const builtIn = "Channel %s not found (%d).";
    const struct {
        const char* text;
        bool used;
    } cases[] = {
        {"Kanal %s (%d) fehlt.", true},
        {"Kanal %-20s (%3d) fehlt, 100%%.", true},
        {"Kanal fehlt.", false},                // reads too few
        {"Kanal %s %s (%d) fehlt.", false},     // reads too many
        {"Kanal (%d) %s fehlt.", false},        // other order
        {"Kanal %s (%ld) fehlt.", false},       // other size
        {"Kanal %s (%d) fehlt.%n", false},      // writes
        {"Kanal %s (%d) fehlt %", false},       // open conversion
        {"", false},
        {nullptr, false},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.text ? test.text : "(null)");
        // Both sides are const char*, so this compares addresses: the function must hand back the
        // very pointer it was given, not a text that reads alike.
        EXPECT_EQ(test.used ? test.text : builtIn, FormatOrBuiltIn(test.text, builtIn));
    }
}

TEST(LanguageFormat, TheFormatKeysReadTheirArguments) {
    const struct {
        const char* key;
        std::size_t strings;
    } expected[] = {{"String201", 1}, {"String251", 8}};
    // ASSERT rather than EXPECT, because the loop indexes expected by the program's key count and
    // a longer key table would read past its end.
    ASSERT_EQ(std::size(expected), kLanguageFormatKeyCount);
    for (std::size_t i = 0; i < kLanguageFormatKeyCount; ++i) {
        SCOPED_TRACE(expected[i].key);
        EXPECT_STREQ(expected[i].key, kLanguageFormatKeys[i].key);
        std::vector<std::string> arguments;
        ASSERT_TRUE(ReadFormatArguments(kLanguageFormatKeys[i].builtIn, arguments));
        // The built-in text of "String251" must read eight strings and nothing else.
        EXPECT_EQ(std::vector<std::string>(expected[i].strings, "s"), arguments);
    }
}

}  // namespace
