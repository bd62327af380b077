// Page 100 of the simulated broadcast as the page model shows it (through
// the stand-ins' page-file writer) against ffmpeg's libzvbi decode of the
// same stream: row for row the same text. Skipped without ffmpeg.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "sim/broadcast/BroadcastParser.h"
#include "sim/broadcast/TransportStreamGenerator.h"
#include "sim/teletext/PageFileWriter.h"
#include "sim/teletext/TeletextPageCollector.h"
#include "teletext/TeletextPage.h"
#include "testsupport/TempFolder.h"

namespace {

// Strips spaces only, at both ends. In "  AB C " the first other character is at 2 and the last at
// 5, which gives 4 characters, "AB C". A blank text returns early, since substr would throw on
// npos.
std::string Trimmed(const std::string& text) {
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos)
        return "";
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

TEST(PeerDecodeTest, PageHundredReadsAsLibzvbiDecodesIt) {
    if (std::system("ffmpeg -hide_banner -decoders 2>/dev/null | grep -q libzvbi_teletextdec") != 0)
        GTEST_SKIP() << "ffmpeg with libzvbi is not installed";
    lumarq::test::TempFolder folder;

    const sim::ParseResult parsed = sim::LoadBroadcastFile(SIM_DEFAULT_BROADCAST_PATH);
    ASSERT_TRUE(parsed.Ok());
    const sim::Mux& mux = parsed.broadcast.muxes.front();
    const sim::Service& service = mux.services.front();
    ASSERT_NE(0, service.teletext.pid);
    sim::GeneratorOptions options;
    // A fixed time instead of the clock keeps the input independent of when the test runs.
    options.startUtc = 1262304000;
    options.guideBaseUtc = options.startUtc;
    sim::TransportStreamGenerator generator(parsed.broadcast, mux, options);
    // Bits per second divided by the bits of a 188-byte packet: 1504000 would give 1000 packets. A
    // fraction is dropped, so the stream holds whole packets.
    const size_t packets = static_cast<size_t>(generator.BitRate() / (188 * 8));  // one second
    std::vector<uint8_t> stream(packets * sim::kTsPacketSize);
    generator.NextPackets(stream.data(), packets);
    const std::string tsPath = folder.File("mux.ts");
    // The temporary stream closes at the end of this statement, so the file is complete before
    // ffmpeg opens it.
    std::ofstream(tsPath, std::ios::binary).write(reinterpret_cast<const char*>(stream.data()),
                                                  static_cast<std::streamsize>(stream.size()));

    sim::CPageFileWriter writer(folder.Path());
    sim::CTeletextPageCollector collector(service.teletext.pid,
                                          [&](const sim::CompletedPage& page) { writer.Write(page); });
    // The collector gets the very bytes that ffmpeg reads, and hands each completed page to the
    // writer, which puts it into the folder.
    for (size_t at = 0; at < stream.size(); at += sim::kTsPacketSize) {
        collector.AddPacket(stream.data() + at);
    }
    teletext::CTeletextPage page(nullptr);
    ASSERT_EQ(1, page.LoadPageFile(folder.File("100_00.dat").c_str()));
    std::vector<std::string> ours;
    for (int row = 1; row < 24; ++row) {
        // Row r starts at byte 40 * r. Row 0 is left out because ffmpeg drops the top line by
        // default. Glyph codes are taken as characters unchanged, which suits ASCII text.
        const std::string text = Trimmed(std::string(reinterpret_cast<const char*>(page.Glyphs()) + 40 * row, 40));
        if (!text.empty())
            ours.push_back(text);
    }

    const std::string textPath = folder.File("page100.txt");
    // One subtitle frame means one cue, so skipping the first two lines below removes the whole
    // cue heading.
    const std::string command = "ffmpeg -nostdin -v error -txt_page 100 -txt_format text -i '" + tsPath +
                                "' -map 0:s:0 -frames:s 1 -f srt '" + textPath + "' 2>&1";
    ASSERT_EQ(0, std::system(command.c_str()));
    std::ifstream in(textPath);
    std::vector<std::string> theirs;
    std::string line;
    int lineNumber = 0;
    while (std::getline(in, line)) {
        // An SRT cue: its number, its times, then its text up to an empty line.
        if (++lineNumber <= 2)
            continue;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        line = Trimmed(line);
        // Blank rows are dropped on both sides, so the comparison covers the texts and their order
        // but not their row numbers.
        if (!line.empty())
            theirs.push_back(line);
    }
    // Without this, two empty lists would count as agreement.
    ASSERT_FALSE(ours.empty());
    EXPECT_EQ(theirs, ours);
}

}  // namespace
