// The Network Provider against a fake BDA tuner whose topology calls are
// recorded.
#include "device/NetworkProvider.h"

#include <bdaiface.h>
#include <bdamedia.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>

#include "lumarq/ComRef.h"
#include "testsupport/Com.h"

using ::testing::_;
using ::testing::DoAll;
using ::testing::Invoke;
using ::testing::NiceMock;
using ::testing::Return;
using ::testing::SetArgPointee;

namespace {

using lumarq::test::ComInit;

class FakeTuner;

// Accepts just the BDA antenna major type. The fake tuner and the plain sink both use this pin, so
// a connection to the sink is not refused because of the media type.
class AntennaInputPin : public CBaseInputPin {
public:
    AntennaInputPin(CBaseFilter* filter, CCritSec* lock)
        : CBaseInputPin(TEXT("Antenna In"), filter, lock, nullptr, L"Antenna In Pin") {}
    HRESULT CheckMediaType(const CMediaType* type) override {
        return *type->Type() == KSDATAFORMAT_TYPE_BDA_ANTENNA ? S_OK : S_FALSE;
    }
};

// This pin only has to exist, so that the tuner has a second pin. It accepts no media type and is
// not connected in these tests.
class TransportOutputPin : public CBaseOutputPin {
public:
    TransportOutputPin(CBaseFilter* filter, CCritSec* lock)
        : CBaseOutputPin(TEXT("Transport"), filter, lock, nullptr, L"MPEG2 Transport") {}
    HRESULT CheckMediaType(const CMediaType*) override { return S_FALSE; }
    HRESULT DecideBufferSize(IMemAllocator*, ALLOCATOR_PROPERTIES*) override { return E_FAIL; }
};

// A tuner filter with its antenna input pin, an optional output pin and a
// recorded IBDA_Topology.
class FakeTuner : public CBaseFilter, public IBDA_Topology {
public:
    explicit FakeTuner(bool withOutputPin)
        : CBaseFilter(TEXT("Fake tuner"), nullptr, &m_lock, CLSID_NULL), m_input(this, &m_lock) {
        // With true the tuner has its output pin from the start; with false the provider has to
        // create it through the topology calls.
        if (withOutputPin)
            AddOutputPin();
        // By default the tuner reports two pin types, 0 and 1, and a test may replace this.
        // ON_CALL sets the behaviour without demanding that the call happens. The last action in
        // DoAll supplies the return value.
        ON_CALL(*this, GetPinTypes(_, _, _))
            .WillByDefault(DoAll(SetArgPointee<0>(2), Invoke([](ULONG*, ULONG, ULONG types[]) {
                                     types[0] = 0;
                                     types[1] = 1;
                                 }),
                                 Return(S_OK)));
    }

    // CBaseFilter and IBDA_Topology each bring in the IUnknown methods; this implements them once
    // for both, with queries ending up in the method below.
    DECLARE_IUNKNOWN
    STDMETHODIMP NonDelegatingQueryInterface(REFIID riid, void** ppv) override {
        // Without this branch the tuner would look like PlainSink, and its connection would be
        // refused.
        if (riid == IID_IBDA_Topology)
            return GetInterface(static_cast<IBDA_Topology*>(this), ppv);
        return CBaseFilter::NonDelegatingQueryInterface(riid, ppv);
    }

    int GetPinCount() override { return m_output ? 2 : 1; }
    // Index 1 gives null until the output pin exists, and so does every index other than 0 and 1,
    // in line with the count above.
    CBasePin* GetPin(int n) override {
        if (n == 0)
            return &m_input;
        return n == 1 ? m_output.get() : nullptr;
    }

    void AddOutputPin() {
        m_output = std::make_unique<TransportOutputPin>(this, &m_lock);
        // Tells pin enumerators already handed out that the set of pins has changed.
        IncrementPinVersion();
    }

