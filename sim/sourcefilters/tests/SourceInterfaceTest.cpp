// The calls the device layer makes on "DVB Source", through COM, answered as
// the device layer reads them: front ends, LNB, tune and signal of the own
// tuning; the scan's program query into a chain of channel records; guide
// events and subtitle information of the played service; the link to a
// "DVB TS Dump" of the simulated receivers; services the stand-in lacks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "device/NetworkProvider.h"
#include "lumarq/DecoderInterfaces.h"
#include "lumarq/SourceFilterInterfaces.h"
#include "sim/broadcast/Mpeg2Video.h"
#include "sim/receivers/TunerProfiles.h"
#include "sim/sourcefilters/EsFormats.h"
#include "sim/sourcefilters/tests/FilterTestSupport.h"
#include "sim/sourcefilters/TsDemux.h"
#include "testsupport/DebugOutputMonitor.h"
#include "testsupport/TempFolder.h"

namespace {

using namespace filtertest;
using simtest::ComInit;
using simtest::FindPin;

constexpr DWORD kLockDelayMs = 100;

class SourceInterfaces : public ::testing::Test {
protected:
    void SetUp() override {
        source_ = CreateFilter(CLSID_DvbSource);
        // A fatal failure in SetUp keeps the test body from running, so the tests may use the
        // interfaces without checking them again.
        ASSERT_TRUE(source_);
        control_ = source_.As<IDvbSourceControl>(IID_IDvbSourceControl);
        frontEnds_ = source_.As<IDvbSourceSwitch>(IID_IDvbSourceSwitch);
        aux_ = source_.As<IDvbSourceAux>(IID_IDvbSourceAux);
        caData_ = source_.As<IDvbSourceCAData>(IID_IDvbSourceCAData);
        ASSERT_TRUE(control_ && frontEnds_ && aux_ && caData_);
    }

    // The scan's query: start, poll while it runs; the source ends it,
    // done or failed.
    int QueryPrograms(int* count) {
        // A status of 0 means the query is still running, 1 that it is done and 2 that it failed
        // or was aborted. The wait also ends when the poll itself returns an error, which leaves
        // the status to the caller's check.
        control_->StartProgramQuery();
        int status = 0;
        EXPECT_TRUE(WaitFor([&] { return control_->PollProgramQuery(&status, count) != 0 || status != 0; }));
        return status;
    }

