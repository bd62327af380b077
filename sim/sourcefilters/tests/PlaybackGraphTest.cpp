// "DVB Source", "DVB Splitter" and the decoders in a Wine filter graph: the
// service chosen through the source's PID method flows as video frames of
// its own colour and as sound.
#include <gtest/gtest.h>

#include <atomic>
#include <fstream>

#include "lumarq/SourceFilterInterfaces.h"
#include "lumarq/SplitterInterfaces.h"
#include "sim/broadcast/Mpeg2Video.h"
#include "sim/sourcefilters/EsFormats.h"
#include "sim/sourcefilters/SimFilterIds.h"
#include "sim/sourcefilters/tests/CoreTestSupport.h"
#include "sim/sourcefilters/tests/FilterTestSupport.h"
#include "testsupport/TempFolder.h"

#include <dvdmedia.h>

namespace {

using namespace filtertest;
using simtest::ComInit;
using simtest::FindPin;

// Goes to the simulated receiver when the fixture is built, so the same delay holds for every test
// here. Code that needs data from the source therefore polls with WaitFor instead of expecting it
// at once.
constexpr DWORD kLockDelayMs = 100;

// Gives the colour a test expects in the decoded picture. It starts from the simulation's own
// colour for the service and converts that to RGB, so a change of the palette needs no change
// here. The id is narrowed to 16 bits for the lookup.
uint32_t ServiceRgb(int serviceId) {
    const sim::YCbCr colour = sim::ServiceColour(static_cast<uint16_t>(serviceId));
    return sim::RgbOf({colour.y, colour.cb, colour.cr});
}

// Every test gets a new graph holding the source, the splitter and both decoders, with nothing
// connected. The test tunes, connects the splitter's input, and only then connects what lies
// behind it.
class PlaybackGraph : public ::testing::Test {
protected:
    // A failed ASSERT here skips the test body, but TearDown still runs, so it has to cope with a
    // graph that was never made or is only partly filled.
    void SetUp() override {
        ASSERT_EQ(S_OK, CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder,
                                         graph_.putVoid()));
        source_ = Add(CLSID_DvbSource, L"DVB Source");
        splitter_ = Add(CLSID_DvbSplitter, L"DVB Splitter");
        videoDecoder_ = Add(CLSID_VideoDecoderSet2, L"Video Decoder");
        audioDecoder_ = Add(CLSID_AudioDecoderSet2, L"Audio Deocder");
        ASSERT_TRUE(source_ && splitter_ && videoDecoder_ && audioDecoder_);
        control_ = source_.As<IDvbSourceControl>(IID_IDvbSourceControl);
        ASSERT_TRUE(control_);
    }

    // The graph is stopped first, so that no samples flow while filters are taken out. The filters
    // are gathered in a list before any is removed, because a change to the graph puts its
    // enumerator out of step and would end the loop early.
    void TearDown() override {
        if (ComRef<IMediaControl> media = graph_.As<IMediaControl>(IID_IMediaControl))
            media->Stop();
        ComRef<IEnumFilters> filters;
        if (graph_ && SUCCEEDED(graph_->EnumFilters(filters.put()))) {
            std::vector<ComRef<IBaseFilter>> all;
            for (ComRef<IBaseFilter> filter; filters->Next(1, filter.put(), nullptr) == S_OK;)
                all.push_back(filter);
            for (const ComRef<IBaseFilter>& filter : all)
                graph_->RemoveFilter(filter.get());
        }
    }

    // EXPECT is used because ASSERT needs a function that returns void. A filter that cannot be
    // created comes back as null, and the caller has to check for it.
    ComRef<IBaseFilter> Add(REFCLSID clsid, const wchar_t* name) {
        ComRef<IBaseFilter> filter = CreateFilter(clsid);
        if (filter) {
            EXPECT_EQ(S_OK, graph_->AddFilter(filter.get(), name));
        }
        return filter;
    }

