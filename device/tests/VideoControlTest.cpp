// Video renderer control, the EVR choice, the graph setters and the tuner
// chain rebuild: level and bitmap tables, graphs built on the registered
// receivers, and a simulated service played through the manager under
// Xvfb.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "device/DeviceGraph.h"
#include "device/DeviceManager.h"
#include "device/DeviceTables.h"
#include "device/PictureLevels.h"
#include "device/tests/DecoderSetGraph.h"
#include "dshow/Filter.h"
#include "dshow/Pin.h"
#include "lumarq/WindowMessages.h"
#include "sim/receivers/ReceiverIds.h"
#include "testsupport/BroadcastChannels.h"
#include "testsupport/Com.h"
#include "testsupport/ShownPicture.h"
#include "testsupport/SimReceiverSetup.h"
#include "testsupport/WaitFor.h"

namespace {

using lumarq::test::WaitFor;

// One terrestrial multiplex with one service. The 474000 kHz and 8 MHz given here are what the
// tuner chain test passes to LockBDAChannel.
const char kDescription[] =
    "network id=3 name=\"Terra\"\n"
    "mux family=terrestrial frequency=474000 bandwidth=8 modulation=qam64 network=3 tsid=31\n"
    "service id=301 name=\"Terra One\" pmt=0x100 video=0x101 audio=0x102\n";

const wchar_t kTerrestrialId[] = L"{36e5e5fb-5190-4eaf-af45-5da22515ca17}";

// --- Tables ------------------------------------------------------------------

TEST(PictureLevelTables, EveryLevelReadsBackAsSetPerDecoderSet) {
    using namespace picture_levels;
    // Each table maps a level to a device value and back, and the trip must lose nothing. With
    // 0..255 a level is worth 5.1, so the values cannot all be exact: both directions have to
    // round so that level 25 (127.5) still comes back as 25.
    for (int level = 0; level <= kMaxLevel; ++level) {
        EXPECT_EQ(level, Set2Level(Set2Value(level))) << level;
        EXPECT_EQ(level, Set4Level(Set4Value(level))) << level;
        EXPECT_EQ(level, Set5Level(Set5Value(level))) << level;
        EXPECT_EQ(level, Set5ContrastLevel(Set5ContrastValue(level))) << level;
        EXPECT_EQ(level, AnalogLevel(AnalogValue(level, 0, 255), 0, 255)) << level;
        EXPECT_EQ(level, AnalogLevel(AnalogValue(level, -100, 100), -100, 100)) << level;
    }
    struct Case {
        int value;
        int level;
    };
    // The ends of each range and values outside them.
    for (const Case& c : {Case{-255, 0}, Case{255, 50}, Case{-400, 0}, Case{400, 50}})
        EXPECT_EQ(c.level, Set2Level(c.value)) << c.value;
    // Set 4 works in the signed byte range -128..127, narrower than set 2's -255..255. A value
    // below the range, such as -300, is held at level 0.
    for (const Case& c : {Case{-128, 0}, Case{127, 50}, Case{-300, 0}})
        EXPECT_EQ(c.level, Set4Level(c.value)) << c.value;
    // 128 of 255 is 25.1 on the scale of 50 and comes back as 25.
    EXPECT_EQ(25, AnalogLevel(128, 0, 255));
    // A range whose ends are equal has no width to divide by, so the level is 0 whatever the
    // value.
    EXPECT_EQ(0, AnalogLevel(5, 7, 7));
}

TEST(OverlayBitmapTable, TheAlphaBitmapCarriesTheSourceBelowTheTopEdge) {
    // A memory DC without a picture is enough, as the test just compares the handle and the
    // numbers in the struct and blends nothing.
    HDC dc = CreateCompatibleDC(nullptr);
    const VMR9AlphaBitmap on = CDeviceGraph::OverlayAlphaBitmap(dc, 720, 576);
    EXPECT_EQ(static_cast<DWORD>(VMR9AlphaBitmap_hDC | VMR9AlphaBitmap_SrcColorKey), on.dwFlags);
    // hDC is 2 and SrcColorKey is 8. The plain number checks the bits the renderer receives, apart
    // from the names in the header.
    EXPECT_EQ(10u, on.dwFlags);
    EXPECT_EQ(dc, on.hdc);
    EXPECT_EQ(0, on.rSrc.left);
    // The source leaves out its top 8 rows, so 568 of the 576 rows are taken.
    EXPECT_EQ(8, on.rSrc.top);
    EXPECT_EQ(720, on.rSrc.right);
    EXPECT_EQ(576, on.rSrc.bottom);
    EXPECT_FLOAT_EQ(0.0f, on.rDest.left);
    // Destination edges are fractions of the picture, not pixels: 8 / 576 is about 0.0139. The
    // bottom is moved by the same amount, so the rectangle keeps a height of 1 and ends just below
    // the picture.
    EXPECT_FLOAT_EQ(8.0f / 576.0f, on.rDest.top);
    EXPECT_FLOAT_EQ(1.0f, on.rDest.right);
    EXPECT_FLOAT_EQ(1.0f + 8.0f / 576.0f, on.rDest.bottom);
    EXPECT_FLOAT_EQ(1.0f, on.fAlpha);
    // As a COLORREF this is red 16, green 0, blue 16. The overlay mixer test below expects the
    // same key, so the two ways of showing the overlay agree on which colour is see-through.
    EXPECT_EQ(0x100010u, on.clrSrcKey);
    EXPECT_EQ(0u, on.dwFilterMode);

    // No source (or no height to divide by): the blend goes off.
    for (const VMR9AlphaBitmap& off :
         {CDeviceGraph::OverlayAlphaBitmap(nullptr, 720, 576), CDeviceGraph::OverlayAlphaBitmap(dc, 720, 0)}) {
        EXPECT_EQ(static_cast<DWORD>(VMR9AlphaBitmap_Disable), off.dwFlags);
        // The second case did pass a valid DC, with height 0. The handle must still be left out
        // when the blend is disabled.
        EXPECT_EQ(nullptr, off.hdc);
        EXPECT_EQ(0u, off.clrSrcKey);
    }
    DeleteDC(dc);
}

// Without fullPath the title runs from behind the last slash of either kind to the last dot, so
// News.2009.mpg keeps its year. A name with no folder gives no title at all, while an empty path
// gives an empty one; callers have to tell the two apart.
TEST(PlayFileTitleTable, NameWithoutFolderAndExtensionOrTheWholePath) {
    struct Case {
        const char* path;
        BOOL fullPath;
        const char* title;  // null: none
    };
    for (const Case& c : {Case{"D:\\Rec\\News.2009.mpg", FALSE, "News.2009"}, Case{"D:/Rec/News.ts", FALSE, "News"},
                          Case{"D:\\Rec/x\\Show", FALSE, "Show"}, Case{"News.mpg", FALSE, nullptr},
                          Case{"", FALSE, ""}, Case{"D:\\Rec\\News.mpg", TRUE, "D:\\Rec\\News.mpg"},
                          Case{"News.mpg", TRUE, "News.mpg"}, Case{"", TRUE, ""}}) {
        SCOPED_TRACE(c.path);
        const std::optional<std::string> title = CDeviceGraph::PlayFileTitle(c.path, c.fullPath);
        // This has to be fatal: the comparison below dereferences the optional, which is valid
        // only when both sides agree that there is a title.
        ASSERT_EQ(c.title != nullptr, title.has_value());
        if (c.title) {
            EXPECT_EQ(c.title, *title);
        }
    }
}

// --- A stand-in "Overlay Mixer2": the platform here has none -------------------

class FakeMixerPin : public CBaseInputPin, public IMixerPinConfig {
public:
    // An input pin that records the aspect mode and colour key it is given, for the test to read
    // from its public fields. The other mixer settings answer E_NOTIMPL, so they leave no trace.
    FakeMixerPin(CBaseFilter* filter, CCritSec* lock, HRESULT* phr)
        : CBaseInputPin(TEXT("Fake mixer input"), filter, lock, phr, L"Input0") {}

