/*
 * Feeds broadcast descriptions, most of them built in the test itself, to the parser and checks
 * the networks, muxes, services and events that come out, or the errors and the lines they name.
 * Good input is checked field by field, including the defaults for keys left out. Bad input is
 * checked through a table of short texts, and further tests cover recovery after an error, a mux
 * too small for its services and a file that can't be read. The last test loads the sample
 * description and checks its variety, then uses it to look muxes up by family and frequency.
 */
#include <gtest/gtest.h>

#include <string>

#include "sim/broadcast/BroadcastParser.h"

namespace {

const char* const kHeader =
    "network id=1 name=\"Net\"\n"                                                         // 1
    "mux family=cable frequency=346000 symbolrate=6900 modulation=qam64 network=1 tsid=7\n";  // 2

std::string WithHeader(const std::string& rest) {
    return std::string(kHeader) + rest;
}

// The text mixes the forms the parser has to accept: decimal and hex numbers, quoted and bare
// words, a CRLF line end, comments, a blank line and events out of time order.
TEST(BroadcastParser, ReadsEveryField) {
    const sim::ParseResult result = sim::ParseBroadcast(
        "# comment line\n"
        "network id=0x0101 name=\"Sat \\\"One\\\"\" position=19.2E   # trailing comment\r\n"
        "mux family=satellite frequency=11778000 symbolrate=27500 polarisation=Vertical "
        "modulation=8psk network=0x101 tsid=1001 onid=99\n"
        "\n"
        "service id=1101 name=\"Sim One\" provider=\"Prov\" pmt=0x100 video=0x201 "
        "audio=0x202:deu,0x203 teletext=0x204:fra subtitle=0x205,0x206:deu scrambled=yes ecm=0x207 aspect=16:9\n"
        "event start=0:30 duration=1:00 title=\"Later\"\n"
        "event start=-1:15:30 duration=1:45:30 title=\"Now\" text=\"The text\"\n"
        "service id=1104 name=Radio pmt=0x130 audio=0x232\n");
    // The parser's own messages go into the test log first, since the check of Ok() below would
    // only say that something was wrong.
    for (const sim::ParseError& error : result.errors) {
        ADD_FAILURE() << error.ToString();
    }
    // Stops the test here on failure, because a description with errors comes back without
    // networks or muxes and the indexing below would have nothing to read.
    ASSERT_TRUE(result.Ok());
    const sim::Broadcast& broadcast = result.broadcast;
    ASSERT_EQ(1u, broadcast.networks.size());
    // The network is declared as 0x0101 and the mux refers to it as 0x101, so the two must match
    // as numbers and not as text.
    EXPECT_EQ(0x101, broadcast.networks[0].networkId);
    EXPECT_EQ("Sat \"One\"", broadcast.networks[0].name);
    // The position is kept in whole tenths of a degree with the direction apart from it: 19.2E
    // becomes 192 and east.
    EXPECT_EQ(192, broadcast.networks[0].orbitalPositionTenths);
    EXPECT_TRUE(broadcast.networks[0].east);

    ASSERT_EQ(1u, broadcast.muxes.size());
    const sim::Mux& mux = broadcast.muxes[0];
    EXPECT_EQ(sim::DeliveryFamily::Satellite, mux.family);
    EXPECT_EQ(11778000u, mux.frequencyKhz);
    EXPECT_EQ(27500u, mux.symbolRateKsps);
    EXPECT_EQ(sim::Polarisation::Vertical, mux.polarisation);
    EXPECT_EQ(sim::Modulation::Psk8, mux.modulation);
    EXPECT_EQ(1001, mux.transportStreamId);
    EXPECT_EQ(99, mux.originalNetworkId);
    EXPECT_EQ(3, mux.line);

    ASSERT_EQ(2u, mux.services.size());
    const sim::Service& tv = mux.services[0];
    EXPECT_EQ(1101, tv.serviceId);
    EXPECT_EQ("Sim One", tv.name);
    EXPECT_EQ("Prov", tv.provider);
    EXPECT_EQ(0x100, tv.pmtPid);
    EXPECT_EQ(0x201, tv.videoPid);
    // No pcr= is given, so the PCR is taken to be on the video PID.
    EXPECT_EQ(0x201, tv.pcrPid);
    ASSERT_EQ(2u, tv.audio.size());
    EXPECT_EQ(0x202, tv.audio[0].pid);
    EXPECT_EQ("deu", tv.audio[0].language);
    // 0x203 has no language after it and gets the default eng; the first subtitle stream below
    // gets it the same way.
    EXPECT_EQ("eng", tv.audio[1].language);
    EXPECT_EQ(0x204, tv.teletext.pid);
    EXPECT_EQ("fra", tv.teletext.language);
    ASSERT_EQ(2u, tv.subtitles.size());
    EXPECT_EQ(0x205, tv.subtitles[0].pid);
    EXPECT_EQ("eng", tv.subtitles[0].language);
    EXPECT_EQ(0x206, tv.subtitles[1].pid);
    EXPECT_EQ("deu", tv.subtitles[1].language);
    EXPECT_TRUE(tv.scrambled);
    EXPECT_EQ(0x207, tv.ecmPid);
    // This is the MPEG-2 aspect ratio code, where 3 means 16:9 and 2 means 4:3, not an index into
    // the accepted words.
    EXPECT_EQ(3, tv.aspectCode);
    EXPECT_FALSE(tv.IsRadio());
    // Events come out in time order and are numbered in it.
    ASSERT_EQ(2u, tv.events.size());
    EXPECT_EQ("Now", tv.events[0].title);
    // The text lists \"Later\" first, so number 1 here shows that ids are given after sorting and
    // not while reading.
    EXPECT_EQ(1, tv.events[0].eventId);
    // The minus sign covers the whole time: -1:15:30 is 4530 seconds before the base, not one hour
    // before it plus 15 minutes.
    EXPECT_EQ(-(3600 + 15 * 60 + 30), tv.events[0].startOffsetSeconds);
    EXPECT_EQ(3600u + 45 * 60 + 30, tv.events[0].durationSeconds);
    EXPECT_EQ("The text", tv.events[0].text);
    EXPECT_EQ("Later", tv.events[1].title);
    EXPECT_EQ(2, tv.events[1].eventId);
    // Two parts mean hours and minutes, so 0:30 is 30 minutes, or 1800 seconds.
    EXPECT_EQ(1800, tv.events[1].startOffsetSeconds);

    const sim::Service& radio = mux.services[1];
    EXPECT_TRUE(radio.IsRadio());
    // Without video the PCR falls back to the audio PID.
    EXPECT_EQ(0x232, radio.pcrPid);
    EXPECT_FALSE(radio.scrambled);
    // No aspect= is given here, so this is the default code, that of 4:3.
    EXPECT_EQ(2, radio.aspectCode);
    EXPECT_TRUE(radio.events.empty());
}

TEST(BroadcastParser, ReportsErrorsWithTheirLines) {
    const struct {
        std::string text;
        int line;
        // A piece of the expected message, enough to tell the mistake apart. The overlap row works
        // by a single minute: 0:30 plus 0:31 ends at 1:01, after the other event's start at 1:00.
        const char* message;
    } cases[] = {
        {"bogus id=1\n", 1, "unknown statement \"bogus\""},
        {"network id=1\n", 1, "network needs name="},
        {"network id=1 name=\"open\n", 1, "has no closing quote"},
        {"network id=1 name=x name=y\n", 1, "key name is given twice"},
        {"network id=1 name=x colour=red\n", 1, "unknown key colour in a network statement"},
        {"network id=1 name=x\nnetwork id=1 name=y\n", 2, "network 1 is declared twice"},
        {"network id=1 name=x position=200E\n", 1, "position 200 is out of range"},
        {"network id=1 name=x position=north\n", 1, "is not of the form 19.2E"},
        {"network id=1 name=x junk\n", 1, "expected key=value, found \"junk\""},
        {WithHeader("mux family=radio frequency=1 network=1 tsid=1\n"), 3, "family \"radio\" is not one of"},
        {WithHeader("mux family=cable frequency=12x network=1 tsid=8 symbolrate=6900 modulation=qam64\n"), 3,
         "frequency must be a number"},
        {WithHeader("mux family=terrestrial frequency=506000 bandwidth=9 modulation=qam64 network=1 tsid=8\n"), 3,
         "bandwidth 9 is out of range (6 to 8)"},
        {WithHeader("mux family=terrestrial frequency=506000 bandwidth=8 symbolrate=6900 modulation=qam64 "
                    "network=1 tsid=8\n"),
         3, "key symbolrate does not apply to a terrestrial mux"},
        {WithHeader("mux family=satellite frequency=11778000 symbolrate=27500 modulation=qpsk network=1 tsid=8\n"), 3,
         "mux needs polarisation="},
        {WithHeader("mux family=atsc frequency=569000 modulation=8vsb network=9 tsid=8\n"), 3,
         "mux names network 9, which is not declared"},
        {WithHeader("mux family=cable frequency=346000 symbolrate=6875 modulation=qam256 network=1 tsid=8\n"), 3,
         "a cable mux at 346000 kHz is already declared on line 2"},
        {WithHeader("mux family=cable frequency=354000 symbolrate=6900 modulation=qam64 network=1 tsid=7\n"), 3,
         "tsid 7 is already used in network 1 on line 2"},
        {"network id=1 name=x\nservice id=1 name=a pmt=0x100 audio=0x101\n", 2, "a service before any mux"},
        {WithHeader("service id=1 name=a pmt=0x100\n"), 3, "service 1 has neither video nor audio"},
        {WithHeader("service id=1 name=a audio=0x101\n"), 3, "service needs pmt="},
        {WithHeader("service id=1 name=a pmt=0x0012 audio=0x101\n"), 3, "pmt PID 0x0012 is reserved"},
        {WithHeader("service id=1 name=a pmt=0x100 audio=0x101:english\n"), 3,
         "audio language \"english\" is not a three-letter ISO 639 code"},
        {WithHeader("service id=1 name=a pmt=0x100 video=0x101 subtitle=0x102,0x103,0x104,0x105,0x106,0x107\n"), 3,
         "a service may have at most 5 subtitle streams"},
        {WithHeader("service id=1 name=a pmt=0x100 video=0x101 subtitle=0x102,0x102:deu\n"), 3,
         "PID 0x0102 (subtitle of service 1) is already the subtitle of service 1"},
        {WithHeader("service id=1 name=\"caf\xE9\" pmt=0x100 audio=0x101\n"), 3,
         "name may only hold printable ASCII characters"},
        {WithHeader("service id=1 name=a pmt=0x100 audio=0x101 ecm=0x120\n"), 3,
         "ecm applies only to a scrambled service"},
        {WithHeader("service id=1 name=a pmt=0x100 audio=0x101 scrambled=maybe\n"), 3,
         "scrambled \"maybe\" is not one of yes, no"},
        {WithHeader("service id=1 name=a pmt=0x100 video=0x101 aspect=2.21:1\n"), 3,
         "aspect \"2.21:1\" is not one of 4:3, 16:9"},
        {WithHeader("service id=1 name=a pmt=0x100 audio=0x101\nservice id=1 name=b pmt=0x110 audio=0x111\n"), 4,
         "service id 1 is already used in this mux on line 3"},
        {WithHeader("service id=1 name=a pmt=0x100 audio=0x101\nservice id=2 name=b pmt=0x110 audio=0x101\n"), 4,
         "PID 0x0101 (audio of service 2) is already the audio of service 1"},
        {WithHeader("service id=1 name=a pmt=0x100 audio=0x101 pcr=0x110\nservice id=2 name=b pmt=0x110 "
                    "audio=0x111\n"),
         3, "PID 0x0110 (PCR of service 1) is already the PMT of service 2"},
        {WithHeader("event start=0:00 duration=1:00 title=x\n"), 3, "an event before any service"},
        {WithHeader("service id=1 name=a pmt=0x100 audio=0x101\nevent start=0:60 duration=1:00 title=x\n"), 4,
         "start \"0:60\" is not a time of the form [+|-]h:mm[:ss]"},
        {WithHeader("service id=1 name=a pmt=0x100 audio=0x101\nevent start=0:00 duration=-1:00 title=x\n"), 4,
         "duration \"-1:00\" is not a time of the form h:mm[:ss]"},
        {WithHeader("service id=1 name=a pmt=0x100 audio=0x101\nevent start=0:00 duration=0:00 title=x\n"), 4,
         "duration must be more than 0:00"},
        {WithHeader("service id=1 name=a pmt=0x100 audio=0x101\nevent start=1:00 duration=1:00 title=x\n"
                    "event start=0:30 duration=0:31 title=y\n"),
         5, "event overlaps the event on line 4"},
        {"# nothing but a comment\n", 0, "the description names no mux"},
    };
    for (const auto& c : cases) {
        // Adds the description to a failure report, as the checks in this loop look the same for
        // every row.
        SCOPED_TRACE(c.text);
        const sim::ParseResult result = sim::ParseBroadcast(c.text);
        // A row that parses without error ends the whole test here, so the rows after it aren't
        // run.
        ASSERT_FALSE(result.Ok());
        EXPECT_EQ(c.line, result.errors[0].line);
        // Searches for the piece anywhere in the message, so wording around it may change without
        // touching the table.
        EXPECT_NE(std::string::npos, result.errors[0].message.find(c.message)) << result.errors[0].message;
        // A description with errors yields nothing to use.
        EXPECT_TRUE(result.broadcast.muxes.empty());
        EXPECT_TRUE(result.broadcast.networks.empty());
    }
}

TEST(BroadcastParser, ReadsOnAfterAnErrorAndKeepsItemsOutOfTheWrongParent) {
    const sim::ParseResult result = sim::ParseBroadcast(WithHeader(
        "mux family=cable frequency=354000 symbolrate=99999 modulation=qam64 network=1 tsid=8\n"  // 3
        "service id=1 name=a pmt=0x100 audio=0x101\n"                                            // 4
        "event start=0:00 duration=1:00 title=x\n"                                               // 5
        "network id=2\n"));                                                                      // 6
    // Exactly one error per faulty statement, in the order of the lines; more would mean that one
    // mistake is reported twice.
    ASSERT_EQ(4u, result.errors.size());
    EXPECT_EQ("line 3: symbolrate 99999 is out of range (1000 to 7000)", result.errors[0].ToString());
    EXPECT_EQ("line 4: a service of a mux with errors", result.errors[1].ToString());
    EXPECT_EQ("line 5: an event of a service with errors", result.errors[2].ToString());
    EXPECT_EQ("line 6: network needs name=", result.errors[3].ToString());
}

TEST(BroadcastParser, RefusesMoreServicesThanTheMuxCarries) {
    // Terrestrial QPSK in 6 MHz carries about 5 Mbit/s: four television
    // services at about 1.6 Mbit/s each do not fit.
    std::string text =
        "network id=1 name=x\n"
        "mux family=terrestrial frequency=506000 bandwidth=6 modulation=qpsk network=1 tsid=1\n";
    // The services get ids 1 to 4 and PIDs of their own, such as 0x100, 0x200 and 0x300 for the
    // first, so the capacity is the only rule this text breaks.
    for (int i = 0; i < 4; ++i) {
        const std::string n = std::to_string(i);
        text += "service id=" + std::to_string(i + 1) + " name=s" + n + " pmt=0x10" + n + " video=0x20" + n +
                " audio=0x30" + n + "\n";
    }
    const sim::ParseResult result = sim::ParseBroadcast(text);
    // Four times 1.6 is about 6.4 Mbit/s against 5, which is one error for the mux and not one for
    // each service.
    ASSERT_EQ(1u, result.errors.size());
    EXPECT_EQ(2, result.errors[0].line);
    EXPECT_NE(std::string::npos, result.errors[0].message.find("the services of this mux need about"));
}

// A file that can't be read is reported through the same error list as a mistake in the text, so
// callers have one thing to check.
TEST(BroadcastParser, MissingFileIsAnError) {
    const sim::ParseResult result = sim::LoadBroadcastFile("Z:\\nonexistent\\folder\\none.broadcast");
    ASSERT_EQ(1u, result.errors.size());
    // There is no line to point at, hence 0, as for a description without a mux.
    EXPECT_EQ(0, result.errors[0].line);
    EXPECT_NE(std::string::npos, result.errors[0].ToString().find("cannot read the broadcast description"));
}

TEST(BroadcastParser, SampleDescriptionCoversEveryFamily) {
    const sim::ParseResult result = sim::LoadBroadcastFile(SIM_DEFAULT_BROADCAST_PATH);
    for (const sim::ParseError& error : result.errors) {
        ADD_FAILURE() << error.ToString();
    }
    ASSERT_TRUE(result.Ok());
    const sim::Broadcast& broadcast = result.broadcast;
    // The counts and flags gather over the whole sample, so it doesn't matter which mux or service
    // supplies a feature. Someone who edits the sample has to keep at least one example of each.
    int satellite = 0, cable = 0, terrestrial = 0, atsc = 0;
    bool horizontal = false, vertical = false, radio = false, scrambled = false, teletext = false,
         subtitles = false;
    for (const sim::Mux& mux : broadcast.muxes) {
        // The comparison gives 0 or 1, which makes the sum a count of the muxes of that family.
        satellite += mux.family == sim::DeliveryFamily::Satellite;
        cable += mux.family == sim::DeliveryFamily::Cable;
        terrestrial += mux.family == sim::DeliveryFamily::Terrestrial;
        atsc += mux.family == sim::DeliveryFamily::Atsc;
        horizontal = horizontal || mux.polarisation == sim::Polarisation::Horizontal;
        vertical = vertical || mux.polarisation == sim::Polarisation::Vertical;
        EXPECT_GE(mux.services.size(), 2u);
        EXPECT_LE(mux.services.size(), 4u);
        for (const sim::Service& service : mux.services) {
            radio = radio || service.IsRadio();
            scrambled = scrambled || service.scrambled;
            // PID 0 means that the service has no teletext.
            teletext = teletext || service.teletext.pid != 0;
            subtitles = subtitles || !service.subtitles.empty();
            // Stricter than the flags around it: every service of the sample needs at least one
            // event, or its guide would be empty.
            EXPECT_FALSE(service.events.empty()) << service.name;
        }
    }
    EXPECT_GE(satellite, 2);
    EXPECT_GE(cable, 1);
    EXPECT_GE(terrestrial, 2);
    EXPECT_GE(atsc, 1);
    EXPECT_TRUE(horizontal && vertical && radio && scrambled && teletext && subtitles);

    // Receivers find a mux by family and frequency, within a tolerance.
    const sim::Mux* found = broadcast.FindMux(sim::DeliveryFamily::Satellite, 11778500, 1000);
    // Asked for 11778500 with a tolerance of 1000, the lookup must return the mux 500 kHz below.
    // The pointer is checked first because the next line reads through it.
    ASSERT_NE(nullptr, found);
    EXPECT_EQ(11778000u, found->frequencyKhz);
    // The optional last argument narrows the search: the frequency matches exactly, but the
    // sample's mux there isn't vertical.
    EXPECT_EQ(nullptr, broadcast.FindMux(sim::DeliveryFamily::Satellite, 11778000, 1000, sim::Polarisation::Vertical));
    // A matching frequency isn't enough when the family differs.
    EXPECT_EQ(nullptr, broadcast.FindMux(sim::DeliveryFamily::Cable, 11778000, 1000));
    // The tolerance includes its limit: 1001 kHz off finds nothing, while 1000 kHz off on the next
    // line still finds the mux.
    EXPECT_EQ(nullptr, broadcast.FindMux(sim::DeliveryFamily::Terrestrial, 506000 + 1001, 1000));
    EXPECT_NE(nullptr, broadcast.FindMux(sim::DeliveryFamily::Terrestrial, 506000 - 1000, 1000));
}

}  // namespace
