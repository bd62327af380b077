/*
 * Checks CSatelliteFile as reader and editor of a stored satellite database, using real files in a
 * temporary folder. A test describes the database as fixture groups, has SatelliteDatabase turn
 * them into bytes, writes these and then lets the class work on the file. Edits are judged by
 * making the same change in the fixtures and comparing whole files, so a byte altered outside the
 * intended record also fails. Messages from the class gather in m_messages, where tests check both
 * their text and their order.
 */
#include "scan/stores/SatelliteFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "scan/stores/tests/StoreFixtures.h"

using namespace storetest;

namespace {

// key and name are the expected parts. Where hasKey is false, key is empty and name is the whole
// field.
struct SplitCase {
    const char* field;
    bool hasKey;
    const char* key;
    const char* name;
};

class SatelliteFileTest : public ::testing::Test {
protected:
    std::string Path() const { return m_folder.File("satellite.dlt"); }
    // The callback captures this, so a database must not outlive the fixture. The class is given
    // the folder, not the file, so Path() has to name the file it opens there.
    CSatelliteFile Database() {
        return CSatelliteFile(m_folder.Path(), [this](const char* text) { m_messages.push_back(text); });
    }
    void Store(const std::vector<SatGroupFixture>& groups) { WriteBytes(Path(), SatelliteDatabase(groups)); }

    // Record values run frequency, rate, polarisation, satModulation, handAdded. The set holds a
    // list name that fills its 20-byte field, a satellite without records and a second group.
    // Tests address these by position, so reordering them breaks the editor cases.
    static std::vector<SatGroupFixture> Sample() {
        return {{"Europe",
                 {{"Astra_0192.lst", "astra", {{10744, 22000, 1, 20, 0}, {11954, 27500, 1, 23, 0}}},
                  {"HotBirdSat12_0130.ls", "", {{11034, 27500, 0, 20, 0}}}}},
                {"Americas", {{"Galaxy_2630.lst", "", {}}}}};
    }

    lumarq::test::TempFolder m_folder;
    std::vector<std::string> m_messages;
};

}  // namespace

TEST(SatelliteKeySplitTest, FindsTheKeyBeforeTheFirstListExtension) {
    const SplitCase cases[] = {
        {"Astra_0192.lst", true, "0192", "Astra"},
        {"HotBirdSat12_0130.ls", true, "0130", "HotBirdSat12"},  // cut at 20 bytes
        {"Hispasat_0300.lsx", true, "0300", "Hispasat"},
        {"_0192.lst", true, "0192", ""},
        {"No key here", false, "", "No key here"},
        {"ab.lst", false, "", "ab.lst"},             // no room for a key before it
        {"Sat_0.92.lst", false, "", "Sat_0.92.lst"},  // a key may not hold a path character
        {"Sat_01:2.lst", false, "", "Sat_01:2.lst"},
        {"Sat_01\\2.lst", false, "", "Sat_01\\2.lst"},
        {"Sat_01/2.lst", false, "", "Sat_01/2.lst"},
    };
    for (const SplitCase& c : cases) {
        // The field starts zeroed and takes at most 20 bytes. HotBirdSat12_0130.ls has 12 + 1 + 4
        // + 3 = 20 characters, so no terminating zero is left and the split must stop at the end
        // of the field.
        char field[20] = {};
        std::memcpy(field, c.field, std::min<std::size_t>(20, std::strlen(c.field)));
        const SatelliteKeySplit split = SplitListFileName(field);
        EXPECT_EQ(split.hasKey, c.hasKey) << c.field;
        EXPECT_STREQ(split.key, c.key) << c.field;
        EXPECT_EQ(split.name, c.name) << c.field;
    }
}

