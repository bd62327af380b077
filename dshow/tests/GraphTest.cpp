// The base classes inside the platform's filter graph and against its own
// filters: push delivery to a renderer with the renderer's allocator, and
// pulling from its file source through CPullPin.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "dshow/GraphTeardown.h"
#include "dshow/MissingGuids.h"
#include "dshow/tests/TestFilters.h"
#include "testsupport/Com.h"
#include "testsupport/TempFolder.h"
#include "testsupport/WaitFor.h"

using namespace dshow_test;

namespace {

using lumarq::test::ComInit;

// Returns the first pin of the wanted direction with the reference that Next gave it, which the
// caller must release, or null when there is none. Pins of the other direction are released on the
// way.
IPin* FirstPin(IBaseFilter* filter, PIN_DIRECTION wanted) {
    IEnumPins* pins = nullptr;
    filter->EnumPins(&pins);
    IPin* pin = nullptr;
    while (pins->Next(1, &pin, nullptr) == S_OK) {
        PIN_DIRECTION direction;
        pin->QueryDirection(&direction);
        if (direction == wanted)
            break;
        pin->Release();
        // Cleared so that running out of pins returns null and not the pointer just released.
        pin = nullptr;
    }
    pins->Release();
    return pin;
}

struct GraphFixture : ::testing::Test {
    // Declared first so that it outlives control and graph, which are destroyed before it.
    ComInit com;
    ComRef<IGraphBuilder> graph;
    ComRef<IMediaControl> control;

    void SetUp() override {
        ASSERT_EQ(S_OK, CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder,
                                         graph.putVoid()));
        ASSERT_EQ(S_OK, graph->QueryInterface(IID_IMediaControl, control.putVoid()));
    }
    // Runs after the test body's own references are gone, when the graph may be the last holder of
    // the filters. SetUp can fail before control is filled, hence the check.
    void TearDown() override {
        if (control.get())
            control->Stop();
    }
    // Waits up to 1000 ms for a state change still in progress. The start value of -1 is no filter
    // state, so a call that writes nothing matches none of the expected ones.
    FILTER_STATE GraphState() {
        OAFilterState state = -1;
        control->GetState(1000, &state);
        return static_cast<FILTER_STATE>(state);
    }
};

TEST_F(GraphFixture, SourceAndSinkConnectRunAndLeaveTheGraph) {
    auto* sourceObject = new CountingSource;
    auto* sinkObject = new CountingSink;
    ComRef<IBaseFilter> source(sourceObject);
    ComRef<IBaseFilter> sink(sinkObject);
    sourceObject->stream->limit = 50;

    ASSERT_EQ(S_OK, graph->AddFilter(source.get(), L"Source"));
    ASSERT_EQ(S_OK, graph->AddFilter(sink.get(), L"Sink"));
    // The graph holds the filters; the filters do not hold the graph.
    EXPECT_EQ(2u, RefCount(source.get()));
    FILTER_INFO info = {};
    ASSERT_EQ(S_OK, sink->QueryFilterInfo(&info));
    EXPECT_STREQ(L"Sink", info.achName);
    EXPECT_EQ(static_cast<IFilterGraph*>(graph.get()), info.pGraph);
    // QueryFilterInfo hands out a counted graph pointer; without this release the graph would
    // outlive the test.
    info.pGraph->Release();

    ASSERT_EQ(S_OK, graph->Connect(sourceObject->stream, &sinkObject->input));
    // Run may report success while the change is still under way, so any success code passes here
    // and GraphState does the waiting.
    ASSERT_TRUE(SUCCEEDED(control->Run()));
    EXPECT_EQ(State_Running, GraphState());
    ASSERT_TRUE(sinkObject->input.ended.Wait(lumarq::test::kHangLimitMs));
    EXPECT_EQ(50, sinkObject->input.samples);
    EXPECT_EQ(0, sinkObject->input.outOfOrder);

    ASSERT_EQ(S_OK, control->Pause());
    EXPECT_EQ(State_Paused, GraphState());
    ASSERT_EQ(S_OK, control->Stop());
    EXPECT_EQ(State_Stopped, GraphState());
    FILTER_STATE state;
    sink->GetState(0, &state);
    EXPECT_EQ(State_Stopped, state);

    // Taking the sink out also breaks its connection, so the source's pin reports no peer
    // afterwards and the sink is back at the test's single reference.
    ASSERT_EQ(S_OK, graph->RemoveFilter(sink.get()));
    IPin* peer = nullptr;
    EXPECT_EQ(VFW_E_NOT_CONNECTED, sourceObject->stream->ConnectedTo(&peer));
    ASSERT_EQ(S_OK, sink->QueryFilterInfo(&info));
    EXPECT_EQ(nullptr, info.pGraph);
    EXPECT_EQ(1u, RefCount(sink.get()));
    // control is another interface of the same graph and keeps it alive, so both have to go before
    // the graph drops its hold on the source.
    control.Reset();
    graph.Reset();
    EXPECT_EQ(1u, RefCount(source.get()));
}

