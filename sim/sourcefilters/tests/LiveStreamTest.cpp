// The source's live stream without DirectShow: the byte queue between the
// receiving thread and the pin, which packets pass for a service, the own
// tuning, and LiveSource as the device layer drives it.
#include <gtest/gtest.h>

#include <algorithm>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "lumarq/TeletextPageFile.h"
#include "sim/broadcast/Mpeg2Video.h"
#include "sim/receivers/TsDumpRing.h"
#include "sim/sourcefilters/LiveByteQueue.h"
#include "sim/sourcefilters/EsFormats.h"
#include "sim/sourcefilters/LiveSource.h"
#include "sim/sourcefilters/ServicePidFilter.h"
#include "sim/sourcefilters/SourceTuning.h"
#include "sim/sourcefilters/tests/CoreTestSupport.h"
#include "sim/sourcefilters/tests/TestDescription.h"
#include "sim/sourcefilters/TsDemux.h"
#include "testsupport/TempFolder.h"
#include "testsupport/WaitFor.h"

namespace {

using coretest::Bytes;
using lumarq::test::WaitFor;
using std::chrono::milliseconds;
using namespace filtertest;

constexpr std::size_t kPacket = sim::kTransportPacketSize;
// Bounds waits that are expected to succeed. A working run ends them early, so the limit costs
// time only when something hangs.
constexpr milliseconds kHangLimit(lumarq::test::kHangLimitMs);

// The bytes from..to of the stream, as far as it reaches.
Bytes Part(const Bytes& stream, std::size_t from, std::size_t to) {
    // Both ends are limited to the stream, and the end is never before the start. For a stream of
    // 10 bytes, 8 to 20 gives the last two bytes and 12 to 20 gives none, which lets a caller step
    // past the end without a check of its own.
    from = std::min(from, stream.size());
    to = std::min(std::max(from, to), stream.size());
    return Bytes(stream.begin() + static_cast<std::ptrdiff_t>(from), stream.begin() + static_cast<std::ptrdiff_t>(to));
}

// A read takes nothing before all its bytes are there, and then all of
// them in the order written, also when they come from another thread.
TEST(LiveByteQueue, AReadWaitsForAllItsBytes) {
    sim::LiveByteQueue queue(188 * 10, 188);
    const uint8_t first[2] = {1, 1};
    queue.Write(first, sizeof(first));
    uint8_t out[6] = {};
    // Two of the six bytes asked for are there and the time allowed is zero, so the read reports a
    // time-out at once. The count that follows shows the two bytes were left in place.
    EXPECT_EQ(sim::LiveByteQueue::ReadResult::TimedOut, queue.Read(out, sizeof(out), milliseconds(0)));
    EXPECT_EQ(2u, queue.Held());

    // The thread adds two bytes twice. After the first pair four are held, which must not satisfy
    // the read; the second pair makes six and completes it.
    std::thread writer([&queue] {
        for (uint8_t i = 2; i <= 3; ++i) {
            const uint8_t bytes[2] = {i, i};
            queue.Write(bytes, sizeof(bytes));
        }
    });
    EXPECT_EQ(sim::LiveByteQueue::ReadResult::Complete, queue.Read(out, sizeof(out), kHangLimit));
    // Joined before the comparison, so that no later failure can leave a joinable thread behind,
    // whose destructor would end the program.
    writer.join();
    const uint8_t expected[6] = {1, 1, 2, 2, 3, 3};
    EXPECT_EQ(0, std::memcmp(expected, out, sizeof(out)));
}

TEST(LiveByteQueue, ATimedOutReadTakesNothing) {
    sim::LiveByteQueue queue(188 * 10, 188);
    const uint8_t bytes[3] = {7, 8, 9};
    queue.Write(bytes, sizeof(bytes));
    uint8_t out[4] = {};
    // Unlike the read with no time at all above, this one really waits before giving up, and three
    // of four bytes must still be there afterwards.
    EXPECT_EQ(sim::LiveByteQueue::ReadResult::TimedOut, queue.Read(out, sizeof(out), milliseconds(20)));
    EXPECT_EQ(3u, queue.Held());
}

TEST(LiveByteQueue, DropsWholeOldPacketsWhenNobodyReads) {
    sim::LiveByteQueue queue(kPacket * 4, kPacket);
    uint8_t out[kPacket] = {};
    // Ten bytes go in and out first, so the packets that follow start at offset 10 of the stream
    // and not at a multiple of the packet size. Dropping whole packets must work from there too.
    queue.Write(out, 10);
    EXPECT_EQ(sim::LiveByteQueue::ReadResult::Complete, queue.Read(out, 10, milliseconds(0)));
    // Six packets meet room for four. Packets 0 and 1 are dropped, 2 to 5 stay, which gives the
    // two counts below and makes 2 the first value read.
    for (uint8_t i = 0; i < 6; ++i) {
        Bytes packet(kPacket, i);
        queue.Write(packet.data(), packet.size());
    }
    EXPECT_EQ(4 * kPacket, queue.Held());
    EXPECT_EQ(2 * kPacket, queue.DroppedBytes());
    ASSERT_EQ(sim::LiveByteQueue::ReadResult::Complete, queue.Read(out, kPacket, milliseconds(0)));
    EXPECT_EQ(2, out[0]);
    // The first and the last byte both come from packet 2, so the read begins at a packet's start
    // and does not straddle two packets.
    EXPECT_EQ(2, out[kPacket - 1]);
}

// A read that would wait until a hang ends with the flush instead.
TEST(LiveByteQueue, AFlushEndsAWaitingRead) {
    sim::LiveByteQueue queue(188 * 10, 188);
    // The flush may come before the read starts or while it waits. Both orders must give the same
    // result, so the threads need no further agreement.
    std::thread flusher([&queue] { queue.BeginFlush(); });
    uint8_t out[4];
    EXPECT_EQ(sim::LiveByteQueue::ReadResult::Flushing, queue.Read(out, sizeof(out), kHangLimit));
    flusher.join();
    // The queue stays in the flushing state until this call; after it, bytes written can be read
    // again.
    queue.EndFlush();
    queue.Write(out, sizeof(out));
    EXPECT_EQ(sim::LiveByteQueue::ReadResult::Complete, queue.Read(out, sizeof(out), milliseconds(0)));
}

// Walks one filter through its states in order, so each step builds on the selection and the
// changes made before it.
TEST(ServicePidFilter, PassesWhatTheSelectionAsksFor) {
    sim::ServicePidFilter filter;
    // Before any selection nothing passes, not even the program association table on PID 0.
    EXPECT_FALSE(filter.Passes(0));
    // The arguments are the video, audio and clock PIDs and the service number. The clock has a
    // PID of its own here, 0x120, to show that it passes independently of video and audio.
    filter.Select(0x101, 0x102, 0x100 + 0x20, 201);
    EXPECT_EQ(sim::ServicePidFilter::Mode::Service, filter.GetMode());
    EXPECT_TRUE(filter.Passes(0x0000));
    EXPECT_FALSE(filter.Passes(0x0100)) << "the PMT PID is not known yet";
    // The selection does not name the program map's PID, so it has to be supplied afterwards, once
    // it has been found.
    filter.SetPmtPid(0x100);
    for (uint16_t pid : {0x0000, 0x0100, 0x0101, 0x0102, 0x0120})
        EXPECT_TRUE(filter.Passes(pid)) << pid;
    for (uint16_t pid : {0x0011, 0x0012, 0x0103, 0x1FFF})
        EXPECT_FALSE(filter.Passes(pid)) << pid;
    // The new audio PID replaces the selected one and is not added to it, so 0x102 stops passing.
    filter.SetAudioPid(0x103);
    EXPECT_TRUE(filter.Passes(0x103));
    EXPECT_FALSE(filter.Passes(0x102));
    filter.SetSubtitlePid(0x105);
    EXPECT_TRUE(filter.Passes(0x105));
    filter.Select(0x101, 0x102, 0x101, 201);
    EXPECT_FALSE(filter.Passes(0x105)) << "a new selection has no subtitles";

    // PIDs without a service number let the whole multiplex through, while four zeros, further
    // down, stop it.
    filter.Select(0, 1, 1, 0);
    EXPECT_EQ(sim::ServicePidFilter::Mode::Everything, filter.GetMode());
    EXPECT_TRUE(filter.Passes(0x1234));
    filter.Select(0, 0, 0, 0);
    EXPECT_EQ(sim::ServicePidFilter::Mode::Stopped, filter.GetMode());
    EXPECT_FALSE(filter.Passes(0));
}

// The receiver sees the difference between signal and oscillator. For 11778 the oscillators 10600
// and 9750 give 1178 and 2028; for 11000 the oscillator 9750 gives 1250.
TEST(SourceTuning, ASatelliteSignalNeedsAnOscillatorThatBringsItIntoBand) {
    EXPECT_TRUE(sim::LnbReaches({1, 10600, 9750}, 11778));
    EXPECT_TRUE(sim::LnbReaches({1, 9750, 10600}, 11000));
    // Both oscillators of this pair lie far below the signal and leave 6628 and 6028, which is
    // above the band. The next case leaves 478, which is below it.
    EXPECT_FALSE(sim::LnbReaches({0, 5150, 5750}, 11778));
    EXPECT_FALSE(sim::LnbReaches({2, 11300, 0}, 11778));
    // An oscillator of zero counts as absent. It must not be taken as one that leaves the
    // frequency unchanged.
    EXPECT_FALSE(sim::LnbReaches({1, 0, 0}, 1500));
    // 10950 - 10000 = 950, exactly the lower edge, so the comparison there is strict.
    EXPECT_FALSE(sim::LnbReaches({2, 10000, 0}, 10950)) << "the band edge itself is out";
    // Satellite frequencies arrive in MHz and are multiplied by 1000; terrestrial ones are in kHz
    // already. A negative frequency becomes zero instead of wrapping to a huge unsigned value.
    EXPECT_EQ(11778000u, sim::TunedKhz(sim::DeliveryFamily::Satellite, 11778));
    EXPECT_EQ(506000u, sim::TunedKhz(sim::DeliveryFamily::Terrestrial, 506000));
    EXPECT_EQ(0u, sim::TunedKhz(sim::DeliveryFamily::Cable, -5));
    EXPECT_EQ(sim::Polarisation::Vertical, sim::TunedPolarisation(sim::DeliveryFamily::Satellite, 0));
    EXPECT_EQ(sim::Polarisation::Horizontal, sim::TunedPolarisation(sim::DeliveryFamily::Satellite, 1));
    // Polarisation counts for satellite only, so the same 0 that means vertical there leaves it
    // open for cable.
    EXPECT_EQ(sim::Polarisation::Any, sim::TunedPolarisation(sim::DeliveryFamily::Cable, 0));
}

class LiveSourceTest : public ::testing::Test {
protected:
    static constexpr milliseconds kLockDelay{50};

