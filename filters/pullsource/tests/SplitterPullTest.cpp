// The pull-source pin with the "DVB Splitter" stand-in pulling from it, as
// both filters' output pins are used: reads of a live stream that time out
// keep the splitter going with what they read.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

#include "dshow/Streams.h"
#include "filters/pullsource/PullSourceFilter.h"
#include "lumarq/SplitterInterfaces.h"
#include "sim/broadcast/BroadcastParser.h"
#include "sim/broadcast/TransportStreamGenerator.h"
#include "testsupport/Com.h"
#include "testsupport/WaitFor.h"

namespace {

using lumarq::test::ComInit;
using lumarq::test::WaitFor;

// A live multiplex of the simulated broadcast: positions are not kept, each
// read takes the next bytes. Queued answers stand for reads that found too
// little in time: each gives at most its byte count (taken from the
// multiplex, so nothing is lost when they are handed over) with its result.
class LiveTsStream : public IByteStream {
public:
    struct Answer {
        LONG bytes;
        HRESULT result;
    };

    LiveTsStream() {
        const sim::ParseResult parsed = sim::LoadBroadcastFile(SIM_DEFAULT_BROADCAST_PATH);
        EXPECT_TRUE(parsed.Ok());
        m_generator = std::make_unique<sim::TransportStreamGenerator>(parsed.broadcast, parsed.broadcast.muxes.at(0),
                                                                      sim::GeneratorOptions::StartingNow());
    }

    void QueueAnswers(const std::vector<Answer>& answers) {
        std::lock_guard<std::mutex> guard(m_answersLock);
        m_answers.insert(m_answers.end(), answers.begin(), answers.end());
    }

    HRESULT SetPointer(LONGLONG) override { return S_OK; }
    HRESULT Read(BYTE* buffer, LONG count, BOOL, LONG* bytesRead) override {
        LONG give = count;
        HRESULT result = S_OK;
        {
            std::lock_guard<std::mutex> guard(m_answersLock);
            if (!m_answers.empty()) {
                give = std::min(count, m_answers.front().bytes);
                result = m_answers.front().result;
                m_answers.pop_front();
                ++answered;
            }
        }
        while (m_pending.size() < static_cast<size_t>(give)) {
            uint8_t packets[64 * sim::kTsPacketSize];
            m_generator->NextPackets(packets, 64);
            m_pending.insert(m_pending.end(), packets, packets + sizeof(packets));
        }
        std::copy(m_pending.begin(), m_pending.begin() + give, buffer);
        m_pending.erase(m_pending.begin(), m_pending.begin() + give);
        *bytesRead = give;
        return result;
    }
    LONGLONG Size(LONGLONG* available) override {
        if (available)
            *available = kSize;
        return kSize;
    }
    LONG Alignment() override { return 1; }
    void Lock() override { m_lock.Lock(); }
    void Unlock() override { m_lock.Unlock(); }

    std::atomic<int> answered{0};

private:
    static constexpr LONGLONG kSize = 214LL << 32;

    CCritSec m_lock;
    std::unique_ptr<sim::TransportStreamGenerator> m_generator;
    std::vector<uint8_t> m_pending;
    std::mutex m_answersLock;
    std::deque<Answer> m_answers;
};

class LiveSource : public CPullSourceFilter {
public:
    LiveSource() : CPullSourceFilter(TEXT("Live source"), nullptr, CLSID_NULL, &stream, L"Output", nullptr) {
        CMediaType type(&MEDIATYPE_Stream);
        type.SetSubtype(&MEDIASUBTYPE_MPEG2_TRANSPORT);
        SetOutputType(type);
    }
    LiveTsStream stream;
};

// Takes any type; counts samples, discontinuities and ends of stream.
class CountingSink : public CBaseFilter {
public:
    CountingSink() : CBaseFilter(TEXT("Counting sink"), nullptr, &m_lock, CLSID_NULL), input(this, &m_lock) {}
    int GetPinCount() override { return 1; }
    CBasePin* GetPin(int n) override { return n == 0 ? &input : nullptr; }

