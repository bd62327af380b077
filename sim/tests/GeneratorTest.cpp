/*
 * Generates transport streams from small descriptions and takes them apart again with the helpers
 * of TsReader.h. No real clock is involved: the time of a packet follows from its place in the
 * stream and the mux rate, so counters, PCR, table repetition and presentation times can be
 * checked exactly. Tables are compared with what the section builders give for the same mux, or
 * counted over a run of known length. A generator carries its state from one call to the next, so
 * each test makes its own and reads it from the start.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "sim/broadcast/BroadcastParser.h"
#include "sim/broadcast/Crc32.h"
#include "sim/broadcast/Sections.h"
#include "sim/broadcast/TransportStreamGenerator.h"
#include "sim/tests/TsReader.h"

namespace {

constexpr int64_t kStartUtc = 1100000000;  // 2004-11-09 11:33:20
// Ticks of the 27 MHz system clock, the unit of the PCR and of TicksAt.
constexpr uint64_t kTicksPerMs = 27000;

// A terrestrial mux with a full television service, a scrambled one and a
// radio service whose PCR has a PID of its own.
const char* const kDescription =
    "network id=0x301 name=\"Test Net\"\n"
    "mux family=terrestrial frequency=506000 bandwidth=8 modulation=qam64 network=0x301 tsid=3001\n"
    "service id=11 name=\"Full\" provider=\"Prov\" pmt=0x100 video=0x101 audio=0x102,0x103:deu "
    "teletext=0x104 subtitle=0x105\n"
    "event start=-0:10 duration=0:40 title=\"Running\" text=\"Now on\"\n"
    "event start=0:30 duration=1:00 title=\"Next\"\n"
    "service id=12 name=\"Pay\" pmt=0x110 video=0x111 audio=0x112 scrambled=yes ecm=0x117\n"
    "service id=13 name=\"Radio\" pmt=0x120 audio=0x122 pcr=0x121\n";

// Errors fail the test but don't stop it, and the broadcast returned then has no muxes. Callers
// that use muxes[0] therefore depend on a description that parses.
sim::Broadcast Parse(const std::string& text) {
    sim::ParseResult result = sim::ParseBroadcast(text);
    for (const sim::ParseError& error : result.errors) {
        ADD_FAILURE() << error.ToString();
    }
    return result.broadcast;
}

// Stream clock and guide base are the same moment, so an event's start offset is also its offset
// from the first packet.
sim::GeneratorOptions Options() {
    sim::GeneratorOptions options;
    options.startUtc = kStartUtc;
    options.guideBaseUtc = kStartUtc;
    return options;
}

// Continues where the generator stands; a second call would give the packets that follow, not the
// same ones.
Bytes Generate(sim::TransportStreamGenerator& generator, std::size_t packets) {
    Bytes stream(packets * sim::kTsPacketSize);
    generator.NextPackets(stream.data(), packets);
    return stream;
}

// Rounds down to whole packets. At 19905882 bit/s, 30000 ms give 397058 packets, slightly less
// than 30 seconds.
std::size_t PacketsFor(const sim::TransportStreamGenerator& generator, uint64_t milliseconds) {
    return static_cast<std::size_t>(generator.BitRate() * milliseconds / 1000 / (188 * 8));
}

// Arrival time of a byte at the mux rate, in 27 MHz ticks.
uint64_t TicksAt(uint64_t byteIndex, uint64_t bitRate) {
    // Whole seconds and the rest are converted apart, which keeps the product with 27000000 within
    // 64 bits for long streams and still rounds down only once. Byte 10 at 19905882 bit/s is 80
    // bits, or 108 ticks.
    const uint64_t bits = byteIndex * 8;
    return bits / bitRate * 27000000 + bits % bitRate * 27000000 / bitRate;
}

// Checks packet by packet what has to hold across the whole stream and across calls of
// NextPackets.
TEST(TransportStreamGenerator, CountersAndPcrHoldOverALongRun) {
    const sim::Broadcast broadcast = Parse(kDescription);
    ASSERT_EQ(1u, broadcast.muxes.size());
    sim::TransportStreamGenerator generator(broadcast, broadcast.muxes[0], Options());
    EXPECT_EQ(19905882u, generator.BitRate());

    // Compared for equality below, so a PID too many fails as well. The ecm PID 0x117 is not in
    // the set: the generator sends no packets on it.
    const std::set<uint16_t> expectedPids = {0x0000, 0x0010, 0x0011, 0x0012, 0x0014, 0x100, 0x101, 0x102,
                                             0x103,  0x104,  0x105,  0x110,  0x111,  0x112,  0x120, 0x121,
                                             0x122,  0x1FFF};
    // The two television services have their PCR on the video PID by default; the radio service
    // names 0x121.
    const std::set<uint16_t> pcrPids = {0x101, 0x111, 0x121};
    const std::set<uint16_t> scrambledPids = {0x111, 0x112};

    std::map<uint16_t, int> lastCounter;
    std::map<uint16_t, uint64_t> lastPcr;
    std::map<uint16_t, uint64_t> longestPcrGap;
    std::set<uint16_t> seen;
    uint64_t lastPatStart = 0;
    uint64_t longestPatGap = 0;
    // Faults are counted and checked once after the loop, as one mistake could otherwise print
    // thousands of failures.
    int malformed = 0, counterGaps = 0, wrongPcr = 0, wrongScrambling = 0;

    const std::size_t total = PacketsFor(generator, 30000);
    const std::size_t chunk = 4096;
    Bytes buffer(chunk * sim::kTsPacketSize);
    // The inner loop advances index along with i, so index is the packet's place in the stream and
    // not in the buffer. It also moves on past a malformed packet, which keeps the times of later
    // packets right.
    for (std::size_t index = 0; index < total;) {
        const std::size_t count = std::min(chunk, total - index);
        generator.NextPackets(buffer.data(), count);
        for (std::size_t i = 0; i < count; ++i, ++index) {
            PacketView packet;
            if (!ParsePacket(buffer.data() + i * 188, packet)) {
                ++malformed;
                continue;
            }
            seen.insert(packet.pid);
            const uint64_t time = TicksAt(index * 188, generator.BitRate());
            // The continuity counter of null packets has no defined value.
            if (packet.pid != 0x1FFF) {
                auto last = lastCounter.find(packet.pid);
                if (last != lastCounter.end()) {
                    // The counter steps only with payload, from 15 back to 0; a packet with just
                    // an adaptation field, such as one that only carries a PCR, repeats the last
                    // value.
                    const int expected = packet.payload ? (last->second + 1) & 15 : last->second;
                    counterGaps += packet.continuityCounter != expected;
                }
                lastCounter[packet.pid] = packet.continuityCounter;
            }
            if (packet.hasPcr) {
                wrongPcr += pcrPids.count(packet.pid) == 0;
                // A PCR gives the arrival time of the byte holding the last bit of its base, which
                // is byte 10 of the packet, hence the offset. The match must be exact to the tick.
                wrongPcr += packet.pcr != TicksAt(index * 188 + 10, generator.BitRate());
                if (lastPcr.count(packet.pid)) {
                    wrongPcr += packet.pcr <= lastPcr[packet.pid];
                    longestPcrGap[packet.pid] = std::max(longestPcrGap[packet.pid], packet.pcr - lastPcr[packet.pid]);
                }
                lastPcr[packet.pid] = packet.pcr;
            }
            // The PIDs below 0x20 carry the tables common to the mux and are left out here. PMTs
            // are included and must be clear, also that of the scrambled service.
            if (packet.payload && packet.pid >= 0x20 && packet.pid != 0x1FFF) {
                // 2 is the scrambling control value for the even key, 0 means not scrambled.
                wrongScrambling += packet.scrambling != (scrambledPids.count(packet.pid) ? 2 : 0);
            }
            if (packet.pid == 0 && packet.payloadUnitStart) {
                // lastPatStart begins at 0, so a late first PAT counts as a gap too.
                longestPatGap = std::max(longestPatGap, time - lastPatStart);
                lastPatStart = time;
            }
        }
    }
    EXPECT_EQ(0, malformed);
    EXPECT_EQ(0, counterGaps);
    EXPECT_EQ(0, wrongPcr);
    EXPECT_EQ(0, wrongScrambling);
    EXPECT_EQ(expectedPids, seen);
    for (uint16_t pid : pcrPids) {
        // Needs at least two PCRs on the PID. Without this check the lookup on the next line would
        // insert a gap of 0 and pass.
        ASSERT_TRUE(longestPcrGap.count(pid)) << pid;
        EXPECT_LE(longestPcrGap[pid], 40 * kTicksPerMs) << pid;
    }
    // The 100 ms between PATs plus 1 ms, as a section has to wait for its place among the other
    // packets.
    EXPECT_LE(longestPatGap, 101 * kTicksPerMs);
    EXPECT_EQ(0u, generator.LatePackets());
    EXPECT_GT(generator.NullPackets(), 0u);
    EXPECT_EQ(total, generator.PacketsMade());
    // The stream ends just short of 30 seconds, and the clock counts whole seconds.
    EXPECT_EQ(kStartUtc + 29, generator.ClockUtc());
}

// Compares the tables in the stream with the builders' output for version 0. For the EIT schedule,
// segments are three hours long: 11:23 lies in segment 3 and 12:03 in segment 4, and the empty
// segments before them are counted as well.
TEST(TransportStreamGenerator, TablesDescribeTheMux) {
    const sim::Broadcast broadcast = Parse(kDescription);
    const sim::Mux& mux = broadcast.muxes[0];
    sim::TransportStreamGenerator generator(broadcast, mux, Options());
    const Bytes stream = Generate(generator, PacketsFor(generator, 2500));

    for (uint16_t pid : {0x0000, 0x0010, 0x0011, 0x0012, 0x0014, 0x100, 0x110, 0x120}) {
        const std::vector<Bytes> sections = SectionsOfPid(stream, static_cast<uint16_t>(pid));
        ASSERT_FALSE(sections.empty()) << pid;
        for (const Bytes& section : sections) {
            // A TDT has no CRC, unlike the other tables here. For those, the CRC over the section
            // with its stored CRC must be 0.
            if (section[0] != sim::kTableTdt) {
                EXPECT_EQ(0u, sim::Crc32Mpeg2(section.data(), section.size())) << pid;
            }
        }
    }
    EXPECT_EQ(sim::BuildPat(mux, 0), SectionsOfPid(stream, 0x0000).front());
    for (const sim::Service& service : mux.services) {
        EXPECT_EQ(sim::BuildPmt(service, 0), SectionsOfPid(stream, service.pmtPid).front());
    }
    EXPECT_EQ(sim::BuildSdt(mux, 0).front(), SectionsOfPid(stream, 0x0011).front());
    EXPECT_EQ(sim::BuildNit(broadcast.networks[0], {&mux}, 0).front(), SectionsOfPid(stream, 0x0010).front());

    // The TDT goes out every 5 s: once here, with the start time.
    const std::vector<Bytes> tdt = SectionsOfPid(stream, 0x0014);
    ASSERT_EQ(1u, tdt.size());
    EXPECT_EQ(sim::BuildTdt(kStartUtc), tdt[0]);

    // EIT: present/following of each service once a second, the schedule of
    // the service with events at the start.
    std::map<std::pair<int, int>, int> eit;  // (table, service) -> sections
    for (const Bytes& section : SectionsOfPid(stream, 0x0012)) {
        // In an EIT section, bytes 3 and 4 hold the service id.
        ++eit[{section[0], ReadU16(&section[3])}];
    }
    for (int service : {11, 12, 13}) {
        // Three sendings of two sections, present and following. Services 12 and 13 have no events
        // and still get both.
        EXPECT_EQ(6, (eit[{0x4E, service}])) << service;  // at 0, 1 and 2 s
    }
    // Segments 0 to 4 of the day: "Running" at 11:23:20, "Next" at 12:03:20.
    EXPECT_EQ(5, (eit[{0x50, 11}]));
    // Without events there is no schedule to send.
    EXPECT_EQ(0, (eit[{0x50, 12}]));
}

TEST(TransportStreamGenerator, EitPresentFollowingFollowsTheClock) {
    const sim::Broadcast broadcast = Parse(kDescription);
    sim::GeneratorOptions options = Options();
    // "Running" (from -0:10 for 0:40) ends 2 s after the start, when "Next"
    // begins.
    options.guideBaseUtc = kStartUtc - 30 * 60 + 2;
    sim::TransportStreamGenerator generator(broadcast, broadcast.muxes[0], options);
    const Bytes stream = Generate(generator, PacketsFor(generator, 4500));

    struct Sent {
        int version;
        std::string present;
        std::string following;
    };
    std::vector<Sent> sent;
    std::string titles[2];
    for (const Bytes& section : SectionsOfPid(stream, 0x0012)) {
        if (section[0] != 0x4E || ReadU16(&section[3]) != 11) {
            continue;
        }
        // Byte 6 is the section number, 0 for present and 1 for following, and serves as the
        // index.
        std::string& title = titles[section[6]];
        title.clear();
        // 14 bytes of header and 4 of CRC make an empty section, which leaves the title cleared
        // above.
        if (section.size() > 14 + 4) {
            // Skips the section header and the 12 fixed bytes of the event. In the short event
            // descriptor found there, byte 5 is the length of the name and byte 6 its first
            // character.
            const uint8_t* descriptor = &section[14 + 12];
            title.assign(descriptor + 6, descriptor + 6 + descriptor[5]);
        }
        // The following section comes second, so both titles are up to date at this point.
        if (section[6] == 1) {
            sent.push_back(Sent{(section[5] >> 1) & 0x1F, titles[0], titles[1]});
        }
    }
    ASSERT_EQ(5u, sent.size());  // at 0, 1, 2, 3 and 4 s
    for (std::size_t i = 0; i < sent.size(); ++i) {
        SCOPED_TRACE(i);
        const bool before = i < 2;
        // The version goes up once, when the events change at 2 s, and not with each repetition.
        EXPECT_EQ(before ? 0 : 1, sent[i].version);
        EXPECT_EQ(before ? "Running" : "Next", sent[i].present);
        EXPECT_EQ(before ? "Next" : "", sent[i].following);
    }
}

TEST(TransportStreamGenerator, UnitsArriveBeforeTheyArePresented) {
    const sim::Broadcast broadcast = Parse(kDescription);
    sim::TransportStreamGenerator generator(broadcast, broadcast.muxes[0], Options());
    const Bytes stream = Generate(generator, PacketsFor(generator, 3000));

    const struct {
        uint16_t pid;
        // In 90 kHz units: 3600 is 40 ms, 2160 the 24 ms of an audio frame and 90000 one second.
        uint64_t period90k;
        uint8_t streamId;
    } streams[] = {{0x101, 3600, 0xE0}, {0x102, 2160, 0xC0}, {0x104, 3600, 0xBD}, {0x105, 90000, 0xBD}};
    for (const auto& s : streams) {
        SCOPED_TRACE(s.pid);
        const std::vector<PesAssembler::Pes> units = PesOfPid(stream, s.pid);
        ASSERT_GE(units.size(), 2u);
        for (std::size_t i = 0; i < units.size(); ++i) {
            const Bytes& pes = units[i].data;
            ASSERT_GE(pes.size(), 14u);
            EXPECT_EQ(s.streamId, pes[3]);
            // A unit has arrived when its last packet has passed completely, hence the 1 added to
            // the index. Dividing by 300 turns 27 MHz ticks into the 90 kHz of the PTS.
            const uint64_t arrival90k = TicksAt((units[i].lastPacketIndex + 1) * 188, generator.BitRate()) / 300;
            const uint64_t pts = PesPts(pes);
            EXPECT_GT(pts, arrival90k);
            // A unit may be early by one period plus 100 ms at most, for video 3600 + 9000 ticks
            // or 140 ms, which limits what a receiver has to buffer.
            EXPECT_LE(pts, arrival90k + s.period90k + 9000);
            if (i > 0) {
                EXPECT_EQ(s.period90k, pts - PesPts(units[i - 1].data));
            }
        }
    }
}

TEST(TransportStreamGenerator, EveryMuxOfTheSampleKeepsUp) {
    const sim::ParseResult sample = sim::LoadBroadcastFile(SIM_DEFAULT_BROADCAST_PATH);
    ASSERT_TRUE(sample.Ok());
    for (const sim::Mux& mux : sample.broadcast.muxes) {
        SCOPED_TRACE(mux.frequencyKhz);
        sim::TransportStreamGenerator generator(sample.broadcast, mux, Options());
        const Bytes stream = Generate(generator, PacketsFor(generator, 1000));
        EXPECT_EQ(0u, generator.LatePackets());
        const std::vector<Bytes> pat = SectionsOfPid(stream, 0);
        ASSERT_FALSE(pat.empty());
        // 8 bytes of header and 4 of CRC, then 4 for each service and 4 for the entry that points
        // to the NIT: 24 bytes for two services.
        EXPECT_EQ(12 + 4 * (mux.services.size() + 1), pat[0].size());
        for (const sim::Service& service : mux.services) {
            EXPECT_FALSE(SectionsOfPid(stream, service.pmtPid).empty()) << service.name;
        }
    }
}

}  // namespace

namespace {

// Runs past 5 s to show that the missing schedule leaves neither stray sections nor a jump in the
// counter of the EIT PID.
TEST(TransportStreamGenerator, MuxWithoutGuideSendsOnlyPresentFollowing) {
    const sim::Broadcast broadcast = Parse(
        "network id=1 name=n\n"
        "mux family=cable frequency=346000 symbolrate=6900 modulation=qam64 network=1 tsid=1\n"
        "service id=1 name=r pmt=0x100 audio=0x101\n");
    sim::TransportStreamGenerator generator(broadcast, broadcast.muxes[0], Options());
    const Bytes stream = Generate(generator, PacketsFor(generator, 5500));

    int lastCounter = -1;
    int counterGaps = 0;
    for (std::size_t at = 0; at < stream.size(); at += 188) {
        PacketView packet;
        ASSERT_TRUE(ParsePacket(&stream[at], packet));
        if (packet.pid == 0x12) {
            // -1 marks that no packet has been seen yet, so the first one is accepted with
            // whatever counter it has.
            counterGaps += lastCounter >= 0 && packet.continuityCounter != ((lastCounter + 1) & 15);
            lastCounter = packet.continuityCounter;
        }
    }
    EXPECT_EQ(0, counterGaps);
    const std::vector<Bytes> sections = SectionsOfPid(stream, 0x12);
    EXPECT_EQ(12u, sections.size());  // two a second, from 0 to 5 s
    for (const Bytes& section : sections) {
        EXPECT_EQ(0x4E, section[0]);
        EXPECT_EQ(18u, section.size());  // no event
    }
}

}  // namespace