    // IUnknown arrives through both base classes. Sending all three calls to CBaseInputPin gives
    // the pin one identity and one reference count, whichever interface a caller holds.
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override { return CBaseInputPin::QueryInterface(riid, ppv); }
    STDMETHODIMP_(ULONG) AddRef() override { return CBaseInputPin::AddRef(); }
    STDMETHODIMP_(ULONG) Release() override { return CBaseInputPin::Release(); }
    // The base class does not know IMixerPinConfig, so it is answered here; without this a caller
    // could not reach the setters below through QueryInterface.
    STDMETHODIMP NonDelegatingQueryInterface(REFIID riid, void** ppv) override {
        if (riid == __uuidof(IMixerPinConfig))
            return GetInterface(static_cast<IMixerPinConfig*>(this), ppv);
        return CBaseInputPin::NonDelegatingQueryInterface(riid, ppv);
    }
    // Anything but S_OK refuses the media type, so the pin stays unconnected. The test needs its
    // settings, not a stream.
    HRESULT CheckMediaType(const CMediaType*) override { return S_FALSE; }

    STDMETHODIMP SetRelativePosition(DWORD, DWORD, DWORD, DWORD) override { return E_NOTIMPL; }
    STDMETHODIMP GetRelativePosition(DWORD*, DWORD*, DWORD*, DWORD*) override { return E_NOTIMPL; }
    STDMETHODIMP SetZOrder(DWORD) override { return E_NOTIMPL; }
    STDMETHODIMP GetZOrder(DWORD*) override { return E_NOTIMPL; }
    STDMETHODIMP SetColorKey(MixerColourKey* key) override {
        colourKey = *key;
        return S_OK;
    }
    // Hands back the stored key, so a caller that reads, changes and writes it keeps the fields it
    // does not touch.
    STDMETHODIMP GetColorKey(MixerColourKey* key, DWORD* colour) override {
        *key = colourKey;
        *colour = 0;
        return S_OK;
    }
    STDMETHODIMP SetBlendingParameter(DWORD) override { return E_NOTIMPL; }
    STDMETHODIMP GetBlendingParameter(DWORD*) override { return E_NOTIMPL; }
    STDMETHODIMP SetAspectRatioMode(DWORD mode) override {
        aspectMode = mode;
        return S_OK;
    }
    STDMETHODIMP GetAspectRatioMode(DWORD* mode) override {
        *mode = aspectMode;
        return S_OK;
    }
    STDMETHODIMP SetStreamTransparent(BOOL) override { return E_NOTIMPL; }
    STDMETHODIMP GetStreamTransparent(BOOL*) override { return E_NOTIMPL; }

