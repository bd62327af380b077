/*
 * Checks CScanSettingList, which keeps a tree of countries, areas and entries that is edited in
 * memory and stored as a packed file. Tests load the sample or build a tree with the add calls,
 * change it, and compare either Shape's one-line text or the bytes of the whole file. Editing
 * calls take the head pointer by address, since an edit can create or remove the first country. A
 * tree placed in m_head is released by TearDown; other trees are freed by the test that loaded
 * them.
 */
#include "scan/stores/ScanSettingList.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "scan/stores/tests/StoreFixtures.h"

using namespace storetest;

namespace {

// Three entries in one area and a single one in the other let tests tell the loss of an entry from
// the loss of an emptied area.
std::vector<CountryFixture> Sample() {
    return {{"Germany",
             {{"Vodafone", {{114000, 0, 256, 6900, "Vodafone"}, {122000, 0, 256, 6900, "Vodafone"},
                            {130000, 0, 64, 6900, "Vodafone"}}},
              {"PYUR", {{330000, 0, 256, 6900, "PYUR"}}}}}};
}

// Fields not set here, among them bandwidth, step and inversion, stay zero from the initialiser.
ScanSettingEntry Entry(int32_t frequency, int32_t modulation, const char* provider) {
    ScanSettingEntry entry{};
    entry.frequency = frequency;
    entry.symbolRate = 6900;
    entry.modulation = modulation;
    std::strncpy(entry.provider, provider, sizeof entry.provider);
    return entry;
}

// "country/area:count,area:count;country..." of a tree, to compare shapes.
std::string Shape(const ScanSettingGroup* head) {
    std::string text;
    for (; head; head = head->next) {
        int32_t areas = 0;
        text += head->name;
        text += "/";
        for (const ScanSettingProvider* area = head->firstProvider; area; area = area->next, ++areas) {
            int32_t entries = 0;
            for (const ScanSettingEntry* entry = area->firstEntry; entry; entry = entry->next)
                ++entries;
            EXPECT_EQ(entries, area->entryCount) << area->name;
            text += std::string(area->name) + ":" + std::to_string(entries) + (area->next ? "," : "");
        }
        EXPECT_EQ(areas, head->providerCount) << head->name;
        text += head->next ? ";" : "";
    }
    return text;
}

class ScanSettingListTest : public ::testing::Test {
protected:
    std::string Path() const { return m_folder.File("Cable.dlt"); }
    // Returns the tree without storing it. The caller puts it in m_head or frees it, and must
    // first free a tree that m_head still holds.
    ScanSettingGroup* LoadSample() {
        WriteBytes(Path(), ScanSettingFile(Sample()));
        return m_list.LoadFile(Path().c_str());
    }
    // Loops that free m_head themselves set it to null afterwards; otherwise this would free the
    // same tree twice.
    void TearDown() override { m_list.FreeGroups(m_head); }

    lumarq::test::TempFolder m_folder;
    CScanSettingList m_list;
    ScanSettingGroup* m_head = nullptr;
};

}  // namespace

TEST_F(ScanSettingListTest, SavedTreeHasTheLayoutsByteCountsAndLoadsBack) {
    const Bytes expected = ScanSettingFile(Sample());
    // 30 bytes of header, 36 for the country, then 264: Vodafone takes 36 + 3 * 48 = 180 and PYUR
    // 36 + 48 = 84.
    ASSERT_EQ(expected.size(), 30u + 36 + 264);
    // Joins the low three bytes of a little-endian word, which is enough for counts of this size.
    auto word = [&](std::size_t at) { return expected[at] | expected[at + 1] << 8 | expected[at + 2] << 16; };
    // Each count follows a 32-byte name and gives the bytes after its own header: 264 for the
    // country, 144 for three entries, 48 for one.
    EXPECT_EQ(word(30 + 32), 264);
    EXPECT_EQ(word(30 + 36 + 32), 144);
    EXPECT_EQ(word(30 + 36 + 36 + 144 + 32), 48);

    ScanSettingLoad result{};
    m_head = LoadSample();
    ASSERT_NE(m_head, nullptr);
    EXPECT_EQ(Shape(m_head), "Germany/Vodafone:3,PYUR:1");
    EXPECT_STREQ(m_head->firstProvider->firstEntry->next->next->provider, "Vodafone");
    EXPECT_EQ(m_head->firstProvider->firstEntry->next->next->modulation, 64);

    const std::string copy = m_folder.File("copy.dlt");
    ASSERT_TRUE(m_list.SaveFile(m_head, copy.c_str()));
    EXPECT_EQ(ReadBytes(copy), expected);

    // The same content under this header text must load as the same tree.
    WriteBytes(Path(), ScanSettingFile(Sample(), "Solvanp scan setting DCT"));
    ScanSettingGroup* dct = m_list.LoadFile(Path().c_str(), &result);
    EXPECT_EQ(result, ScanSettingLoad::loaded);
    EXPECT_EQ(Shape(dct), Shape(m_head));
    m_list.FreeGroups(dct);
}

