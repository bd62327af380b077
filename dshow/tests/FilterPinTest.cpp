// Filters and pins through their interfaces: what they expose, reference
// counts, enumerators, connection, state changes and delivery.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "dshow/tests/TestFilters.h"
#include "testsupport/Com.h"
#include "testsupport/WaitFor.h"

using namespace dshow_test;

namespace {

using lumarq::test::ComInit;

// Releases what it finds, so that probing leaves the object's count as it was.
bool Exposes(IUnknown* object, REFIID iid) {
    IUnknown* found = nullptr;
    HRESULT hr = object->QueryInterface(iid, reinterpret_cast<void**>(&found));
    if (found)
        found->Release();
    return hr == S_OK;
}

// The order of the members matters. com comes first and so outlives both filters, and the raw
// objects come before the references that own them. out and in are borrowed from the filters and
// take no reference.
struct FilterPinFixture : ::testing::Test {
    ComInit com;
    CountingSource* sourceObject = new CountingSource;
    CountingSink* sinkObject = new CountingSink;
    ComRef<IBaseFilter> source{sourceObject};
    ComRef<IBaseFilter> sink{sinkObject};
    IPin* out = sourceObject->stream;
    IPin* in = &sinkObject->input;

    // Stops both filters first, since a pin refuses to disconnect while its filter is paused or
    // running. Connected pins hold each other's filter, so without the two Disconnect calls
    // neither filter would be freed.
    void TearDown() override {
        source->Stop();
        sink->Stop();
        out->Disconnect();
        in->Disconnect();
    }
};

TEST_F(FilterPinFixture, ExposesFilterAndPinInterfacesOnly) {
    struct Case {
        IUnknown* object;
        const IID* iid;
        bool exposed;
        const char* what;
    };
    // The refusals matter as much as the successes: a pin must not answer for its filter, nor a
    // filter for its pins, and of the two pins only the input offers IMemInputPin.
    const Case cases[] = {
        {source.get(), &IID_IUnknown, true, "filter IUnknown"},
        {source.get(), &IID_IPersist, true, "filter IPersist"},
        {source.get(), &IID_IMediaFilter, true, "filter IMediaFilter"},
        {source.get(), &IID_IBaseFilter, true, "filter IBaseFilter"},
        {source.get(), &IID_IPin, false, "filter IPin"},
        {source.get(), &IID_IMediaSeeking, false, "filter IMediaSeeking"},
        {source.get(), &IID_IKsPropertySet, false, "filter IKsPropertySet"},
        {out, &IID_IPin, true, "output IPin"},
        {out, &IID_IUnknown, true, "output IUnknown"},
        {out, &IID_IMemInputPin, false, "output IMemInputPin"},
        {out, &IID_IBaseFilter, false, "output IBaseFilter"},
        {out, &IID_IAsyncReader, false, "output IAsyncReader"},
        {in, &IID_IPin, true, "input IPin"},
        {in, &IID_IMemInputPin, true, "input IMemInputPin"},
        {in, &IID_IBaseFilter, false, "input IBaseFilter"},
        {in, &IID_IMediaSeeking, false, "input IMediaSeeking"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.exposed, Exposes(c.object, *c.iid)) << c.what;

    // A pin is an object of its own: its IUnknown is not the filter's.
    IUnknown* filterUnknown = nullptr;
    IUnknown* pinUnknown = nullptr;
    // Both pointers are asked for as IID_IUnknown, because COM makes that pointer alone an
    // object's identity; other interface pointers could not be compared this way.
    source->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&filterUnknown));
    out->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&pinUnknown));
    EXPECT_NE(filterUnknown, pinUnknown);
    filterUnknown->Release();
    pinUnknown->Release();
}

