// The time-shift filter's reader of the upstream pin, over a fake
// IAsyncReader: bytes in order piece by piece to the stream's end, aligned
// requests, a read that waits only its time-out while its request stays
// asked, the cancel that hands a request back, and a time-shift writer over
// an upstream that never answers by itself, which stops without being
// ended by force.
#include <gtest/gtest.h>

#include <vfwmsgs.h>

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "dshow/Allocator.h"
#include "filters/timeshift/UpstreamReader.h"
#include "filters/timeshift/tests/StreamFixtures.h"
#include "filters/timeshift/tests/TempFolder.h"
#include "testsupport/WaitFor.h"

using namespace timeshift_test;
using lumarq::test::WaitFor;

namespace {

constexpr LONGLONG KiB = 1024;
constexpr LONGLONG MiB = 1024 * 1024;
// Requests carry byte ranges as sample times, one byte being 10,000,000 time units. Bytes 24576 to
// 49152 travel as 245,760,000,000 to 491,520,000,000, and dividing by this gives the byte
// positions back.
constexpr LONGLONG kUnits = 10000000;
constexpr DWORD kWaitMs = 20;

// An upstream pin's asynchronous reader over position records. Answer:
// each request is done at once, with at most answerAtMost bytes when that
// is set (a live source that had only so much in time). Hold: requests are
// kept until answered or flushed. BlockInRequest: Request itself waits
// until a flush, as a source that reads on the caller's thread.
class FakeAsyncReader : public IAsyncReader {
public:
    enum class Mode { Answer, Hold, BlockInRequest };

