/*
 * Checks how the country database is read and how a chosen channel table is carried over to the
 * auto-tune keys. The fixture writes a sample database for each test, and most tests load it
 * first, because the tables they look up exist only after LoadDatabase. A map stands in for the
 * registry and logs opens and deletes, so tests can check both the values left behind and the
 * steps taken. Countries and tables are separate lists that the caller frees, which the teardown
 * does for the shared reader and the tests do for readers of their own.
 */
#include "scan/stores/CountryList.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "scan/stores/tests/StoreFixtures.h"

using namespace storetest;

namespace {

// The registry keys as a map, recording the order of what was done.
class FakeAutoTuneKeys : public AutoTuneKeys {
public:
    // Creates the key when it is missing and leaves the values of an existing one alone. A refused
    // key is still logged, but not created.
    bool Open(const char* key) override {
        log.push_back(std::string("open ") + key);
        if (refuse == key)
            return false;
        keys[key];
        return true;
    }
    // Drops the key with all its values, and reports success even if there was no such key.
    bool Delete(const char* key) override {
        log.push_back(std::string("delete ") + key);
        keys.erase(key);
        return true;
    }
    // Not logged, so the log holds opens and deletes only. A key that is missing is created by the
    // write.
    bool SetDword(const char* key, const char* name, uint32_t value) override {
        keys[key][name] = value;
        return true;
    }

    // Key name to value name to value.
    std::map<std::string, std::map<std::string, uint32_t>> keys;
    std::vector<std::string> log;
    // The one key that Open turns down.
    std::string refuse;
};

// Sets several traps for the reader: a COUNTRYLIST without BEGIN on the next line, a country line
// of three fields, commas at both ends of a line, a section whose name merely starts like
// F_USA_BROAD, a heading with more text after the name, a table line with three fields and a blank
// line inside a table.
const char* const kDatabase =
    "; countries and tables\n"
    "COUNTRYLIST\n"
    "not begin\n"
    "COUNTRYLIST\n"
    "BEGIN\n"
    "1, F_USA_CABLE, AnalogVideo_NTSC_M, F_USA_BROAD, AnalogVideo_NTSC_M, F_ATSC_6, USA , 0, 1\n"
    "12,A,B\n"
    ",,49,F_UNI_CABLE,AnalogVideo_PAL_B,F_WEU_BROAD,AnalogVideo_PAL_G,F_DTV_7&8M,Germany,1,0,,\r\n"
    "44,F_UNI_CABLE,AnalogVideo_PAL_I,F_MISSING,AnalogVideo_PAL_I,F_DTV_8M_UK,United Kingdom\t,0,0\n"
    "END of countries\n"
    "F_USA_BROAD_OLD\n"
    "BEGIN\n"
    "1, 2\n"
    "END\n"
    "F_USA_BROAD\n"
    "BEGIN\n"
    "55250, 2\n"
    "61250, 3\n"
    "END\n"
    "F_WEU_BROAD table\n"
    "BEGIN\n"
    "ch, 48250, 2\n"
    "\n"
    "55250, 3\n"
    "END\n"
    "F_UNI_CABLE\n"
    "BEGIN\n"
    "474000,21\n"
    "END\n";

class CountryListTest : public ::testing::Test {
protected:
    void SetUp() override { WriteText(Path(), kDatabase); }
    void TearDown() override {
        // The list is null in tests that load nothing through the shared reader.
        m_reader.FreeCountries(m_countries);
        m_reader.FreeFrequencyTables(m_reader.GetFrequencyTables());
    }
    std::string Path() const { return m_folder.File("QVDB_NEW.txt"); }
    // Compares the exact name, while GetChannelTable ignores case. Null when no country named the
    // table.
    const FrequencyTable* Table(const char* name) const {
        for (const FrequencyTable* t = m_reader.GetFrequencyTables(); t; t = t->next)
            if (std::string(t->name) == name)
                return t;
        return nullptr;
    }

    lumarq::test::TempFolder m_folder;
    FakeAutoTuneKeys m_keys;
    // Takes the address of m_keys, so m_keys has to stay declared above it to be built first and
    // destroyed last.
    CCountryList m_reader{&m_keys};
    CountryEntry* m_countries = nullptr;
};

}  // namespace