    // The order of the members matters: COM is set up first and, as members are destroyed in
    // reverse, closed last, after the interfaces are released. The simulated broadcast likewise
    // outlives the source.
    ComInit com_;
    SimReceiverSetup broadcast_{kTestDescription, kLockDelayMs};
    ComRef<IBaseFilter> source_;
    ComRef<IDvbSourceControl> control_;
    ComRef<IDvbSourceSwitch> frontEnds_;
    ComRef<IDvbSourceAux> aux_;
    ComRef<IDvbSourceCAData> caData_;
};

TEST_F(SourceInterfaces, OwnTuningOffersThreeFrontEndsAndLocksWhereTheDescriptionHasAMultiplex) {
    int count = 0;
    EXPECT_EQ(0, frontEnds_->GetFrontEndCount(&count));
    EXPECT_EQ(3, count);
    std::vector<int> types;
    // Front ends are numbered from 1, so the loop includes count itself.
    for (int index = 1; index <= count; ++index) {
        int type = 0;
        EXPECT_EQ(0, frontEnds_->GetFrontEndType(index, &type));
        types.push_back(type);
    }
    EXPECT_EQ(std::vector<int>({31, 32, 36}), types);
    int current = 0;
    EXPECT_EQ(0, frontEnds_->GetCurrentFrontEnd(&current));
    EXPECT_EQ(1, current);
    EXPECT_EQ(0, frontEnds_->SelectFrontEnd(3));
    // Index 0 is refused, and the check below shows that the earlier choice, 3, stays in force.
    EXPECT_EQ(-1, frontEnds_->SelectFrontEnd(0));
    frontEnds_->GetCurrentFrontEnd(&current);
    EXPECT_EQ(3, current);

    // The values start at -1, so that a 0 further down must have been written by the call.
    int locked = -1;
    int strength = -1;
    int quality = -1;
    // Tune answers with nonzero for a lock and 0 for none, the other way round from calls such as
    // SelectFrontEnd, where 0 is success.
    EXPECT_NE(0, control_->Tune(kTerrestrialKhz, 8, 0, 0, 0));
    EXPECT_EQ(1, control_->GetSignal(&locked, &strength, &quality));
    EXPECT_EQ(1, locked);
    EXPECT_GT(strength, 0);
    EXPECT_GT(quality, 0);

    // 8000 kHz higher is the next 8 MHz channel, where the description has no multiplex. GetSignal
    // still answers 1 there: the call worked, and the missing lock is in its values.
    EXPECT_EQ(0, control_->Tune(kTerrestrialKhz + 8000, 8, 0, 0, 0));
    EXPECT_EQ(1, control_->GetSignal(&locked, &strength, &quality));
    EXPECT_EQ(0, locked);
    EXPECT_EQ(0, strength);

    // As the device layer's automatic LNB search tries them.
    EXPECT_EQ(0, control_->SetLnb(0, 5150, 5750));
    // The same transponder is tried with two LNB settings. With the first the tune finds nothing;
    // after the second, with the 9750 and 10600 MHz oscillators, it locks. The search can thus
    // tell the LNB by the result of Tune.
    EXPECT_EQ(0, control_->Tune(kSatelliteMhz, 27500, 1, 0, 0));
    EXPECT_EQ(0, control_->SetLnb(1, 10600, 9750));
    EXPECT_NE(0, control_->Tune(kSatelliteMhz, 27500, 1, 0, 0));
}

TEST_F(SourceInterfaces, AScanQueryFillsTheChainOfChannelRecords) {
    control_->SetLnb(0, 0, 0);
    frontEnds_->SetSelector(0);
    ASSERT_NE(0, control_->Tune(kTerrestrialKhz, 8, 0, 0, 0));
    EXPECT_EQ(0, aux_->SetOption(1, 0));
    int count = 0;
    ASSERT_EQ(1, QueryPrograms(&count));
    ASSERT_EQ(3, count);

    // The head is records[2], so the programs fill the array from its end: the first goes to
    // records[2], the last to records[0].
    ChannelRecord records[3];
    std::memset(records, 0, sizeof(records));
    // Starts at 1 because records[0] has no record before it; its null links end the chain.
    for (int i = 1; i < 3; ++i) {
        records[i].next = &records[i - 1];
        records[i].part1Link = &records[i - 1].service1;
        records[i].part2Link = &records[i - 1].service2;
    }
    // The records are filled from the programs the finished query kept. The return value is the
    // number of records written.
    EXPECT_EQ(3, control_->FillRecords(&records[2].service1, &records[2].service2));
    EXPECT_EQ(0, control_->SetPids(0, 0, 0, 0, 0, 0, 0, 0));
    EXPECT_STREQ("Terra One", records[2].service1.programName);
    EXPECT_EQ(kTerraOne.videoPid, records[2].service1.videoPid);
    EXPECT_EQ(kTerraOne.serviceId, records[2].service2.serviceId);
    EXPECT_EQ(kTerraOne.pcrPid, records[2].service2.pcrPid);
    EXPECT_EQ(1, records[1].service2.conditionalAccess);
    EXPECT_EQ(kTerraRadio.serviceId, records[0].service2.serviceId);
    EXPECT_EQ(0, records[0].service2.streamKind);

    // The abort ends the query at once, so a single poll without waiting must already show status
    // 2. The poll itself succeeds; the failure is in the status.
    control_->StartProgramQuery();
    EXPECT_EQ(0, aux_->AbortScan());
    int status = 0;
    EXPECT_EQ(0, control_->PollProgramQuery(&status, &count));
    EXPECT_EQ(2, status);
}

TEST_F(SourceInterfaces, GuideAndSubtitlesAreThoseOfTheServicePlayed) {
    ASSERT_NE(0, control_->Tune(kTerrestrialKhz, 8, 0, 0, 0));
    control_->SetPids(0, kTerraOne.videoPid, kTerraOne.audioPid, 0, kTerraOne.pcrPid, kTerraOne.serviceId, 0, 0);
    int count = 0;
    // The events come with the stream after the service is chosen, so the count is polled until
    // both the running and the following one are there.
    EXPECT_TRUE(WaitFor([&] { return control_->GetEventCount(&count) == 0 && count == 2; })) << count;
    std::vector<EpgEvent> events(2);
    EXPECT_EQ(0, control_->GetEvents(events.data(), 2));
    EXPECT_STREQ("Now On One", events[0].title);
    EXPECT_STREQ("The following event.", events[1].description);
    EXPECT_STREQ("00:45:00", events[1].durationText);
    EXPECT_EQ(1, events[0].flag);

    // 84 bytes hold the entry area and the four-byte count at offset 80. The 0xFF filling makes
    // sure that the count read below was written by the call.
    uint8_t dvb[84];
    std::memset(dvb, 0xFF, sizeof(dvb));
    // The first argument picks the kind: 2 for DVB subtitles, 1 for teletext subtitles. Another
    // value is refused with -1.
    EXPECT_EQ(0, aux_->GetSubtitleInfo(2, dvb));
    EXPECT_EQ(1, dvb[80]);
    // The PID 0x105 with its low byte first.
    EXPECT_EQ(0x05, dvb[6]);
    EXPECT_EQ(0x01, dvb[7]);
    // Four bytes for the count and eight for each page leave room for five pages in 44 bytes.
    uint8_t teletext[44];
    EXPECT_EQ(0, aux_->GetSubtitleInfo(1, teletext));
    EXPECT_EQ(0, teletext[0]);
    EXPECT_EQ(-1, aux_->GetSubtitleInfo(3, teletext));

    // The radio service has no events. The count must be 0 at the very next call, without a wait,
    // or the guide would show the events of the service played before.
    control_->SetPids(0, kTerraRadio.videoPid, kTerraRadio.audioPid, 0, kTerraRadio.pcrPid, kTerraRadio.serviceId, 0,
                      0);
    EXPECT_EQ(0, control_->GetEventCount(&count));
    EXPECT_EQ(0, count);
}

TEST_F(SourceInterfaces, ServicesWithoutHardwareAnswerAsNotAvailable) {
    ComRef<IDvbSourceCI> ci = source_.As<IDvbSourceCI>(IID_IDvbSourceCI);
    ComRef<IDvbSourcePositioner> positioner = source_.As<IDvbSourcePositioner>(IID_IDvbSourcePositioner);
    ComRef<IDvbSourceSubtitle> subtitle = source_.As<IDvbSourceSubtitle>(IID_IDvbSourceSubtitle);
    ASSERT_TRUE(ci && positioner && subtitle);

    int state = -1;
    int state2 = -1;
    // The status call succeeds and reports 0 for both states, so a caller learns that there is no
    // module without treating it as an error. The calls that would need the module fail.
    EXPECT_EQ(0, ci->GetStatus(&state, &state2));
    EXPECT_EQ(0, state);
    EXPECT_EQ(0, state2);
    BYTE info[76];
    EXPECT_EQ(-1, ci->GetApplicationInfo(info));
    EXPECT_EQ(-1, ci->EnterMenu());

    double angle = 0;
    double elevation = 0;
    EXPECT_NE(0, positioner->GotoAngle(19.2, 10.0, 50.0, &angle, &elevation));

    BYTE section[256];
    // The length goes both ways: the size of the buffer on the way in, the bytes delivered on the
    // way out. It must be set to 0 when the call fails, so that the caller does not read an
    // unfilled buffer.
    int length = sizeof(section);
    EXPECT_NE(0, caData_->ReadLastSection(section, &length));
    EXPECT_EQ(0, length);

    EXPECT_EQ(0, subtitle->SelectDvbSubtitle(1 << 16 | 0x105, 1)) << "no PMT: 0 is this method's failure";
}

// The preview mosaic's grab: the picture of the record's service into
// <prefix><slot>.bmp; status 2 written, 1 failed, 0 busy.
// Methods 9 and 10 record the played service as a program stream that
// reaches the file while it runs and is closed when method 10 returns; the
// stop logs the recording's counters. "RecordFailAfterBytes" fails the
// writes past that many bytes.
TEST_F(SourceInterfaces, RecordingsAreProgramStreamsClosedByTheStop) {
    const lumarq::test::TempFolder folder{"sim_record_"};
    // Must be listening before the first recording stops, because the line with the counters is
    // sent just once for each stop.
    lumarq::test::DebugOutputMonitor monitor;
    ASSERT_TRUE(monitor.Listening());
    // Joins the two halves of the size: high 1 and low 0 are 4,294,967,296 bytes. A file that does
    // not exist yet gives -1, which is below the sizes waited for.
    auto fileSize = [](const std::string& path) -> long long {
        WIN32_FILE_ATTRIBUTE_DATA attributes = {};
        return GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &attributes)
                   ? (static_cast<long long>(attributes.nFileSizeHigh) << 32) | attributes.nFileSizeLow
                   : -1;
    };
    // The same steps run twice, once with free writes and once with a limit that stands for a full
    // disk.
    const struct {
        const char* name;
        DWORD failAfter;  // 0: no value
        const char* failed;
    } cases[] = {
        {"Terra Two.mpg", 0, "write_failed=0"},
        {"full disk.mpg", 30000, "write_failed=1"},
    };
    ASSERT_NE(0, control_->Tune(kTerrestrialKhz, 8, 0, 0, 0));
    control_->SetPids(0, kTerraTwo.videoPid, kTerraTwo.audioPid, 0, kTerraTwo.pcrPid, kTerraTwo.serviceId, 0, 0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.failAfter != 0) {
            // The limit is set before the start so that it is in force for the whole recording.
            RegSetKeyValueA(HKEY_LOCAL_MACHINE, "Software\\LumarqSim", "RecordFailAfterBytes", REG_DWORD, &c.failAfter,
                            sizeof c.failAfter);
        }
        const std::string path = folder.File(c.name);
        ASSERT_EQ(S_OK, control_->StartRecording(path.c_str(), 1, kTerraTwo.audioPid));
        // The second start must fail while the first recording runs, and that one must go on: the
        // file still has to grow below.
        EXPECT_NE(S_OK, control_->StartRecording(path.c_str(), 1, kTerraTwo.audioPid));
        // Waiting for the size before the stop shows that data reaches the file during the
        // recording. With a limit the wait goes on until the limit is reached, so that the stop
        // really meets failed writes.
        EXPECT_TRUE(WaitFor([&] { return fileSize(path) >= (c.failAfter != 0 ? c.failAfter : 4096); }));
        EXPECT_EQ(S_OK, control_->StopRecording());
        // Removed after each case, as the value would otherwise remain in the registry and cut
        // later recordings short.
        RegDeleteKeyValueA(HKEY_LOCAL_MACHINE, "Software\\LumarqSim", "RecordFailAfterBytes");

