// The playback graph as the device layer builds it, rendered by the graph
// from "Stream 1": the stream goes through the time-shift filter to the
// splitter, the decoders and Wine's renderers, which draw and play it.
#include <gtest/gtest.h>

#include <vector>

#include "lumarq/SourceFilterInterfaces.h"
#include "lumarq/SplitterInterfaces.h"
#include "lumarq/TimeShiftInterfaces.h"
#include "sim/broadcast/Mpeg2Video.h"
#include "sim/sourcefilters/EsFormats.h"
#include "sim/sourcefilters/SimFilterIds.h"
#include "sim/sourcefilters/tests/FilterTestSupport.h"

namespace {

using namespace filtertest;
using simtest::ComInit;
using simtest::FindPin;

uint32_t ServiceRgb(int serviceId) {
    const sim::YCbCr colour = sim::ServiceColour(static_cast<uint16_t>(serviceId));
    return sim::RgbOf({colour.y, colour.cb, colour.cr});
}

// The time-shift filter straight from its library, registered or not.
ComRef<IBaseFilter> LoadTimeShiftFilter(HMODULE& library) {
    ComRef<IBaseFilter> filter;
    library = LoadLibraryA(QVTS_DLL_PATH);
    if (!library)
        return filter;
    using GetClassObject = HRESULT(WINAPI*)(REFCLSID, REFIID, void**);
    auto get = reinterpret_cast<GetClassObject>(
        reinterpret_cast<void*>(GetProcAddress(library, "DllGetClassObject")));
    ComRef<IClassFactory> factory;
    if (get && SUCCEEDED(get(CLSID_TimeShiftFilter, IID_IClassFactory, factory.putVoid())))
        factory->CreateInstance(nullptr, IID_IBaseFilter, filter.putVoid());
    return filter;
}

std::wstring PeerFilterName(IPin* pin) {
    ComRef<IPin> peer;
    if (!pin || FAILED(pin->ConnectedTo(peer.put())))
        return std::wstring();
    PIN_INFO info = {};
    peer->QueryPinInfo(&info);
    FILTER_INFO filter = {};
    if (info.pFilter) {
        info.pFilter->QueryFilterInfo(&filter);
        info.pFilter->Release();
    }
    if (filter.pGraph)
        filter.pGraph->Release();
    return std::wstring(filter.achName) + L"/" + info.achName;
}

// The first pixel of the picture the renderer shows now; false before it
// shows one.
bool ShownPixel(IBaseFilter* renderer, uint32_t& pixel) {
    ComRef<IBasicVideo> video;
    if (FAILED(renderer->QueryInterface(IID_IBasicVideo, video.putVoid())))
        return false;
    // Room for a picture of the simulated broadcast and its header.
    std::vector<long> image(720 * 576 + 64);
    long size = static_cast<long>(image.size() * sizeof(long));
    if (FAILED(video->GetCurrentImage(&size, image.data())))
        return false;
    const auto* header = reinterpret_cast<const BITMAPINFOHEADER*>(image.data());
    if (header->biBitCount != 32)
        return false;
    pixel = *reinterpret_cast<const uint32_t*>(reinterpret_cast<const uint8_t*>(image.data()) + header->biSize) &
            0x00FFFFFF;
    return true;
}

TEST(RenderedPlayback, StreamOneRendersThroughTimeShiftSplitterAndDecodersToWineRenderers) {
    ComInit com;
    SimReceiverSetup broadcast(kTestDescription, 100);
    HMODULE qvts = nullptr;
    {
        ComRef<IGraphBuilder> graph;
        ASSERT_EQ(S_OK, CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder,
                                         graph.putVoid()));
        // In the order of the device layer's build, with the old video
        // renderer and Wine's DirectSound renderer on ALSA's null output.
        std::vector<std::pair<ComRef<IBaseFilter>, const wchar_t*>> filters = {
            {CreateFilter(CLSID_DvbSource), L"DVB Source"},
            {CreateFilter(CLSID_AudioDecoderSet2), L"Audio Deocder"},
            {CreateFilter(CLSID_DvbSplitter), L"DVB Splitter"},
            {CreateFilter(CLSID_H264DecoderSet2), L"Cyberlink H.264 Deocder"},
            {LoadTimeShiftFilter(qvts), L"DVB Time-Shift"},
            {CreateFilter(kClsidVideoRenderer), L"Video Renderer"},
            {CreateFilter(CLSID_VideoDecoderSet2), L"Video Decoder"},
            {CreateFilter(kClsidDSoundRender), L"DirectSound"},
        };
        for (const auto& filter : filters) {
            ASSERT_TRUE(filter.first) << "missing "
                                      << std::string(filter.second, filter.second + wcslen(filter.second));
            ASSERT_EQ(S_OK, graph->AddFilter(filter.first.get(), filter.second));
        }
        IBaseFilter* source = filters[0].first.get();
        IBaseFilter* audioDecoder = filters[1].first.get();
        IBaseFilter* splitter = filters[2].first.get();
        IBaseFilter* renderer = filters[5].first.get();
        IBaseFilter* videoDecoder = filters[6].first.get();

        ComRef<IDvbSourceControl> control = filters[0].first.As<IDvbSourceControl>(IID_IDvbSourceControl);
        ASSERT_NE(0, control->Tune(kTerrestrialKhz, 8, 0, 0, 0));
        control->SetPids(0, kTerraOne.videoPid, kTerraOne.audioPid, 0, kTerraOne.pcrPid, kTerraOne.serviceId, 0, 0);

        ASSERT_EQ(S_OK, graph->Render(FindPin(source, L"Stream 1").get()));
        EXPECT_EQ(L"DVB Time-Shift/Stream In", PeerFilterName(FindPin(source, L"Stream 1").get()));
        EXPECT_EQ(L"DVB Time-Shift/Stream Out", PeerFilterName(FindPin(splitter, L"Input").get()));
        EXPECT_EQ(L"Video Decoder/Input", PeerFilterName(FindPin(splitter, L"Video").get()));
        EXPECT_EQ(L"Audio Deocder/Input", PeerFilterName(FindPin(splitter, L"Audio").get()));
        EXPECT_EQ(0u, PeerFilterName(FindPin(videoDecoder, L"Output").get()).find(L"Video Renderer/"));
        EXPECT_EQ(0u, PeerFilterName(FindPin(audioDecoder, L"Output").get()).find(L"DirectSound/"));

        ComRef<IMediaControl> media = graph.As<IMediaControl>(IID_IMediaControl);
        ASSERT_TRUE(SUCCEEDED(media->Run()));
        // A pause completes once both renderers hold a sample; the old
        // renderer then hands out its picture.
        OAFilterState state = State_Stopped;
        media->Pause();
        EXPECT_EQ(S_OK, media->GetState(lumarq::test::kHangLimitMs, &state));
        EXPECT_EQ(State_Paused, state);
        uint32_t pixel = 0;
        EXPECT_TRUE(WaitFor([&] { return ShownPixel(renderer, pixel); }));
        EXPECT_EQ(ServiceRgb(kTerraOne.serviceId), pixel);
        media->Stop();
        for (const auto& filter : filters)
            graph->RemoveFilter(filter.first.get());
    }
    if (qvts)
        FreeLibrary(qvts);
}

}  // namespace
