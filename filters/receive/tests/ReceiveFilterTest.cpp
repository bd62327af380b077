// The receive filter through its COM server and interfaces, in the
// platform's filter graph with a pulling consumer downstream.
#include <windows.h>
#include <dshow.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "filters/receive/tests/LiveFeed.h"
#include "filters/receive/tests/PesTestData.h"
#include "filters/receive/tests/PullingSink.h"
#include "lumarq/ComRef.h"
#include "lumarq/ReceiveInterfaces.h"
#include "lumarq/SplitterInterfaces.h"
#include "sim/broadcast/BroadcastParser.h"
#include "sim/broadcast/TransportStreamGenerator.h"
#include "testsupport/Com.h"
#include "testsupport/WaitFor.h"

using namespace rcvtest;

namespace {

using lumarq::test::ComInit;
using lumarq::test::RefCount;

// Equal in value to kHeldBack (both 65536), though one is a read size and the other an amount cut
// from the end of a recording. Expected byte counts below rest on this equality, so changing one
// means reworking them.
constexpr LONG kSample = 64 * 1024;  // what the pulling consumer asks for
constexpr LONGLONG kHeldBack = 0x10000;

using GetClassObjectFn = HRESULT(WINAPI*)(REFCLSID, REFIID, void**);
using NoArgumentFn = HRESULT(WINAPI*)();

// A GUID in text takes 38 characters with its braces, plus the terminating null, so 40 is enough
// and the call cannot fail for lack of room.
std::wstring GuidText(REFGUID guid) {
    WCHAR text[40];
    StringFromGUID2(guid, text, 40);
    return text;
}

// A stand-in for the outside splitter, known by its name in the graph: an
// input that pulls, optionally a "Video" output, and the control interface
// whose first method the receive filter calls.
class FakeSplitter : public CBaseFilter, public ITsSplitterControl {
public:
    // The base class gets the address of m_lock before that member is constructed, which is fine
    // as long as it only keeps the pointer. CLSID_NULL will do because the tests identify this
    // filter by its name in the graph.
    explicit FakeSplitter(bool videoPin)
        : CBaseFilter(TEXT("Fake splitter"), nullptr, &m_lock, CLSID_NULL),
          input(this, &m_lock, L"Input"),
          video(this, &m_lock, L"Video"),
          m_videoPin(videoPin) {}
    // Both bases derive from IUnknown. This macro gives them one shared set of reference counting
    // methods, so a reference taken through either interface keeps the whole object alive.
    DECLARE_IUNKNOWN
    STDMETHODIMP NonDelegatingQueryInterface(REFIID riid, void** ppv) override {
        // The base class does not know this interface, so it is answered here first. GetInterface
        // takes the reference that the caller must release.
        if (riid == IID_ITsSplitterControl)
            return GetInterface(static_cast<ITsSplitterControl*>(this), ppv);
        return CBaseFilter::NonDelegatingQueryInterface(riid, ppv);
    }
    // The video pin object is constructed in either case. Without the flag it is left out of the
    // count and of GetPin, so nobody who enumerates the filter sees it.
    int GetPinCount() override { return m_videoPin ? 2 : 1; }
    // Returns a plain pointer without a reference, as the base class expects, and null for an
    // index outside the count.
    CBasePin* GetPin(int n) override {
        if (n == 0)
            return &input;
        return n == 1 && m_videoPin ? &video : nullptr;
    }
    // Keeps each value in order of arrival, so a test can check both what came and that nothing
    // else came.
    STDMETHODIMP_(int) SetOption(int value) override {
        options.push_back(value);
        return 0;
    }
    // The remaining interface methods return 0 and record nothing; the tests draw no conclusion
    // from them.
    STDMETHODIMP_(int) Unused2() override { return 0; }
    STDMETHODIMP_(int) GetAudioType(int*) override { return 0; }
    STDMETHODIMP_(int) GetAspectRatio(int*) override { return 0; }
    STDMETHODIMP_(int) GetProgressiveFlag(int*) override { return 0; }
    STDMETHODIMP_(int) SetStartValue(int) override { return 0; }

