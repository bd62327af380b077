// What the stand-ins read of DVB subtitle streams (the display sets the
// splitter reports) and the still pictures the source grabs for the preview
// mosaic, without DirectShow.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>

#include "sim/broadcast/DvbSubtitle.h"
#include "sim/broadcast/Mpeg2Video.h"
#include "sim/sourcefilters/EsFormats.h"
#include "sim/sourcefilters/PreviewGrab.h"
#include "sim/sourcefilters/StreamSplitter.h"
#include "sim/sourcefilters/SubtitleDisplaySets.h"
#include "sim/sourcefilters/tests/CoreTestSupport.h"
#include "testsupport/TempFolder.h"

namespace {

using coretest::Bytes;

// The expected colour is derived from the generator's own colour function, so the test follows the
// generator if its colours change.
uint32_t ServiceRgb(uint16_t serviceId) {
    const sim::YCbCr colour = sim::ServiceColour(serviceId);
    return sim::RgbOf({colour.y, colour.cb, colour.cr});
}

// Binary mode keeps the bytes of the bitmap as they are on Windows. A file that cannot be opened
// reads as empty, so a missing picture shows up as a failed comparison.
Bytes ReadFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// Four and a half seconds of the test multiplex, for the service with the
// DVB subtitle stream 0x105 (composition page 1).
const Bytes& SubtitledService() {
    // Generated on the first call and kept, as several tests read the same bytes; nobody may
    // change them.
    static const Bytes stream = coretest::PacketsOfPids(
        coretest::Generate(coretest::MuxOf(sim::DeliveryFamily::Terrestrial), 4500), {0x000, 0x100, 0x101, 0x102, 0x105});
    return stream;
}

TEST(SubtitleDisplaySets, CountsTheEndsOfThePagesDisplaySetsAndWhatDoesNotHoldTogether) {
    const Bytes set = sim::MakeEmptySubtitleDisplaySet(3);
    // Two display sets in one payload: the segments of the second follow
    // those of the first.
    Bytes two(set.begin(), set.end() - 1);
    // The first copy gives up its closing byte and the second its two leading bytes, so one prefix
    // and one closing byte enclose the segments of both.
    two.insert(two.end(), set.begin() + 2, set.end());
    Bytes otherIdentifier = set;
    // The payload's first byte is its data identifier, 0x20 for DVB subtitles; any other value
    // marks foreign data.
    otherIdentifier[0] = 0x21;
    Bytes outOfSync = set;
    // After the two leading bytes each segment opens with the sync byte 0x0F, so byte 2 is that of
    // the first segment.
    outOfSync[2] = 0x0E;
    // Taking three bytes off the end removes the closing byte and two bytes of the last segment's
    // header, so the end of the display set is no longer seen. Nine bytes from the start are the
    // two leading bytes, a six-byte segment header and a single byte of the page composition. A
    // payload for another page is neither an end nor a fault.
    const struct {
        const char* name;
        Bytes payload;
        uint16_t page;
        int ends;
        uint64_t bad;
    } cases[] = {
        {"one display set", set, sim::kSubtitlePageId, 1, 0},
        {"another page", set, 2, 0, 0},
        {"two display sets", two, sim::kSubtitlePageId, 2, 0},
        {"no closing byte", Bytes(set.begin(), set.end() - 1), sim::kSubtitlePageId, 1, 0},
        {"cut in the last segment header", Bytes(set.begin(), set.end() - 3), sim::kSubtitlePageId, 0, 1},
        {"cut in the page composition", Bytes(set.begin(), set.begin() + 9), sim::kSubtitlePageId, 0, 1},
        {"not subtitle data", otherIdentifier, sim::kSubtitlePageId, 0, 1},
        {"segment out of sync", outOfSync, sim::kSubtitlePageId, 0, 1},
        {"empty", Bytes(), sim::kSubtitlePageId, 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Fresh counters for each case, so that the number of bad payloads belongs to this payload
        // alone.
        sim::SubtitleReadCounters counters;
        EXPECT_EQ(c.ends, sim::CountDisplaySetEnds(c.payload.data(), c.payload.size(), c.page, counters));
        EXPECT_EQ(c.bad, counters.badPayloads);
    }
}

struct DisplaySets {
    std::vector<uint16_t> pids;
    void Feed(sim::StreamSplitter& splitter, const Bytes& stream) {
        // The handler keeps a pointer to this object, so the object must stay in place for as long
        // as the splitter is fed. Feeding through another DisplaySets replaces the handler.
        splitter.SetDisplaySetHandler([this](uint16_t pid) { pids.push_back(pid); });
        // Pieces of 3760 bytes are 20 packets of 188; the last piece may be shorter.
        for (std::size_t at = 0; at < stream.size(); at += 3760)
            splitter.Feed(stream.data() + at, std::min<std::size_t>(3760, stream.size() - at));
    }
};

TEST(StreamSplitter, ReportsEachDisplaySetOfTheProgramsSubtitleStream) {
    sim::StreamSplitter splitter;
    DisplaySets sets;
    sets.Feed(splitter, SubtitledService());
    // One display set a second; the last one ends only with the stream.
    EXPECT_GE(sets.pids.size(), 3u);
    // Four and a half seconds at one set a second; the range leaves room for a set cut off at
    // either edge.
    EXPECT_LE(sets.pids.size(), 5u);
    for (uint16_t pid : sets.pids)
        EXPECT_EQ(0x105, pid);
    EXPECT_EQ(0u, splitter.SubtitleCounters().badPayloads);

    // The splitter has read the PMT by now and checks a selection against it, unlike in the next
    // test, where it is asked before any data.
    EXPECT_FALSE(splitter.SelectSubtitle(0x105, 2)) << "a page the PMT does not name";
    EXPECT_FALSE(splitter.SelectSubtitle(0x104, 1)) << "not a subtitle stream";
    EXPECT_TRUE(splitter.SelectSubtitle(0x105, 1));
}

TEST(StreamSplitter, AfterASelectionOnlyThatStreamAndPageAreFollowed) {
    sim::StreamSplitter splitter;
    // Before the program is known any selection is taken, and it holds.
    EXPECT_TRUE(splitter.SelectSubtitle(0x105, 2));
    DisplaySets sets;
    sets.Feed(splitter, SubtitledService());
    // The stream carries page 1 and the selection names page 2, so the PID alone is not enough for
    // a report.
    EXPECT_TRUE(sets.pids.empty());

    EXPECT_TRUE(splitter.SelectSubtitle(0x105, 1));
    // The same stream is fed a second time, so its counters and times jump back; the restart
    // separates the two runs. The reports that follow show that the selection of page 2 is gone.
    splitter.Restart();
    DisplaySets again;
    again.Feed(splitter, SubtitledService());
    EXPECT_GE(again.pids.size(), 3u);
}

TEST(FlatBitmapFile, IsA24BitBottomUpBitmapWithPaddedRows) {
    const uint8_t expected[] = {
        'B', 'M', 70, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0,           // file header
        40, 0, 0, 0, 2, 0, 0, 0, 2, 0, 0, 0, 1, 0, 24, 0,         // size, width, height, planes, bits
        0, 0, 0, 0, 16, 0, 0, 0, 0x13, 0x0B, 0, 0, 0x13, 0x0B, 0, 0,  // compression, image size, 72 dpi
        0, 0, 0, 0, 0, 0, 0, 0,                                   // colours used, important
        0x56, 0x34, 0x12, 0x56, 0x34, 0x12, 0, 0,                 // blue, green, red; padded to 4
        0x56, 0x34, 0x12, 0x56, 0x34, 0x12, 0, 0,
    };
    // Two pixels of three bytes make 6, padded to 8 a row; two rows are the 16 bytes of the image,
    // and 54 bytes of headers bring the file to 70. The colour 0x00123456 has red in its upper
    // byte, while the file stores blue first.
    EXPECT_EQ(Bytes(std::begin(expected), std::end(expected)), sim::FlatBitmapFile(2, 2, 0x00123456));
    // A size that is zero or negative in either direction gives no file at all, not a bitmap of
    // headers only.
    EXPECT_TRUE(sim::FlatBitmapFile(0, 2, 0).empty());
    EXPECT_TRUE(sim::FlatBitmapFile(2, -1, 0).empty());
}

class PreviewGrabTest : public ::testing::Test {
protected:
    using Clock = sim::PreviewGrab::Clock;

    // The video of the service 202 as the grab gets it: PES payloads.
    static std::vector<Bytes> VideoUnits() {
        sim::StreamSplitter splitter;
        std::vector<Bytes> units;
        // The bytes are copied because the units are returned after the local splitter is gone.
        splitter.SetUnitHandler([&units](sim::StreamKind kind, const sim::ElementaryUnit& unit) {
            if (kind == sim::StreamKind::Video)
                units.emplace_back(unit.data, unit.data + unit.size);
        });
        const Bytes stream = coretest::PacketsOfPids(
            coretest::Generate(coretest::MuxOf(sim::DeliveryFamily::Terrestrial), 500), {0x000, 0x110, 0x111});
        splitter.Feed(stream.data(), stream.size());
        return units;
    }

    // Declared before the grab and therefore destroyed after it, so the folder outlives whatever
    // the grab still does with its file.
    const lumarq::test::TempFolder folder_{"sim_grab_"};
    sim::PreviewGrab grab_;
    // Times handed to the grab are reckoned from this one, so the timeout is tested without
    // waiting.
    const Clock::time_point start_ = Clock::now();
};

TEST_F(PreviewGrabTest, WritesTheFirstPictureInTheServicesColour) {
    EXPECT_EQ(sim::PreviewGrab::Status::Failed, grab_.Poll(start_)) << "no grab yet";
    const std::string path = folder_.File("view3.bmp");
    grab_.Start(path, 0x111, start_);
    EXPECT_EQ(sim::PreviewGrab::Status::Busy, grab_.Poll(start_));
    EXPECT_EQ(0x111, grab_.VideoPid());
    for (const Bytes& unit : VideoUnits())
        grab_.FeedVideo(unit.data(), unit.size());
    // Polled at the very moment the timeout falls due: a picture that has arrived wins over the
    // timeout. The next test polls at the same moment without a picture and gets a failure.
    EXPECT_EQ(sim::PreviewGrab::Status::Written, grab_.Poll(start_ + sim::PreviewGrab::kPictureTimeout));
    EXPECT_EQ(sim::FlatBitmapFile(sim::PreviewGrab::kWidth, sim::PreviewGrab::kHeight, ServiceRgb(202)),
              ReadFile(path));
    grab_.End();
    EXPECT_EQ(sim::PreviewGrab::Status::Failed, grab_.Poll(start_));
}

TEST_F(PreviewGrabTest, FailsWithoutAPictureInTimeOrWhereTheFileCannotBeMade) {
    grab_.Start(folder_.File("view1.bmp"), 0x111, start_);
    EXPECT_EQ(sim::PreviewGrab::Status::Busy, grab_.Poll(start_ + sim::PreviewGrab::kPictureTimeout / 2));
    // The limit itself already counts as too late.
    EXPECT_EQ(sim::PreviewGrab::Status::Failed, grab_.Poll(start_ + sim::PreviewGrab::kPictureTimeout));

    grab_.Start("Z:\\no\\such\\folder\\view2.bmp", 0x111, start_);
    for (const Bytes& unit : VideoUnits())
        grab_.FeedVideo(unit.data(), unit.size());
    // No time has passed since the start, so this failure comes from the file and not from the
    // timeout.
    EXPECT_EQ(sim::PreviewGrab::Status::Failed, grab_.Poll(start_));
}

}  // namespace