// ConnectedTo hands out a reference, which the ComRef drops on return, so asking does not change
// the peer's count.
bool IsConnected(IPin* pin) {
    ComRef<IPin> peer;
    return pin->ConnectedTo(peer.put()) == S_OK;
}

TEST_F(GraphFixture, DisconnectAllPinsTakesEveryConnectionApartOnlyWhenStopped) {
    auto* firstSource = new CountingSource;
    auto* secondSource = new CountingSource;
    auto* firstSink = new CountingSink;
    auto* secondSink = new CountingSink;
    ComRef<IBaseFilter> filters[] = {ComRef<IBaseFilter>(firstSource), ComRef<IBaseFilter>(secondSource),
                                     ComRef<IBaseFilter>(firstSink), ComRef<IBaseFilter>(secondSink)};
    const wchar_t* names[] = {L"Source 1", L"Source 2", L"Sink 1", L"Sink 2"};
    for (int i = 0; i < 4; ++i)
        ASSERT_EQ(S_OK, graph->AddFilter(filters[i].get(), names[i]));
    // Two separate connections, so that a teardown that stopped after the first one would be
    // noticed.
    ASSERT_EQ(S_OK, graph->Connect(firstSource->stream, &firstSink->input));
    ASSERT_EQ(S_OK, graph->Connect(secondSource->stream, &secondSink->input));
    IPin* pins[] = {firstSource->stream, secondSource->stream, &firstSink->input, &secondSink->input};

    // Paused, no pin lets go: the failure comes back and nothing changes.
    ASSERT_TRUE(SUCCEEDED(control->Pause()));
    EXPECT_EQ(VFW_E_NOT_STOPPED, DisconnectAllPins(graph.get()));
    for (IPin* pin : pins)
        EXPECT_TRUE(IsConnected(pin));

    ASSERT_EQ(S_OK, control->Stop());
    EXPECT_EQ(S_OK, DisconnectAllPins(graph.get()));
    // Checks both ends of both connections, since each pin has to be disconnected for itself.
    for (IPin* pin : pins)
        EXPECT_FALSE(IsConnected(pin));
    // A graph without connections is left as it is.
    EXPECT_EQ(S_OK, DisconnectAllPins(graph.get()));
    // A missing graph is an error here, whereas RemoveAndRelease accepts one.
    EXPECT_EQ(E_POINTER, DisconnectAllPins(nullptr));
}

TEST_F(GraphFixture, RemoveAndReleaseTakesTheFilterOutAndDropsTheReference) {
    auto* sinkObject = new CountingSink;
    ComRef<IBaseFilter> keep(sinkObject);
    // keep watches the count from outside: 1 for itself, 1 for sink and 1 for the graph make the 3
    // expected below.
    ComRef<IBaseFilter> sink(keep);
    ASSERT_EQ(S_OK, graph->AddFilter(sink.get(), L"Sink"));
    EXPECT_EQ(3u, RefCount(keep.get()));

    // Takes the filter out of the graph and also empties the caller's variable, so two of the
    // three references go in one call.
    RemoveAndRelease(graph.get(), sink);
    EXPECT_FALSE(sink);
    EXPECT_EQ(1u, RefCount(keep.get()));
    ComRef<IBaseFilter> found;
    EXPECT_EQ(VFW_E_NOT_FOUND, graph->FindFilterByName(L"Sink", found.put()));

    // Without a graph the reference still goes.
    sink = keep;
    RemoveAndRelease(nullptr, sink);
    EXPECT_FALSE(sink);
    EXPECT_EQ(1u, RefCount(keep.get()));
}

