// Media types, the memory allocator and its samples, and aggregation of a
// non-delegating unknown.
#include <gtest/gtest.h>

#include <cstring>
#include <thread>

#include "dshow/tests/TestFilters.h"
#include "testsupport/WaitFor.h"

using namespace dshow_test;

namespace {

// ---------------------------------------------------------------- media types

class CountedUnknown : public IUnknown {
public:
    // The object lives on the test's stack, so its count only records the calls made on it: it
    // starts at 1 for the test itself, and Release never deletes.
    STDMETHODIMP QueryInterface(REFIID, void** ppv) override {
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ++count; }
    STDMETHODIMP_(ULONG) Release() override { return --count; }
    ULONG count = 1;
};

// The expected counts follow who holds the unknown: the test makes 1, original 2, copy 3 and the
// created structure 4, then back down to 1 as each lets go.
TEST(MediaType, CopiesOwnTheirFormatAndUnknown) {
    CountedUnknown unknown;
    CMediaType original = StreamType();
    const BYTE format[] = {1, 2, 3, 4, 5};
    ASSERT_TRUE(original.SetFormat(format, sizeof(format)));
    // Assigning the raw pointer takes no reference, so the test adds one by hand; InitMediaType
    // gives it back at the end.
    original.pUnk = &unknown;
    unknown.AddRef();
    {
        CMediaType copy(original);
        EXPECT_TRUE(copy == original);
        // Different addresses with equal bytes prove a deep copy. A shared block would be freed
        // twice.
        EXPECT_NE(copy.Format(), original.Format());
        EXPECT_EQ(0, std::memcmp(copy.Format(), format, sizeof(format)));
        EXPECT_EQ(3u, unknown.count);

        AM_MEDIA_TYPE* created = CreateMediaType(&copy);
        ASSERT_NE(nullptr, created);
        EXPECT_EQ(4u, unknown.count);
        DeleteMediaType(created);
        EXPECT_EQ(3u, unknown.count);

        const BYTE other[] = {1, 2, 3, 4, 6};
        // Only the last byte differs, 6 against 5, so the comparison has to read the whole format
        // block to notice.
        copy.SetFormat(other, sizeof(other));
        EXPECT_FALSE(copy == original);
        // The copy already holds the unknown, so the assignment must drop one reference for the
        // one it takes; otherwise the count after this scope would not be 2.
        copy = original;
        EXPECT_TRUE(copy == original);
    }
    EXPECT_EQ(2u, unknown.count);
    original.InitMediaType();
    EXPECT_EQ(1u, unknown.count);
    EXPECT_FALSE(original.IsValid());
}

TEST(MediaType, PartialTypesMatchOnTheFieldsTheyGive) {
    CMediaType full = StreamType();
    struct Case {
        const GUID* major;
        const GUID* sub;
        bool partial;
        bool matches;
    };
    // GUID_NULL stands for a field left open. The fourth row leaves the major type open and
    // matches on the subtype alone; the fifth agrees on the major type but names another subtype,
    // so it fails. All five count as partial, since none gives a format type.
    const Case cases[] = {
        {&GUID_NULL, &GUID_NULL, true, true},
        {&MEDIATYPE_Stream, &GUID_NULL, true, true},
        {&MEDIATYPE_Video, &GUID_NULL, true, false},
        {&GUID_NULL, &MEDIASUBTYPE_MPEG2_TRANSPORT, true, true},
        {&MEDIATYPE_Stream, &MEDIASUBTYPE_MPEG2_PROGRAM, true, false},
    };
    for (const Case& c : cases) {
        CMediaType partial(c.major);
        partial.SetSubtype(c.sub);
        // Comparing with FALSE turns the BOOL into a bool, so that both sides of the check have
        // the same type.
        EXPECT_EQ(c.partial, partial.IsPartiallySpecified() != FALSE);
        EXPECT_EQ(c.matches, full.MatchesPartial(&partial) != FALSE);
    }
    EXPECT_FALSE(full.IsPartiallySpecified());
}

// ---------------------------------------------------------------- allocator

// A memory allocator that tells how many GetBuffer calls wait for a sample.
class WatchedAllocator : public CMemAllocator {
public:
    WatchedAllocator() : CMemAllocator(TEXT("Test allocator"), nullptr, nullptr) {}
    // Takes the allocator's own lock, because other threads change the count as they enter and
    // leave GetBuffer.
    LONG Waiting() {
        CAutoLock lock(&m_Lock);
        return m_lWaiting;
    }
};

struct AllocatorFixture : ::testing::Test {
    // Declared before allocator, whose initializer uses it. The ComRef holds the reference; this
    // raw pointer is there to reach Waiting(), which the interface lacks.
    WatchedAllocator* object = new WatchedAllocator;
    ComRef<IMemAllocator> allocator{object};