        // Closed: the file opens for writing with no sharing.
        HANDLE file = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(INVALID_HANDLE_VALUE, file);
        uint8_t head[4] = {};
        DWORD read = 0;
        ReadFile(file, head, sizeof head, &read, nullptr);
        CloseHandle(file);
        // The vector is made from the bytes really read, so a file shorter than four bytes fails
        // the comparison. The bytes expected are the start code of a pack header.
        EXPECT_EQ((std::vector<uint8_t>{0, 0, 1, 0xBA}), std::vector<uint8_t>(head, head + read));
        const long long size = fileSize(path);
        if (c.failAfter != 0) {
            // Nothing is added past the limit, not even by the stop.
            EXPECT_EQ(static_cast<long long>(c.failAfter), size);
        }
        // The size is taken from the closed file, so the line must carry the final byte count and
        // not the one at the time of the stop call.
        const std::string line = "sim record end: " + path + " bytes=" + std::to_string(size) + " cc_errors=0 overruns=0 " +
                                 c.failed + "\n";
        // The debug output reaches the monitor with some delay, so its texts are searched again
        // until the line turns up. Only texts of this process are looked at, since others may
        // write there too.
        EXPECT_TRUE(WaitFor([&] {
            const std::vector<std::string> texts = monitor.TextsOf(GetCurrentProcessId());
            return std::find(texts.begin(), texts.end(), line) != texts.end();
        })) << line;
    }
}