    // An output that can be seen but never connected. Its presence under the name "Video" is all
    // that the end margin test needs.
    class VideoPin : public CBasePin {
    public:
        VideoPin(CBaseFilter* filter, CCritSec* lock, LPCWSTR name)
            : CBasePin(TEXT("Video"), filter, lock, nullptr, name, PINDIR_OUTPUT) {}
        // Only S_OK counts as acceptance, so S_FALSE refuses every type.
        HRESULT CheckMediaType(const CMediaType*) override { return S_FALSE; }
        // End-of-stream and flush calls travel downstream into input pins. One that arrives at an
        // output pin is a mistake, hence the error from all three.
        STDMETHODIMP EndOfStream() override { return E_UNEXPECTED; }
        STDMETHODIMP BeginFlush() override { return E_UNEXPECTED; }
        STDMETHODIMP EndFlush() override { return E_UNEXPECTED; }
    };

private:
    // Declared before the pins because members are built in order of declaration: the lock exists
    // before the pins that point to it and is destroyed after them.
    CCritSec m_lock;

public:
    PullingInputPin input;
    VideoPin video;
    std::vector<int> options;

private:
    bool m_videoPin;
};

// Loads the server DLL directly and calls its exports, so the filter needs no registration. The
// helpers that return a value use EXPECT, because ASSERT works only in functions returning void;
// after a failure they hand back an empty reference.
class ReceiveFilterTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_module = LoadLibraryW(L"qvRcv.dll");
        ASSERT_NE(nullptr, m_module);
        // The step through void* avoids the compiler's warning about casting between unlike
        // function pointer types.
        m_getClassObject = reinterpret_cast<GetClassObjectFn>(
            reinterpret_cast<void*>(GetProcAddress(m_module, "DllGetClassObject")));
        m_canUnloadNow =
            reinterpret_cast<NoArgumentFn>(reinterpret_cast<void*>(GetProcAddress(m_module, "DllCanUnloadNow")));
        // A fatal failure here makes the framework skip the test body, so no test calls through a
        // null pointer. TearDown still runs.
        ASSERT_TRUE(m_getClassObject && m_canUnloadNow);
    }
    // The test body's local references are gone by now, so no filter object outlives the DLL's
    // code. Deletion results are ignored, since some registered paths may never have become files.
    void TearDown() override {
        for (const std::string& path : m_paths)
            DeleteFileA(path.c_str());
        // Null when loading failed in SetUp.
        if (m_module)
            FreeLibrary(m_module);
    }

    // The factory is released on return, so the caller's reference is the only one the test holds
    // on the new filter.
    ComRef<IBaseFilter> CreateFilter() {
        ComRef<IClassFactory> factory;
        EXPECT_EQ(S_OK, m_getClassObject(CLSID_ReceiveFilter, IID_IClassFactory, factory.putVoid()));
        ComRef<IBaseFilter> filter;
        if (factory.get()) {
            EXPECT_EQ(S_OK, factory->CreateInstance(nullptr, IID_IBaseFilter, filter.putVoid()));
        }
        return filter;
    }
    // When used in a chain such as Query<...>(...)->Stop(), the temporary reference lasts until
    // the end of the full statement, so the interface stays valid during the call.
    template <typename T>
    static ComRef<T> Query(IUnknown* object, REFIID iid) {
        ComRef<T> result;
        EXPECT_EQ(S_OK, object->QueryInterface(iid, result.putVoid()));
        return result;
    }
    static ComRef<IPin> OutputOf(IBaseFilter* filter) {
        ComRef<IPin> pin;
        EXPECT_EQ(S_OK, filter->FindPin(L"Output", pin.put()));
        return pin;
    }
    static ComRef<IGraphBuilder> NewGraph() {
        ComRef<IGraphBuilder> graph;
        EXPECT_EQ(S_OK, CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder,
                                         graph.putVoid()));
        return graph;
    }
    static void Stop(IGraphBuilder* graph) { Query<IMediaControl>(graph, IID_IMediaControl)->Stop(); }
    // A timeout of 0 takes the state as it is now, without waiting for a change in progress. A
    // failed call reads as stopped or as whatever the filter stored.
    static FILTER_STATE StateOf(IBaseFilter* filter) {
        FILTER_STATE state = State_Stopped;
        filter->GetState(0, &state);
        return state;
    }

    // The name is registered before the file exists, so it is cleaned up even if the test fails
    // halfway. Tests that expect no file use TempPath directly.
    std::string Path(const std::string& name) {
        m_paths.push_back(TempPath(name));
        return m_paths.back();
    }
    // Some seconds of a multiplex of the simulated broadcast, as a recorder
    // of transport streams keeps it.
    std::string TransportStreamFixture(double seconds) {
        // The name is fixed, so a second call in the same test overwrites the first recording.
        const std::string path = Path("recorded.ts");
        const sim::ParseResult parsed = sim::LoadBroadcastFile(SIM_DEFAULT_BROADCAST_PATH);
        EXPECT_TRUE(parsed.Ok());
        const sim::Mux& mux = parsed.broadcast.muxes.at(0);
        sim::TransportStreamGenerator generator(parsed.broadcast, mux, sim::GeneratorOptions::StartingNow());
        // Bits per second become bytes, then whole packets, with the fraction dropped. With
        // 188-byte packets and 15,040,000 bits per second, one second gives 15,040,000 / 1504 =
        // 10,000 packets.
        const size_t packets = static_cast<size_t>(seconds * generator.BitRate() / (8 * sim::kTsPacketSize));
        Bytes ts(packets * sim::kTsPacketSize);
        generator.NextPackets(ts.data(), packets);
        EXPECT_TRUE(WriteFileBytes(path, ts));
        return path;
    }
    // What a consumer that asks for kSample bytes at a time gets of a
    // recording of this length, from a position: the reads that stay short
    // of the end.
    static LONGLONG Playable(LONGLONG length, LONGLONG from) {
        // The comparison is strict: a read that would end exactly at the length does not count.
        // With a length of 200000 from 0 the reads end at 65536, 131072 and 196608, giving 196608.
        // With a length of 131072 only the first counts, giving 65536.
        LONGLONG end = from;
        while (end + kSample < length)
            end += kSample;
        return end - from;
    }

    // Declared first, so COM is initialized before the other members exist and is shut down after
    // them, later than TearDown's unloading of the DLL.
    ComInit m_com;
    HMODULE m_module = nullptr;
    GetClassObjectFn m_getClassObject = nullptr;
    NoArgumentFn m_canUnloadNow = nullptr;
    std::vector<std::string> m_paths;
};

// A filter in a graph with a pulling consumer, and the recording it plays.
struct PlaybackGraph {
    ComRef<IGraphBuilder> graph;
    ComRef<IBaseFilter> filter;
    ComRef<IReceivePlayback> playback;
    // A plain pointer that owns one reference, taken in BuildPlaybackGraph and given back in the
    // destructor.
    PullingSink* sink = nullptr;

    // The graph is stopped before its filters are removed, so no pull is under way while the pins
    // are taken apart. The null checks cover a struct that was never filled in. The smart
    // references go after this body has run.
    ~PlaybackGraph() {
        if (graph.get()) {
            ComRef<IMediaControl> control;
            graph->QueryInterface(IID_IMediaControl, control.putVoid());
            control->Stop();
            graph->RemoveFilter(sink);
            graph->RemoveFilter(filter.get());
        }
        if (sink)
            sink->Release();
    }
    SinkPuller& Puller() { return sink->input.puller; }
};

