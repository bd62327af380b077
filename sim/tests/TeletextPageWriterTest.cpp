// The stand-ins' teletext decoder fed with the generator's stream: page
// files of pages 100, 101 (three sub-pages) and 150 in the page layout.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "lumarq/TeletextPageFile.h"
#include "sim/broadcast/BroadcastParser.h"
#include "sim/broadcast/Teletext.h"
#include "sim/broadcast/TransportStreamGenerator.h"
#include "sim/teletext/PageFileWriter.h"
#include "sim/teletext/TeletextPageCollector.h"
#include "testsupport/TempFolder.h"

namespace {

const char* const kDescription =
    "network id=0x301 name=\"Test Net\"\n"
    "mux family=terrestrial frequency=506000 bandwidth=8 modulation=qam64 network=0x301 tsid=3001\n"
    "service id=11 name=\"Full\" provider=\"Prov\" pmt=0x100 video=0x101 audio=0x102 teletext=0x104\n"
    "event start=-0:10 duration=0:40 title=\"Running\" text=\"Now on\"\n";

// Must stay equal to the teletext PID in kDescription; otherwise the collector would be listening
// to a PID that the stream does not carry.
constexpr uint16_t kTeletextPid = 0x104;

// Builds a new generator on each call, so the stream begins at its start time again. Guide base
// and start are the same moment, which makes the event's negative start offset lie before the
// first packet.
std::vector<uint8_t> Stream(uint64_t milliseconds) {
    const sim::ParseResult parsed = sim::ParseBroadcast(kDescription);
    EXPECT_TRUE(parsed.Ok());
    sim::GeneratorOptions options;
    options.startUtc = 1100000000;
    options.guideBaseUtc = options.startUtc;
    sim::TransportStreamGenerator generator(parsed.broadcast, parsed.broadcast.muxes.front(), options);
    // Bits for the time span divided by the 1504 bits of a packet, rounded down to whole packets.
    // At 15040000 bit/s, 1000 ms would give 10000 packets.
    const std::size_t packets = static_cast<std::size_t>(generator.BitRate() * milliseconds / 1000 / (188 * 8));
    std::vector<uint8_t> stream(packets * sim::kTsPacketSize);
    generator.NextPackets(stream.data(), packets);
    return stream;
}

std::vector<uint8_t> ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Rows of 40 bytes follow the file header without gaps, so row 11 starts 440 bytes after it. Bit 7
// is the parity and is masked off to leave the character code.
std::string RowText(const std::vector<uint8_t>& file, int row) {
    std::string text;
    for (int column = 0; column < 40; ++column) {
        text += static_cast<char>(file[lumarq::ttx::kHeaderSize + row * 40 + column] & 0x7F);
    }
    return text;
}

// The second flipped bit is three places on, modulo 8, so it is never the first one again: bit 5
// goes with bit 0. Two errors must give -1 and not a wrong nibble.
TEST(TeletextPageWriterTest, HammingCorrectsOneBitAndRefusesTwo) {
    for (int nibble = 0; nibble < 16; ++nibble) {
        const uint8_t code = sim::Hamming84(static_cast<uint8_t>(nibble));
        EXPECT_EQ(nibble, sim::DecodeHamming84(code));
        for (int bit = 0; bit < 8; ++bit) {
            EXPECT_EQ(nibble, sim::DecodeHamming84(static_cast<uint8_t>(code ^ (1 << bit))));
            EXPECT_EQ(-1, sim::DecodeHamming84(static_cast<uint8_t>(code ^ (1 << bit) ^ (1 << ((bit + 3) % 8)))));
        }
    }
}

TEST(TeletextPageWriterTest, WritesThePagesOfTheServiceWhole) {
    lumarq::test::TempFolder folder;
    // The callback holds the writer by reference, so the writer is declared before the collector
    // and outlives it.
    sim::CPageFileWriter writer(folder.Path());
    sim::CTeletextPageCollector collector(kTeletextPid, [&](const sim::CompletedPage& page) {
        EXPECT_TRUE(writer.Write(page));
    });
    // The span must be long enough for all five files to be completed, including the three
    // sub-pages of 101.
    const std::vector<uint8_t> stream = Stream(1000);
    for (std::size_t at = 0; at < stream.size(); at += sim::kTsPacketSize) {
        collector.AddPacket(stream.data() + at);
    }
    EXPECT_EQ(0u, collector.Counts().continuityErrors);
    EXPECT_EQ(0u, collector.Counts().badPes);
    EXPECT_EQ(0u, collector.Counts().hammingErrors);

    std::vector<std::string> names = folder.FileNames();
    // Sorted because the folder may list its files in any order. A page without sub-pages gets the
    // number 00, while those of page 101 count from 01.
    std::sort(names.begin(), names.end());
    EXPECT_EQ((std::vector<std::string>{"100_00.dat", "101_01.dat", "101_02.dat", "101_03.dat", "150_00.dat"}),
              names);  // and no temporary file left

    const std::vector<uint8_t> page100 = ReadAll(folder.File("100_00.dat"));
    ASSERT_EQ(lumarq::ttx::kPageFileSize, page100.size());
    EXPECT_EQ(1, page100[lumarq::ttx::kHeaderMagazine]);
    EXPECT_EQ(0x00, page100[lumarq::ttx::kHeaderPageDigits]);
    EXPECT_EQ(0, page100[lumarq::ttx::kHeaderNationalOption]);
    // Position 0 demands that the row begins with the text, not merely contains it.
    EXPECT_EQ(0u, RowText(page100, 1).find("Full"));
    // The first eight columns of the header row are blank, since in the transmission those bytes
    // carry the page address and control bits instead of text.
    EXPECT_EQ(0u, RowText(page100, 0).find("        P100 Full"));

    const std::vector<uint8_t> page150 = ReadAll(folder.File("150_00.dat"));
    ASSERT_EQ(lumarq::ttx::kPageFileSize, page150.size());
    EXPECT_EQ(150, lumarq::ttx::PageNumberFromHeader(page150[lumarq::ttx::kHeaderMagazine],
                                                     page150[lumarq::ttx::kHeaderPageDigits]));
    EXPECT_EQ(1, page150[lumarq::ttx::kHeaderNationalOption]);
    EXPECT_NE(std::string::npos, RowText(page150, 11).find("see 101"));
    // The attribute takes up a column of its own, the first of row 1.
    EXPECT_EQ(0x0D, page150[lumarq::ttx::kHeaderSize + 40] & 0x7F);  // double height leads row 1
    // Starts behind the file header, whose fields are plain numbers without parity. A text byte
    // has bit 7 set when its seven bits hold an even number of ones: 'A', 0x41, is stored as 0xC1.
    for (std::size_t i = lumarq::ttx::kHeaderSize; i < page150.size(); ++i) {
        int ones = 0;
        for (int bit = 0; bit < 8; ++bit) {
            ones += (page150[i] >> bit) & 1;
        }
        ASSERT_EQ(1, ones % 2) << i;  // every byte keeps its odd parity
    }
    EXPECT_EQ(2, ReadAll(folder.File("101_02.dat"))[lumarq::ttx::kHeaderSubPage]);
    EXPECT_NE(std::string::npos, RowText(ReadAll(folder.File("101_02.dat")), 1).find("2/3"));

    // The same pages again are not written again.
    const uint64_t written = writer.FilesWritten();
    sim::CompletedPage again;
    again.page = 150;
    std::copy(page150.begin(), page150.end(), again.bytes.begin());
    EXPECT_TRUE(writer.Write(again));
    EXPECT_EQ(written, writer.FilesWritten());
}

TEST(TeletextPageWriterTest, LostPacketsAndOtherPidsAreCounted) {
    lumarq::test::TempFolder folder;
    int pages = 0;
    // This callback only counts, so the folder is still empty when the refusals are checked below.
    sim::CTeletextPageCollector collector(kTeletextPid, [&](const sim::CompletedPage&) { ++pages; });
    const std::vector<uint8_t> stream = Stream(400);
    int teletextPackets = 0;
    for (std::size_t at = 0; at < stream.size(); at += sim::kTsPacketSize) {
        const uint8_t* packet = stream.data() + at;
        // The PID has 13 bits, the low five of byte 1 and all of byte 2: 0x01 and 0x04 make 0x104.
        const bool ours = ((packet[1] & 0x1F) << 8 | packet[2]) == kTeletextPid;
        // The counter goes up only for teletext packets, because && skips the right side for the
        // others. Leaving out the third makes the continuity counter jump once, and packets of
        // other PIDs must not add to that error count.
        if (ours && ++teletextPackets == 3)
            continue;  // one packet lost
        collector.AddPacket(packet);
    }
    EXPECT_EQ(1u, collector.Counts().continuityErrors);
    EXPECT_GT(pages, 0);

    // A page number past the page files' range and a bad sub-page are refused.
    sim::CPageFileWriter writer(folder.Path());
    sim::CompletedPage page;
    page.page = 950;
    EXPECT_FALSE(writer.Write(page));
    // A valid page number again, so that the sub-page alone is the reason for the refusal.
    page.page = 100;
    page.subPage = 100;
    EXPECT_FALSE(writer.Write(page));
    EXPECT_TRUE(folder.FileNames().empty());
    // A folder that does not exist: the failure is reported.
    sim::CPageFileWriter nowhere(folder.File("missing"));
    // Now the page itself is acceptable and only the folder can make the write fail.
    page.subPage = 0;
    EXPECT_FALSE(nowhere.Write(page));
    EXPECT_EQ(1u, nowhere.WriteFailures());
}

}  // namespace
