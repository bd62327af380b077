/*
 * Imports small XML lists through the cable, terrestrial and satellite readers and checks the
 * resulting nodes, then takes the binary cache through a read and a write. Each list goes to a
 * temporary file first; the importer turns it into a linked chain, which the test walks or
 * flattens. The chains belong to the test, which gives provider areas back through FreeProviders
 * and satellite nodes through FreeTransponderNodes.
 */
#include "scan/stores/TransponderXml.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scan/stores/tests/StoreFixtures.h"

using namespace storetest;

namespace {

struct Row {
    int32_t frequency, symbolRate, modulation;
};

// Flattens an area's chain for comparison and checks on the way what these imports leave constant:
// provider "n/a", bandwidth 0 and an entryCount equal to the chain's length.
std::vector<Row> Rows(const ScanSettingProvider* area) {
    std::vector<Row> rows;
    for (const ScanSettingEntry* e = area->firstEntry; e; e = e->next) {
        rows.push_back({e->frequency, e->symbolRate, e->modulation});
        EXPECT_STREQ(e->provider, "n/a");
        EXPECT_EQ(e->bandwidth, 0);
    }
    EXPECT_EQ(static_cast<int32_t>(rows.size()), area->entryCount);
    return rows;
}

// Has to sit in Row's own namespace, where std::vector's comparison finds it by argument-dependent
// lookup.
bool operator==(const Row& a, const Row& b) {
    return a.frequency == b.frequency && a.symbolRate == b.symbolRate && a.modulation == b.modulation;
}

class TransponderXmlTest : public ::testing::Test {
protected:
    std::string Write(const std::string& text) {
        WriteText(m_folder.File("list.xml"), text);
        return m_folder.File("list.xml");
    }
    lumarq::test::TempFolder m_folder;
    CScanSettingList m_list;
};

}  // namespace

TEST_F(TransponderXmlTest, CableLinesGiveQamSizesFromTheFourthValue) {
    const std::string path = Write(
        "<?xml version=\"1.0\"?>\n"
        "<transponder frequency=\"113000\" symbolrate=\"6900\" fec=\"0\" modulation=\"5\"/>\n"
        "<list name=\"Kabel \"Test\" ignored\">\n"
        "<transponder frequency=\"121000\" symbolrate=\"6900\" fec=\"0\" modulation=\"4\"/>\n"
        "<transponder frequency=\"129000\" symbolrate=\"6875\" fec=\"0\" modulation=\"3\"/>\n"
        "<transponder frequency=\"137000\" symbolrate=\"6875\" fec=\"0\" modulation=\"qam\"/>\n"
        "<transponder frequency=\"145000\" symbolrate=\"6875\"/>\n"
        "<name name=\"second name\"/>\n"
        "<x id=\"9\" transponder frequency=\"153000\" symbolrate=\"1\" fec=\"1\" modulation=\"5\"/>\n");
    ScanSettingProvider* area = ImportTransponderXmlFile(path.c_str());
    ASSERT_NE(area, nullptr);
    // The name ends at the first quote inside it, and the later name line doesn't replace it.
    EXPECT_STREQ(area->name, "Kabel ");
    // Values count by position, not by attribute name. The fourth gives the modulation: 5 is 256,
    // 4 is 128, and 3, text or a missing value is 64. In the last line id="9" shifts everything by
    // one, so 9 becomes the frequency, 153000 the symbol rate and fec="1" the fourth value, hence
    // 64.
    EXPECT_EQ(Rows(area), (std::vector<Row>{{113000, 6900, 256},
                                            {121000, 6900, 128},
                                            {129000, 6875, 64},
                                            {137000, 6875, 64},
                                            {145000, 6875, 64},
                                            {9, 153000, 64}}));
    m_list.FreeProviders(area);
}

