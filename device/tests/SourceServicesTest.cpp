// The source-filter services of the device layer on the registered
// simulated receivers: guide events, recording through the source, subtitles,
// teletext and preview grabs, reached through the manager as the frame and
// the preview mosaic reach them; and the guide-event buffer on a source
// filter of the test's own.
#include "device/DeviceManager.h"

#include <objbase.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "device/DeviceGraph.h"
#include "lumarq/EpgEvent.h"
#include "sim/broadcast/Mpeg2Video.h"
#include "sim/receivers/TunerProfiles.h"
#include "sim/sourcefilters/EsFormats.h"
#include "sim/tests/ReceiverTestSupport.h"
#include "testsupport/Com.h"
#include "testsupport/SimReceiverSetup.h"
#include "testsupport/TempFolder.h"
#include "testsupport/WaitFor.h"

namespace {

using lumarq::test::ComInit;
using lumarq::test::WaitFor;

// Handed to the simulated receiver set-up as its lock delay. No assertion here counts on this
// time; whatever arrives from the stream is awaited with WaitFor.
constexpr DWORD kLockDelayMs = 50;
constexpr int kTerrestrialSlot = 0;  // the current device
constexpr int kAtscSlot = 1;
constexpr int kCableSlot = 2;
// Lies above the three slots used here. The calls given this index must fail and leave the
// caller's outputs alone.
constexpr int kBeyondTheDevices = 9;

// Must stay equal to frequency=522000 in the description below, since SetUpTestSuite tunes to this
// value and the multiplex is described there.
constexpr uint32_t kTerrestrialKhz = 522000;
// The constants further down repeat the ids and PIDs of this text, so both must be changed
// together. The first event began 20 minutes ago and lasts 40, so it ends at 0:20, exactly when
// the second starts: one event is running and one is next. The radio service has neither video nor
// events, which the failure cases of the tests rely on.
constexpr char kDescription[] =
    "network id=3 name=\"Services Terra\"\n"
    "mux family=terrestrial frequency=522000 bandwidth=8 modulation=qam64 network=3 tsid=301\n"
    "service id=3011 name=\"Terra One\" pmt=0x100 video=0x101 audio=0x102 teletext=0x104:eng "
    "subtitle=0x105:eng\n"
    "event start=-0:20 duration=0:40 title=\"Early Show\" text=\"On now.\"\n"
    "event start=0:20 duration=0:30 title=\"Late Show\" text=\"Next.\"\n"
    "service id=3012 name=\"Terra Radio\" pmt=0x110 audio=0x112\n";

// A videoPid of 0 marks a service without a picture; Select and the preview test both depend on
// that.
struct Service {
    int serviceId, videoPid, audioPid;
};
constexpr Service kTerraOne = {3011, 0x101, 0x102};
constexpr Service kTerraRadio = {3012, 0, 0x112};

// A subtitle callback as the frame registers it.
int WINAPI NoteDisplaySet(int) { return 0; }

// One discovery for the tests of this file, its terrestrial device tuned to
// the test multiplex the way the device layer tunes, its BDA graph running.
class SourceServices : public ::testing::Test {
protected:
    // The COM guard is made first, then the simulated receivers, and only then the manager whose
    // discovery is to find them. A failure here is not reported on the spot: s_initshow and
    // s_tuned keep the outcome, and SetUp turns it into a failure of each test.
    static void SetUpTestSuite() {
        s_com = new ComInit;
        s_setup = new lumarq::test::SimReceiverSetup(kDescription, kLockDelayMs);
        s_manager = new CDeviceManager;
        s_initshow = s_manager->Initshow();
        // Without a successful discovery the graph of slot 0 is not touched, and s_tuned keeps its
        // false.
        if (s_initshow != 1)
            return;
        CDeviceGraph* graph = s_manager->GetGraph(kTerrestrialSlot);
        const sim::TunerProfile& profile = sim::ProfileOf(sim::DeliveryFamily::Terrestrial);
        ComRef<IBaseFilter> tuner;
        graph->GetBdaGraph()->FindFilterByName(profile.tunerName, tuner.put());
        // The order matters and each step guards the next: a tuner that was not found is not
        // tuned, and the graph is run only after the tune succeeded. Any step that fails leaves
        // s_tuned false.
        s_tuned = tuner && SUCCEEDED(simtest::Tune(tuner.get(), profile, kTerrestrialKhz, 8, 0)) &&
                  SUCCEEDED(graph->RunBdaGraph());
    }
    // Takes things down in the reverse order of SetUpTestSuite: the devices are closed while the
    // manager exists, and the COM guard goes last because the objects before it use COM.
    static void TearDownTestSuite() {
        s_manager->CloseDevices();
        delete s_manager;
        delete s_setup;
        delete s_com;
    }
    // A fatal assertion in SetUp makes the framework skip the test body, so no test works on a
    // graph that was not tuned.
    void SetUp() override {
        ASSERT_EQ(1, s_initshow);
        ASSERT_TRUE(s_tuned);
    }