TEST_F(FilterPinFixture, ReferencesFollowEveryCallThatHandsOutAnObject) {
    // The fixture's ComRef accounts for this 1. The counts below are this base plus what each call
    // handed out.
    EXPECT_EQ(1u, RefCount(source.get()));

    // Pins count on their filter.
    EXPECT_EQ(2u, out->AddRef());
    EXPECT_EQ(1u, out->Release());

    IEnumPins* pins = nullptr;
    ASSERT_EQ(S_OK, source->EnumPins(&pins));
    // The enumerator has a count of its own, at 1, and holds one reference on the filter, which
    // makes 2. The pin from Next adds another and makes 3.
    EXPECT_EQ(2u, RefCount(source.get()));
    EXPECT_EQ(1u, RefCount(pins));
    IPin* pin = nullptr;
    ASSERT_EQ(S_OK, pins->Next(1, &pin, nullptr));
    EXPECT_EQ(out, pin);
    EXPECT_EQ(3u, RefCount(source.get()));
    pin->Release();
    // The last release of the enumerator also gives back its hold on the filter.
    EXPECT_EQ(0u, pins->Release());
    EXPECT_EQ(1u, RefCount(source.get()));

    ASSERT_EQ(S_OK, source->FindPin(L"Out", &pin));
    EXPECT_EQ(2u, RefCount(source.get()));
    pin->Release();
    // The variable still has the pointer released above, so the null check shows that a failed
    // search overwrites it.
    EXPECT_EQ(VFW_E_NOT_FOUND, source->FindPin(L"In", &pin));
    EXPECT_EQ(nullptr, pin);

    PIN_INFO info = {};
    ASSERT_EQ(S_OK, out->QueryPinInfo(&info));
    EXPECT_EQ(source.get(), info.pFilter);
    EXPECT_STREQ(L"Out", info.achName);
    EXPECT_EQ(PINDIR_OUTPUT, info.dir);
    EXPECT_EQ(2u, RefCount(source.get()));
    // The filter pointer inside PIN_INFO comes with a reference, which the caller has to drop.
    info.pFilter->Release();

    IEnumMediaTypes* types = nullptr;
    ASSERT_EQ(S_OK, out->EnumMediaTypes(&types));
    EXPECT_EQ(2u, RefCount(source.get()));
    types->Release();

    // A connection holds the peer pin, and so the peer filter; the output
    // pin also holds the peer's IMemInputPin.
    ASSERT_EQ(S_OK, out->Connect(in, nullptr));
    // The source has the test's reference plus the input pin's hold on its peer, so 2. The sink
    // has the test's plus two from the output pin, so 3, and ConnectedTo below adds a fourth until
    // peer is released.
    EXPECT_EQ(2u, RefCount(source.get()));
    EXPECT_EQ(3u, RefCount(sink.get()));
    IPin* peer = nullptr;
    ASSERT_EQ(S_OK, out->ConnectedTo(&peer));
    EXPECT_EQ(in, peer);
    EXPECT_EQ(4u, RefCount(sink.get()));
    peer->Release();
    // Disconnect drops only the holds of the pin it is called on, so both ends must be called
    // before the counts are back at 1.
    ASSERT_EQ(S_OK, out->Disconnect());
    ASSERT_EQ(S_OK, in->Disconnect());
    EXPECT_EQ(1u, RefCount(source.get()));
    EXPECT_EQ(1u, RefCount(sink.get()));
}