    // The Calltype in each mock gives it the COM calling convention of the interface; without it
    // the override does not match in a 32-bit build.
    MOCK_METHOD(HRESULT, GetNodeTypes, (ULONG*, ULONG, ULONG*), (override, Calltype(STDMETHODCALLTYPE)));
    MOCK_METHOD(HRESULT, GetNodeDescriptors, (ULONG*, ULONG, BDANODE_DESCRIPTOR*),
                (override, Calltype(STDMETHODCALLTYPE)));
    MOCK_METHOD(HRESULT, GetNodeInterfaces, (ULONG, ULONG*, ULONG, GUID*), (override, Calltype(STDMETHODCALLTYPE)));
    MOCK_METHOD(HRESULT, GetPinTypes, (ULONG*, ULONG, ULONG*), (override, Calltype(STDMETHODCALLTYPE)));
    MOCK_METHOD(HRESULT, GetTemplateConnections, (ULONG*, ULONG, BDA_TEMPLATE_CONNECTION*),
                (override, Calltype(STDMETHODCALLTYPE)));
    MOCK_METHOD(HRESULT, CreatePin, (ULONG, ULONG*), (override, Calltype(STDMETHODCALLTYPE)));
    MOCK_METHOD(HRESULT, DeletePin, (ULONG), (override, Calltype(STDMETHODCALLTYPE)));
    MOCK_METHOD(HRESULT, SetMediaType, (ULONG, AM_MEDIA_TYPE*), (override, Calltype(STDMETHODCALLTYPE)));
    MOCK_METHOD(HRESULT, SetMedium, (ULONG, REGPINMEDIUM*), (override, Calltype(STDMETHODCALLTYPE)));
    MOCK_METHOD(HRESULT, CreateTopology, (ULONG, ULONG), (override, Calltype(STDMETHODCALLTYPE)));
    MOCK_METHOD(HRESULT, GetControlNode, (ULONG, ULONG, ULONG, IUnknown**), (override, Calltype(STDMETHODCALLTYPE)));