TEST_F(ReceiveFilterTest, ServerMakesTheFilterAndItsPage) {
    // A plain pointer rather than a ComRef, because the starting value 1 is no object and must
    // never be released.
    void* none = reinterpret_cast<void*>(1);
    EXPECT_EQ(CLASS_E_CLASSNOTAVAILABLE, m_getClassObject(CLSID_NULL, IID_IClassFactory, &none));
    ComRef<IClassFactory> pageFactory;
    ASSERT_EQ(S_OK, m_getClassObject(CLSID_ReceivePage, IID_IClassFactory, pageFactory.putVoid()));
    ComRef<IPropertyPage> page;
    EXPECT_EQ(S_OK, pageFactory->CreateInstance(nullptr, IID_IPropertyPage, page.putVoid()));
    // The page and its factory go before the filter is made. Otherwise they could be what keeps
    // the DLL loaded, and the S_FALSE below would say nothing about the filter.
    page.Reset();
    pageFactory.Reset();

    ComRef<IBaseFilter> filter = CreateFilter();
    ASSERT_NE(nullptr, filter.get());
    EXPECT_EQ(S_FALSE, m_canUnloadNow());
    EXPECT_EQ(1u, RefCount(filter.get()));
    CLSID clsid;
    ASSERT_EQ(S_OK, filter->GetClassID(&clsid));
    EXPECT_EQ(CLSID_ReceiveFilter, clsid);

    // Each interface must share the filter's one reference count: 2 while `object` lives, back to
    // 1 when the loop body ends.
    for (const IID* iid : {&IID_IBaseFilter, &IID_IMediaFilter, &IID_IPersist, &IID_ISpecifyPropertyPages,
                           &IID_IReceiveGraph, &IID_IReceivePlayback, &IID_IReceiveRecord}) {
        ComRef<IUnknown> object;
        EXPECT_EQ(S_OK, filter->QueryInterface(*iid, object.putVoid())) << GuidText(*iid).c_str();
        EXPECT_EQ(2u, RefCount(filter.get()));
    }
    // Some of these belong to other objects: the async reader is found on the output pin, the
    // property page in its own class. The count of 1 afterwards shows that refused queries leave
    // no reference behind.
    for (const IID* iid : {&IID_IAsyncReader, &IID_IFileSourceFilter, &IID_IMediaSeeking, &IID_IPropertyPage,
                           &IID_ITsSplitterControl}) {
        ComRef<IUnknown> object;
        EXPECT_EQ(E_NOINTERFACE, filter->QueryInterface(*iid, object.putVoid())) << GuidText(*iid).c_str();
    }
    EXPECT_EQ(1u, RefCount(filter.get()));

    CAUUID pages = {};
    ASSERT_EQ(S_OK, Query<ISpecifyPropertyPages>(filter.get(), IID_ISpecifyPropertyPages)->GetPages(&pages));
    ASSERT_EQ(1u, pages.cElems);
    EXPECT_EQ(CLSID_ReceivePage, pages.pElems[0]);
    // The callee allocates the array of page ids and the caller frees it.
    CoTaskMemFree(pages.pElems);

    // This drops the last object of the server, so the DLL must now agree to be unloaded.
    filter.Reset();
    EXPECT_EQ(S_OK, m_canUnloadNow());
}

TEST_F(ReceiveFilterTest, OneOutputPinOffersTheTypeOfTheStreamType) {
    ComRef<IBaseFilter> filter = CreateFilter();
    ComRef<IEnumPins> pins;
    ASSERT_EQ(S_OK, filter->EnumPins(pins.put()));
    ComRef<IPin> pin;
    ASSERT_EQ(S_OK, pins->Next(1, pin.put(), nullptr));
    // A separate reference, because `pin` is still needed for the checks that follow.
    ComRef<IPin> more;
    EXPECT_EQ(S_FALSE, pins->Next(1, more.put(), nullptr));
    PIN_INFO info = {};
    ASSERT_EQ(S_OK, pin->QueryPinInfo(&info));
    EXPECT_STREQ(L"Output", info.achName);
    EXPECT_EQ(PINDIR_OUTPUT, info.dir);
    EXPECT_EQ(filter.get(), info.pFilter);
    // QueryPinInfo takes a reference on the filter for the caller. Without this release the filter
    // would outlive the test.
    info.pFilter->Release();
    ComRef<IAsyncReader> reader;
    EXPECT_EQ(S_OK, pin->QueryInterface(IID_IAsyncReader, reader.putVoid()));
    LONGLONG total = 0, available = 0;
    EXPECT_EQ(S_OK, reader->Length(&total, &available));
    // With no file loaded the pin reports 214 * 2^32 = 919,123,001,344 bytes, all of them
    // available. The low 32 bits are zero, so a length cut to 32 bits would show up as 0.
    EXPECT_EQ(214LL << 32, total);
    EXPECT_EQ(214LL << 32, available);

    // Makes a new enumerator on each call, so the list reflects the stream type set at that
    // moment. Each returned type is allocated for the caller and freed in the loop.
    auto offered = [&pin]() {
        std::vector<GUID> subtypes;
        ComRef<IEnumMediaTypes> types;
        EXPECT_EQ(S_OK, pin->EnumMediaTypes(types.put()));
        AM_MEDIA_TYPE* type = nullptr;
        while (types->Next(1, &type, nullptr) == S_OK) {
            EXPECT_EQ(MEDIATYPE_Stream, type->majortype);
            subtypes.push_back(type->subtype);
            DeleteMediaType(type);
        }
        return subtypes;
    };
    // Only major type and subtype are filled in; the zeroed structure has no format block, so
    // nothing needs freeing.
    auto accepts = [&pin](const GUID& subtype) {
        AM_MEDIA_TYPE type = {};
        type.majortype = MEDIATYPE_Stream;
        type.subtype = subtype;
        return pin->QueryAccept(&type);
    };
    ComRef<IReceiveGraph> control = Query<IReceiveGraph>(filter.get(), IID_IReceiveGraph);
    // Before any SetStreamType call the filter already offers the program stream type.
    EXPECT_EQ(std::vector<GUID>{MEDIASUBTYPE_MPEG2_PROGRAM}, offered());
    EXPECT_EQ(S_OK, accepts(MEDIASUBTYPE_MPEG2_PROGRAM));
    EXPECT_EQ(S_FALSE, accepts(MEDIASUBTYPE_MPEG2_TRANSPORT));
    ASSERT_EQ(S_OK, control->SetStreamType(0));
    EXPECT_EQ(std::vector<GUID>{MEDIASUBTYPE_MPEG2_AUDIO}, offered());
    EXPECT_EQ(S_OK, accepts(MEDIASUBTYPE_MPEG2_AUDIO));
    EXPECT_EQ(S_FALSE, accepts(MEDIASUBTYPE_MPEG2_PROGRAM));
    // For a number with no media type the offer is empty and the type accepted at the start is
    // refused. SeekReportsAFailedRender uses 9 to the same effect.
    ASSERT_EQ(S_OK, control->SetStreamType(7));
    EXPECT_TRUE(offered().empty());
    EXPECT_EQ(S_FALSE, accepts(MEDIASUBTYPE_MPEG2_PROGRAM));
}