    // The alignment is a divisor in Request, so it must not be zero; 1 lets every position and
    // length through.
    FakeAsyncReader(LONGLONG total, LONG alignment) : m_total(total), m_alignment(alignment) {}
    ~FakeAsyncReader() {
        if (m_allocator)
            m_allocator->Release();
    }

    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override {
        if (riid == IID_IUnknown || riid == IID_IAsyncReader) {
            *ppv = static_cast<IAsyncReader*>(this);
            AddRef();
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ++m_refs; }
    // Release never deletes, so the fake must outlive each reader over it. The count starts at 1
    // for the test itself, hence 2 while one reader holds the fake and 1 once it has let go.
    STDMETHODIMP_(ULONG) Release() override { return --m_refs; }  // lives on the test's stack

    STDMETHODIMP RequestAllocator(IMemAllocator*, ALLOCATOR_PROPERTIES* props, IMemAllocator** actual) override {
        HRESULT hr = S_OK;
        auto* allocator = new CMemAllocator(TEXT("Fake reader allocator"), nullptr, &hr);
        // This reference leaves through actual and is the caller's to release. The fake takes a
        // second one for m_allocator, which keeps the allocator alive for counting after the
        // caller is done with it.
        allocator->AddRef();
        ALLOCATOR_PROPERTIES wanted = *props;
        // The caller's size and count are passed on, but the alignment is the fake's own, the same
        // one Request checks against.
        wanted.cbAlign = m_alignment;
        ALLOCATOR_PROPERTIES got = {};
        allocator->SetProperties(&wanted, &got);
        // Kept to see that the reader gives it back.
        if (m_allocator)
            m_allocator->Release();
        m_allocator = allocator;
        m_allocator->AddRef();
        *actual = allocator;
        return S_OK;
    }
    STDMETHODIMP Request(IMediaSample* sample, DWORD_PTR cookie) override {
        REFERENCE_TIME start = 0;
        REFERENCE_TIME stop = 0;
        sample->GetTime(&start, &stop);
        LONGLONG position = start / kUnits;
        LONGLONG length = (stop - start) / kUnits;
        // Refused before anything is counted, so requests holds accepted ones only. At alignment
        // 512 a read of 777 bytes has to be asked for as a multiple of 512, such as 1024, and
        // trimmed by the reader.
        if (position % m_alignment || length % m_alignment)
            return VFW_E_BADALIGN;
        std::unique_lock<std::mutex> lock(m_lock);
        // From BeginFlush to EndFlush nothing new is taken on, so a flush cannot leave behind a
        // request that slipped in after it.
        if (m_flushing)
            return VFW_E_WRONG_STATE;
        ++requests;
        Done done{sample, cookie, S_OK};
        if (mode == Mode::BlockInRequest) {
            ++blockedRequests;
            // Waiting gives up the lock, which lets BeginFlush in to set the flag. Only a flush
            // ends this wait, and the flag is tested again on waking, so the flush must stay on
            // until Request has returned.
            m_changed.wait(lock, [this] { return m_flushing; });
            done.result = VFW_E_WRONG_STATE;
            // Although cancelled, the request was accepted: Request returns S_OK and the sample
            // comes back through WaitForNext with the failure as its result. The caller therefore
            // still has to collect it.
            m_done.push_back(done);
        } else if (mode == Mode::Hold) {
            m_held.push_back(done);
        } else {
            Fill(sample, position, length);
            m_done.push_back(done);
        }
        m_changed.notify_all();
        return S_OK;
    }
    STDMETHODIMP WaitForNext(DWORD timeoutMs, IMediaSample** sample, DWORD_PTR* cookie) override {
        *sample = nullptr;
        *cookie = 0;
        std::unique_lock<std::mutex> lock(m_lock);
        // A flush also ends the wait, so a thread waiting here need not sit out its time-out when
        // it is cancelled.
        if (!m_changed.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                                [this] { return !m_done.empty() || m_flushing; }))
            return VFW_E_TIMEOUT;
        // Finished requests go out first, even during a flush; VFW_E_WRONG_STATE is returned only
        // when none are left. That order is what lets a caller collect its cancelled samples while
        // the flush is on.
        if (m_done.empty())
            return VFW_E_WRONG_STATE;
        Done done = m_done.front();
        m_done.pop_front();
        *sample = done.sample;
        *cookie = done.cookie;
        // A failure with a sample set means that request came back unread; a failure with a null
        // sample means that nothing came back.
        return done.result;
    }
    STDMETHODIMP SyncReadAligned(IMediaSample*) override {
        // Counted and refused: the reader is expected to work through Request and WaitForNext
        // alone, and the first test checks that this count stays zero.
        ++syncReads;
        return E_NOTIMPL;
    }
    STDMETHODIMP SyncRead(LONGLONG, LONG, BYTE*) override {
        ++syncReads;
        return E_NOTIMPL;
    }
    STDMETHODIMP Length(LONGLONG* total, LONGLONG* available) override {
        *total = m_total;
        *available = m_total;
        return S_OK;
    }
    // Unanswered requests come back unread, as the request engine does it.
    STDMETHODIMP BeginFlush() override {
        std::lock_guard<std::mutex> lock(m_lock);
        ++flushes;
        // Set under the same lock as the move of the held requests, so a woken waiter sees the
        // flag and the returned requests together.
        m_flushing = true;
        for (Done& held : m_held) {
            held.result = VFW_E_TIMEOUT;
            m_done.push_back(held);
        }
        m_held.clear();
        m_changed.notify_all();
        return S_OK;
    }
    STDMETHODIMP EndFlush() override {
        std::lock_guard<std::mutex> lock(m_lock);
        ++endFlushes;
        // Requests still in m_done are kept. One that nobody collected during the flush would be
        // the next thing WaitForNext returns, with its failure result, so the reader must drain
        // them before it ends the flush.
        m_flushing = false;
        return S_OK;
    }