    HRESULT Set(LONG count, LONG size, LONG align = 1, LONG prefix = 0) {
        ALLOCATOR_PROPERTIES request = {count, size, align, prefix};
        ALLOCATOR_PROPERTIES actual = {};
        return allocator->SetProperties(&request, &actual);
    }
};

TEST_F(AllocatorFixture, RefusesBadPropertiesAndUncommittedUse) {
    struct Case {
        LONG count, size, align;
        HRESULT expected;
    };
    // Alignments 0 and 3 are not powers of two and are refused, as are zero buffers and a zero
    // size. The last row succeeds and leaves the allocator with valid properties.
    for (const Case& c : {Case{2, 100, 0, VFW_E_BADALIGN}, Case{2, 100, 3, VFW_E_BADALIGN},
                          Case{0, 100, 1, E_INVALIDARG}, Case{2, 0, 1, E_INVALIDARG}, Case{2, 100, 16, S_OK}})
        EXPECT_EQ(c.expected, Set(c.count, c.size, c.align)) << c.count << " " << c.size << " " << c.align;

    // The properties are set by now but nothing was committed. The junk pointer shows that a
    // failed GetBuffer writes null instead of leaving the caller's value in place.
    IMediaSample* sample = reinterpret_cast<IMediaSample*>(1);
    EXPECT_EQ(VFW_E_NOT_COMMITTED, allocator->GetBuffer(&sample, nullptr, nullptr, 0));
    EXPECT_EQ(nullptr, sample);

    // This allocator never got any properties, unlike the fixture's, so already its Commit fails.
    ComRef<IMemAllocator> fresh(new CMemAllocator(TEXT("Fresh"), nullptr, nullptr));
    EXPECT_EQ(VFW_E_SIZENOTSET, fresh->Commit());
}

TEST_F(AllocatorFixture, HandsOutAlignedSamplesThatHoldTheAllocator) {
    ASSERT_EQ(S_OK, Set(2, 1000, 64, 8));
    ALLOCATOR_PROPERTIES actual = {};
    allocator->GetProperties(&actual);
    EXPECT_EQ(2, actual.cBuffers);
    EXPECT_EQ(1000, actual.cbBuffer);
    ASSERT_EQ(S_OK, allocator->Commit());
    EXPECT_EQ(VFW_E_ALREADY_COMMITTED, Set(3, 1000));

    IMediaSample* first = nullptr;
    IMediaSample* second = nullptr;
    ASSERT_EQ(S_OK, allocator->GetBuffer(&first, nullptr, nullptr, 0));
    ASSERT_EQ(S_OK, allocator->GetBuffer(&second, nullptr, nullptr, 0));
    // The test's own reference plus one for each of the two samples out gives 3.
    EXPECT_EQ(3u, RefCount(allocator.get()));
    for (IMediaSample* sample : {first, second}) {
        BYTE* data = nullptr;
        sample->GetPointer(&data);
        // The alignment of 64 holds for the data pointer, not for the start of the 8-byte prefix
        // in front of it.
        EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(data) % 64);
        EXPECT_EQ(1000, sample->GetSize());
        std::memset(data - 8, 0xAB, 1008);  // prefix and buffer are ours to write
    }
    IMediaSample* third = reinterpret_cast<IMediaSample*>(1);
    // Both buffers are out, so without AM_GBF_NOWAIT this call would block the test for good.
    EXPECT_EQ(VFW_E_TIMEOUT, allocator->GetBuffer(&third, nullptr, nullptr, AM_GBF_NOWAIT));
    EXPECT_EQ(nullptr, third);