TEST_F(FilterPinFixture, PinEnumeratorWalksSkipsClonesAndNoticesNewPins) {
    IEnumPins* pins = nullptr;
    ASSERT_EQ(S_OK, source->EnumPins(&pins));
    HRESULT hr = S_OK;
    // The source now has two pins, while the enumerator was made when it had one. Next, Skip and
    // Clone therefore report it as out of sync until Reset takes up the new set.
    new CountingStream(sourceObject, &hr);  // owned by the filter from now on
    ASSERT_EQ(S_OK, hr);

    IPin* got[3] = {};
    ULONG fetched = 9;
    EXPECT_EQ(VFW_E_ENUM_OUT_OF_SYNC, pins->Next(1, got, &fetched));
    EXPECT_EQ(VFW_E_ENUM_OUT_OF_SYNC, pins->Skip(1));
    IEnumPins* clone = nullptr;
    EXPECT_EQ(VFW_E_ENUM_OUT_OF_SYNC, pins->Clone(&clone));
    EXPECT_EQ(S_OK, pins->Reset());

    // Asking for more than one pin without a place for the number fetched is refused, as the
    // caller could not tell how many arrived. For a single pin the return code says enough.
    EXPECT_EQ(E_INVALIDARG, pins->Next(2, got, nullptr));
    EXPECT_EQ(S_OK, pins->Next(1, got, nullptr));
    got[0]->Release();
    // One of the two pins is already taken, so a request for 2 yields 1 with S_FALSE, and the
    // request after it yields none.
    EXPECT_EQ(S_FALSE, pins->Next(2, got, &fetched));
    EXPECT_EQ(1u, fetched);
    got[0]->Release();
    EXPECT_EQ(S_FALSE, pins->Next(1, got, &fetched));
    EXPECT_EQ(0u, fetched);

    pins->Reset();
    // Three asked of two gives both, with the first pin in front. Only got[0] and got[1] are
    // filled, so only those are released.
    EXPECT_EQ(S_FALSE, pins->Next(3, got, &fetched));
    EXPECT_EQ(2u, fetched);
    EXPECT_EQ(out, got[0]);
    got[0]->Release();
    got[1]->Release();

    pins->Reset();
    // A skip past the end fails without moving: Skip(2) still succeeds right after it, and then
    // nothing is left to skip.
    EXPECT_EQ(S_FALSE, pins->Skip(3));
    EXPECT_EQ(S_OK, pins->Skip(2));
    EXPECT_EQ(S_FALSE, pins->Skip(1));

    pins->Reset();
    EXPECT_EQ(S_OK, pins->Skip(1));
    // The clone takes over the position, here after the first pin, so both enumerators return the
    // second pin next.
    ASSERT_EQ(S_OK, pins->Clone(&clone));
    IPin* fromClone = nullptr;
    IPin* fromOriginal = nullptr;
    EXPECT_EQ(S_OK, clone->Next(1, &fromClone, nullptr));
    EXPECT_EQ(S_OK, pins->Next(1, &fromOriginal, nullptr));
    EXPECT_EQ(fromClone, fromOriginal);
    EXPECT_NE(out, fromClone);
    fromClone->Release();
    fromOriginal->Release();
    clone->Release();
    pins->Release();
    EXPECT_EQ(1u, RefCount(source.get()));
}

TEST_F(FilterPinFixture, MediaTypeEnumeratorWalksTheOfferedTypes) {
    IEnumMediaTypes* types = nullptr;
    ASSERT_EQ(S_OK, in->EnumMediaTypes(&types));
    AM_MEDIA_TYPE* got[2] = {};
    ULONG fetched = 9;
    // The input offers a single type, so the second Next finds none. Next allocates each structure
    // it returns, and the test frees it with DeleteMediaType.
    ASSERT_EQ(S_OK, types->Next(1, got, &fetched));
    EXPECT_EQ(1u, fetched);
    EXPECT_TRUE(CMediaType(*got[0]) == StreamType());
    DeleteMediaType(got[0]);
    EXPECT_EQ(S_FALSE, types->Next(1, got, &fetched));
    EXPECT_EQ(0u, fetched);
    EXPECT_EQ(E_INVALIDARG, types->Next(2, got, nullptr));

    types->Reset();
    // Two asked and one there gives S_FALSE, yet got[0] is filled and has to be freed like any
    // other.
    EXPECT_EQ(S_FALSE, types->Next(2, got, &fetched));
    EXPECT_EQ(1u, fetched);
    DeleteMediaType(got[0]);

    types->Reset();
    // The failed Skip(2) leaves the position at the start, so that Skip(1) can still reach the
    // end.
    EXPECT_EQ(S_FALSE, types->Skip(2));
    EXPECT_EQ(S_OK, types->Skip(1));
    EXPECT_EQ(S_FALSE, types->Skip(1));
    IEnumMediaTypes* clone = nullptr;
    ASSERT_EQ(S_OK, types->Clone(&clone));
    // The clone was taken at the end of the list and has nothing to return until it is reset.
    EXPECT_EQ(S_FALSE, clone->Next(1, got, &fetched));
    clone->Reset();
    EXPECT_EQ(S_OK, clone->Next(1, got, nullptr));
    DeleteMediaType(got[0]);
    clone->Release();
    types->Release();
    EXPECT_EQ(1u, RefCount(sink.get()));
}

