// The test program's tuner graph on the simulated receivers registered in
// the test prefix: one maker's satellite tuner ("Sim 878 DVB-S Tuner") among
// a cable, a terrestrial and an ATSC card's ATSC and ClearQAM tuners, each
// with its receiver component.
#include <windows.h>

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "lumarq/DriverRequest.h"
#include "tools/satprobe/TunerGraph.h"

namespace {

constexpr char kSatelliteTuner[] = "Sim 878 DVB-S Tuner";

// The stand-ins' settings for this program alone, removed at the end.
class ProgramSimSettings {
public:
    // Builds the key path from the running executable's file name, so each test program has its
    // own settings: "C:\t\probe.exe" gives "Software\LumarqSim\Programs\probe.exe". A path with no
    // separator is used whole, since npos + 1 wraps to 0. Nothing is written to the registry until
    // Set is called.
    ProgramSimSettings() {
        char path[MAX_PATH] = {};
        GetModuleFileNameA(nullptr, path, MAX_PATH);
        std::string exe(path);
        m_key = "Software\\LumarqSim\\Programs\\" + exe.substr(exe.find_last_of("\\/") + 1);
    }
    // Runs at scope exit, so the settings also go when a failed ASSERT returns from the test
    // early.
    ~ProgramSimSettings() { RegDeleteTreeA(HKEY_LOCAL_MACHINE, m_key.c_str()); }

    // Returns void because ASSERT_EQ needs it. A failed assertion leaves only this function, and
    // the calling test carries on.
    void Set(const char* name, DWORD value) {
        HKEY key = nullptr;
        ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExA(HKEY_LOCAL_MACHINE, m_key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                                                 nullptr, &key, nullptr));
        RegSetValueExA(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof(value));
        RegCloseKey(key);
    }

private:
    std::string m_key;
};

std::string NameOf(IBaseFilter* filter) {
    FILTER_INFO info = {};
    if (FAILED(filter->QueryFilterInfo(&info)))
        return {};
    // QueryFilterInfo hands out a counted reference to the graph. Keeping it would upset the
    // before and after comparison of the graph's reference count.
    if (info.pGraph)
        info.pGraph->Release();
    char name[128] = {};
    WideCharToMultiByte(CP_ACP, 0, info.achName, -1, name, sizeof(name), nullptr, nullptr);
    return name;
}

// Each filter of the graph by name, with the names of the filters its
// output pins are connected to.
std::map<std::string, std::vector<std::string>> Connections(IGraphBuilder* graph) {
    std::map<std::string, std::vector<std::string>> found;
    IEnumFilters* filters = nullptr;
    if (FAILED(graph->EnumFilters(&filters)))
        return found;
    IBaseFilter* filter = nullptr;
    while (filters->Next(1, &filter, nullptr) == S_OK) {
        // The entry is made before the pins are looked at, so a filter with no connected output
        // still appears, with an empty list, as "Parser" does.
        auto& downstream = found[NameOf(filter)];
        IEnumPins* pins = nullptr;
        if (SUCCEEDED(filter->EnumPins(&pins))) {
            IPin* pin = nullptr;
            while (pins->Next(1, &pin, nullptr) == S_OK) {
                PIN_DIRECTION direction;
                IPin* peer = nullptr;
                // Only output pins count, so a connection is recorded once, from its upstream end.
                // ConnectedTo fails on an unconnected pin, which is then passed over.
                if (SUCCEEDED(pin->QueryDirection(&direction)) && direction == PINDIR_OUTPUT &&
                    SUCCEEDED(pin->ConnectedTo(&peer))) {
                    PIN_INFO info = {};
                    if (SUCCEEDED(peer->QueryPinInfo(&info)) && info.pFilter) {
                        downstream.push_back(NameOf(info.pFilter));
                        info.pFilter->Release();
                    }
                    peer->Release();
                }
                pin->Release();
            }
            pins->Release();
        }
        filter->Release();
    }
    filters->Release();
    return found;
}

// Reads the current count from what Release returns. The number has meaning only when compared
// with another reading of the same object.
ULONG References(IUnknown* object) {
    object->AddRef();
    return object->Release();
}

// Turns position 0 of the maker's list into the tuner number that BuildGraph takes. Gives -1
// unless exactly one device is listed, so callers check for >= 0 first.
int SatelliteTunerNumber(CTunerGraph& graph) {
    QvBdaDevice devices[kMaxQvBdaDevices] = {};
    if (graph.EnumQVBDADevs(devices) != 1)
        return -1;
    return graph.TunerNumberOf(0);
}

TEST(TunerGraphTest, ListsOnlyTheMakersTunerThatAnswersPrivateRequests) {
    CTunerGraph graph;
    ASSERT_TRUE(graph.IsReady());
    QvBdaDevice devices[kMaxQvBdaDevices] = {};
    ASSERT_EQ(1, graph.EnumQVBDADevs(devices));
    EXPECT_EQ(0u, devices[0].index);
    EXPECT_STREQ(kSatelliteTuner, devices[0].name);
    EXPECT_EQ(1u, devices[0].kind);
    // The listing leaves nothing in the graph.
    EXPECT_TRUE(Connections(graph.Graph()).empty());

    // The other tuners (cable, terrestrial, the ATSC card's two halves) are
    // found by their demodulators, never listed.
    std::map<int, int> kinds;
    // Numbers without a tuner give a negative kind and are skipped. The expected counts add up to
    // five tuners, with kind 3 seen twice.
    for (int n = 0; n < 10; ++n) {
        char name[200] = {};
        const int kind = graph.FindTunerDevice(n, name, sizeof(name), nullptr);
        if (kind >= 0)
            ++kinds[kind];
    }
    EXPECT_EQ((std::map<int, int>{{1, 1}, {2, 1}, {3, 2}, {4, 1}}), kinds);
}

