// The playback graph as the device layer builds it, rendered by the graph
// from "Stream 1": the stream goes through the time-shift filter to the
// splitter, the decoders and Wine's renderers, which draw and play it: VMR9
// and the DirectSound renderer.
#include <gtest/gtest.h>

#include <vector>

#include "lumarq/DecoderInterfaces.h"
#include "lumarq/SourceFilterInterfaces.h"
#include "lumarq/SplitterInterfaces.h"
#include "lumarq/TimeShiftInterfaces.h"
#include "sim/sourcefilters/SimFilterIds.h"
#include "sim/sourcefilters/tests/FilterTestSupport.h"
#include "testsupport/ShownPicture.h"

namespace {

using namespace filtertest;
using lumarq::test::ServiceRgb;
using lumarq::test::ShownPixel;
using simtest::ComInit;
using simtest::FindPin;

// The time-shift filter straight from its library, registered or not.
ComRef<IBaseFilter> LoadTimeShiftFilter(HMODULE& library) {
    // Stays null when any step fails. The library handle is handed out even then, and the caller
    // frees it, but not before the last reference to the filter is gone.
    ComRef<IBaseFilter> filter;
    library = LoadLibraryA(QVTS_DLL_PATH);
    if (!library)
        return filter;
    using GetClassObject = HRESULT(WINAPI*)(REFCLSID, REFIID, void**);
    auto get = reinterpret_cast<GetClassObject>(
        reinterpret_cast<void*>(GetProcAddress(library, "DllGetClassObject")));
    ComRef<IClassFactory> factory;
    // Asking the library's own class factory does what CoCreateInstance would do, but without a
    // look into the registry.
    if (get && SUCCEEDED(get(CLSID_TimeShiftFilter, IID_IClassFactory, factory.putVoid())))
        factory->CreateInstance(nullptr, IID_IBaseFilter, filter.putVoid());
    return filter;
}

// Gives "filter name/pin name" of the pin at the other end, or an empty string for a null or
// unconnected pin. A failed lookup thus shows up as a plain mismatch in the comparisons.
std::wstring PeerFilterName(IPin* pin) {
    ComRef<IPin> peer;
    if (!pin || FAILED(pin->ConnectedTo(peer.put())))
        return std::wstring();
    PIN_INFO info = {};
    peer->QueryPinInfo(&info);
    // Zeroed, so that a failed query leaves an empty name and a null graph pointer instead of
    // stray values.
    FILTER_INFO filter = {};
    if (info.pFilter) {
        // QueryPinInfo and QueryFilterInfo both hand out counted references, to the filter and to
        // its graph. Both must be released here, or the graph would outlive the test.
        info.pFilter->QueryFilterInfo(&filter);
        info.pFilter->Release();
    }
    if (filter.pGraph)
        filter.pGraph->Release();
    return std::wstring(filter.achName) + L"/" + info.achName;
}

TEST(RenderedPlayback, StreamOneRendersThroughTimeShiftSplitterAndDecodersToWineRenderers) {
    ComInit com;
    SimReceiverSetup broadcast(kTestDescription, 100);
    HMODULE qvts = nullptr;
    {
        // The inner block ends the lives of the graph and the filters before FreeLibrary runs
        // below. Code of the time-shift library would otherwise be called after it was unloaded.
        ComRef<IGraphBuilder> graph;
        ASSERT_EQ(S_OK, CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder,
                                         graph.putVoid()));
        // In the order of the device layer's build, with VMR9 and Wine's
        // DirectSound renderer on ALSA's null output.
        std::vector<std::pair<ComRef<IBaseFilter>, const wchar_t*>> filters = {
            {CreateFilter(CLSID_DvbSource), L"DVB Source"},
            {CreateFilter(CLSID_AudioDecoderSet2), L"Audio Deocder"},
            {CreateFilter(CLSID_DvbSplitter), L"DVB Splitter"},
            {CreateFilter(CLSID_H264DecoderSet2), L"Cyberlink H.264 Deocder"},
            {LoadTimeShiftFilter(qvts), L"DVB Time-Shift"},
            {CreateFilter(kClsidVmr9), L"VMR9"},
            {CreateFilter(CLSID_VideoDecoderSet2), L"Video Decoder"},
            {CreateFilter(kClsidDSoundRender), L"DirectSound"},
        };
        // The list is checked one by one, so that a missing filter is reported by its name before
        // the graph is built without it.
        for (const auto& filter : filters) {
            ASSERT_TRUE(filter.first) << "missing "
                                      << std::string(filter.second, filter.second + wcslen(filter.second));
            // S_OK is asked for on purpose: on a name clash the graph renames the filter and
            // answers VFW_S_DUPLICATE_NAME, also a success, and the names compared below would no
            // longer match.
            ASSERT_EQ(S_OK, graph->AddFilter(filter.first.get(), filter.second));
        }
        // The indexes follow the order of the list above and must change with it.
        IBaseFilter* source = filters[0].first.get();
        IBaseFilter* audioDecoder = filters[1].first.get();
        IBaseFilter* splitter = filters[2].first.get();
        IBaseFilter* renderer = filters[5].first.get();
        IBaseFilter* videoDecoder = filters[6].first.get();

        ComRef<IDvbSourceControl> control = filters[0].first.As<IDvbSourceControl>(IID_IDvbSourceControl);
        ASSERT_NE(0, control->Tune(kTerrestrialKhz, 8, 0, 0, 0));
        control->SetPids(0, kTerraOne.videoPid, kTerraOne.audioPid, 0, kTerraOne.pcrPid, kTerraOne.serviceId, 0, 0);

        // Only the source's pin is named; the graph finds the rest, trying the filters it already
        // holds. S_OK means that all streams were rendered, while a partial rendering is a success
        // code of its own and would fail here.
        ASSERT_EQ(S_OK, graph->Render(FindPin(source, L"Stream 1").get()));
        EXPECT_EQ(L"DVB Time-Shift/Stream In", PeerFilterName(FindPin(source, L"Stream 1").get()));
        EXPECT_EQ(L"DVB Time-Shift/Stream Out", PeerFilterName(FindPin(splitter, L"Input").get()));
        EXPECT_EQ(L"Video Decoder/Input", PeerFilterName(FindPin(splitter, L"Video").get()));
        EXPECT_EQ(L"Audio Deocder/Input", PeerFilterName(FindPin(splitter, L"Audio").get()));
        // Position 0 means the name begins with the renderer's. The pin's name is left open, as it
        // is the renderer's own affair.
        EXPECT_EQ(0u, PeerFilterName(FindPin(videoDecoder, L"Output").get()).find(L"VMR9/"));
        EXPECT_EQ(0u, PeerFilterName(FindPin(audioDecoder, L"Output").get()).find(L"DirectSound/"));

        ComRef<IMediaControl> media = graph.As<IMediaControl>(IID_IMediaControl);
        // Run may answer S_FALSE while the filters are still on their way to running, so any
        // success code will do.
        ASSERT_TRUE(SUCCEEDED(media->Run()));
        // VMR9 hands out the picture it shows while the graph runs.
        const uint32_t colour = ServiceRgb(static_cast<uint16_t>(kTerraOne.serviceId));
        uint32_t pixel = 0;
        // The first pictures take a while to arrive, so the pixel is read again until it matches.
        // The last value read stays in pixel for the failure message.
        EXPECT_TRUE(WaitFor([&] { return ShownPixel(renderer, pixel) && pixel == colour; }))
            << std::hex << "shows " << pixel << ", service colour " << colour;
        // The graph is stopped before its filters are taken out, so no stream is running while the
        // pins are disconnected.
        media->Stop();
        for (const auto& filter : filters)
            graph->RemoveFilter(filter.first.get());
    }
    // The handle is null when the library did not load. In that case the test has already failed
    // above, and there is nothing to free.
    if (qvts)
        FreeLibrary(qvts);
}

}  // namespace
