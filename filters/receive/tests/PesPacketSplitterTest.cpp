/*
 * Feeds byte streams with known packet borders to the splitter and compares what reaches the sink
 * with the packets that went in. MakeFixture returns the stream together with the expected
 * packets, so a test can cut the stream anywhere and still know the answer. PacketList records the
 * packets and can be told to refuse them. A whole stream is compared after Flush, since its last
 * packet has no start code behind it to end it.
 */
#include "filters/receive/PesPacketSplitter.h"

#include <gtest/gtest.h>

#include "filters/receive/tests/PesTestData.h"

using namespace rcvtest;

namespace {

class PacketList : public PesPacketSink {
public:
    // The packet is stored before the answer is given, so a refused packet still counts in
    // packets.
    bool WritePacket(const uint8_t* packet, size_t length) override {
        packets.emplace_back(packet, packet + length);
        return accept;
    }
    std::vector<Bytes> packets;
    bool accept = true;
};

const Bytes kPackHeader = {0x00, 0x00, 0x01, 0xBA, 0x44, 0x00, 0x04, 0x00, 0x04, 0x01, 0x01, 0x89, 0xC3, 0xF8};

struct Fixture {
    Bytes stream;
    std::vector<Bytes> packets;  // as the splitter should hand them over
};

// Junk before the first packet, packets of every collected kind, a pack
// header and a padding packet that stay with the packet before them, and a
// payload holding a start code that is no PES start (a picture).
Fixture MakeFixture() {
    Fixture f;
    // The junk ends in a start code prefix, so the stream begins 12 00 00 01 00 00 01 E0. The
    // first zero of the real prefix is also the code byte after the false one; a splitter that
    // swallowed it would miss the first packet.
    Append(f.stream, {0x12, 0x00, 0x00, 0x01});
    const Bytes video = MakePes(0xE0, 3600, {}, {0x00, 0x00, 0x01, 0x00, 0x0F, 0xFF, 0xF8, 0x00, 0x00, 0x01, 0xB5});
    Bytes videoWithTail = video;
    Append(videoWithTail, kPackHeader);
    Append(videoWithTail, {0x00, 0x00, 0x01, 0xBE, 0x00, 0x02, 0xFF, 0xFF});
    // Several payloads end in zeros. The next prefix takes the last two zeros before its 01, and
    // the earlier ones stay with the packet they end.
    const std::vector<Bytes> packets = {
        videoWithTail,
        MakePes(0xC0, 3600, {}, Filled(40, 0x00)),
        MakePes(0xBD, 7200, {}, {0x0B, 0x77, 0x00, 0x00}),
        MakePes(0xDF, 7200, {}, Filled(3, 0x00)),
        MakePes(0xEF, 7200, {}, Filled(5, 0x01)),
        MakePes(0xE0, {}, {}, {0x00, 0x00}),
        MakePes(0xC0, 9000, {}, Filled(8, 0x21)),
    };
    for (const Bytes& packet : packets) {
        Append(f.stream, packet);
        f.packets.push_back(packet);
    }
    return f;
}

TEST(PesPacketSplitterTest, FindsEveryPacketWhereverTheBlocksAreCut) {
    const Fixture f = MakeFixture();
    // One block, every cut into two blocks, and byte by byte.
    std::vector<std::vector<size_t>> cuttings = {{}};
    for (size_t cut = 1; cut < f.stream.size(); ++cut)
        cuttings.push_back({cut});
    std::vector<size_t> everyByte;
    for (size_t cut = 1; cut < f.stream.size(); ++cut)
        everyByte.push_back(cut);
    cuttings.push_back(everyByte);

    for (const std::vector<size_t>& cuts : cuttings) {
        PesPacketSplitter splitter;
        PacketList sink;
        size_t from = 0;
        // Runs once more than there are cuts: the last round feeds what lies behind the last cut,
        // or the whole stream when there is none.
        for (size_t i = 0; i <= cuts.size(); ++i) {
            const size_t to = i < cuts.size() ? cuts[i] : f.stream.size();
            ASSERT_TRUE(splitter.Feed(f.stream.data() + from, to - from, sink));
            from = to;
        }
        const std::string where =
            cuts.size() == 1 ? "cut at " + std::to_string(cuts[0]) : std::to_string(cuts.size()) + " cuts";
        // The last packet waits for the next start code, or the flush.
        ASSERT_EQ(f.packets.size() - 1, sink.packets.size()) << where;
        ASSERT_TRUE(splitter.Flush(sink));
        ASSERT_EQ(f.packets, sink.packets) << where;
        // Video is 0xE0, 0xEF and 0xE0; audio is 0xC0, 0xBD, 0xDF and 0xC0.
        EXPECT_EQ(3u, splitter.GetCounters().videoPackets);
        EXPECT_EQ(4u, splitter.GetCounters().audioPackets);
    }
}

TEST(PesPacketSplitterTest, DropsPacketsLargerThanTheirBufferAndGoesOn) {
    // Without time stamps the header takes 9 bytes, so this packet exceeds the buffer by 9.
    const Bytes bigVideo = MakePes(0xE0, {}, {}, Filled(PesPacketSplitter::kVideoCapacity, 0x01), uint16_t{0});
    const Bytes bigAudio = MakePes(0xC0, {}, {}, Filled(PesPacketSplitter::kAudioCapacity, 0x01), uint16_t{0});
    const Bytes small = MakePes(0xC0, 1, {}, Filled(10, 0x01));
    // 9 header bytes and capacity - 9 payload bytes fill the buffer exactly, which must still
    // pass.
    const Bytes fits = MakePes(0xE0, {}, {}, Filled(PesPacketSplitter::kVideoCapacity - 9, 0x02), uint16_t{0});
    Bytes stream;
    for (const Bytes* packet : {&bigVideo, &small, &bigAudio, &fits, &small})
        Append(stream, *packet);
    PesPacketSplitter splitter;
    PacketList sink;
    for (size_t at = 0; at < stream.size(); at += 65536)
        ASSERT_TRUE(splitter.Feed(stream.data() + at, std::min<size_t>(65536, stream.size() - at), sink));
    ASSERT_TRUE(splitter.Flush(sink));
    EXPECT_EQ((std::vector<Bytes>{small, fits, small}), sink.packets);
    EXPECT_EQ(2u, splitter.GetCounters().oversizePackets);
}

TEST(PesPacketSplitterTest, StopsWhenTheSinkFailsAndForgetsOnClear) {
    const Fixture f = MakeFixture();
    PesPacketSplitter splitter;
    PacketList sink;
    sink.accept = false;
    EXPECT_FALSE(splitter.Feed(f.stream.data(), f.stream.size(), sink));
    // Feed must stop at the refusal; the stream holds five more packets that it could have
    // offered.
    EXPECT_EQ(1u, sink.packets.size());

    // A cleared splitter takes nothing of the packet it was collecting, nor
    // a start code begun before the clear.
    sink.accept = true;
    sink.packets.clear();
    splitter.Clear();
    const Bytes audio = MakePes(0xC0, 1, {}, Filled(10, 0x01));
    const Bytes prefix = {0x00, 0x00, 0x01};
    ASSERT_TRUE(splitter.Feed(prefix.data(), prefix.size(), sink));
    splitter.Clear();
    // Behind the forgotten prefix these bytes would make a complete 0xE0 packet: declared length 3
    // and no payload.
    const Bytes rest = {0xE0, 0x00, 0x03, 0x80, 0x00, 0x00};
    ASSERT_TRUE(splitter.Feed(rest.data(), rest.size(), sink));
    ASSERT_TRUE(splitter.Feed(audio.data(), audio.size(), sink));
    ASSERT_TRUE(splitter.Flush(sink));
    EXPECT_EQ((std::vector<Bytes>{audio}), sink.packets);
}

}  // namespace
