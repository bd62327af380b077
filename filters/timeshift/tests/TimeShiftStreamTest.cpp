// The time-shift byte stream without DirectShow: live pass-through, storing
// and serving from the ring, laps over small parts, overruns, the push
// states of fast forward and backward, time-outs, failures and stopping.
#include <gtest/gtest.h>

#include <vfwmsgs.h>

#include <atomic>
#include <memory>
#include <vector>

#include "filters/timeshift/TimeShiftStream.h"
#include "filters/timeshift/tests/StreamFixtures.h"
#include "filters/timeshift/tests/TempFolder.h"
#include "testsupport/ForcedEndWatch.h"
#include "testsupport/WaitFor.h"

using namespace timeshift_test;
using lumarq::test::WaitFor;

namespace {

constexpr LONGLONG KiB = 1024;
constexpr LONGLONG MiB = 1024 * 1024;

std::vector<BYTE> Expected(const Content& content, LONGLONG position, LONG length) {
    std::vector<BYTE> bytes(length);
    content(position, bytes.data(), length);
    return bytes;
}

class RecordingEvents : public ITimeShiftEvents {
public:
    void OnTimeShiftFailed(HRESULT hr) override {
        failure = hr;
        failed.Set();
    }
    std::atomic<HRESULT> failure{S_OK};
    CAMEvent failed{TRUE};
};

struct StreamFixture : ::testing::Test {
    TempFolder folder;
    std::string prefix = folder.File("ts");
    // Outlives the writer thread, which reads it until TearDown.
    PictureUnits units;

    std::unique_ptr<CTimeShiftStream> stream;
    std::shared_ptr<FakeUpstream> upstream;
    Content content = PositionRecords;

    void Make(LONGLONG partSize, LONGLONG ringSize, Content with = PositionRecords) {
        content = with;
        stream = std::make_unique<CTimeShiftStream>(partSize);
        ASSERT_TRUE(stream->SetPathPrefix(prefix.c_str()));
        ASSERT_TRUE(stream->SetRingSize(ringSize));
        // However slow the writer thread runs, a read gets its data.
        stream->SetDataWaitLimit(lumarq::test::kHangLimitMs);
        upstream = std::make_shared<FakeUpstream>(content);
        stream->AttachUpstream(upstream);
    }
    // The upstream keeps the writer less than `window` bytes ahead of the
    // reader, and holds still during a push, so that the reader always keeps
    // pace and a push reaches the live edge, on a machine of any speed.
    void GateOnReader(LONGLONG window) {
        CTimeShiftStream* s = stream.get();
        upstream->gate = [s, window](LONGLONG) {
            return s->PushState() == CTimeShiftStream::PushNormal &&
                   s->WritePosition() - s->ReadPosition() < window;
        };
    }
    void TearDown() override {
        if (upstream)
            upstream->release.Set();
        stream.reset();
    }

    // Reads count bytes as the request engine does.
    HRESULT ReadSome(BYTE* buffer, LONG count, LONG* got) {
        stream->Lock();
        HRESULT hr = stream->SetPointer(0);
        if (hr == S_OK)
            hr = stream->Read(buffer, count, FALSE, got);
        stream->Unlock();
        return hr;
    }
    // Reads count bytes and checks that they are the upstream's from the
    // stream position where R stood (start: the upstream position at which
    // time shifting began).
    void ExpectReadAtR(LONGLONG start, LONG count) {
        std::vector<BYTE> buffer(count);
        stream->Lock();
        LONGLONG r = stream->ReadPosition();
        LONG got = 0;
        HRESULT hr = stream->Read(buffer.data(), count, FALSE, &got);
        stream->Unlock();
        ASSERT_EQ(S_OK, hr);
        ASSERT_EQ(count, got);
        ASSERT_EQ(Expected(content, start + r, count), buffer) << "read at R = " << r;
    }
};

TEST_F(StreamFixture, LiveReadsPassTheUpstreamBytesThroughAndOnlyThose) {
    Make(CRingFileBuffer::kPartSize, 8 * MiB);
    EXPECT_EQ(CTimeShiftStream::kConnectedLength, stream->Size(nullptr));
    EXPECT_EQ(S_OK, stream->SetPointer(CTimeShiftStream::kConnectedLength));
    EXPECT_EQ(S_FALSE, stream->SetPointer(-1));

    std::vector<BYTE> buffer(64 * KiB);
    LONG got = 0;
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(S_OK, ReadSome(buffer.data(), 64 * KiB, &got));
        ASSERT_EQ(64 * KiB, got);
        EXPECT_EQ(Expected(content, i * 64 * KiB, 64 * KiB), buffer);
    }