    // Samples out keep their memory through a decommit.
    ASSERT_EQ(S_OK, allocator->Decommit());
    EXPECT_EQ(VFW_E_NOT_COMMITTED, allocator->GetBuffer(&third, nullptr, nullptr, 0));
    BYTE* data = nullptr;
    first->GetPointer(&data);
    data[999] = 1;
    EXPECT_EQ(0u, first->Release());
    // One sample is still out, so the properties stay locked. Once the second is back, only the
    // test's reference is left and a new layout is accepted.
    EXPECT_EQ(VFW_E_BUFFERS_OUTSTANDING, Set(3, 1000));
    EXPECT_EQ(0u, second->Release());
    EXPECT_EQ(1u, RefCount(allocator.get()));
    EXPECT_EQ(S_OK, Set(3, 500));
    EXPECT_EQ(S_OK, allocator->Commit());
    allocator->Decommit();
}

TEST_F(AllocatorFixture, DecommitWakesAThreadWaitingForASample) {
    ASSERT_EQ(S_OK, Set(1, 100));
    ASSERT_EQ(S_OK, allocator->Commit());
    IMediaSample* held = nullptr;
    ASSERT_EQ(S_OK, allocator->GetBuffer(&held, nullptr, nullptr, 0));

    HRESULT waited = S_OK;
    // The only buffer is held and the flags are 0, so GetBuffer has to wait. The lambda writes
    // waited by reference, which is why the test reads it only after the join.
    std::thread waiter([&] {
        IMediaSample* sample = nullptr;
        waited = allocator->GetBuffer(&sample, nullptr, nullptr, 0);
        if (sample)
            sample->Release();
    });
    // Decommit must find the thread already waiting. Run too early, it would make GetBuffer fail
    // at once and the wake-up would go untested.
    EXPECT_TRUE(lumarq::test::WaitFor([&] { return object->Waiting() == 1; }));
    allocator->Decommit();
    waiter.join();
    EXPECT_EQ(VFW_E_NOT_COMMITTED, waited);
    // The sample went out before the decommit and still holds the allocator, so it has to be given
    // back.
    held->Release();
}

TEST_F(AllocatorFixture, ReleasedSampleWakesAWaiterAndComesBackClean) {
    ASSERT_EQ(S_OK, Set(1, 100));
    ASSERT_EQ(S_OK, allocator->Commit());
    IMediaSample* held = nullptr;
    ASSERT_EQ(S_OK, allocator->GetBuffer(&held, nullptr, nullptr, 0));
    // These calls leave marks that the next user of the sample must not see: a sync point, a
    // length of 10 and a media type.
    held->SetSyncPoint(TRUE);
    held->SetActualDataLength(10);
    CMediaType type = StreamType();
    held->SetMediaType(&type);

    IMediaSample* next = nullptr;
    // With one buffer in all, the waiter can only get the sample that held gives back, so next
    // shows what the return cleared.
    std::thread waiter([&] { allocator->GetBuffer(&next, nullptr, nullptr, 0); });
    EXPECT_TRUE(lumarq::test::WaitFor([&] { return object->Waiting() == 1; }));
    held->Release();
    waiter.join();
    ASSERT_NE(nullptr, next);
    EXPECT_EQ(S_FALSE, next->IsSyncPoint());
    // The length is the full buffer size of 100 again, not the 10 set before.
    EXPECT_EQ(100, next->GetActualDataLength());
    AM_MEDIA_TYPE* changed = reinterpret_cast<AM_MEDIA_TYPE*>(1);
    EXPECT_EQ(S_FALSE, next->GetMediaType(&changed));
    EXPECT_EQ(nullptr, changed);
    next->Release();
    allocator->Decommit();
}