    CDeviceManager& manager() { return *s_manager; }
    CDeviceGraph& terrestrial() { return *s_manager->GetGraph(kTerrestrialSlot); }

    // What the play thread hands the source filter for a service.
    void Select(const Service& service) {
        // The fifth argument is the video PID, or the audio PID when there is no video: 0x101 for
        // kTerraOne, 0x112 for kTerraRadio.
        terrestrial().GetSourceControl()->SetPids(0, service.videoPid, service.audioPid, 0,
                                                  service.videoPid ? service.videoPid : service.audioPid,
                                                  service.serviceId, 0, 0);
    }

    // Static because discovery and tuning are done once for the whole suite. The tests therefore
    // share one manager: a selected service, a device state or a graph mode set by one is still
    // there for the next unless it is put back.
    static ComInit* s_com;
    static lumarq::test::SimReceiverSetup* s_setup;
    static CDeviceManager* s_manager;
    static int s_initshow;
    static bool s_tuned;
};

ComInit* SourceServices::s_com = nullptr;
lumarq::test::SimReceiverSetup* SourceServices::s_setup = nullptr;
CDeviceManager* SourceServices::s_manager = nullptr;
int SourceServices::s_initshow = 0;
bool SourceServices::s_tuned = false;

// Asks for the events of the radio service first, while the count and buffer are known, then
// switches to the service that has two. Reading the array by index is what checks the start order.
TEST_F(SourceServices, GuideEventsComeInStartOrderInABufferTheCallerFrees) {
    Select(kTerraRadio);
    char* buffer = nullptr;
    // 77 is a marker no call here would report as a count; a count that is still 77 later was not
    // written.
    int count = 77;
    EXPECT_EQ(E_FAIL, manager().GetEpgEvents(&buffer, &count, -1)) << "a service without events";
    EXPECT_EQ(nullptr, buffer);

    Select(kTerraOne);
    // A call can succeed before both events have arrived. Such a short buffer belongs to the test
    // as well, so it is freed before the next try; otherwise every poll would leak one.
    EXPECT_TRUE(WaitFor([&] {
        if (manager().GetEpgEvents(&buffer, &count, -1) != S_OK)
            return false;
        // Leaves the buffer unfreed on purpose: it is read below and freed there.
        if (count >= 2)
            return true;
        FreeEpgEvents(buffer);
        // Set back to null so that, after a timeout, the assertion below stops the test instead of
        // reading freed memory.
        buffer = nullptr;
        return false;
    }));
    ASSERT_NE(nullptr, buffer);
    ASSERT_EQ(2, count);
    // The bytes are an array of EpgEvent records one after the other, with count elements.
    const auto* events = reinterpret_cast<const EpgEvent*>(buffer);
    EXPECT_STREQ("Early Show", events[0].title);
    EXPECT_STREQ("Late Show", events[1].title);
    EXPECT_STREQ("Next.", events[1].description);
    FreeEpgEvents(buffer);

    // Only -1 names the current device here; other negative indexes none.
    buffer = nullptr;
    // Both outputs get known values again, because the refused calls that follow must leave them
    // as they are. The third call passes no count pointer and must fail without handing out a
    // buffer.
    count = 77;
    EXPECT_EQ(E_FAIL, manager().GetEpgEvents(&buffer, &count, -2));
    EXPECT_EQ(E_FAIL, manager().GetEpgEvents(&buffer, &count, kBeyondTheDevices));
    EXPECT_EQ(E_FAIL, manager().GetEpgEvents(&buffer, nullptr, -1));
    EXPECT_EQ(nullptr, buffer);
    EXPECT_EQ(77, count);
}

TEST_F(SourceServices, APreviewGrabWritesThePictureOfTheServiceInItsColour) {
    const lumarq::test::TempFolder folder{"device_preview_"};
    // The grab adds the slot number and the extension to this prefix: slot 3 gives view3.bmp, slot
    // 4 gives view4.bmp.
    const std::string prefix = folder.File("view");
    // Only the video PID is filled in; the rest of the record stays zero, and the grab finds the
    // picture from that PID.
    ChannelRecord record = {};
    record.service1.videoPid = kTerraOne.videoPid;
    int status = -1;
    int value = -1;
    // Neither of these refused calls begins a grab, so no EndPreviewGrab belongs to them.
    EXPECT_EQ(E_FAIL, manager().BeginPreviewGrab(&record.service1, prefix.c_str(), 0)) << "slots count from 1";
    EXPECT_EQ(E_FAIL, manager().BeginPreviewGrab(nullptr, prefix.c_str(), 1));

    ASSERT_EQ(0, manager().BeginPreviewGrab(&record.service1, prefix.c_str(), 3));
    // As the mosaic reads the status: 2 written, 1 failed, else busy.
    EXPECT_TRUE(WaitFor([&] { return manager().GetPreviewGrabStatus(&status, &value) == 0 && status != 0; }));
    // The wait ends on any status but 0, so a failed grab shows up here as 1 rather than as a
    // timeout.
    EXPECT_EQ(2, status);
    EXPECT_EQ(0, manager().EndPreviewGrab());
    // LR_CREATEDIBSECTION keeps the pixels of the file in memory the test can read. Without it the
    // bitmap would be converted for the display and bmBits would be null.
    HBITMAP bitmap = static_cast<HBITMAP>(LoadImageA(nullptr, folder.File("view3.bmp").c_str(), IMAGE_BITMAP, 0, 0,
                                                     LR_LOADFROMFILE | LR_CREATEDIBSECTION));
    ASSERT_NE(nullptr, bitmap);
    DIBSECTION section = {};
    // GetObject returns the full DIBSECTION size only for a DIB section; for other bitmaps it
    // fills the smaller BITMAP part. The check therefore also vouches for bmBits.
    ASSERT_EQ(static_cast<int>(sizeof(section)), GetObjectA(bitmap, sizeof(section), &section));
    // One pixel is enough, the first in memory, as the picture is expected in the colour of the
    // service.
    const auto* pixel = static_cast<const uint8_t*>(section.dsBm.bmBits);
    const sim::YCbCr colour = sim::ServiceColour(kTerraOne.serviceId);
    // Bitmap bytes lie in the order blue, green, red. Bytes 0x10, 0x20, 0x30 become 0x302010, the
    // form RgbOf is compared in.
    EXPECT_EQ(sim::RgbOf({colour.y, colour.cb, colour.cr}),
              static_cast<uint32_t>(pixel[2] << 16 | pixel[1] << 8 | pixel[0]));
    // LoadImage was called without LR_SHARED, so the bitmap belongs to the test.
    DeleteObject(bitmap);

    // The video PID becomes 0. Beginning the grab still answers 0; the failure is read from the
    // status, at once and without a wait, and the grab has to be ended like a good one.
    record.service1.videoPid = kTerraRadio.videoPid;
    ASSERT_EQ(0, manager().BeginPreviewGrab(&record.service1, prefix.c_str(), 4));
    EXPECT_EQ(0, manager().GetPreviewGrabStatus(&status, &value));
    EXPECT_EQ(1, status) << "a radio service has no picture";
    EXPECT_EQ(0, manager().EndPreviewGrab());
    // A failed grab leaves no file behind.
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(folder.File("view4.bmp").c_str()));
}