    // At the upstream's end: the real count, then nothing.
    upstream->limit = 3 * 64 * KiB + 1000;
    ASSERT_EQ(S_OK, ReadSome(buffer.data(), 64 * KiB, &got));
    EXPECT_EQ(1000, got);
    ASSERT_EQ(S_OK, ReadSome(buffer.data(), 64 * KiB, &got));
    EXPECT_EQ(0, got);

    upstream->failing = true;
    EXPECT_EQ(E_FAIL, ReadSome(buffer.data(), 64 * KiB, &got));
    EXPECT_EQ(0, got);
    EXPECT_FALSE(FileExists(prefix + "0")) << "live play writes no part file";

    // An upstream with nothing to give: the read gives up after the wait.
    upstream->failing = false;
    upstream->limit = -1;
    upstream->gate = [](LONGLONG) { return false; };
    stream->SetDataWaitLimit(50);
    EXPECT_EQ(VFW_E_TIMEOUT, ReadSome(buffer.data(), 64 * KiB, &got));
    EXPECT_EQ(0, got);

    // Part of the count came, then nothing more in time: the part is handed
    // over as a time-out, so the reader downstream reads on instead of
    // taking it for the stream's end.
    const LONGLONG from = upstream->position;
    upstream->pieceLimit = 1000;
    upstream->gate = [from](LONGLONG end) { return end <= from + 1000; };
    EXPECT_EQ(VFW_E_TIMEOUT, ReadSome(buffer.data(), 64 * KiB, &got));
    ASSERT_EQ(1000, got);
    EXPECT_EQ(Expected(content, from, 1000), std::vector<BYTE>(buffer.begin(), buffer.begin() + 1000));
}

TEST_F(StreamFixture, TimeShiftingServesExactlyTheBytesStoredAndStopDeletesThem) {
    Make(CRingFileBuffer::kPartSize, 32 * MiB);
    GateOnReader(2 * MiB);
    std::vector<BYTE> buffer(64 * KiB);
    LONG got = 0;
    for (int i = 0; i < 16; ++i)
        ASSERT_EQ(S_OK, ReadSome(buffer.data(), 64 * KiB, &got));
    const LONGLONG start = upstream->position;
    ASSERT_EQ(MiB, start);

    ASSERT_EQ(S_OK, stream->StartTimeShifting());
    EXPECT_TRUE(stream->IsActive());
    EXPECT_TRUE(FileExists(prefix + "0"));
    // Recording goes on while nobody reads.
    ASSERT_TRUE(WaitFor([&] { return FileSize(prefix + "0") >= MiB; }));

    // Reading back: the stream goes on exactly where the live part stopped.
    for (int i = 0; i < 64; ++i)
        ExpectReadAtR(start, 64 * KiB);
    EXPECT_EQ(4 * MiB, stream->ReadPosition());
    EXPECT_EQ(4 * MiB, stream->PlayPosition()) << "no wrap yet: offsets are stream positions";
    EXPECT_EQ(stream->WritePosition(), stream->PlayableHistory());

    stream->StopTimeShifting();
    EXPECT_FALSE(stream->IsActive());
    EXPECT_FALSE(stream->HasSession());
    EXPECT_FALSE(FileExists(prefix + "0"));
}

