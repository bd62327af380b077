// Video renderer control, the EVR choice, the graph setters and the tuner
// chain rebuild: level and bitmap tables, graphs built on the registered
// receivers, and a simulated service played through the manager under
// Xvfb.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "device/DeviceGraph.h"
#include "device/DeviceManager.h"
#include "device/PictureLevels.h"
#include "lumarq/WindowMessages.h"
#include "testsupport/BroadcastChannels.h"
#include "testsupport/Com.h"
#include "testsupport/SimReceiverSetup.h"
#include "testsupport/WaitFor.h"

namespace {

using lumarq::test::WaitFor;

const char kDescription[] =
    "network id=3 name=\"Terra\"\n"
    "mux family=terrestrial frequency=474000 bandwidth=8 modulation=qam64 network=3 tsid=31\n"
    "service id=301 name=\"Terra One\" pmt=0x100 video=0x101 audio=0x102\n";

const wchar_t kTerrestrialId[] = L"{36e5e5fb-5190-4eaf-af45-5da22515ca17}";

// --- Tables ------------------------------------------------------------------

TEST(PictureLevelTables, EveryLevelReadsBackAsSetPerDecoderSet) {
    using namespace picture_levels;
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
    for (const Case& c : {Case{-128, 0}, Case{127, 50}, Case{-300, 0}})
        EXPECT_EQ(c.level, Set4Level(c.value)) << c.value;
    EXPECT_EQ(25, AnalogLevel(128, 0, 255));
    EXPECT_EQ(0, AnalogLevel(5, 7, 7));
}

TEST(OverlayBitmapTable, TheAlphaBitmapCarriesTheSourceBelowTheTopEdge) {
    HDC dc = CreateCompatibleDC(nullptr);
    const VMR9AlphaBitmap on = CDeviceGraph::OverlayAlphaBitmap(dc, 720, 576);
    EXPECT_EQ(static_cast<DWORD>(VMR9AlphaBitmap_hDC | VMR9AlphaBitmap_SrcColorKey), on.dwFlags);
    EXPECT_EQ(10u, on.dwFlags);
    EXPECT_EQ(dc, on.hdc);
    EXPECT_EQ(0, on.rSrc.left);
    EXPECT_EQ(8, on.rSrc.top);
    EXPECT_EQ(720, on.rSrc.right);
    EXPECT_EQ(576, on.rSrc.bottom);
    EXPECT_FLOAT_EQ(0.0f, on.rDest.left);
    EXPECT_FLOAT_EQ(8.0f / 576.0f, on.rDest.top);
    EXPECT_FLOAT_EQ(1.0f, on.rDest.right);
    EXPECT_FLOAT_EQ(1.0f + 8.0f / 576.0f, on.rDest.bottom);
    EXPECT_FLOAT_EQ(1.0f, on.fAlpha);
    EXPECT_EQ(0x100010u, on.clrSrcKey);
    EXPECT_EQ(0u, on.dwFilterMode);

    // No source (or no height to divide by): the blend goes off.
    for (const VMR9AlphaBitmap& off :
         {CDeviceGraph::OverlayAlphaBitmap(nullptr, 720, 576), CDeviceGraph::OverlayAlphaBitmap(dc, 720, 0)}) {
        EXPECT_EQ(static_cast<DWORD>(VMR9AlphaBitmap_Disable), off.dwFlags);
        EXPECT_EQ(nullptr, off.hdc);
        EXPECT_EQ(0u, off.clrSrcKey);
    }
    DeleteDC(dc);
}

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
        ASSERT_EQ(c.title != nullptr, title.has_value());
        if (c.title)
            EXPECT_EQ(c.title, *title);
    }
}

// --- Graphs on the registered receivers ----------------------------------------

class GraphVideoTest : public ::testing::Test {
protected:
    void SetUp() override {
        DeviceDescriptor descriptor = {};
        descriptor.id = SysAllocString(kTerrestrialId);
        descriptor.model = 30;
        descriptor.kind = 8;
        graph.SetDescriptor(descriptor);
        SysFreeString(descriptor.id);
        graph.SetDecoderChoice(2, 2);
        ASSERT_EQ(1, graph.BuildGraph());
    }
    void TearDown() override { graph.StopThreadsAndTeardown(); }

    bool HasFilter(const wchar_t* name) {
        ComRef<IBaseFilter> filter;
        return graph.GetPlaybackGraph() &&
               SUCCEEDED(graph.GetPlaybackGraph()->FindFilterByName(name, filter.put()));
    }

    lumarq::test::ComInit com;
    lumarq::test::SimReceiverSetup sims{kDescription, 20};
    CDeviceGraph graph;
};

// No test connects the EVR: Wine's evr.dll fails when a connected one goes.
TEST_F(GraphVideoTest, TheEnhancedRendererReplacesVmr9FromVersionCode20AndSetUseEvrOffRestoresIt) {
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
    EXPECT_EQ(0, graph.AddEvrRenderer());
    // The lock keeps the renderer choice from putting VMR9 back.
    graph.SetRendererMode(1);
    EXPECT_FALSE(HasFilter(L"VMR9"));

    graph.SetUseEvr(0);
    EXPECT_FALSE(HasFilter(L"EVR"));
    EXPECT_TRUE(HasFilter(L"VMR9"));
    EXPECT_EQ(0, graph.GetRendererLock());
    graph.SetUseEvr(1);
    EXPECT_TRUE(HasFilter(L"EVR"));
    EXPECT_FALSE(HasFilter(L"VMR9"));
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
        FILTER_INFO info = {};
        filter->QueryFilterInfo(&info);
        if (info.pGraph)
            info.pGraph->Release();
        chain.push_back(info.achName);
        ComRef<IBaseFilter> next;
        ComRef<IEnumPins> pins;
        filter->EnumPins(pins.put());
        ComRef<IPin> pin;
        while (!next && pins->Next(1, pin.put(), nullptr) == S_OK) {
            PIN_DIRECTION direction;
            ComRef<IPin> peer;
            if (SUCCEEDED(pin->QueryDirection(&direction)) && direction == PINDIR_OUTPUT &&
                SUCCEEDED(pin->ConnectedTo(peer.put())) && peer) {
                PIN_INFO pinInfo = {};
                peer->QueryPinInfo(&pinInfo);
                next.Attach(pinInfo.pFilter);
            }
        }
        filter = std::move(next);
    }
    EXPECT_EQ((std::vector<std::wstring>{L"Network Provider", L"Sim DVB-T Tuner", L"Sim DVB-T Capture",
                                         L"DVB TS Dump"}),
              chain);
    EXPECT_EQ(S_OK, graph.LockBDAChannel(474000, 8, 0, 0, 0, 0));

    graph.ReleaseTunerChain();
    EXPECT_EQ(0, graph.RebuildTunerChain());
}

TEST_F(GraphVideoTest, AGraphWithoutAChannelHasNoCurrentChannelAndNoFileTitle) {
    EXPECT_EQ(nullptr, graph.GetCurrentChannel());
    EXPECT_EQ(std::optional<std::string>(""), graph.GetPlayFileTitle(FALSE));
}

}  // namespace