TEST_F(ReceiveFilterTest, LoadsOnlyRecordingsLongerThanTheHeldBackEnd) {
    ComRef<IBaseFilter> filter = CreateFilter();
    ComRef<IReceivePlayback> playback = Query<IReceivePlayback>(filter.get(), IID_IReceivePlayback);
    // Starts at -1 so that the 0 checked below proves the failing call wrote to it.
    LONGLONG length = -1;
    EXPECT_EQ(E_FAIL, playback->GetLength(&length));
    EXPECT_EQ(0, length);
    EXPECT_EQ(E_FAIL, playback->SetPosition(0)) << "nothing loaded";
    EXPECT_EQ(E_FAIL, playback->LoadFile(TempPath("nothing_here.ts").c_str()));
    const std::string small = Path("small.ts");
    // Exactly the held-back amount: 65536 - 65536 leaves nothing to play, so the file is refused
    // although it exists and can be read.
    ASSERT_TRUE(WriteFileBytes(small, Bytes(0x10000, 0x47)));
    EXPECT_EQ(E_FAIL, playback->LoadFile(small.c_str()));
    EXPECT_EQ(E_FAIL, playback->GetLength(&length));

    const std::string path = TransportStreamFixture(1.0);
    const LONGLONG size = static_cast<LONGLONG>(ReadFileBytes(path).size());
    ASSERT_EQ(S_OK, playback->LoadFile(path.c_str()));
    int state = -1;
    EXPECT_EQ(S_OK, playback->GetState(&state));
    EXPECT_EQ(0, state);
    EXPECT_EQ(S_OK, playback->GetLength(&length));
    EXPECT_EQ(size - kHeldBack, length);
    // Even the same file is refused while one is loaded; CloseFile has to come first.
    EXPECT_EQ(E_FAIL, playback->LoadFile(path.c_str())) << "one file at a time";
    // A negative position is a bad argument even with a file loaded, unlike the E_FAIL given when
    // nothing is loaded.
    EXPECT_EQ(E_INVALIDARG, playback->SetPosition(-1));

    // Closing returns the filter to its unloaded answers: no length, position 0 and no end mark.
    EXPECT_EQ(S_OK, playback->CloseFile());
    EXPECT_EQ(E_FAIL, playback->GetLength(&length));
    LONGLONG position = -1;
    EXPECT_EQ(S_OK, playback->GetPosition(&position));
    EXPECT_EQ(0, position);
    EXPECT_EQ(S_OK, playback->GetState(&state));
    EXPECT_EQ(0, state);
}

// A graph of the receive filter and a pulling consumer, connected the way
// the filter connects itself again after a seek: by rendering "Output".
void BuildPlaybackGraph(IBaseFilter* filter, PlaybackGraph& g) {
    EXPECT_EQ(S_OK, CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder,
                                     g.graph.putVoid()));
    // Writing through put() stores the pointer without counting it, while the ComRef will release
    // it later. This AddRef balances that release.
    filter->AddRef();
    *g.filter.put() = filter;
    filter->QueryInterface(IID_IReceivePlayback, g.playback.putVoid());
    g.sink = new PullingSink;
    // The struct's own reference, which keeps the sink usable for the tests even when the graph
    // lets go of it.
    g.sink->AddRef();
    EXPECT_EQ(S_OK, g.graph->AddFilter(filter, L"DVB Receive Filter"));
    // The sink has to be in the graph before rendering, since Render tries the free inputs of
    // filters already there.
    EXPECT_EQ(S_OK, g.graph->AddFilter(g.sink, L"Pulling Sink"));
}

HRESULT RenderOutput(PlaybackGraph& g) {
    ComRef<IPin> output;
    g.filter->FindPin(L"Output", output.put());
    return g.graph->Render(output.get());
}

// Run may return S_FALSE while the graph is still on its way to running, so callers test for
// success rather than for S_OK.
HRESULT RunGraph(IGraphBuilder* graph) {
    ComRef<IMediaControl> control;
    graph->QueryInterface(IID_IMediaControl, control.putVoid());
    return control->Run();
}

// An unconnected pin answers ConnectedTo with a failure code, so success alone tells; the peer's
// reference is released on return.
bool Connected(IBaseFilter* filter) {
    ComRef<IPin> output, peer;
    filter->FindPin(L"Output", output.put());
    return SUCCEEDED(output->ConnectedTo(peer.put()));
}