TEST_F(SourceInterfaces, APreviewGrabWritesTheServicesPictureUnderItsSlotNumber) {
    const lumarq::test::TempFolder folder{"sim_preview_"};
    const std::string prefix = folder.File("view");
    ChannelRecord record = {};
    // The grab goes by the video PID of the record; nothing else is filled in.
    record.service1.videoPid = kTerraTwo.videoPid;
    int status = -1;
    int value = -1;
    EXPECT_NE(0, aux_->BeginPreviewGrab(&record.service1, prefix.c_str(), 0)) << "slots count from 1";
    EXPECT_NE(0, aux_->BeginPreviewGrab(nullptr, prefix.c_str(), 1));
    EXPECT_NE(0, aux_->BeginPreviewGrab(&record.service1, nullptr, 1));
    // Asking for the status works although no grab was accepted; the answer is 1, failed, and not
    // 0, which would keep a caller waiting.
    EXPECT_EQ(0, aux_->GetPreviewGrabStatus(&status, &value));
    EXPECT_EQ(1, status);

    ASSERT_NE(0, control_->Tune(kTerrestrialKhz, 8, 0, 0, 0));
    // The slot number is appended to the prefix as it is: "view" and 12 make view12.bmp.
    EXPECT_EQ(0, aux_->BeginPreviewGrab(&record.service1, prefix.c_str(), 12));
    // A status of 0 means the grab is still busy, so the loop ends on success and on failure
    // alike.
    EXPECT_TRUE(WaitFor([&] { return aux_->GetPreviewGrabStatus(&status, &value) == 0 && status != 0; }));
    EXPECT_EQ(2, status);
    EXPECT_EQ(0, value);
    EXPECT_EQ(0, aux_->EndPreviewGrab());
    HBITMAP bitmap = static_cast<HBITMAP>(
        LoadImageA(nullptr, folder.File("view12.bmp").c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE | LR_CREATEDIBSECTION));
    ASSERT_NE(nullptr, bitmap);
    DIBSECTION section = {};
    // GetObject returns the size of a DIBSECTION only for a bitmap whose pixels lie in memory.
    // That is why the bitmap was loaded with LR_CREATEDIBSECTION; bmBits would otherwise be null.
    ASSERT_EQ(static_cast<int>(sizeof(section)), GetObjectA(bitmap, sizeof(section), &section));
    const auto* pixel = static_cast<const uint8_t*>(section.dsBm.bmBits);
    const sim::YCbCr colour = sim::ServiceColour(static_cast<uint16_t>(kTerraTwo.serviceId));
    // A bitmap stores blue, green, red, so the bytes are put in reverse: 0x30, 0x20, 0x10 in
    // memory become 0x102030.
    EXPECT_EQ(sim::RgbOf({colour.y, colour.cb, colour.cr}),
              static_cast<uint32_t>(pixel[2] << 16 | pixel[1] << 8 | pixel[0]));
    DeleteObject(bitmap);

    record.service1.videoPid = kTerraRadio.videoPid;
    // The call accepts the grab and returns 0; that there is no picture shows in the status,
    // already at the first question.
    EXPECT_EQ(0, aux_->BeginPreviewGrab(&record.service1, prefix.c_str(), 13));
    EXPECT_EQ(0, aux_->GetPreviewGrabStatus(&status, &value));
    EXPECT_EQ(1, status) << "a radio service has no picture";
}