TEST_F(CountryListTest, CountryLinesReadFromTheRight) {
    m_countries = m_reader.LoadDatabase(Path().c_str());
    ASSERT_NE(m_countries, nullptr);
    // The three-field line counts as a country as well.
    EXPECT_EQ(m_reader.GetCountryCount(), 4);

    const CountryEntry& usa = *m_countries;
    EXPECT_EQ(usa.countryCode, 1);
    EXPECT_STREQ(usa.name, "USA");
    EXPECT_EQ(usa.offCentre, 0);
    EXPECT_EQ(usa.lcn, 1);
    EXPECT_EQ(usa.standardACode, 0x1);
    EXPECT_EQ(usa.standardBCode, 0x1);
    EXPECT_EQ(usa.cableTableCode, 0x100);
    EXPECT_EQ(usa.broadcastTableCode, 0x10000);
    EXPECT_EQ(usa.dtvTableCode, 0x20);

    // Fields are taken from the right, so "B" is read as lcn and "A" as offCentre, both giving 0.
    // Only "12" is left then, and it serves as the name, the tables and the code alike.
    const CountryEntry& short_ = *usa.next;
    EXPECT_EQ(short_.countryCode, 12);
    EXPECT_STREQ(short_.name, "12");
    EXPECT_STREQ(short_.cableTable, "12");
    EXPECT_STREQ(short_.dtvTable, "12");
    EXPECT_EQ(short_.offCentre, 0);
    EXPECT_EQ(short_.lcn, 0);

    const CountryEntry& germany = *short_.next;  // commas at both ends make no fields
    EXPECT_EQ(germany.countryCode, 49);
    EXPECT_STREQ(germany.name, "Germany");
    EXPECT_EQ(germany.offCentre, 1);
    EXPECT_EQ(germany.dtvTableCode, 0x10);
    EXPECT_EQ(germany.standardBCode, 0x40);

    const CountryEntry& uk = *germany.next;
    EXPECT_STREQ(uk.name, "United Kingdom");
    EXPECT_EQ(uk.dtvTableCode, 0x4);  // the DTV name needs only to begin with the table's
    // Name and code must both match, the name regardless of case; the right name with code 49
    // finds nothing.
    EXPECT_EQ(FindCountry(m_countries, "united kingdom", 44), &uk);
    EXPECT_EQ(FindCountry(m_countries, "united kingdom", 49), nullptr);
    EXPECT_EQ(FindCountryByCode(m_countries, 49), &germany);
}

TEST_F(CountryListTest, TablesLoadOnceFromTheirOwnSection) {
    m_countries = m_reader.LoadDatabase(Path().c_str());
    const FrequencyTable* usa = Table("F_USA_BROAD");
    ASSERT_NE(usa, nullptr);
    EXPECT_EQ(usa->kind, kTableBroadcast);
    ASSERT_EQ(usa->entryCount, 2);  // not the section of F_USA_BROAD_OLD, not a country line
    EXPECT_EQ(usa->firstEntry->frequency, 55250);
    EXPECT_EQ(usa->firstEntry->next->channel, 3);

    const FrequencyTable* europe = Table("F_WEU_BROAD");
    ASSERT_NE(europe, nullptr);
    ASSERT_EQ(europe->entryCount, 1);  // a blank line ends it, adding nothing
    // Table lines are read from the right too: in "ch, 48250, 2" the last field is the channel,
    // the one before it the frequency, and "ch" is ignored.
    EXPECT_EQ(europe->firstEntry->channel, 2);
    EXPECT_EQ(europe->firstEntry->frequency, 48250);

    const FrequencyTable* cable = Table("F_UNI_CABLE");
    ASSERT_NE(cable, nullptr);
    EXPECT_EQ(cable->kind, kTableCable);  // first named as a cable table
    // A table that is named but has no section stays in the list, empty.
    EXPECT_EQ(Table("F_MISSING")->entryCount, 0);
    // The short line names "12" as cable, broadcast and DTV table at once; it is kept once, as
    // broadcast.
    EXPECT_EQ(Table("12")->kind, kTableBroadcast);

    int tables = 0;
    for (const FrequencyTable* t = m_reader.GetFrequencyTables(); t; t = t->next)
        ++tables;
    EXPECT_EQ(tables, m_reader.GetTableCount());
    // Three tables from the first country, "12" from the second, three from the third, and two
    // from the last, which shares F_UNI_CABLE.
    EXPECT_EQ(tables, 9);
}

