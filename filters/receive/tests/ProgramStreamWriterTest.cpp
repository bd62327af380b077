/*
 * Records packets to temporary files through the writer, then checks the bytes on disk, the return
 * codes and the counters. The expected bytes come from the helpers here, which encode the output
 * headers apart from the writer; longer recordings are read back with WalkProgramStream. A
 * recording needs Open before the packets and Close before the file is read. In repacking mode
 * output starts only once audio has set the packet size and a video packet with a sequence header
 * has set the time base.
 */
#include "filters/receive/ProgramStreamWriter.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "filters/receive/tests/PesTestData.h"
#include "framework/PortableSystem.h"
#include "testsupport/TempFolder.h"

using namespace rcvtest;

namespace {

const Bytes kFirstPackHeader = {0x00, 0x00, 0x01, 0xBA, 0x44, 0x00, 0x04, 0x00, 0x04, 0x01, 0x01, 0x89, 0xC3, 0xF8};
// The length 0x12 counts the 18 bytes after it, 24 in all.
const Bytes kSystemHeader = {0x00, 0x00, 0x01, 0xBB, 0x00, 0x12, 0x80, 0xC4, 0xE1, 0x05, 0xE1, 0xFF,
                             0xB9, 0xE0, 0xE8, 0xB8, 0xC0, 0x20, 0xBD, 0xE0, 0x3A, 0xBF, 0xE0, 0x02};
const Bytes kProgramEnd = {0x00, 0x00, 0x01, 0xB9};

// A pack header with the given SCR base, encoded from the MPEG-2 layout.
Bytes PackHeader(uint32_t scr) {
    // Leaves SCR bit 32 at 0 and weaves the marker bits in between the pieces of the base. 147
    // gives 44 00 04 04 9C, and 0 gives kFirstPackHeader.
    return {0x00, 0x00, 0x01, 0xBA,
            static_cast<uint8_t>(0x44 | ((scr >> 27) & 0x18) | ((scr >> 28) & 0x03)),
            static_cast<uint8_t>(scr >> 20),
            static_cast<uint8_t>(((scr >> 12) & 0xF8) | 0x04 | ((scr >> 13) & 0x03)),
            static_cast<uint8_t>(scr >> 5),
            static_cast<uint8_t>(((scr << 3) & 0xF8) | 0x04),
            0x01, 0x01, 0x89, 0xC3, 0xF8};
}

// The block adds up to 2048 bytes, one DVD sector: 14 for the pack, 24 for the system header, 986
// and 1024 for the two 0xBF packets. The first pack with data therefore starts at offset 2048.
Bytes HeaderBlock() {
    Bytes block = kFirstPackHeader;
    Append(block, kSystemHeader);
    Append(block, {0x00, 0x00, 0x01, 0xBF, 0x03, 0xD4, 0x00});
    Append(block, Bytes(979, 0));
    Append(block, {0x00, 0x00, 0x01, 0xBF, 0x03, 0xFA, 0x01});
    Append(block, Bytes(1017, 0));
    return block;
}

// The header data is 10 bytes long whatever stamps it holds, with 0xFF filling the room of missing
// ones. The header thus takes 19 bytes, and length is the payload plus 13: 73 for 60 bytes.
Bytes PesHeader(uint8_t id, uint16_t length, std::optional<uint32_t> pts, std::optional<uint32_t> dts) {
    Bytes header = {0x00, 0x00, 0x01, id, static_cast<uint8_t>(length >> 8), static_cast<uint8_t>(length), 0x81};
    if (pts && dts) {
        Append(header, {0xC0, 0x0A});
        Append(header, Timestamp(3, *pts));
        Append(header, Timestamp(1, *dts));
    } else if (pts) {
        Append(header, {0x80, 0x0A});
        Append(header, Timestamp(2, *pts));
        Append(header, Bytes(5, 0xFF));
    } else {
        Append(header, {0x00, 0x0A});
        Append(header, Bytes(10, 0xFF));
    }
    return header;
}

class ProgramStreamWriterTest : public ::testing::Test {
protected:
    // Runs after a failed assertion too. Paths where no file was created are in the list as well;
    // the result of the delete is ignored.
    void TearDown() override {
        for (const std::string& path : m_paths)
            DeleteFileA(path.c_str());
    }
    std::string Path(const std::string& name) {
        m_paths.push_back(TempPath(name));
        return m_paths.back();
    }
    // A failed ASSERT leaves only this helper: the test is marked as failed but goes on with its
    // next line.
    static void Write(ProgramStreamWriter& writer, const Bytes& packet) {
        ASSERT_TRUE(writer.WritePacket(packet.data(), packet.size()));
    }