    // Declared before source_, which is constructed from it; members are initialised in the order
    // of their declaration.
    std::shared_ptr<const sim::Broadcast> broadcast_ =
        std::make_shared<const sim::Broadcast>(coretest::TestBroadcast());
    sim::LiveSource source_{broadcast_, kLockDelay};

    // Polls the program query until it ends.
    sim::ProgramQuery::Status WaitForQuery(int* count) {
        sim::ProgramQuery::Status status = sim::ProgramQuery::Status::Running;
        // The status is assigned inside the condition, so the value that ended the wait is the one
        // returned. If the wait runs out, Running is returned and the caller's comparison fails.
        WaitFor([&] { return (status = source_.PollProgramQuery(count)) != sim::ProgramQuery::Status::Running; });
        return status;
    }

    Bytes ReadOutput(std::size_t packets) {
        Bytes bytes(packets * kPacket);
        EXPECT_EQ(sim::LiveByteQueue::ReadResult::Complete,
                  source_.Output().Read(bytes.data(), bytes.size(), kHangLimit));
        return bytes;
    }

    // Hands the stream to the linked source through the dump, a part at a
    // time, each once the source has read the one before (the dump's ring
    // would otherwise run over).
    void Feed(sim::TsDumpRingWriter& dump, const Bytes& stream) {
        // A part is 312 packets, 58656 bytes. A stream of 1250 packets goes over in four full
        // parts and one of two packets.
        constexpr std::size_t kPart = 312 * kPacket;
        for (std::size_t at = 0; at < stream.size(); at += kPart) {
            const std::size_t size = std::min(kPart, stream.size() - at);
            dump.Write(stream.data() + at, size);
            // The source's counter runs on over the whole test, so the packets fed are added up
            // across calls as well. Starting from zero each time would let a second call's wait
            // end before its data was read.
            fed_ += size / kPacket;
            ASSERT_TRUE(WaitFor([&] { return source_.Counters().packets >= fed_; }));
        }
    }