TEST_F(ScanSettingListTest, StepAndInversionLiveOnlyInMemory) {
    ScanSettingEntry entry = Entry(474000, 8, "n/a");
    entry.step = 8000;
    entry.inversion = 2;
    entry.bandwidth = 8;
    // m_head is still null, so this one call has to create the country and the area along with the
    // entry.
    ASSERT_NE(m_list.AddEntry(&m_head, "Terrestrial", "Berlin", &entry), nullptr);
    ASSERT_TRUE(m_list.SaveFile(m_head, Path().c_str()));
    ScanSettingGroup* again = m_list.LoadFile(Path().c_str());
    ASSERT_NE(again, nullptr);
    const ScanSettingEntry& read = *again->firstProvider->firstEntry;
    // A stored entry is four words and a 32-byte provider, 48 bytes in all, with no place for step
    // or inversion. They come back as 0, while bandwidth has a word of its own and survives.
    EXPECT_EQ(read.step, 0);
    EXPECT_EQ(read.inversion, 0);
    EXPECT_EQ(read.bandwidth, 8);
    EXPECT_EQ(read.frequency, 474000);
    m_list.FreeGroups(again);
}

TEST_F(ScanSettingListTest, CountryWithoutAreasKeepsItsPlace) {
    // A null area adds the country alone.
    ASSERT_TRUE(m_list.AddProvider(&m_head, "Empty", nullptr));
    ScanSettingEntry entry = Entry(306000, 256, "Ziggo");
    m_list.AddEntry(&m_head, "Netherlands", "Ziggo", &entry);
    ASSERT_TRUE(m_list.SaveFile(m_head, Path().c_str()));
    const Bytes bytes = ReadBytes(Path());
    // The empty country is a 36-byte header with byte count 0, so Netherlands follows directly and
    // a reader must not take its header for an area of the first country.
    EXPECT_EQ(bytes, ScanSettingFile({{"Empty", {}}, {"Netherlands", {{"Ziggo", {{306000, 0, 256, 6900, "Ziggo"}}}}}}));
    ScanSettingGroup* again = m_list.LoadFile(Path().c_str());
    EXPECT_EQ(Shape(again), "Empty/;Netherlands/Ziggo:1");
    m_list.FreeGroups(again);
}

TEST_F(ScanSettingListTest, AddsRefuseDuplicatesOnly) {
    ScanSettingEntry entry = Entry(114000, 256, "Vodafone");
    m_head = LoadSample();
    // Equals the first stored entry except for the case of the country and area, so it is refused.
    // Changing just the frequency to 138000 then makes it a new entry.
    EXPECT_EQ(m_list.AddEntry(&m_head, "germany", "VODAFONE", &entry), nullptr);
    entry.frequency = 138000;
    EXPECT_NE(m_list.AddEntry(&m_head, "germany", "VODAFONE", &entry), nullptr);
    ScanSettingGroup* twin = new ScanSettingGroup{};
    std::strcpy(twin->name, "GERMANY");
    // The result is TRUE even though Germany already exists, so it cannot be used to decide who
    // owns twin.
    EXPECT_TRUE(m_list.AddGroup(&m_head, twin));  // not linked: the caller keeps it
    delete twin;
    EXPECT_EQ(Shape(m_head), "Germany/Vodafone:4,PYUR:1");
}