    std::vector<std::string> m_paths;
};

// The recording of a small packet sequence, byte for byte: the header
// block, moved time stamps, split video, audio sync cut, AC-3 sub-stream
// header, dropped incomplete audio, stream ids 0xDF and 0xEF.
TEST_F(ProgramStreamWriterTest, RepacksIntoTheDvdProgramStreamLayout) {
    const std::string path = Path("layout.mpg");
    ProgramStreamWriter writer;
    ASSERT_EQ(0, writer.Open(path.c_str(), 0));

    // Before the time base: audio teaches the packet size (114 - 3 = 111).
    Write(writer, MakePes(0xC0, 90000, {}, Filled(100, 0x22)));
    const Bytes v1Payload = SequencePayload(60);
    // The first picture's PTS of 100000 comes out as 30000, so 70000 is taken from the stamps that
    // follow: the DTS 96400 becomes 26400.
    Write(writer, MakePes(0xE0, 100000, 96400, v1Payload));
    // A packet length of 111 leaves 98 payload bytes, so 250 bytes come out as 98, 98 and 54. The
    // first piece alone carries the PTS.
    Write(writer, MakePes(0xE0, 103600, {}, Filled(250, 0x33)));
    Bytes a2Payload = Filled(200, 0x44);
    // The sync word at index 3 makes the writer drop the three bytes before it. 197 bytes remain,
    // giving length 210: audio is not split at 111.
    a2Payload[3] = 0xFF;
    a2Payload[4] = 0xFC;
    Write(writer, MakePes(0xC0, 101000, {}, a2Payload));
    Bytes ac3Payload = Filled(100, 0x55);
    ac3Payload[5] = 0x0B;
    ac3Payload[6] = 0x77;
    ac3Payload[40] = 0x0B;
    ac3Payload[41] = 0x77;
    // A PTS of 50000 is less than the 70000 to be subtracted, and the packet is expected without a
    // time stamp.
    Write(writer, MakePes(0xBD, 50000, {}, ac3Payload));
    // The length field claims 200 bytes where 38 follow, so the packet counts as incomplete and is
    // not written.
    Write(writer, MakePes(0xC0, 101500, {}, Filled(30, 0x66), uint16_t{200}));
    // Comes out under id 0xC0, as the 0xEF packet below comes out under 0xE0.
    Write(writer, MakePes(0xDF, 102000, {}, Filled(50, 0x77)));
    const Bytes v3Payload = SequencePayload(40, 0x88);
    Write(writer, MakePes(0xEF, 107200, {}, v3Payload));
    EXPECT_EQ(0, writer.Close());

    Bytes expected = HeaderBlock();
    // SCR values follow from the pack's file offset, (offset + 10) / 14 rounded down. This pack at
    // 2048 gives 147; it takes 117 bytes with its contents, so the next one at 2165 gives 155.
    Append(expected, PackHeader(147));
    // A system header is repeated before video that begins with a sequence header, here and for
    // the last packet.
    Append(expected, kSystemHeader);
    Append(expected, PesHeader(0xE0, 73, 30000, 26400));
    Append(expected, v1Payload);
    Append(expected, PackHeader(155));
    Append(expected, PesHeader(0xE0, 111, 33600, {}));
    Append(expected, Filled(98, 0x33));
    Append(expected, PackHeader(164));
    Append(expected, PesHeader(0xE0, 111, {}, {}));
    Append(expected, Filled(98, 0x33));
    Append(expected, PackHeader(174));
    Append(expected, PesHeader(0xE0, 67, {}, {}));
    Append(expected, Filled(54, 0x33));
    Append(expected, PackHeader(180));
    Append(expected, PesHeader(0xC0, 210, 31000, {}));
    Append(expected, Bytes(a2Payload.begin() + 3, a2Payload.end()));
    Append(expected, PackHeader(196));
    Append(expected, PesHeader(0xBD, 117, {}, {}));
    // The sub-stream header ends in the number of frames that start in the payload, 2, and the
    // position of the first one counted from 1: index 5 gives 6. Its four bytes count in the
    // length, 13 + 4 + 100 = 117.
    Append(expected, {0x80, 0x02, 0x00, 0x06});
    Append(expected, ac3Payload);
    Append(expected, PackHeader(206));
    Append(expected, PesHeader(0xC0, 63, 32000, {}));
    Append(expected, Filled(50, 0x77));
    Append(expected, PackHeader(212));
    Append(expected, kSystemHeader);
    Append(expected, PesHeader(0xE0, 53, 37200, {}));
    Append(expected, v3Payload);
    Append(expected, kProgramEnd);

    const Bytes actual = ReadFileBytes(path);
    // Sizes are compared first so the loop cannot read past the shorter one; the loop then names
    // the first byte that differs.
    ASSERT_EQ(expected.size(), actual.size());
    for (size_t i = 0; i < expected.size(); ++i)
        ASSERT_EQ(expected[i], actual[i]) << "at byte " << i;

    const ProgramStreamWriter::Counters& counters = writer.GetCounters();
    EXPECT_EQ(1u, counters.beforeBase);
    EXPECT_EQ(1u, counters.incompleteAudio);
    EXPECT_EQ(3u, counters.videoPackets);
    EXPECT_EQ(3u, counters.audioPackets);
}

// Every pack's SCR is the arrival of its SCR field at 1,260,000 bytes/s,
// and every packet fits in its length field, over a longer recording.
TEST_F(ProgramStreamWriterTest, PacksCarryTheArrivalTimeOfTheirScr) {
    const std::string path = Path("scr.mpg");
    ProgramStreamWriter writer;
    ASSERT_EQ(0, writer.Open(path.c_str(), 0));
    // A packet of 2030 bytes teaches the size 2030 - 3 = 2027, the bound checked below.
    Write(writer, MakePes(0xC0, 1000, {}, Filled(2016, 0x01)));
    for (uint32_t frame = 0; frame < 50; ++frame) {
        const uint32_t pts = 9000 + frame * 3600;
        Write(writer, MakePes(0xE0, pts, pts - 3600, frame % 12 == 0 ? SequencePayload(40000) : Filled(9000, 2)));
        Write(writer, MakePes(0xC0, pts, {}, Filled(2016, 0x01)));
    }
    ASSERT_EQ(0, writer.Close());

    std::vector<PsItem> items;
    std::string error;
    ASSERT_TRUE(WalkProgramStream(ReadFileBytes(path), items, error)) << error;
    ASSERT_GT(items.size(), 100u);
    EXPECT_EQ(0xB9, items.back().code);
    size_t video = 0;
    for (const PsItem& item : items) {
        // 1,260,000 bytes/s against a 90 kHz clock is 14 bytes a tick. The 10 added to the offset
        // covers the start code and the 6-byte SCR field.
        if (item.code == 0xBA) {
            // Computed in double precision: an exact multiple of 14 may come
            // out one tick lower.
            const uint64_t exact = (item.offset + 10) / 14;
            EXPECT_TRUE(item.scr == exact || ((item.offset + 10) % 14 == 0 && item.scr + 1 == exact))
                << "pack at " << item.offset << ": " << item.scr;
        }
        if (item.code == 0xE0) {
            ++video;
            EXPECT_LE(item.pesLength, 2027u) << "packet size learnt from the audio";
        }
    }
    // A 9000-byte frame needs five packets at 2014 payload bytes each, so more than four per frame
    // proves that video was split.
    EXPECT_GT(video, 50u * 4);
}

TEST_F(ProgramStreamWriterTest, RawModeWritesThePacketsUnchangedAndTheEndCode) {
    const std::string path = Path("raw.pes");
    ProgramStreamWriter writer;
    // Mode 1 copies packets from the first one on; it waits for neither audio nor a sequence
    // header. Even the wrong length 999 below goes through unchanged.
    ASSERT_EQ(0, writer.Open(path.c_str(), 1));
    Bytes expected;
    for (const Bytes& packet : {MakePes(0xC0, {}, {}, Filled(30, 1)), MakePes(0xE0, 5, {}, Filled(70, 2)),
                                MakePes(0xBD, 7, {}, Filled(10, 3), uint16_t{999})}) {
        Write(writer, packet);
        Append(expected, packet);
    }
    Append(expected, kProgramEnd);
    EXPECT_EQ(0, writer.Close());
    EXPECT_EQ(expected, ReadFileBytes(path));
}

TEST_F(ProgramStreamWriterTest, EmptyRecordingHasNoEndCode) {
    const std::string path = Path("empty.mpg");
    ProgramStreamWriter writer;
    ASSERT_EQ(0, writer.Open(path.c_str(), 0));
    // Nothing is written before a picture gives the time base.
    Write(writer, MakePes(0xC0, 1000, {}, Filled(200, 1)));
    Write(writer, MakePes(0xE0, 2000, {}, Filled(200, 2)));
    // Close reports -1 for a recording without output, and the failure None tells this apart from
    // a write error.
    EXPECT_EQ(-1, writer.Close());
    EXPECT_TRUE(ReadFileBytes(path).empty());
    EXPECT_EQ(ProgramStreamWriter::Failure::None, writer.GetFailure());
}

// Video waits until audio has taught a packet size above 100.
TEST_F(ProgramStreamWriterTest, VideoWaitsForAudioToSetThePacketSize) {
    const std::string path = Path("wait.mpg");
    ProgramStreamWriter writer;
    ASSERT_EQ(0, writer.Open(path.c_str(), 0));
    Write(writer, MakePes(0xE0, 1000, {}, SequencePayload(300)));
    Write(writer, MakePes(0xC0, 1000, {}, Filled(50, 1)));  // P = 61: too small
    Write(writer, MakePes(0xE0, 4600, {}, SequencePayload(300)));
    Write(writer, MakePes(0xC0, 2000, {}, Filled(500, 1)));  // P = 511
    // The first picture to find a usable size sets the time base: its PTS 8200 becomes 30000. Its
    // 300 bytes give length 313, below 511, so it stays one packet.
    Write(writer, MakePes(0xE0, 8200, {}, SequencePayload(300)));
    ASSERT_EQ(0, writer.Close());
    EXPECT_EQ(4u, writer.GetCounters().beforeBase) << "two pictures and both audio packets";
    std::vector<PsItem> items;
    std::string error;
    ASSERT_TRUE(WalkProgramStream(ReadFileBytes(path), items, error)) << error;
    std::vector<uint8_t> codes;
    for (const PsItem& item : items)
        codes.push_back(item.code);
    // Header block, then the one picture with its system header.
    EXPECT_EQ((std::vector<uint8_t>{0xBA, 0xBB, 0xBF, 0xBF, 0xBA, 0xBB, 0xE0, 0xB9}), codes);
    // A missing PTS reads as 0 and fails the comparison.
    EXPECT_EQ(30000u, items[6].pts.value_or(0));
}

// Every recording starts with its own header block, the second one of the
// process too; and only one recording is open at a time.
TEST_F(ProgramStreamWriterTest, EachRecordingGetsItsHeaderBlockAndOnlyOneRunsAtATime) {
    const std::string first = Path("first.mpg");
    const std::string second = Path("second.mpg");
    const std::string refused = Path("refused.mpg");
    // The second round also shows that Close lets the next writer open.
    for (const std::string& path : {first, second}) {
        ProgramStreamWriter writer;
        ASSERT_EQ(0, writer.Open(path.c_str(), 0));
        ProgramStreamWriter other;
        // The refusal must come before the file is created, which the next check confirms.
        EXPECT_EQ(-1, other.Open(refused.c_str(), 0));
        EXPECT_FALSE(std::filesystem::exists(refused));
        Write(writer, MakePes(0xC0, 1000, {}, Filled(200, 1)));
        Write(writer, MakePes(0xE0, 2000, {}, SequencePayload(100)));
        ASSERT_EQ(0, writer.Close());
        const Bytes bytes = ReadFileBytes(path);
        const Bytes block = HeaderBlock();
        ASSERT_GE(bytes.size(), block.size());
        EXPECT_TRUE(std::equal(block.begin(), block.end(), bytes.begin())) << path;
    }
}

TEST_F(ProgramStreamWriterTest, OpenFailsWhenTheFileCannotBeCreated) {
    ProgramStreamWriter writer;
    EXPECT_EQ(-1, writer.Open(TempPath(lumarq::test::JoinPath("no_such_folder", "x.mpg")).c_str(), 0));
    EXPECT_FALSE(writer.IsOpen());
    // The failed open leaves the process free to record.
    const std::string path = Path("after.mpg");
    EXPECT_EQ(0, writer.Open(path.c_str(), 0));
    writer.Close();
}

// A write that fails (the reader of a pipe went away, or the disk is full)
// is reported and stops the recording.
TEST_F(ProgramStreamWriterTest, WriteErrorsAreReported) {
    FailingWriteTarget target;
    ASSERT_TRUE(target.Ready());
    ProgramStreamWriter writer;
    // Raw mode sends packets to the target from the first one on. The open has to come before
    // Break: a pipe whose server is gone can no longer be opened.
    ASSERT_EQ(0, writer.Open(target.Path().c_str(), 1));
    target.Break();
    const Bytes packet = MakePes(0xE0, {}, {}, Filled(60000, 9), uint16_t{0});
    bool ok = true;
    // Buffered data may reach the target late, so an error need not show at the first packet. Up
    // to 40 packets of 60009 bytes, about 2.4 MB, are offered.
    for (int i = 0; i < 40 && ok; ++i)
        ok = writer.WritePacket(packet.data(), packet.size());
    EXPECT_FALSE(ok);
    EXPECT_EQ(ProgramStreamWriter::Failure::Write, writer.GetFailure());
    // Once a write has failed, later packets are refused, and Close does not reset the reported
    // failure.
    EXPECT_FALSE(writer.WritePacket(packet.data(), packet.size()));
    writer.Close();
    EXPECT_EQ(ProgramStreamWriter::Failure::Write, writer.GetFailure());
}

}  // namespace