    // The new sink starts without a reference, and the query for IBaseFilter gives it its first.
    // The raw pointer in sink only serves to read counts and owns nothing: it is valid as long as
    // the returned reference or the graph keeps the filter.
    ComRef<IBaseFilter> AddSink(CaptureSink*& sink, const GUID& majorType, const wchar_t* name) {
        sink = new CaptureSink(majorType);
        ComRef<IBaseFilter> filter;
        sink->NonDelegatingQueryInterface(IID_IBaseFilter, filter.putVoid());
        EXPECT_EQ(S_OK, graph_->AddFilter(filter.get(), name));
        return filter;
    }

    // A pin that is not there gives E_NOINTERFACE, so a missing pin fails a test's S_OK check like
    // a refused connection does. ConnectDirect puts no other filter in between, and the null media
    // type leaves the two pins to agree on one.
    HRESULT Connect(IBaseFilter* from, const wchar_t* out, IBaseFilter* to, const wchar_t* in) {
        ComRef<IPin> output = FindPin(from, out);
        ComRef<IPin> input = FindPin(to, in);
        if (!output || !input)
            return E_NOINTERFACE;
        return graph_->ConnectDirect(output.get(), input.get(), nullptr);
    }

    // Tune reports success with a nonzero value, unlike the splitter's methods, which return 0.
    // The service is chosen after tuning, and both must be done before the source is connected to
    // the splitter.
    void TuneTerrestrial(const TestService& service) {
        ASSERT_NE(0, control_->Tune(kTerrestrialKhz, 8, 0, 0, 0));
        control_->SetPids(0, service.videoPid, service.audioPid, 0, service.pcrPid, service.serviceId, 0, 0);
    }

    HRESULT Run() { return graph_.As<IMediaControl>(IID_IMediaControl)->Run(); }

    // Splitter, decoders and two sinks, connected as a graph that renders
    // would; the sinks' counts are kept by the fixture.
    void ConnectDecodersAndSinks() {
        videoSink_ = AddSink(video_, MEDIATYPE_Video, L"Video sink");
        audioSink_ = AddSink(audio_, MEDIATYPE_Audio, L"Audio sink");
        // The splitter has these output pins only while its input is connected to a stream that
        // carries them, so the input must be connected before this helper is called. The
        // connections then run downstream, decoder input before decoder output.
        ASSERT_EQ(S_OK, Connect(splitter_.get(), L"Video", videoDecoder_.get(), L"Input"));
        ASSERT_EQ(S_OK, Connect(splitter_.get(), L"Audio", audioDecoder_.get(), L"Input"));
        ASSERT_EQ(S_OK, Connect(videoDecoder_.get(), L"Output", videoSink_.get(), L"In"));
        ASSERT_EQ(S_OK, Connect(audioDecoder_.get(), L"Output", audioSink_.get(), L"In"));
    }

    // Names come in the order the splitter enumerates its pins, so comparing the list checks the
    // order as well as which pins exist.
    std::vector<std::wstring> SplitterPins() {
        std::vector<std::wstring> names;
        for (const ComRef<IPin>& pin : simtest::Pins(splitter_.get())) {
            PIN_INFO info = {};
            pin->QueryPinInfo(&info);
            // QueryPinInfo hands out a counted reference to the owning filter. Without this
            // release the splitter would outlive the graph.
            if (info.pFilter)
                info.pFilter->Release();
            names.push_back(info.achName);
        }
        return names;
    }

    // Members are destroyed in reverse order: COM, declared first, goes last, after every
    // interface reference below has been released. The broadcast likewise outlives the filters.
    ComInit com_;
    SimReceiverSetup broadcast_{kTestDescription, kLockDelayMs};
    ComRef<IGraphBuilder> graph_;
    ComRef<IBaseFilter> source_, splitter_, videoDecoder_, audioDecoder_;
    ComRef<IDvbSourceControl> control_;
    // Both stay null until ConnectDecodersAndSinks has run; videoSink_ and audioSink_ hold the
    // references that keep them valid.
    CaptureSink* video_ = nullptr;
    CaptureSink* audio_ = nullptr;
    ComRef<IBaseFilter> videoSink_, audioSink_;
};

