// Damaged and foreign store files: each reader gives a clear result, reads
// nothing past the data, and no editor writes over what is stored. Besides
// the tables of known damage, every store meets a few thousand mutations
// of a good file.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "scan/stores/CountryList.h"
#include "scan/stores/SatelliteFile.h"
#include "scan/stores/ScanSettingList.h"
#include "scan/stores/TransponderXml.h"
#include "scan/stores/tests/StoreFixtures.h"

using namespace storetest;

namespace {

// Passes of the loop in each mutation test; the text test changes two files per pass.
constexpr int kMutations = 1500;

// Writes the word low byte first, one byte at a time, so the offset need not be aligned. at()
// throws when an offset lies outside the file, so a miscounted offset fails the test instead of
// writing past the end.
void SetWord(Bytes& bytes, std::size_t offset, uint32_t value) {
    for (int i = 0; i < 4; ++i)
        bytes.at(offset + i) = static_cast<uint8_t>(value >> (8 * i));
}

// Works on its own copy, so the good file stays whole for the next case. Callers pass a size below
// the present one; a larger one would append zeros.
Bytes Cut(Bytes bytes, std::size_t size) {
    bytes.resize(size);
    return bytes;
}

Bytes Text(const std::string& text) {
    return Bytes(text.begin(), text.end());
}

// One random change of the kinds damage brings: a byte, a count word made
// negative, huge or off by one, a cut, a doubled or dropped stretch.
Bytes Mutate(Bytes bytes, std::mt19937& random) {
    // One to three changes follow one another, each on the result of the one before. The loop ends
    // early once nothing is left, since the modulo by the size would then divide by zero.
    const int changes = 1 + static_cast<int>(random() % 3);
    for (int c = 0; c < changes && !bytes.empty(); ++c) {
        const std::size_t at = random() % bytes.size();
        switch (random() % 7) {
        case 0:
            bytes[at] = static_cast<uint8_t>(random());
            break;
        case 1:
        case 2: {
            // Rounds down to a multiple of four, so position 30 gives the word at 28. At the end
            // of a file whose size is no multiple of four the word may be incomplete, and then
            // this change does nothing.
            const std::size_t word = at & ~std::size_t{3};
            if (word + 4 <= bytes.size()) {
                const uint32_t values[] = {0xFFFFFFFFu, 0x7FFFFFFFu, 0x80000000u, 0, 1, 48, 60, 1000000};
                uint32_t old = 0;
                std::memcpy(&old, &bytes[word], 4);
                // Half the time a value from the table, otherwise the old word one up or one down.
                // The sum is unsigned, so 0 less one wraps to 0xFFFFFFFF, which a signed count
                // reads as -1.
                const uint32_t value = random() % 2 ? values[random() % 8] : old + (random() % 2 ? 1 : -1);
                SetWord(bytes, word, value);
            }
            break;
        }
        case 3:
            // Keeps the first at bytes; position 0 leaves an empty file, which is a case of its
            // own for the readers.
            bytes.resize(at);
            break;
        case 4: {
            // Between 1 and 120 bytes, but no more than remain after the position.
            const std::size_t length = std::min<std::size_t>(bytes.size() - at, 1 + random() % 120);
            // The stretch is copied out first, because a vector must not be given a range of its
            // own elements to insert.
            Bytes stretch(bytes.begin() + at, bytes.begin() + at + length);
            bytes.insert(bytes.begin() + at, stretch.begin(), stretch.end());
            break;
        }
        case 5: {
            const std::size_t length = std::min<std::size_t>(bytes.size() - at, 1 + random() % 120);
            bytes.erase(bytes.begin() + at, bytes.begin() + at + length);
            break;
        }
        default:
            // A quote or a line end changes how the text stores split into values and lines; in
            // the binary stores either one shifts all that follows by a byte.
            bytes.insert(bytes.begin() + at, static_cast<uint8_t>(random() % 2 ? '"' : '\n'));
            break;
        }
    }
    return bytes;
}

// Two groups with two satellites and one. The tests address the first satellite by the digits in
// its file name, "0192", and the damage offsets rely on it standing first with two transponders.
std::vector<SatGroupFixture> SatelliteSample() {
    return {{"Europe",
             {{"Astra_0192.lst", "", {{10744, 22000, 1, 20, 0}, {11954, 27500, 1, 23, 0}}},
              {"Hotbird_0130.lst", "", {{11034, 27500, 0, 20, 1}}}}},
            {"Americas", {{"Galaxy_2630.lst", "", {{11720, 20000, 0, 20, 0}}}}}};
}

// The first country has areas of two entries and one, the second a single area with one entry. The
// offsets and sizes in the cable test are worked out from exactly this shape, so a change here has
// to be carried over there.
std::vector<CountryFixture> CableSample() {
    return {{"Germany", {{"Vodafone", {{114000, 0, 256, 6900, "a"}, {122000, 0, 256, 6900, "b"}}},
                         {"PYUR", {{330000, 0, 256, 6900, "c"}}}}},
            {"Netherlands", {{"Ziggo", {{474000, 0, 256, 6875, "d"}}}}}};
}

// GoogleTest builds a new fixture for each test, so files and messages don't pass from one test to
// the next. Within a test the same file name is written again for case after case.
class BrokenStoresTest : public ::testing::Test {
protected:
    std::string File(const char* name) const { return m_folder.File(name); }