// A recorded transport stream plays to the end less the held-back part: the
// consumer gets the file in order as long as a whole read fits before the
// end, then the end is reported; seeks move the reading and a seek into the
// end margin only marks the end.
TEST_F(ReceiveFilterTest, PlaysARecordedTransportStreamToAPullingConsumer) {
    const std::string path = TransportStreamFixture(2.0);
    const Bytes content = ReadFileBytes(path);
    const LONGLONG size = static_cast<LONGLONG>(content.size());
    ComRef<IBaseFilter> filter = CreateFilter();
    PlaybackGraph g;
    BuildPlaybackGraph(filter.get(), g);
    ASSERT_EQ(S_OK, g.playback->LoadFile(path.c_str()));
    ASSERT_EQ(S_OK, RenderOutput(g));
    ASSERT_TRUE(g.sink->input.IsConnected());

    ASSERT_TRUE(SUCCEEDED(RunGraph(g.graph.get())));
    ASSERT_TRUE(g.Puller().ended.Wait(lumarq::test::kHangLimitMs));
    EXPECT_EQ(E_FAIL, g.Puller().error.load()) << "the end of a recording is a short read";
    Bytes played = g.Puller().Bytes();
    // Measured against the full file size, not GetLength. As both constants are 65536, a read goes
    // ahead while its start lies below GetLength. For 200000 bytes that length is 134464, so reads
    // start at 0, 65536 and 131072 and deliver 196608 bytes.
    ASSERT_EQ(static_cast<size_t>(Playable(size, 0)), played.size());
    EXPECT_TRUE(std::equal(played.begin(), played.end(), content.begin()));
    LONGLONG position = 0;
    EXPECT_EQ(S_OK, g.playback->GetPosition(&position));
    EXPECT_EQ(static_cast<LONGLONG>(played.size()), position);
    int atEnd = 0;
    EXPECT_EQ(S_OK, g.playback->GetState(&atEnd));
    EXPECT_EQ(1, atEnd);

    // A seek rebuilds the connection and plays on from the new position.
    const LONGLONG middle = size / 3;
    // Cleared before the seek, because the seek itself sets the graph running. Clearing afterwards
    // could drop bytes of the new run.
    g.Puller().Clear();
    ASSERT_EQ(S_OK, g.playback->SetPosition(middle));
    EXPECT_TRUE(g.sink->input.IsConnected());
    // No Run call was made here: SetPosition returns with the graph already running again.
    EXPECT_EQ(State_Running, StateOf(filter.get()));
    ASSERT_TRUE(g.Puller().ended.Wait(lumarq::test::kHangLimitMs));
    played = g.Puller().Bytes();
    ASSERT_EQ(static_cast<size_t>(Playable(size, middle)), played.size());
    EXPECT_TRUE(std::equal(played.begin(), played.end(), content.begin() + middle));

    // The last 64 KiB are the end margin: a seek there moves nothing.
    const LONGLONG length = size - kHeldBack;
    EXPECT_EQ(S_OK, g.playback->GetPosition(&position));
    const LONGLONG before = position;
    g.Puller().Clear();
    // One byte past the reported length is the first position that only marks the end. The length
    // itself is still a real seek, as the next call shows.
    ASSERT_EQ(S_OK, g.playback->SetPosition(length + 1));
    EXPECT_EQ(S_OK, g.playback->GetPosition(&position));
    EXPECT_EQ(before, position);
    EXPECT_EQ(S_OK, g.playback->GetState(&atEnd));
    EXPECT_EQ(1, atEnd);
    ASSERT_EQ(S_OK, g.playback->SetPosition(length));
    ASSERT_TRUE(g.Puller().ended.Wait(lumarq::test::kHangLimitMs));
    // Nothing is delivered from here: length + 65536 equals the file size, and a read must end
    // below it. The position therefore stays exactly at `length`.
    EXPECT_EQ(static_cast<size_t>(Playable(size, length)), g.Puller().Count());
    EXPECT_EQ(S_OK, g.playback->GetPosition(&position));
    EXPECT_EQ(length + Playable(size, length), position);
}

// With a splitter that shows a "Video" pin the end margin is 2 MiB.
TEST_F(ReceiveFilterTest, EndMarginGrowsWhenTheSplitterShowsVideo) {
    const std::string path = Path("margin.mpg");
    // 5 MiB less a 2 MiB margin puts the limit at 3145728, and the test seeks to 3145729. With the
    // 64 KiB margin the limit would be 5177344 and the seek would move the position, so the 0
    // below tells the two apart.
    const LONGLONG size = 5 * 0x100000;
    ASSERT_TRUE(WriteFileBytes(path, Bytes(static_cast<size_t>(size), 0x11)));
    ComRef<IBaseFilter> filter = CreateFilter();
    ComRef<IReceivePlayback> playback = Query<IReceivePlayback>(filter.get(), IID_IReceivePlayback);
    ComRef<IGraphBuilder> graph = NewGraph();
    auto* splitter = new FakeSplitter(true);
    splitter->AddRef();
    ASSERT_EQ(S_OK, graph->AddFilter(filter.get(), L"DVB Receive Filter"));
    // The splitter is neither connected nor run. Being in the graph under this name, with its
    // "Video" pin, is enough to widen the margin.
    ASSERT_EQ(S_OK, graph->AddFilter(splitter, L"DVB Splitter"));
    ASSERT_EQ(S_OK, playback->LoadFile(path.c_str()));
    ASSERT_EQ(S_OK, playback->SetPosition(size - 0x200000 + 1));
    int atEnd = 0;
    playback->GetState(&atEnd);
    EXPECT_EQ(1, atEnd);
    LONGLONG position = -1;
    playback->GetPosition(&position);
    EXPECT_EQ(0, position);
    // No PlaybackGraph does the cleanup here, so both filters are removed by hand before the
    // test's own splitter reference is given back.
    graph->RemoveFilter(splitter);
    graph->RemoveFilter(filter.get());
    splitter->Release();
}

// A seek whose output cannot be connected again says so.
TEST_F(ReceiveFilterTest, SeekReportsAFailedRender) {
    const std::string path = TransportStreamFixture(1.0);
    ComRef<IBaseFilter> filter = CreateFilter();
    PlaybackGraph g;
    BuildPlaybackGraph(filter.get(), g);
    ASSERT_EQ(S_OK, g.playback->LoadFile(path.c_str()));
    // Connected while the stream type is still valid, so there is a working connection for the
    // seek to take apart.
    ASSERT_EQ(S_OK, RenderOutput(g));
    // A stream type without a media type: nothing can take "Output".
    ASSERT_EQ(S_OK, Query<IReceiveGraph>(filter.get(), IID_IReceiveGraph)->SetStreamType(9));
    // The seek disconnects "Output" before it renders again, so a failed render leaves the pin
    // loose and the filter stopped rather than back in its old connection.
    const HRESULT hr = g.playback->SetPosition(0x1000);
    EXPECT_TRUE(FAILED(hr)) << std::hex << hr;
    EXPECT_FALSE(Connected(filter.get()));
    EXPECT_EQ(State_Stopped, StateOf(filter.get()));
}

