// Reading a transport stream: packets, sections and PES packets of the
// generator's stream, what the reader counts when the stream is damaged, and
// the tables it parses.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>

#include "sim/sourcefilters/PsiTables.h"
#include "sim/sourcefilters/TsDemux.h"
#include "sim/sourcefilters/tests/CoreTestSupport.h"

namespace {

using coretest::Bytes;
using coretest::kStartUtc;
constexpr std::size_t kPacket = sim::kTransportPacketSize;

// Entry n of pes and entry n of pesPayloads come from the same packet. The payload bytes are
// copied because a PesPacket only points at them and the demultiplexer is gone once Read returns;
// use the copies, not the pointers.
struct Collected {
    std::map<uint16_t, std::vector<Bytes>> sections;
    std::vector<sim::PesPacket> pes;
    std::vector<Bytes> pesPayloads;
};

// Reads the stream in pieces of `chunk` bytes, watching PAT, SDT and the
// PMT of service 201 for sections and its video PID for PES packets.
Collected Read(const Bytes& stream, std::size_t chunk, sim::TsReadCounters* counters = nullptr) {
    Collected collected;
    sim::TsDemux demux;
    demux.SetSectionHandler([&](uint16_t pid, const uint8_t* section, std::size_t size) {
        collected.sections[pid].emplace_back(section, section + size);
    });
    demux.SetPesHandler([&](uint16_t, const sim::PesPacket& pes) {
        collected.pes.push_back(pes);
        collected.pesPayloads.emplace_back(pes.payload, pes.payload + pes.payloadSize);
    });
    for (uint16_t pid : {0x0000, 0x0011, 0x0100})
        demux.WatchSections(pid);
    demux.WatchPes(0x0101);
    // The chunk must not be 0, or the loop would not advance. The last piece is whatever remains.
    for (std::size_t at = 0; at < stream.size(); at += chunk)
        demux.Feed(stream.data() + at, std::min(chunk, stream.size() - at));
    if (counters)
        *counters = demux.Counters();
    return collected;
}

const Bytes& TerrestrialSecond() {
    // Made once and shared by the tests here; a test that damages the stream works on a copy.
    static const Bytes stream = coretest::Generate(coretest::MuxOf(sim::DeliveryFamily::Terrestrial), 1200);
    return stream;
}

TEST(TsDemux, ReadsTheGeneratorsStreamWithoutFaultWhateverTheCuts) {
    sim::TsReadCounters counters;
    const Collected whole = Read(TerrestrialSecond(), TerrestrialSecond().size(), &counters);
    EXPECT_EQ(TerrestrialSecond().size() / kPacket, counters.packets);
    // The counters are unsigned, so a sum of zero means that each of them is zero.
    EXPECT_EQ(0u, counters.syncLosses + counters.skippedBytes + counters.discontinuities + counters.badCrc +
                      counters.truncatedSections + counters.truncatedPes + counters.transportErrors);
    // These lower bounds make sure that the comparisons below do not pass on empty results.
    EXPECT_GE(whole.sections.at(0x0000).size(), 10u);
    EXPECT_GE(whole.sections.at(0x0011).size(), 1u);
    EXPECT_GE(whole.sections.at(0x0100).size(), 10u);
    ASSERT_GE(whole.pes.size(), 25u);
    for (const sim::PesPacket& pes : whole.pes) {
        // 0xE0 is the first of the stream ids for video.
        EXPECT_EQ(0xE0, pes.streamId);
        EXPECT_TRUE(pes.hasPts);
    }

    // One byte at a time cuts at every possible place. 187 is one less than a packet, so the cut
    // wanders through the packets, and 1000 holds five packets and 60 bytes of a sixth.
    for (std::size_t chunk : {1u, 187u, 1000u}) {
        const Collected cut = Read(TerrestrialSecond(), chunk);
        EXPECT_EQ(whole.sections, cut.sections) << chunk;
        EXPECT_EQ(whole.pesPayloads, cut.pesPayloads) << chunk;
    }
}

// The first packet of a PID at or after `from`.
std::size_t PacketOfPid(const Bytes& stream, uint16_t pid, std::size_t from) {
    // Goes forward in whole packets, so the starting offset must lie on a packet boundary. Where
    // the PID does not occur the result is the stream's size, which is not a valid index.
    for (std::size_t at = from; at + kPacket <= stream.size(); at += kPacket) {
        if (sim::PidOfPacket(&stream[at]) == pid)
            return at;
    }
    return stream.size();
}

// One way to spoil the stream: apply changes a copy of it, and counter picks the one count that
// must then equal expected.
struct Damage {
    const char* what;
    std::function<void(Bytes&)> apply;
    std::function<uint64_t(const sim::TsReadCounters&)> counter;
    uint64_t expected;
};

TEST(TsDemux, CountsWhatIsWrongAndReadsOnAfterIt) {
    // The junk goes in at a packet boundary and holds 0x47 twice, so a reader that trusts a lone
    // sync byte would lock on in the wrong place. The changed PAT byte lies inside the section,
    // behind the packet header and the pointer field, so the checksum no longer fits. The error
    // bit is the top bit of the packet's second byte.
    const std::vector<Damage> damages = {
        {"junk between packets",
         [](Bytes& s) { s.insert(s.begin() + 100 * kPacket, {0x47, 0x00, 0x47, 0x12, 0x34}); },
         [](const sim::TsReadCounters& c) { return c.syncLosses; }, 1},
        {"a video packet lost",
         [](Bytes& s) {
             // The inner call finds the first video packet and the outer one the next. The first
             // has to stay, as a gap in the continuity counter shows only against an earlier
             // packet.
             const std::size_t at = PacketOfPid(s, 0x0101, PacketOfPid(s, 0x0101, 0) + kPacket);
             s.erase(s.begin() + at, s.begin() + at + kPacket);
         },
         [](const sim::TsReadCounters& c) { return c.discontinuities; }, 1},
        {"a PAT byte changed",
         [](Bytes& s) { s[PacketOfPid(s, 0x0000, 0) + 10] ^= 0x01; },
         [](const sim::TsReadCounters& c) { return c.badCrc; }, 1},
        {"the transport error bit",
         [](Bytes& s) { s[PacketOfPid(s, 0x0011, 0) + 1] |= 0x80; },
         [](const sim::TsReadCounters& c) { return c.transportErrors; }, 1},
    };
    sim::TsReadCounters clean;
    // Read in the same pieces as the damaged copies, so that the damage is the only difference
    // between the results.
    const Collected intact = Read(TerrestrialSecond(), 4096, &clean);
    for (const Damage& damage : damages) {
        Bytes stream = TerrestrialSecond();
        damage.apply(stream);
        sim::TsReadCounters counters;
        const Collected read = Read(stream, 4096, &counters);
        EXPECT_EQ(damage.expected, damage.counter(counters)) << damage.what;
        // At most the one damaged section or PES packet is missing.
        EXPECT_GE(read.sections.at(0x0000).size() + 1, intact.sections.at(0x0000).size()) << damage.what;
        // The one is added to the left side because a subtraction on the unsigned sizes could wrap
        // around.
        EXPECT_GE(read.pes.size() + 1, intact.pes.size()) << damage.what;
    }
}

TEST(TsDemux, AHandlerMayChangeTheWatchOfItsOwnPid) {
    sim::TsDemux demux;
    int patSections = 0;
    // The handler drops the PID whose section it is being given and takes up another, so the
    // demultiplexer has to stand a change to its watch list in the middle of a delivery.
    demux.SetSectionHandler([&](uint16_t pid, const uint8_t*, std::size_t) {
        ++patSections;
        demux.Unwatch(pid);
        demux.WatchPes(0x0101);
    });
    int pes = 0;
    demux.SetPesHandler([&](uint16_t, const sim::PesPacket&) { ++pes; });
    demux.WatchSections(0x0000);
    // The whole stream goes in with one call, so the changes must take effect within it, not at
    // the next call.
    demux.Feed(TerrestrialSecond().data(), TerrestrialSecond().size());
    // The stream holds at least ten PAT sections, as the first test shows; a count of one means
    // that the removal worked at once.
    EXPECT_EQ(1, patSections);
    EXPECT_GT(pes, 10);
}

// The sections of a PID in the test stream, each parsed with `parse`.
template <typename Table, typename Parse>
std::vector<Table> TablesOf(uint16_t pid, Parse parse) {
    std::vector<Table> tables;
    sim::TsDemux demux;
    demux.SetSectionHandler([&](uint16_t, const uint8_t* section, std::size_t size) {
        // A new table for each section, so nothing is left over from the one before. Sections the
        // parser refuses are dropped without a word, which is why callers check for an empty
        // result first.
        Table table;
        if (parse(section, size, table))
            tables.push_back(table);
    });
    demux.WatchSections(pid);
    demux.Feed(TerrestrialSecond().data(), TerrestrialSecond().size());
    return tables;
}

TEST(PsiTables, ReadThePatPmtSdtAndEitOfTheDescription) {
    const auto pats = TablesOf<sim::Pat>(0x0000, sim::ParsePat);
    ASSERT_FALSE(pats.empty());
    EXPECT_EQ(21, pats[0].transportStreamId);
    // Keyed by program number, so the checks do not depend on the order of the programs in the
    // PAT.
    std::map<uint16_t, uint16_t> programs;
    for (const sim::PatProgram& program : pats[0].programs)
        programs[program.programNumber] = program.pid;
    EXPECT_EQ(0x100, programs.at(201));
    EXPECT_EQ(0x110, programs.at(202));
    EXPECT_EQ(0x120, programs.at(203));

    const auto pmts = TablesOf<sim::Pmt>(0x0100, sim::ParsePmt);
    ASSERT_FALSE(pmts.empty());
    const sim::Pmt& pmt = pmts[0];
    EXPECT_EQ(201, pmt.programNumber);
    EXPECT_EQ(0x101, pmt.pcrPid);
    EXPECT_FALSE(pmt.conditionalAccess);
    ASSERT_TRUE(pmt.Video());
    EXPECT_EQ(0x101, pmt.Video()->pid);
    const auto audio = pmt.MpegAudio();
    ASSERT_EQ(2u, audio.size());
    EXPECT_EQ("eng", audio[0]->language);
    EXPECT_EQ(0x103, audio[1]->pid);
    EXPECT_EQ("deu", audio[1]->language);
    // The streams keep the order of the PMT: video, two audio streams, teletext at 3 and subtitles
    // at 4.
    const sim::PmtStream& teletext = pmt.streams[3];
    ASSERT_EQ(1u, teletext.teletext.size());
    EXPECT_EQ(1, teletext.teletext[0].type);
    EXPECT_EQ(1, teletext.teletext[0].magazine);
    const sim::PmtStream& subtitles = pmt.streams[4];
    ASSERT_EQ(1u, subtitles.subtitles.size());
    EXPECT_EQ("fra", subtitles.subtitles[0].language);
    // Type 0x10 is a DVB subtitle for normal viewing with no particular aspect ratio.
    EXPECT_EQ(0x10, subtitles.subtitles[0].type);
    EXPECT_EQ(1, subtitles.subtitles[0].compositionPage);
    EXPECT_EQ(1, subtitles.subtitles[0].ancillaryPage);
    const auto scrambled = TablesOf<sim::Pmt>(0x0110, sim::ParsePmt);
    ASSERT_FALSE(scrambled.empty());
    EXPECT_TRUE(scrambled[0].conditionalAccess);

    const auto sdts = TablesOf<sim::SdtSection>(0x0011, sim::ParseSdt);
    ASSERT_FALSE(sdts.empty());
    ASSERT_EQ(3u, sdts[0].services.size());
    EXPECT_EQ("Terra One", sdts[0].services[0].name);
    EXPECT_EQ("Test Terra", sdts[0].services[0].provider);
    EXPECT_FALSE(sdts[0].services[0].scrambled);
    EXPECT_TRUE(sdts[0].services[1].scrambled);

    // Sections repeat in the stream; keying by title folds the repeats together, so the size is
    // the number of different events.
    std::map<std::string, sim::EitEvent> events;
    for (const sim::EitSection& eit : TablesOf<sim::EitSection>(0x0012, sim::ParseEit)) {
        // In an EIT section the table extension is the service id, and one PID carries the
        // sections of several services.
        if (eit.header.extension == 201) {
            for (const sim::EitEvent& event : eit.events)
                events[event.title] = event;
        }
    }
    ASSERT_EQ(2u, events.size());
    // The events start half an hour, 1800 seconds, before and after the stream's start; they last
    // an hour and 45 minutes, 3600 and 2700 seconds.
    EXPECT_EQ(kStartUtc - 1800, events.at("Now On One").startUtc);
    EXPECT_EQ(3600u, events.at("Now On One").durationSeconds);
    EXPECT_EQ("The running event.", events.at("Now On One").text);
    EXPECT_EQ(kStartUtc + 1800, events.at("Next On One").startUtc);
    EXPECT_EQ(2700u, events.at("Next On One").durationSeconds);
}

TEST(PsiTables, TextsDropTheirTableSelectorAndControlCodes) {
    const uint8_t plain[] = {'N', 'e', 'w', 's'};
    const uint8_t selected[] = {0x05, 'N', 'e', 'w', 's', 0x8A, '!'};
    const uint8_t wide[] = {0x10, 0x00, 0x01, 'A', 'B'};
    EXPECT_EQ("News", sim::DecodeDvbText(plain, sizeof(plain)));
    // A first byte below 0x20 names the character table and is no text. 0x8A is the line break
    // among the control codes and goes without leaving a space.
    EXPECT_EQ("News!", sim::DecodeDvbText(selected, sizeof(selected)));
    // The selector 0x10 is followed by two bytes with the table's number, so three bytes are
    // skipped here.
    EXPECT_EQ("AB", sim::DecodeDvbText(wide, sizeof(wide)));
}

TEST(PsiTables, RefuseSectionsThatDoNotHoldTogether) {
    // This parser accepts everything and copies the raw section, which gives the test real bytes
    // to spoil.
    const auto sections = TablesOf<Bytes>(0x0000, [](const uint8_t* section, std::size_t size, Bytes& out) {
        out.assign(section, section + size);
        return true;
    });
    ASSERT_FALSE(sections.empty());
    const Bytes& section = sections[0];
    sim::Pat pat;
    sim::Pmt pmt;
    EXPECT_TRUE(sim::ParsePat(section.data(), section.size(), pat));
    EXPECT_FALSE(sim::ParsePmt(section.data(), section.size(), pmt)) << "another table";
    EXPECT_FALSE(sim::ParsePat(section.data(), section.size() - 1, pat)) << "cut short";
    Bytes longer = section;
    // Byte 2 is the low part of the section length, so the section now claims four bytes more than
    // it is given.
    longer[2] = static_cast<uint8_t>(longer[2] + 4);
    EXPECT_FALSE(sim::ParsePat(longer.data(), longer.size(), pat)) << "length beyond the data";
}

}  // namespace
