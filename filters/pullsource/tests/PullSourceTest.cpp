// The pull-source core: the request engine's order, flushes, time-outs and
// short reads, the output pin's connection rule, range cutting and
// allocator choice, and a whole stream pulled through the platform's graph.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

#include "dshow/Streams.h"
#include "filters/pullsource/PullSourceFilter.h"
#include "testsupport/Com.h"
#include "testsupport/WaitFor.h"

namespace {

using lumarq::test::ComInit;
using lumarq::test::WaitFor;

BYTE PatternByte(LONGLONG position) { return static_cast<BYTE>((position * 7 + position / 251) & 0xFF); }

// A stream of pattern bytes. A gate, when armed, holds each Read until it is
// opened; holeAt makes the read that covers it stop short there and answer
// holeResult (S_OK: no more for now; VFW_E_TIMEOUT: no more came in time).
class PatternStream : public IByteStream {
public:
    explicit PatternStream(LONGLONG size, LONG alignment = 1) : m_size(size), m_alignment(alignment) {}

    HRESULT SetPointer(LONGLONG position) override {
        if (position < 0 || position > m_size)
            return S_FALSE;
        m_position = position;
        return S_OK;
    }
    HRESULT Read(BYTE* buffer, LONG count, BOOL, LONG* bytesRead) override {
        ++reads;
        if (gated) {
            readStarted.Set();
            gate.Wait();
        }
        LONGLONG end = m_position + count;
        if (end > m_size)
            end = m_size;
        HRESULT result = S_OK;
        if (holeAt >= m_position && holeAt < end) {
            end = holeAt;
            result = holeResult;
        }
        for (LONGLONG p = m_position; p < end; ++p)
            buffer[p - m_position] = PatternByte(p);
        *bytesRead = static_cast<LONG>(end - m_position);
        m_position = end;
        return result;
    }
    LONGLONG Size(LONGLONG* available) override {
        if (available)
            *available = m_size;
        return m_size;
    }
    LONG Alignment() override { return m_alignment; }
    void Lock() override { m_lock.Lock(); }
    void Unlock() override { m_lock.Unlock(); }

    std::atomic<bool> gated{false};
    CAMEvent gate{TRUE};
    CAMEvent readStarted{FALSE};
    LONGLONG holeAt = -1;
    HRESULT holeResult = S_OK;
    std::atomic<int> reads{0};

private:
    CCritSec m_lock;
    LONGLONG m_size;
    LONG m_alignment;
    LONGLONG m_position = 0;
};

CMediaType TestType() {
    CMediaType type(&MEDIATYPE_Stream);
    type.SetSubtype(&MEDIASUBTYPE_MPEG2_TRANSPORT);
    return type;
}

class TestPullFilter : public CPullSourceFilter {
public:
    explicit TestPullFilter(LONGLONG size, LONG alignment = 1)
        : CPullSourceFilter(TEXT("Test pull source"), nullptr, CLSID_NULL, &stream, L"Output", nullptr),
          stream(size, alignment) {
        SetOutputType(TestType());
    }
    PatternStream stream;
};

// A downstream input pin that takes (or, told so, ignores) the reader.
class ReaderInputPin : public CBasePin {
public:
    ReaderInputPin(CBaseFilter* filter, CCritSec* lock)
        : CBasePin(TEXT("Reader input"), filter, lock, nullptr, L"In", PINDIR_INPUT) {}
    ~ReaderInputPin() override { ReleaseReader(); }

    HRESULT CheckMediaType(const CMediaType* type) override {
        return *type->Type() == MEDIATYPE_Stream ? S_OK : S_FALSE;
    }
    HRESULT CompleteConnect(IPin* peer) override {
        if (!queryReader)
            return S_OK;
        return peer->QueryInterface(IID_IAsyncReader, reinterpret_cast<void**>(&reader));
    }
    HRESULT BreakConnect() override {
        ReleaseReader();
        return S_OK;
    }
    STDMETHODIMP EndOfStream() override { return S_OK; }
    STDMETHODIMP BeginFlush() override { return S_OK; }
    STDMETHODIMP EndFlush() override { return S_OK; }