    lumarq::test::TempFolder m_folder;
    std::vector<std::string> m_messages;
};

}  // namespace

TEST_F(BrokenStoresTest, DamagedSatelliteDatabaseReadsAsMissingAndIsNotWritten) {
    const Bytes good = SatelliteDatabase(SatelliteSample());
    // Offsets: group count 0, first group's satellite count 24, first
    // satellite's transponder count 24 + 44 = 68... (4 + 20 + 4 + 40).
    const std::size_t groupSatellites = 24, firstTransponders = 68;
    struct Case {
        const char* what;
        Bytes bytes;
    };
    // A copy of the good file with a single word replaced, so each such case differs from a
    // loadable file in one count only.
    auto with = [&](std::size_t offset, uint32_t value) {
        Bytes bytes = good;
        SetWord(bytes, offset, value);
        return bytes;
    };
    Bytes trailing = good;
    trailing.push_back(0);
    // The sample holds two groups, two satellites in the first group and two transponders in the
    // first satellite, so a count of 3 asks for more than is there. With the transponder count one
    // short, the second record is left over and gets read as the start of the next satellite,
    // which puts everything after it out of step.
    const Case cases[] = {
        {"empty", {}},
        {"3 bytes", Cut(good, 3)},
        {"foreign", ScanSettingFile(CableSample())},
        {"negative group count", with(0, 0xFFFFFFFFu)},
        {"huge group count", with(0, 0x7FFFFFFFu)},
        {"group count past the end", with(0, 3)},
        {"negative satellite count", with(groupSatellites, 0x80000000u)},
        {"satellite count past the end", with(groupSatellites, 3)},
        {"huge transponder count", with(firstTransponders, 0x3FFFFFFFu)},
        {"transponder count one short", with(firstTransponders, 1)},
        {"cut record", Cut(good, good.size() - 1)},
        {"trailing byte", trailing},
    };
    for (const Case& c : cases) {
        WriteBytes(File("satellite.dlt"), c.bytes);
        // The callback appends, so messages of the case before would otherwise be counted again.
        m_messages.clear();
        // A new object for each case, so no tree read from an earlier file can answer for this
        // one.
        CSatelliteFile database(m_folder.Path(), [this](const char* text) { m_messages.push_back(text); });
        EXPECT_EQ(database.LoadTree(), nullptr) << c.what;
        EXPECT_EQ(database.ReadTransponderNodes("0192"), nullptr) << c.what;
        EXPECT_TRUE(database.SatelliteRows().empty()) << c.what;
        // From here on the calls are edits. With the database unreadable they must report and
        // leave the file alone, since saving would replace the stored bytes with a nearly empty
        // tree.
        database.AddTransponder("0192", {1, 2, 3, 4});
        database.InsertTransponders("0192", nullptr);
        // The five calls together give these four messages. The whole list is compared, so an
        // extra message, a lost one or another order fails as well.
        EXPECT_EQ(m_messages, (std::vector<std::string>{"String65", "String65", "String64", "String65"})) << c.what;
        EXPECT_EQ(ReadBytes(File("satellite.dlt")), c.bytes) << c.what;
    }
}