TEST_F(CountryListTest, FieldsOverFortyNineCharactersAreCut) {
    const std::string longName(80, 'x');
    WriteText(Path(), "COUNTRYLIST\nBEGIN\n7,a,b,c,d,e," + longName + ",0,0\nEND\n");
    m_countries = m_reader.LoadDatabase(Path().c_str());
    ASSERT_NE(m_countries, nullptr);
    EXPECT_EQ(std::string(m_countries->name), std::string(49, 'x'));
}

// BEGIN has to follow COUNTRYLIST directly: in the last text a line stands between them, so its
// country is not read.
TEST_F(CountryListTest, FilesWithoutACountrySectionGiveNothing) {
    const char* const texts[] = {"", "COUNTRYLIST\n", "COUNTRYLIST\nBEGINS?\n", "COUNTRYLIST\nnope\nBEGIN\n1,a\n"};
    for (const char* text : texts) {
        WriteText(Path(), text);
        CCountryList reader;
        EXPECT_EQ(reader.LoadDatabase(Path().c_str()), nullptr) << text;
        EXPECT_EQ(reader.GetCountryCount(), 0);
        reader.FreeFrequencyTables(reader.GetFrequencyTables());
    }
    CCountryList reader;
    EXPECT_EQ(reader.LoadDatabase(m_folder.File("missing.txt").c_str()), nullptr);
}

TEST_F(CountryListTest, ChannelTablesRewriteTheirInputsKey) {
    m_countries = m_reader.LoadDatabase(Path().c_str());
    // One old value in each key shows which of the two a rewrite clears.
    m_keys.keys["TS0-0"]["99"] = 1;
    m_keys.keys["TS0-1"]["98"] = 1;

    bool rewritten = false;
    // Input 0 belongs to TS0-1. The name is given in lower case and still finds its table.
    EXPECT_NE(m_reader.GetChannelTable(m_reader.GetFrequencyTables(), "f_uni_cable", 0, &rewritten), nullptr);
    EXPECT_TRUE(rewritten);
    // The old "98" is gone, and 474000 is stored times 1000 under its channel.
    EXPECT_EQ(m_keys.keys["TS0-1"], (std::map<std::string, uint32_t>{{"21", 474000000u}}));
    EXPECT_EQ(m_keys.keys["TS0-0"], (std::map<std::string, uint32_t>{{"99", 1}}));

    // Clears the steps of the first call, so the log shows only what input 2 does: it returns the
    // table and touches no key.
    m_keys.log.clear();
    EXPECT_NE(m_reader.GetChannelTable(m_reader.GetFrequencyTables(), "F_USA_BROAD", 2, &rewritten), nullptr);
    EXPECT_TRUE(m_keys.log.empty());

    // An unknown table empties nothing but makes sure both keys are there.
    m_keys.keys.erase("TS0-0");
    // Reported as rewritten although no table comes back, so the flag and the returned pointer
    // have to be checked separately.
    EXPECT_EQ(m_reader.GetChannelTable(m_reader.GetFrequencyTables(), "nothing", 1, &rewritten), nullptr);
    EXPECT_TRUE(rewritten);
    EXPECT_EQ(m_keys.keys["TS0-0"].size(), 0u);
    EXPECT_EQ(m_keys.keys["TS0-1"].size(), 1u);
}

TEST_F(CountryListTest, RewriteDeletesNothingWhenAKeyCannotBeOpened) {
    m_countries = m_reader.LoadDatabase(Path().c_str());
    m_keys.keys["TS0-0"]["99"] = 1;
    // The table would go to TS0-0, yet it is the other key that is refused: both must open before
    // anything is deleted, or the old values would be lost with no complete rewrite to replace
    // them.
    m_keys.refuse = "TS0-1";
    // Starts as true, so the call itself has to set it to false.
    bool rewritten = true;
    m_reader.GetChannelTable(m_reader.GetFrequencyTables(), "F_USA_BROAD", 1, &rewritten);
    EXPECT_FALSE(rewritten);
    EXPECT_EQ(m_keys.keys["TS0-0"], (std::map<std::string, uint32_t>{{"99", 1}}));
    // A search that may match only at position 0, so npos means the step doesn't begin with
    // "delete".
    for (const std::string& step : m_keys.log)
        EXPECT_EQ(step.rfind("delete", 0), std::string::npos) << step;

    // Without keys a rewrite reports false, even when it is given neither table.
    CCountryList withoutKeys;
    EXPECT_FALSE(withoutKeys.RewriteAutoTune(nullptr, nullptr));
}
