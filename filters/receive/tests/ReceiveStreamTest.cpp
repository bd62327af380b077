#include "filters/receive/ReceiveStream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>

#include "filters/receive/tests/PesTestData.h"
#include "testsupport/TempFolder.h"

using namespace rcvtest;

namespace {

constexpr int kLiveSize = CLiveBuffer::kSize;
using Clock = std::chrono::steady_clock;

class ReceiveStreamTest : public ::testing::Test {
protected:
    void TearDown() override {
        for (const std::string& path : m_paths)
            DeleteFileA(path.c_str());
    }
    std::string Path(const std::string& name) {
        m_paths.push_back(TempPath(name));
        return m_paths.back();
    }
    std::string WriteFixture(const std::string& name, const Bytes& bytes) {
        const std::string path = Path(name);
        EXPECT_TRUE(WriteFileBytes(path, bytes));
        return path;
    }
    // The host's side: copies bytes in at the write index and publishes it.
    void HostWrite(CReceiveStream& stream, const Bytes& bytes) {
        int write = stream.WriteIndex();
        for (uint8_t byte : bytes) {
            stream.LiveData()[write] = byte;
            write = (write + 1) % kLiveSize;
        }
        ASSERT_TRUE(stream.SetWriteIndex(write));
    }
    static Bytes ReadBytes(CReceiveStream& stream, LONG count, HRESULT* result = nullptr) {
        Bytes out(count);
        LONG got = -1;
        const HRESULT hr = stream.Read(out.data(), count, FALSE, &got);
        if (result)
            *result = hr;
        else
            EXPECT_EQ(S_OK, hr);
        out.resize(got < 0 ? 0 : got);
        return out;
    }