TEST_F(SourceServices, DvbSubtitlesOfTheServiceAreDescribedAndSelected) {
    Select(kTerraOne);
    // The size of the block depends on the kind asked for: 84 bytes for kind 2, 44 for kind 1. In
    // the larger one the number of entries is at byte 80.
    uint8_t block[84];
    // The subtitle is known only once the stream has described it, hence the wait. Byte 80 is
    // looked at only after a call that returned true, so the block is not read before it is
    // filled.
    ASSERT_TRUE(WaitFor([&] { return manager().GetSubtitleInfo(2, block, -1) && block[80] == 1; }));
    // The subtitle PID 0x105 with its low byte first: 0x05, then 0x01.
    EXPECT_EQ(0x05, block[6]);
    EXPECT_EQ(0x01, block[7]);
    uint8_t teletext[44];
    // Asks by slot number where the call above used -1; both reach the same device.
    EXPECT_TRUE(manager().GetSubtitleInfo(1, teletext, kTerrestrialSlot));
    EXPECT_EQ(0, teletext[0]);
    uint8_t untouched[84];
    // The pattern shows a write by any of the three refused calls: kinds 3 and 0, and a missing
    // device. The first and last byte are checked for the whole block.
    std::memset(untouched, 0xAA, sizeof(untouched));
    EXPECT_FALSE(manager().GetSubtitleInfo(3, untouched, -1));
    EXPECT_FALSE(manager().GetSubtitleInfo(0, untouched, -1));
    EXPECT_FALSE(manager().GetSubtitleInfo(2, untouched, kBeyondTheDevices));
    EXPECT_EQ(0xAA, untouched[0]);
    EXPECT_EQ(0xAA, untouched[83]);

    // The page goes in the upper 16 bits and the PID in the lower: 1 << 16 | 0x105 is 0x10105. The
    // next call names the same PID with page 2, and the answer changes from 1 to 0.
    EXPECT_EQ(1, manager().SelectDvbSubtitle(1 << 16 | 0x105, 1, -1));
    EXPECT_EQ(0, manager().SelectDvbSubtitle(2 << 16 | 0x105, 1, -1)) << "a page the PMT does not name";
    EXPECT_EQ(0, manager().StopSubtitle(2, -1));
    EXPECT_EQ(E_FAIL, manager().StopSubtitle(5, -1));
    EXPECT_EQ(0, manager().SetSplitterCallback(NoteDisplaySet, -1));
    EXPECT_EQ(E_FAIL, manager().SetSplitterCallback(NoteDisplaySet, kBeyondTheDevices));

    // In graph mode 3 the splitter describes the subtitles of the file: it
    // reads no stream here, so it knows of none.
    const int mode = manager().GetGraphMode(kTerrestrialSlot);
    manager().SetGraphMode(3, kTerrestrialSlot);
    // The call still succeeds; having no subtitles is told by the count of 0, not by a failure.
    EXPECT_TRUE(manager().GetSubtitleInfo(2, block, -1));
    EXPECT_EQ(0, block[80]);
    // Put back for the tests that share this manager. The checks in between are EXPECTs, so this
    // line is reached even when one of them fails.
    manager().SetGraphMode(mode, kTerrestrialSlot);
}