    uint64_t fed_ = 0;
};

// The tuning calls build on each other: each one shows what a change of frequency, oscillator or
// polarisation does to the lock left by the calls before it.
TEST_F(LiveSourceTest, OwnTuningLocksToTheMultiplexOfTheFrequency) {
    EXPECT_EQ(3, source_.FrontEndCount());
    EXPECT_EQ(31, source_.FrontEndType(1));
    EXPECT_EQ(36, source_.FrontEndType(3));
    // Front ends are numbered from 1 to 3. Numbers outside that range give type 0 and cannot be
    // selected.
    EXPECT_EQ(0, source_.FrontEndType(4));
    EXPECT_FALSE(source_.SelectFrontEnd(0));

    EXPECT_TRUE(source_.Tune(kTerrestrialKhz, 0));
    EXPECT_TRUE(source_.Signal().locked);
    EXPECT_TRUE(source_.Tune(kCableKhz, 0));
    // A frequency that carries no multiplex also ends the lock from the cable tuning before it, as
    // the missing signal shows.
    EXPECT_FALSE(source_.Tune(500000, 0));
    EXPECT_FALSE(source_.Signal().present);

    EXPECT_FALSE(source_.Tune(kSatelliteMhz, 1)) << "no LNB set";
    source_.SetLnb({0, 5150, 5750});
    EXPECT_FALSE(source_.Tune(kSatelliteMhz, 1)) << "a C-band LNB";
    source_.SetLnb({1, 10600, 9750});
    // The oscillators fit by now, so only the polarisation can cause this refusal: 0 is vertical
    // and 1 horizontal for a satellite.
    EXPECT_FALSE(source_.Tune(kSatelliteMhz, 0)) << "the other polarisation";
    EXPECT_TRUE(source_.Tune(kSatelliteMhz, 1));
}

TEST_F(LiveSourceTest, AProgramQueryFindsTheServicesOfTheTunedMultiplex) {
    ASSERT_TRUE(source_.Tune(kTerrestrialKhz, 0));
    source_.StartProgramQuery();
    int count = 0;
    ASSERT_EQ(sim::ProgramQuery::Status::Done, WaitForQuery(&count));
    EXPECT_EQ(3, count);

    // The caller supplies the memory as two chains, one through part1Link and one through
    // part2Link. They run from records[2] down to records[0], against the array order, so a fill
    // that stepped through memory instead of following the links would be noticed.
    ChannelRecord records[3] = {};
    records[2].part1Link = &records[1].service1;
    records[2].part2Link = &records[1].service2;
    records[1].part1Link = &records[0].service1;
    records[1].part2Link = &records[0].service2;
    EXPECT_EQ(3, source_.FillRecords(&records[2].service1, &records[2].service2));
    // The first service found lands in the head of the chain, records[2], and the third in its
    // last link, records[0].
    EXPECT_EQ(201, records[2].service2.serviceId);
    EXPECT_STREQ("Terra Two", records[1].service1.programName);
    EXPECT_EQ(203, records[0].service2.serviceId);

    // An aborted query reports failure and a count of zero, even though the query before it had
    // found three services.
    source_.StartProgramQuery();
    source_.AbortProgramQuery();
    EXPECT_EQ(sim::ProgramQuery::Status::Failed, source_.PollProgramQuery(&count));
    EXPECT_EQ(0, count);
}

TEST_F(LiveSourceTest, TheOutputCarriesTheSelectedServiceOnly) {
    ASSERT_TRUE(source_.Tune(kTerrestrialKhz, 0));
    source_.SelectPids(kTerraTwo.videoPid, kTerraTwo.audioPid, kTerraTwo.pcrPid, kTerraTwo.serviceId);
    const Bytes stream = ReadOutput(400);
    // The program association table, the service's program map and its streams, with nothing from
    // the other services. The map's PID is not among the arguments of SelectPids, so the source
    // has to take it from the stream.
    const std::set<uint16_t> expected = {0x0000, 0x0110, 0x0111, 0x0112};
    EXPECT_EQ(expected, coretest::PidsOf(stream));

    source_.SelectPids(0, 0, 0, 0);
    // Stopping also empties the queue, so a reader cannot get packets of the old service later.
    EXPECT_EQ(0u, source_.Output().Held()) << "all zero stops the stream";

    source_.SelectPids(kTerraOne.videoPid, kTerraOne.audioPid, kTerraOne.pcrPid, kTerraOne.serviceId);
    // Packets with the old audio PID may already be queued at this point. They are dropped next,
    // because the check on 0x0102 would otherwise find them.
    source_.SetAudioPid(0x0103);
    // What came before the audio PID changed.
    source_.DropHeldOutput();
    const std::set<uint16_t> pids = coretest::PidsOf(ReadOutput(400));
    EXPECT_TRUE(pids.count(0x0103));
    EXPECT_FALSE(pids.count(0x0102));
}

TEST_F(LiveSourceTest, TeletextPagesOfTheSelectedServiceGoToTheDataFolder) {
    lumarq::test::TempFolder folder;
    const std::string data = folder.File("Data");
    ASSERT_TRUE(source_.Tune(kTerrestrialKhz, 0));
    source_.SelectPids(kTerraOne.videoPid, kTerraOne.audioPid, kTerraOne.pcrPid, kTerraOne.serviceId);
    ASSERT_TRUE(source_.SetTeletextFolder(data));
    // The file name is made of the page and the sub-page, here page 150 with sub-page 0.
    const std::string page150 = lumarq::test::JoinPath(data, "150_00.dat");
    // Pages are written as they come by in the stream, at no moment the test knows, so it tries to
    // open the file until that succeeds.
    EXPECT_TRUE(WaitFor([&] {
        std::FILE* file = std::fopen(page150.c_str(), "rb");
        if (file)
            std::fclose(file);
        return file != nullptr;
    }));
    EXPECT_TRUE(source_.SetTeletextFolder(""));
    // A folder that cannot be made is refused.
    EXPECT_FALSE(source_.SetTeletextFolder(folder.File("missing") + "\\Data"));
}

// Fed through a dump, the stream stops where the test says, so that the
// source cannot learn more after it forgot.
TEST_F(LiveSourceTest, GuideAndSubtitlesAreThoseOfTheSelectedService) {
    sim::TsDumpRingWriter dump;
    ASSERT_EQ(S_OK, dump.Create());
    ASSERT_TRUE(source_.LinkToDump(dump.StreamNumber()));
    source_.SelectPids(kTerraOne.videoPid, kTerraOne.audioPid, kTerraOne.pcrPid, kTerraOne.serviceId);
    // Feed returns only after the source has counted the packets, so the guide can be checked
    // directly without waiting for it.
    Feed(dump, coretest::Generate(coretest::MuxOf(sim::DeliveryFamily::Terrestrial), 1500));
    const std::vector<sim::EitEvent> events = source_.Events();
    ASSERT_EQ(2u, events.size());
    EXPECT_EQ("Now On One", events[0].title);
    EXPECT_EQ(1, source_.DvbSubtitleInfo()[80]);
    // The radio service has no events and no subtitles in this stream. What was learned for the
    // first service must not show through.
    source_.SelectPids(kTerraRadio.videoPid, kTerraRadio.audioPid, kTerraRadio.pcrPid, kTerraRadio.serviceId);
    EXPECT_TRUE(source_.Events().empty());
    EXPECT_EQ(0, source_.DvbSubtitleInfo()[80]);
    // The first service is selected again, but no more data comes from the dump. An empty guide
    // therefore means the events were really forgotten and not merely hidden by the other
    // selection.
    source_.ForgetProgramData();
    source_.SelectPids(kTerraOne.videoPid, kTerraOne.audioPid, kTerraOne.pcrPid, kTerraOne.serviceId);
    EXPECT_TRUE(source_.Events().empty());
}

// A recording is a program stream of the service: its video when asked
// for, and its audio; it reaches the file while it runs.
TEST_F(LiveSourceTest, ARecordingIsAProgramStreamOfTheService) {
    const lumarq::test::TempFolder folder{"sim_recording_"};
    const struct {
        const char* name;
        // The service stays the same in both runs and has video, so its absence in the second
        // recording can come only from this flag.
        bool video;
        bool expectVideo;
    } cases[] = {
        {"tv.mpg", true, true},
        {"radio.mpg", false, false},
    };
    ASSERT_TRUE(source_.Tune(kTerrestrialKhz, 0));
    source_.SelectPids(kTerraTwo.videoPid, kTerraTwo.audioPid, kTerraTwo.pcrPid, kTerraTwo.serviceId);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string recording = folder.File(c.name);
        const char* path = recording.c_str();
        ASSERT_TRUE(source_.StartRecording(path, c.video, 0, 0));
        // The refusal must leave the first recording running, which the wait for its growing file
        // then confirms.
        EXPECT_FALSE(source_.StartRecording(path, c.video, 0, 0)) << "one recording at a time";
        // The size is asked for while the recording is open. Waiting until it passes 2048 bytes
        // shows that data gets to the file before the stop.
        EXPECT_TRUE(WaitFor([&] {
            WIN32_FILE_ATTRIBUTE_DATA attributes = {};
            return GetFileAttributesExA(path, GetFileExInfoStandard, &attributes) &&
                   attributes.nFileSizeLow > 2048;
        }));
        // The file is read only after the stop, because the end code checked below is the last
        // thing in it.
        source_.StopRecording();
        Bytes recorded;
        if (std::FILE* file = std::fopen(path, "rb")) {
            uint8_t buffer[4096];
            for (std::size_t got; (got = std::fread(buffer, 1, sizeof(buffer), file)) > 0;)
                recorded.insert(recorded.end(), buffer, buffer + got);
            std::fclose(file);
        }
        auto holds = [&](std::initializer_list<uint8_t> code) {
            return std::search(recorded.begin(), recorded.end(), code.begin(), code.end()) != recorded.end();
        };
        // Makes sure the file is long enough for the slices of four bytes at its start and end to
        // be taken.
        ASSERT_GT(recorded.size(), 18u);
        // A program stream opens with the pack start code 00 00 01 BA and closes with the end code
        // 00 00 01 B9.
        EXPECT_EQ((Bytes{0, 0, 1, 0xBA}), Bytes(recorded.begin(), recorded.begin() + 4));
        EXPECT_EQ((Bytes{0, 0, 1, 0xB9}), Bytes(recorded.end() - 4, recorded.end()));
        // C0 is the stream number of the first audio stream and E0 that of the first video stream.
        // The audio must be there in both runs, the video only when it was asked for.
        EXPECT_TRUE(holds({0, 0, 1, 0xC0}));
        EXPECT_EQ(c.expectVideo, holds({0, 0, 1, 0xE0}));
    }
    EXPECT_FALSE(source_.StartRecording("Z:\\no\\such\\folder\\file.mpg", true, 0, 0));
}

