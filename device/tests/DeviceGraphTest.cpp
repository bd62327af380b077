// The graph object against the registered stand-ins: the simulated BDA
// receivers, "DVB Source", "DVB Splitter", the decoders, and the program's
// time-shift and receive filters. Each built graph must hold exactly the
// filters its build names; teardown must leave no filter, no thread and no
// reference behind.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <memory>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "device/DecoderTables.h"
#include "device/DeviceGraph.h"
#include "lumarq/DriverRequest.h"
#include "lumarq/WindowMessages.h"
#include "testsupport/ForcedEndWatch.h"
#include "testsupport/TempFolder.h"
#include "testsupport/WaitFor.h"

namespace {

using lumarq::test::WaitFor;

const CLSID kClsidDvbSplitter = CLSID_DvbSplitter;

struct FilterInGraph {
    std::wstring name;
    CLSID clsid;
    IBaseFilter* filter;  // one reference, released by the holder
};

std::vector<FilterInGraph> FiltersOf(IGraphBuilder* graph) {
    std::vector<FilterInGraph> filters;
    IEnumFilters* enumerator = nullptr;
    if (!graph || FAILED(graph->EnumFilters(&enumerator)))
        return filters;
    IBaseFilter* filter = nullptr;
    while (enumerator->Next(1, &filter, nullptr) == S_OK) {
        FILTER_INFO info = {};
        filter->QueryFilterInfo(&info);
        if (info.pGraph)
            info.pGraph->Release();
        CLSID clsid = GUID_NULL;
        filter->GetClassID(&clsid);
        filters.push_back({info.achName, clsid, filter});
    }
    enumerator->Release();
    return filters;
}

void ReleaseAll(std::vector<FilterInGraph>& filters) {
    for (FilterInGraph& entry : filters)
        entry.filter->Release();
    filters.clear();
}

bool Holds(const std::vector<FilterInGraph>& filters, REFCLSID clsid, const wchar_t* name = nullptr) {
    return std::any_of(filters.begin(), filters.end(), [&](const FilterInGraph& entry) {
        return IsEqualCLSID(entry.clsid, clsid) && (!name || entry.name == name);
    });
}

std::vector<IPin*> PinsOf(IBaseFilter* filter, PIN_DIRECTION direction) {
    std::vector<IPin*> pins;
    IEnumPins* enumerator = nullptr;
    if (FAILED(filter->EnumPins(&enumerator)))
        return pins;
    IPin* pin = nullptr;
    while (enumerator->Next(1, &pin, nullptr) == S_OK) {
        PIN_DIRECTION pinDirection;
        if (SUCCEEDED(pin->QueryDirection(&pinDirection)) && pinDirection == direction)
            pins.push_back(pin);
        else
            pin->Release();
    }
    enumerator->Release();
    return pins;
}

// The filter that `from`'s output pins feed, or null.
IBaseFilter* DownstreamOf(IBaseFilter* from) {
    IBaseFilter* downstream = nullptr;
    for (IPin* pin : PinsOf(from, PINDIR_OUTPUT)) {
        IPin* peer = nullptr;
        if (!downstream && SUCCEEDED(pin->ConnectedTo(&peer)) && peer) {
            PIN_INFO info = {};
            peer->QueryPinInfo(&info);
            downstream = info.pFilter;
            peer->Release();
        }
        pin->Release();
    }
    return downstream;
}

bool AnyPinConnected(IBaseFilter* filter) {
    bool connected = false;
    for (PIN_DIRECTION direction : {PINDIR_INPUT, PINDIR_OUTPUT}) {
        for (IPin* pin : PinsOf(filter, direction)) {
            IPin* peer = nullptr;
            if (SUCCEEDED(pin->ConnectedTo(&peer)) && peer) {
                connected = true;
                peer->Release();
            }
            pin->Release();
        }
    }
    return connected;
}

bool CanCreate(REFCLSID clsid) {
    IBaseFilter* filter = nullptr;
    if (FAILED(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter,
                                reinterpret_cast<void**>(&filter))))
        return false;
    filter->Release();
    return true;
}

// Runs the body on a thread of its own, as a worker of the program would.
void RunOnThread(const std::function<void()>& body) { std::thread(body).join(); }

// A window that records the private messages a graph sends it.
class MessageSink {
public:
    struct Message {
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
    };

    using Handler = std::function<void(const Message&)>;

    MessageSink() {
        WNDCLASSW windowClass = {};
        windowClass.lpfnWndProc = &MessageSink::Proc;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.lpszClassName = L"DeviceGraphTestSink";
        RegisterClassW(&windowClass);
        m_window = CreateWindowW(L"DeviceGraphTestSink", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                 GetModuleHandleW(nullptr), nullptr);
        SetWindowLongPtrW(m_window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    }
    ~MessageSink() { DestroyWindow(m_window); }

    HWND Window() const { return m_window; }
    const std::vector<Message>& Messages() const { return m_messages; }
    void Clear() { m_messages.clear(); }
    // Runs for each message after it was recorded, while its sender waits.
    void OnMessage(Handler handler) { m_handler = std::move(handler); }

    // Handles messages until `count` have come; false when only a hang
    // kept them away.
    bool PumpUntil(std::size_t count) {
        return WaitFor([&] { return m_messages.size() >= count; });
    }

private:
    static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        auto* sink = reinterpret_cast<MessageSink*>(GetWindowLongPtrW(window, GWLP_USERDATA));
        if (sink && message >= WM_USER) {
            sink->m_messages.push_back({message, wParam, lParam});
            if (sink->m_handler)
                sink->m_handler(sink->m_messages.back());
        }
        return DefWindowProcW(window, message, wParam, lParam);
    }

    HWND m_window = nullptr;
    std::vector<Message> m_messages;
    Handler m_handler;
};

DeviceDescriptor Descriptor(const wchar_t* id, int model, int kind, int instance = 0) {
    DeviceDescriptor descriptor = {};
    descriptor.id = SysAllocString(id);
    descriptor.model = model;
    descriptor.kind = kind;
    descriptor.instance = instance;
    return descriptor;
}