    IPin* Input() { return &m_input; }

private:
    // Declared before the pins, which hold its address, so it is constructed before them and
    // destroyed after them.
    CCritSec m_lock;
    AntennaInputPin m_input;
    std::unique_ptr<TransportOutputPin> m_output;
};

// A downstream filter without IBDA_Topology.
class PlainSink : public CBaseFilter {
public:
    // Has the same antenna pin as the tuner, so the missing topology interface is what sets it
    // apart.
    PlainSink() : CBaseFilter(TEXT("Plain sink"), nullptr, &m_lock, CLSID_NULL), m_input(this, &m_lock) {}
    int GetPinCount() override { return 1; }
    CBasePin* GetPin(int n) override { return n == 0 ? &m_input : nullptr; }
    IPin* Input() { return &m_input; }

private:
    CCritSec m_lock;
    AntennaInputPin m_input;
};

// The order of the members counts. COM is initialised before the provider is made and closed after
// it is gone, and the result must exist before the provider's constructor receives its address.
struct NetworkProviderFixture : ::testing::Test {
    ComInit com;
    // Starts as a failure, so the S_OK expected later must have been written during construction.
    HRESULT constructed = E_UNEXPECTED;
    ComRef<CNetworkProviderFilter> provider{new CNetworkProviderFilter(&constructed)};
    IPin* Antenna() { return provider->GetPin(0); }
};

// ConnectedTo returns a counted peer, which is released at once so that the check does not change
// reference counts.
bool IsConnected(IPin* pin) {
    IPin* peer = nullptr;
    HRESULT hr = pin->ConnectedTo(&peer);
    if (peer)
        peer->Release();
    return hr == S_OK;
}

TEST_F(NetworkProviderFixture, OffersOneAntennaOutputPinWithOneMediaType) {
    EXPECT_EQ(S_OK, constructed);
    EXPECT_EQ(1, provider->GetPinCount());
    EXPECT_EQ(nullptr, provider->GetPin(1));

    CBasePin* pin = provider->GetPin(0);
    ASSERT_NE(nullptr, pin);
    EXPECT_STREQ(L"Antenna Output", pin->Name());
    EXPECT_EQ(PINDIR_OUTPUT, pin->Direction());

    CMediaType type;
    ASSERT_EQ(S_OK, pin->GetMediaType(0, &type));
    EXPECT_EQ(KSDATAFORMAT_TYPE_BDA_ANTENNA, *type.Type());
    EXPECT_EQ(MEDIASUBTYPE_None, *type.Subtype());
    EXPECT_EQ(FORMAT_None, *type.FormatType());
    // Positions past the single type and negative ones end the list alike. The code is a success
    // code, so it is compared exactly and not tested with FAILED.
    for (int position : {1, 2, -1})
        EXPECT_EQ(VFW_S_NO_MORE_ITEMS, pin->GetMediaType(position, &type)) << position;

    CLSID clsid;
    ASSERT_EQ(S_OK, provider->GetClassID(&clsid));
    EXPECT_EQ(CLSID_NULL, clsid);
}

TEST_F(NetworkProviderFixture, TunerWhosePinsExistGetsTopologyZeroOneAndNoNewPin) {
    auto* tuner = new NiceMock<FakeTuner>(true);
    // The base class starts with a count of zero, so this takes the first reference. The tuner is
    // destroyed when the last one goes, and its expected calls are then verified.
    ComRef<FakeTuner> held(tuner);
    EXPECT_CALL(*tuner, CreatePin(_, _)).Times(0);
    EXPECT_CALL(*tuner, CreateTopology(0, 1)).WillOnce(Return(S_OK));

    // The null media type leaves the choice to the output pin, which offers its antenna type.
    ASSERT_EQ(S_OK, Antenna()->Connect(tuner->Input(), nullptr));
    EXPECT_TRUE(IsConnected(tuner->Input()));

    // The antenna connection runs on one buffer of one byte.
    IMemAllocator* allocator = nullptr;
    // The input pin hands out a counted reference to the allocator agreed on while connecting, so
    // it is released after the properties are read.
    ASSERT_EQ(S_OK, static_cast<CBaseInputPin*>(tuner->GetPin(0))->GetAllocator(&allocator));
    ALLOCATOR_PROPERTIES props = {};
    allocator->GetProperties(&props);
    allocator->Release();
    EXPECT_EQ(1, props.cBuffers);
    EXPECT_EQ(1, props.cbBuffer);

    // Disconnecting one pin leaves the other still holding its peer, so both ends are
    // disconnected.
    EXPECT_EQ(S_OK, Antenna()->Disconnect());
    EXPECT_EQ(S_OK, tuner->Input()->Disconnect());
}

TEST_F(NetworkProviderFixture, TunerWithoutOutputPinGetsItFromTheSecondPinType) {
    auto* tuner = new NiceMock<FakeTuner>(false);
    ComRef<FakeTuner> held(tuner);
    // The provider must offer room for 20 types. The types 3 and 5 differ from the defaults, so an
    // assumed 0 or 1 would be noticed.
    EXPECT_CALL(*tuner, GetPinTypes(_, 20, _))
        .WillOnce(DoAll(SetArgPointee<0>(2), Invoke([](ULONG*, ULONG, ULONG types[]) {
                            types[0] = 3;
                            types[1] = 5;
                        }),
                        Return(S_OK)));
    // The second type, 5, must be asked for, and the tuner answers with pin id 7. The fake adds
    // its real pin during this call, which brings the count to two.
    EXPECT_CALL(*tuner, CreatePin(5, _)).WillOnce(DoAll(SetArgPointee<1>(7), Invoke([tuner](ULONG, ULONG*) {
                                                           tuner->AddOutputPin();
                                                       }),
                                                       Return(S_OK)));
    // The topology uses the id that CreatePin returned, 7, and not the type 5. The input side
    // stays 0 although the first pin type is 3.
    EXPECT_CALL(*tuner, CreateTopology(0, 7)).WillOnce(Return(S_OK));

    ASSERT_EQ(S_OK, Antenna()->Connect(tuner->Input(), nullptr));
    EXPECT_EQ(2, tuner->GetPinCount());
    Antenna()->Disconnect();
    tuner->Input()->Disconnect();
}

TEST_F(NetworkProviderFixture, FailingTopologyRefusesTheConnection) {
    struct Case {
        const char* name;
        HRESULT pinTypes, createPin, topology;
    };
    // In each case a single call fails, which shows that every step on its own can stop the
    // connection. The provider is the same throughout, so a refusal must also leave its pin free
    // for the next tuner.
    for (const Case& c : {Case{"topology", S_OK, S_OK, E_FAIL}, Case{"pin types", E_FAIL, S_OK, S_OK},
                          Case{"create pin", S_OK, E_OUTOFMEMORY, S_OK}}) {
        auto* tuner = new NiceMock<FakeTuner>(false);
        ComRef<FakeTuner> held(tuner);
        // A later ON_CALL takes precedence over the default set in the tuner's constructor.
        if (FAILED(c.pinTypes))
            ON_CALL(*tuner, GetPinTypes(_, _, _)).WillByDefault(Return(c.pinTypes));
        ON_CALL(*tuner, CreatePin(_, _)).WillByDefault(Return(c.createPin));
        ON_CALL(*tuner, CreateTopology(_, _)).WillByDefault(Return(c.topology));

        EXPECT_TRUE(FAILED(Antenna()->Connect(tuner->Input(), nullptr))) << c.name;
        EXPECT_FALSE(IsConnected(Antenna())) << c.name;
        EXPECT_FALSE(IsConnected(tuner->Input())) << c.name;
    }
}

TEST_F(NetworkProviderFixture, FilterWithoutTopologyOrPeerIsRefused) {
    ComRef<PlainSink> sink(new PlainSink);
    EXPECT_TRUE(FAILED(Antenna()->Connect(sink->Input(), nullptr)));
    EXPECT_FALSE(IsConnected(sink->Input()));

    CMediaType type;
    provider->GetPin(0)->GetMediaType(0, &type);
    // Without a connected peer the provider's pin does not accept even the type it offers itself.
    EXPECT_EQ(S_FALSE, Antenna()->QueryAccept(&type));
}

// Runs the same connection through the system's filter graph. The topology must be created exactly
// once, so starting the graph may not build it again.
TEST_F(NetworkProviderFixture, ConnectsAndRunsInsideAFilterGraph) {
    auto* tuner = new NiceMock<FakeTuner>(true);
    ComRef<FakeTuner> held(tuner);
    EXPECT_CALL(*tuner, CreateTopology(0, 1)).WillOnce(Return(S_OK));

    IGraphBuilder* graph = nullptr;
    ASSERT_EQ(S_OK, CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder,
                                     reinterpret_cast<void**>(&graph)));
    ASSERT_EQ(S_OK, graph->AddFilter(provider.get(), L"Network Provider"));
    ASSERT_EQ(S_OK, graph->AddFilter(tuner, L"Tuner"));
    // Joins the two pins directly, so the graph may not put another filter between them.
    ASSERT_EQ(S_OK, graph->ConnectDirect(Antenna(), tuner->Input(), nullptr));