TEST_F(ScanSettingListTest, DeletesRemoveWhatTheyEmpty) {
    struct Case {
        const char* country;
        const char* area;
        const char* provider;
        int result;
        const char* shape;
    };
    // An empty provider addresses the whole area, an empty area the whole country, and an empty
    // country matches nothing. Deleting PYUR's only entry takes the area with it, while Vodafone
    // loses one of three entries that share a provider text.
    const Case cases[] = {
        {"Germany", "PYUR", "pyur", TRUE, "Germany/Vodafone:3"},
        {"Germany", "Vodafone", "Vodafone", TRUE, "Germany/Vodafone:2,PYUR:1"},
        {"Germany", "Vodafone", "", TRUE, "Germany/PYUR:1"},
        {"Germany", "", "", TRUE, ""},
        {"France", "", "", FALSE, "Germany/Vodafone:3,PYUR:1"},
        {"Germany", "Nowhere", "", FALSE, "Germany/Vodafone:3,PYUR:1"},
        {"", "", "", FALSE, "Germany/Vodafone:3,PYUR:1"},
    };
    for (const Case& c : cases) {
        m_head = LoadSample();
        EXPECT_EQ(m_list.DeleteItem(&m_head, c.country, c.area, c.provider), c.result) << c.country << c.area;
        EXPECT_EQ(Shape(m_head), c.shape) << c.country << "/" << c.area << "/" << c.provider;
        m_list.FreeGroups(m_head);
        m_head = nullptr;
    }
    m_head = LoadSample();
    // Entries can share a provider text, so this form also compares frequency and modulation:
    // 330000 with 64 finds nothing, with 256 it removes the entry and the area it empties.
    EXPECT_FALSE(m_list.DeleteItemByValues(&m_head, "Germany", "PYUR", "PYUR", 330000, 64));
    EXPECT_TRUE(m_list.DeleteItemByValues(&m_head, "Germany", "PYUR", "PYUR", 330000, 256));
    EXPECT_TRUE(m_list.DeleteItemByValues(&m_head, "Germany", "Vodafone", "Vodafone", 130000, 64));
    EXPECT_EQ(Shape(m_head), "Germany/Vodafone:2");
    // The third entry is gone, leaving 114000 and 122000 in their old order.
    EXPECT_EQ(m_head->firstProvider->firstEntry->next->frequency, 122000);
}

TEST_F(ScanSettingListTest, ModifiesRenameAndMove) {
    ScanSettingProvider newArea{};
    std::strcpy(newArea.name, "Unitymedia");
    ScanSettingProvider pyur{};
    std::strcpy(pyur.name, "PYUR");
    struct Case {
        const char* what;
        const char* newCountry;
        const char* area;
        const ScanSettingProvider* newAreaRecord;
        const char* provider;
        int result;
        const char* shape;
    };
    // A null new name keeps the old one. Without a provider the country or area itself is renamed
    // or moved; with one, a single entry moves. A target that does not exist is added at the end
    // of its list, and an area emptied by the move disappears: PYUR's one entry sent to Unitymedia
    // gives Vodafone:3,Unitymedia:1.
    const Case cases[] = {
        {"rename the country", "Deutschland", "", nullptr, "", TRUE, "Deutschland/Vodafone:3,PYUR:1"},
        {"rename an area", nullptr, "PYUR", &newArea, "", TRUE, "Germany/Vodafone:3,Unitymedia:1"},
        {"no new names", nullptr, "PYUR", nullptr, "", TRUE, "Germany/Vodafone:3,PYUR:1"},
        {"move an area to a new country", "Austria", "PYUR", nullptr, "", TRUE,
         "Germany/Vodafone:3;Austria/PYUR:1"},
        {"move the only entry to a new area", nullptr, "PYUR", &newArea, "PYUR", TRUE,
         "Germany/Vodafone:3,Unitymedia:1"},
        {"move one entry to a new area", nullptr, "Vodafone", &newArea, "Vodafone", TRUE,
         "Germany/Vodafone:2,PYUR:1,Unitymedia:1"},
        {"move one entry to an existing area", nullptr, "Vodafone", &pyur, "Vodafone", TRUE,
         "Germany/Vodafone:2,PYUR:2"},
        {"move the only entry to an existing area", nullptr, "PYUR", &pyur, "PYUR", TRUE,
         "Germany/Vodafone:3,PYUR:1"},
        {"move an entry to a new country", "Austria", "Vodafone", &newArea, "Vodafone", TRUE,
         "Germany/Vodafone:2,PYUR:1;Austria/Unitymedia:1"},
        {"unknown entry", nullptr, "PYUR", nullptr, "Nobody", FALSE, "Germany/Vodafone:3,PYUR:1"},
    };
    for (const Case& c : cases) {
        m_head = LoadSample();
        EXPECT_EQ(m_list.ModifyItem(&m_head, "Germany", c.newCountry, c.area, c.newAreaRecord, c.provider, nullptr),
                  c.result)
            << c.what;
        EXPECT_EQ(Shape(m_head), c.shape) << c.what;
        m_list.FreeGroups(m_head);
        m_head = nullptr;
    }
}