    // Answers the held requests.
    void AnswerHeld() {
        std::lock_guard<std::mutex> lock(m_lock);
        for (Done& held : m_held) {
            REFERENCE_TIME start = 0;
            REFERENCE_TIME stop = 0;
            held.sample->GetTime(&start, &stop);
            // The data is made now and not when the request was taken, so the answerAtMost in
            // force at this moment applies.
            Fill(held.sample, start / kUnits, (stop - start) / kUnits);
            m_done.push_back(held);
        }
        m_held.clear();
        m_changed.notify_all();
    }
    size_t Held() {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_held.size();
    }
    LONG Refs() const { return m_refs; }
    // References on the allocator besides this reader's own.
    LONG AllocatorRefsBesidesOurs() {
        if (!m_allocator)
            return 0;
        // The count can only be read from what Release returns. With just the fake's reference
        // left it goes 1, 2, 1, and taking off that one gives 0.
        m_allocator->AddRef();
        return static_cast<LONG>(m_allocator->Release()) - 1;
    }

    std::atomic<Mode> mode{Mode::Answer};
    // Negative means no limit. 0 gives an empty successful answer, which differs from the end of
    // the stream because bytes remain past the position.
    std::atomic<LONG> answerAtMost{-1};
    // The counters are atomic because the tests poll them without the lock while another thread is
    // inside the reader.
    std::atomic<LONG> requests{0};
    std::atomic<LONG> blockedRequests{0};
    std::atomic<LONG> syncReads{0};
    std::atomic<LONG> flushes{0};
    std::atomic<LONG> endFlushes{0};

private:
    // The sample is held without a reference of its own, so whoever made the request must keep it
    // alive until WaitForNext hands it back.
    struct Done {
        IMediaSample* sample;
        DWORD_PTR cookie;
        HRESULT result;
    };
    // Cut at the stream's end, as a pull output pin does.
    void Fill(IMediaSample* sample, LONGLONG position, LONGLONG length) {
        // A request for 1024 bytes that starts 1000 before the end gets 1000. Past the end the
        // difference is negative and the outer max makes it 0.
        LONGLONG count = std::max<LONGLONG>(0, std::min(length, m_total - position));
        if (answerAtMost >= 0)
            count = std::min<LONGLONG>(count, answerAtMost);
        BYTE* data = nullptr;
        sample->GetPointer(&data);
        PositionRecords(position, data, static_cast<LONG>(count));
        // The sample's times stay as requested; this length is the only sign that fewer bytes
        // came.
        sample->SetActualDataLength(static_cast<LONG>(count));
    }