TEST_F(StreamFixture, TheRingLapsOverSmallPartsWithoutLosingOrRepeatingAByte) {
    const LONGLONG part = 256 * KiB;
    Make(part, 2 * MiB);
    GateOnReader(MiB);
    ASSERT_EQ(S_OK, stream->StartTimeShifting());
    const LONGLONG lapTotal = 12 * MiB;
    std::vector<BYTE> buffer(48 * KiB);
    ULONGLONG checksum = 0;
    ULONGLONG expected = 0;
    LONGLONG read = 0;
    std::vector<BYTE> reference(buffer.size());
    while (read < lapTotal) {
        LONG got = 0;
        ASSERT_EQ(S_OK, ReadSome(buffer.data(), static_cast<LONG>(buffer.size()), &got));
        ASSERT_EQ(static_cast<LONG>(buffer.size()), got);
        content(read, reference.data(), got);
        for (LONG i = 0; i < got; ++i) {
            checksum = checksum * 1000003 + buffer[i];
            expected = expected * 1000003 + reference[i];
        }
        read += got;
    }
    EXPECT_EQ(expected, checksum);
    EXPECT_EQ(0, stream->Overruns());
    EXPECT_TRUE(stream->Ring().Wrapped());
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(part, FileSize(prefix + std::to_string(i))) << "part " << i;
    EXPECT_FALSE(FileExists(prefix + "8"));
    EXPECT_EQ(MiB, stream->PlayableHistory());
    EXPECT_EQ(stream->WritePosition() - MiB, stream->OldestPosition());

    stream->StopTimeShifting();
    for (int i = 0; i < 8; ++i)
        EXPECT_FALSE(FileExists(prefix + std::to_string(i))) << "part " << i;
}

// A ring started as large as the free disk is cut to the time kept while it
// runs: before its first lap it takes a smaller size that still holds what
// is written, and laps there; a size below what is written waits for the
// next session.
TEST_F(StreamFixture, ARunningRingIsCutToASmallerSizeBeforeItsFirstLap) {
    Make(CRingFileBuffer::kPartSize, 64 * MiB);
    std::atomic<LONGLONG> allowed{100 * CTimeShiftStream::kWriterBlock};
    upstream->gate = [&allowed](LONGLONG end) { return end <= allowed; };
    ASSERT_EQ(S_OK, stream->StartTimeShifting());
    ASSERT_TRUE(WaitFor([&] { return stream->WritePosition() == allowed; }));

    ASSERT_TRUE(stream->SetRingSize(2 * MiB));
    allowed = 120 * CTimeShiftStream::kWriterBlock;
    ASSERT_TRUE(WaitFor([&] { return stream->WritePosition() == allowed; }));
    EXPECT_EQ(64 * MiB, stream->SessionRingSize()) << "a size below what is written";

    const LONGLONG cut = 4 * MiB;
    ASSERT_TRUE(stream->SetRingSize(cut));
    allowed = 400 * CTimeShiftStream::kWriterBlock;
    ASSERT_TRUE(WaitFor([&] { return stream->WritePosition() == allowed; }));
    EXPECT_EQ(cut, stream->SessionRingSize());
    EXPECT_TRUE(stream->Ring().Wrapped());
    EXPECT_EQ(cut, FileSize(prefix + "0")) << "the part ends at the new size";
    EXPECT_EQ(cut - CTimeShiftStream::kGuard, stream->PlayableHistory());
    // The oldest kept bytes and the newest are the stream's.
    ASSERT_EQ(S_OK, stream->SeekToOffset(0));
    EXPECT_EQ(allowed - (cut - CTimeShiftStream::kGuard), stream->ReadPosition());
    ExpectReadAtR(0, 64 * KiB);
    // A read wants twice its count stored ahead of it.
    ASSERT_EQ(S_OK, stream->SeekToOffset(stream->PlayableHistory() - 128 * KiB));
    ExpectReadAtR(0, 64 * KiB);
}