TEST_F(GraphFixture, SourceDeliversIntoThePlatformRendererWithItsAllocator) {
    ComRef<IBaseFilter> renderer;
    // Not every system has the null renderer, so its absence skips the test instead of failing it.
    if (FAILED(CoCreateInstance(CLSID_NullRenderer, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter,
                                renderer.putVoid())))
        GTEST_SKIP() << "no null renderer in this prefix";
    auto* sourceObject = new CountingSource;
    ComRef<IBaseFilter> source(sourceObject);
    sourceObject->stream->limit = 40;

    ASSERT_EQ(S_OK, graph->AddFilter(source.get(), L"Source"));
    ASSERT_EQ(S_OK, graph->AddFilter(renderer.get(), L"Renderer"));
    IPin* input = FirstPin(renderer.get(), PINDIR_INPUT);
    ASSERT_NE(nullptr, input);
    // ConnectDirect puts no other filter in between, so the source's pin deals with the renderer
    // itself and the allocators can be compared.
    ASSERT_EQ(S_OK, graph->ConnectDirect(sourceObject->stream, input, nullptr));

    // The renderer's allocator was taken and sized by the source.
    IMemInputPin* memInput = nullptr;
    ASSERT_EQ(S_OK, input->QueryInterface(IID_IMemInputPin, reinterpret_cast<void**>(&memInput)));
    IMemAllocator* theirs = nullptr;
    ASSERT_EQ(S_OK, memInput->GetAllocator(&theirs));
    // The same pointer on both sides means that the connection kept the renderer's allocator; the
    // buffer size below shows that the source's request reached it.
    EXPECT_EQ(theirs, sourceObject->stream->Allocator());
    ALLOCATOR_PROPERTIES props = {};
    theirs->GetProperties(&props);
    EXPECT_EQ(sourceObject->stream->bufferSize, props.cbBuffer);
    theirs->Release();
    memInput->Release();
    input->Release();

    ComRef<IMediaEvent> events;
    ASSERT_EQ(S_OK, graph->QueryInterface(IID_IMediaEvent, events.putVoid()));
    ASSERT_TRUE(SUCCEEDED(control->Run()));
    long code = 0;
    // The renderer reports completion after the source's end of stream, so all 40 samples have
    // gone out by the time delivered is read.
    ASSERT_EQ(S_OK, events->WaitForCompletion(10000, &code));
    EXPECT_EQ(EC_COMPLETE, code);
    EXPECT_EQ(40, sourceObject->stream->delivered);
    ASSERT_EQ(S_OK, control->Stop());
}

// ---------------------------------------------------------------- pulling

// An input pin that reads the upstream IAsyncReader through CPullPin and
// checks that each byte equals its position modulo 251.
class PullInputPin : public CBasePin {
public:
    // m_reader gets the pin while it is still being built, which works because the reader's
    // constructor only stores the pointer.
    PullInputPin(CBaseFilter* filter, CCritSec* lock)
        : CBasePin(TEXT("Pull input"), filter, lock, nullptr, L"Pull", PINDIR_INPUT), m_reader(this) {}