TEST_F(PlaybackGraph, ChosenServiceFlowsAsFramesOfItsColourAndAsSound) {
    TuneTerrestrial(kTerraTwo);
    ASSERT_EQ(S_OK, Connect(source_.get(), L"Stream 1", splitter_.get(), L"Input"));
    // The output pins are there as soon as the input is connected, before the graph runs.
    EXPECT_EQ(std::vector<std::wstring>({L"Input", L"Video", L"Audio"}), SplitterPins());
    ConnectDecodersAndSinks();

    const CMediaType decoded = ConnectionType(FindPin(videoDecoder_.get(), L"Output").get());
    EXPECT_TRUE(IsEqualGUID(MEDIASUBTYPE_RGB32, *decoded.Subtype()));
    // A fatal check, because the cast below is right only for this format type; other video
    // formats lay out their block differently. The pointer leads into the block held by decoded,
    // which must stay in scope while it is used.
    ASSERT_TRUE(IsEqualGUID(FORMAT_VideoInfo, *decoded.FormatType()));
    const auto* info = reinterpret_cast<const VIDEOINFOHEADER*>(decoded.Format());
    EXPECT_EQ(720, info->bmiHeader.biWidth);
    EXPECT_EQ(576, info->bmiHeader.biHeight);
    const CMediaType sound = ConnectionType(FindPin(audioDecoder_.get(), L"Output").get());
    ASSERT_TRUE(IsEqualGUID(FORMAT_WaveFormatEx, *sound.FormatType()));
    const auto* wave = reinterpret_cast<const WAVEFORMATEX*>(sound.Format());
    EXPECT_EQ(WAVE_FORMAT_PCM, wave->wFormatTag);
    EXPECT_EQ(48000u, wave->nSamplesPerSec);
    EXPECT_EQ(2, wave->nChannels);
    EXPECT_EQ(16, wave->wBitsPerSample);

    ASSERT_EQ(S_OK, Run());
    EXPECT_TRUE(WaitFor([&] { return video_->Samples() >= 10 && audio_->Samples() >= 10; }))
        << video_->Samples() << " video, " << audio_->Samples() << " audio samples";
    // An RGB32 pixel read as a word has red, green and blue in its low 24 bits and an unused top
    // byte. The mask drops that byte: 0xFF102030 is compared as 0x102030.
    EXPECT_EQ(ServiceRgb(kTerraTwo.serviceId), video_->LastWord() & 0x00FFFFFF);
}