    // Type 1 and palette index 5 are starting values the test can follow: the type must change to
    // 2 while the index must still be 5 afterwards.
    MixerColourKey colourKey = {1, 5, 0, 0};
    // No case expects 99, so a mode that was not set shows up as a failure.
    DWORD aspectMode = 99;
};

class FakeOverlayMixer : public CBaseFilter {
public:
    FakeOverlayMixer() : CBaseFilter(TEXT("Fake Overlay Mixer2"), nullptr, &m_lock, kClsidOverlayMixer2), pin(this, &m_lock, &m_hr) {}
    int GetPinCount() override { return 1; }
    // Index 0 is the single pin. It is a member of the filter, so it must not be used once the
    // filter is gone.
    CBasePin* GetPin(int n) override { return n == 0 ? &pin : nullptr; }

    CCritSec m_lock;
    // Declared before the pin on purpose. Members are initialised in this order, and the pin's
    // constructor receives the address of m_hr; the other way round, S_OK would overwrite whatever
    // the pin had reported.
    HRESULT m_hr = S_OK;
    FakeMixerPin pin;
};

// --- Graphs on the registered receivers ----------------------------------------

class GraphVideoTest : public ::testing::Test {
protected:
    void SetUp() override {
        DeviceDescriptor descriptor = {};
        descriptor.id = SysAllocString(kTerrestrialId);
        descriptor.model = 30;
        descriptor.kind = 8;
        graph.SetDescriptor(descriptor);
        // The string is freed before BuildGraph runs, so the graph must not depend on this pointer
        // after SetDescriptor returns.
        SysFreeString(descriptor.id);
        graph.SetDecoderChoice(2, 2);
        // A fatal failure here skips the test body, but TearDown still runs, so
        // StopThreadsAndTeardown must cope with a graph that was not fully built.
        ASSERT_EQ(1, graph.BuildGraph());
    }
    // Threads are stopped before the fixture's members, and COM with them, are destroyed.
    void TearDown() override { graph.StopThreadsAndTeardown(); }

    // False also when there is no playback graph. The reference that FindFilterByName returns is
    // held by the local ComRef and dropped on return.
    bool HasFilter(const wchar_t* name) {
        ComRef<IBaseFilter> filter;
        return graph.GetPlaybackGraph() &&
               SUCCEEDED(graph.GetPlaybackGraph()->FindFilterByName(name, filter.put()));
    }