TEST_F(BrokenStoresTest, DamagedCableFileKeepsWholeCountriesAndAreas) {
    const Bytes good = ScanSettingFile(CableSample());
    // A 30-byte file header comes first, then per country a 32-byte name and a byte count, per
    // area the same 36 bytes, and 48 bytes per entry. The first country's count is therefore at 30
    // + 32 = 62 and its first area's at 30 + 36 + 32 = 98.
    const std::size_t germanyBytes = 30 + 32, vodafoneBytes = 30 + 36 + 32;
    // The second area begins after the first one's count and two entries, 98 + 4 + 96 = 198, so
    // its count is at 230. The second country begins at 30 + 36 + 72 + 96 + 48 = 282, with its
    // count at 314.
    const std::size_t pyurBytes = vodafoneBytes + 4 + 96 + 32, netherlandsBytes = 30 + 36 + 72 + 96 + 48 + 32;
    auto with = [&](std::size_t offset, uint32_t value) {
        Bytes bytes = good;
        SetWord(bytes, offset, value);
        return bytes;
    };
    struct Case {
        const char* what;
        Bytes bytes;
        ScanSettingLoad result;
        // Written as "name:areas" and joined by commas; the undamaged sample would give
        // "Germany:2,Netherlands:1".
        const char* kept;  // countries/areas kept, "" for none
    };
    // An area is kept only with all its entries and a country only with at least one area. Byte
    // counts leave out their own header: the first country's is 2 * 36 + 3 * 48 = 216, so 224
    // leaves 8 bytes that can't hold another area. A count of 96 in the second area exceeds the 48
    // bytes its country has left, so only the first area stays. The last case ends 26 bytes into
    // the second country's 36-byte header.
    const Case cases[] = {
        {"empty", {}, ScanSettingLoad::empty, ""},
        {"3 bytes", Cut(good, 3), ScanSettingLoad::foreign, ""},
        {"foreign header", ScanSettingFile(CableSample(), "Solvanp scan setting XYZ"), ScanSettingLoad::foreign, ""},
        {"only a header", Cut(good, 30), ScanSettingLoad::loaded, ""},
        {"negative country count", with(germanyBytes, 0xFFFFFFFFu), ScanSettingLoad::damaged, ""},
        {"second country past the end", with(netherlandsBytes, 1000), ScanSettingLoad::damaged, "Germany:2"},
        {"area bytes over the country's", with(pyurBytes, 96), ScanSettingLoad::damaged, "Germany:1"},
        {"area bytes not whole entries", with(vodafoneBytes, 95), ScanSettingLoad::damaged, ""},
        {"country bytes longer than its areas", with(germanyBytes, 36 * 2 + 48 * 3 + 8), ScanSettingLoad::damaged,
         "Germany:2"},
        {"cut entry", Cut(good, good.size() - 5), ScanSettingLoad::damaged, "Germany:2"},
        {"cut country header", Cut(good, good.size() - 36 - 48 - 10), ScanSettingLoad::damaged, "Germany:2"},
    };
    CScanSettingList list;
    for (const Case& c : cases) {
        WriteBytes(File("Cable.dlt"), c.bytes);
        ScanSettingLoad result{};
        ScanSettingGroup* head = list.LoadFile(File("Cable.dlt").c_str(), &result);
        EXPECT_EQ(result, c.result) << c.what;
        std::string kept;
        // Walks the links but prints the stored area count, so the text shows which countries
        // survived and how many areas each one claims.
        for (const ScanSettingGroup* g = head; g; g = g->next)
            kept += std::string(kept.empty() ? "" : ",") + g->name + ":" + std::to_string(g->providerCount);
        EXPECT_EQ(kept, c.kept) << c.what;
        // Cases that keep nothing pass null here.
        list.FreeGroups(head);
        // Loading a damaged file must not repair or shorten it on disk.
        EXPECT_EQ(ReadBytes(File("Cable.dlt")), c.bytes) << c.what;
    }
    // A file that isn't there has a result of its own, apart from the empty file in the table
    // above.
    ScanSettingLoad result{};
    EXPECT_EQ(list.LoadFile(File("none.dlt").c_str(), &result), nullptr);
    EXPECT_EQ(result, ScanSettingLoad::missing);

    // A long area reads in one pass.
    std::vector<EntryFixture> entries(100000, EntryFixture{474000, 0, 256, 6900, "x"});
    // Gives the entries frequencies from 474000 to 573999, so no two of them are alike.
    for (std::size_t i = 0; i < entries.size(); ++i)
        entries[i].frequency += static_cast<int32_t>(i);
    // The area's byte count is 100000 * 48 = 4,800,000 here.
    WriteBytes(File("Cable.dlt"), ScanSettingFile({{"Big", {{"All", entries}}}}));
    ScanSettingGroup* big = list.LoadFile(File("Cable.dlt").c_str(), &result);
    EXPECT_EQ(result, ScanSettingLoad::loaded);
    ASSERT_NE(big, nullptr);
    EXPECT_EQ(big->firstProvider->entryCount, 100000);
    list.FreeGroups(big);
}