TEST_F(AllocatorFixture, SampleKeepsItsStreamProperties) {
    ASSERT_EQ(S_OK, Set(1, 100));
    ASSERT_EQ(S_OK, allocator->Commit());
    IMediaSample* sample = nullptr;
    REFERENCE_TIME start = 5;
    REFERENCE_TIME stop = 9;
    // GetBuffer stamps the sample with the times passed in, which are read back below as 5 and 9.
    ASSERT_EQ(S_OK, allocator->GetBuffer(&sample, &start, &stop, 0));

    REFERENCE_TIME gotStart = 0;
    REFERENCE_TIME gotStop = 0;
    EXPECT_EQ(S_OK, sample->GetTime(&gotStart, &gotStop));
    EXPECT_EQ(5, gotStart);
    EXPECT_EQ(9, gotStop);
    // A start without a stop still reads back with a success code; clearing both leaves no time at
    // all, which is an error.
    sample->SetTime(&start, nullptr);
    EXPECT_EQ(VFW_S_NO_STOP_TIME, sample->GetTime(&gotStart, &gotStop));
    sample->SetTime(nullptr, nullptr);
    EXPECT_EQ(VFW_E_SAMPLE_TIME_NOT_SET, sample->GetTime(&gotStart, &gotStop));

    LONGLONG mediaStart = 0;
    LONGLONG mediaStop = 0;
    EXPECT_EQ(VFW_E_MEDIA_TIME_NOT_SET, sample->GetMediaTime(&mediaStart, &mediaStop));
    // A length of 101 is one past the 100-byte buffer; 100 is the largest that fits.
    EXPECT_EQ(VFW_E_BUFFER_OVERFLOW, sample->SetActualDataLength(101));
    EXPECT_EQ(S_OK, sample->SetActualDataLength(100));
    EXPECT_EQ(S_FALSE, sample->IsDiscontinuity());
    sample->SetDiscontinuity(TRUE);
    EXPECT_EQ(S_OK, sample->IsDiscontinuity());

    IUnknown* other = nullptr;
    // The sample does not answer for its allocator, although it holds a reference on it.
    EXPECT_EQ(E_NOINTERFACE, sample->QueryInterface(IID_IMemAllocator, reinterpret_cast<void**>(&other)));
    sample->Release();
    allocator->Decommit();
}

// ---------------------------------------------------------------- aggregation

class OuterUnknown : public IUnknown {
public:
    // Answers IUnknown with itself and passes other requests to the inner object's non-delegating
    // side. The inner's plain QueryInterface would delegate straight back here without end.
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override {
        if (riid == IID_IUnknown) {
            *ppv = this;
            AddRef();
            return S_OK;
        }
        ++forwarded;
        return inner->NonDelegatingQueryInterface(riid, ppv);
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ++count; }
    STDMETHODIMP_(ULONG) Release() override { return --count; }
    ULONG count = 1;
    int forwarded = 0;
    INonDelegatingUnknown* inner = nullptr;
};

TEST(Aggregation, InnerObjectDelegatesItsIUnknownToTheOuter) {
    OuterUnknown outer;
    auto* inner = new CMemAllocator(TEXT("Inner"), &outer, nullptr);
    outer.inner = inner;
    // Gives the test its own hold on the inner object, which the final NonDelegatingRelease ends.
    inner->NonDelegatingAddRef();

    IMemAllocator* allocator = nullptr;
    ASSERT_EQ(S_OK, inner->NonDelegatingQueryInterface(IID_IMemAllocator, reinterpret_cast<void**>(&allocator)));
    EXPECT_EQ(2u, outer.count);  // references on the interface count on the outer

    IUnknown* identity = nullptr;
    // The request travels to the outer, which returns itself. Its count goes from 2 to 3, and the
    // two releases below bring it back to 1.
    ASSERT_EQ(S_OK, allocator->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&identity)));
    EXPECT_EQ(&outer, identity);
    identity->Release();
    allocator->Release();
    EXPECT_EQ(1u, outer.count);

    // The inner unknown is the object's own.
    IUnknown* innerUnknown = nullptr;
    ASSERT_EQ(S_OK, inner->NonDelegatingQueryInterface(IID_IUnknown, reinterpret_cast<void**>(&innerUnknown)));
    EXPECT_NE(static_cast<IUnknown*>(&outer), innerUnknown);
    EXPECT_EQ(1u, outer.count);
    // This pointer counts on the inner object alone: 1 from the test, 2 with the pointer, and 1
    // again after its release.
    EXPECT_EQ(1u, innerUnknown->Release());

    // Read just before the last release, so a drop of 1 shows that the destructor ran.
    LONG before = CUnknown::ObjectsActive();
    EXPECT_EQ(0u, inner->NonDelegatingRelease());
    EXPECT_EQ(before - 1, CUnknown::ObjectsActive());
}

}  // namespace