    const LONGLONG m_total;
    const LONG m_alignment;
    std::atomic<LONG> m_refs{1};
    IMemAllocator* m_allocator = nullptr;
    std::mutex m_lock;
    std::condition_variable m_changed;
    bool m_flushing = false;
    std::deque<Done> m_held;
    std::deque<Done> m_done;
};

std::vector<BYTE> Records(LONGLONG position, LONG length) {
    std::vector<BYTE> bytes(length);
    PositionRecords(position, bytes.data(), length);
    return bytes;
}

TEST(UpstreamReader, HandsOutTheBytesInOrderPieceByPieceToTheStreamsEnd) {
    struct Case {
        LONG readSize;
        LONG alignment;
    };
    // The end lies 1000 bytes past three whole pieces, so the reader has to cope with a last
    // answer that is cut short.
    const LONGLONG total = 3 * CUpstreamReader::kPieceSize + 1000;
    for (const Case& c : {Case{0x6000, 1}, Case{1000, 1}, Case{200 * 1024, 1}, Case{0x6000, 512}, Case{777, 512}}) {
        SCOPED_TRACE(testing::Message() << "reads of " << c.readSize << ", alignment " << c.alignment);
        FakeAsyncReader fake(total, c.alignment);
        {
            CUpstreamReader reader(&fake, kWaitMs);
            EXPECT_EQ(2, fake.Refs());
            std::vector<BYTE> bytes;
            std::vector<BYTE> buffer(c.readSize);
            HRESULT hr = S_OK;
            // The bound makes a reader that never reports the end fail the test instead of hanging
            // it.
            for (int i = 0; i < 10000 && hr == S_OK; ++i) {
                LONG got = 0;
                hr = reader.Read(buffer.data(), c.readSize, &got);
                ASSERT_TRUE(hr == S_OK || hr == S_FALSE) << std::hex << hr;
                ASSERT_LE(got, std::min<LONG>(c.readSize, CUpstreamReader::kPieceSize));
                // Appended before the loop looks at hr, so bytes that arrive together with S_FALSE
                // would count too.
                bytes.insert(bytes.end(), buffer.begin(), buffer.begin() + got);
            }
            EXPECT_EQ(S_FALSE, hr) << "the end is marked";
            ASSERT_EQ(static_cast<size_t>(total), bytes.size());
            EXPECT_TRUE(bytes == Records(0, static_cast<LONG>(total)));
            EXPECT_EQ(total, reader.Position());
            // A value no correct read leaves here, so the check for 0 proves that Read sets the
            // count even when it has nothing to give.
            LONG got = 7;
            EXPECT_EQ(S_FALSE, reader.Read(buffer.data(), c.readSize, &got));
            EXPECT_EQ(0, got);
            EXPECT_EQ(0, fake.syncReads.load());
        }
        EXPECT_EQ(1, fake.Refs()) << "the reader keeps a reference";
        EXPECT_EQ(0, fake.AllocatorRefsBesidesOurs()) << "the allocator or its sample is still held";
    }
}

TEST(UpstreamReader, AReadWaitsOnlyItsTimeOutAndTheRequestStaysAsked) {
    FakeAsyncReader fake(MiB, 1);
    fake.mode = FakeAsyncReader::Mode::Hold;
    CUpstreamReader reader(&fake, kWaitMs);
    std::vector<BYTE> buffer(0x6000);
    LONG got = 7;
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(VFW_E_TIMEOUT, reader.Read(buffer.data(), 0x6000, &got));
        EXPECT_EQ(0, got);
    }
    EXPECT_EQ(1, fake.requests.load()) << "asked again while the first request was out";
    fake.AnswerHeld();
    // The answer comes to a smaller read; the rest goes to the next one.
    ASSERT_EQ(S_OK, reader.Read(buffer.data(), 100, &got));
    ASSERT_EQ(100, got);
    EXPECT_EQ(Records(0, 100), std::vector<BYTE>(buffer.begin(), buffer.begin() + 100));
    // Only what is left of the first answer comes, 24576 - 100 = 24476 bytes. The reader does not
    // ask for more to fill the buffer, as the request count below confirms.
    ASSERT_EQ(S_OK, reader.Read(buffer.data(), 0x6000, &got));
    ASSERT_EQ(0x6000 - 100, got);
    EXPECT_EQ(Records(100, 0x6000 - 100), std::vector<BYTE>(buffer.begin(), buffer.begin() + got));
    EXPECT_EQ(1, fake.requests.load());
    // The position counts bytes handed out, here 100 + 24476.
    EXPECT_EQ(0x6000, reader.Position());
}

TEST(UpstreamReader, AShortAnswerIsWhatCameAndReadingGoesOnAfterIt) {
    FakeAsyncReader fake(MiB, 1);
    CUpstreamReader reader(&fake, kWaitMs);
    std::vector<BYTE> buffer(0x6000);
    LONG got = 0;
    fake.answerAtMost = 1000;
    ASSERT_EQ(S_OK, reader.Read(buffer.data(), 0x6000, &got)) << "a short answer is no end of the stream";
    ASSERT_EQ(1000, got);
    EXPECT_EQ(Records(0, 1000), std::vector<BYTE>(buffer.begin(), buffer.begin() + got));
    fake.answerAtMost = 0;
    EXPECT_EQ(VFW_E_TIMEOUT, reader.Read(buffer.data(), 0x6000, &got)) << "an empty answer is nothing yet";
    EXPECT_EQ(0, got);
    fake.answerAtMost = -1;
    ASSERT_EQ(S_OK, reader.Read(buffer.data(), 0x6000, &got));
    ASSERT_EQ(0x6000, got);
    // The empty answer moved nothing, so these bytes start at 1000, right after the short answer.
    EXPECT_EQ(Records(1000, 0x6000), buffer);
    EXPECT_EQ(1000 + 0x6000, reader.Position());
}