TEST_F(BrokenStoresTest, DamagedCacheReadsAsNoAreas) {
    const Bytes good = XmlCache({{"A", {{474000, 0, 0, 0, 8, 0, "n/a"}}}, {"B", {}}});
    // Offset 0 holds the number of areas. The first area's 80-byte name follows at 4, which puts
    // its entry count at 84.
    auto with = [&](std::size_t offset, uint32_t value) {
        Bytes bytes = good;
        SetWord(bytes, offset, value);
        return bytes;
    };
    Bytes trailing = good;
    trailing.push_back(1);
    // A cache is taken whole or not at all, unlike the cable file: a single byte missing or left
    // over at the end is enough to reject it. The count of 2 at offset 84 claims one entry more
    // than the first area has.
    const Bytes cases[] = {{},
                           Cut(good, 3),
                           Text("Solvanp scan setting DTT"),
                           with(0, 0xFFFFFFFFu),
                           with(0, 0x7FFFFFFFu),
                           with(84, 0xFFFFFFFFu),
                           with(84, 2),
                           Cut(good, good.size() - 1),
                           trailing};
    for (const Bytes& bytes : cases) {
        WriteBytes(File("xmlfile.dlt"), bytes);
        // Starts at -1 so that the 0 checked below must have been set by the failed read.
        int32_t count = -1;
        // The cases have no labels, so the file's size is printed to tell them apart.
        EXPECT_EQ(XmlCacheFile::Read(File("xmlfile.dlt").c_str(), count), nullptr) << bytes.size();
        EXPECT_EQ(count, 0);
    }
}