TEST_F(SourceInterfaces, TeletextPagesOfThePlayedServiceInPageFileLayout) {
    ComRef<IDvbSourceTeletext> teletext = source_.As<IDvbSourceTeletext>(IID_IDvbSourceTeletext);
    ASSERT_TRUE(teletext);
    ASSERT_NE(0, control_->Tune(kTerrestrialKhz, 8, 0, 0, 0));
    control_->SetPids(0, kTerraOne.videoPid, kTerraOne.audioPid, 0, kTerraOne.pcrPid, kTerraOne.serviceId, 0, 0);
    EXPECT_EQ(0, teletext->Reset());
    EXPECT_EQ(0, teletext->Open(kTerraOne.serviceId, 0, 0, 0, 0));
    // IsPageReady answers 0 for a page that has arrived. Both pages are awaited, because stepping
    // from 100 to 101 further down needs the second one as well.
    ASSERT_TRUE(WaitFor([&] { return teletext->IsPageReady(100, 0) == 0 && teletext->IsPageReady(101, 0) == 0; }));
    BYTE page[1024];
    ASSERT_EQ(0, teletext->GetPage(100, 0, page));
    // The page number is split in the file layout: page 100 is magazine 1 in byte 4 and 00 in byte
    // 5.
    EXPECT_EQ(1, page[4]) << "magazine";
    EXPECT_EQ(0x00, page[5]) << "tens and units";
    int number = 0;
    int subpage = -1;
    // GetPage has made page 100 the shown one, and the steps below start from there.
    EXPECT_EQ(0, teletext->GetShownPage(&number, &subpage));
    EXPECT_EQ(100, number);
    EXPECT_EQ(0, subpage);
    // The step also moves the shown page: the next is 101, and going back from it leads to 100
    // again.
    EXPECT_EQ(0, teletext->GetNextPage(&number, &subpage));
    EXPECT_EQ(101, number);
    EXPECT_EQ(0, teletext->GetPrevPage(&number, &subpage));
    EXPECT_EQ(100, number);
    EXPECT_EQ(0, teletext->Redraw());
    // Teletext pages run from 100 to 899, so 99 and 900 lie just outside at both ends.
    EXPECT_NE(0, teletext->GetPage(99, 0, page));
    EXPECT_NE(0, teletext->IsPageReady(900, 0));
    EXPECT_NE(0, teletext->GetNextPage(nullptr, &subpage));
    EXPECT_EQ(0, teletext->SetSubtitle(0, 0, 0)) << "off";
    EXPECT_NE(0, teletext->SetSubtitle(0x888, 1, 0)) << "teletext subtitles are not drawn";
    EXPECT_EQ(0, teletext->Close());
    // Page 100 was ready before; after Close it must no longer be offered.
    EXPECT_NE(0, teletext->IsPageReady(100, 0));
}

