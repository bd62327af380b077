/*
 * Checks the builders of the broadcast tables against bytes and fields worked out by hand. Small
 * fixtures go into a Build function, and the resulting section is compared whole with Hex bytes,
 * searched for a descriptor's bytes, or taken apart again by HeaderOf and EventsOf. Where the full
 * bytes are not spelled out, the CRC is checked by running it over the section including its own
 * last four bytes, which must give 0. The two EIT tests share ServiceWithEvents, whose start
 * offsets count from a guide base that is handed to the builder separately. Fixtures are returned
 * by value, so a test can change its copy without touching another.
 */
#include <gtest/gtest.h>

#include <string>

#include "sim/broadcast/Crc32.h"
#include "sim/broadcast/Sections.h"
#include "sim/tests/TsReader.h"

namespace {

// Spaces may stand between whole bytes only: a space after a single digit would be read as part of
// the pair. An odd digit at the end is dropped, because the loop needs two characters.
Bytes Hex(const std::string& text) {
    Bytes bytes;
    for (std::size_t i = 0; i + 1 < text.size(); i += 2) {
        if (text[i] == ' ') {
            // The loop adds 2, so stepping back one first moves on by just the space. In "70 7005"
            // the space at 2 leads to 3, where the next pair starts. At index 0 the unsigned value
            // wraps and comes back to 1.
            --i;
            continue;
        }
        bytes.push_back(static_cast<uint8_t>(std::stoul(text.substr(i, 2), nullptr, 16)));
    }
    return bytes;
}

// One service: id 100, "A" from "P", PMT 0x100, video 0x101 (also PCR),
// English audio 0x102, in transport stream 1 of original network 2.
sim::Mux FixtureMux() {
    sim::Service service;
    service.serviceId = 100;
    service.name = "A";
    service.provider = "P";
    service.pmtPid = 0x100;
    service.videoPid = 0x101;
    service.pcrPid = 0x101;
    service.audio.push_back(sim::LanguagePid{0x102, "eng"});
    sim::Mux mux;
    mux.transportStreamId = 1;
    mux.originalNetworkId = 2;
    mux.services.push_back(service);
    return mux;
}

// Fields of a section as the long-header layout places them.
struct LongHeader {
    uint8_t tableId;
    uint16_t extension;
    uint8_t version;
    uint8_t number;
    uint8_t last;
};

// The section must have at least 8 bytes. The version sits in bits 1 to 5 of byte 5, between two
// reserved bits and the current flag: 0xC1 gives version 0, and 0xCF gives version 7.
LongHeader HeaderOf(const Bytes& section) {
    return LongHeader{section[0], ReadU16(&section[3]), static_cast<uint8_t>((section[5] >> 1) & 0x1F), section[6],
                      section[7]};
}

// The length field counts everything after itself, CRC included. For the PAT 0x011 is 17: 5 bytes
// of extension, version and numbers, two entries of 4 bytes, and 4 of CRC. The first entry is
// program 0 with the NIT's PID 0x10, the second service 100 with PMT PID 0x100. PIDs have their
// three reserved top bits set, so 0x100 is written as E100.
TEST(Sections, PatPmtAndSdtAreByteExact) {
    const sim::Mux mux = FixtureMux();
    // table id, syntax and length, extension, version 0 current, numbers, body, CRC.
    EXPECT_EQ(Hex("00B01100 01C10000 0000E010 0064E100 D522CB2D"), sim::BuildPat(mux, 0));
    EXPECT_EQ(Hex("02B01D00 64C10000 E101F000 02E101F000 03E102F0060A04656E6700 4CD4B0C5"),
              sim::BuildPmt(mux.services[0], 0));
    const std::vector<sim::Section> sdt = sim::BuildSdt(mux, 0);
    ASSERT_EQ(1u, sdt.size());
    EXPECT_EQ(Hex("42F01800 01C10000 0002FF 0064FD8007 48050101500141 F6D2D80E"), sdt[0]);
}

// Changing the version in place must give the same bytes as building with that version. An old CRC
// left behind would fail both the comparison and the zero check.
TEST(Sections, VersionChangeRewritesTheCrc) {
    sim::Section pat = sim::BuildPat(FixtureMux(), 0);
    sim::SetSectionVersion(pat, 7);
    EXPECT_EQ(sim::BuildPat(FixtureMux(), 7), pat);
    EXPECT_EQ(7, HeaderOf(pat).version);
    EXPECT_EQ(0u, sim::Crc32Mpeg2(pat.data(), pat.size()));
}

TEST(Sections, PmtOfScrambledServiceWithTeletextAndSubtitles) {
    sim::Service service = FixtureMux().services[0];
    service.scrambled = true;
    service.ecmPid = 0x1F0;
    service.teletext = sim::LanguagePid{0x104, "deu"};
    service.subtitles = {sim::LanguagePid{0x105, "fra"}};
    const Bytes pmt = sim::BuildPmt(service, 0);
    EXPECT_EQ(0u, sim::Crc32Mpeg2(pmt.data(), pmt.size()));
    // Program info: CA descriptor with the simulated system and the ECM PID.
    EXPECT_EQ(Hex("F006 0904 4AFF E1F0"), Bytes(pmt.begin() + 10, pmt.begin() + 18));
    // Searching a string finds a stream entry wherever the builder puts it in the loop, so the
    // order of the entries is not tested here.
    const std::string text(pmt.begin(), pmt.end());
    // Teletext: private PES with a teletext descriptor, initial page 100 of magazine 1.
    EXPECT_NE(std::string::npos, text.find(std::string("\x06\xE1\x04\xF0\x07\x56\x05" "deu\x09\x00", 12)));
    // Subtitles: private PES with a subtitling descriptor, pages 1 and 1.
    EXPECT_NE(std::string::npos, text.find(std::string("\x06\xE1\x05\xF0\x0A\x59\x08" "fra\x10\x00\x01\x00\x01", 15)));
}

// The upper 16 bits are the Modified Julian Date and the lower 24 the time in BCD. 750516300 is
// 8686 days and 45900 seconds after 1970; 40587 + 8686 = 49273 = 0xC079, and 45900 seconds are
// 12:45:00. The duration 5445 is 1:30:45.
TEST(Sections, DvbTimeAndDurationAreMjdAndBcd) {
    // 1993-10-13 12:45:00 UTC.
    EXPECT_EQ(0xC079124500ull, sim::EncodeDvbTime(750516300));
    EXPECT_EQ(0x013045u, sim::EncodeBcdDuration(5445));
    const Bytes tdt = sim::BuildTdt(750516300);
    // The TDT has the short header: no extension, version or CRC, so its length 5 covers just the
    // time.
    EXPECT_EQ(Hex("70 7005 C079124500"), tdt);
}

TEST(Sections, NitListsEachMuxWithItsDeliverySystem) {
    sim::Network network;
    network.networkId = 0x101;
    network.name = "Net";
    network.orbitalPositionTenths = 192;
    network.east = true;
    sim::Mux satellite = FixtureMux();
    satellite.family = sim::DeliveryFamily::Satellite;
    satellite.frequencyKhz = 11778000;
    satellite.symbolRateKsps = 27500;
    satellite.polarisation = sim::Polarisation::Vertical;
    satellite.modulation = sim::Modulation::Qpsk;
    sim::Mux cable = FixtureMux();
    cable.family = sim::DeliveryFamily::Cable;
    cable.transportStreamId = 2;
    cable.frequencyKhz = 346000;
    cable.symbolRateKsps = 6900;
    cable.modulation = sim::Modulation::Qam64;
    sim::Mux terrestrial = FixtureMux();
    terrestrial.family = sim::DeliveryFamily::Terrestrial;
    terrestrial.transportStreamId = 3;
    terrestrial.frequencyKhz = 506000;
    terrestrial.bandwidthMhz = 7;
    terrestrial.modulation = sim::Modulation::Qam16;

    // The builder takes pointers to the muxes, one per delivery family, so that all three delivery
    // descriptors come out in a single NIT. Their transport stream ids differ to keep the entries
    // apart.
    const std::vector<sim::Section> nit = sim::BuildNit(network, {&satellite, &cable, &terrestrial}, 0);
    ASSERT_EQ(1u, nit.size());
    const Bytes& section = nit[0];
    EXPECT_EQ(0u, sim::Crc32Mpeg2(section.data(), section.size()));
    EXPECT_EQ(0x40, HeaderOf(section).tableId);
    EXPECT_EQ(0x101, HeaderOf(section).extension);
    const std::string text(section.begin(), section.end());
    EXPECT_NE(std::string::npos, text.find(std::string("\xF0\x05\x40\x03Net", 7)));
    // 011.77800 GHz, 019.2 east, vertical DVB-S QPSK, 27.5 Msym/s, FEC 3/4.
    EXPECT_NE(std::string::npos, text.find(std::string(
        "\x43\x0B\x01\x17\x78\x00\x01\x92\xA1\x02\x75\x00\x03", 13)));
    // 346 MHz, outer Reed-Solomon, 64-QAM, 6.9 Msym/s, no inner code.
    EXPECT_NE(std::string::npos, text.find(std::string(
        "\x44\x0B\x03\x46\x00\x00\xFF\xF2\x03\x00\x69\x00\x0F", 13)));
    // 506 MHz in 10 Hz units, 7 MHz, 16-QAM, code rate 2/3, guard 1/4, 8k.
    EXPECT_NE(std::string::npos, text.find(std::string(
        "\x5A\x0B\x03\x04\x18\x40\x3F\x41\x1A\xFF\xFF\xFF\xFF", 13)));
    // Service list: service 100, digital television.
    EXPECT_NE(std::string::npos, text.find(std::string("\x41\x03\x00\x64\x01", 5)));
}

// A service with three events from the guide base: 0:00-1:00, 1:00-1:30 and
// 2:00-3:00 (a gap before the last).
sim::Service ServiceWithEvents() {
    sim::Service service = FixtureMux().services[0];
    const struct {
        int64_t start;
        uint32_t duration;
        const char* title;
    } events[] = {{0, 3600, "First"}, {3600, 1800, "Second"}, {7200, 3600, "Third"}};
    uint16_t id = 1;
    for (const auto& e : events) {
        sim::GuideEvent event;
        event.eventId = id++;
        event.startOffsetSeconds = e.start;
        event.durationSeconds = e.duration;
        event.title = e.title;
        event.text = std::string(e.title) + " text";
        service.events.push_back(event);
    }
    return service;
}

// Start and duration stay in their coded form, MJD with BCD and BCD, so tests compare them with
// the encoders' results instead of decoding them.
struct EventFields {
    uint16_t id;
    uint64_t start;
    uint32_t duration;
    int running;
    std::string title;
    std::string text;
};

// Reads the event loop of an EIT section. It expects a short event descriptor (0x4D) in English
// first in each event's loop. A mismatch is reported with EXPECT, since ASSERT cannot be used in a
// function that returns a value.
std::vector<EventFields> EventsOf(const Bytes& section) {
    std::vector<EventFields> events;
    // The 8 header bytes are followed by transport stream, original network, segment last section
    // and last table id, 6 bytes together. The last 4 bytes are the CRC. A section without events
    // has 18 bytes, so the loop does not run.
    std::size_t at = 14;
    const std::size_t end = section.size() - 4;
    while (at + 12 <= end) {
        EventFields event;
        event.id = ReadU16(&section[at]);
        event.start = (uint64_t{section[at + 2]} << 32) | ReadU32(&section[at + 3]);
        event.duration = (uint32_t{section[at + 7]} << 16) | ReadU16(&section[at + 8]);
        // The two bytes at 10 are shared: the top three bits hold the running status, the low 12
        // the length of the descriptor loop.
        event.running = section[at + 10] >> 5;
        const std::size_t loop = ReadU16(&section[at + 10]) & 0x0FFF;
        const uint8_t* d = &section[at + 12];
        EXPECT_EQ(0x4D, d[0]);
        EXPECT_EQ(std::string("eng"), std::string(d + 2, d + 5));
        const std::size_t nameLength = d[5];
        event.title.assign(d + 6, d + 6 + nameLength);
        const std::size_t textLength = d[6 + nameLength];
        event.text.assign(d + 7 + nameLength, d + 7 + nameLength + textLength);
        events.push_back(event);
        // Stepping by the loop length, not by the descriptor just read, also passes over further
        // descriptors.
        at += 12 + loop;
    }
    return events;
}

// Two sections come out in every case, number 0 for the present event and 1 for the following one;
// having no such event leaves the section in place but empty. A start belongs to its event and an
// end does not: at 7200 + 3600 the third event is already over.
TEST(Sections, EitPresentFollowingAroundTheGuide) {
    const sim::Mux mux = FixtureMux();
    const sim::Service service = ServiceWithEvents();
    const int64_t base = 750516300;  // 1993-10-13 12:45:00

    struct Case {
        int64_t now;
        int present;    // event id, 0 none
        int following;
    } cases[] = {
        {-60, 0, 1},        // before the guide
        {0, 1, 2},          // at the first start
        {3600 + 60, 2, 3},  // in the second
        {5400 + 60, 0, 3},  // in the gap
        {7200 + 3600, 0, 0},  // after the last
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.now);
        const sim::EventTimes times = sim::FindPresentFollowing(service, base, base + c.now);
        const std::vector<sim::Section> sections = sim::BuildEitPresentFollowing(mux, service, times, base, 3);
        ASSERT_EQ(2u, sections.size());
        for (uint8_t number = 0; number < 2; ++number) {
            const Bytes& section = sections[number];
            EXPECT_EQ(0u, sim::Crc32Mpeg2(section.data(), section.size()));
            const LongHeader header = HeaderOf(section);
            EXPECT_EQ(0x4E, header.tableId);
            EXPECT_EQ(100, header.extension);
            EXPECT_EQ(3, header.version);
            EXPECT_EQ(number, header.number);
            EXPECT_EQ(1, header.last);
            EXPECT_EQ(1, ReadU16(&section[8]));   // transport stream
            EXPECT_EQ(2, ReadU16(&section[10]));  // original network
            EXPECT_EQ(1, section[12]);            // segment last section
            EXPECT_EQ(0x4E, section[13]);         // last table id
            const int expected = number == 0 ? c.present : c.following;
            const std::vector<EventFields> events = EventsOf(section);
            ASSERT_EQ(expected == 0 ? 0u : 1u, events.size());
            if (expected != 0) {
                const sim::GuideEvent& event = service.events[static_cast<std::size_t>(expected - 1)];
                EXPECT_EQ(expected, events[0].id);
                EXPECT_EQ(sim::EncodeDvbTime(base + event.startOffsetSeconds), events[0].start);
                EXPECT_EQ(sim::EncodeBcdDuration(event.durationSeconds), events[0].duration);
                // Running status 4 means running and 1 not running.
                EXPECT_EQ(number == 0 ? 4 : 1, events[0].running);
                EXPECT_EQ(event.title, events[0].title);
                EXPECT_EQ(event.text, events[0].text);
            }
        }
    }
}