    FILTER_INFO info = {};
    ASSERT_EQ(S_OK, provider->QueryFilterInfo(&info));
    EXPECT_STREQ(L"Network Provider", info.achName);
    // QueryFilterInfo adds a reference to the graph, which would otherwise keep it alive past the
    // release below.
    info.pGraph->Release();

    IMediaControl* control = nullptr;
    ASSERT_EQ(S_OK, graph->QueryInterface(IID_IMediaControl, reinterpret_cast<void**>(&control)));
    // Run may return S_FALSE while filters are still changing state, so any success code will do.
    EXPECT_TRUE(SUCCEEDED(control->Run()));
    FILTER_STATE state;
    EXPECT_EQ(S_OK, provider->GetState(0, &state));
    EXPECT_EQ(State_Running, state);
    EXPECT_EQ(S_OK, control->Stop());
    control->Release();

    EXPECT_EQ(S_OK, graph->RemoveFilter(provider.get()));
    // Removing the provider from the graph disconnects both ends, the tuner's pin included.
    EXPECT_FALSE(IsConnected(tuner->Input()));
    graph->Release();
    // Release returns the remaining count, so this pair reads it without changing it. The 1 is the
    // fixture's own reference: the graph and the tuner have kept none.
    provider->AddRef();
    EXPECT_EQ(1u, provider->Release());
}

}  // namespace