TEST_F(SatelliteFileTest, ReadersWalkTheFileInOrder) {
    Store(Sample());
    CSatelliteFile database = Database();
    EXPECT_EQ(database.SatelliteRows(),
              (std::vector<std::string>{"Astra  (0192)", "HotBirdSat12  (0130)", "Galaxy  (2630)"}));
    EXPECT_EQ(database.GetSatelliteNameByKey("0130"), "HotBirdSat12");
    EXPECT_EQ(database.GetSatelliteNameByKey("9999"), "");
    EXPECT_EQ(database.SatelliteNamesByKey(),
              (std::map<std::string, std::string>{{"0192", "Astra"}, {"0130", "HotBirdSat12"}, {"2630", "Galaxy"}}));

    SatTransponderNode* nodes = database.ReadTransponderNodes("0192");
    ASSERT_NE(nodes, nullptr);
    ASSERT_NE(nodes->next, nullptr);
    EXPECT_EQ(nodes->next->next, nullptr);
    EXPECT_EQ(nodes->frequency, 10744);
    EXPECT_EQ(nodes->rate, 22000);
    EXPECT_EQ(nodes->polarisation, 1);
    EXPECT_EQ(nodes->next->satModulation, 23);
    // The list belongs to the caller and goes back through the class's own function.
    CSatelliteFile::FreeTransponderNodes(nodes);
    // 019 is only the start of 0192, and a partial key must not match. 2630 does exist but has no
    // records, so null does not tell an unknown satellite from an empty one.
    EXPECT_EQ(database.ReadTransponderNodes("019"), nullptr);
    EXPECT_EQ(database.ReadTransponderNodes("2630"), nullptr);

    TransponderRecord* records = database.ReadTransponderRecords("0192");
    ASSERT_NE(records, nullptr);
    EXPECT_EQ(records->next->frequency, 11954);
    EXPECT_EQ(records->next->next, nullptr);
    // The count is that of the list just read: two records for 0192.
    EXPECT_EQ(database.GetTransponderCount(), 2);
    while (records) {
        // Taken before the delete, because the pointer is stored in the record being freed.
        TransponderRecord* next = records->next;
        delete records;
        records = next;
    }
    EXPECT_TRUE(m_messages.empty());
}

TEST_F(SatelliteFileTest, NameLookupIgnoresCaseWhereTransponderLookupDoesNot) {
    Store({{"G", {{"Test_AbCd.lst", "", {{12000, 27500, 0, 20, 0}}}}}});
    CSatelliteFile database = Database();
    EXPECT_EQ(database.GetSatelliteNameByKey("abcd"), "Test");
    EXPECT_EQ(database.ReadTransponderNodes("abcd"), nullptr);
    SatTransponderNode* nodes = database.ReadTransponderNodes("AbCd");
    EXPECT_NE(nodes, nullptr);
    CSatelliteFile::FreeTransponderNodes(nodes);
}

TEST_F(SatelliteFileTest, LoadAndSaveGiveTheSameBytesWithLinkWordsZero) {
    // The link words start with a nonzero pattern, so comparing with a file whose link words are
    // zero shows that saving clears them and does not carry them over.
    WriteBytes(Path(), SatelliteDatabase(Sample(), 0xDEADBEEF));
    CSatelliteFile database = Database();
    ASSERT_NE(database.LoadTree(), nullptr);
    EXPECT_EQ(database.GetGroupCount(), 2);
    ASSERT_TRUE(database.SaveTree());
    EXPECT_EQ(ReadBytes(Path()), SatelliteDatabase(Sample()));
    // Saving goes through a neighbouring .new file, and none may be left after success.
    EXPECT_FALSE(std::filesystem::exists(Path() + ".new"));
}

TEST_F(SatelliteFileTest, EditorsChangeOnlyTheirSatellite) {
    // edit runs on the class while expect makes the matching change in the fixtures; what labels a
    // failed comparison.
    struct Case {
        const char* what;
        std::function<void(CSatelliteFile&)> edit;
        std::function<void(std::vector<SatGroupFixture>&)> expect;
    };
    const std::vector<Case> cases = {
        {"add", [](CSatelliteFile& db) { db.AddTransponder("0130", {12111, 29900, 1, 24}); },
         [](std::vector<SatGroupFixture>& g) { g[0].satellites[1].records.push_back({12111, 29900, 1, 24, 1}); }},
        {"add to an empty satellite", [](CSatelliteFile& db) { db.AddTransponder("2630", {11700, 20000, 0, 20}); },
         [](std::vector<SatGroupFixture>& g) { g[1].satellites[0].records.push_back({11700, 20000, 0, 20, 1}); }},
        {"modify both copies",
         [](CSatelliteFile& db) { db.ModifyTransponder("0192", {10744, 22000, 1, 99}, {10745, 22001, 0, 22}); },
         [](std::vector<SatGroupFixture>& g) {
             // The search value has satModulation 99 and the stored copies have 20, so the match
             // rests on frequency, rate and polarisation. Both copies, at positions 0 and 2, take
             // the new values, and 11954 between them stays.
             g[0].satellites[0].records[0] = {10745, 22001, 0, 22, 0};
             g[0].satellites[0].records[2] = {10745, 22001, 0, 22, 0};
         }},
        {"delete the first copy", [](CSatelliteFile& db) { db.DeleteTransponder("0192", {10744, 22000, 1, 0}); },
         [](std::vector<SatGroupFixture>& g) {
             // Just the first match goes: 10744, 11954, 10744 becomes 11954, 10744.
             g[0].satellites[0].records.erase(g[0].satellites[0].records.begin());
         }},
        {"unknown key", [](CSatelliteFile& db) { db.AddTransponder("7777", {1, 2, 3, 4}); },
         [](std::vector<SatGroupFixture>&) {}},
    };
    for (const Case& c : cases) {
        // New fixtures and a newly written file per case keep one edit from affecting the next.
        std::vector<SatGroupFixture> groups = Sample();
        groups[0].satellites[0].records.push_back({10744, 22000, 1, 20, 0});  // a second copy
        Store(groups);
        CSatelliteFile database = Database();
        c.edit(database);
        c.expect(groups);
        EXPECT_EQ(ReadBytes(Path()), SatelliteDatabase(groups)) << c.what;
    }
}