TEST_F(StreamFixture, AnOverrunMovesTheReaderToTheOldestKeptByteAndEndsAPush) {
    // Four rings' worth while nobody reads; then the writer stands still.
    Make(CRingFileBuffer::kPartSize, 2 * MiB);
    upstream->limit = 8 * MiB;
    stream->SetPushState(CTimeShiftStream::PushBackward);
    ASSERT_EQ(S_OK, stream->StartTimeShifting());
    ASSERT_TRUE(WaitFor([&] { return stream->WritePosition() == 8 * MiB; }));
    EXPECT_GE(stream->Overruns(), 2);
    EXPECT_EQ(CTimeShiftStream::PushNormal, stream->PushState());
    EXPECT_TRUE(stream->IsActive());
    EXPECT_LE(stream->WritePosition() - stream->ReadPosition(),
              2 * MiB - CTimeShiftStream::kOverrunMargin + CTimeShiftStream::kWriteBatch);
    // Where the reader was put, the bytes are the stream's.
    ExpectReadAtR(0, 64 * KiB);
    ExpectReadAtR(0, 64 * KiB);
}

TEST_F(StreamFixture, FastForwardGivesTheIPicturesInOrderUntilTheLiveEdge) {
    Make(CRingFileBuffer::kPartSize, 16 * MiB, units.AsContent());
    GateOnReader(4 * MiB);
    ASSERT_EQ(S_OK, stream->StartTimeShifting());
    ASSERT_TRUE(WaitFor([&] { return stream->WritePosition() >= 3 * MiB; }));
    ASSERT_EQ(S_OK, stream->SeekToOffset(0));

    stream->StartPush(CTimeShiftStream::PushForward, 1);
    const LONGLONG writtenAtPush = stream->WritePosition();
    std::vector<BYTE> output;
    std::vector<BYTE> buffer(4096);
    // The read that ends the push may already be a normal one: only the
    // reads before it count.
    for (int i = 0; i < 10000 && stream->PushState() == CTimeShiftStream::PushForward; ++i) {
        LONG got = 0;
        ASSERT_EQ(S_OK, ReadSome(buffer.data(), 4096, &got));
        if (stream->PushState() == CTimeShiftStream::PushForward)
            output.insert(output.end(), buffer.begin(), buffer.begin() + got);
    }
    ASSERT_EQ(CTimeShiftStream::PushNormal, stream->PushState()) << "the push did not reach the live edge";
    std::vector<LONG> tags = PictureUnits::Tags(output);
    ASSERT_GE(tags.size(), 30u);
    for (size_t i = 0; i < tags.size(); ++i)
        ASSERT_EQ(static_cast<LONG>(i), tags[i]) << "picture " << i;
    EXPECT_GE(stream->ReadPosition(), writtenAtPush - CTimeShiftStream::kTrickBlock) << "ended short of the live edge";
    EXPECT_EQ(0, stream->Fifo().GetFill());
    // Normal play goes on from R.
    ExpectReadAtR(0, 4096);
}

TEST_F(StreamFixture, FastBackwardGivesTheIPicturesNewestFirstUntilTheOldestData) {
    Make(CRingFileBuffer::kPartSize, 16 * MiB, units.AsContent());
    GateOnReader(4 * MiB);
    ASSERT_EQ(S_OK, stream->StartTimeShifting());
    ASSERT_TRUE(WaitFor([&] { return stream->WritePosition() >= 3 * MiB; }));
    ASSERT_EQ(S_OK, stream->SeekToOffset(2 * MiB));

    stream->StartPush(CTimeShiftStream::PushBackward, 1);
    std::vector<BYTE> output;
    std::vector<BYTE> buffer(4096);
    // The read that ends the push may already be a normal one: only the
    // reads before it count.
    for (int i = 0; i < 10000 && stream->PushState() == CTimeShiftStream::PushBackward; ++i) {
        LONG got = 0;
        ASSERT_EQ(S_OK, ReadSome(buffer.data(), 4096, &got));
        if (stream->PushState() == CTimeShiftStream::PushBackward)
            output.insert(output.end(), buffer.begin(), buffer.begin() + got);
    }
    ASSERT_EQ(CTimeShiftStream::PushNormal, stream->PushState());
    std::vector<LONG> tags = PictureUnits::Tags(output);
    // The first block (units 24..27 before R = 32 units) drops unit 27, the
    // picture on screen; then block after block back towards the start.
    ASSERT_GE(tags.size(), 16u);
    for (size_t i = 0; i < tags.size(); ++i)
        ASSERT_EQ(26 - static_cast<LONG>(i), tags[i]) << "picture " << i;
    EXPECT_LE(stream->ReadPosition(), 2 * CTimeShiftStream::kTrickBlock + 4096);
    ExpectReadAtR(0, 4096);
}

