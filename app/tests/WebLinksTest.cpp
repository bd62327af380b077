/*
 * Checks the helpers behind a menu of web links: the key format for a set of receivers, the number
 * of links, the list file to fetch, its address, the browser named in an open command, and
 * argument quoting. Apart from the link count, the tests walk local tables of inputs and expected
 * results. Nearly every check streams its input into the failure message, which identifies the
 * failing row while the remaining rows still run. The tests share no state, so their order does
 * not matter.
 */
#include <gtest/gtest.h>

#include <string>

#include "app/WebLinks.h"

namespace {

// The argument is a bit mask of kinds. Kinds 1, 2 and 256 share one key, yet combinations are not
// simply refused: 1 | 8 = 9 takes the key of 8, while 1 | 4 = 5 has none.
TEST(WebLinksTest, LinkKeyFollowsTheKindsOfAllReceivers) {
    struct Case {
        uint32_t kinds;
        const char* key;
    };
    const Case cases[] = {
        {1, "%s\\Standard -S Web"},  {2, "%s\\Standard -S Web"},  {256, "%s\\Standard -S Web"},
        {4, "%s\\Standard -C Web"},  {128, "%s\\Standard -C Web"}, {8, "%s\\Standard -T Web"},
        {0x40, "%s\\Standard -T Web"}, {1 | 8, "%s\\Standard -T Web"}, {1 | 4, nullptr},
        {512, nullptr},              {0, nullptr},
    };
    for (const Case& c : cases) {
        const char* key = weblinks::LinkKeyFormat(c.kinds);
        // EXPECT_STREQ compares text and treats two null pointers as equal, so the rows without a
        // key need no separate check.
        EXPECT_STREQ(c.key, key) << c.kinds;
    }
}

TEST(WebLinksTest, LinkCountIsAtMostTen) {
    EXPECT_EQ(0, weblinks::ClampLinkCount(0));
    EXPECT_EQ(3, weblinks::ClampLinkCount(3));
    EXPECT_EQ(10, weblinks::ClampLinkCount(10));
    EXPECT_EQ(10, weblinks::ClampLinkCount(25));
    // Read as a signed int this value is -1, so a signed comparison with ten would let it through.
    EXPECT_EQ(10, weblinks::ClampLinkCount(0xFFFFFFFFu));
    // The update entry after 25 links is the last link id of the menu.
    EXPECT_EQ(33010u, weblinks::kFirstLinkId + weblinks::ClampLinkCount(25));
}

TEST(WebLinksTest, UpdateEntryFetchesTheListFileOfTheCurrentKind) {
    struct Case {
        uint32_t kind;
        weblinks::ListStore store;
        const char* path;
        const char* file;
        const char* text;
    };
    using S = weblinks::ListStore;
    const Case cases[] = {
        {8, S::countries, "/files/QVDB_NEW.txt", "QVDB_NEW.txt", "Update Terrestrial list"},
        {64, S::countries, "/files/QVDB_NEW.txt", "QVDB_NEW.txt", "Update Terrestrial list"},
        {1, S::satellites, "/files/satellite.dlt", "satellite.dlt", "Update satellite list"},
        {256, S::satellites, "/files/satellite.dlt", "satellite.dlt", "Update satellite list"},
        {4, S::scanSettings, "/files/utilities/cable.dlt", "Cable.dlt", "Update Cable list"},
        {128, S::scanSettings, "/files/utilities/cable.dlt", "Cable.dlt", "Update Cable list"},
    };
    for (const Case& c : cases) {
        const weblinks::ListFileSource source = weblinks::ListFileOfKind(c.kind);
        EXPECT_EQ(c.store, source.store) << c.kind;
        EXPECT_STREQ(c.path, source.urlPath) << c.kind;
        // The comparison is case-sensitive, and for cable the file name and the last part of the
        // path differ in case.
        EXPECT_STREQ(c.file, source.fileName) << c.kind;
        EXPECT_STREQ(c.text, source.menuText) << c.kind;
    }
    // Here 3 is 1 | 2: unlike the key lookup, a combination of these kinds selects no list.
    for (uint32_t kind : {0u, 512u, 3u, 1024u}) {
        const weblinks::ListFileSource none = weblinks::ListFileOfKind(kind);
        EXPECT_EQ(S::none, none.store) << kind;
        EXPECT_EQ(nullptr, none.menuText) << kind;
    }
}

// The scheme matches in either case and keeps its spelling, and trailing slashes collapse to the
// single one that begins the path. A base with another scheme, or with none, gives an empty
// result.
TEST(WebLinksTest, ListFileUrlTakesOnlyAnHttpBase) {
    const weblinks::ListFileSource satellites = weblinks::ListFileOfKind(1);
    struct Case {
        const char* base;
        const char* url;
    };
    const Case cases[] = {
        {"http://lists.example", "http://lists.example/files/satellite.dlt"},
        {"HTTPS://lists.example/", "HTTPS://lists.example/files/satellite.dlt"},
        {"http://127.0.0.1:8080//", "http://127.0.0.1:8080/files/satellite.dlt"},
        {"", ""},
        {"ftp://lists.example", ""},
        {"file://C:/Windows", ""},
        {"lists.example", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.url, weblinks::ListFileUrl(c.base, satellites)) << c.base;
    // A valid base is not enough: a kind without a list file also gives an empty address.
    EXPECT_EQ("", weblinks::ListFileUrl("http://lists.example", weblinks::ListFileOfKind(512)));
}

// A quoted path ends at its closing quote, or at the end of the text if that is missing. An
// unquoted path may contain spaces, so cutting at the first one would turn the third row into
// C:\Web.
TEST(WebLinksTest, BrowserOfOpenCommand) {
    struct Case {
        const char* command;
        const char* browser;
    };
    const Case cases[] = {
        {"\"C:\\Program Files\\Web\\browser.exe\" -osint -url \"%1\"", "C:\\Program Files\\Web\\browser.exe"},
        {"\"C:\\Program Files\\Web\\browser.exe", "C:\\Program Files\\Web\\browser.exe"},
        {"C:\\Web Tools\\browser.exe %1", "C:\\Web Tools\\browser.exe"},
        {"C:\\Web\\browser.exe", "C:\\Web\\browser.exe"},
        {"browser.exe -url %1", "browser.exe"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.browser, weblinks::BrowserOfCommand(c.command)) << c.command;
}

// Backslashes are doubled only in front of a quote, including the closing one; otherwise the
// trailing backslash of a folder would escape that quote and the argument would run on. Empty text
// still becomes a pair of quotes, so the argument does not vanish.
TEST(WebLinksTest, QuotedArgumentStaysOneArgument) {
    struct Case {
        const char* text;
        const char* argument;
    };
    const Case cases[] = {
        {"http://example/a b", "\"http://example/a b\""},
        {"C:\\My Captures\\", "\"C:\\My Captures\\\\\""},
        {"C:\\A\\B", "\"C:\\A\\B\""},
        {"say \"hi\" now", "\"say \\\"hi\\\" now\""},
        {"a\\\"b", "\"a\\\\\\\"b\""},
        {"", "\"\""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.argument, weblinks::QuotedArgument(c.text)) << c.text;
}

}  // namespace