TEST_F(SatelliteFileTest, InsertReplacesAllRecordsInNodeOrder) {
    std::vector<SatGroupFixture> groups = Sample();
    // Twelve old records with handAdded 1 give way to thirty with 0, so a leftover record or an
    // old count would show in the bytes.
    groups[0].satellites[0].records.assign(12, {10000, 1000, 0, 20, 1});
    Store(groups);
    // Sized up front so that the elements do not move: the next pointers set below point into this
    // vector, which also keeps ownership of the nodes.
    std::vector<SatTransponderNode> nodes(30);
    for (int i = 0; i < 30; ++i)
        nodes[i] = {10700 + i, 27500, i % 2, 20 + i % 4, i + 1 < 30 ? &nodes[i + 1] : nullptr};
    CSatelliteFile database = Database();
    database.InsertTransponders("0192", nodes.data());

    groups[0].satellites[0].records.clear();
    for (int i = 0; i < 30; ++i)
        groups[0].satellites[0].records.push_back({10700 + i, 27500, i % 2, 20 + i % 4, 0});
    EXPECT_EQ(ReadBytes(Path()), SatelliteDatabase(groups));
}

TEST_F(SatelliteFileTest, MissingFileIsReportedAndNothingIsWritten) {
    CSatelliteFile database = Database();
    EXPECT_EQ(database.GetSatelliteNameByKey("0192"), "");
    EXPECT_TRUE(database.SatelliteRows().empty());
    EXPECT_EQ(database.ReadTransponderNodes("0192"), nullptr);
    EXPECT_EQ(database.LoadTree(), nullptr);
    database.AddTransponder("0192", {1, 2, 3, 4});
    // Five calls without a file leave five messages: String64 twice, then String65 three times.
    EXPECT_EQ(m_messages, (std::vector<std::string>{"String64", "String64", "String65", "String65", "String65"}));
    EXPECT_FALSE(std::filesystem::exists(Path()));
}

TEST_F(SatelliteFileTest, EmptyKeyLeavesTheFileUntouched) {
    Bytes stored = SatelliteDatabase(Sample(), 7);  // a rewrite would clear the link words
    WriteBytes(Path(), stored);
    CSatelliteFile database = Database();
    database.AddTransponder("", {1, 2, 3, 4});
    // These values match a stored record of 0192, so it is the empty key alone that prevents a
    // removal.
    database.DeleteTransponder("", {10744, 22000, 1, 20});
    EXPECT_EQ(ReadBytes(Path()), stored);
}

TEST_F(SatelliteFileTest, AFailedSaveKeepsTheOldFileAndSaysSo) {
    Store(Sample());
    std::filesystem::create_directory(Path() + ".new");  // the new file cannot be made
    CSatelliteFile database = Database();
    database.AddTransponder("0192", {1, 2, 3, 4});
    // The failure is reported once, and since writing starts in the .new path, satellite.dlt keeps
    // its bytes.
    EXPECT_EQ(m_messages, std::vector<std::string>{"String66"});
    EXPECT_EQ(ReadBytes(Path()), SatelliteDatabase(Sample()));
}