TEST_F(StreamFixture, ABackwardStepTheRingRefusesEndsThePushWhereTheReaderStands) {
    Make(CRingFileBuffer::kPartSize, 16 * MiB, units.AsContent());
    GateOnReader(4 * MiB);
    ASSERT_EQ(S_OK, stream->StartTimeShifting());
    ASSERT_TRUE(WaitFor([&] { return stream->WritePosition() >= MiB; }));
    ASSERT_EQ(S_OK, stream->SeekToOffset(0x60000));
    stream->StartPush(CTimeShiftStream::PushBackward, 1);
    ExpectReadAtR(0, 4096);
    EXPECT_EQ(CTimeShiftStream::PushNormal, stream->PushState());
    EXPECT_EQ(0x60000 + 4096, stream->ReadPosition());
}

TEST_F(StreamFixture, AReadThatTimesOutDeliversOnlyWhatIsStored) {
    Make(CRingFileBuffer::kPartSize, 16 * MiB);
    upstream->limit = MiB + 1000;
    stream->SetDataWaitLimit(200);
    ASSERT_EQ(S_OK, stream->StartTimeShifting());
    ASSERT_TRUE(WaitFor([&] { return stream->WritePosition() == MiB + 1000; }));

    for (int i = 0; i < 15; ++i)
        ExpectReadAtR(0, 64 * KiB);
    // 64 KiB + 1000 bytes are left: the read waits for twice its count in
    // vain, then takes only what is there, as a time-out (the reader
    // downstream reads on).
    std::vector<BYTE> buffer(64 * KiB, 0xCC);
    LONG got = 0;
    ASSERT_EQ(S_OK, ReadSome(buffer.data(), 40 * KiB, &got));
    EXPECT_EQ(40 * KiB, got);
    ASSERT_EQ(VFW_E_TIMEOUT, ReadSome(buffer.data(), 64 * KiB, &got)) << "what is stored, as a time-out";
    EXPECT_EQ(24 * KiB + 1000, got);
    EXPECT_EQ(Expected(content, 15 * 64 * KiB + 40 * KiB, got), std::vector<BYTE>(buffer.begin(), buffer.begin() + got));
    std::fill(buffer.begin(), buffer.end(), 0xCC);
    EXPECT_EQ(VFW_E_TIMEOUT, ReadSome(buffer.data(), 64 * KiB, &got));
    EXPECT_EQ(0, got);
    EXPECT_EQ(0xCC, buffer[0]);
    EXPECT_GE(stream->ReadTimeouts(), 2);
}