    class Input : public CBaseInputPin {
    public:
        Input(CBaseFilter* filter, CCritSec* lock) : CBaseInputPin(TEXT("Counting input"), filter, lock, nullptr, L"In") {}
        HRESULT CheckMediaType(const CMediaType*) override { return S_OK; }
        STDMETHODIMP Receive(IMediaSample* sample) override {
            HRESULT hr = CBaseInputPin::Receive(sample);
            if (hr != S_OK)
                return hr;
            if (sample->IsDiscontinuity() == S_OK)
                ++discontinuities;
            ++samples;
            return S_OK;
        }
        STDMETHODIMP EndOfStream() override {
            ++endOfStream;
            return CBaseInputPin::EndOfStream();
        }
        std::atomic<long> samples{0};
        std::atomic<long> discontinuities{0};
        std::atomic<long> endOfStream{0};
    };

private:
    CCritSec m_lock;

public:
    Input input;
};

IPin* FindPin(IBaseFilter* filter, LPCWSTR name) {
    IPin* pin = nullptr;
    filter->FindPin(name, &pin);
    return pin;
}

// The live source, the splitter and a sink on each of its outputs, running.
class SplitterGraph {
public:
    SplitterGraph() {
        EXPECT_EQ(S_OK, CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder,
                                         reinterpret_cast<void**>(&m_graph)));
        EXPECT_EQ(S_OK, CoCreateInstance(CLSID_DvbSplitter, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter,
                                         reinterpret_cast<void**>(&m_splitter)));
        for (IBaseFilter* filter : {static_cast<IBaseFilter*>(source), static_cast<IBaseFilter*>(video),
                                    static_cast<IBaseFilter*>(audio)})
            filter->AddRef();
    }
    ~SplitterGraph() {
        if (m_control) {
            m_control->Stop();
            m_control->Release();
        }
        for (IBaseFilter* filter : Filters()) {
            if (m_graph && filter)
                m_graph->RemoveFilter(filter);
        }
        if (m_graph)
            m_graph->Release();
        for (IBaseFilter* filter : Filters()) {
            if (filter)
                filter->Release();
        }
    }

    // Connects and runs; true once both outputs deliver.
    bool Start() {
        if (!m_graph || !m_splitter)
            return false;
        const LPCWSTR names[] = {L"Live source", L"DVB Splitter", L"Video sink", L"Audio sink"};
        for (int i = 0; i < 4; ++i) {
            if (FAILED(m_graph->AddFilter(Filters()[i], names[i])))
                return false;
        }
        if (!ConnectSplitter(L"Input", source->OutputPin()) || !ConnectSplitter(L"Video", &video->input) ||
            !ConnectSplitter(L"Audio", &audio->input))
            return false;
        if (FAILED(m_graph->QueryInterface(IID_IMediaControl, reinterpret_cast<void**>(&m_control))) ||
            FAILED(m_control->Run()))
            return false;
        return WaitFor([&] { return video->input.samples >= 10 && audio->input.samples >= 10; });
    }

    bool Ended() const { return video->input.endOfStream + audio->input.endOfStream > 0; }

    LiveSource* source = new LiveSource;
    CountingSink* video = new CountingSink;
    CountingSink* audio = new CountingSink;

private:
    std::vector<IBaseFilter*> Filters() const { return {source, m_splitter, video, audio}; }
    // Connects the splitter's pin of this name with the peer.
    bool ConnectSplitter(LPCWSTR name, IPin* peer) {
        IPin* pin = FindPin(m_splitter, name);
        if (!pin)
            return false;
        PIN_DIRECTION direction = PINDIR_INPUT;
        pin->QueryDirection(&direction);
        const HRESULT hr = direction == PINDIR_INPUT ? m_graph->ConnectDirect(peer, pin, nullptr)
                                                     : m_graph->ConnectDirect(pin, peer, nullptr);
        pin->Release();
        return SUCCEEDED(hr);
    }

    IGraphBuilder* m_graph = nullptr;
    IBaseFilter* m_splitter = nullptr;
    IMediaControl* m_control = nullptr;
};

// A live source that waits in vain for its bytes, once with some and then
// with none for a while: the splitter reads on, and the bytes those reads
// got reach it (no gap in what it delivers).
TEST(SplitterPull, TimedOutReadsNeitherEndNorBreakTheSplittersStream) {
    ComInit com;
    SplitterGraph g;
    ASSERT_TRUE(g.Start());
    const long gaps[] = {g.video->input.discontinuities, g.audio->input.discontinuities};

    const LONG packet = sim::kTsPacketSize;
    const std::vector<LiveTsStream::Answer> answers = {{7 * packet, VFW_E_TIMEOUT},  {0, VFW_E_TIMEOUT},
                                                       {19 * packet, VFW_E_TIMEOUT}, {0, VFW_E_TIMEOUT},
                                                       {19 * packet, VFW_E_TIMEOUT}, {19 * packet, VFW_E_TIMEOUT}};
    g.source->stream.QueueAnswers(answers);
    ASSERT_TRUE(WaitFor([&] { return g.source->stream.answered == static_cast<int>(answers.size()) || g.Ended(); }));
    const long before[] = {g.video->input.samples, g.audio->input.samples};
    EXPECT_TRUE(WaitFor([&] {
        return g.Ended() || (g.video->input.samples >= before[0] + 20 && g.audio->input.samples >= before[1] + 20);
    }));
    EXPECT_FALSE(g.Ended());
    EXPECT_EQ(gaps[0], g.video->input.discontinuities.load());
    EXPECT_EQ(gaps[1], g.audio->input.discontinuities.load());
}

}  // namespace