TEST(UpstreamReader, ACancelHandsTheRequestBackAndMovesNothing) {
    for (FakeAsyncReader::Mode mode : {FakeAsyncReader::Mode::Hold, FakeAsyncReader::Mode::BlockInRequest}) {
        SCOPED_TRACE(mode == FakeAsyncReader::Mode::Hold ? "held request" : "request that blocks");
        FakeAsyncReader fake(MiB, 1);
        {
            CUpstreamReader reader(&fake, kWaitMs);
            std::vector<BYTE> buffer(0x6000);
            LONG got = 0;
            // Moves the position off zero first, so the last check can tell a reader that stayed
            // in place from one that started over or skipped ahead.
            ASSERT_EQ(S_OK, reader.Read(buffer.data(), 0x6000, &got));

            fake.mode = mode;
            std::atomic<HRESULT> result{S_OK};
            std::atomic<bool> done{false};
            // Reads as the writer does: on until something other than a time-out.
            std::thread writer([&] {
                std::vector<BYTE> bytes(0x6000);
                LONG n = 0;
                HRESULT hr;
                do {
                    hr = reader.Read(bytes.data(), 0x6000, &n);
                } while (hr == VFW_E_TIMEOUT && !done);
                result = hr;
            });
            // The cancel must meet a request that is really out. Held shows that for the one mode,
            // blockedRequests for the other, where the writer is still inside Request.
            ASSERT_TRUE(WaitFor([&] { return fake.Held() == 1 || fake.blockedRequests == 1; }));
            reader.BeginCancel();
            // Set after BeginCancel, so a writer whose Read reports a time-out leaves its loop
            // instead of reading again.
            done = true;
            // Joined before EndCancel, so the writer is out of the reader while the flush is still
            // on.
            writer.join();
            EXPECT_TRUE(FAILED(result.load()));
            reader.EndCancel();
            EXPECT_EQ(1, fake.flushes.load());
            EXPECT_EQ(1, fake.endFlushes.load());

            // Reading goes on where it stood.
            fake.mode = FakeAsyncReader::Mode::Answer;
            HRESULT hr;
            do {
                hr = reader.Read(buffer.data(), 0x6000, &got);
            } while (hr == VFW_E_TIMEOUT);
            ASSERT_EQ(S_OK, hr);
            ASSERT_EQ(0x6000, got);
            EXPECT_EQ(Records(0x6000, 0x6000), buffer);
        }
        EXPECT_EQ(1, fake.Refs());
        EXPECT_EQ(0, fake.AllocatorRefsBesidesOurs());
    }
}

// The reading thread may leave before the flush hands its request back;
// the next read must not get the cancelled answer.
TEST(UpstreamReader, ACancelLeavesNoCancelledAnswerForTheNextRead) {
    FakeAsyncReader fake(MiB, 1);
    fake.mode = FakeAsyncReader::Mode::Hold;
    CUpstreamReader reader(&fake, kWaitMs);
    std::vector<BYTE> buffer(0x6000);
    LONG got = 0;
    // Once this returns no thread is in the reader, yet the request is still out. The cancel
    // itself has to collect the sample that the flush hands back.
    EXPECT_EQ(VFW_E_TIMEOUT, reader.Read(buffer.data(), 0x6000, &got));
    reader.BeginCancel();
    reader.EndCancel();
    EXPECT_EQ(0u, fake.Held());
    fake.mode = FakeAsyncReader::Mode::Answer;
    ASSERT_EQ(S_OK, reader.Read(buffer.data(), 0x6000, &got));
    ASSERT_EQ(0x6000, got);
    // Nothing had been delivered before the cancel, so the bytes begin at 0.
    EXPECT_EQ(Records(0, 0x6000), buffer);
}