TEST_F(StreamFixture, AFailedRingWriteStopsTimeShiftingWithAnErrorEvent) {
    ASSERT_TRUE(CreateDirectoryA((prefix + "1").c_str(), nullptr));
    Make(256 * KiB, 4 * MiB);
    RecordingEvents events;
    stream->SetEvents(&events);
    ASSERT_EQ(S_OK, stream->StartTimeShifting());
    ASSERT_TRUE(events.failed.Wait(lumarq::test::kHangLimitMs));
    EXPECT_TRUE(FAILED(events.failure.load()));
    EXPECT_FALSE(stream->IsActive());
    EXPECT_LE(stream->WritePosition(), 256 * KiB) << "nothing counted that was not stored";

    // Live again: the bytes that come are the upstream's next ones.
    std::vector<BYTE> buffer(4096);
    stream->Lock();
    LONGLONG next = upstream->position;
    LONG got = 0;
    EXPECT_EQ(S_OK, stream->Read(buffer.data(), 4096, FALSE, &got));
    stream->Unlock();
    ASSERT_EQ(4096, got);
    EXPECT_EQ(Expected(content, next, 4096), buffer);

    // The writer has handed the upstream to the live reads: clearing the
    // ended session cancels nothing of theirs.
    const LONG cancels = upstream->cancels;
    stream->StopTimeShifting();
    EXPECT_EQ(cancels, upstream->cancels.load()) << "a live read's upstream was cancelled";
    EXPECT_FALSE(FileExists(prefix + "0"));
    RemoveDirectoryA((prefix + "1").c_str());
}