// With -1: the current device's recording when it records, else every
// recording device's. The source refuses a second recording while one runs,
// which tells which were stopped.
TEST_F(SourceServices, StopSourceRecordingOfTheCurrentDeviceOrOfEveryRecordingDevice) {
    // Declared before the recordings start and destroyed when the test ends, after the loop at the
    // bottom has stopped them.
    const lumarq::test::TempFolder folder{"device_recording_"};
    const int devices[] = {kTerrestrialSlot, kAtscSlot, kCableSlot};
    // Each device writes a file of its own, rec0.ts to rec2.ts. The call serves as a probe later:
    // S_OK means the device was idle, and it also sets it recording again.
    const auto start = [&](int dev) {
        return manager().StartSourceRecording(folder.File("rec" + std::to_string(dev) + ".ts").c_str(), 0, 0, dev);
    };
    // All three sources run from here on. The device states are set by hand afterwards, because
    // StopSourceRecording(-1) chooses by state and not by what the source is doing.
    for (int dev : devices)
        ASSERT_EQ(S_OK, start(dev)) << dev;
    manager().SetDeviceState(kStateLive, kTerrestrialSlot);
    manager().SetDeviceState(kStateRecording, kAtscSlot);
    manager().SetDeviceState(kStateRecording, kCableSlot);

    EXPECT_EQ(0, manager().StopSourceRecording(-1));
    // These two probes start both recordings again, which the second half needs.
    EXPECT_EQ(S_OK, start(kAtscSlot)) << "stopped";
    EXPECT_EQ(S_OK, start(kCableSlot)) << "stopped";
    EXPECT_NE(S_OK, start(kTerrestrialSlot)) << "the live device still records";

    // Now all three devices are in the recording state, so a stop that went to every one of them
    // would show in the ATSC probe below.
    manager().SetDeviceState(kStateRecording, kTerrestrialSlot);
    EXPECT_EQ(0, manager().StopSourceRecording(-1));
    EXPECT_EQ(S_OK, start(kTerrestrialSlot)) << "the current device alone";
    EXPECT_NE(S_OK, start(kAtscSlot));

    EXPECT_EQ(E_FAIL, manager().StopSourceRecording(kBeyondTheDevices));
    // Each device is stopped by its own index, whatever the earlier steps left running, and its
    // state is reset for the tests that follow.
    for (int dev : devices) {
        EXPECT_EQ(0, manager().StopSourceRecording(dev));
        manager().SetDeviceState(kStateStopped, dev);
    }
}