TEST_F(BrokenStoresTest, TextStoresTakeLongBinaryAndUnfinishedLines) {
    const std::string longLine(5000, 'L');
    // The length is given because the text holds zero bytes; without it the string would end at
    // the first one, after two characters.
    const std::string binary("\x01\xff\x00\x80\"\x00\"", 7);
    struct Case {
        const char* what;
        std::string text;
        int countries;
    };
    // Lines are counted as countries however little sense they make. The 5000 characters without a
    // line end count as five countries, since the reader takes them in pieces, and with the proper
    // line after them that makes six. The binary line counts as one. A missing END or a last line
    // without a line end loses nothing.
    const Case countryCases[] = {
        {"no END", "COUNTRYLIST\nBEGIN\n1,a,b,c,d,e,One,0,0\n2,a,b,c,d,e,Two,0,0", 2},
        {"long line", "COUNTRYLIST\nBEGIN\n" + longLine + "\n1,a,b,c,d,e,One,0,0\nEND\n", 6},
        {"binary line", "COUNTRYLIST\nBEGIN\n" + binary + "\n1,a,b,c,d,e,One,0,0\nEND\n", 2},
        {"unbalanced quotes", "COUNTRYLIST\nBEGIN\n\"1,a\",b,\"\nEND\n", 1},
        {"table without END", "COUNTRYLIST\nBEGIN\n1,T,b,T,d,T,One,0,0\nEND\nT\nBEGIN\n1,2\n3,4", 1},
    };
    for (const Case& c : countryCases) {
        WriteText(File("QVDB_NEW.txt"), c.text);
        // Built without registry keys, as only the reading of the file matters here.
        CCountryList reader;
        CountryEntry* countries = reader.LoadDatabase(File("QVDB_NEW.txt").c_str());
        EXPECT_EQ(reader.GetCountryCount(), c.countries) << c.what;
        reader.FreeCountries(countries);
        reader.FreeFrequencyTables(reader.GetFrequencyTables());
    }

    // Lines past the 1,024th country are not read; each country names three
    // tables of its own, all looked up in one pass over a long file.
    std::string many = "COUNTRYLIST\nBEGIN\n";
    // Only the broadcast tables, the B names, get a section. The C and D names have none but still
    // count as tables, which gives the 3 * 1024 expected below. The run of 200 blanks before each
    // END brings the file to roughly a quarter of a megabyte.
    std::string tables;
    for (int i = 0; i < 1100; ++i) {
        const std::string n = std::to_string(i);
        many += n + ",C" + n + ",b,B" + n + ",d,D" + n + ",Country " + n + ",0,0\n";
        tables += "B" + n + "\nBEGIN\n474000," + n + "\n" + std::string(200, ' ') + "END\n";
    }
    WriteText(File("QVDB_NEW.txt"), many + "END\n" + tables);
    CCountryList reader;
    CountryEntry* countries = reader.LoadDatabase(File("QVDB_NEW.txt").c_str());
    EXPECT_EQ(reader.GetCountryCount(), CCountryList::kMaxCountries);
    EXPECT_EQ(reader.GetTableCount(), 3 * CCountryList::kMaxCountries);
    // Countries are numbered from 0, so the 1,024th and last one read is number 1023, and its
    // table must have been filled like the first.
    const FrequencyTableEntry* last = reader.GetChannelTable(reader.GetFrequencyTables(), "B1023", 2);
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->channel, 1023);
    reader.FreeCountries(countries);
    reader.FreeFrequencyTables(reader.GetFrequencyTables());

    // Three lines, of which only the last gives a transponder. The first has a quote that never
    // closes, and the second has the marker text but no usable frequency. In the last one the
    // second value lacks its closing quote, so the rate stays 0 instead of 27500.
    WriteText(File("list.xml"), "<transponder frequency=\"" + longLine + "\n" + binary +
                                    "transponder frequency\n<transponder frequency=\"11954\" s=\"27500\n");
    SatTransponderNode* nodes = ImportSatTransponderXmlFile(File("list.xml").c_str());
    ASSERT_NE(nodes, nullptr);
    EXPECT_EQ(nodes->frequency, 11954);
    EXPECT_EQ(nodes->rate, 0);
    EXPECT_EQ(nodes->next, nullptr);
    CSatelliteFile::FreeTransponderNodes(nodes);
}