    // The order of these members matters: they are destroyed in reverse, so the graph goes first,
    // then the simulated receivers, and COM last.
    lumarq::test::ComInit com;
    lumarq::test::SimReceiverSetup sims{kDescription, 20};
    CDeviceGraph graph;
};

// No test connects the EVR: Wine's evr.dll fails when a connected one goes.
TEST_F(GraphVideoTest, TheEnhancedRendererReplacesVmr9FromVersionCode20AndSetUseEvrOffRestoresIt) {
    // 19 is the last version code that is refused, and the refusal must leave VMR9 and the
    // renderer lock as they were.
    graph.SetWindowsVersion(19);
    EXPECT_EQ(E_FAIL, graph.AddEvrRenderer());
    EXPECT_TRUE(HasFilter(L"VMR9"));
    EXPECT_FALSE(HasFilter(L"EVR"));
    EXPECT_EQ(0, graph.GetRendererLock());

    graph.SetWindowsVersion(20);
    EXPECT_EQ(S_OK, graph.AddEvrRenderer());
    EXPECT_TRUE(HasFilter(L"EVR"));
    EXPECT_FALSE(HasFilter(L"VMR9"));
    EXPECT_EQ(1, graph.GetRendererLock());
    // Asking again with the EVR already in place is no error and answers 0, the same value as
    // S_OK.
    EXPECT_EQ(0, graph.AddEvrRenderer());
    // The lock keeps the renderer choice from putting VMR9 back.
    graph.SetRendererMode(1);
    EXPECT_FALSE(HasFilter(L"VMR9"));

    // Switching off has to clear the lock as well as swap the filters; a lock left set would keep
    // VMR9 out, as the step above shows.
    graph.SetUseEvr(0);
    EXPECT_FALSE(HasFilter(L"EVR"));
    EXPECT_TRUE(HasFilter(L"VMR9"));
    EXPECT_EQ(0, graph.GetRendererLock());
    graph.SetUseEvr(1);
    EXPECT_TRUE(HasFilter(L"EVR"));
    EXPECT_FALSE(HasFilter(L"VMR9"));
}

// Wine's EVR fails when its display control is asked before it is
// connected (and no test may connect one): placing calls leave it alone.
TEST_F(GraphVideoTest, AnEnhancedRendererThatIsNotConnectedIsNotAskedToPlaceThePicture) {
    graph.SetWindowsVersion(20);
    ASSERT_EQ(S_OK, graph.AddEvrRenderer());
    HWND window = CreateWindowW(L"STATIC", L"video", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 400, 300, nullptr,
                                nullptr, GetModuleHandleW(nullptr), nullptr);
    graph.SetVideoOwnerWindow(window, TRUE);
    EXPECT_EQ(window, graph.GetVideoWindow());
    // AttachEvrVideo reports the absent display control as E_NOINTERFACE. The calls after it
    // return no such code, so what they show is that they get through with the EVR still in the
    // graph.
    EXPECT_EQ(E_NOINTERFACE, graph.AttachEvrVideo(window));
    const RECT placed = {10, 20, 330, 260};
    graph.SetVideoPosition(&placed, 0);
    graph.ShowVideo(0);
    graph.ShowVideo(1);
    EXPECT_EQ(0, graph.SetAspectRatioMode(1));
    EXPECT_TRUE(HasFilter(L"EVR"));
    DestroyWindow(window);
}

TEST_F(GraphVideoTest, TheTunerChainIsBuiltAgainAndLocks) {
    ASSERT_EQ(1, graph.RebuildTunerChain());
    EXPECT_FALSE(graph.IsBdaGraphReleased());
    EXPECT_TRUE(graph.HasPrivateRequests());
    IGraphBuilder* bda = graph.GetBdaGraph();
    ASSERT_NE(nullptr, bda);
    // Network Provider -> tuner -> receiver component -> dump, connected.
    std::vector<std::wstring> chain;
    ComRef<IBaseFilter> filter;
    ASSERT_TRUE(SUCCEEDED(bda->FindFilterByName(L"Network Provider", filter.put())));
    while (filter) {
        // QueryFilterInfo adds a reference to the graph it reports, which has to be released here
        // or the graph would outlive the test.
        FILTER_INFO info = {};
        filter->QueryFilterInfo(&info);
        if (info.pGraph)
            info.pGraph->Release();
        chain.push_back(info.achName);
        ComRef<IBaseFilter> next;
        ComRef<IEnumPins> pins;
        filter->EnumPins(pins.put());
        ComRef<IPin> pin;
        // Stops at the first output pin that has a peer. The last filter has none, so next stays
        // empty and ends the outer loop.
        while (!next && pins->Next(1, pin.put(), nullptr) == S_OK) {
            PIN_DIRECTION direction;
            ComRef<IPin> peer;
            if (SUCCEEDED(pin->QueryDirection(&direction)) && direction == PINDIR_OUTPUT &&
                SUCCEEDED(pin->ConnectedTo(peer.put())) && peer) {
                PIN_INFO pinInfo = {};
                peer->QueryPinInfo(&pinInfo);
                // QueryPinInfo returns the filter with a reference already counted. Attach takes
                // that one over, so no Release is needed.
                next.Attach(pinInfo.pFilter);
            }
        }
        filter = std::move(next);
    }
    EXPECT_EQ((std::vector<std::wstring>{L"Network Provider", L"Sim DVB-T Tuner", L"Sim DVB-T Capture",
                                         L"DVB TS Dump"}),
              chain);
    EXPECT_EQ(S_OK, graph.LockBDAChannel(474000, 8, 0, 0, 0, 0));

    // Once the chain has been released, a rebuild is refused with 0 and does not start from
    // nothing.
    graph.ReleaseTunerChain();
    EXPECT_EQ(0, graph.RebuildTunerChain());
}

TEST_F(GraphVideoTest, AGraphWithoutAChannelHasNoCurrentChannelAndNoFileTitle) {
    EXPECT_EQ(nullptr, graph.GetCurrentChannel());
    // An empty title, not an absent one: the same answer PlayFileTitle gives for an empty path.
    EXPECT_EQ(std::optional<std::string>(""), graph.GetPlayFileTitle(FALSE));
}

TEST_F(GraphVideoTest, TheOverlayMixerTakesAspectModesAndTheOverlayColourKey) {
    graph.SetRendererMode(0);
    auto* mixer = new FakeOverlayMixer;
    // The filter starts with a count of 0. This reference belongs to the test and keeps the pin
    // readable whatever the graph does; the release at the end must return 0, which shows that the
    // graph kept none.
    mixer->NonDelegatingAddRef();
    ASSERT_EQ(S_OK, graph.GetPlaybackGraph()->AddFilter(mixer, L"Overlay Mixer2"));
    struct Case {
        int mode;
        DWORD mixerMode;
    };
    // 0 letter-box, 1 crop, others stretched.
    for (const Case& c : {Case{0, 1}, Case{1, 2}, Case{2, 0}, Case{7, 0}}) {
        EXPECT_EQ(0, graph.SetAspectRatioMode(c.mode));
        EXPECT_EQ(c.mixerMode, mixer->pin.aspectMode) << c.mode;
    }
    HDC dc = CreateCompatibleDC(nullptr);
    EXPECT_EQ(S_OK, graph.SetOverlayBitmap(dc, 720, 576));
    // The type went from 1 to 2 and both ends of the colour range hold the same key, so exactly
    // one colour matches. The palette index is still the pin's starting 5.
    EXPECT_EQ(2u, mixer->pin.colourKey.type);
    EXPECT_EQ(5u, mixer->pin.colourKey.paletteIndex);
    EXPECT_EQ(0x100010u, mixer->pin.colourKey.lowColour);
    EXPECT_EQ(0x100010u, mixer->pin.colourKey.highColour);
    DeleteDC(dc);
    graph.GetPlaybackGraph()->RemoveFilter(mixer);
    EXPECT_EQ(0u, mixer->NonDelegatingRelease());
}

TEST_F(GraphVideoTest, PictureLevelsOutsideTheScaleSetNothing) {
    // One value outside 0..50 is enough to refuse all five, whether it is the first (-1) or the
    // last (51).
    for (const auto& levels : {std::vector<int>{-1, 0, 0, 0, 0}, std::vector<int>{0, 0, 0, 0, 51}})
        EXPECT_EQ(0, graph.SetVideoProcAmpEx(levels.data()));
}

// --- Picture levels and the output choice through the decoder stand-ins ----------

TEST(DecoderPictureLevels, EveryLevelSetReadsBackThroughEachSetsDecoder) {
    lumarq::test::ComInit com;
    // The first number selects the MPEG-2 decoder set, the second the H.264 one. Set 4 is paired
    // with H.264 set 2.
    for (const auto& [mpeg2Set, h264Set] : {std::pair{2, 2}, std::pair{4, 2}, std::pair{5, 5}}) {
        SCOPED_TRACE(testing::Message() << "set " << mpeg2Set);
        DecoderSetGraph decoders(mpeg2Set, h264Set);
        ASSERT_TRUE(decoders.Built());
        for (int level = 0; level <= picture_levels::kMaxLevel; ++level) {
            // Each level at a different place, so that swapped values show.
            const int set[5] = {level, (level + 10) % 51, (level + 20) % 51, (level + 30) % 51, (level + 40) % 51};
            ASSERT_EQ(1, decoders.Graph().SetVideoProcAmpEx(set));
            // Filled with -1, which is no level, so a value the decoder does not supply can be
            // told from a real 0. Set 4 leaves index 2 like this.
            int read[5] = {-1, -1, -1, -1, -1};
            ASSERT_EQ(1, decoders.Graph().ReadVideoProcAmp(read));
            for (int i = 0; i < 5; ++i) {
                // Set 4 carries no sharpness.
                EXPECT_EQ(mpeg2Set == 4 && i == 2 ? -1 : set[i], read[i]) << "level " << level << " value " << i;
            }
        }
    }
}

TEST(DecoderOutputChoice, SetFiveHearsTheRendererChoice) {
    lumarq::test::ComInit com;
    DecoderSetGraph decoders(5, 5);
    ASSERT_TRUE(decoders.Built());
    // The EVR is refused on lower version codes, so the version is raised before the choice is
    // switched on.
    decoders.Graph().SetWindowsVersion(CDeviceGraph::kFirstVersionWithEvr);
    ComRef<IBaseFilter> audio;
    ASSERT_EQ(S_OK, decoders.Graph().GetPlaybackGraph()->FindFilterByName(L"Audio Decoder", audio.put()));
    ComRef<IDecoderOutputSettings> output = audio.As<IDecoderOutputSettings>(IID_IDecoderOutputSettings);
    ASSERT_TRUE(output);
    // On first, then off, so the second pass has a setting to change back.
    for (int on : {1, 0}) {
        decoders.Graph().SetUseEvr(on);
        // Starts from -1 in both fields, so a call that succeeds without filling them in would
        // fail the checks.
        DecoderOutputSettings settings = {-1, -1};
        ASSERT_EQ(0, output->GetOutputSettings(&settings));
        EXPECT_EQ(on, settings.useEvr);
        EXPECT_EQ(0, settings.options) << "kept as read";
    }
}

// --- A simulated service played through the manager -----------------------------

class PlayingVideoTest : public ::testing::Test {
protected:
    // Windows, receivers and the opened manager are shared by the tests of this suite. Each test
    // starts and stops playback itself and must leave the shared switches as it found them.
    static void SetUpTestSuite() {
        s_com = new lumarq::test::ComInit;
        // The receivers have to be registered before Initshow looks for devices.
        s_sim = new lumarq::test::SimReceiverSetup(kDescription, 20);
        s_main = CreateWindowW(L"STATIC", L"main", WS_OVERLAPPEDWINDOW, 0, 0, 400, 300, nullptr, nullptr,
                               GetModuleHandleW(nullptr), nullptr);
        for (HWND& video : s_videos)
            video = CreateWindowW(L"STATIC", L"", WS_CHILD | WS_VISIBLE, 0, 0, 320, 240, s_main, nullptr,
                                  GetModuleHandleW(nullptr), nullptr);
        ShowWindow(s_main, SW_SHOW);
        s_manager = new CDeviceManager;
        s_manager->SetWindows(s_main, s_videos, kVideoWindows);
        // The result is kept and checked in SetUp, so that every test fails at once if the devices
        // did not open.
        s_initshow = s_manager->Initshow();
    }
    static void TearDownTestSuite() {
        // Taken down in reverse: the manager goes while its windows still exist, the child windows
        // go with s_main, and COM is closed last.
        s_manager->CloseDevices();
        delete s_manager;
        DestroyWindow(s_main);
        delete s_sim;
        delete s_com;
    }
    void SetUp() override {
        ASSERT_EQ(1, s_initshow);
        std::vector<ChannelRecord> records = lumarq::test::ChannelRecordsOfDescription(kDescription);
        ASSERT_EQ(1u, records.size());
        ChannelRecord record = records[0];
        record.deviceSlot = 0;
        ASSERT_EQ(1, manager().PlayChannel(&record));
        // Live alone is not enough: the play thread must have ended too, or the test would run
        // alongside the rest of the start-up.
        ASSERT_TRUE(Pump([&] { return manager().GetDeviceState(0) == kStateLive && !graph()->HasPlayThread(); }));
        ASSERT_EQ(0, manager().GetCurrentDevice());
        // The checks below are on the picture VMR9 shows.
        ASSERT_TRUE(lumarq::test::HasConnectedInput(graph()->GetVmr9Renderer()));
        // The picture size can lag behind the live state, so wait for a width above 0 before a
        // test reads it.
        ASSERT_TRUE(Pump([&] {
            int width = 0, height = 0;
            manager().GetVideoSize(&width, &height, nullptr, 0);
            return width > 0;
        }));
    }
    void TearDown() override {
        manager().StopDevice(0);
        // The condition is true at once, so this makes a single pass that clears the messages left
        // by stopping before the next test plays.
        Pump([] { return true; });
    }

