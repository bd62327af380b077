// Snapshots of the graph objects: each decoder set's grab on a playback
// graph of its own (sets 4 and 5 through the decoder stand-ins), scaled by
// the snapshot mode, and the renderer's picture of a simulated service
// played through the manager. The graphs hold VMR9, so the display is
// needed.
#include <objbase.h>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "device/DeviceGraph.h"
#include "device/DeviceManager.h"
#include "device/tests/DecoderSetGraph.h"
#include "sim/sourcefilters/SimFilterIds.h"
#include "testsupport/BroadcastChannels.h"
#include "testsupport/Com.h"
#include "testsupport/ShownPicture.h"
#include "testsupport/SimReceiverSetup.h"
#include "testsupport/TempFolder.h"
#include "testsupport/WaitFor.h"

namespace {

using lumarq::test::ComInit;
using lumarq::test::ServiceRgb;
using lumarq::test::ShownPixel;
using lumarq::test::TempFolder;
using lumarq::test::WaitFor;

// Read stays false, and the rest zero, when the file can't be opened or read in full, is too short
// or lacks the BM mark. The tests therefore check it before the other fields.
struct BitmapFacts {
    bool read = false;
    // Compared with length, this shows whether the header's own size matches what was really
    // written.
    uint32_t sizeField = 0;
    uint64_t length = 0;
    int width = 0;
    int height = 0;
    uint32_t firstPixel = 0;  // 0xRRGGBB of the bottom-left pixel
};

BitmapFacts ReadBitmap(const std::string& path) {
    BitmapFacts facts;
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return facts;
    std::vector<BYTE> bytes(GetFileSize(file, nullptr));
    DWORD read = 0;
    // A short read counts as a failure, so the fields below don't come from a partly filled
    // buffer.
    const bool ok = ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr) &&
                    read == bytes.size();
    CloseHandle(file);
    // 54 bytes are the file header of 14 and the info header of 40, so every fixed offset read
    // below lies inside the buffer.
    if (!ok || bytes.size() < 54 || bytes[0] != 'B' || bytes[1] != 'M')
        return facts;
    facts.read = true;
    facts.length = bytes.size();
    std::memcpy(&facts.sizeField, &bytes[2], 4);
    uint32_t offset = 0;
    std::memcpy(&offset, &bytes[10], 4);
    BITMAPINFOHEADER info;
    // Copied out, because the info header starts at byte 14 and isn't aligned for direct access.
    std::memcpy(&info, &bytes[14], sizeof(info));
    facts.width = info.biWidth;
    facts.height = info.biHeight;
    // Below 24 bits a pixel is a palette index, so the colour stays 0. Otherwise the bytes are
    // stored blue, green, red and are turned round to 0xRRGGBB. With a positive height the first
    // row in the file is the bottom one.
    if (offset + 3 <= bytes.size() && info.biBitCount >= 24)
        facts.firstPixel = bytes[offset + 2] << 16 | bytes[offset + 1] << 8 | bytes[offset];
    return facts;
}

// Lets a test tell a refused snapshot that left nothing behind from one that left an empty or
// broken file.
bool Exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

TEST(Snapshot, EachDecoderSetGrabsItsWayOrAnswersWithoutAFile) {
    // Declared first, so COM is still initialised when the graphs are released.
    ComInit com;
    const TempFolder folder{"device_snapshot_"};
    const struct {
        int mpeg2Set, h264Set, mode;
        // The answer of SaveVideoSnapshot. It doesn't tell by itself whether a file was written:
        // set 3 answers 1 without one, which is why the existence of the file is checked
        // separately.
        int result;
        int width, height;  // 0: no file
    } cases[] = {
        {3, 2, 1, 1, 0, 0},     // no grab of its own
        {2, 2, 1, 0, 0, 0},     // nothing rendered: the renderer has no image
        {4, 2, 1, 1, 64, 48},   // the audio decoder answers the property set
        {4, 2, 2, 1, 64, 48},   // aspect unknown: 4:3
        {4, 2, 0, 1, 800, 600}, // the graph's video size
        {5, 5, 1, 1, 64, 48},   // H.264 set 5's "Video Decoder"
        {5, 2, 1, 0, 0, 0},     // no decoder answers
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "set " << c.mpeg2Set << "/" << c.h264Set << " mode " << c.mode);
        // A new graph for each case, so no decoder or snapshot mode is left over from the one
        // before.
        DecoderSetGraph graph(c.mpeg2Set, c.h264Set);
        ASSERT_TRUE(graph.Built());
        graph.Graph().SetSnapshotMode(c.mode);
        // A numbered name for each case, so that a file from an earlier one can't pass for this
        // one's.
        const std::string path = folder.File("shot" + std::to_string(n++) + ".bmp");
        EXPECT_EQ(c.result, graph.Graph().SaveVideoSnapshot(path.c_str()));
        if (c.width == 0) {
            EXPECT_FALSE(Exists(path));
            continue;
        }
        const BitmapFacts facts = ReadBitmap(path);
        ASSERT_TRUE(facts.read);
        // The headers' size field has to cover the file exactly, in the scaled modes too.
        EXPECT_EQ(facts.length, facts.sizeField);
        EXPECT_EQ(c.width, facts.width);
        EXPECT_EQ(c.height, facts.height);
        // A COLORREF holds red in its low byte, the reverse of firstPixel, so the channels are
        // taken apart first. RGB casts each argument to a byte, which drops the higher channels
        // left by the shifts. The decoder's picture is expected in its colour at 800x600 as well
        // as at 64x48.
        EXPECT_EQ(kSimDecoderPicture.colour, RGB(facts.firstPixel >> 16, facts.firstPixel >> 8, facts.firstPixel));
    }
    DecoderSetGraph graph(4, 2);
    ASSERT_TRUE(graph.Built());
    // The folder called missing doesn't exist, so the file can't be created. Set 4 grabs
    // successfully above, which leaves the path as the cause of the 0.
    const std::string missing = folder.File("missing\\shot.bmp");
    EXPECT_EQ(0, graph.Graph().SaveVideoSnapshot(missing.c_str()));
    EXPECT_FALSE(Exists(missing));
    EXPECT_EQ(0, graph.Graph().SaveAnalogSnapshot(folder.File("analog.bmp").c_str())) << "no analog graph";
    EXPECT_FALSE(Exists(folder.File("analog.bmp")));
}