class DeviceGraphTest : public ::testing::Test {
protected:
    void SetUp() override { CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED); }
    void TearDown() override { CoUninitialize(); }
};

// --- Tables -------------------------------------------------------------

TEST(DeviceGraphTables, FrontEndTypeCodesMapToKinds) {
    struct Case {
        int typeCode;
        int kind;
    };
    const Case cases[] = {{2, 2},   {9, 2},    {14, 2},   {31, 2},   {3, 128}, {17, 128}, {29, 128},
                          {4, 4},   {32, 4},   {5, 8},    {23, 8},   {30, 8},  {37, 8},   {6, 32},
                          {33, 32}, {38, 32},  {7, 16},   {39, 16},  {25, 256}, {34, 256}, {24, 64},
                          {26, 64}, {27, 64},  {36, 64},  {40, 64},  {35, 0},  {1, 1},    {8, 1},
                          {28, 1},  {0, 0},    {41, 0},   {-3, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(c.kind, CDeviceGraph::FrontEndKindOfType(c.typeCode)) << "type " << c.typeCode;
}

TEST(DeviceGraphTables, ReceiverComponentIsPairedByDeviceIdWithoutRegardToCase) {
    EXPECT_STREQ(L"{603a0ce4-13f6-44a2-8480-9b6a63f1f903}",
                 CDeviceGraph::ReceiverIdForDevice(L"{8771B605-991E-415E-A8E3-9CD234520BA7}"));
    // Ids kept as 33-character prefixes pair as whole strings too.
    EXPECT_STREQ(L"{5bc822b1-2ba8-4bae-9ca3-169eed72",
                 CDeviceGraph::ReceiverIdForDevice(L"{92ecc2e0-82a6-4095-8eff-379403a0"));
    EXPECT_STREQ(L"dibcom bda digital capture (dev1 path0)",
                 CDeviceGraph::ReceiverIdForDevice(L"usb#vid_10b8&pid_237a"));
    EXPECT_EQ(nullptr, CDeviceGraph::ReceiverIdForDevice(L"{99b35069-8a6b-4c2b-b252-96695e887976}"));
    EXPECT_EQ(nullptr, CDeviceGraph::ReceiverIdForDevice(nullptr));
}

TEST(DeviceGraphTables, ModelOfFamilyFollowsTheModelList) {
    struct Case {
        std::vector<int32_t> models;
        int family;
        int expected;
    };
    const Case cases[] = {
        {{28, 34}, 0, 34},      {{25, 28}, 0, 0},  {{25, 28, 31}, 0, 31}, {{31}, 0, 31},
        {{36, 29}, 1, 29},      {{35}, 5, 35},     {{30, 40}, 2, 40},     {{24, 30}, 2, 0},
        {{27, 33, 38}, 2, 38},  {{28, 0, 34}, 0, 28}, {{}, 2, 0},         {{28}, 3, 0},
    };
    for (const Case& c : cases) {
        int32_t list[16] = {};
        std::copy(c.models.begin(), c.models.end(), list);
        EXPECT_EQ(c.expected, CDeviceGraph::ModelOfFamily(list, c.family)) << "family " << c.family;
    }
}

TEST(DeviceGraphTables, DecoderSetsNameTheirFilters) {
    EXPECT_STREQ(L"Video Decoder", VideoDecoderOfSet(2)->name);
    EXPECT_STREQ(L"HyperVideoFilter", VideoDecoderOfSet(7)->name);
    EXPECT_EQ(nullptr, VideoDecoderOfSet(3));
    EXPECT_STREQ(L"Audio Deocder", AudioDecoderOfSet(2)->name);
    EXPECT_EQ(nullptr, AudioDecoderOfSet(6));
    EXPECT_EQ(2, NormalisedH264Set(3));
    EXPECT_EQ(5, NormalisedH264Set(5));
    const DecoderEntry* first = nullptr;
    const DecoderEntry* second = nullptr;
    EXPECT_EQ(2, H264DecodersOfSet(5, &first, &second));
    EXPECT_STREQ(L"NewSoft H.264 Deocder", first->name);
    EXPECT_STREQ(L"Video Decoder", second->name);
}

// --- Worker threads -------------------------------------------------------

// Never looks at a run flag: it ends only when its release event is set.
DWORD WINAPI DeafWorker(void* release) {
    WaitForSingleObject(static_cast<HANDLE>(release), INFINITE);
    return 7;
}

struct SendingWorkerData {
    HWND window = nullptr;
    std::atomic<int> run{1};
};

// Looks at its flag, then sends to the stopping thread's window.
DWORD WINAPI SendingWorker(void* parameter) {
    auto* data = static_cast<SendingWorkerData*>(parameter);
    WaitFor([&] { return data->run == 0; });
    SendMessageW(data->window, WM_USER + 5, 1, 2);
    return 7;
}

HANDLE Duplicate(HANDLE handle) {
    HANDLE copy = nullptr;
    DuplicateHandle(GetCurrentProcess(), handle, GetCurrentProcess(), &copy, 0, FALSE, DUPLICATE_SAME_ACCESS);
    return copy;
}

TEST(WorkerThreadTest, AThreadThatIgnoresItsRunFlagIsEndedByForce) {
    lumarq::test::ExpectForcedThreadEnd();
    std::atomic<int> run{1};
    HANDLE release = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HANDLE thread = CreateThread(nullptr, 0, &DeafWorker, release, 0, nullptr);
    HANDLE watch = Duplicate(thread);
    StopWorkerThread(thread, run, 200, "test thread", true);
    EXPECT_EQ(nullptr, thread);
    EXPECT_EQ(0, run.load());
    // Only a failed forced end leaves the thread to its release.
    SetEvent(release);
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(watch, lumarq::test::kHangLimitMs));
    DWORD exitCode = STILL_ACTIVE;
    GetExitCodeThread(watch, &exitCode);
    EXPECT_NE(7u, exitCode);
    CloseHandle(watch);
    CloseHandle(release);
}

// A worker that sends to a window of the stopping thread before it looks at
// its flag ends by itself, because the stopping thread keeps handling sent
// messages while it waits.
TEST(WorkerThreadTest, TheWaitHandlesMessagesSentByTheWorker) {
    MessageSink sink;
    SendingWorkerData shared;
    shared.window = sink.Window();
    HANDLE thread = CreateThread(nullptr, 0, &SendingWorker, &shared, 0, nullptr);
    HANDLE watch = Duplicate(thread);
    StopWorkerThread(thread, shared.run, lumarq::test::kHangLimitMs, "test thread", true);
    DWORD exitCode = 0;
    GetExitCodeThread(watch, &exitCode);
    EXPECT_EQ(7u, exitCode);
    ASSERT_EQ(1u, sink.Messages().size());
    EXPECT_EQ(static_cast<UINT>(WM_USER + 5), sink.Messages()[0].message);
    CloseHandle(watch);
}

TEST(WorkerThreadTest, ComIsLeftOnlyWhenItWasEnteredHere) {
    // A window thread keeps its single-threaded apartment.
    RunOnThread([] {
        ASSERT_EQ(S_OK, CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
        {
            ComThreadInit com;
            EXPECT_EQ(RPC_E_CHANGED_MODE, com.Enter());
            EXPECT_FALSE(com.Entered());
        }
        APTTYPE type;
        APTTYPEQUALIFIER qualifier;
        EXPECT_EQ(S_OK, CoGetApartmentType(&type, &qualifier));
        EXPECT_EQ(APTTYPE_MAINSTA == type || APTTYPE_STA == type, true);
        CoUninitialize();
    });
    // A thread without COM joins the multithreaded apartment and leaves it.
    RunOnThread([] {
        {
            ComThreadInit com;
            EXPECT_EQ(S_OK, com.Enter());
            EXPECT_TRUE(com.Entered());
        }
        EXPECT_EQ(S_OK, CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
        CoUninitialize();
    });
}

// --- Playback graph -------------------------------------------------------

struct DecoderCase {
    int mpeg2Set;
    int h264Set;
};

class PlaybackGraphTest : public DeviceGraphTest, public ::testing::WithParamInterface<DecoderCase> {};

// The file-playback graph holds exactly the filters of its build, none of
// them connected yet (the play request renders them), and teardown leaves
// no filter, thread or reference behind.
TEST_P(PlaybackGraphTest, HoldsTheFiltersOfItsDecoderSetsAndTearsDownClean) {
    const DecoderCase decoders = GetParam();
    auto graph = std::make_unique<CDeviceGraph>();
    graph->SetPlaySourceType(kPlaySourceFilePlayback);
    graph->SetDecoderChoice(decoders.mpeg2Set, decoders.h264Set);
    ASSERT_EQ(1, graph->BuildGraph());
    EXPECT_TRUE(graph->IsGraphEventThreadRunning());

    IGraphBuilder* builder = graph->GetPlaybackGraph();
    ASSERT_NE(nullptr, builder);
    builder->AddRef();
    std::vector<FilterInGraph> filters = FiltersOf(builder);

    std::vector<CLSID> expected = {CLSID_DvbSource, CLSID_ReceiveFilter, kClsidDvbSplitter, CLSID_TimeShiftFilter,
                                   kClsidVmr9};
    EXPECT_TRUE(Holds(filters, CLSID_DvbSource, L"DVB Source"));
    EXPECT_TRUE(Holds(filters, kClsidDvbSplitter, L"DVB Splitter"));
    EXPECT_TRUE(Holds(filters, CLSID_TimeShiftFilter, L"DVB Time-Shift"));
    EXPECT_TRUE(Holds(filters, kClsidVmr9, L"VMR9"));
    if (const DecoderEntry* video = VideoDecoderOfSet(decoders.mpeg2Set)) {
        EXPECT_TRUE(Holds(filters, video->clsid, video->name));
        expected.push_back(video->clsid);
    }
    if (const DecoderEntry* audio = AudioDecoderOfSet(decoders.mpeg2Set)) {
        EXPECT_TRUE(Holds(filters, audio->clsid, audio->name));
        expected.push_back(audio->clsid);
    }
    EXPECT_EQ(AudioDecoderOfSet(decoders.mpeg2Set) != nullptr, graph->HasAudioOutput() != FALSE);
    if (decoders.mpeg2Set != kSetWithoutH264) {
        const DecoderEntry* first = nullptr;
        const DecoderEntry* second = nullptr;
        H264DecodersOfSet(decoders.h264Set, &first, &second);
        EXPECT_TRUE(Holds(filters, first->clsid, first->name));
        expected.push_back(first->clsid);
        if (second) {
            EXPECT_TRUE(Holds(filters, second->clsid, second->name));
            expected.push_back(second->clsid);
        }
        EXPECT_EQ(NormalisedH264Set(decoders.h264Set), graph->GetH264DecoderSet());
    }
    if (CanCreate(kClsidDSoundRender))
        expected.push_back(kClsidDSoundRender);
    EXPECT_EQ(expected.size(), filters.size());
    for (const FilterInGraph& entry : filters)
        EXPECT_FALSE(AnyPinConnected(entry.filter));
    EXPECT_NE(nullptr, graph->GetTimeShiftControl());
    EXPECT_NE(nullptr, graph->GetDvdBurnControl());
    EXPECT_NE(nullptr, graph->GetReceivePlayback());
    EXPECT_NE(nullptr, graph->GetReceiveGraph());

    graph->StopThreadsAndTeardown();
    EXPECT_FALSE(graph->IsGraphEventThreadRunning());
    EXPECT_EQ(nullptr, graph->GetPlaybackGraph());
    std::vector<FilterInGraph> left = FiltersOf(builder);
    EXPECT_TRUE(left.empty());
    ReleaseAll(left);
    // Only this test's references are left.
    for (FilterInGraph& entry : filters)
        EXPECT_EQ(0u, entry.filter->Release()) << "filter " << std::string(entry.name.begin(), entry.name.end());
    filters.clear();
    EXPECT_EQ(0u, builder->Release());
}

INSTANTIATE_TEST_SUITE_P(DecoderSets, PlaybackGraphTest,
                         ::testing::Values(DecoderCase{2, 2}, DecoderCase{1, 3}, DecoderCase{5, 5},
                                           DecoderCase{7, 6}, DecoderCase{6, 2}));

TEST_F(DeviceGraphTest, RendererModeSwapsTheVideoRendererUnlessLocked) {
    CDeviceGraph graph;
    graph.SetPlaySourceType(kPlaySourceFilePlayback);
    graph.SetRendererMode(0);
    ASSERT_EQ(1, graph.BuildGraph());
    auto filters = FiltersOf(graph.GetPlaybackGraph());
    EXPECT_FALSE(Holds(filters, kClsidVmr9));
    EXPECT_FALSE(Holds(filters, kClsidVideoRenderer));
    ReleaseAll(filters);

    graph.SetRendererMode(0);
    filters = FiltersOf(graph.GetPlaybackGraph());
    EXPECT_TRUE(Holds(filters, kClsidVideoRenderer));
    ReleaseAll(filters);

    graph.SetRendererMode(1);
    filters = FiltersOf(graph.GetPlaybackGraph());
    EXPECT_TRUE(Holds(filters, kClsidVmr9, L"VMR9"));
    EXPECT_FALSE(Holds(filters, kClsidVideoRenderer));
    ReleaseAll(filters);

    graph.SetRendererLock(1);
    graph.SetRendererMode(0);
    filters = FiltersOf(graph.GetPlaybackGraph());
    EXPECT_TRUE(Holds(filters, kClsidVmr9));
    EXPECT_FALSE(Holds(filters, kClsidVideoRenderer));
    ReleaseAll(filters);
    graph.StopThreadsAndTeardown();
}

// The unlinked "DVB Source" offers three front ends; each enumeration puts
// the new kinds first and keeps the old ones behind them.
TEST_F(DeviceGraphTest, FrontEndsGoFirstAndEarlierKindsFollow) {
    CDeviceGraph graph;
    graph.SetPlaySourceType(kPlaySourceFilePlayback);
    ASSERT_EQ(1, graph.BuildGraph());
    ASSERT_NE(nullptr, graph.GetSourceSwitch());
    int count = 0;
    graph.GetSourceSwitch()->GetFrontEndCount(&count);
    std::vector<int> kinds;
    for (int index = 1; index <= count; ++index) {
        int typeCode = 0;
        graph.GetSourceSwitch()->GetFrontEndType(index, &typeCode);
        kinds.push_back(CDeviceGraph::FrontEndKindOfType(typeCode));
    }
    ASSERT_GT(count, 0);
    int kindUnion = 0;
    for (int kind : kinds)
        kindUnion |= kind;

    EXPECT_EQ(count, graph.EnumFrontEnds());
    EXPECT_EQ(kindUnion, graph.GetFrontEndKinds());
    EXPECT_EQ(2 * count, graph.EnumFrontEnds());
    for (int i = 0; i < count; ++i) {
        EXPECT_EQ(kinds[i], graph.GetFrontEndKindList()[i]);
        EXPECT_EQ(kinds[i], graph.GetFrontEndKindList()[count + i]);
    }
    EXPECT_EQ(0, graph.GetFrontEndKindList()[2 * count]);
    graph.StopThreadsAndTeardown();
}

bool RegisteredInRot(IUnknown* graph) {
    wchar_t expected[64];
    swprintf(expected, 64, L"FilterGraph %08x pid %08x", static_cast<unsigned>(reinterpret_cast<UINT_PTR>(graph)),
             static_cast<unsigned>(GetCurrentProcessId()));
    IRunningObjectTable* table = nullptr;
    if (FAILED(GetRunningObjectTable(0, &table)))
        return false;
    bool found = false;
    IEnumMoniker* monikers = nullptr;
    if (SUCCEEDED(table->EnumRunning(&monikers))) {
        IMoniker* moniker = nullptr;
        while (!found && monikers->Next(1, &moniker, nullptr) == S_OK) {
            IBindCtx* context = nullptr;
            LPOLESTR name = nullptr;
            if (SUCCEEDED(CreateBindCtx(0, &context)) &&
                SUCCEEDED(moniker->GetDisplayName(context, nullptr, &name))) {
                found = std::wstring(name).find(expected) != std::wstring::npos;
                CoTaskMemFree(name);
            }
            if (context)
                context->Release();
            moniker->Release();
        }
        monikers->Release();
    }
    table->Release();
    return found;
}

// A graph editor finds the playback graph under its running-object-table
// name while it lives, and no longer after teardown.
TEST_F(DeviceGraphTest, ThePlaybackGraphIsInTheRunningObjectTableWhileItLives) {
    CDeviceGraph graph;
    graph.SetPlaySourceType(kPlaySourceFilePlayback);
    ASSERT_EQ(1, graph.BuildGraph());
    IGraphBuilder* builder = graph.GetPlaybackGraph();
    EXPECT_TRUE(RegisteredInRot(builder));
    graph.StopThreadsAndTeardown();
    EXPECT_FALSE(RegisteredInRot(builder));
}

// The burn-stop worker stops the burner on a thread of its own and then
// tells the main window, with no graph event code; a graph without the
// burner starts none.
TEST_F(DeviceGraphTest, BurnStopWorkerStopsTheBurnThenTellsTheMainWindow) {
    MessageSink sink;
    CDeviceGraph graph;
    EXPECT_EQ(0, graph.StartBurnStopWorker());
    EXPECT_FALSE(graph.IsBurnStopWorkerRunning());
    graph.SetPlaySourceType(kPlaySourceFilePlayback);
    ASSERT_EQ(1, graph.BuildGraph());
    ASSERT_NE(nullptr, graph.GetDvdBurnControl());
    graph.SetWindows(nullptr, sink.Window());
    for (std::size_t round = 1; round <= 2; ++round) {
        ASSERT_EQ(0, graph.StartBurnStopWorker());
        ASSERT_TRUE(sink.PumpUntil(round));
        const MessageSink::Message& notice = sink.Messages().back();
        EXPECT_EQ(static_cast<UINT>(WM_APP_GRAPH_EVENT), notice.message);
        EXPECT_EQ(0u, notice.wParam);
        EXPECT_EQ(0, notice.lParam);
    }
    graph.StopThreadsAndTeardown();
    EXPECT_FALSE(graph.IsBurnStopWorkerRunning());
    EXPECT_EQ(2u, sink.Messages().size());
}

// --- Graph-event thread ---------------------------------------------------

// A recorded file as the receive filter plays it: longer than the part the
// filter holds back from its end.
class RecordedFile {
public:
    RecordedFile() {
        if (FILE* file = std::fopen(m_path.c_str(), "wb")) {
            const std::vector<char> bytes(0x30000, 0);
            std::fwrite(bytes.data(), 1, bytes.size(), file);
            std::fclose(file);
        }
    }

    const char* Path() const { return m_path.c_str(); }

private:
    lumarq::test::TempFolder m_folder{"lumarq_recorded_"};
    std::string m_path = m_folder.File("recorded.mpg");
};

class GraphEventThreadTest : public DeviceGraphTest {
protected:
    void SetUp() override {
        DeviceGraphTest::SetUp();
        Rebuild();
    }
    void TearDown() override {
        sink.OnMessage(nullptr);
        if (graph) {
            graph->SetGraphMode(kGraphModeNone);
            graph->StopThreadsAndTeardown();
        }
        graph.reset();
        DeviceGraphTest::TearDown();
    }

    // A file-playback graph object in slot 3 with its event thread running.
    void Rebuild() {
        if (graph)
            graph->StopThreadsAndTeardown();
        graph = std::make_unique<CDeviceGraph>();
        graph->SetPlaySourceType(kPlaySourceFilePlayback);
        ASSERT_EQ(1, graph->BuildGraph());
        graph->SetWindows(nullptr, sink.Window());
        graph->SetSlotIndex(3);
    }

    // The receive filter plays the file and has reached its end.
    void PlayFileToItsEnd() {
        IReceivePlayback* playback = graph->GetReceivePlayback();
        ASSERT_EQ(S_OK, playback->LoadFile(file.Path()));
        LONGLONG length = 0;
        ASSERT_EQ(S_OK, playback->GetLength(&length));
        ASSERT_EQ(S_OK, playback->SetPosition(length + 0x10000));
        int atEnd = 0;
        ASSERT_EQ(S_OK, playback->GetState(&atEnd));
        ASSERT_EQ(1, atEnd);
    }

    // While nothing may come, the thread has a few passes to send it.
    void WatchAFewPasses() { WaitFor([] { return false; }, 10 * 50); }

    RecordedFile file;
    MessageSink sink;
    std::unique_ptr<CDeviceGraph> graph;
};

TEST_F(GraphEventThreadTest, FastMotionThatStopsPushingEndsAtTheBufferBoundary) {
    struct Case {
        int state;
        WPARAM first;
        WPARAM second;
    };
    for (const Case& c : {Case{kStateTimeShiftForward, 1, 8}, Case{kStateTimeShiftBackward, 0, 9}}) {
        sink.Clear();
        graph->SetState(c.state);
        graph->SetGraphMode(kGraphModeLiveTv);
        ASSERT_TRUE(sink.PumpUntil(2)) << "state " << c.state;
        graph->SetGraphMode(kGraphModeNone);
        ASSERT_EQ(2u, sink.Messages().size()) << "state " << c.state;
        EXPECT_EQ(static_cast<UINT>(WM_APP_TRICK_BOUNDARY), sink.Messages()[0].message);
        EXPECT_EQ(c.first, sink.Messages()[0].wParam);
        EXPECT_EQ(100, sink.Messages()[0].lParam);
        EXPECT_EQ(c.second, sink.Messages()[1].wParam);
        EXPECT_EQ(3, sink.Messages()[1].lParam);
        EXPECT_EQ(kStateTimeShiftRunning, graph->GetState());
    }
}

// The main window, handling the first boundary message, asks the thread to
// stop: the thread leaves the rest of the handling and ends by itself, with
// no second message and without being ended by force.
TEST_F(GraphEventThreadTest, AStopAskedDuringTheBoundaryHandlingEndsTheThreadThere) {
    for (const int state : {kStateTimeShiftForward, kStateTimeShiftBackward}) {
        sink.Clear();
        if (!graph->IsGraphEventThreadRunning()) {
            ASSERT_EQ(S_OK, graph->StartGraphEventThread());
        }
        sink.OnMessage([&](const MessageSink::Message&) { graph->AskGraphEventThreadToStop(); });
        graph->SetState(state);
        graph->SetGraphMode(kGraphModeLiveTv);
        ASSERT_TRUE(sink.PumpUntil(1)) << "state " << state;
        EXPECT_TRUE(WaitFor([&] { return !graph->IsGraphEventThreadRunning(); })) << "state " << state;
        graph->StopGraphEventThread();
        graph->SetGraphMode(kGraphModeNone);
        EXPECT_EQ(1u, sink.Messages().size()) << "state " << state;
        EXPECT_EQ(kStateTimeShiftRunning, graph->GetState());
    }
}

TEST_F(GraphEventThreadTest, TheSuppressFlagKeepsFastForwardRunning) {
    graph->SetTrickBoundarySuppress(1);
    graph->SetState(kStateTimeShiftForward);
    graph->SetGraphMode(kGraphModeLiveTv);
    WatchAFewPasses();
    EXPECT_TRUE(sink.Messages().empty());
    EXPECT_EQ(kStateTimeShiftForward, graph->GetState());
}

// At the end of a played file the thread closes the file, restores the
// device state and reports the end (lParam 11 after a rewind); a teardown
// the main window starts while it handles the report stops the thread
// normally.
TEST_F(GraphEventThreadTest, TheEndOfAFileIsReportedAndATeardownThenStopsTheThread) {
    struct Case {
        int state;
        LPARAM reported;
    };
    for (const Case& c : {Case{kStateFilePlayback, 10}, Case{kStateFileForward, 10}, Case{kStateFileBackward, 11}}) {
        Rebuild();
        sink.Clear();
        PlayFileToItsEnd();
        sink.OnMessage([&](const MessageSink::Message&) { graph->AskGraphEventThreadToStop(); });
        graph->SetState(c.state);
        graph->SetGraphMode(kGraphModeFileProgramStream);
        ASSERT_TRUE(sink.PumpUntil(1)) << "state " << c.state;
        EXPECT_EQ(static_cast<UINT>(WM_APP_PLAYBACK_END), sink.Messages()[0].message);
        EXPECT_EQ(3u, sink.Messages()[0].wParam);
        EXPECT_EQ(c.reported, sink.Messages()[0].lParam);
        EXPECT_EQ(c.state, graph->GetState());
        LONGLONG length = 0;
        EXPECT_EQ(E_FAIL, graph->GetReceivePlayback()->GetLength(&length)) << "the file is closed";
        graph->StopThreadsAndTeardown();
        EXPECT_FALSE(graph->IsGraphEventThreadRunning());
        EXPECT_EQ(1u, sink.Messages().size());
        sink.OnMessage(nullptr);
    }
}

TEST_F(DeviceGraphTest, WithoutAPlaybackGraphTheEventThreadEndsByItself) {
    CDeviceGraph graph;
    ASSERT_EQ(S_OK, graph.StartGraphEventThread());
    EXPECT_TRUE(WaitFor([&] { return !graph.IsGraphEventThreadRunning(); }));
    // A start after it ended starts a new one instead of keeping the old.
    EXPECT_EQ(S_OK, graph.StartGraphEventThread());
    EXPECT_TRUE(WaitFor([&] { return !graph.IsGraphEventThreadRunning(); }));
    graph.StopGraphEventThread();
    EXPECT_FALSE(graph.IsGraphEventThreadRunning());
}

// --- Digital graphs of the simulated receivers ------------------------------

struct ReceiverCase {
    const wchar_t* deviceId;
    int model;
    int kind;
    const wchar_t* tunerName;
    const wchar_t* receiverName;
    // The source's one front end, the kind of its model code; none for a
    // model code that is no front-end type.
    int frontEndKind;
};

class DigitalGraphTest : public DeviceGraphTest, public ::testing::WithParamInterface<ReceiverCase> {};

// NP -> tuner -> receiver component -> dump in the BDA graph, the playback
// graph beside it, the source linked to the dump (it then reports the model
// code as its one front end), and nothing left after teardown.
TEST_P(DigitalGraphTest, BuildsTheBdaChainAndThePlaybackGraph) {
    const ReceiverCase receiver = GetParam();
    CDeviceGraph graph;
    DeviceDescriptor descriptor = Descriptor(receiver.deviceId, receiver.model, receiver.kind);
    graph.SetDescriptor(descriptor);
    SysFreeString(descriptor.id);
    graph.SetDecoderChoice(2, 2);
    ASSERT_EQ(1, graph.BuildGraph());

    EXPECT_EQ(receiver.model, graph.GetDescriptor()->model);
    EXPECT_EQ(receiver.kind, graph.GetDescriptor()->kind);
    EXPECT_TRUE(graph.HasPrivateRequests());
    EXPECT_FALSE(graph.IsBdaGraphReleased());
    EXPECT_EQ(1, graph.GetBuildFlags() & 1);
    EXPECT_TRUE(graph.IsGraphEventThreadRunning());
    EXPECT_EQ(receiver.model, graph.GetModelList()[0]);
    EXPECT_EQ(receiver.frontEndKind, graph.GetFrontEndKinds());
    EXPECT_EQ(receiver.frontEndKind, graph.GetFrontEndKindList()[0]);

    IGraphBuilder* bda = graph.GetBdaGraph();
    IGraphBuilder* playback = graph.GetPlaybackGraph();
    ASSERT_NE(nullptr, bda);
    ASSERT_NE(nullptr, playback);
    bda->AddRef();
    playback->AddRef();

    std::vector<FilterInGraph> bdaFilters = FiltersOf(bda);
    ASSERT_EQ(4u, bdaFilters.size());
    auto named = [&](const wchar_t* name) -> IBaseFilter* {
        for (const FilterInGraph& entry : bdaFilters) {
            if (entry.name == name)
                return entry.filter;
        }
        return nullptr;
    };
    IBaseFilter* provider = named(L"Network Provider");
    IBaseFilter* tuner = named(receiver.tunerName);
    IBaseFilter* component = named(receiver.receiverName);
    IBaseFilter* dump = named(L"DVB TS Dump");
    ASSERT_TRUE(provider && tuner && component && dump);
    EXPECT_TRUE(Holds(bdaFilters, CLSID_DvbTsDump, L"DVB TS Dump"));
    for (auto link : {std::make_pair(provider, tuner), std::make_pair(tuner, component),
                      std::make_pair(component, dump)}) {
        IBaseFilter* downstream = DownstreamOf(link.first);
        EXPECT_EQ(link.second, downstream);
        if (downstream)
            downstream->Release();
    }
    EXPECT_EQ(nullptr, DownstreamOf(dump));

    std::vector<FilterInGraph> playbackFilters = FiltersOf(playback);
    EXPECT_TRUE(Holds(playbackFilters, CLSID_DvbSource, L"DVB Source"));
    EXPECT_TRUE(Holds(playbackFilters, CLSID_ReceiveFilter));
    EXPECT_TRUE(Holds(playbackFilters, kClsidDvbSplitter, L"DVB Splitter"));
    EXPECT_TRUE(Holds(playbackFilters, CLSID_TimeShiftFilter, L"DVB Time-Shift"));
    EXPECT_EQ(CanCreate(kClsidDSoundRender) ? 9u : 8u, playbackFilters.size());

    graph.StopThreadsAndTeardown();
    EXPECT_FALSE(graph.IsGraphEventThreadRunning());
    EXPECT_TRUE(graph.IsBdaGraphReleased());
    EXPECT_FALSE(graph.HasPrivateRequests());
    for (IGraphBuilder* builder : {bda, playback}) {
        std::vector<FilterInGraph> left = FiltersOf(builder);
        EXPECT_TRUE(left.empty());
        ReleaseAll(left);
    }
    for (auto* filters : {&bdaFilters, &playbackFilters}) {
        for (FilterInGraph& entry : *filters)
            EXPECT_EQ(0u, entry.filter->Release())
                << "filter " << std::string(entry.name.begin(), entry.name.end());
        filters->clear();
    }
    EXPECT_EQ(0u, bda->Release());
    EXPECT_EQ(0u, playback->Release());
}

INSTANTIATE_TEST_SUITE_P(
    SimulatedReceivers, DigitalGraphTest,
    ::testing::Values(ReceiverCase{L"{91b0cc87-9905-4d65-a0d1-5861c6f22cdf}", 28, 1, L"Sim 878 DVB-S Tuner",
                                   L"Sim 878 DVB-S Capture", 1},
                      ReceiverCase{L"{4f735f4c-a505-47bd-9a5c-6c058d354a4a}", 32, 4, L"Sim DVB-C Tuner",
                                   L"Sim DVB-C Capture", 4},
                      ReceiverCase{L"{36e5e5fb-5190-4eaf-af45-5da22515ca17}", 30, 8, L"Sim DVB-T Tuner",
                                   L"Sim DVB-T Capture", 8},
                      ReceiverCase{L"{3702dfc8-81ee-4363-816c-f74675a3245c}", 37, 8, L"Sim ATSC Tuner",
                                   L"Sim ATSC Capture", 8},
                      ReceiverCase{L"{e4265a96-40ca-48a8-a1c7-d10fc60978ad}", 35, 0x400000,
                                   L"Sim ATSC ClearQAM Tuner", L"Sim ATSC ClearQAM Capture", 0}));

TEST_F(DeviceGraphTest, AReceiverThatIsNotThereFailsTheBuildAndLeavesNothingRunning) {
    CDeviceGraph graph;
    DeviceDescriptor descriptor = Descriptor(L"{8771b605-991e-415e-a8e3-9cd234520ba7}", 31, 1);
    graph.SetDescriptor(descriptor);
    SysFreeString(descriptor.id);
    EXPECT_EQ(0, graph.BuildGraph());
    EXPECT_FALSE(graph.IsGraphEventThreadRunning());
    EXPECT_EQ(nullptr, graph.GetBdaGraph());
    EXPECT_EQ(nullptr, graph.GetPlaybackGraph());
    EXPECT_TRUE(graph.IsBdaGraphReleased());
}

// The instance number picks among the tuners with the same id; one past the
// last match finds none.
TEST_F(DeviceGraphTest, AnInstanceNumberPastTheLastMatchFailsTheBuild) {
    CDeviceGraph graph;
    DeviceDescriptor descriptor = Descriptor(L"{36e5e5fb-5190-4eaf-af45-5da22515ca17}", 30, 8, 1);
    graph.SetDescriptor(descriptor);
    SysFreeString(descriptor.id);
    EXPECT_EQ(0, graph.BuildGraph());
}

// A capture device outside analog mode keeps its graph object with the
// playback graph; in analog mode its build goes on to the analog graph,
// and a failed analog build takes the playback graph and the event thread
// down with it, since the manager deletes such a graph without teardown.
TEST_F(DeviceGraphTest, CaptureDevicesBuildThePlaybackGraphAndAnalogModeGoesOn) {
    DeviceDescriptor descriptor = Descriptor(L"{d8257770-561a-4c8f-b055-969398d34e0b}", 0x1000, 0x1000);
    {
        CDeviceGraph graph;
        graph.SetDescriptor(descriptor);
        EXPECT_EQ(1, graph.BuildGraph());
        EXPECT_NE(nullptr, graph.GetPlaybackGraph());
        EXPECT_EQ(nullptr, graph.GetBdaGraph());
        EXPECT_TRUE(graph.IsGraphEventThreadRunning());
        graph.StopThreadsAndTeardown();
    }
    {
        CDeviceGraph graph;
        graph.SetDescriptor(descriptor);
        graph.SetAnalogOnlyMode(1);
        EXPECT_EQ(2048, graph.GetFrontEndKindList()[0]);
        EXPECT_EQ(0, graph.BuildGraph());
        EXPECT_FALSE(graph.IsGraphEventThreadRunning());
        EXPECT_EQ(nullptr, graph.GetPlaybackGraph());
    }
    SysFreeString(descriptor.id);
}

// Stands in for a filter that is not installed: registered for this
// process only, it refuses every instance.
class MissingFilter : public IClassFactory {
public:
    explicit MissingFilter(REFCLSID clsid) {
        m_registered = SUCCEEDED(CoRegisterClassObject(clsid, this, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE,
                                                       &m_cookie));
    }
    virtual ~MissingFilter() {
        if (m_registered)
            CoRevokeClassObject(m_cookie);
    }
    MissingFilter(const MissingFilter&) = delete;
    MissingFilter& operator=(const MissingFilter&) = delete;

    bool Registered() const { return m_registered; }

    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override {
        if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IClassFactory)) {
            *ppv = static_cast<IClassFactory*>(this);
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    // Lives on the test's stack.
    STDMETHODIMP_(ULONG) AddRef() override { return 2; }
    STDMETHODIMP_(ULONG) Release() override { return 1; }
    STDMETHODIMP CreateInstance(IUnknown*, REFIID, void** ppv) override {
        *ppv = nullptr;
        return REGDB_E_CLASSNOTREG;
    }
    STDMETHODIMP LockServer(BOOL) override { return S_OK; }

private:
    DWORD m_cookie = 0;
    bool m_registered = false;
};

// Without its playback graph (here: no "DVB Splitter") a device is none:
// the build fails and leaves neither graph nor thread, for the
// file-playback graph and for a capture device alike.
TEST_F(DeviceGraphTest, APlaybackGraphThatCannotBeBuiltFailsTheBuild) {
    MissingFilter splitter(kClsidDvbSplitter);
    ASSERT_TRUE(splitter.Registered());
    struct Case {
        const char* name;
        int playSourceType;
        int kind;
    };
    for (const Case& c : {Case{"file playback", kPlaySourceFilePlayback, 0},
                          Case{"capture device", kPlaySourceDigital, 0x1000}}) {
        CDeviceGraph graph;
        DeviceDescriptor descriptor = Descriptor(L"{d8257770-561a-4c8f-b055-969398d34e0b}", 0x1000, c.kind);
        graph.SetDescriptor(descriptor);
        SysFreeString(descriptor.id);
        graph.SetPlaySourceType(c.playSourceType);
        EXPECT_EQ(0, graph.BuildGraph()) << c.name;
        EXPECT_FALSE(graph.IsGraphEventThreadRunning()) << c.name;
        EXPECT_EQ(nullptr, graph.GetPlaybackGraph()) << c.name;
    }
}

FILTER_STATE StateOf(IBaseFilter* filter) {
    FILTER_STATE state = State_Running;
    filter->GetState(0, &state);
    return state;
}

// Released while both graphs run (as when a re-selected tuner model cannot
// run), the BDA graph and the playback graph are stopped before filters
// leave them: every filter of the BDA graph leaves it (a running graph
// refuses to let a connected filter go), and "DVB Source" leaves the
// playback graph stopped.
TEST_F(DeviceGraphTest, ReleasingTheBdaGraphStopsBothGraphsBeforeTheirFiltersLeave) {
    CDeviceGraph graph;
    DeviceDescriptor descriptor = Descriptor(L"{36e5e5fb-5190-4eaf-af45-5da22515ca17}", 30, 8);
    graph.SetDescriptor(descriptor);
    SysFreeString(descriptor.id);
    ASSERT_EQ(1, graph.BuildGraph());
    graph.SelectTunerModel(graph.GetCurrentModel());
    ASSERT_TRUE(graph.IsBdaGraphRunning());
    ASSERT_TRUE(SUCCEEDED(graph.GetMediaControl()->Run()));

    IGraphBuilder* bda = graph.GetBdaGraph();
    bda->AddRef();
    std::vector<FilterInGraph> filters = FiltersOf(bda);
    ASSERT_EQ(4u, filters.size());
    IBaseFilter* source = graph.GetSourceFilter();
    source->AddRef();
    filters.push_back({L"DVB Source", CLSID_DvbSource, source});
    for (const FilterInGraph& entry : filters)
        ASSERT_EQ(State_Running, StateOf(entry.filter));

    graph.ReleaseBdaGraph();
    EXPECT_TRUE(graph.IsBdaGraphReleased());
    EXPECT_FALSE(graph.IsBdaGraphRunning());
    EXPECT_EQ(nullptr, graph.GetSourceFilter());
    std::vector<FilterInGraph> left = FiltersOf(bda);
    for (const FilterInGraph& entry : left)
        ADD_FAILURE() << "left in the BDA graph: " << std::string(entry.name.begin(), entry.name.end());
    ReleaseAll(left);
    std::vector<FilterInGraph> playback = FiltersOf(graph.GetPlaybackGraph());
    EXPECT_FALSE(Holds(playback, CLSID_DvbSource));
    ReleaseAll(playback);
    for (const FilterInGraph& entry : filters) {
        const std::string name(entry.name.begin(), entry.name.end());
        EXPECT_EQ(State_Stopped, StateOf(entry.filter)) << name;
        EXPECT_FALSE(AnyPinConnected(entry.filter)) << name;
    }
    ReleaseAll(filters);
    EXPECT_EQ(0u, bda->Release());
    graph.StopThreadsAndTeardown();
}

// Two receivers of one kind: the LNB power the first graph sent does not
// keep the second graph from switching its own receiver on.
TEST_F(DeviceGraphTest, EachGraphSwitchesItsOwnLnbPower) {
    DeviceDescriptor descriptor = Descriptor(L"{91b0cc87-9905-4d65-a0d1-5861c6f22cdf}", 28, 1);
    CDeviceGraph first;
    CDeviceGraph second;
    first.SetDescriptor(descriptor);
    second.SetDescriptor(descriptor);
    SysFreeString(descriptor.id);
    ASSERT_EQ(1, first.BuildGraph());
    ASSERT_EQ(1, second.BuildGraph());
    for (CDeviceGraph* graph : {&first, &second}) {
        QVBDA_LNB_DATA lnb = {};
        ASSERT_EQ(1, graph->QueryLnbData(&lnb, sizeof(lnb)));
        EXPECT_EQ(1, lnb.lnbPower);
    }
    first.StopThreadsAndTeardown();
    second.StopThreadsAndTeardown();
}

// Built on a window thread, the graph keeps that thread's apartment; built
// on a thread without COM it enters COM there and leaves it at teardown.
TEST(DeviceGraphComTest, TeardownLeavesTheThreadsApartmentAsItFoundIt) {
    RunOnThread([] {
        ASSERT_EQ(S_OK, CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
        {
            CDeviceGraph graph;
            graph.SetPlaySourceType(kPlaySourceFilePlayback);
            EXPECT_EQ(1, graph.BuildGraph());
            graph.StopThreadsAndTeardown();
        }
        APTTYPE type;
        APTTYPEQUALIFIER qualifier;
        ASSERT_EQ(S_OK, CoGetApartmentType(&type, &qualifier));
        EXPECT_TRUE(type == APTTYPE_STA || type == APTTYPE_MAINSTA);
        CoUninitialize();
    });
    RunOnThread([] {
        {
            CDeviceGraph graph;
            graph.SetPlaySourceType(kPlaySourceFilePlayback);
            EXPECT_EQ(1, graph.BuildGraph());
            graph.StopThreadsAndTeardown();
        }
        // No COM left on the thread: a fresh initialisation answers S_OK.
        EXPECT_EQ(S_OK, CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
        CoUninitialize();
    });
}

}  // namespace