    HRESULT CheckMediaType(const CMediaType* type) override {
        return *type->Type() == MEDIATYPE_Stream ? S_OK : S_FALSE;
    }
    // Binds the reader while the pins are still agreeing, so an upstream pin that cannot be read
    // from makes the connection fail. The null argument states no preference for an allocator.
    HRESULT CheckConnect(IPin* pin) override {
        HRESULT hr = CBasePin::CheckConnect(pin);
        return FAILED(hr) ? hr : m_reader.Connect(pin, nullptr, sync);
    }
    // Undoes CheckConnect. The base class also calls it when a connection attempt fails, so the
    // reader does not stay bound to a pin that was turned down.
    HRESULT BreakConnect() override { return m_reader.Disconnect(); }
    // The reader's thread lives from Active to Inactive, so nothing is pulled while the filter is
    // stopped.
    HRESULT Active() override { return m_reader.Active(); }
    HRESULT Inactive() override { return m_reader.Inactive(); }
    // Data is pulled here and not pushed, so these calls have no work; the end of the data arrives
    // through the reader's own EndOfStream.
    STDMETHODIMP EndOfStream() override { return S_OK; }
    STDMETHODIMP BeginFlush() override { return S_OK; }
    STDMETHODIMP EndFlush() override { return S_OK; }

    // The reader counts in reference time, and one byte corresponds to UNITS of it. Byte 1000 is
    // therefore passed as 1000 * UNITS, and Duration divides by UNITS to get back to bytes.
    HRESULT Seek(LONGLONG first, LONGLONG end) { return m_reader.Seek(first * UNITS, end * UNITS); }
    LONGLONG Duration() {
        REFERENCE_TIME duration = 0;
        m_reader.Duration(&duration);
        return duration / UNITS;
    }

    BOOL sync = TRUE;
    LONGLONG bytes = 0;
    // Stays at -1 until the first sample, so Receive records only where reading began.
    LONGLONG firstPosition = -1;
    LONG mismatches = 0;
    LONG endOfStream = 0;
    HRESULT error = S_OK;
    // A manual-reset event: it stays set until the test resets it before the next read.
    CAMEvent ended{TRUE};

private:
    class Reader : public CPullPin {
    public:
        explicit Reader(PullInputPin* pin) : m_pin(pin) {}

    protected:
        // Takes the sample's start time as its byte offset and compares the data with the file's
        // pattern. A sample that starts at byte 1000 must begin with 1000 % 251 = 247.
        HRESULT Receive(IMediaSample* sample) override {
            REFERENCE_TIME start = 0;
            REFERENCE_TIME stop = 0;
            sample->GetTime(&start, &stop);
            LONGLONG position = start / UNITS;
            if (m_pin->firstPosition < 0)
                m_pin->firstPosition = position;
            BYTE* data = nullptr;
            sample->GetPointer(&data);
            LONG length = sample->GetActualDataLength();
            for (LONG i = 0; i < length; ++i) {
                if (data[i] != static_cast<BYTE>((position + i) % 251))
                    ++m_pin->mismatches;
            }
            m_pin->bytes += length;
            return S_OK;
        }
        HRESULT EndOfStream() override {
            ++m_pin->endOfStream;
            // Set after the count, because the waiting test thread reads the fields as soon as the
            // event fires.
            m_pin->ended.Set();
            return S_OK;
        }
        // Sets the event as well, so that a failed read ends the test's wait at once and shows up
        // in error instead of as a timeout.
        void OnError(HRESULT hr) override {
            m_pin->error = hr;
            m_pin->ended.Set();
        }
        HRESULT BeginFlush() override { return S_OK; }
        HRESULT EndFlush() override { return S_OK; }

    private:
        // Not owned: the reader is itself a member of this pin.
        PullInputPin* m_pin;
    };

    Reader m_reader;
};

class PullSink : public CBaseFilter {
public:
    // input is given the address of m_lock, which is declared above it and is therefore built
    // first and destroyed last.
    PullSink() : CBaseFilter(TEXT("Pull sink"), nullptr, &m_lock, CLSID_NULL), input(this, &m_lock) {}
    int GetPinCount() override { return 1; }
    CBasePin* GetPin(int n) override { return n == 0 ? &input : nullptr; }

private:
    CCritSec m_lock;

public:
    PullInputPin input;
};