    std::vector<std::string> m_paths;
};

Bytes Pattern(size_t size, uint8_t seed) {
    Bytes bytes(size);
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<uint8_t>(seed + i * 31 + (i >> 8));
    return bytes;
}

TEST_F(ReceiveStreamTest, LiveReadsTakeWhatTheHostPublishedAcrossTheBufferEnd) {
    CReceiveStream stream;
    EXPECT_EQ(CReceiveStream::kReportedSize, stream.Size(nullptr));
    const Bytes first = Pattern(kLiveSize - 100, 1);
    HostWrite(stream, first);
    EXPECT_EQ(first, ReadBytes(stream, kLiveSize - 100));
    EXPECT_EQ(kLiveSize - 100, stream.ReadIndex());

    const Bytes wrapping = Pattern(300, 2);
    HostWrite(stream, wrapping);
    EXPECT_EQ(200, stream.WriteIndex());
    const Clock::time_point before = Clock::now();
    EXPECT_EQ(wrapping, ReadBytes(stream, 300));
    // Wine's 10 ms sleep may end a little early by this clock.
    EXPECT_GE(Clock::now() - before, std::chrono::milliseconds(5)) << "every live read waits once";
    EXPECT_EQ(200, stream.ReadIndex());

    EXPECT_FALSE(stream.SetWriteIndex(kLiveSize));
    EXPECT_FALSE(stream.SetWriteIndex(-1));
    EXPECT_EQ(200, stream.WriteIndex());

    // Stop drops what is unread; the reader goes on with what comes next
    // and never serves bytes of before again.
    HostWrite(stream, Pattern(50, 9));
    stream.DropLiveUnread();
    EXPECT_EQ(250, stream.ReadIndex());
    EXPECT_EQ(250, stream.WriteIndex());
    const Bytes after = Pattern(40, 10);
    HostWrite(stream, after);
    EXPECT_EQ(after, ReadBytes(stream, 40));
    stream.ResetLive();
    EXPECT_EQ(0, stream.WriteIndex());
    EXPECT_EQ(0u, stream.LiveOverruns());
}

// Too little data for 3 s: only what is there is handed on, never the old
// contents of the caller's buffer, and the read says it timed out.
TEST_F(ReceiveStreamTest, LiveTimeOutReportsOnlyTheBytesThatArrived) {
    CReceiveStream stream;
    const Bytes some = Pattern(10, 3);
    HostWrite(stream, some);
    Bytes out(100, 0xEE);
    LONG got = -1;
    const Clock::time_point before = Clock::now();
    EXPECT_EQ(VFW_E_TIMEOUT, stream.Read(out.data(), 100, FALSE, &got));
    EXPECT_GE(Clock::now() - before, std::chrono::milliseconds(2900));
    EXPECT_EQ(10, got);
    EXPECT_TRUE(std::equal(some.begin(), some.end(), out.begin()));
    EXPECT_EQ(1u, stream.GetCounters().liveTimeouts);
}

// A host that writes over unread bytes is caught: the lapped bytes are
// dropped and reading goes on with what comes next.
TEST_F(ReceiveStreamTest, HostOverrunningTheReaderIsCountedAndSkipped) {
    CReceiveStream stream;
    HostWrite(stream, Pattern(kLiveSize - 1, 4));  // full, nothing lapped yet
    EXPECT_EQ(0u, stream.LiveOverruns());
    HostWrite(stream, Pattern(11, 5));  // over the unread start
    EXPECT_EQ(1u, stream.LiveOverruns());
    const Bytes fresh = Pattern(50, 6);
    HostWrite(stream, fresh);
    EXPECT_EQ(fresh, ReadBytes(stream, 50));
    EXPECT_EQ(1u, stream.LiveOverruns());
}

TEST_F(ReceiveStreamTest, RecordsOnlyWhatIsServedFromTheLiveBuffer) {
    CReceiveStream stream;
    const std::string record = Path("live.pes");
    ASSERT_EQ(S_OK, stream.StartRecord(record.c_str(), 0));
    EXPECT_EQ(E_FAIL, stream.StartRecord(Path("second.pes").c_str(), 0)) << "one at a time";
    const Bytes audio = MakePes(0xC0, 100, {}, Filled(200, 1));
    const Bytes video = MakePes(0xE0, 200, {}, SequencePayload(300));
    Bytes live = audio;
    Append(live, video);
    HostWrite(stream, live);
    // Two reads cut the video packet; the last packet is written by the stop.
    EXPECT_EQ(300u, ReadBytes(stream, 300).size());
    EXPECT_EQ(live.size() - 300, ReadBytes(stream, static_cast<LONG>(live.size() - 300)).size());

    // Bytes of a recording are never recorded.
    const std::string file = WriteFixture("played.mpg", Pattern(0x30000, 7));
    ASSERT_EQ(S_OK, stream.LoadFile(file.c_str()));
    EXPECT_EQ(0x8000u, ReadBytes(stream, 0x8000).size());

    EXPECT_EQ(S_OK, stream.StopRecord());
    EXPECT_FALSE(stream.IsRecording());
    Bytes expected = live;
    Append(expected, {0x00, 0x00, 0x01, 0xB9});
    EXPECT_EQ(expected, ReadFileBytes(record));
    EXPECT_EQ(E_FAIL, stream.StopRecord());
}

TEST_F(ReceiveStreamTest, RecordingThatCannotBeCreatedStaysOff) {
    CReceiveStream stream;
    EXPECT_EQ(E_FAIL, stream.StartRecord(TempPath(lumarq::test::JoinPath("missing_folder", "x.mpg")).c_str(), 1));
    EXPECT_FALSE(stream.IsRecording());
    EXPECT_EQ(E_FAIL, stream.StopRecord());
}

TEST_F(ReceiveStreamTest, WriteErrorStopsTheRecordingAndStopRecordReportsIt) {
    FailingWriteTarget target;
    ASSERT_TRUE(target.Ready());
    CReceiveStream stream;
    ASSERT_EQ(S_OK, stream.StartRecord(target.Path().c_str(), 0));
    target.Break();
    const Bytes packet = MakePes(0xE0, {}, {}, Filled(60000, 9), uint16_t{0});
    for (int i = 0; i < 40 && stream.IsRecording(); ++i) {
        HostWrite(stream, packet);
        ReadBytes(stream, static_cast<LONG>(packet.size()));
    }
    EXPECT_FALSE(stream.IsRecording());
    EXPECT_EQ(CReceiveStream::kRecordWriteFailed, stream.StopRecord());
    EXPECT_EQ(E_FAIL, stream.StopRecord());
    // The process may record again.
    const std::string next = Path("after_failure.pes");
    EXPECT_EQ(S_OK, stream.StartRecord(next.c_str(), 0));
    EXPECT_EQ(S_OK, stream.StopRecord());
}

TEST_F(ReceiveStreamTest, LoadsOnlyRecordingsLongerThanTheHeldBackEnd) {
    CReceiveStream stream;
    EXPECT_EQ(E_FAIL, stream.LoadFile(TempPath("does_not_exist.mpg").c_str()));
    const std::string small = WriteFixture("small.mpg", Pattern(0x10000, 1));
    EXPECT_EQ(E_FAIL, stream.LoadFile(small.c_str()));
    EXPECT_FALSE(stream.HasFile());
    const std::string big = WriteFixture("big.mpg", Pattern(0x10001, 1));
    EXPECT_EQ(S_OK, stream.LoadFile(big.c_str()));
    EXPECT_EQ(0, stream.EndFlag());
    EXPECT_EQ(0x10001, stream.FileLength());
    EXPECT_EQ(E_FAIL, stream.LoadFile(big.c_str())) << "a second file";
    EXPECT_EQ(S_OK, stream.CloseFile());
    EXPECT_EQ(0, stream.FileLength());
    EXPECT_FALSE(stream.HasFile());
}

// Playback hands the file on in order, marks the end once fewer than two
// reads are left, and gives nothing for a read that would reach the end.
TEST_F(ReceiveStreamTest, PlaysARecordingInOrderUpToItsEnd) {
    const Bytes content = Pattern(10 * 0x10000 + 0x1234, 8);
    const std::string path = WriteFixture("play.mpg", content);
    CReceiveStream stream;
    ASSERT_EQ(S_OK, stream.LoadFile(path.c_str()));
    Bytes played;
    for (int i = 0; i < 10; ++i) {
        const Bytes got = ReadBytes(stream, 0x10000);
        ASSERT_EQ(0x10000u, got.size()) << "read " << i;
        Append(played, got);
        EXPECT_EQ(i < 8 ? 0 : 1, stream.EndFlag()) << "after read " << i;
    }
    EXPECT_TRUE(ReadBytes(stream, 0x1234).empty());
    EXPECT_TRUE(std::equal(played.begin(), played.end(), content.begin()));
    EXPECT_EQ(10 * 0x10000, stream.Position());

    ASSERT_EQ(S_OK, stream.MoveTo(0x1000));
    EXPECT_EQ(Bytes(content.begin() + 0x1000, content.begin() + 0x1100), ReadBytes(stream, 0x100));
}

// Fast forward hands on the I-pictures whole and in order, also after a
// long stretch without any, and ends at the end of the file.
TEST_F(ReceiveStreamTest, FastForwardPassesTheIPicturesAndEndsAtTheFileEnd) {
    struct Case {
        const char* name;
        bool aligned;
    };
    std::string kinds;
    for (int gop = 0; gop < 10; ++gop)
        kinds += "IPPPPPPPPPPP";
    kinds += std::string(300, 'P');  // 3 MB of a long group of pictures
    for (int gop = 0; gop < 10; ++gop)
        kinds += "IPPPPPPPPPPP";
    for (const Case& c : {Case{"disc style", false}, Case{"broadcast style", true}}) {
        const Recording recording = MakeRecording(kinds, 40000, 10000, c.aligned);
        const std::string path = WriteFixture(std::string("forward_") + (c.aligned ? "a" : "d") + ".mpg",
                                              recording.file);
        CReceiveStream stream;
        ASSERT_EQ(S_OK, stream.LoadFile(path.c_str()));
        ASSERT_TRUE(stream.StartFastForward());
        Bytes delivered;
        HRESULT hr = S_OK;
        while (hr == S_OK)
            Append(delivered, ReadBytes(stream, 0x8000, &hr));
        EXPECT_EQ(E_FAIL, hr) << c.name;
        EXPECT_EQ(1, stream.EndFlag()) << c.name;
        EXPECT_GT(stream.Position(), static_cast<LONGLONG>(recording.file.size()) - 0x80000) << c.name;
        // Each block moved on by nearly a whole block.
        EXPECT_LE(stream.GetCounters().trickBlocks, recording.file.size() / 0x70000 + 2) << c.name;

        // Whole I-pictures, in order, up to the last full block.
        size_t at = 0, pictures = 0;
        for (const Bytes& picture : recording.intraPictures) {
            if (delivered.size() - at < picture.size())
                break;
            ASSERT_TRUE(std::equal(picture.begin(), picture.end(), delivered.begin() + at))
                << c.name << ": I-picture " << pictures;
            at += picture.size();
            ++pictures;
        }
        size_t expected = 0;
        while (expected < recording.intraOffsets.size() &&
               recording.intraOffsets[expected] + 40000 + 0x2000 < recording.file.size() - 0x80000)
            ++expected;
        EXPECT_GE(pictures, expected) << c.name;
        stream.StopFastForward();
        EXPECT_FALSE(stream.IsForward());
    }
}

// Reverse play hands on the I-pictures newest first, each whole, without
// the one on screen when it starts, and ends below 1 MiB; also when it
// starts within the last block's length of the end.
TEST_F(ReceiveStreamTest, RewindPassesTheIPicturesBackwardsAndEndsNearTheStart) {
    std::string kinds;
    for (int gop = 0; gop < 40; ++gop)
        kinds += "IPPPPPPPPPPP";
    const Recording recording = MakeRecording(kinds, 40000, 10000, false);
    const std::string path = WriteFixture("rewind.mpg", recording.file);
    const LONGLONG size = static_cast<LONGLONG>(recording.file.size());
    struct Case {
        const char* name;
        LONGLONG start;
    };
    for (const Case& c : {Case{"middle", 4 * 0x100000}, Case{"last block", size - 0x40000}}) {
        CReceiveStream stream;
        ASSERT_EQ(S_OK, stream.LoadFile(path.c_str()));
        ASSERT_EQ(S_OK, stream.MoveTo(c.start));
        ASSERT_TRUE(stream.StartRewind());
        Bytes delivered;
        HRESULT hr = S_OK;
        while (hr == S_OK)
            Append(delivered, ReadBytes(stream, 0x8000, &hr));
        EXPECT_EQ(E_FAIL, hr) << c.name;
        EXPECT_EQ(1, stream.EndFlag()) << c.name;
        EXPECT_LT(stream.Position(), 0x100000) << c.name;

        // The newest I-picture that starts in the first block is the one on
        // screen: reverse play begins with the one before it. Near the end
        // the first block is the file's last.
        const size_t blockEnd = static_cast<size_t>(std::min(c.start + 0x80000, size));
        size_t newest = 0;
        while (newest + 1 < recording.intraOffsets.size() && recording.intraOffsets[newest + 1] + 6 < blockEnd)
            ++newest;
        ASSERT_GT(newest, 5u) << c.name;
        size_t at = 0;
        size_t index = newest;
        while (at < delivered.size()) {
            ASSERT_GT(index, 0u) << c.name << ": more than the I-pictures before the start";
            --index;
            const Bytes& picture = recording.intraPictures[index];
            ASSERT_LE(picture.size(), delivered.size() - at) << c.name;
            ASSERT_TRUE(std::equal(picture.begin(), picture.end(), delivered.begin() + at))
                << c.name << ": I-picture " << index;
            at += picture.size();
        }
        EXPECT_LT(recording.intraOffsets[index], static_cast<size_t>(0x180000)) << c.name << ": reached the start";
        stream.StopRewind();
    }
}

// A recording without pictures: both directions move on block by block and
// come to an end.
TEST_F(ReceiveStreamTest, TrickPlayMovesOnThroughAnAudioOnlyRecording) {
    const Recording recording = MakeRecording(std::string(48, 'a'), 0, 0, false);
    const std::string path = WriteFixture("audio.mpg", recording.file);
    CReceiveStream stream;
    ASSERT_EQ(S_OK, stream.LoadFile(path.c_str()));
    ASSERT_TRUE(stream.StartFastForward());
    HRESULT hr = S_OK;
    EXPECT_TRUE(ReadBytes(stream, 0x8000, &hr).empty());
    EXPECT_EQ(E_FAIL, hr);
    EXPECT_EQ(1, stream.EndFlag());
    stream.StopFastForward();

    stream.SetEndFlag(0);
    ASSERT_EQ(S_OK, stream.MoveTo(static_cast<LONGLONG>(recording.file.size()) - 0x80000));
    ASSERT_TRUE(stream.StartRewind());
    EXPECT_TRUE(ReadBytes(stream, 0x8000, &hr).empty());
    EXPECT_EQ(E_FAIL, hr);
    EXPECT_EQ(1, stream.EndFlag());
    EXPECT_LT(stream.Position(), 0x100000);
    stream.StopRewind();
}

}  // namespace