TEST(TunerGraphTest, BuildsTheFourFilterGraphAndGivesEverythingBack) {
    CTunerGraph graph;
    const int tuner = SatelliteTunerNumber(graph);
    ASSERT_GE(tuner, 0);
    // Read after the listing and before the build, so that any reference the build keeps past
    // TearDownGraph shows as a difference.
    const ULONG before = References(graph.Graph());

    char name[200] = {};
    ASSERT_EQ(S_OK, graph.BuildGraph(tuner, name, sizeof(name)));
    EXPECT_STREQ(kSatelliteTuner, name);
    EXPECT_TRUE(graph.IsBuilt());
    // The 1 is S_FALSE, a success code, so SUCCEEDED alone would not tell this from a fresh build.
    EXPECT_EQ(1, graph.BuildGraph(tuner, name, sizeof(name)));  // already built
    const std::map<std::string, std::vector<std::string>> expected = {
        {"Network Provider", {"BDA Source"}},
        {"BDA Source", {"bda"}},
        {"bda", {"Parser"}},
        {"Parser", {}},
    };
    EXPECT_EQ(expected, Connections(graph.Graph()));

    QvDeviceInfo info = {};
    ASSERT_TRUE(graph.QVBDA_IOCTL_GET_DEVICE_INFO_Fun(&info));
    EXPECT_STREQ("NQ4630", info.modelName);
    EXPECT_EQ(1u, info.frontEndType);

    EXPECT_EQ(S_OK, graph.StopGraph());
    EXPECT_EQ(S_OK, graph.RunGraph());
    graph.TearDownGraph();
    EXPECT_FALSE(graph.IsBuilt());
    EXPECT_TRUE(Connections(graph.Graph()).empty());
    EXPECT_EQ(before, References(graph.Graph()));
    EXPECT_FALSE(graph.QVBDA_IOCTL_GET_DEVICE_INFO_Fun(&info));
}

TEST(TunerGraphTest, OtherFamiliesBuildWithoutLnbInformation) {
    CTunerGraph graph;
    int built = 0;
    for (int n = 0; n < 10; ++n) {
        char name[200] = {};
        const int kind = graph.FindTunerDevice(n, name, sizeof(name), nullptr);
        // Skips both the negative result for an absent tuner and kind 1, the satellite tuner.
        // Kinds 2, 3, 3 and 4 remain, hence the four builds expected below.
        if (kind < 2)
            continue;
        SCOPED_TRACE(name);
        EXPECT_EQ(S_OK, graph.BuildGraph(n, name, sizeof(name)));
        // Their drivers answer no private request.
        QvDeviceInfo info = {};
        EXPECT_FALSE(graph.QVBDA_IOCTL_GET_DEVICE_INFO_Fun(&info));
        // The same graph object serves the next tuner, and BuildGraph would return 1 instead of
        // S_OK if this one were still built.
        graph.TearDownGraph();
        ++built;
    }
    // Guards against a loop that finds no tuners and so checks nothing.
    EXPECT_EQ(4, built);
}

TEST(TunerGraphTest, SatelliteTunerWithoutLnbInformationDoesNotBuild) {
    CTunerGraph graph;
    const int tuner = SatelliteTunerNumber(graph);
    ASSERT_GE(tuner, 0);
    // Set after the tuner has been found, so only the build meets the changed setting.
    ProgramSimSettings settings;
    settings.Set("SatelliteLnbInfo", 0);

    char name[200] = {};
    EXPECT_FALSE(SUCCEEDED(graph.BuildGraph(tuner, name, sizeof(name))));
    EXPECT_FALSE(graph.IsBuilt());
    // A failed build must leave no filters behind, and requests must fail as they do on a graph
    // never built.
    EXPECT_TRUE(Connections(graph.Graph()).empty());
    QvDeviceInfo info = {};
    EXPECT_FALSE(graph.QVBDA_IOCTL_GET_DEVICE_INFO_Fun(&info));
    uint32_t returned = 0;
    EXPECT_FALSE(graph.SendDriverRequest(QVBDA_IOCTL_CHECK_INTERFACE, nullptr, 0, nullptr, 0, &returned));
}

TEST(TunerGraphTest, MakersTunerWithoutPrivateRequestsIsNotListed) {
    // Set before the graph is created and lists devices, and declared first so that it outlives
    // the graph.
    ProgramSimSettings settings;
    settings.Set("SatellitePrivateRequests", 0);
    CTunerGraph graph;
    QvBdaDevice devices[kMaxQvBdaDevices] = {};
    EXPECT_EQ(0, graph.EnumQVBDADevs(devices));
    // With an empty list even position 0 is out of range, which gives -1.
    EXPECT_EQ(-1, graph.TunerNumberOf(0));
}

}  // namespace