struct TempFile {
    explicit TempFile(size_t size) : path(folder.File("pulled.bin")) {
        std::vector<BYTE> bytes(size);
        // Since 251 is odd and prime, the pattern does not repeat at power-of-two block sizes.
        // Data from a place 65536 bytes off would differ by 25, as 65536 % 251 = 25.
        for (size_t i = 0; i < size; ++i)
            bytes[i] = static_cast<BYTE>(i % 251);
        HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        DWORD written = 0;
        WriteFile(file, bytes.data(), static_cast<DWORD>(size), &written, nullptr);
        // The file was opened without sharing, so it has to be closed before the file source can
        // open it.
        CloseHandle(file);
    }
    std::wstring Wide() const { return std::wstring(path.begin(), path.end()); }
    // Stands before path, because members are built in this order and path is made from folder.
    lumarq::test::TempFolder folder{"dshow_pull_"};
    std::string path;
};

TEST_F(GraphFixture, PullPinReadsThePlatformFileSourceInBothModes) {
    constexpr size_t kSize = 300000;
    TempFile file(kSize);
    // Both modes use the same graph, so each round brings its own two filters and takes them out
    // again.
    for (BOOL sync : {TRUE, FALSE}) {
        ComRef<IBaseFilter> reader;
        ASSERT_EQ(S_OK, CoCreateInstance(CLSID_AsyncReader, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter,
                                         reader.putVoid()));
        ComRef<IFileSourceFilter> loader;
        ASSERT_EQ(S_OK, reader->QueryInterface(IID_IFileSourceFilter, loader.putVoid()));
        ASSERT_EQ(S_OK, loader->Load(file.Wide().c_str(), nullptr));
        auto* sinkObject = new PullSink;
        ComRef<IBaseFilter> sink(sinkObject);
        // Has to be set before the pins connect, as CheckConnect passes it on to the reader.
        sinkObject->input.sync = sync;

        ASSERT_EQ(S_OK, graph->AddFilter(reader.get(), L"Reader"));
        ASSERT_EQ(S_OK, graph->AddFilter(sink.get(), L"Pull sink"));
        IPin* output = FirstPin(reader.get(), PINDIR_OUTPUT);
        ASSERT_NE(nullptr, output);
        ASSERT_EQ(S_OK, graph->ConnectDirect(output, &sinkObject->input, nullptr)) << sync;
        output->Release();
        EXPECT_EQ(static_cast<LONGLONG>(kSize), sinkObject->input.Duration());

        ASSERT_TRUE(SUCCEEDED(control->Run()));
        ASSERT_TRUE(sinkObject->input.ended.Wait(lumarq::test::kHangLimitMs)) << sync;
        EXPECT_EQ(S_OK, sinkObject->input.error) << sync;
        EXPECT_EQ(1, sinkObject->input.endOfStream) << sync;
        EXPECT_EQ(static_cast<LONGLONG>(kSize), sinkObject->input.bytes) << sync;
        EXPECT_EQ(0, sinkObject->input.mismatches) << sync;
        ASSERT_EQ(S_OK, control->Stop());

        // A range read starts at its first byte and ends at its last.
        sinkObject->input.bytes = 0;
        // Lets the next pass record its first position again. mismatches is not cleared and must
        // still be 0 after both passes.
        sinkObject->input.firstPosition = -1;
        sinkObject->input.ended.Reset();
        // The end is exclusive: bytes 1000 to 4999 make 5000 - 1000 = 4000. The range is set while
        // the graph is stopped and takes effect with the next Run.
        ASSERT_EQ(S_OK, sinkObject->input.Seek(1000, 5000));
        ASSERT_TRUE(SUCCEEDED(control->Run()));
        ASSERT_TRUE(sinkObject->input.ended.Wait(lumarq::test::kHangLimitMs)) << sync;
        EXPECT_EQ(1000, sinkObject->input.firstPosition) << sync;
        EXPECT_EQ(4000, sinkObject->input.bytes) << sync;
        EXPECT_EQ(0, sinkObject->input.mismatches) << sync;
        ASSERT_EQ(S_OK, control->Stop());

        ASSERT_EQ(S_OK, graph->RemoveFilter(sink.get()));
        ASSERT_EQ(S_OK, graph->RemoveFilter(reader.get()));
        // A higher count would mean that the graph or the peer pin still held the sink.
        EXPECT_EQ(1u, RefCount(sink.get()));
    }
}

}  // namespace
