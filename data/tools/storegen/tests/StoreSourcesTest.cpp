/*
 * Tests the store sources from text to stored file: the shipped sources, a small cable source read
 * back entry by entry, and wrong sources with their exact errors. Source and CableBytes supply the
 * input, and CableBytes also frees the tree it encodes. Where a loader or a shipped check is
 * involved, the bytes are first written to a temporary folder, so the file form is tested and not
 * just the tree in memory.
 */
#include "StoreSources.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "data/tests/ShippedStoreChecks.h"
#include "scan/stores/StoreFile.h"
#include "testsupport/TempFolder.h"

namespace {

// A file that can't be opened gives an empty string, which then shows up as a parser error about
// missing entries or groups.
std::string Source(const char* name) {
    std::ifstream in(std::string(LUMARQ_STORE_SOURCES) + "/" + name, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::vector<uint8_t> CableBytes(const std::string& text) {
    std::string error;
    ScanSettingGroup* head = storegen::ParseCableSource(text, error);
    // An ASSERT isn't possible here, since it needs a function that returns void.
    EXPECT_NE(head, nullptr) << error;
    std::vector<uint8_t> bytes = EncodeScanSettingFile(head);
    CScanSettingList().FreeGroups(head);
    return bytes;
}

}  // namespace

TEST(StoreSourcesTest, ShippedSourcesMakeTheSameLoadableFilesEachTime) {
    lumarq::test::TempFolder folder;
    std::string error;
    std::vector<uint8_t> satellites, again;
    // The source is built twice because the bytes must depend on the text alone; an uninitialised
    // field or an address reaching the output could make the two differ.
    ASSERT_TRUE(storegen::BuildSatelliteDatabase(Source("satellite.txt"), satellites, error)) << error;
    ASSERT_TRUE(storegen::BuildSatelliteDatabase(Source("satellite.txt"), again, error)) << error;
    EXPECT_EQ(satellites, again);
    EXPECT_EQ(CableBytes(Source("Cable.txt")), CableBytes(Source("Cable.txt")));

    ASSERT_TRUE(stores::WriteWholeFile(folder.File("satellite.dlt"), satellites));
    ASSERT_TRUE(stores::WriteWholeFile(folder.File("Cable.dlt"), CableBytes(Source("Cable.txt"))));
    // This one is copied as it is, without passing through the generator, to complete the folder
    // before the three checks look into it.
    const std::string database = Source("QVDB_NEW.txt");
    ASSERT_TRUE(stores::WriteWholeFile(folder.File("QVDB_NEW.txt"), {database.begin(), database.end()}));
    shipped::CheckCountryDatabase(folder.Path());
    shipped::CheckCableFile(folder.Path());
    shipped::CheckSatelliteDatabase(folder.Path());
}

TEST(StoreSourcesTest, CableStatementsMakeEntries) {
    const std::vector<uint8_t> bytes = CableBytes(
        "# comment\ncountry Germany\narea Kabel\nentry 113000 6900 256 K1  # trailing comment\n"
        "channels S 21 22 306000 8000 6900 0\n");
    lumarq::test::TempFolder folder;
    ASSERT_TRUE(stores::WriteWholeFile(folder.File("Cable.dlt"), bytes));
    // Loading the file again means the checks below see only what survived encoding and decoding.
    ScanSettingGroup* head = CScanSettingList().LoadFile(folder.File("Cable.dlt").c_str());
    ASSERT_NE(head, nullptr);
    const ScanSettingEntry* entry = head->firstProvider->firstEntry;
    // One entry statement plus channels 21 and 22 make three, linked in source order.
    ASSERT_EQ(head->firstProvider->entryCount, 3);
    EXPECT_STREQ(entry->provider, "K1");
    EXPECT_EQ(entry->modulation, 256);
    EXPECT_STREQ(entry->next->next->provider, "S22");
    // The second channel lies one step above the first: 306000 + 8000.
    EXPECT_EQ(entry->next->next->frequency, 314000);
    // The entry pointer leads into this tree, so the tree is freed after the last check.
    CScanSettingList().FreeGroups(head);
}

TEST(StoreSourcesTest, WrongSourcesNameTheirLine) {
    struct Case {
        bool satellite;
        const char* text;
        const char* error;
    };
    const Case cases[] = {
        {false, "", "line 0: no entries"},
        {false, "area A\n", "line 1: area name of 1-31 characters after a country"},
        {false, "country C\narea A\nentry 1 2\n", "line 3: entry <kHz> <ksps> <QAM> <provider> in an area, not repeated"},
        {false, "country C\narea A\nentry 1 2 0 x\nentry 1 3 0 x\n",
         "line 4: entry <kHz> <ksps> <QAM> <provider> in an area, not repeated"},
        {false, "country C\nbogus\n", "line 2: unknown statement 'bogus'"},
        {true, "group G\nsatellite Sat.lst|x\n", "line 2: list-file name without a key"},
        {true, "group G\nsatellite S_0192.lst|x\n11954 X 27500 QPSK\n",
         "line 3: <MHz> <H|V> <ksps> <QPSK|8PSK|16APSK|32APSK> after a satellite"},
        {true, "11954 H 27500 QPSK\n", "line 1: <MHz> <H|V> <ksps> <QPSK|8PSK|16APSK|32APSK> after a satellite"},
        {true, "", "line 0: no groups"},
    };
    for (const Case& c : cases) {
        std::string error;
        if (c.satellite) {
            std::vector<uint8_t> bytes;
            EXPECT_FALSE(storegen::BuildSatelliteDatabase(c.text, bytes, error)) << c.text;
        } else {
            EXPECT_EQ(storegen::ParseCableSource(c.text, error), nullptr) << c.text;
        }
        // The full message is compared, so a change of wording in a parser needs the same change
        // in this table.
        EXPECT_EQ(error, c.error) << c.text;
    }
}