// --- A simulated service played through the manager ----------------------------

// A 4:3 service and a 16:9 one, each alone on its mux (the stand-in
// splitter shows a mux's first program).
const char kPlayedDescription[] =
    "network id=3 name=\"Terra\"\n"
    "mux family=terrestrial frequency=474000 bandwidth=8 modulation=qam64 network=3 tsid=31\n"
    "service id=301 name=\"Terra Four\" pmt=0x100 video=0x101 audio=0x102\n"
    "mux family=terrestrial frequency=482000 bandwidth=8 modulation=qam64 network=3 tsid=32\n"
    "service id=302 name=\"Terra Wide\" pmt=0x100 video=0x101 audio=0x102 aspect=16:9\n";

// A manager with its windows playing one record on its first device until
// it is live and, with an MPEG-2 video decoder (set 2), its picture shows;
// each service starts on a fresh manager.
class PlayedService {
public:
    // The windows exist before SetWindows hands them over, and the decoder sets are chosen before
    // Initshow and the play. A constructor can't assert, so failures end up in m_shown, which the
    // tests check through Shown.
    PlayedService(ChannelRecord record, int decoderSet, int h264Set) {
        m_main = CreateWindowW(L"STATIC", L"main", WS_OVERLAPPEDWINDOW, 0, 0, 400, 300, nullptr, nullptr,
                               GetModuleHandleW(nullptr), nullptr);
        // Children of the main window, so destroying that one in the destructor destroys them as
        // well.
        for (HWND& video : m_videos)
            video = CreateWindowW(L"STATIC", L"", WS_CHILD | WS_VISIBLE, 0, 0, 320, 240, m_main, nullptr,
                                  GetModuleHandleW(nullptr), nullptr);
        ShowWindow(m_main, SW_SHOW);
        m_manager.SetWindows(m_main, m_videos, kVideoWindows);
        m_manager.SetDecoderOptions(decoderSet, h264Set);
        // Play isn't tried if the devices didn't open. Only set 2 waits for the picture; with the
        // other sets, shown means no more than that the device is live.
        m_shown = m_manager.Initshow() == 1 && Play(record, decoderSet == 2);
    }
    ~PlayedService() {
        // The graphs draw into these windows, so they have to go before the windows do.
        m_manager.CloseDevices();
        DestroyWindow(m_main);
    }
    // A copy would destroy the same main window a second time.
    PlayedService(const PlayedService&) = delete;
    PlayedService& operator=(const PlayedService&) = delete;

    bool Shown() const { return m_shown; }
    CDeviceManager& Manager() { return m_manager; }

private:
    static constexpr int kVideoWindows = 5;

    // The windows belong to this thread, so their messages have to be handled between two looks at
    // the condition; otherwise a graph that needs an answer from them could not get on.
    static bool Pump(const std::function<bool()>& condition) {
        return WaitFor([&] {
            MSG msg;
            while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
                DispatchMessageW(&msg);
            return condition();
        });
    }

    // Takes the record by value, since the slot is changed for this play.
    bool Play(ChannelRecord record, bool withPicture) {
        record.deviceSlot = 0;
        if (m_manager.PlayChannel(&record) != 1)
            return false;
        CDeviceGraph* graph = m_manager.GetGraph(0);
        // Live alone isn't enough: the thread that starts the channel must have ended as well, so
        // that it no longer works on the graph when the snapshot is taken.
        if (!Pump([&] { return m_manager.GetDeviceState(0) == kStateLive && !graph->HasPlayThread(); }))
            return false;
        if (!withPicture)
            return true;
        // A simulated service shows one plain colour derived from its id, so the pixel tells which
        // service is on screen.
        const uint32_t colour = ServiceRgb(static_cast<uint16_t>(record.service2.serviceId));
        uint32_t pixel = 0;
        // There may be no picture at first, or one in a different colour, so both the reading and
        // the comparison are repeated until they hold.
        return Pump([&] { return ShownPixel(graph->GetVmr9Renderer(), pixel) && pixel == colour; });
    }