// Follows the decoder from reset through open and fetch to close, with the refused page numbers
// tried while it is open.
TEST_F(SourceServices, TeletextPage100OfThePlayedServiceAndPagesOutsideTheRange) {
    Select(kTerraOne);
    EXPECT_EQ(0, manager().ResetTeletext(-1));
    EXPECT_EQ(0, manager().OpenTeletext(kTerraOne.serviceId, 0, 0, 0, 0, -1));
    // Ready is answered with 0, so the comparison must not be turned into a plain truth test. The
    // page has to arrive from the stream first.
    EXPECT_TRUE(WaitFor([&] { return manager().IsTeletextPageReady(100, 0, -1) == 0; }));
    BYTE page[1024];
    // The fill gives the check of page[5] its worth: a 0x00 found there must have been written by
    // the call.
    std::memset(page, 0xAA, sizeof(page));
    ASSERT_EQ(0, manager().GetTeletextPage(100, 0, page, -1));
    // Page 100 is split into magazine 1 and the two digits 00.
    EXPECT_EQ(1, page[4]) << "magazine";
    EXPECT_EQ(0x00, page[5]) << "tens and units";
    int number = -1;
    int subpage = -1;
    // Reports the page fetched just above; nothing else has set the number to 100.
    EXPECT_EQ(0, manager().GetTeletextPageNumbers(&number, &subpage, -1));
    EXPECT_EQ(100, number);
    EXPECT_EQ(0, manager().RedrawTeletext(-1));

    std::memset(page, 0xAA, sizeof(page));
    // 99 and 900 lie directly outside the range 100 to 899; 0 and -100 lie far outside it.
    for (int outside : {0, 99, 900, -100}) {
        SCOPED_TRACE(outside);
        EXPECT_EQ(E_FAIL, manager().GetTeletextPage(outside, 0, page, -1));
        EXPECT_EQ(E_FAIL, manager().IsTeletextPageReady(outside, 0, -1));
    }
    // The page was filled again before the loop, so this shows that no refused fetch wrote to it.
    EXPECT_EQ(0xAA, page[0]);
    EXPECT_EQ(E_FAIL, manager().GetTeletextPage(100, 0, nullptr, -1));
    EXPECT_EQ(E_FAIL, manager().GetNextTeletextPage(nullptr, &subpage, -1));
    // number still holds 100 from the successful call, which would hide a write of the same value.
    number = -1;
    EXPECT_EQ(E_FAIL, manager().GetTeletextPageNumbers(&number, &subpage, kBeyondTheDevices));
    EXPECT_EQ(-1, number);
    EXPECT_EQ(0, manager().CloseTeletext(-1));
    EXPECT_EQ(E_NOTIMPL, manager().ShowTeletextFilterPage(nullptr, -1)) << "no analog teletext decoder yet";
    EXPECT_EQ(0, terrestrial().UsesTeletextDecoderFilter());
}