TEST_F(ScanSettingListTest, ModifyRefusesNameClashes) {
    m_head = LoadSample();
    ScanSettingEntry entry = Entry(506000, 256, "Ziggo");
    m_list.AddEntry(&m_head, "Netherlands", "Ziggo", &entry);
    // The clash counts although the case differs from the stored Netherlands.
    EXPECT_FALSE(m_list.ModifyItem(&m_head, "Germany", "netherlands", "", nullptr, "", nullptr));
    ScanSettingProvider vodafone{};
    std::strcpy(vodafone.name, "Vodafone");
    EXPECT_FALSE(m_list.ModifyItem(&m_head, "Germany", nullptr, "PYUR", &vodafone, "", nullptr));

    // An entry whose new text is taken in the target area is refused...
    ScanSettingProvider ziggo{};
    std::strcpy(ziggo.name, "Ziggo");
    // entry has the values already stored under Netherlands/Ziggo, so moving PYUR's entry there
    // with them would create a duplicate.
    EXPECT_FALSE(m_list.ModifyItem(&m_head, "Germany", "Netherlands", "PYUR", &ziggo, "PYUR", &entry));
    // ...unless it is the entry itself, which then takes the new values.
    ScanSettingEntry changed = Entry(514000, 64, "Ziggo");
    // The last two arguments, 506000 and 256, are the old values that pick the entry.
    EXPECT_TRUE(
        m_list.ModifyItemByValues(&m_head, "Netherlands", "Netherlands", "Ziggo", &ziggo, "Ziggo", &changed, 506000, 256));
    ScanSettingEntry* found = m_list.FindEntryByFrequency(m_head, "Netherlands", "Ziggo", "ziggo", 514000);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->modulation, 64);
    // The refused calls left nothing half done: PYUR still has its entry and Netherlands still has
    // one area with one entry.
    EXPECT_EQ(Shape(m_head), "Germany/Vodafone:3,PYUR:1;Netherlands/Ziggo:1");
}

TEST_F(ScanSettingListTest, FailedSavesLeaveTheFile) {
    const Bytes stored = ScanSettingFile(Sample());
    WriteBytes(Path(), stored);
    m_head = m_list.LoadFile(Path().c_str());
    // A null head is refused, so an empty tree does not replace a stored file.
    EXPECT_FALSE(m_list.SaveFile(nullptr, Path().c_str()));
    // A directory at this path keeps the new file from being created.
    std::filesystem::create_directory(Path() + ".new");
    // Changes the tree first, so a save that got through would shorten the file by 84 bytes and be
    // noticed.
    m_list.DeleteItem(&m_head, "Germany", "PYUR", "");
    EXPECT_FALSE(m_list.SaveFile(m_head, Path().c_str()));
    EXPECT_EQ(ReadBytes(Path()), stored);
}