    // Dispatches the waiting messages before each look at the condition. The windows belong to
    // this thread, so waiting without a message loop would hold up whatever is sent to them.
    static bool Pump(const std::function<bool()>& condition) {
        return WaitFor([&] {
            MSG msg;
            while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
                DispatchMessageW(&msg);
            return condition();
        });
    }
    CDeviceManager& manager() { return *s_manager; }
    CDeviceGraph* graph() { return s_manager->GetGraph(0); }

    // The RECT is used as four numbers, with right holding the width and bottom the height. It
    // stays at -1 when the graph offers no IBasicVideo2.
    RECT SourcePosition() {
        ComRef<IBasicVideo2> video;
        RECT position = {-1, -1, -1, -1};
        if (SUCCEEDED(QueryInto(graph()->GetPlaybackGraph(), IID_IBasicVideo2, video)))
            video->GetSourcePosition(&position.left, &position.top, &position.right, &position.bottom);
        return position;  // left, top, width, height
    }

    static constexpr int kVideoWindows = 5;
    static lumarq::test::ComInit* s_com;
    static lumarq::test::SimReceiverSetup* s_sim;
    static HWND s_main;
    static HWND s_videos[kVideoWindows];
    static CDeviceManager* s_manager;
    static int s_initshow;
};

lumarq::test::ComInit* PlayingVideoTest::s_com = nullptr;
lumarq::test::SimReceiverSetup* PlayingVideoTest::s_sim = nullptr;
HWND PlayingVideoTest::s_main = nullptr;
HWND PlayingVideoTest::s_videos[kVideoWindows] = {};
CDeviceManager* PlayingVideoTest::s_manager = nullptr;
int PlayingVideoTest::s_initshow = 0;

TEST_F(PlayingVideoTest, SizeTopEdgeMaskAspectModeAndShow) {
    // The third output has no value to report here; 77 must survive the call to show that it was
    // left alone.
    int width = 0, height = 0, third = 77;
    EXPECT_EQ(0, manager().GetVideoSize(&width, &height, &third, 0));
    EXPECT_EQ(720, width);
    EXPECT_EQ(576, height);
    EXPECT_EQ(77, third);

    EXPECT_EQ(S_OK, manager().MaskTopEdge(1, 0));
    // Masking twice must not add up: the top stays at 8 and the height at 576 - 8 = 568, not 16
    // and 560.
    EXPECT_EQ(S_OK, manager().MaskTopEdge(1, 0));
    RECT masked = SourcePosition();
    EXPECT_EQ(8, masked.top);
    EXPECT_EQ(568, masked.bottom);
    EXPECT_EQ(720, masked.right);
    EXPECT_EQ(S_OK, manager().MaskTopEdge(0, 0));
    RECT restored = SourcePosition();
    EXPECT_EQ(0, restored.top);
    EXPECT_EQ(576, restored.bottom);

    ComRef<IVMRAspectRatioControl9> aspect =
        ComRef<IBaseFilter>(graph()->GetVmr9Renderer()).As<IVMRAspectRatioControl9>(IID_IVMRAspectRatioControl9);
    ASSERT_TRUE(aspect);
    struct Case {
        int mode;
        DWORD vmrMode;
    };
    // The None case sits between the two letter-box cases, so the last one has to change something
    // to pass. VMR9 letter-boxes for modes 0 and 1, whereas the overlay mixer crops for 1.
    for (const Case& c : {Case{1, VMR9ARMode_LetterBox}, Case{2, VMR9ARMode_None}, Case{0, VMR9ARMode_LetterBox}}) {
        EXPECT_EQ(0, manager().SetAspectRatioMode(c.mode, 0));
        DWORD mode = 99;
        aspect->GetAspectRatioMode(&mode);
        EXPECT_EQ(c.vmrMode, mode) << c.mode;
    }

    IVideoWindow* window = graph()->GetVideoWindowInterface();
    // -1 is also the value of OATRUE, so hiding is checked first: it passes only if get_Visible
    // wrote its answer.
    long visible = -1;
    manager().ShowVideo(0);
    window->get_Visible(&visible);
    EXPECT_EQ(OAFALSE, visible);
    manager().ShowVideo(1);
    window->get_Visible(&visible);
    EXPECT_EQ(OATRUE, visible);
}

// VMR9 here has no alpha bitmap: the blend reports it and changes nothing.
TEST_F(PlayingVideoTest, TheOverlayBitmapNeedsTheOverlaySwitchAndVmr9ReportsItCannotBlend) {
    HDC dc = CreateCompatibleDC(nullptr);
    manager().SetOverlayEnabled(0);
    // With the switch off the call ends in S_FALSE. The E_NOTIMPL further down, with the switch
    // on, shows that the request then gets as far as the renderer.
    EXPECT_EQ(S_FALSE, manager().SetOverlayBitmap(dc, 720, 576, 0));
    manager().SetOverlayEnabled(1);
    const RECT before = SourcePosition();
    EXPECT_EQ(E_NOTIMPL, manager().SetOverlayBitmap(dc, 720, 576, 0));
    const RECT after = SourcePosition();
    EXPECT_TRUE(EqualRect(&before, &after));
    int width = 0, height = 0;
    manager().GetVideoSize(&width, &height, nullptr, 0);
    EXPECT_EQ(720, width);
    EXPECT_EQ(576, height);
    // The manager is shared by the suite, so the switch is put back for the tests that follow.
    manager().SetOverlayEnabled(0);
    DeleteDC(dc);
}

// --- A hybrid card switching halves ----------------------------------------------

// The terrestrial half of a hybrid card whose ClearQAM half the ATSC
// stand-in registers: a tuner entry of the card's other id, made by the
// ClearQAM tuner stand-in (the card's receiver component takes no other),
// removed again at the end.
class HybridTunerEntry {
public:
    // Must match the GUID that ends the registry path in the constructor: the test finds its
    // device by this id.
    static constexpr const char* kId = "{3ce6374b-32b4-4bac-9ceb-d7eb76c271c4}";
    static constexpr const wchar_t* kName = L"Lumarq test hybrid tuner";