    HWND m_main = nullptr;
    HWND m_videos[kVideoWindows] = {};
    // Destroyed after the destructor body has closed the devices and the window.
    CDeviceManager m_manager;
    bool m_shown = false;
};

TEST(PlayingSnapshot, TheRenderedPictureIsSavedAtTheModesSizeInTheServiceColour) {
    ComInit com;
    const lumarq::test::SimReceiverSetup sim{kPlayedDescription, 20};
    const TempFolder folder{"device_snapshot_play_"};
    // One record for each service: index 0 is the 4:3 one and index 1 the 16:9 one.
    const std::vector<ChannelRecord> records = lumarq::test::ChannelRecordsOfDescription(kPlayedDescription);
    ASSERT_EQ(2u, records.size());
    // Mode 1 keeps the 720x576 of the stream. Mode 2 corrects it to the aspect: 720 * 3 / 4 = 540
    // lines for 4:3 and 576 * 16 / 9 = 1024 columns for 16:9.
    const struct {
        int mode;
        int width, height;
    } fourThree[] = {{1, 720, 576}, {2, 720, 540}}, wide[] = {{2, 1024, 576}};
    int n = 0;
    for (const auto& [record, cases] :
         {std::pair{records[0], std::vector(std::begin(fourThree), std::end(fourThree))},
          std::pair{records[1], std::vector(std::begin(wide), std::end(wide))}}) {
        const uint32_t colour = ServiceRgb(static_cast<uint16_t>(record.service2.serviceId));
        // Lives for one pass of the loop, so the first manager has closed its devices before the
        // second opens them on the same receivers.
        PlayedService played(record, 2, 2);
        ASSERT_TRUE(played.Shown()) << "service " << record.service2.serviceId;
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << "service " << record.service2.serviceId << " mode " << c.mode);
            // Set while the service plays; the same running graph has to follow the mode from one
            // snapshot to the next.
            played.Manager().SetSnapshotMode(c.mode);
            const std::string path = folder.File("played" + std::to_string(n++) + ".bmp");
            ASSERT_EQ(1, played.Manager().SaveSnapshot(path.c_str()));
            const BitmapFacts facts = ReadBitmap(path);
            ASSERT_TRUE(facts.read);
            EXPECT_EQ(facts.length, facts.sizeField);
            EXPECT_EQ(c.width, facts.width);
            EXPECT_EQ(c.height, facts.height);
            // The service colour in the file proves that the picture on screen was saved and not a
            // blank surface of the right size.
            EXPECT_EQ(colour, facts.firstPixel) << std::hex << facts.firstPixel;
        }
        const std::string missing = folder.File("missing\\played.bmp");
        // Checked while the service is still playing and has just been saved, so the failure is
        // due to the path.
        EXPECT_EQ(0, played.Manager().SaveSnapshot(missing.c_str()));
        EXPECT_FALSE(Exists(missing));
    }
}

// Sets 4 and 5 take the decoder's own picture, whatever the service shows.
TEST(PlayingSnapshot, SetsWithoutAVideoDecoderTakeThePictureTheDecoderHandsOut) {
    ComInit com;
    const lumarq::test::SimReceiverSetup sim{kPlayedDescription, 20};
    const TempFolder folder{"device_snapshot_play_"};
    const std::vector<ChannelRecord> records = lumarq::test::ChannelRecordsOfDescription(kPlayedDescription);
    ASSERT_EQ(2u, records.size());
    // In set 4 the MPEG-2 side answers the grab; in set 5 it is the H.264 set's decoder, hence 5
    // on both sides.
    for (const auto& [decoderSet, h264Set] : {std::pair{4, 2}, std::pair{5, 5}}) {
        SCOPED_TRACE(testing::Message() << "set " << decoderSet);
        PlayedService played(records[0], decoderSet, h264Set);
        // With these sets this says that the device is live, not that a picture was seen.
        ASSERT_TRUE(played.Shown());
        // Mode 1 keeps the decoder's own size, so it can be compared directly.
        played.Manager().SetSnapshotMode(1);
        const std::string path = folder.File("set" + std::to_string(decoderSet) + ".bmp");
        ASSERT_EQ(1, played.Manager().SaveSnapshot(path.c_str()));
        const BitmapFacts facts = ReadBitmap(path);
        ASSERT_TRUE(facts.read);
        EXPECT_EQ(facts.length, facts.sizeField);
        // The service itself is 720x576 in its own colour, so size and colour here both show that
        // the picture came from the decoder and not from the renderer.
        EXPECT_EQ(kSimDecoderPicture.width, facts.width);
        EXPECT_EQ(kSimDecoderPicture.height, facts.height);
        EXPECT_EQ(kSimDecoderPicture.colour, RGB(facts.firstPixel >> 16, facts.firstPixel >> 8, facts.firstPixel));
    }
}

}  // namespace