    bool queryReader = true;
    IAsyncReader* reader = nullptr;

private:
    void ReleaseReader() {
        if (reader)
            reader->Release();
        reader = nullptr;
    }
};

class ReaderSink : public CBaseFilter {
public:
    ReaderSink() : CBaseFilter(TEXT("Reader sink"), nullptr, &m_lock, CLSID_NULL), input(this, &m_lock) {}
    int GetPinCount() override { return 1; }
    CBasePin* GetPin(int n) override { return n == 0 ? &input : nullptr; }

private:
    CCritSec m_lock;

public:
    ReaderInputPin input;
};

// A sample of our own over a caller's buffer, for requests without an
// allocator.
class BufferSample : public CMediaSample {
public:
    BufferSample(BYTE* buffer, LONG size) : CMediaSample(TEXT("Test sample"), nullptr, nullptr, buffer, size) {}
    STDMETHODIMP_(ULONG) AddRef() override { return 2; }
    STDMETHODIMP_(ULONG) Release() override { return 1; }
    void SetRange(LONGLONG position, LONGLONG length) {
        REFERENCE_TIME start = position * UNITS;
        REFERENCE_TIME stop = (position + length) * UNITS;
        SetTime(&start, &stop);
    }
};

struct PullFixture : ::testing::Test {
    ComInit com;
};

TEST_F(PullFixture, DownstreamMustQueryTheReaderToConnect) {
    TestPullFilter* source = new TestPullFilter(4096);
    ReaderSink* sink = new ReaderSink;
    source->AddRef();
    sink->AddRef();
    CMediaType type = TestType();

    sink->input.queryReader = false;
    EXPECT_EQ(VFW_E_NO_TRANSPORT, source->OutputPin()->Connect(&sink->input, &type));
    EXPECT_FALSE(source->OutputPin()->IsConnected());
    EXPECT_FALSE(sink->input.IsConnected());

    sink->input.queryReader = true;
    ASSERT_EQ(S_OK, source->OutputPin()->Connect(&sink->input, &type));
    ASSERT_NE(nullptr, sink->input.reader);
    LONGLONG total = 0;
    LONGLONG available = 0;
    EXPECT_EQ(S_OK, sink->input.reader->Length(&total, &available));
    EXPECT_EQ(4096, total);

    PIN_INFO info = {};
    ASSERT_EQ(S_OK, source->OutputPin()->QueryPinInfo(&info));
    EXPECT_STREQ(L"Output", info.achName);
    EXPECT_EQ(PINDIR_OUTPUT, info.dir);
    EXPECT_EQ(static_cast<IBaseFilter*>(source), info.pFilter);
    info.pFilter->Release();

    // Only the offered major type and subtype are accepted.
    CMediaType other(&MEDIATYPE_Stream);
    other.SetSubtype(&MEDIASUBTYPE_MPEG2_PROGRAM);
    EXPECT_EQ(S_FALSE, source->OutputPin()->QueryAccept(&other));
    EXPECT_EQ(S_OK, source->OutputPin()->QueryAccept(&type));

    sink->input.Disconnect();
    source->OutputPin()->Disconnect();
    sink->Release();
    source->Release();
}

TEST_F(PullFixture, RequestsCompleteInOrderAndAShortReadCountsOnlyAtTheEnd) {
    TestPullFilter filter(10000);
    filter.AddRef();
    IAsyncReader* reader = filter.OutputPin();

    std::vector<std::vector<BYTE>> buffers(4, std::vector<BYTE>(4096, 0xEE));
    std::vector<BufferSample*> samples;
    for (int i = 0; i < 4; ++i) {
        samples.push_back(new BufferSample(buffers[i].data(), 4096));
        samples.back()->SetRange(i * 4096LL, 4096);
    }
    // The last request passes the end: it is cut to the total size.
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(S_OK, reader->Request(samples[i], 100 + i));
    for (int i = 0; i < 3; ++i) {
        IMediaSample* done = nullptr;
        DWORD_PTR cookie = 0;
        ASSERT_EQ(S_OK, reader->WaitForNext(lumarq::test::kHangLimitMs, &done, &cookie));
        EXPECT_EQ(samples[i], done);
        EXPECT_EQ(static_cast<DWORD_PTR>(100 + i), cookie);
        LONG expected = i < 2 ? 4096 : 10000 - 8192;
        EXPECT_EQ(expected, done->GetActualDataLength());
        for (LONG k = 0; k < expected; ++k)
            ASSERT_EQ(PatternByte(i * 4096LL + k), buffers[i][k]) << "request " << i << " byte " << k;
        REFERENCE_TIME start = 0;
        REFERENCE_TIME stop = 0;
        done->GetTime(&start, &stop);
        EXPECT_EQ((i * 4096LL + expected) * UNITS, stop);
    }

    // A read that comes back short before the end is a fault.
    filter.stream.holeAt = 5000;
    samples[3]->SetRange(4096, 4096);
    ASSERT_EQ(S_OK, reader->Request(samples[3], 7));
    IMediaSample* done = nullptr;
    DWORD_PTR cookie = 0;
    EXPECT_EQ(E_FAIL, reader->WaitForNext(lumarq::test::kHangLimitMs, &done, &cookie));
    EXPECT_EQ(samples[3], done);

    // Nothing queued: a zero time-out answers at once.
    EXPECT_EQ(VFW_E_TIMEOUT, reader->WaitForNext(0, &done, &cookie));
    EXPECT_EQ(nullptr, done);

    for (auto* sample : samples)
        delete sample;
}

// A read that stops short or times out hands over what it got, whichever
// way it is asked for: the sample's length says how much. A time-out is no
// failure and no end (a live stream goes on with the next read); a read
// that stops short is the end of the stream (S_FALSE to a synchronous
// reader), or a fault before the end for an asynchronous one.
TEST_F(PullFixture, ShortAndTimedOutReadsHandOverWhatTheyRead) {
    struct Case {
        const char* name;
        LONGLONG holeAt;
        HRESULT streamResult;
        LONGLONG position;
        LONG actual;
        HRESULT waitForNext;
        HRESULT syncReadAligned;  // both with the range cut at the end
        HRESULT syncRead;
    };
    const Case cases[] = {
        {"timed out", 5000, VFW_E_TIMEOUT, 4096, 904, S_OK, S_OK, S_OK},
        {"timed out with nothing", 4096, VFW_E_TIMEOUT, 4096, 0, S_OK, S_OK, S_OK},
        {"short", 5000, S_OK, 4096, 904, E_FAIL, S_FALSE, S_FALSE},
        {"at the end", -1, S_OK, 8192, 10000 - 8192, S_OK, S_OK, S_FALSE},
        {"failed", 5000, E_FAIL, 4096, 904, E_FAIL, E_FAIL, E_FAIL},
    };
    for (const Case& c : cases) {
        TestPullFilter filter(10000);
        filter.AddRef();
        filter.stream.holeAt = c.holeAt;
        filter.stream.holeResult = c.streamResult;
        IAsyncReader* reader = filter.OutputPin();
        std::vector<BYTE> buffer(4096, 0xEE);
        BufferSample sample(buffer.data(), 4096);
        auto handedOver = [&](LONG count) {
            for (LONG k = 0; k < count; ++k) {
                if (buffer[k] != PatternByte(c.position + k))
                    return false;
            }
            return true;
        };

        sample.SetRange(c.position, 4096);
        ASSERT_EQ(S_OK, reader->Request(&sample, 1)) << c.name;
        IMediaSample* done = nullptr;
        DWORD_PTR cookie = 0;
        EXPECT_EQ(c.waitForNext, reader->WaitForNext(lumarq::test::kHangLimitMs, &done, &cookie)) << c.name;
        EXPECT_EQ(&sample, done) << c.name;
        EXPECT_EQ(c.actual, sample.GetActualDataLength()) << c.name;
        EXPECT_TRUE(handedOver(c.actual)) << c.name;

        std::fill(buffer.begin(), buffer.end(), 0xEE);
        sample.SetRange(c.position, 4096);
        EXPECT_EQ(c.syncReadAligned, reader->SyncReadAligned(&sample)) << c.name;
        EXPECT_EQ(c.actual, sample.GetActualDataLength()) << c.name;
        EXPECT_TRUE(handedOver(c.actual)) << c.name;

        std::fill(buffer.begin(), buffer.end(), 0xEE);
        EXPECT_EQ(c.syncRead, reader->SyncRead(c.position, 4096, buffer.data())) << c.name;
        EXPECT_TRUE(handedOver(c.actual)) << c.name;
    }
}

TEST_F(PullFixture, AlignedStreamsRefuseMisalignedRangesAndCutToTheAlignedEnd) {
    TestPullFilter filter(1002, 4);
    filter.AddRef();
    CRequestIo* io = filter.RequestIo();
    alignas(16) BYTE buffer[64] = {};
    EXPECT_EQ(VFW_E_BADALIGN, io->Request(2, 16, TRUE, buffer, nullptr, 0));
    EXPECT_EQ(VFW_E_BADALIGN, io->Request(0, 15, TRUE, buffer, nullptr, 0));
    EXPECT_EQ(VFW_E_BADALIGN, io->Request(0, 16, TRUE, buffer + 1, nullptr, 0));
    LONG actual = 0;
    EXPECT_EQ(VFW_E_BADALIGN, io->SyncReadAligned(1, 16, buffer, &actual, nullptr));
    // An unaligned synchronous read is served all the same.
    EXPECT_EQ(S_OK, filter.OutputPin()->SyncRead(3, 5, buffer + 1));
    EXPECT_EQ(PatternByte(3), buffer[1]);
    EXPECT_EQ(PatternByte(7), buffer[5]);

    // 1002 raised to the alignment is 1004: a range to 1008 ends there, and
    // the read stops short at the end (S_FALSE, as the reader reports it).
    BufferSample sample(buffer, 16);
    sample.SetRange(992, 16);
    EXPECT_EQ(S_FALSE, filter.OutputPin()->SyncReadAligned(&sample));
    REFERENCE_TIME start = 0;
    REFERENCE_TIME stop = 0;
    sample.GetTime(&start, &stop);
    EXPECT_EQ(1004 * UNITS, stop);
    EXPECT_EQ(10, sample.GetActualDataLength());
    EXPECT_EQ(PatternByte(1001), buffer[9]);

    // A range larger than its sample is refused rather than overrun.
    sample.SetRange(0, 32);
    EXPECT_EQ(E_INVALIDARG, filter.OutputPin()->Request(&sample, 0));
}

TEST_F(PullFixture, FlushWaitsForTheReadInProgressAndHandsBackTheRest) {
    TestPullFilter filter(1 << 20);
    filter.AddRef();
    IAsyncReader* reader = filter.OutputPin();
    filter.stream.gated = true;

    std::vector<BYTE> a(4096), b(4096);
    BufferSample first(a.data(), 4096), second(b.data(), 4096);
    first.SetRange(0, 4096);
    second.SetRange(4096, 4096);
    ASSERT_EQ(S_OK, reader->Request(&first, 1));
    ASSERT_EQ(S_OK, reader->Request(&second, 2));
    ASSERT_TRUE(filter.stream.readStarted.Wait(lumarq::test::kHangLimitMs));

    std::atomic<bool> flushed{false};
    std::thread flusher([&] {
        reader->BeginFlush();
        flushed = true;
    });
    // Under way, the flush gives nothing back until the read is done.
    EXPECT_TRUE(WaitFor([&] { return filter.RequestIo()->IsFlushing() != FALSE; }));
    IMediaSample* done = nullptr;
    DWORD_PTR cookie = 0;
    EXPECT_EQ(VFW_E_TIMEOUT, reader->WaitForNext(0, &done, &cookie));
    EXPECT_EQ(nullptr, done) << "the flush ended while a read was being completed";
    EXPECT_FALSE(flushed);
    filter.stream.gate.Set();
    flusher.join();
    EXPECT_TRUE(flushed);
    EXPECT_EQ(1, filter.stream.reads) << "the queued request was read during the flush";

    EXPECT_EQ(VFW_E_WRONG_STATE, reader->Request(&first, 3));
    // The read in progress comes back done, the queued one unread.
    HRESULT results[3] = {E_UNEXPECTED, E_UNEXPECTED, E_UNEXPECTED};
    for (int i = 0; i < 2; ++i) {
        HRESULT hr = reader->WaitForNext(lumarq::test::kHangLimitMs, &done, &cookie);
        ASSERT_TRUE(cookie == 1 || cookie == 2);
        EXPECT_EQ(cookie == 1 ? static_cast<IMediaSample*>(&first) : &second, done);
        results[cookie] = hr;
    }
    EXPECT_EQ(S_OK, results[1]);
    EXPECT_EQ(VFW_E_TIMEOUT, results[2]);
    EXPECT_EQ(VFW_E_WRONG_STATE, reader->WaitForNext(1000, &done, &cookie));

    ASSERT_EQ(S_OK, reader->EndFlush());
    EXPECT_EQ(VFW_E_TIMEOUT, reader->WaitForNext(0, &done, &cookie));
    ASSERT_EQ(S_OK, reader->Request(&first, 4));
    ASSERT_EQ(S_OK, reader->WaitForNext(lumarq::test::kHangLimitMs, &done, &cookie));
    EXPECT_EQ(4u, cookie);
}

TEST_F(PullFixture, AllocatorKeepsTheStreamAlignment) {
    TestPullFilter filter(4096, 8);
    filter.AddRef();
    IAsyncReader* reader = filter.OutputPin();
    ALLOCATOR_PROPERTIES wanted = {2, 1024, 0, 0};
    IMemAllocator* allocator = nullptr;
    ASSERT_EQ(S_OK, reader->RequestAllocator(nullptr, &wanted, &allocator));
    ALLOCATOR_PROPERTIES got = {};
    allocator->GetProperties(&got);
    EXPECT_EQ(0, got.cbAlign % 8);
    EXPECT_EQ(1024, got.cbBuffer);

    // A preferred allocator that takes the properties is used.
    IMemAllocator* second = nullptr;
    wanted.cbAlign = 16;
    ASSERT_EQ(S_OK, reader->RequestAllocator(allocator, &wanted, &second));
    EXPECT_EQ(allocator, second);
    second->Release();
    allocator->Release();
}

// The consumer pulls with the base layer's pull pin, as a splitter does.
class CollectingPullPin : public CPullPin {
public:
    std::vector<BYTE> bytes;
    CAMEvent ended{TRUE};
    std::atomic<HRESULT> error{S_OK};

protected:
    HRESULT Receive(IMediaSample* sample) override {
        BYTE* data = nullptr;
        sample->GetPointer(&data);
        bytes.insert(bytes.end(), data, data + sample->GetActualDataLength());
        return S_OK;
    }
    HRESULT EndOfStream() override {
        ended.Set();
        return S_OK;
    }
    void OnError(HRESULT hr) override {
        error = hr;
        ended.Set();
    }
    HRESULT BeginFlush() override { return S_OK; }
    HRESULT EndFlush() override { return S_OK; }
};

// Counts what a pull pin hands on and every error it reports.
class CountingPullPin : public CPullPin {
public:
    std::atomic<int> samples{0};
    std::atomic<int> errors{0};
    std::atomic<HRESULT> lastError{S_OK};

protected:
    HRESULT Receive(IMediaSample*) override {
        ++samples;
        return S_OK;
    }
    HRESULT EndOfStream() override { return S_OK; }
    void OnError(HRESULT hr) override {
        lastError = hr;
        ++errors;
    }
    HRESULT BeginFlush() override { return S_OK; }
    HRESULT EndFlush() override { return S_OK; }
};

// A stop or a seek flushes the reader and decommits the allocator while the
// pull pin's thread waits for a read; what that does to the wait is the
// stop's doing, not an error of the stream. Each round holds a read until
// the stop has begun its flush, then lets it finish.
TEST_F(PullFixture, StopOrSeekDuringAReadReportsNoError) {
    TestPullFilter filter(1LL << 36);
    filter.AddRef();
    CountingPullPin puller;
    ASSERT_EQ(S_OK, puller.Connect(static_cast<IAsyncReader*>(filter.OutputPin()), nullptr, FALSE));
    struct Case {
        const char* name;
        bool seek;
    };
    for (const Case& c : {Case{"stop", false}, Case{"seek", true}}) {
        for (int round = 0; round < 200; ++round) {
            filter.stream.gate.Reset();
            filter.stream.readStarted.Reset();
            filter.stream.gated = true;
            ASSERT_EQ(S_OK, puller.Active());
            ASSERT_TRUE(filter.stream.readStarted.Wait(lumarq::test::kHangLimitMs)) << c.name << " " << round;
            std::thread interrupt([&] {
                if (c.seek)
                    puller.Seek(round * 4096LL * UNITS, (1LL << 36) * UNITS);
                else
                    puller.Inactive();
            });
            ASSERT_TRUE(WaitFor([&] { return filter.RequestIo()->IsFlushing() != FALSE; }));
            filter.stream.gate.Set();
            interrupt.join();
            // After a seek the reads go on ungated: the stop now meets them
            // at any point.
            ASSERT_EQ(S_OK, puller.Inactive());
            ASSERT_EQ(0, puller.errors.load()) << c.name << " round " << round << std::hex << " error 0x"
                                               << static_cast<unsigned long>(puller.lastError.load());
        }
    }
    EXPECT_GT(puller.samples.load(), 0);
    puller.Disconnect();
}

// A pulling consumer reads on past a read that timed out, with the bytes it
// got, to the end of the stream.
TEST_F(PullFixture, PullPinReadsOnPastATimedOutRead) {
    const LONGLONG size = 3 * 65536 + 123;
    const LONGLONG hole = 65536 + 1000;
    TestPullFilter filter(size);
    filter.AddRef();
    filter.stream.holeAt = hole;
    filter.stream.holeResult = VFW_E_TIMEOUT;
    CollectingPullPin puller;
    ASSERT_EQ(S_OK, puller.Connect(static_cast<IAsyncReader*>(filter.OutputPin()), nullptr, FALSE));
    ALLOCATOR_PROPERTIES props = {};
    puller.Allocator()->GetProperties(&props);
    ASSERT_EQ(65536, props.cbBuffer);
    ASSERT_EQ(S_OK, puller.Active());
    ASSERT_TRUE(puller.ended.Wait(lumarq::test::kHangLimitMs));
    EXPECT_EQ(S_OK, puller.error.load());
    puller.Inactive();
    puller.Disconnect();

    // The second sample carries the bytes before the hole; the third goes on
    // from its own position.
    std::vector<BYTE> expected;
    for (LONGLONG p = 0; p < size; ++p) {
        if (p < hole || p >= 2 * 65536)
            expected.push_back(PatternByte(p));
    }
    EXPECT_TRUE(expected == puller.bytes);
}

TEST_F(PullFixture, AWholeStreamPassesThroughThePlatformGraph) {
    IGraphBuilder* graph = nullptr;
    ASSERT_EQ(S_OK, CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder,
                                     reinterpret_cast<void**>(&graph)));
    const LONGLONG size = 3 * 1024 * 1024 + 123;
    auto* source = new TestPullFilter(size);
    auto* sink = new ReaderSink;
    source->AddRef();
    sink->AddRef();
    ASSERT_EQ(S_OK, graph->AddFilter(source, L"Source"));
    ASSERT_EQ(S_OK, graph->AddFilter(sink, L"Sink"));
    ASSERT_EQ(S_OK, graph->ConnectDirect(source->OutputPin(), &sink->input, nullptr));
    ASSERT_NE(nullptr, sink->input.reader);

    CollectingPullPin puller;
    ASSERT_EQ(S_OK, puller.Connect(sink->input.reader, nullptr, FALSE));
    ASSERT_EQ(S_OK, puller.Active());
    ASSERT_TRUE(puller.ended.Wait(lumarq::test::kHangLimitMs));
    EXPECT_EQ(S_OK, puller.error.load());
    puller.Inactive();
    puller.Disconnect();

    ASSERT_EQ(static_cast<size_t>(size), puller.bytes.size());
    for (LONGLONG p = 0; p < size; ++p)
        ASSERT_EQ(PatternByte(p), puller.bytes[p]) << "at " << p;

    graph->RemoveFilter(sink);
    graph->RemoveFilter(source);
    graph->Release();
    sink->Release();
    source->Release();
}

}  // namespace