// Every operation on an index no device has: the no-device answer, and
// nothing written through its outputs.
TEST_F(SourceServices, AnIndexBeyondTheDevicesGivesTheNoDeviceAnswer) {
    const int dev = kBeyondTheDevices;
    // Both stay -1 through the calls for the next and previous page and are checked at the end.
    int value1 = -1;
    int value2 = -1;
    BYTE buffer[64] = {};
    EXPECT_EQ(E_FAIL, manager().SetSourceDataFolder("C:\\data", dev));
    EXPECT_EQ(E_FAIL, manager().StartSourceRecording("C:\\r.ts", 0, 0, dev));
    // The form of the refusal follows the kind of call: false where the answer is a truth value, 0
    // for SelectDvbSubtitle, whose success is 1, and E_FAIL for the others.
    EXPECT_FALSE(manager().GetPreviewPicture(buffer, 0, dev));
    EXPECT_FALSE(manager().SetPreviewPictureTarget(nullptr, dev));
    EXPECT_EQ(E_FAIL, manager().StopSubtitle(2, dev));
    EXPECT_EQ(0, manager().SelectDvbSubtitle(1 << 16 | 0x105, 0, dev));
    EXPECT_EQ(E_FAIL, manager().SetTeletextSubtitle(0x100, 1, 0, dev));
    EXPECT_EQ(E_FAIL, manager().ResetTeletext(dev));
    EXPECT_EQ(E_FAIL, manager().OpenTeletext(1, 2, 3, 4, 5, dev));
    EXPECT_EQ(E_FAIL, manager().CloseTeletext(dev));
    EXPECT_EQ(E_FAIL, manager().RedrawTeletext(dev));
    EXPECT_EQ(E_FAIL, manager().GetNextTeletextPage(&value1, &value2, dev));
    EXPECT_EQ(E_FAIL, manager().GetPrevTeletextPage(&value1, &value2, dev));
    EXPECT_EQ(E_FAIL, manager().ShowTeletextFilterPage(nullptr, dev));
    EXPECT_EQ(-1, value1);
    EXPECT_EQ(-1, value2);
}

// Selects no service: the answers checked here do not depend on which one an earlier test left
// selected.
TEST_F(SourceServices, SplitterServicesOfTheCurrentDevice) {
    BYTE picture[64] = {};
    EXPECT_FALSE(manager().GetPreviewPicture(picture, 1, -1)) << "the splitter grabs no pictures";
    EXPECT_TRUE(manager().SetPreviewPictureTarget(nullptr, -1));
    EXPECT_EQ(0, manager().HasCaptionData());
    // Teletext subtitles on and off: the stand-in draws none, it only
    // switches them off.
    EXPECT_NE(0, manager().SetTeletextSubtitle(0x888, 1, 0, -1));
    EXPECT_EQ(0, manager().SetTeletextSubtitle(0, 0, 0, -1));
    EXPECT_EQ(0, manager().SetAudioPid(kTerraOne.audioPid, 0));
    EXPECT_EQ(0, manager().SetSourceDataFolder("", -1));
    EXPECT_EQ(E_FAIL, manager().SetSourceDataFolder(nullptr, -1));
    EXPECT_EQ(0, manager().RefreshSourceProgramInfo());
}