    HybridTunerEntry() {
        // A GUID in text form has 38 characters and a closing null, so 40 is enough.
        wchar_t category[40] = {};
        StringFromGUID2(kCategoryBdaNetworkTuner, category, 40);
        m_key = std::wstring(L"CLSID\\") + category +
                L"\\Instance\\lumarqsim#bda_tuner#sim-atsc-1#{3ce6374b-32b4-4bac-9ceb-d7eb76c271c4}";
        wchar_t clsid[40] = {};
        StringFromGUID2(CLSID_SimClearQamTuner, clsid, 40);
        HKEY key = nullptr;
        m_made = RegCreateKeyExW(HKEY_CLASSES_ROOT, m_key.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &key,
                                 nullptr) == ERROR_SUCCESS;
        if (m_made) {
            // The registry wants the size in bytes with the closing null included: 24 characters
            // make (24 + 1) * 2 = 50.
            RegSetValueExW(key, L"FriendlyName", 0, REG_SZ, reinterpret_cast<const BYTE*>(kName),
                           static_cast<DWORD>((wcslen(kName) + 1) * sizeof(wchar_t)));
            RegSetValueExW(key, L"CLSID", 0, REG_SZ, reinterpret_cast<const BYTE*>(clsid),
                           static_cast<DWORD>((wcslen(clsid) + 1) * sizeof(wchar_t)));
            RegCloseKey(key);
        }
    }
    // RegDeleteKeyW removes a key with its values but not one with subkeys, which is enough as the
    // constructor adds just two values. Nothing is deleted if the key could not be made.
    ~HybridTunerEntry() {
        if (m_made)
            RegDeleteKeyW(HKEY_CLASSES_ROOT, m_key.c_str());
    }
    // A copy would delete the same key a second time, and possibly while the other object still
    // needs it.
    HybridTunerEntry(const HybridTunerEntry&) = delete;
    HybridTunerEntry& operator=(const HybridTunerEntry&) = delete;
    bool Made() const { return m_made; }

private:
    std::wstring m_key;
    bool m_made = false;
};

// The friendly name of the BDA graph's tuner (the filter the Network
// Provider feeds), empty without one.
std::wstring ChainTunerName(CDeviceGraph* graph) {
    ComRef<IBaseFilter> provider;
    if (!graph->GetBdaGraph() || FAILED(graph->GetBdaGraph()->FindFilterByName(L"Network Provider", provider.put())))
        return {};
    ComRef<IEnumPins> pins;
    provider->EnumPins(pins.put());
    ComRef<IPin> pin;
    while (pins->Next(1, pin.put(), nullptr) == S_OK) {
        ComRef<IPin> peer;
        PIN_INFO info = {};
        // Unconnected pins are passed over. Past this line info.pFilter holds a reference that
        // must be released.
        if (FAILED(pin->ConnectedTo(peer.put())) || FAILED(peer->QueryPinInfo(&info)) || !info.pFilter)
            continue;
        FILTER_INFO filter = {};
        info.pFilter->QueryFilterInfo(&filter);
        if (filter.pGraph)
            filter.pGraph->Release();
        info.pFilter->Release();
        // The name sits in the local struct, so it is still valid after the filter's release.
        return filter.achName;
    }
    return {};
}

const char kHybridDescription[] =
    "network id=4 name=\"Hybrid ATSC\"\n"
    "mux family=atsc frequency=213000 modulation=qam256 network=4 tsid=402\n"
    "service id=2 name=\"HYBRID-QAM\" pmt=0x40 video=0x41 audio=0x44\n";

TEST(HybridSwitch, ATestRegisteredPairSwitchesHalvesAndPlaysAClearQamChannel) {
    lumarq::test::ComInit com;
    const lumarq::test::SimReceiverSetup sim{kHybridDescription, 20};
    // Must exist before Initshow looks for devices. It is destroyed before sim and com, so the
    // entry goes while the receivers are still set up.
    const HybridTunerEntry entry;
    ASSERT_TRUE(entry.Made());
    HWND main = CreateWindowW(L"STATIC", L"main", WS_OVERLAPPEDWINDOW, 0, 0, 400, 300, nullptr, nullptr,
                              GetModuleHandleW(nullptr), nullptr);
    constexpr int kVideoWindows = 5;
    HWND videos[kVideoWindows] = {};
    for (HWND& video : videos)
        video = CreateWindowW(L"STATIC", L"", WS_CHILD | WS_VISIBLE, 0, 0, 320, 240, main, nullptr,
                              GetModuleHandleW(nullptr), nullptr);
    ShowWindow(main, SW_SHOW);
    {
        // The inner block destroys the manager before its windows and before the registry entry.
        CDeviceManager manager;
        manager.SetWindows(main, videos, kVideoWindows);
        ASSERT_EQ(1, manager.Initshow());
        int slot = -1;
        // Searches by id because the order of the devices is not fixed, and stops at the first
        // match.
        for (int i = 0; i < manager.GetDeviceCount() && slot < 0; ++i) {
            if (manager.GetGraph(i) && DescriptorId(*manager.GetGraph(i)->GetDescriptor()) == HybridTunerEntry::kId)
                slot = i;
        }
        ASSERT_GE(slot, 0) << "the registered half has a device";
        CDeviceGraph* graph = manager.GetGraph(slot);
        EXPECT_EQ(64, graph->GetDescriptor()->kind);
        EXPECT_EQ(HybridTunerEntry::kName, ChainTunerName(graph));

        // To the ClearQAM half: the sibling's descriptor and its tuner.
        ASSERT_EQ(1, manager.SwitchDeviceMode(5, slot));
        // The slot and the graph object stay the same while the descriptor inside changes, so
        // graph remains usable across the switch.
        EXPECT_EQ("{e4265a96-40ca-48a8-a1c7-d10fc60978ad}", DescriptorId(*graph->GetDescriptor()));
        EXPECT_EQ(0x400000, graph->GetDescriptor()->kind);
        EXPECT_EQ(L"Sim ATSC ClearQAM Tuner", ChainTunerName(graph));
        EXPECT_EQ(1, manager.SwitchDeviceMode(5, slot)) << "already ClearQAM";

        std::vector<ChannelRecord> records = lumarq::test::ChannelRecordsOfDescription(kHybridDescription);
        ASSERT_EQ(1u, records.size());
        ChannelRecord record = records[0];
        // 5 is also the mode that was passed to SwitchDeviceMode, so the device already stands on
        // the half this channel needs.
        ASSERT_EQ(5u, record.sourceType);
        record.deviceSlot = static_cast<uint32_t>(slot);
        ASSERT_EQ(1, manager.PlayChannel(&record));
        // Does the same as PlayingVideoTest::Pump, which a plain TEST without that fixture cannot
        // reach.
        const auto pump = [](const std::function<bool()>& condition) {
            return WaitFor([&] {
                MSG msg;
                while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
                    DispatchMessageW(&msg);
                return condition();
            });
        };
        ASSERT_TRUE(pump([&] { return manager.GetDeviceState(slot) == kStateLive && !graph->HasPlayThread(); }));
        // The expected colour is derived from the service id, so a matching pixel shows that this
        // service is on screen and not just any picture.
        const uint32_t colour = lumarq::test::ServiceRgb(static_cast<uint16_t>(record.service2.serviceId));
        uint32_t pixel = 0;
        EXPECT_TRUE(pump([&] { return lumarq::test::ShownPixel(graph->GetVmr9Renderer(), pixel) && pixel == colour; }))
            << std::hex << "shows " << pixel << ", service colour " << colour;
        // Playback ends and its messages are cleared before the tuner is exchanged again.
        manager.StopDevice(slot);
        pump([] { return true; });

        // And back to the terrestrial half.
        ASSERT_EQ(1, manager.SwitchDeviceMode(3, slot));
        EXPECT_EQ(HybridTunerEntry::kId, DescriptorId(*graph->GetDescriptor()));
        EXPECT_EQ(HybridTunerEntry::kName, ChainTunerName(graph));
        // Devices are closed explicitly while the windows and the registered tuner are still
        // there.
        manager.CloseDevices();
    }
    DestroyWindow(main);
}

}  // namespace