TEST_F(BrokenStoresTest, MutatedSatelliteDatabasesLoadWholeOrNotAtAll) {
    const Bytes good = SatelliteDatabase(SatelliteSample());
    // A fixed seed, so a run repeats the same mutations and the number in a failure message leads
    // back to the same file.
    std::mt19937 random(20);
    for (int i = 0; i < kMutations; ++i) {
        const Bytes bytes = Mutate(good, random);
        WriteBytes(File("satellite.dlt"), bytes);
        CSatelliteFile database(m_folder.Path());
        const SatelliteGroup* groups = database.LoadTree();
        // A file that gives no tree must also survive an edit. The transponder named is one the
        // good file holds, so a reader that kept half a tree would have something to delete and
        // save.
        if (!groups) {
            database.DeleteTransponder("0192", {10744, 22000, 1, 20});
            ASSERT_EQ(ReadBytes(File("satellite.dlt")), bytes) << "mutation " << i;
            continue;
        }
        // If the tree encodes to as many bytes as the file has, no part of the file was skipped
        // and nothing was read beyond its end. Only sizes are compared, not contents.
        ASSERT_EQ(EncodeSatelliteDatabase(groups, database.GetGroupCount()).size(), bytes.size()) << "mutation " << i;
    }
}

TEST_F(BrokenStoresTest, MutatedCableFilesKeepWhatTheyHoldWhole) {
    const Bytes good = ScanSettingFile(CableSample());
    std::mt19937 random(21);
    CScanSettingList list;
    for (int i = 0; i < kMutations; ++i) {
        const Bytes bytes = Mutate(good, random);
        WriteBytes(File("Cable.dlt"), bytes);
        ScanSettingLoad result{};
        ScanSettingGroup* head = list.LoadFile(File("Cable.dlt").c_str(), &result);
        // Checked before looking at the result, so it holds for files that load, partly load or
        // give nothing.
        ASSERT_EQ(ReadBytes(File("Cable.dlt")), bytes);
        if (head) {
            // What was kept is whole: written again it loads without damage.
            const Bytes saved = EncodeScanSettingFile(head);
            // A file reported as loaded must be accounted for to the last byte. A damaged one must
            // have lost something, so what is left encodes to strictly fewer bytes; equal sizes
            // would mean the damage report was wrong.
            if (result == ScanSettingLoad::loaded)
                ASSERT_EQ(saved.size(), bytes.size()) << "mutation " << i;
            else
                ASSERT_LT(saved.size(), bytes.size()) << "mutation " << i;
            // Goes to a second file, so the mutated one stays as it was.
            WriteBytes(File("saved.dlt"), saved);
            ScanSettingLoad again{};
            ScanSettingGroup* reloaded = list.LoadFile(File("saved.dlt").c_str(), &again);
            ASSERT_EQ(again, ScanSettingLoad::loaded) << "mutation " << i;
            // Loading and encoding again gives the same bytes, so repeated saves don't change a
            // repaired list any further.
            ASSERT_EQ(EncodeScanSettingFile(reloaded), saved) << "mutation " << i;
            list.FreeGroups(reloaded);
        }
        list.FreeGroups(head);
    }
}

TEST_F(BrokenStoresTest, MutatedCachesReadWholeOrNotAtAll) {
    // Both areas have an entry here, so a mutation can also strike the second area's count and
    // contents.
    const Bytes good = XmlCache({{"A", {{474000, 0, 0, 0, 8, 0, "n/a"}}}, {"B", {{1, 2, 3, 4, 5, 6, "x"}}}});
    std::mt19937 random(22);
    CScanSettingList list;
    for (int i = 0; i < kMutations; ++i) {
        const Bytes bytes = Mutate(good, random);
        WriteBytes(File("xmlfile.dlt"), bytes);
        int32_t count = 0;
        ScanSettingProvider* areas = XmlCacheFile::Read(File("xmlfile.dlt").c_str(), count);
        if (areas) {
            // As with the satellite database, equal sizes show that the areas returned cover the
            // whole file.
            ASSERT_EQ(XmlCacheFile::Encode(areas, count).size(), bytes.size()) << "mutation " << i;
        }
        // Null for the files that were rejected.
        list.FreeProviders(areas);
    }
}