TEST_F(SourceInterfaces, DvbSubtitlesAreSelectedByPidAndCompositionPageOfThePmt) {
    ComRef<IDvbSourceSubtitle> subtitle = source_.As<IDvbSourceSubtitle>(IID_IDvbSourceSubtitle);
    ASSERT_TRUE(subtitle);
    ASSERT_NE(0, control_->Tune(kTerrestrialKhz, 8, 0, 0, 0));
    control_->SetPids(0, kTerraOne.videoPid, kTerraOne.audioPid, 0, kTerraOne.pcrPid, kTerraOne.serviceId, 0, 0);
    // The argument holds the composition page in the upper 16 bits and the PID in the lower: page
    // 1 and PID 0x105 make 0x10105. Nonzero is success here. The call is repeated because it fails
    // until the PMT has come.
    EXPECT_TRUE(WaitFor([&] { return subtitle->SelectDvbSubtitle(1 << 16 | 0x105, 1) != 0; }));
    EXPECT_EQ(0, subtitle->SelectDvbSubtitle(2 << 16 | 0x105, 1)) << "a page the PMT does not name";
    EXPECT_EQ(0, subtitle->SelectDvbSubtitle(1 << 16 | 0x104, 1)) << "the teletext stream";
    EXPECT_EQ(0, subtitle->SelectDvbSubtitle(1 << 16, 1)) << "no PID";
    // Stopping works for both kinds, also for teletext subtitles, which were not started here. An
    // unknown kind is refused.
    EXPECT_EQ(0, aux_->StopSubtitle(2));
    EXPECT_EQ(0, aux_->StopSubtitle(1));
    EXPECT_NE(0, aux_->StopSubtitle(3));
}