// Ending trick play: 1 leaves the graph as it is; 0 connects "Output"
// anew and runs the graph, unless the run reached the end.
TEST_F(ReceiveFilterTest, EndingTrickPlayKeepsOrRebuildsTheGraph) {
    const std::string path = TransportStreamFixture(1.0);
    ComRef<IBaseFilter> filter = CreateFilter();
    PlaybackGraph g;
    BuildPlaybackGraph(filter.get(), g);
    ASSERT_EQ(S_OK, g.playback->LoadFile(path.c_str()));
    ASSERT_EQ(S_OK, RenderOutput(g));

    // Starting trick play does not run the graph: it is still stopped after the stop call with 1.
    ASSERT_EQ(S_OK, g.playback->StartFastForward());
    ASSERT_EQ(S_OK, g.playback->StopFastForward(1));
    EXPECT_EQ(State_Stopped, StateOf(filter.get()));
    EXPECT_TRUE(Connected(filter.get()));

    ASSERT_EQ(S_OK, g.playback->StartRewind());
    // With 0 the graph ends up running even though it was stopped before trick play began.
    ASSERT_EQ(S_OK, g.playback->StopRewind(0));
    EXPECT_EQ(State_Running, StateOf(filter.get()));
    EXPECT_TRUE(Connected(filter.get()));

    // At the end (here marked by a seek into the end margin) the graph is
    // left alone.
    Stop(g.graph.get());
    LONGLONG length = 0;
    g.playback->GetLength(&length);
    // Marks the end without touching the existing connection, so the checks below see the same
    // graph as before.
    ASSERT_EQ(S_OK, g.playback->SetPosition(length + 1));
    ASSERT_EQ(S_OK, g.playback->StartFastForward());
    ASSERT_EQ(S_OK, g.playback->StopFastForward(0));
    EXPECT_EQ(State_Stopped, StateOf(filter.get()));
    EXPECT_TRUE(Connected(filter.get()));
}

// Fast forward and reverse through the graph: the position moves to the
// file's end, and back to its start.
TEST_F(ReceiveFilterTest, TrickPlayMovesThePositionToTheFileEnds) {
    std::string kinds;
    for (int gop = 0; gop < 30; ++gop)
        kinds += "IPPPPPPPPPPP";
    const Recording recording = MakeRecording(kinds, 40000, 10000, false);
    const std::string path = Path("trick.mpg");
    ASSERT_TRUE(WriteFileBytes(path, recording.file));
    const LONGLONG size = static_cast<LONGLONG>(recording.file.size());
    ComRef<IBaseFilter> filter = CreateFilter();
    PlaybackGraph g;
    BuildPlaybackGraph(filter.get(), g);
    ASSERT_EQ(S_OK, g.playback->LoadFile(path.c_str()));
    ASSERT_EQ(S_OK, RenderOutput(g));

    // Reverse from the middle to the start.
    ASSERT_EQ(S_OK, g.playback->SetPosition(size / 2));
    // The seek has started normal play from the middle. It is stopped and its bytes are dropped so
    // that what is counted below comes from the reverse run alone.
    Stop(g.graph.get());
    g.Puller().Clear();
    ASSERT_EQ(S_OK, g.playback->StartRewind());
    ASSERT_TRUE(SUCCEEDED(RunGraph(g.graph.get())));
    ASSERT_TRUE(g.Puller().ended.Wait(lumarq::test::kHangLimitMs));
    int atEnd = 0;
    g.playback->GetState(&atEnd);
    // The end mark is also set when a reverse run arrives at the start of the file.
    EXPECT_EQ(1, atEnd);
    LONGLONG position = 0;
    g.playback->GetPosition(&position);
    // Only a range is checked, here the first 1 MiB and for the forward run the last 512 KiB, as
    // trick play need not stop on an exact byte.
    EXPECT_LT(position, 0x100000);
    EXPECT_GT(g.Puller().Count(), 0u);
    // The argument 1 leaves the connection in place for the forward run below.
    EXPECT_EQ(S_OK, g.playback->StopRewind(1));

    // Forward from there to the end.
    Stop(g.graph.get());
    g.Puller().Clear();
    ASSERT_EQ(S_OK, g.playback->StartFastForward());
    ASSERT_TRUE(SUCCEEDED(RunGraph(g.graph.get())));
    ASSERT_TRUE(g.Puller().ended.Wait(lumarq::test::kHangLimitMs));
    g.playback->GetPosition(&position);
    EXPECT_GT(position, size - 0x80000);
    EXPECT_GT(g.Puller().Count(), 0u);
    EXPECT_EQ(S_OK, g.playback->StopFastForward(1));
}

TEST_F(ReceiveFilterTest, SplitterOptionGoesToTheDvbSplitter) {
    ComRef<IBaseFilter> filter = CreateFilter();
    ComRef<IReceiveGraph> control = Query<IReceiveGraph>(filter.get(), IID_IReceiveGraph);
    EXPECT_EQ(E_FAIL, control->SetSplitterOption(3)) << "outside a graph";
    ComRef<IGraphBuilder> graph = NewGraph();
    ASSERT_EQ(S_OK, graph->AddFilter(filter.get(), L"DVB Receive Filter"));
    // Offers the same control interface under another name. The refusal shows that the splitter is
    // looked up by its name, not by what it implements.
    auto* other = new FakeSplitter(false);
    other->AddRef();
    ASSERT_EQ(S_OK, graph->AddFilter(other, L"DVB TS Splitter"));
    EXPECT_EQ(E_FAIL, control->SetSplitterOption(3)) << "not the device layer's name";
    auto* splitter = new FakeSplitter(false);
    splitter->AddRef();
    ASSERT_EQ(S_OK, graph->AddFilter(splitter, L"DVB Splitter"));
    EXPECT_EQ(S_OK, control->SetSplitterOption(5));
    // Exactly one value: neither of the failed attempts with 3 was kept and delivered later.
    EXPECT_EQ(std::vector<int>{5}, splitter->options);
    EXPECT_TRUE(other->options.empty());
    for (FakeSplitter* fake : {other, splitter}) {
        graph->RemoveFilter(fake);
        fake->Release();
    }
    graph->RemoveFilter(filter.get());
}