TEST_F(FilterPinFixture, ConnectsNegotiatesAndDisconnects) {
    AM_MEDIA_TYPE unconnected;
    // Filling the structure with junk lets the checks below show that ConnectionMediaType clears
    // it even when it fails.
    std::memset(&unconnected, 0xcc, sizeof(unconnected));
    EXPECT_EQ(VFW_E_NOT_CONNECTED, out->ConnectionMediaType(&unconnected));
    EXPECT_EQ(GUID_NULL, unconnected.majortype);
    EXPECT_EQ(nullptr, unconnected.pbFormat);
    IPin* peer = reinterpret_cast<IPin*>(1);
    EXPECT_EQ(VFW_E_NOT_CONNECTED, out->ConnectedTo(&peer));
    EXPECT_EQ(nullptr, peer);
    EXPECT_EQ(S_FALSE, out->Disconnect());

    // Wrong direction, refused type, then a partial type that matches.
    EXPECT_EQ(VFW_E_INVALID_DIRECTION, out->Connect(out, nullptr));
    // Major type, subtype and format type are all given, so this is no partial type and it is
    // tried just as it stands.
    CMediaType video(&MEDIATYPE_Video);
    video.SetSubtype(&MEDIASUBTYPE_RGB24);
    video.SetFormatType(&FORMAT_None);
    EXPECT_EQ(VFW_E_TYPE_NOT_ACCEPTED, out->Connect(in, &video));
    EXPECT_EQ(VFW_E_NOT_CONNECTED, in->ConnectedTo(&peer));
    EXPECT_EQ(S_FALSE, out->QueryAccept(&video));
    CMediaType stream = StreamType();
    EXPECT_EQ(S_OK, out->QueryAccept(&stream));

    // Only the major type is fixed here, and the pins settle the rest between them; the agreed
    // type read back is the complete StreamType().
    CMediaType partial(&MEDIATYPE_Stream);
    ASSERT_EQ(S_OK, out->Connect(in, &partial));
    AM_MEDIA_TYPE agreed = {};
    ASSERT_EQ(S_OK, in->ConnectionMediaType(&agreed));
    EXPECT_TRUE(CMediaType(agreed) == StreamType());
    // The call put its own copy of the type into agreed. FreeMediaType frees what the structure
    // holds; DeleteMediaType would also try to free the structure, which is on the stack.
    FreeMediaType(agreed);
    EXPECT_EQ(VFW_E_ALREADY_CONNECTED, out->Connect(in, nullptr));
    EXPECT_EQ(VFW_E_ALREADY_CONNECTED, in->ReceiveConnection(out, &stream));

    LPWSTR id = nullptr;
    ASSERT_EQ(S_OK, in->QueryId(&id));
    EXPECT_STREQ(L"In", id);
    // QueryId allocates the string with the COM task allocator and leaves it to the caller to
    // free.
    CoTaskMemFree(id);

    ASSERT_EQ(S_OK, source->Pause());
    // Paused is not stopped, so the pin refuses and the connection stays until the source has been
    // stopped.
    EXPECT_EQ(VFW_E_NOT_STOPPED, out->Disconnect());
    ASSERT_EQ(S_OK, source->Stop());
    EXPECT_EQ(S_OK, out->Disconnect());
    EXPECT_EQ(S_OK, in->Disconnect());
    // There is nothing left to undo, which is reported as S_FALSE and not as an error.
    EXPECT_EQ(S_FALSE, in->Disconnect());
}