TEST_F(PlaybackGraph, TheSplitterReportsTheFormatsOfWhatItSplits) {
    TuneTerrestrial(kTerraOne);
    ASSERT_EQ(S_OK, Connect(source_.get(), L"Stream 1", splitter_.get(), L"Input"));
    ComRef<ITsSplitterControl> control = splitter_.As<ITsSplitterControl>(IID_ITsSplitterControl);
    ComRef<ITsSplitterPreview> preview = splitter_.As<ITsSplitterPreview>(IID_ITsSplitterPreview);
    ComRef<ITsTrickControl> trick = splitter_.As<ITsTrickControl>(IID_ITsTrickControl);
    ASSERT_TRUE(control && preview && trick);
    // Starts at a value none of the calls is expected to give, so a call that succeeds without
    // writing its result is noticed.
    int value = -1;
    EXPECT_EQ(0, control->GetAudioType(&value));
    EXPECT_EQ(0, value);
    EXPECT_EQ(0, control->GetAspectRatio(&value));
    EXPECT_EQ(2, value) << "4:3";
    EXPECT_EQ(0, control->GetProgressiveFlag(&value));
    EXPECT_EQ(1, value);
    EXPECT_EQ(0, control->SetStartValue(1500));
    EXPECT_EQ(0, control->SetOption(1));
    EXPECT_EQ(0, trick->GetRenderFlag(&value));
    EXPECT_EQ(0, value) << "no caption data";
    EXPECT_EQ(0, trick->SetTrickSpeed(4));
    // The call is not told the size of the buffer, so the array must be large enough for
    // everything it writes.
    uint8_t block[84];
    EXPECT_EQ(0, preview->GetSubtitleInfo(2, block));
    EXPECT_EQ(1, block[80]);
    EXPECT_EQ(0x05, block[6]);
    EXPECT_NE(0, preview->GetSubtitleInfo(1, block));
    EXPECT_NE(0, preview->GetPreviewPicture(block, 1));
    EXPECT_EQ(0, preview->SetPreviewTarget(nullptr));

    const CMediaType video = ConnectionType(FindPin(splitter_.get(), L"Video").get());
    EXPECT_FALSE(video.IsValid()) << "not connected yet";
    // An unconnected pin has no agreed type, so the format is taken from the types the pin offers.
    ComRef<IEnumMediaTypes> types;
    ASSERT_EQ(S_OK, FindPin(splitter_.get(), L"Video")->EnumMediaTypes(types.put()));
    AM_MEDIA_TYPE* offered = nullptr;
    ASSERT_EQ(S_OK, types->Next(1, &offered, nullptr));
    EXPECT_TRUE(IsEqualGUID(MEDIASUBTYPE_MPEG2_VIDEO, offered->subtype));
    ASSERT_TRUE(IsEqualGUID(FORMAT_MPEG2Video, offered->formattype));
    const auto* info = reinterpret_cast<const MPEG2VIDEOINFO*>(offered->pbFormat);
    EXPECT_EQ(720, info->hdr.bmiHeader.biWidth);
    EXPECT_EQ(4u, info->hdr.dwPictAspectRatioX);
    EXPECT_EQ(3u, info->hdr.dwPictAspectRatioY);
    // An MPEG-2 sequence header without quantiser matrices takes 12 bytes with its start code.
    // More than 12 means that further data, such as the sequence extension, comes along.
    EXPECT_GT(info->cbSequenceHeader, 12u);
    // Next allocated the structure and its format block for the caller; this frees both, so info
    // must not be used afterwards.
    DeleteMediaType(offered);
}

// The splitter's subtitle callback counts here: it has no context.
std::atomic<int> s_displaySets{0};
std::atomic<int> s_lastSubtitlePid{0};

// The pid is stored before the count goes up, so a test that has seen the new count also sees the
// pid belonging to it. Both are atomic because the calls can come from a streaming thread while
// the test reads.
int WINAPI CountDisplaySet(int pid) {
    s_lastSubtitlePid = pid;
    return ++s_displaySets;
}