TEST(UpstreamReader, GoingAwayWithARequestOutFlushesItBack) {
    FakeAsyncReader fake(MiB, 1);
    fake.mode = FakeAsyncReader::Mode::Hold;
    {
        CUpstreamReader reader(&fake, kWaitMs);
        std::vector<BYTE> buffer(0x6000);
        LONG got = 0;
        // The inner scope ends with the request still held, so the reader's destruction has to
        // flush, collect the sample and drop its references, which the checks below count.
        EXPECT_EQ(VFW_E_TIMEOUT, reader.Read(buffer.data(), 0x6000, &got));
    }
    EXPECT_EQ(1, fake.flushes.load());
    EXPECT_EQ(1, fake.endFlushes.load());
    EXPECT_EQ(1, fake.Refs());
    EXPECT_EQ(0, fake.AllocatorRefsBesidesOurs());
}

// The time-shift writer over the filter's reader of an upstream that never
// answers by itself: every stop hands the writer's request back and the
// writer ends normally (a forced end would fail this program).
TEST(UpstreamReader, StoppingTimeShiftingOverAnUpstreamThatNeverAnswersEndsTheWriterNormally) {
    for (FakeAsyncReader::Mode mode : {FakeAsyncReader::Mode::Hold, FakeAsyncReader::Mode::BlockInRequest}) {
        SCOPED_TRACE(mode == FakeAsyncReader::Mode::Hold ? "held request" : "request that blocks");
        TempFolder folder;
        const std::string prefix = folder.File("ts");
        FakeAsyncReader fake(CTimeShiftStream::kConnectedLength, 1);
        {
            // Declared after the fake and in an inner scope, so the stream and the reader it was
            // given are gone before the references are counted.
            CTimeShiftStream stream;
            ASSERT_TRUE(stream.SetPathPrefix(prefix.c_str()));
            ASSERT_TRUE(stream.SetRingSize(4 * MiB));
            stream.AttachUpstream(std::make_shared<CUpstreamReader>(&fake, kWaitMs));
            fake.mode = mode;
            // The second round shows that a stopped stream can start again: each round adds
            // exactly one request, one flush and one end of flush.
            for (LONG round = 1; round <= 2; ++round) {
                ASSERT_EQ(S_OK, stream.StartTimeShifting());
                // Stopping before the writer has asked would not exercise the cancel, so the test
                // waits for this round's request.
                ASSERT_TRUE(WaitFor([&] { return fake.requests == round; }));
                stream.StopTimeShifting();
                EXPECT_EQ(0, stream.ForcedWriterStops());
                EXPECT_EQ(round, fake.flushes.load());
                EXPECT_EQ(round, fake.endFlushes.load());
                EXPECT_EQ(0, stream.WritePosition());
                EXPECT_FALSE(FileExists(prefix + "0"));
            }
            // Live: the bytes from the start, none lost to the cancelled reads.
            fake.mode = FakeAsyncReader::Mode::Answer;
            std::vector<BYTE> buffer(100 * KiB);
            LONG got = 0;
            stream.Lock();
            // Reads directly with time-shifting stopped, between Lock and Unlock. Starting at byte
            // 0 shows that neither cancelled round moved the reader's position.
            HRESULT hr = stream.Read(buffer.data(), 100 * KiB, FALSE, &got);
            stream.Unlock();
            ASSERT_EQ(S_OK, hr);
            ASSERT_EQ(100 * KiB, got);
            EXPECT_EQ(Records(0, 100 * KiB), buffer);
        }
        EXPECT_EQ(1, fake.Refs());
        EXPECT_EQ(0, fake.AllocatorRefsBesidesOurs());
    }
}

}  // namespace