TEST_F(StreamFixture, AStartThatCannotOpenTheRingLeavesTheStreamLiveAndAUsersFileAlone) {
    const char text[] = "a file of the user's";
    const std::string usersFile = folder.File("mine0");
    WriteWholeFile(usersFile, text, sizeof(text));
    struct Case {
        const char* what;
        std::string prefix;
        HRESULT expected;  // S_OK: any failure
    };
    const Case cases[] = {
        {"no such folder", folder.File("missing\\ts"), S_OK},
        {"a file with the first part's name", folder.File("mine"), HRESULT_FROM_WIN32(ERROR_FILE_EXISTS)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Make(CRingFileBuffer::kPartSize, 4 * MiB);
        ASSERT_TRUE(stream->SetPathPrefix(c.prefix.c_str()));
        HRESULT hr = stream->StartTimeShifting();
        EXPECT_TRUE(FAILED(hr));
        if (c.expected != S_OK) {
            EXPECT_EQ(c.expected, hr);
        }
        EXPECT_FALSE(stream->IsActive());
        EXPECT_FALSE(stream->HasSession());
        std::vector<BYTE> buffer(4096);
        LONG got = 0;
        ASSERT_EQ(S_OK, ReadSome(buffer.data(), 4096, &got));
        EXPECT_EQ(Expected(content, 0, 4096), buffer);
        stream.reset();
        ASSERT_EQ(static_cast<LONGLONG>(sizeof(text)), FileSize(usersFile)) << "the user's file was changed";
    }
}

TEST_F(StreamFixture, StoppingAWriterWaitingUpstreamCancelsItsReadAndMovesNothing) {
    Make(CRingFileBuffer::kPartSize, 4 * MiB);
    upstream->limit = 100 * KiB;
    ASSERT_EQ(S_OK, stream->StartTimeShifting());
    ASSERT_TRUE(WaitFor([&] { return stream->WritePosition() == 100 * KiB; }));
    stream->StopTimeShifting();
    // Twice: a stop leaves nothing behind that holds up the next one.
    upstream->limit = -1;
    upstream->hang = true;
    upstream->cancels = 0;
    for (LONG round = 1; round <= 2; ++round) {
        ASSERT_EQ(S_OK, stream->StartTimeShifting());
        // The writer waits in an upstream that never answers by itself.
        ASSERT_TRUE(WaitFor([&] { return upstream->hungReads == round; }));
        stream->StopTimeShifting();
        EXPECT_EQ(round, upstream->cancels.load());
        EXPECT_EQ(0, stream->ForcedWriterStops());
        EXPECT_FALSE(stream->HasSession());
        EXPECT_FALSE(FileExists(prefix + "0"));
        EXPECT_EQ(0, stream->UpstreamFailures()) << "the cancel is no failure of the upstream";
    }
    // Live again from the byte after the last one the writer took.
    upstream->hang = false;
    std::vector<BYTE> buffer(4096);
    LONG got = 0;
    ASSERT_EQ(S_OK, ReadSome(buffer.data(), 4096, &got));
    ASSERT_EQ(4096, got);
    EXPECT_EQ(Expected(content, 100 * KiB, 4096), buffer);
}

TEST_F(StreamFixture, AWriterWhoseUpstreamIgnoresTheCancelIsEndedByForceAsTheLastResort) {
    lumarq::test::ExpectForcedThreadEnd();
    Make(CRingFileBuffer::kPartSize, 4 * MiB);
    upstream->hang = true;
    upstream->ignoresCancel = true;
    ASSERT_EQ(S_OK, stream->StartTimeShifting());
    ASSERT_TRUE(WaitFor([&] { return upstream->hungReads == 1; }));
    stream->StopTimeShifting();
    EXPECT_EQ(1, upstream->cancels.load());
    EXPECT_EQ(1, stream->ForcedWriterStops());
    EXPECT_FALSE(stream->HasSession());
    EXPECT_FALSE(FileExists(prefix + "0"));
}

TEST_F(StreamFixture, ABatchIsStoredWhileTheUpstreamHasNothingNew) {
    Make(CRingFileBuffer::kPartSize, 4 * MiB);
    // Less than a batch, then nothing: the blocks read must not wait for
    // the upstream's next one.
    upstream->gate = [](LONGLONG end) { return end <= 3 * CTimeShiftStream::kWriterBlock; };
    ASSERT_EQ(S_OK, stream->StartTimeShifting());
    ASSERT_TRUE(WaitFor([&] { return stream->WritePosition() == 3 * CTimeShiftStream::kWriterBlock; }));
    ExpectReadAtR(0, CTimeShiftStream::kWriterBlock);
    EXPECT_EQ(0, stream->UpstreamFailures()) << "an upstream with nothing yet has not failed";
}

TEST_F(StreamFixture, SettingsAndOffsetsKeepToTheirRanges) {
    Make(CRingFileBuffer::kPartSize, 3 * MiB);
    EXPECT_TRUE(stream->SetPathPrefix(std::string(259, 'a').c_str()));
    EXPECT_FALSE(stream->SetPathPrefix(std::string(260, 'a').c_str()));
    EXPECT_EQ(std::string(259, 'a'), stream->PathPrefix());
    ASSERT_TRUE(stream->SetPathPrefix(prefix.c_str()));
    EXPECT_FALSE(stream->SetRingSize(CTimeShiftStream::kGuard));
    EXPECT_EQ(3 * MiB, stream->RingSize());
    EXPECT_EQ(E_FAIL, stream->SeekToOffset(0)) << "not time shifting";

    upstream->limit = 5 * MiB;
    ASSERT_EQ(S_OK, stream->StartTimeShifting());
    ASSERT_TRUE(WaitFor([&] { return stream->WritePosition() == 5 * MiB; }));
    // The ring has wrapped: offset 0 is W - (S - G).
    EXPECT_EQ(2 * MiB, stream->PlayableHistory());
    EXPECT_EQ(3 * MiB, stream->OldestPosition());
    EXPECT_EQ(E_INVALIDARG, stream->SeekToOffset(-1));
    EXPECT_EQ(E_INVALIDARG, stream->SeekToOffset(2 * MiB + 1));
    ASSERT_EQ(S_OK, stream->SeekToOffset(0x10000));
    EXPECT_EQ(3 * MiB + 0x10000, stream->ReadPosition());
    EXPECT_EQ(0x10000, stream->PlayPosition());
    ExpectReadAtR(0, 4096);

    // A running ring keeps its size; the next one takes the new size.
    ASSERT_TRUE(stream->SetRingSize(8 * MiB));
    EXPECT_EQ(3 * MiB, stream->SessionRingSize());
    EXPECT_EQ(2 * MiB, stream->PlayableHistory());
    stream->StopTimeShifting();
    EXPECT_EQ(8 * MiB, stream->SessionRingSize());
}

}  // namespace