TEST_F(BrokenStoresTest, MutatedTextStoresLoadWithinTheirBounds) {
    // A small but complete database: one country whose cable, broadcast and DTV tables all have
    // sections, so mutations reach the country line, the section names and the table lines.
    const std::string database =
        "COUNTRYLIST\nBEGIN\n49,F_UNI_CABLE,AnalogVideo_PAL_B,F_WEU_BROAD,AnalogVideo_PAL_G,F_DTV_7&8M,Germany,1,0\n"
        "END\nF_WEU_BROAD\nBEGIN\n48250,2\n55250,3\nEND\nF_UNI_CABLE\nBEGIN\n474000,21\nEND\n"
        "F_DTV_7&8M\nBEGIN\n177500,5\n474000,21\nEND\n";
    // The first line lies in the satellite range and the second doesn't: 474000 is below
    // 1,000,000, so it counts as MHz and falls outside 1-30 GHz.
    const std::string xml =
        "<list name=\"x\">\n<transponder frequency=\"11954\" s=\"27500\" p=\"1\" f=\"0\" m=\"23\"/>\n"
        "<transponder frequency=\"474000\" s=\"6900\" p=\"0\" f=\"0\" m=\"5\"/>\n";
    std::mt19937 random(23);
    // Needed only to free what the two list importers return.
    CScanSettingList list;
    for (int i = 0; i < kMutations; ++i) {
        WriteBytes(File("QVDB_NEW.txt"), Mutate(Text(database), random));
        CCountryList reader;
        CountryEntry* countries = reader.LoadDatabase(File("QVDB_NEW.txt").c_str());
        int32_t listed = 0;
        // Counted along the links, so the reader's own number is checked against the list it
        // really built.
        for (const CountryEntry* c = countries; c; c = c->next)
            ++listed;
        ASSERT_EQ(listed, reader.GetCountryCount());
        for (const FrequencyTable* t = reader.GetFrequencyTables(); t; t = t->next) {
            int32_t entries = 0;
            // Broken lines can yield a channel of 0, and such entries must not get into a table.
            for (const FrequencyTableEntry* e = t->firstEntry; e; e = e->next, ++entries)
                ASSERT_NE(e->channel, 0);
            // The stored entry count has to follow the links too.
            ASSERT_EQ(entries, t->entryCount);
        }
        reader.FreeCountries(countries);
        reader.FreeFrequencyTables(reader.GetFrequencyTables());

        // Draws from the same generator as the database above, so adding or removing a mutation
        // changes all the later ones in both files.
        WriteBytes(File("list.xml"), Mutate(Text(xml), random));
        // Nothing is asserted about these two lists; the importers have to return on any input,
        // with a list that can be freed, or null.
        list.FreeProviders(ImportTransponderXmlFile(File("list.xml").c_str()));
        list.FreeProviders(ImportTerrTransponderXmlFile(File("list.xml").c_str()));
        // The loop header has no step: each node is freed in the body, so its link is read before
        // the delete. The limits apply to the frequency after any kHz value has been turned into
        // MHz.
        for (SatTransponderNode* node = ImportSatTransponderXmlFile(File("list.xml").c_str()); node;) {
            ASSERT_GE(node->frequency, 1000);
            ASSERT_LE(node->frequency, 30000);
            SatTransponderNode* next = node->next;
            delete node;
            node = next;
        }
    }
}