// A source filter of the test's own that reports a count and records what
// it is asked to copy.
class CountingSource : public IDvbSourceControl {
public:
    explicit CountingSource(int count) : m_count(count) {}
    STDMETHODIMP QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
    // Fixed counts that keep nothing: the object lives on the stack of the test and must not
    // delete itself on Release.
    STDMETHODIMP_(ULONG) AddRef() override { return 2; }
    STDMETHODIMP_(ULONG) Release() override { return 1; }
    STDMETHODIMP_(int) SetLnb(int, int, int) override { return 0; }
    STDMETHODIMP_(int) Unused2() override { return 0; }
    STDMETHODIMP_(int) Tune(int, int, int, int, int) override { return 0; }
    STDMETHODIMP_(int) SetPids(int, int, int, int, int, int, int, int) override { return 0; }
    STDMETHODIMP_(int) StartProgramQuery() override { return 0; }
    STDMETHODIMP_(int) PollProgramQuery(int*, int*) override { return 0; }
    STDMETHODIMP_(int) FillRecords(ServicePart1*, ServicePart2*) override { return 0; }
    STDMETHODIMP_(int) GetSignal(int*, int*, int*) override { return 0; }
    STDMETHODIMP_(int) StartRecording(const char*, int, int) override { return 0; }
    STDMETHODIMP_(int) StopRecording() override { return 0; }
    // Hands out the count as it was given, zero and negative ones too, so that the caller has to
    // do the checking.
    STDMETHODIMP_(int) GetEventCount(int* count) override {
        *count = m_count;
        return 0;
    }
    // Fills what it is allowed to: the last event it may write is marked.
    STDMETHODIMP_(int) GetEvents(EpgEvent* events, int count) override {
        // Keeps the count it was called with. The starting value -1 is no count in the table, so
        // it tells that the call was not made.
        copied = count;
        // Without this test a count of 0 would write in front of the array.
        if (count > 0) {
            events[count - 1].flag = 1;
            std::strcpy(events[count - 1].title, "last");
        }
        // An arbitrary answer that differs from S_OK and E_FAIL, so the table can tell that it was
        // passed on unchanged.
        return 7;
    }
    STDMETHODIMP_(int) RefreshProgramData() override { return 0; }
    STDMETHODIMP_(int) Unused14() override { return 0; }
    STDMETHODIMP_(int) SetDataFolder(const char*) override { return 0; }

    int copied = -1;

private:
    int m_count;
};

TEST(GuideEventBuffer, TheCountIsCutAndPassedOnAndNothingIsMadeForNone) {
    // Counts above kMaxEpgEvents are cut to it, from one too many up to the largest int. For 0 and
    // -5 the expected count is the marker 77, which means not written.
    const struct {
        int reported;
        HRESULT result;
        int count;
    } cases[] = {
        {3, 7, 3},
        {CDeviceGraph::kMaxEpgEvents, 7, CDeviceGraph::kMaxEpgEvents},
        {CDeviceGraph::kMaxEpgEvents + 1, 7, CDeviceGraph::kMaxEpgEvents},
        {0x7FFFFFFF, 7, CDeviceGraph::kMaxEpgEvents},
        {0, E_FAIL, 77},
        {-5, E_FAIL, 77},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reported);
        CountingSource source(c.reported);
        char* buffer = nullptr;
        int count = 77;
        // Called on the class with the source handed in, so this test needs no device and no
        // manager.
        EXPECT_EQ(c.result, CDeviceGraph::CopyEpgEvents(&source, &buffer, &count));
        EXPECT_EQ(c.count, count);
        if (c.result == E_FAIL) {
            EXPECT_EQ(nullptr, buffer);
            EXPECT_EQ(-1, source.copied) << "the filter is not asked to copy";
            // A refused case has no buffer to read or to free.
            continue;
        }
        ASSERT_NE(nullptr, buffer);
        EXPECT_EQ(c.count, source.copied);
        const auto* events = reinterpret_cast<const EpgEvent*>(buffer);
        // The source marks the last event it may write. Finding the mark at count - 1 shows that
        // the reported count and the copied one agree after the cut.
        EXPECT_STREQ("last", events[count - 1].title);
        // The source does not write the reserved bytes, so a zero here comes from the allocation.
        EXPECT_EQ(0, events[0].reserved[0]) << "the buffer starts zeroed";
        FreeEpgEvents(buffer);
    }
    char* buffer = nullptr;
    int count = 77;
    EXPECT_EQ(E_FAIL, CDeviceGraph::CopyEpgEvents(nullptr, &buffer, &count)) << "no guide interface";
    EXPECT_EQ(77, count);
}

}  // namespace