// A BDA graph of a simulated terrestrial receiver ending in "DVB TS Dump".
class BdaGraph {
public:
    BdaGraph() : profile_(sim::ProfileOf(sim::DeliveryFamily::Terrestrial)) {
        EXPECT_EQ(S_OK, CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder,
                                         graph_.putVoid()));
        HRESULT constructed = E_UNEXPECTED;
        auto* provider = new CNetworkProviderFilter(&constructed);
        // This query gives provider_ its counted reference, and from then on the filter lives as
        // long as it is held there or by the graph.
        provider->NonDelegatingQueryInterface(IID_IBaseFilter, provider_.putVoid());
        tuner_ = simtest::BindTuner(profile_);
        receiver_ = simtest::BindReceiver(profile_);
        dump_ = simtest::CreateDump();
        EXPECT_TRUE(tuner_ && receiver_ && dump_);
        // A constructor cannot use the ASSERT macros, as they return a value-less failure from a
        // void function. The failure is noted by EXPECT, and the early return keeps null filters
        // out of the graph.
        if (!tuner_ || !receiver_ || !dump_)
            return;
        graph_->AddFilter(provider_.get(), L"Network Provider");
        graph_->AddFilter(tuner_.get(), profile_.tunerName);
        graph_->AddFilter(receiver_.get(), profile_.receiverName);
        graph_->AddFilter(dump_.get(), L"DVB TS Dump");
        // The chain is connected from the provider downwards, in the direction of the signal.
        EXPECT_EQ(S_OK, Connect(provider_.get(), tuner_.get()));
        EXPECT_EQ(S_OK, Connect(tuner_.get(), receiver_.get()));
        EXPECT_EQ(S_OK, Connect(receiver_.get(), dump_.get()));
    }

    ~BdaGraph() {
        // The graph must stand still before filters are removed from it.
        graph_.As<IMediaControl>(IID_IMediaControl)->Stop();
        // The filters are taken out from the dump back to the provider. Some may be null when the
        // constructor gave up early.
        for (IBaseFilter* filter : {dump_.get(), receiver_.get(), tuner_.get(), provider_.get()}) {
            if (filter)
                graph_->RemoveFilter(filter);
        }
    }

    // The number the dump goes by; handed to SetTunerValue it links a source to this dump.
    int StreamNumber() { return dump_.As<IDvbTsDumpLink>(IID_IDvbTsDumpLink)->GetLinkValue(); }

    HRESULT TuneAndRun(int frequency) {
        HRESULT hr = simtest::Tune(tuner_.get(), profile_, static_cast<uint32_t>(frequency), 8, 0);
        // A failed tune is returned as it is, and the graph is not started.
        return FAILED(hr) ? hr : graph_.As<IMediaControl>(IID_IMediaControl)->Run();
    }