// The output switch holds neither video nor sound (live play never sets it
// back on): off, it stops the subtitle callbacks until it is on again.
TEST_F(PlaybackGraph, TheOutputSwitchStopsTheSubtitleCallsAndHoldsNoVideoOrSound) {
    TuneTerrestrial(kTerraOne);
    ComRef<IDvbSourceSubtitle> subtitles = source_.As<IDvbSourceSubtitle>(IID_IDvbSourceSubtitle);
    ASSERT_TRUE(subtitles);
    // The page is in the upper 16 bits and the pid in the lower: page 1 with pid 0x105 gives
    // 0x10105.
    const int terraOneSubtitle = 1 << 16 | 0x105;
    // Tried again until the source accepts the choice, which it reports with a nonzero value. The
    // splitter's method of the same name, used below, reports success with 0.
    ASSERT_TRUE(WaitFor([&] { return subtitles->SelectDvbSubtitle(terraOneSubtitle, 1) != 0; }));
    ASSERT_EQ(S_OK, Connect(source_.get(), L"Stream 1", splitter_.get(), L"Input"));
    ConnectDecodersAndSinks();
    ComRef<ITsSplitterPreview> preview = splitter_.As<ITsSplitterPreview>(IID_ITsSplitterPreview);
    ASSERT_TRUE(preview);
    EXPECT_NE(0, preview->SelectDvbSubtitle(2 << 16 | 0x105, 1)) << "a page the PMT does not name";
    EXPECT_NE(0, preview->SelectDvbSubtitle(1 << 16 | 0x104, 1)) << "the teletext stream";
    EXPECT_EQ(0, preview->SelectDvbSubtitle(terraOneSubtitle, 1));
    // The counter is static and outlives a test, so it is cleared before the callback is set.
    s_displaySets = 0;
    EXPECT_EQ(0, preview->SetSubtitleCallback(CountDisplaySet));
    ASSERT_EQ(S_OK, Run());
    // One display set a second, each called once.
    ASSERT_TRUE(WaitFor([&] { return s_displaySets >= 2 && video_->Samples() >= 5 && audio_->Samples() >= 5; }));
    EXPECT_EQ(0x105, s_lastSubtitlePid);

    EXPECT_EQ(0, preview->SetOutputSwitch(0));
    // Read after the switch has gone off. The equality below holds only if no further call arrives
    // once SetOutputSwitch has returned.
    const int calls = s_displaySets;
    // At 25 pictures a second, 75 more samples are the three seconds: a count of 5 here has to
    // reach 80.
    const long video = video_->Samples();
    const long audio = audio_->Samples();
    // Three seconds of pictures: long enough for three display sets.
    EXPECT_TRUE(WaitFor([&] { return video_->Samples() >= video + 75 && audio_->Samples() >= audio + 75; }))
        << video_->Samples() - video << " video, " << audio_->Samples() - audio << " audio samples";
    EXPECT_EQ(calls, s_displaySets);

    EXPECT_EQ(0, preview->SetOutputSwitch(1));
    EXPECT_TRUE(WaitFor([&] { return s_displaySets > calls; }));
    EXPECT_EQ(0, preview->SetSubtitleCallback(nullptr));
}

// Samples in flight when the video output goes off are known: the sink is
// held with one, the output goes off, and that sample is the last video
// through while the sound goes on.
TEST_F(PlaybackGraph, VideoOffHoldsTheVideoAndKeepsTheSound) {
    TuneTerrestrial(kTerraOne);
    ASSERT_EQ(S_OK, Connect(source_.get(), L"Stream 1", splitter_.get(), L"Input"));
    ConnectDecodersAndSinks();
    ASSERT_EQ(S_OK, Run());
    ASSERT_TRUE(WaitFor([&] { return video_->Samples() >= 5 && audio_->Samples() >= 5; }));
    ComRef<ITsVideoOutput> videoOutput = splitter_.As<ITsVideoOutput>(IID_ITsVideoOutput);

    video_->Hold();
    // The output may go off only once the sink really has a sample in hand; otherwise one still on
    // its way could arrive later and change the count.
    ASSERT_TRUE(WaitFor([&] { return video_->Keeping(); }));
    EXPECT_EQ(0, videoOutput->EnableVideoOutput(0));
    // Read while the sample is still held. For the count to stay equal after LetGo, the held
    // sample must already be included.
    const long videoBefore = video_->Samples();
    const long audioBefore = audio_->Samples();
    video_->LetGo();
    // The sound serves as the clock: ten more audio samples show that the stream went on while the
    // video count stood still.
    EXPECT_TRUE(WaitFor([&] { return audio_->Samples() >= audioBefore + 10; }));
    EXPECT_EQ(videoBefore, video_->Samples()) << "video off keeps the sound";

    EXPECT_EQ(0, videoOutput->EnableVideoOutput(1));
    EXPECT_TRUE(WaitFor([&] { return video_->Samples() >= videoBefore + 5; }));
}

