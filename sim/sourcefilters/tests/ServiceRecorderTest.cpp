/*
 * Records services from a generated multiplex into a file and checks the program stream found
 * there against the counters the recorder returns. The fixture's Record does the whole run: it
 * parses the description, generates the packets, feeds them one at a time and stops the recorder.
 * The tests then read the file back and have Walk step from header to header, counting packs and
 * packets by kind. Reading comes after Stop, because the counters and the end of the file are
 * final only then.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "sim/broadcast/BroadcastParser.h"
#include "sim/broadcast/TransportStreamGenerator.h"
#include "sim/sourcefilters/ServiceRecorder.h"
#include "testsupport/TempFolder.h"

namespace {

// The PIDs the tests record are those of these two services, so a change here has to be made there
// as well. The radio service has no video and carries its PCR on a PID apart from its audio.
const char* const kDescription =
    "network id=0x301 name=\"Test Net\"\n"
    "mux family=terrestrial frequency=506000 bandwidth=8 modulation=qam64 network=0x301 tsid=3001\n"
    "service id=11 name=\"Terra One\" pmt=0x100 video=0x101 audio=0x102,0x103:deu\n"
    "service id=13 name=\"Radio\" pmt=0x120 audio=0x122 pcr=0x121\n";

// A file that cannot be opened gives an empty string.
std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Stream ids of the PES packets that follow pack headers, and whether every
// pack header sits where the one before it ended.
struct Layout {
    int packs = 0;
    int video = 0;
    int audio = 0;
    int other = 0;
    // Stays true for an empty file as well, so it says something about the layout only together
    // with the counts.
    bool whole = true;
    bool endCode = false;
};

Layout Walk(const std::string& file) {
    Layout layout;
    std::size_t at = 0;
    // Plain char may be signed; without the cast a byte such as 0xBA would be negative and match
    // no code.
    auto byte = [&](std::size_t i) { return static_cast<uint8_t>(file[i]); };
    while (at + 4 <= file.size()) {
        // Every unit has to begin with 00 00 01. If the previous length was wrong, the walk lands
        // in the middle of data and stops here.
        if (byte(at) != 0 || byte(at + 1) != 0 || byte(at + 2) != 1) {
            layout.whole = false;
            break;
        }
        const uint8_t code = byte(at + 3);
        // The end code counts only when its four bytes are the last of the file.
        if (code == 0xB9) {
            layout.endCode = at + 4 == file.size();
            break;
        }
        if (code == 0xBA) {
            ++layout.packs;
            // A pack header without stuffing is 14 bytes long, and the walk relies on the recorder
            // writing no stuffing.
            at += 14;
            continue;
        }
        if (at + 6 > file.size()) {
            layout.whole = false;
            break;
        }
        (code == 0xE0 ? layout.video : code == 0xC0 ? layout.audio : layout.other)++;
        // The length field does not count the six bytes up to its own end. For 0x07 0xEC it is
        // 2028, so the walk moves on by 2034. If that leads past the end of the file the loop ends
        // with endCode still false.
        at += 6 + ((std::size_t{byte(at + 4)} << 8) | byte(at + 5));
    }
    return layout;
}

class ServiceRecorderTest : public ::testing::Test {
protected:
    // Seconds of the mux fed to the recorder; drop: a packet index of the
    // given PID left out.
    ServiceRecorder::Counters Record(uint16_t videoPid, uint16_t audioPid, uint64_t failAfter, int seconds,
                                     uint16_t dropPid = 0) {
        sim::ParseResult parsed = sim::ParseBroadcast(kDescription);
        EXPECT_TRUE(parsed.errors.empty());
        sim::GeneratorOptions options;
        options.startUtc = options.guideBaseUtc = 1100000000;
        sim::TransportStreamGenerator generator(parsed.broadcast, parsed.broadcast.muxes[0], options);
        // Bits for the whole time divided by the 1504 bits of a packet: 15,040,000 bit/s over 3
        // seconds would be 30,000 packets.
        const std::size_t packets = static_cast<std::size_t>(generator.BitRate() * seconds / (188 * 8));
        std::vector<uint8_t> stream(packets * 188);
        generator.NextPackets(stream.data(), packets);
        ServiceRecorder recorder;
        EXPECT_TRUE(recorder.Start(path_, videoPid, audioPid, failAfter));
        // A second start during a recording must be refused and must leave the running one
        // undisturbed, since the packets below still go to it.
        EXPECT_FALSE(recorder.Start(path_, videoPid, audioPid, failAfter));
        int seen = 0;
        for (std::size_t i = 0; i < packets; ++i) {
            const uint8_t* packet = &stream[i * 188];
            // The PID is 13 bits: the low five of the second byte and the whole third. 0x41 0x01
            // gives 0x101.
            const uint16_t pid = static_cast<uint16_t>(((packet[1] & 0x1F) << 8) | packet[2]);
            // Leaving out the 40th packet puts the gap well inside the stream, when the recorder
            // already knows which counter value comes next.
            if (pid == dropPid && ++seen == 40)
                continue;
            recorder.FeedPacket(packet);
            // Flushing in the middle of the stream must not show in the file, so it is done at a
            // distance that has nothing to do with pack borders.
            if (i % 500 == 0)
                recorder.Flush();
        }
        return recorder.Stop();
    }

    lumarq::test::TempFolder folder_;
    // Built from folder_, so it must be declared after it: members are initialised in the order of
    // their declaration.
    const std::string path_ = folder_.File("Terra One(05-01-26 20-00-00).mpg");
};

}  // namespace

TEST_F(ServiceRecorderTest, TelevisionGivesPacksOfVideoAndTheChosenAudio) {
    const ServiceRecorder::Counters counters = Record(0x101, 0x103, 0, 3);
    const std::string file = ReadBytes(path_);
    // The counter includes all that was written, down to the end code that Stop adds.
    EXPECT_EQ(counters.bytes, file.size());
    EXPECT_EQ(counters.ccErrors, 0u);
    EXPECT_EQ(counters.overruns, 0u);
    EXPECT_FALSE(counters.writeFailed);
    const Layout layout = Walk(file);
    EXPECT_TRUE(layout.whole);
    EXPECT_TRUE(layout.endCode);
    EXPECT_GT(layout.video, 0);
    EXPECT_GT(layout.audio, 0);
    EXPECT_EQ(layout.other, 0);
    // Each packet has a pack header of its own, so the packs equal the sum of both kinds.
    EXPECT_EQ(layout.packs, layout.video + layout.audio);
    EXPECT_EQ(ServiceRecorder::EndLine(path_, counters),
              "sim record end: " + path_ + " bytes=" + std::to_string(file.size()) +
                  " cc_errors=0 overruns=0 write_failed=0");
}

TEST_F(ServiceRecorderTest, RadioGivesItsAudioAlone) {
    // Video PID 0 asks for a recording without video.
    const ServiceRecorder::Counters counters = Record(0, 0x122, 0, 3);
    const Layout layout = Walk(ReadBytes(path_));
    EXPECT_TRUE(layout.whole);
    EXPECT_EQ(layout.video, 0);
    EXPECT_GT(layout.audio, 0);
    EXPECT_EQ(counters.ccErrors, 0u);
}

TEST_F(ServiceRecorderTest, ALostPacketCountsAsAContinuityError) {
    const ServiceRecorder::Counters counters = Record(0x101, 0x102, 0, 3, 0x101);
    // One missing packet is one error, not one for each packet after it: the recorder has to carry
    // on counting from the packet that follows the gap.
    EXPECT_EQ(counters.ccErrors, 1u);
    EXPECT_TRUE(Walk(ReadBytes(path_)).whole);
}

// As a full disk: the file keeps what was written before, whole packs first.
TEST_F(ServiceRecorderTest, WritesFailPastTheConfiguredBytes) {
    // Three seconds of the stream are far more than 100000 bytes, so the limit is reached during
    // the recording.
    const ServiceRecorder::Counters counters = Record(0x101, 0x102, 100000, 3);
    EXPECT_TRUE(counters.writeFailed);
    EXPECT_EQ(counters.bytes, 100000u);
    // The limit holds to the byte, even when it falls inside a pack. The size on disk and the
    // counter must agree here too.
    EXPECT_EQ(ReadBytes(path_).size(), 100000u);
    EXPECT_NE(ServiceRecorder::EndLine(path_, counters).find("write_failed=1"), std::string::npos);
}

TEST_F(ServiceRecorderTest, AFileThatCannotBeMadeStartsNothing) {
    ServiceRecorder recorder;
    // The folder does not exist and the recorder does not make it, so the start fails.
    EXPECT_FALSE(recorder.Start(lumarq::test::JoinPath(folder_.File("missing"), "x.mpg"), 0x101, 0x102, 0));
    EXPECT_FALSE(recorder.Start("", 0x101, 0x102, 0));
    // After both refused starts the recorder must still be idle.
    EXPECT_FALSE(recorder.IsRecording());
}