// The live buffer: what the host publishes is pulled; after a Stop the
// reader goes on with what the host publishes next and never serves again
// what it served before; the graph reset takes every connection apart and
// empties the buffer.
TEST_F(ReceiveFilterTest, LiveBufferFeedsTheConsumerAndStopLeavesNothingStale) {
    ComRef<IBaseFilter> filter = CreateFilter();
    ComRef<IReceiveGraph> control = Query<IReceiveGraph>(filter.get(), IID_IReceiveGraph);
    BYTE* buffer = nullptr;
    // The filter hands out its own buffer, which the test fills in place and never frees. A second
    // call gives the same address.
    ASSERT_EQ(S_OK, control->GetBuffer(&buffer));
    ASSERT_NE(nullptr, buffer);
    BYTE* again = nullptr;
    control->GetBuffer(&again);
    EXPECT_EQ(buffer, again);
    // 0x200000 = 2097152 is already too large for a write index, and negative values are refused
    // too.
    EXPECT_EQ(E_INVALIDARG, control->SetWriteIndex(0x200000));
    EXPECT_EQ(E_INVALIDARG, control->SetWriteIndex(-5));

    // The host's side: two samples' worth of bytes after those before.
    LONG written = 0;
    // The bytes are written before the index moves, because the filter may read up to the index as
    // soon as it is set. Each call adds 131072 bytes, so two calls reach 262144, far below the
    // refused 2097152, and no wrap has to be handled. The seed makes the two batches differ at
    // every place.
    auto publish = [&](BYTE seed) {
        for (LONG i = 0; i < 2 * kSample; ++i)
            buffer[written + i] = static_cast<BYTE>(i * 13 + seed);
        const Bytes bytes(buffer + written, buffer + written + 2 * kSample);
        written += 2 * kSample;
        EXPECT_EQ(S_OK, control->SetWriteIndex(written));
        return bytes;
    };
    // Polls the byte count, since a live stream reports no end to wait for.
    auto pulled = [](PlaybackGraph& graph, size_t count) {
        return lumarq::test::WaitFor([&] { return graph.Puller().Count() >= count; });
    };

    PlaybackGraph g;
    BuildPlaybackGraph(filter.get(), g);
    ASSERT_EQ(S_OK, RenderOutput(g));
    const Bytes first = publish(1);
    ASSERT_TRUE(SUCCEEDED(RunGraph(g.graph.get())));
    ASSERT_TRUE(pulled(g, first.size()));
    EXPECT_EQ(first, g.Puller().Bytes());

    Stop(g.graph.get());
    // Cleared while the graph is stopped, so no read can slip old bytes in afterwards.
    g.Puller().Clear();
    ASSERT_TRUE(SUCCEEDED(RunGraph(g.graph.get())));
    // Published only after the graph runs again. A reader that went back to the start of the
    // buffer would deliver the first batch here and fail the comparison.
    const Bytes second = publish(2);
    ASSERT_TRUE(pulled(g, second.size()));
    EXPECT_EQ(second, g.Puller().Bytes()) << "only what was published after the stop";

    // The connection has to be gone on both sides, so the filter's pin and the sink's pin are each
    // checked.
    ASSERT_EQ(S_OK, control->ResetGraph());
    EXPECT_EQ(State_Stopped, StateOf(filter.get()));
    EXPECT_FALSE(Connected(filter.get()));
    EXPECT_FALSE(g.sink->input.IsConnected());
}

// The last reference goes while a live read waits for bytes that do not
// come: the read ends before the stream it reads is taken down (else it
// copies from the freed live buffer).
TEST_F(ReceiveFilterTest, LastReleaseDuringAReadEndsTheReadFirst) {
    ComRef<IBaseFilter> filter = CreateFilter();
    ComRef<IReceiveGraph> control = Query<IReceiveGraph>(filter.get(), IID_IReceiveGraph);
    BYTE* buffer = nullptr;
    ASSERT_EQ(S_OK, control->GetBuffer(&buffer));
    // 300 bytes serve the first read of 100 in full and leave 200 for the second, which wants
    // 65536.
    std::fill(buffer, buffer + 300, BYTE{0x47});
    ASSERT_EQ(S_OK, control->SetWriteIndex(300));
    ComRef<IAsyncReader> reader = Query<IAsyncReader>(OutputOf(filter.get()).get(), IID_IAsyncReader);
    ALLOCATOR_PROPERTIES wanted = {2, kSample, 1, 0};
    ComRef<IMemAllocator> allocator;
    ASSERT_EQ(S_OK, reader->RequestAllocator(nullptr, &wanted, allocator.put()));
    ASSERT_EQ(S_OK, allocator->Commit());
    IMediaSample* samples[2] = {};
    for (IMediaSample*& sample : samples) {
        ASSERT_EQ(S_OK, allocator->GetBuffer(&sample, nullptr, nullptr, 0));
        BYTE* data = nullptr;
        sample->GetPointer(&data);
        // Marks the sample as untouched, so bytes that were read (0x47) can be told from bytes
        // never written.
        std::fill(data, data + kSample, BYTE{0xEE});
    }
    // Async readers take byte positions as sample times multiplied by UNITS: the first sample
    // covers bytes 0 to 100, the second 100 to 65636.
    REFERENCE_TIME times[] = {0, 100 * UNITS, (100 + kSample) * UNITS};
    for (int i = 0; i < 2; ++i) {
        samples[i]->SetTime(&times[i], &times[i + 1]);
        ASSERT_EQ(S_OK, reader->Request(samples[i], i));
    }
    // The first read is served; the worker goes on to the second, which
    // finds 200 of its bytes and waits for the rest.
    IMediaSample* done = nullptr;
    // Starts at a value that no request used, so the 0 below must come from the first request.
    DWORD_PTR cookie = 99;
    ASSERT_EQ(S_OK, reader->WaitForNext(lumarq::test::kHangLimitMs, &done, &cookie));
    EXPECT_EQ(samples[0], done);
    EXPECT_EQ(0u, cookie);
    reader.Reset();
    control.Reset();
    // The reader and control references are already gone, so this one is the last and takes the
    // filter down while the second read may be waiting.
    filter.Reset();
    // The second read ended with the bytes that were there, or, when the
    // release came before it started, was handed back unread.
    BYTE* data = nullptr;
    samples[1]->GetPointer(&data);
    // Only the 200 bytes that could be served are examined. They must be all read or all
    // untouched; a mixture or other values would fail both checks.
    const bool read = std::all_of(data, data + 200, [](BYTE b) { return b == 0x47; });
    const bool unread = std::all_of(data, data + 200, [](BYTE b) { return b == 0xEE; });
    EXPECT_TRUE(read || unread);
    // The samples belong to the allocator and outlive the filter. Each holds one reference from
    // GetBuffer, given back before the allocator is decommitted.
    for (IMediaSample* sample : samples)
        sample->Release();
    allocator->Decommit();
}

// Outside a graph and with nothing connected, each call completes at once with S_OK.
TEST_F(ReceiveFilterTest, PauseAndRunPassTheBaseResult) {
    ComRef<IBaseFilter> filter = CreateFilter();
    EXPECT_EQ(S_OK, filter->Pause());
    EXPECT_EQ(State_Paused, StateOf(filter.get()));
    EXPECT_EQ(S_OK, filter->Run(0));
    EXPECT_EQ(State_Running, StateOf(filter.get()));
    EXPECT_EQ(S_OK, filter->Stop());
}