TEST_F(PlaybackGraph, ARadioServiceGivesTheSplitterAnAudioPinOnly) {
    TuneTerrestrial(kTerraRadio);
    ASSERT_EQ(S_OK, Connect(source_.get(), L"Stream 1", splitter_.get(), L"Input"));
    EXPECT_EQ(std::vector<std::wstring>({L"Input", L"Audio"}), SplitterPins());
    // The failing call must also leave its output alone, so the value is expected to be unchanged
    // afterwards.
    int value = -1;
    EXPECT_NE(0, splitter_.As<ITsSplitterControl>(IID_ITsSplitterControl)->GetAspectRatio(&value));
    EXPECT_EQ(-1, value);

    // Disconnected, it forgets its output pins; a new service gets new ones.
    graph_->Disconnect(FindPin(source_.get(), L"Stream 1").get());
    // Disconnect acts on the one pin it is given, so both ends of the connection need their own
    // call.
    graph_->Disconnect(FindPin(splitter_.get(), L"Input").get());
    EXPECT_EQ(std::vector<std::wstring>({L"Input"}), SplitterPins());
    // No new Tune is needed, as this service is on the frequency already tuned.
    control_->SetPids(0, kTerraOne.videoPid, kTerraOne.audioPid, 0, kTerraOne.pcrPid, kTerraOne.serviceId, 0, 0);
    ASSERT_EQ(S_OK, Connect(source_.get(), L"Stream 1", splitter_.get(), L"Input"));
    EXPECT_EQ(std::vector<std::wstring>({L"Input", L"Video", L"Audio"}), SplitterPins());
}

// Nothing is tuned here, so the splitter finds nothing to build output pins from. The failed
// attempt must leave no trace on either side: no new splitter pins, and a source pin that is still
// free.
TEST_F(PlaybackGraph, WithoutAStreamTheSplitterRefusesTheConnection) {
    EXPECT_TRUE(FAILED(Connect(source_.get(), L"Stream 1", splitter_.get(), L"Input")));
    EXPECT_EQ(std::vector<std::wstring>({L"Input"}), SplitterPins());
    ComRef<IPin> peer;
    EXPECT_EQ(VFW_E_NOT_CONNECTED, FindPin(source_.get(), L"Stream 1")->ConnectedTo(peer.put()));
}

// A recorded program stream as a file, read by Wine's file source.
TEST_F(PlaybackGraph, AProgramStreamFromAFilePlaysThroughTheSplitter) {
    std::size_t packets = 0;
    const coretest::Bytes transport = coretest::Generate(coretest::MuxOf(sim::DeliveryFamily::Terrestrial), 3000);
    // The colour check at the end expects kTerraTwo, so the two streams taken from the mux must be
    // those of that service.
    const coretest::Bytes program = coretest::ProgramStream(transport, 0x111, 0x112, &packets);
    // Declared before the file filter, so the folder is removed after the filter's reference is
    // gone, even when an ASSERT leaves the test early.
    const lumarq::test::TempFolder folder{"sim_filters_"};
    const std::string path = folder.File("program.mpg");
    // The stream is a temporary, closed at the end of the statement, so the whole file is on disk
    // before the file source loads it.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(program.data()),
                                                static_cast<std::streamsize>(program.size()));

    ComRef<IBaseFilter> file = Add(CLSID_AsyncReader, L"File");
    ASSERT_TRUE(file);
    const std::wstring widePath(path.begin(), path.end());
    ASSERT_EQ(S_OK, file.As<IFileSourceFilter>(IID_IFileSourceFilter)->Load(widePath.c_str(), nullptr));
    ASSERT_EQ(S_OK, Connect(file.get(), L"Output", splitter_.get(), L"Input"));
    ConnectDecodersAndSinks();
    ASSERT_EQ(S_OK, Run());
    EXPECT_TRUE(WaitFor([&] { return video_->Samples() >= 10 && audio_->Samples() >= 10; }));
    EXPECT_EQ(ServiceRgb(kTerraTwo.serviceId), video_->LastWord() & 0x00FFFFFF);
    // An open file cannot normally be deleted on Windows, so the graph is stopped, the filter
    // removed and the last reference held here dropped first. The deletion then shows that the
    // file was let go.
    graph_.As<IMediaControl>(IID_IMediaControl)->Stop();
    graph_->RemoveFilter(file.get());
    file.Reset();
    EXPECT_TRUE(DeleteFileA(path.c_str()));
}

}  // namespace