TEST_F(FilterPinFixture, InputPinRefusesSamplesUnlessStreaming) {
    ASSERT_EQ(S_OK, out->Connect(in, nullptr));
    // The source stays stopped in this test, so the agreed allocator is committed by hand to get a
    // sample out of it.
    IMemAllocator* allocator = sourceObject->stream->Allocator();
    ASSERT_NE(nullptr, allocator);
    ASSERT_EQ(S_OK, allocator->Commit());
    IMediaSample* sample = nullptr;
    ASSERT_EQ(S_OK, allocator->GetBuffer(&sample, nullptr, nullptr, 0));

    IMemInputPin* memInput = &sinkObject->input;
    EXPECT_EQ(VFW_E_WRONG_STATE, memInput->Receive(sample));
    sink->Pause();
    EXPECT_EQ(S_OK, memInput->Receive(sample));
    in->BeginFlush();
    // During a flush the sample is turned away with S_FALSE, which tells the sender to stop but is
    // no error.
    EXPECT_EQ(S_FALSE, memInput->Receive(sample));
    in->EndFlush();
    EXPECT_EQ(S_OK, memInput->Receive(sample));
    // Of the four Receive calls so far, the first came while stopped and the third during the
    // flush, so 2 samples were counted.
    EXPECT_EQ(2, sinkObject->input.samples);

    // A sample that changes to a type the pin refuses ends the stream.
    CMediaType video(&MEDIATYPE_Video);
    sample->SetMediaType(&video);
    EXPECT_EQ(VFW_E_INVALIDMEDIATYPE, memInput->Receive(sample));
    EXPECT_EQ(1, sinkObject->input.endOfStream);
    sample->Release();
    sink->Stop();
}

TEST_F(FilterPinFixture, StateChangesStartAndStopTheStreamingThread) {
    ASSERT_EQ(S_OK, out->Connect(in, nullptr));
    FILTER_STATE state;
    ASSERT_EQ(S_OK, source->GetState(0, &state));
    EXPECT_EQ(State_Stopped, state);
    EXPECT_EQ(E_POINTER, source->GetState(0, nullptr));

    // The sink is paused before the source, so that it accepts samples by the time the source's
    // thread begins to push.
    ASSERT_EQ(S_OK, sink->Pause());
    ASSERT_EQ(S_OK, source->Pause());
    source->GetState(0, &state);
    EXPECT_EQ(State_Paused, state);
    // A source stream pushes from Pause on.
    EXPECT_TRUE(lumarq::test::WaitFor([&] { return sinkObject->input.samples >= 10; }));

    ASSERT_EQ(S_OK, sink->Run(0));
    ASSERT_EQ(S_OK, source->Run(0));
    source->GetState(0, &state);
    EXPECT_EQ(State_Running, state);

    // Downstream stops first, as a graph does; the source's stop ends its
    // thread, so nothing is delivered after it.
    ASSERT_EQ(S_OK, sink->Stop());
    // Stopping the sink alone does not end the source's thread. The source's Stop does, and it
    // returns only once the thread is done, so the count can be read right after it.
    EXPECT_EQ(0, sourceObject->stream->threadsEnded.load());
    ASSERT_EQ(S_OK, source->Stop());
    source->GetState(0, &state);
    EXPECT_EQ(State_Stopped, state);
    EXPECT_EQ(1, sourceObject->stream->threadsEnded.load());
    EXPECT_EQ(0, sinkObject->input.outOfOrder);
}

// A pin that notes whether it is active; told to, it refuses activation.
class ProbePin : public CBasePin {
public:
    ProbePin(CBaseFilter* filter, CCritSec* lock, LPCWSTR name, PIN_DIRECTION direction)
        : CBasePin(TEXT("Probe pin"), filter, lock, nullptr, name, direction) {}
    // Looks at the major type alone, whatever the subtype or format.
    HRESULT CheckMediaType(const CMediaType* type) override {
        return *type->Type() == MEDIATYPE_Stream ? S_OK : S_FALSE;
    }
    // A refusal returns before the flag is set, so active is true only for a pin that really
    // started.
    HRESULT Active() override {
        if (refuse)
            return E_OUTOFMEMORY;
        active = true;
        return S_OK;
    }
    HRESULT Inactive() override {
        active = false;
        return CBasePin::Inactive();
    }
    // No data travels through these pins, so end of stream and flushing have nothing to do.
    STDMETHODIMP EndOfStream() override { return S_OK; }
    STDMETHODIMP BeginFlush() override { return S_OK; }
    STDMETHODIMP EndFlush() override { return S_OK; }

    bool refuse = false;
    bool active = false;
};