TEST_F(LiveSourceTest, ALinkedSourceReadsTheDumpsStreamAndDoesNotTune) {
    sim::TsDumpRingWriter dump;
    ASSERT_EQ(S_OK, dump.Create());
    // A stream number that no dump has is refused, and the source can still be linked to the right
    // one afterwards.
    EXPECT_FALSE(source_.LinkToDump(dump.StreamNumber() + 1000));
    ASSERT_TRUE(source_.LinkToDump(dump.StreamNumber()));
    EXPECT_EQ(0, source_.FrontEndCount()) << "no model code yet";
    source_.SetModelCode(36);
    EXPECT_EQ(1, source_.FrontEndCount());
    EXPECT_EQ(36, source_.FrontEndType(1));
    // While linked, the source takes what the dump delivers, so even a frequency that carries a
    // multiplex is refused and gives no lock.
    EXPECT_FALSE(source_.Tune(kTerrestrialKhz, 0));
    EXPECT_FALSE(source_.Signal().locked);

    // Query and selection come before the first packet, since the stream passes only once and the
    // tables are to be read from it.
    source_.StartProgramQuery();
    source_.SelectPids(kTerraOne.videoPid, kTerraOne.audioPid, kTerraOne.pcrPid, kTerraOne.serviceId);
    const Bytes stream = coretest::Generate(coretest::MuxOf(sim::DeliveryFamily::Terrestrial), 2500);
    // Half of the stream, rounded down to a whole packet so that each part begins at a packet
    // boundary. For 2500 packets that is packet 1250.
    std::size_t at = stream.size() / 2 / kPacket * kPacket;
    Feed(dump, Part(stream, 0, at));
    // Locked while the stream arrives: each packet more renews the lock for
    // a test kept off the processor for longer than a lock lasts.
    EXPECT_TRUE(WaitFor([&] {
        // Once the stream is used up, Part gives an empty piece and Feed does nothing with it, so
        // this loop cannot run past the end.
        Feed(dump, Part(stream, at, at + kPacket));
        at += kPacket;
        return source_.Signal().locked;
    }));
    Feed(dump, Part(stream, at, stream.size()));
    int count = 0;
    EXPECT_EQ(sim::ProgramQuery::Status::Done, WaitForQuery(&count));
    EXPECT_EQ(3, count);
    EXPECT_EQ(std::set<uint16_t>({0x0000, 0x0100, 0x0101, 0x0102}), coretest::PidsOf(ReadOutput(100)));
    // No gap in the packet counters means that the feeding kept pace and the ring never overran
    // the source.
    EXPECT_EQ(0u, source_.Counters().discontinuities);

    // Number 0 undoes the link.
    ASSERT_TRUE(source_.LinkToDump(0));
    EXPECT_EQ(3, source_.FrontEndCount()) << "unlinked, the source tunes itself again";
}

}  // namespace