private:
    // Tries each output pin of one filter with each input pin of the other until a pair connects,
    // so the caller need not know the pins' names. E_FAIL means that no pair fitted.
    HRESULT Connect(IBaseFilter* from, IBaseFilter* to) {
        for (const ComRef<IPin>& out : simtest::Pins(from)) {
            PIN_DIRECTION direction;
            out->QueryDirection(&direction);
            if (direction != PINDIR_OUTPUT)
                continue;
            for (const ComRef<IPin>& in : simtest::Pins(to)) {
                in->QueryDirection(&direction);
                // A refused pair is no error; the search goes on with the next input pin.
                if (direction == PINDIR_INPUT && SUCCEEDED(graph_->Connect(out.get(), in.get())))
                    return S_OK;
            }
        }
        return E_FAIL;
    }

    const sim::TunerProfile& profile_;
    ComRef<IGraphBuilder> graph_;
    ComRef<IBaseFilter> provider_, tuner_, receiver_, dump_;
};

TEST_F(SourceInterfaces, LinkedToADumpTheSourceServesTheStreamTheBdaGraphReceives) {
    BdaGraph bda;
    const int stream = bda.StreamNumber();
    ASSERT_NE(0, stream);
    // A number that belongs to no dump is refused with -1, and the source can still be linked
    // afterwards.
    EXPECT_EQ(-1, caData_->SetTunerValue(stream + 1000));
    ASSERT_EQ(0, caData_->SetTunerValue(stream));
    EXPECT_EQ(0, caData_->SetModelCode(36));
    EXPECT_EQ(0, frontEnds_->SelectFrontEnd(1));
    int count = 0;
    int type = 0;
    // Once linked, the source offers a single front end in place of the three of its own tuning.
    frontEnds_->GetFrontEndCount(&count);
    frontEnds_->GetFrontEndType(1, &type);
    EXPECT_EQ(1, count);
    EXPECT_EQ(36, type);
    EXPECT_EQ(0, control_->Tune(kTerrestrialKhz, 8, 0, 0, 0)) << "the BDA graph tunes a linked source";

    // The graph has to run before the query starts, since the programs are read from the stream it
    // receives.
    ASSERT_EQ(S_OK, bda.TuneAndRun(kTerrestrialKhz));
    int status = QueryPrograms(&count);
    EXPECT_EQ(1, status);
    EXPECT_EQ(3, count);

    control_->SetPids(0, kTerraTwo.videoPid, kTerraTwo.audioPid, 0, kTerraTwo.pcrPid, kTerraTwo.serviceId, 0, 0);
    ComRef<IAsyncReader> reader = FindPin(source_.get(), L"Stream 1").As<IAsyncReader>(IID_IAsyncReader);
    // 300 packets of 188 bytes, 56,400 in one read.
    std::vector<BYTE> packets(188 * 300);
    // A live read gives up after a while; a reader asks again.
    ASSERT_TRUE(WaitFor([&] { return reader->SyncRead(0, static_cast<LONG>(packets.size()), packets.data()) == S_OK; }));
    std::set<uint16_t> pids;
    for (std::size_t at = 0; at < packets.size(); at += 188) {
        // Each packet must begin with the sync byte, so the read started on a packet border and no
        // bytes were lost in between.
        ASSERT_EQ(0x47, packets[at]);
        pids.insert(sim::PidOfPacket(&packets[at]));
    }
    // The link delivers the whole multiplex, but the reader gets the chosen service alone: PAT,
    // PMT, video and audio. SetPids was given no PMT PID, so the source found 0x0110 through the
    // service id.
    EXPECT_EQ(std::set<uint16_t>({0x0000, 0x0110, 0x0111, 0x0112}), pids);
    int locked = 0;
    int strength = 0;
    int quality = 0;
    // The linked source was not tuned itself, so the lock it reports is that of the receiver in
    // the other graph.
    control_->GetSignal(&locked, &strength, &quality);
    EXPECT_EQ(1, locked);
}

}  // namespace