class ProbeFilter : public CBaseFilter {
public:
    // The three pins share the filter's lock, which is declared before them and so is destroyed
    // after them.
    explicit ProbeFilter(PIN_DIRECTION direction) : CBaseFilter(TEXT("Probe filter"), nullptr, &m_lock, CLSID_NULL) {
        for (LPCWSTR name : {L"0", L"1", L"2"})
            pins.push_back(std::make_unique<ProbePin>(this, &m_lock, name, direction));
    }
    int GetPinCount() override { return static_cast<int>(pins.size()); }
    // An index out of range gives null instead of reading past the vector.
    CBasePin* GetPin(int n) override { return n >= 0 && n < GetPinCount() ? pins[n].get() : nullptr; }

private:
    CCritSec m_lock;

public:
    std::vector<std::unique_ptr<ProbePin>> pins;
};

// A pin that cannot be activated leaves the whole filter stopped: the pins
// activated before it are stopped again.
TEST(FilterState, PauseThatAPinRefusesLeavesEveryPinInactive) {
    ComInit com;
    auto* filterObject = new ProbeFilter(PINDIR_OUTPUT);
    auto* peerObject = new ProbeFilter(PINDIR_INPUT);
    ComRef<IBaseFilter> filter(filterObject), peer(peerObject);
    CMediaType type = StreamType();
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(S_OK, filterObject->pins[i]->Connect(peerObject->pins[i].get(), &type)) << i;
    auto activeCount = [filterObject] {
        int count = 0;
        for (const auto& pin : filterObject->pins)
            count += pin->active;
        return count;
    };

    // Each pin refuses in turn. With refusing at 2, pins 0 and 1 have already started when the
    // call fails, so a count of 0 shows that they were stopped again; with 0, none had started
    // yet.
    for (int refusing = 0; refusing < 3; ++refusing) {
        filterObject->pins[refusing]->refuse = true;
        EXPECT_EQ(E_OUTOFMEMORY, filter->Pause()) << "pin " << refusing;
        EXPECT_EQ(0, activeCount()) << "pin " << refusing;
        // Starts out as running, so that a GetState that wrote nothing would fail the check.
        FILTER_STATE state = State_Running;
        filter->GetState(0, &state);
        EXPECT_EQ(State_Stopped, state) << "pin " << refusing;
        // Run on a stopped filter goes through Pause first and so meets the same refusal.
        EXPECT_EQ(E_OUTOFMEMORY, filter->Run(0)) << "pin " << refusing;
        EXPECT_EQ(0, activeCount()) << "pin " << refusing;

        filterObject->pins[refusing]->refuse = false;
        // The same filter must now start with all three pins, which shows that the failed attempts
        // left nothing behind.
        EXPECT_EQ(S_OK, filter->Pause());
        EXPECT_EQ(3, activeCount());
        EXPECT_EQ(S_OK, filter->Stop());
        EXPECT_EQ(0, activeCount());
    }
    // Connected pins hold each other's filter, so both ends must let go before either filter can
    // be freed.
    for (int i = 0; i < 3; ++i) {
        filterObject->pins[i]->Disconnect();
        peerObject->pins[i]->Disconnect();
    }
}

TEST_F(FilterPinFixture, DeliversEverySampleThenEndOfStream) {
    // Both settings come before Connect, because the allocator is sized from bufferSize while the
    // pins connect.
    sourceObject->stream->limit = 300;
    sourceObject->stream->bufferSize = 1000;
    ASSERT_EQ(S_OK, out->Connect(in, nullptr));
    // The second round shows that a stopped pair can start over and deliver the full stream again.
    // Clearing the counters and the event keeps the first round's results out of the second.
    for (int round = 0; round < 2; ++round) {
        sinkObject->input.samples = 0;
        sinkObject->input.bytes = 0;
        sinkObject->input.endOfStream = 0;
        sinkObject->input.ended.Reset();
        ASSERT_EQ(S_OK, sink->Run(0));
        ASSERT_EQ(S_OK, source->Run(0));
        ASSERT_TRUE(sinkObject->input.ended.Wait(lumarq::test::kHangLimitMs)) << round;
        EXPECT_EQ(300, sinkObject->input.samples) << round;
        // 300 samples of 1000 bytes each make 300000.
        EXPECT_EQ(300000, sinkObject->input.bytes) << round;
        EXPECT_EQ(0, sinkObject->input.outOfOrder) << round;
        EXPECT_EQ(1, sinkObject->input.endOfStream) << round;
        sink->Stop();
        source->Stop();
    }
}

}  // namespace