namespace {

Bytes ReadFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    // The stream buffer is read directly because the formatted operators would skip bytes that
    // look like white space. A file that does not open gives no bytes, which equals no expected
    // bitmap.
    return Bytes(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

TEST_F(LiveSourceTest, APreviewGrabWritesThePictureOfALockedTvServiceOnly) {
    using Status = sim::PreviewGrab::Status;
    const lumarq::test::TempFolder folder{"sim_grab_"};
    // Without a lock the grab fails at once, so the status is read here without waiting.
    source_.BeginPreviewGrab(folder.File("view1.bmp"), kTerraTwo.videoPid);
    EXPECT_EQ(Status::Failed, source_.PreviewGrabStatus()) << "no lock";

    ASSERT_TRUE(source_.Tune(kTerrestrialKhz, 0));
    source_.BeginPreviewGrab(folder.File("view2.bmp"), kTerraTwo.videoPid);
    Status status = Status::Busy;
    EXPECT_TRUE(WaitFor([&] { return (status = source_.PreviewGrabStatus()) != Status::Busy; }));
    EXPECT_EQ(Status::Written, status);
    // A service's picture is a single colour that follows from its number. The expected file can
    // thus be computed here and compared byte for byte, headers included.
    const sim::YCbCr colour = sim::ServiceColour(static_cast<uint16_t>(kTerraTwo.serviceId));
    EXPECT_EQ(sim::FlatBitmapFile(sim::PreviewGrab::kWidth, sim::PreviewGrab::kHeight,
                                  sim::RgbOf({colour.y, colour.cb, colour.cr})),
              ReadFile(folder.File("view2.bmp")));
    // Ending the grab also clears its result: the same query that gave Written now gives Failed.
    source_.EndPreviewGrab();
    EXPECT_EQ(Status::Failed, source_.PreviewGrabStatus()) << "after the end no grab runs";

    source_.BeginPreviewGrab(folder.File("view3.bmp"), kTerraRadio.videoPid);
    EXPECT_EQ(Status::Failed, source_.PreviewGrabStatus()) << "a radio service";
    source_.BeginPreviewGrab(folder.File("view4.bmp"), 0x1234);
    // Here the source has to look for the PID in the stream before it can give up, so this failure
    // takes time, unlike those of the radio service and the table.
    EXPECT_TRUE(WaitFor([&] { return (status = source_.PreviewGrabStatus()) != Status::Busy; }));
    EXPECT_EQ(Status::Failed, status) << "a service the multiplex does not carry";
    source_.BeginPreviewGrab(folder.File("view5.bmp"), kTerraOne.pmtPid);
    EXPECT_EQ(Status::Failed, source_.PreviewGrabStatus()) << "a table's PID";
    // None of the failed grabs may leave a file behind. The second name is absent from the list
    // because that grab succeeded.
    for (const char* name : {"view1.bmp", "view3.bmp", "view4.bmp", "view5.bmp"})
        EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(folder.File(name).c_str())) << name;
}

// The text of a page's rows 1 to 24, parity bits taken off.
std::string PageText(const uint8_t* page) {
    std::string text;
    // The start skips the file's header and the first row of the page. Teletext characters have
    // seven bits with the parity in the top one, which the mask removes.
    for (std::size_t i = lumarq::ttx::kHeaderSize + lumarq::ttx::kColumns; i < lumarq::ttx::kPageFileSize; ++i)
        text += static_cast<char>(page[i] & 0x7F);
    return text;
}

TEST_F(LiveSourceTest, TeletextPagesOfTheSelectedServiceAreKeptWhileOpen) {
    ASSERT_TRUE(source_.Tune(kTerrestrialKhz, 0));
    source_.SelectPids(kTerraOne.videoPid, kTerraOne.audioPid, kTerraOne.pcrPid, kTerraOne.serviceId);
    EXPECT_FALSE(source_.HasTeletextPage(100, 0)) << "not open";
    source_.OpenTeletext();
    // The steps below ask for pages 100 and 101 without waiting, so the test goes on only after
    // the last sub-page of 101 and page 150 have been collected.
    ASSERT_TRUE(WaitFor([&] { return source_.HasTeletextPage(101, 3) && source_.HasTeletextPage(150, 0); }));
    int page = 0;
    int subPage = 0;
    // Asking whether a page exists does not count as showing it; only fetching one with
    // TeletextPage sets the shown page.
    EXPECT_FALSE(source_.ShownTeletextPage(page, subPage));

    uint8_t bytes[lumarq::ttx::kPageFileReadLimit];
    // The pattern makes the zeros checked at the end of the buffer the source's doing.
    std::memset(bytes, 0xAA, sizeof(bytes));
    ASSERT_TRUE(source_.TeletextPage(100, 0, bytes));
    EXPECT_EQ(lumarq::ttx::HeaderMagazine(100), bytes[lumarq::ttx::kHeaderMagazine]);
    EXPECT_EQ(lumarq::ttx::HeaderPageDigits(100), bytes[lumarq::ttx::kHeaderPageDigits]);
    EXPECT_NE(std::string::npos, PageText(bytes).find("Terra One"));
    EXPECT_EQ(0, bytes[lumarq::ttx::kPageFileReadLimit - 1]) << "zero beyond the page file";
    EXPECT_TRUE(source_.ShownTeletextPage(page, subPage));
    EXPECT_EQ(100, page);

    // Sub-page 0 is the lowest one; steps go through every sub-page.
    EXPECT_TRUE(source_.TeletextPage(101, 0, bytes));
    EXPECT_TRUE(source_.ShownTeletextPage(page, subPage));
    EXPECT_EQ(1, subPage);
    page = 101;
    subPage = 1;
    // Forwards from 101/1 the next is 101/2, so a step takes sub-pages one by one before it moves
    // to another page.
    ASSERT_TRUE(source_.StepTeletextPage(page, subPage, true));
    EXPECT_EQ(101, page);
    EXPECT_EQ(2, subPage);
    page = 100;
    subPage = 0;
    // Stepping back from the lowest page is refused; it does not wrap round to the highest.
    EXPECT_FALSE(source_.StepTeletextPage(page, subPage, false)) << "nothing before the first page";
    page = 101;
    subPage = 1;
    // Backwards from the first sub-page of 101 the step crosses to page 100. Both arguments are
    // read as the starting point and overwritten with the result.
    ASSERT_TRUE(source_.StepTeletextPage(page, subPage, false));
    EXPECT_EQ(100, page);

    // Filled again so that the last check can show that refused requests leave the caller's buffer
    // alone.
    std::memset(bytes, 0xAA, sizeof(bytes));
    // Teletext pages run from 100 to 899, so 99 and 900 are the nearest numbers outside.
    for (int outside : {99, 900, 0})
        EXPECT_FALSE(source_.TeletextPage(outside, 0, bytes)) << outside;
    EXPECT_FALSE(source_.TeletextPage(100, 100, bytes)) << "sub-pages end at 99";
    EXPECT_EQ(0xAA, bytes[0]);

    // Selecting another service drops the collected pages at once, though teletext is still open.
    source_.SelectPids(kTerraTwo.videoPid, kTerraTwo.audioPid, kTerraTwo.pcrPid, kTerraTwo.serviceId);
    EXPECT_FALSE(source_.HasTeletextPage(100, 0)) << "the pages were another service's";
    source_.CloseTeletext();
}

TEST_F(LiveSourceTest, ADvbSubtitleStreamOfThePmtIsPassedOnOnceSelected) {
    EXPECT_FALSE(source_.SelectDvbSubtitle(0x105, 1)) << "no PMT yet";
    ASSERT_TRUE(source_.Tune(kTerrestrialKhz, 0));
    source_.SelectPids(kTerraOne.videoPid, kTerraOne.audioPid, kTerraOne.pcrPid, kTerraOne.serviceId);
    // The selection is repeated until the program map has arrived, since before that the source
    // cannot know the stream.
    EXPECT_TRUE(WaitFor([&] { return source_.SelectDvbSubtitle(0x105, 1); }));
    // PID and page must both match an entry of the program map. The right PID with another page is
    // refused, and so is a PID of the same service that carries something else. Neither refusal
    // undoes the selection made before.
    EXPECT_FALSE(source_.SelectDvbSubtitle(0x105, 2)) << "a page the PMT does not name";
    EXPECT_FALSE(source_.SelectDvbSubtitle(0x104, 1)) << "the teletext stream";
    // One display set a second.
    EXPECT_TRUE(WaitFor([&] { return coretest::PidsOf(ReadOutput(100)).count(0x105) != 0; }));
}

}  // namespace