TEST_F(TransponderXmlTest, TerrestrialLinesTakeFrequencyAndSecondValue) {
    const std::string path = Write(
        "<n name=\"" + std::string(100, 'N') + "\">\n"
        "<transponder frequency=\"474000\" bandwidth=\"8\"/>\n"
        "<transponder frequency=\"482000\" bandwidth=\"8/>\n");  // quote left open
    ScanSettingProvider* area = ImportTerrTransponderXmlFile(path.c_str());
    ASSERT_NE(area, nullptr);
    EXPECT_EQ(std::string(area->name), std::string(79, 'N'));
    // The second value lands in symbolRate; bandwidth stays 0, as Rows checks. A value without its
    // closing quote reads as 0, but the line keeps its entry.
    EXPECT_EQ(Rows(area), (std::vector<Row>{{474000, 8, 0}, {482000, 0, 0}}));
    m_list.FreeProviders(area);

    // A file without transponders gives an empty area that must still be freed; a missing file
    // gives null.
    ScanSettingProvider* empty = ImportTerrTransponderXmlFile(Write("<list/>\n").c_str());
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->entryCount, 0);
    m_list.FreeProviders(empty);
    EXPECT_EQ(ImportTerrTransponderXmlFile(m_folder.File("missing.xml").c_str()), nullptr);
}

TEST_F(TransponderXmlTest, SatelliteLinesTakeMegahertzOrKilohertzInTheBand) {
    const std::string path = Write(
        "<transponder frequency=\"11954\" symbol_rate=\"27500\" polarization=\"1\" fec=\"0\" system=\"23\"/>\n"
        "<transponder frequency=\"10744250\" symbol_rate=\"22000\" polarization=\"0\" fec=\"0\" system=\"20\"/>\n"
        "<transponder frequency=\"950\" symbol_rate=\"1\"/>\n"
        "<transponder frequency=\"30001\" symbol_rate=\"1\"/>\n"
        "<transponder frequency=\"-11954\" symbol_rate=\"1\"/>\n"
        "<transponder frequency=\"" + std::string(2000, '9') + "\"/>\n"
        "<transponder frequency=\"12188\" symbol_rate=\"27500\" polarization=\"\n");
    // Seven lines leave three nodes. 11954 is taken as megahertz, 10744250 is divided by 1000 to
    // 10744, and 950, 30001, the negative and the 2000-digit number are dropped without ending the
    // import. The last line's open quote costs it just the polarisation, which reads as 0.
    SatTransponderNode* nodes = ImportSatTransponderXmlFile(path.c_str());
    ASSERT_NE(nodes, nullptr);
    ASSERT_NE(nodes->next, nullptr);
    ASSERT_NE(nodes->next->next, nullptr);
    EXPECT_EQ(nodes->next->next->next, nullptr);
    EXPECT_EQ(nodes->frequency, 11954);
    EXPECT_EQ(nodes->rate, 27500);
    EXPECT_EQ(nodes->polarisation, 1);
    EXPECT_EQ(nodes->satModulation, 23);
    EXPECT_EQ(nodes->next->frequency, 10744);
    EXPECT_EQ(nodes->next->satModulation, 20);
    EXPECT_EQ(nodes->next->next->frequency, 12188);
    EXPECT_EQ(nodes->next->next->polarisation, 0);
    CSatelliteFile::FreeTransponderNodes(nodes);
    // Unlike the terrestrial import, a list without transponders gives null here.
    EXPECT_EQ(ImportSatTransponderXmlFile(Write("<list name=\"x\"/>\n").c_str()), nullptr);
}

TEST_F(TransponderXmlTest, CacheRoundTripsByteForByte) {
    const std::vector<CacheAreaFixture> areas = {
        {"Berlin", {{474000, 0, 0, 0, 8, 0, "n/a"}}},
        {"Hamburg", {{482000, 8, 8000, 1, 0, 0, "n/a"}, {490000, 0, 0, 0, 0, 0, "n/a"}, {498000, 0, 0, 2, 7, 64, "x"}}},
    };
    const std::string path = m_folder.File("xmlfile.dlt");
    // Reading must ignore this nonzero link word. Writing puts 0 there, so the result is compared
    // with the fixture's default form, not with the bytes first written.
    WriteBytes(path, XmlCache(areas, 0x12345678));
    int32_t count = 0;
    ScanSettingProvider* read = XmlCacheFile::Read(path.c_str(), count);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(read->next->entryCount, 3);
    EXPECT_EQ(read->next->firstEntry->step, 8000);
    ASSERT_TRUE(XmlCacheFile::Write(path.c_str(), read, count));
    const Bytes written = ReadBytes(path);
    EXPECT_EQ(written.size(), 604u);
    EXPECT_EQ(written, XmlCache(areas));
    m_list.FreeProviders(read);

    // A null list is refused and the existing cache keeps its bytes.
    EXPECT_FALSE(XmlCacheFile::Write(path.c_str(), nullptr, 0));
    EXPECT_EQ(ReadBytes(path), XmlCache(areas));
}