// A segment covers three hours from midnight, a table 32 segments, and a segment has 8 section
// numbers. The event at 4 days and 4:00 is 100 hours on, so 100 / 3 puts it in segment 33, the
// second of table 0x51.
TEST(Sections, EitScheduleSegmentsFromMidnight) {
    const sim::Mux mux = FixtureMux();
    sim::Service service = ServiceWithEvents();
    const int64_t midnight = 750470400;  // 1993-10-13 00:00:00
    // Ended before midnight (left out), 0:30 (segment 0), 7:00 (segment 2)
    // and four days and 4:00 later (segment 33, the second table).
    const int64_t starts[] = {-7200, 1800, 7 * 3600, (4 * 24 + 4) * 3600};
    for (std::size_t i = 0; i < service.events.size(); ++i) {
        service.events[i].startOffsetSeconds = starts[i];
    }
    // The copy keeps the first event's duration and text; only what the checks need to tell it
    // apart is changed.
    sim::GuideEvent last = service.events[0];
    last.eventId = 4;
    last.startOffsetSeconds = starts[3];
    last.title = "Fourth";
    service.events.push_back(last);

    // Segments without events still get an empty section, which is why four events give 34
    // sections and a section's index is also its segment.
    const std::vector<sim::Section> sections = sim::BuildEitSchedule(mux, service, midnight, midnight + 600, 0);
    // Table 0x50: segments 0 to 31, one section each; table 0x51: segments 32 and 33.
    ASSERT_EQ(34u, sections.size());
    for (std::size_t i = 0; i < sections.size(); ++i) {
        SCOPED_TRACE(i);
        const Bytes& section = sections[i];
        EXPECT_EQ(0u, sim::Crc32Mpeg2(section.data(), section.size()));
        const LongHeader header = HeaderOf(section);
        const std::size_t segment = i;
        EXPECT_EQ(0x50 + segment / 32, header.tableId);
        // Section numbers jump by 8 from segment to segment. Segment 31 has number 248, the last
        // of the full table; segment 33 has 1 * 8 = 8, the last of the second.
        EXPECT_EQ((segment % 32) * 8, header.number);
        EXPECT_EQ(section[6], section[12]);  // one section per segment
        EXPECT_EQ(segment < 32 ? 248 : 8, header.last);
        EXPECT_EQ(0x51, section[13]);
        const std::vector<EventFields> events = EventsOf(section);
        if (segment == 0 || segment == 2 || segment == 33) {
            ASSERT_EQ(1u, events.size());
            EXPECT_EQ(segment == 0 ? 2 : segment == 2 ? 3 : 4, events[0].id);
            EXPECT_EQ(0, events[0].running);
        } else {
            EXPECT_TRUE(events.empty());
        }
    }
    // Without events there is no last segment to fill up to, so no sections are made at all.
    EXPECT_TRUE(sim::BuildEitSchedule(mux, FixtureMux().services[0], midnight, midnight, 0).empty());
}

}  // namespace