// What the filter serves from its live buffer goes to the record file as a
// program stream: each recording of the process starts with its header
// block and ends with the last packet; one recording runs at a time.
TEST_F(ReceiveFilterTest, RecordsTheLiveStreamItServesAsAProgramStream) {
    Bytes live;
    for (uint32_t frame = 0; frame < 60; ++frame) {
        // Time stamps count in 90 kHz, so a step of 3600 is 40 ms, or 25 pictures a second. The
        // last frame has 180000 + 59 * 3600 = 392400.
        const uint32_t pts = 180000 + frame * 3600;
        Append(live, MakePes(0xC0, pts, {}, Filled(576, 0x21)));
        Bytes picture = SequencePayload(3000 + frame * 50, 0x30);
        // The frame number as the last byte lets the check at the end see that the final picture
        // arrived whole.
        picture.back() = static_cast<uint8_t>(frame);
        Append(live, MakePes(0xE0, pts + 3600, pts, picture));
    }

    ComRef<IBaseFilter> filter = CreateFilter();
    ComRef<IReceiveRecord> record = Query<IReceiveRecord>(filter.get(), IID_IReceiveRecord);
    ComRef<IReceiveGraph> control = Query<IReceiveGraph>(filter.get(), IID_IReceiveGraph);
    // The folder does not exist, so the file cannot be created. The failed start must also leave
    // the filter free to record later.
    EXPECT_EQ(E_FAIL, record->StartRecord(TempPath("no_folder\\x.mpg").c_str(), 1, 0));
    EXPECT_EQ(E_FAIL, record->StopRecord()) << "the failed start left recording off";

    PlaybackGraph g;
    BuildPlaybackGraph(filter.get(), g);
    LiveFeed feed(control.get());
    for (const std::string& path : {Path("first.mpg"), Path("second.mpg")}) {
        // Rendered anew in each round, because ResetGraph at the end of the loop takes the
        // connection apart.
        ASSERT_EQ(S_OK, RenderOutput(g));
        // Recording starts before the graph runs, so it sees the stream from its first byte.
        ASSERT_EQ(S_OK, record->StartRecord(path.c_str(), 1, 0));
        EXPECT_EQ(E_FAIL, record->StartRecord(path.c_str(), 1, 0));
        ComRef<IBaseFilter> other = CreateFilter();
        // Registered for deletion even though no recording should appear under this name.
        const std::string refused = Path("refused.mpg");
        EXPECT_EQ(E_FAIL, Query<IReceiveRecord>(other.get(), IID_IReceiveRecord)->StartRecord(refused.c_str(), 1, 0))
            << "one recording per process";

        g.Puller().Clear();
        feed.Restart();
        ASSERT_TRUE(SUCCEEDED(RunGraph(g.graph.get())));
        // The callback tells the feed how many bytes the consumer has received so far.
        ASSERT_TRUE(feed.Write(live, [&g]() { return g.Puller().Count(); }));
        // The last read waits in vain for a whole sample and hands over what
        // is left.
        ASSERT_TRUE(lumarq::test::WaitFor([&] { return g.Puller().Count() >= live.size(); }));
        // Running short of live bytes does not end the pull, unlike the short read at the end of a
        // recording.
        EXPECT_FALSE(g.Puller().ended.Check()) << "the consumer reads on";
        // Recording is stopped before the file is read, as the closing packet is expected to be in
        // it.
        ASSERT_EQ(S_OK, record->StopRecord());
        ASSERT_EQ(S_OK, control->ResetGraph());

        const Bytes recorded = ReadFileBytes(path);
        std::vector<PsItem> items;
        std::string error;
        ASSERT_TRUE(WalkProgramStream(recorded, items, error)) << error;
        const Bytes block = {0x00, 0x00, 0x01, 0xBA, 0x44, 0x00, 0x04, 0x00, 0x04, 0x01, 0x01, 0x89, 0xC3, 0xF8,
                             0x00, 0x00, 0x01, 0xBB, 0x00, 0x12, 0x80, 0xC4, 0xE1, 0x05, 0xE1, 0xFF, 0xB9, 0xE0,
                             0xE8, 0xB8, 0xC0, 0x20, 0xBD, 0xE0, 0x3A, 0xBF, 0xE0, 0x02, 0x00, 0x00, 0x01, 0xBF,
                             0x03, 0xD4, 0x00};
        // Makes sure the file is long enough for the comparison that follows, which would
        // otherwise read past its end.
        ASSERT_GE(recorded.size(), 2048u);
        EXPECT_TRUE(std::equal(block.begin(), block.end(), recorded.begin())) << path;
        // Using at() turns a recording with too few items into a reported exception instead of an
        // invalid access.
        EXPECT_EQ(0xBF, items.at(3).code);
        EXPECT_EQ(2048u, items.at(4).offset) << "the navigation pack fills the first sector";

        // Every frame's picture, the last one too, and every audio frame
        // after the first picture.
        Bytes video;
        size_t audio = 0;
        for (const PsItem& item : items) {
            // Payloads are joined first, because a picture may be split over several packets and a
            // start code may cross their border.
            if (item.code == 0xE0)
                Append(video, item.payload);
            audio += item.code == 0xC0;
        }
        // The first of the 60 audio frames comes before any picture and is left out: 60 - 1 = 59.
        EXPECT_EQ(59u, audio);
        size_t frames = 0;
        // Counts the start code 00 00 01 B3, which opens each generated picture. Writing the limit
        // as i + 3 < size keeps the unsigned arithmetic from wrapping when there is no video.
        for (size_t i = 0; i + 3 < video.size(); ++i)
            frames += video[i] == 0 && video[i + 1] == 0 && video[i + 2] == 1 && video[i + 3] == 0xB3;
        EXPECT_EQ(60u, frames);
        // The number of the last frame, stored as its final byte, so the end of the stream was not
        // cut off when recording stopped.
        EXPECT_EQ(59, video.back());
        // A program stream closes with the end code 0xB9.
        EXPECT_EQ(0xB9, items.back().code);
    }
}

}  // namespace
