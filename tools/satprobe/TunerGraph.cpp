/*
 * Lists the tuners and builds a working chain around one of them, using a single DirectShow graph
 * for both jobs. Listing tries each tuner number against a temporary network provider and leaves
 * the graph empty again; the numbers it stores can then go to BuildGraph. Building connects the
 * filters from provider to sink, collects the control interfaces, opens the private channel and
 * starts the graph. Driver requests use that channel until TearDownGraph drops it. The graph
 * object, its running object table entry and the stored tuner numbers outlive a single build.
 */
#include "tools/satprobe/TunerGraph.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <vector>

#include "device/DriverRequestTunnel.h"
#include "device/NetworkProvider.h"
#include "lumarq/DecoderInterfaces.h"
#include "lumarq/DriverRequest.h"
#include "tools/satprobe/CaptureWriterFilter.h"
#include "tools/satprobe/Trace.h"

namespace {

constexpr ULONG kMaxNodes = 20;
// An exclusive limit: the listing tries tuner numbers 0 to 9.
constexpr int kMaxTunerIndex = 10;
constexpr int kStopAttempts = 10;

// The demodulator kind of a topology node function; 0 for any other node.
int KindOfNode(const GUID& function) {
    // The results are stored in QvBdaDevice::kind, so they must keep to the values given there.
    if (IsEqualGUID(function, kNodeBdaQpskDemodulator))
        return 1;
    if (IsEqualGUID(function, kNodeBdaCofdmDemodulator))
        return 2;
    if (IsEqualGUID(function, kNodeBdaQamDemodulator))
        return 3;
    if (IsEqualGUID(function, kNodeBda8VsbDemodulator))
        return 4;
    return 0;
}

// The first pin of the filter that the test accepts, or null.
template <typename Test>
ComRef<IPin> FindPin(IBaseFilter* filter, Test accepts) {
    ComRef<IPin> found;
    IEnumPins* pins = nullptr;
    if (FAILED(filter->EnumPins(&pins)) || !pins)
        return found;
    IPin* pin = nullptr;
    // Next hands out a reference that is released in the same round, so the accepted pin stays
    // valid only through the reference that found holds.
    while (!found && pins->Next(1, &pin, nullptr) == S_OK) {
        if (accepts(pin))
            found = pin;
        pin->Release();
    }
    pins->Release();
    return found;
}

ComRef<IPin> FirstPin(IBaseFilter* filter, PIN_DIRECTION direction) {
    return FindPin(filter, [direction](IPin* pin) {
        PIN_DIRECTION way;
        return SUCCEEDED(pin->QueryDirection(&way)) && way == direction;
    });
}

ComRef<IPin> PinNamed(IBaseFilter* filter, const wchar_t* name) {
    return FindPin(filter, [name](IPin* pin) {
        PIN_INFO info = {};
        if (FAILED(pin->QueryPinInfo(&info)))
            return false;
        // QueryPinInfo adds a reference to the owning filter; without this release each name test
        // would leak one.
        if (info.pFilter)
            info.pFilter->Release();
        return wcscmp(info.achName, name) == 0;
    });
}

// The tuner's antenna input: "Input0", else "Antenna In Pin".
ComRef<IPin> AntennaPin(IBaseFilter* tuner) {
    ComRef<IPin> pin = PinNamed(tuner, L"Input0");
    if (!pin)
        pin = PinNamed(tuner, L"Antenna In Pin");
    return pin;
}

bool NameHas878(const char* name) {
    std::string lower(name);
    for (char& c : lower)
        c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
    return lower.find("878") != std::string::npos;
}

}  // namespace

CTunerGraph::CTunerGraph() {
    // S_FALSE, meaning that COM was already initialised on this thread, counts as success here and
    // also needs its matching CoUninitialize. A real failure must not be paired with one.
    m_comInitialised = SUCCEEDED(CoInitializeEx(nullptr, COINIT_MULTITHREADED));
    IRunningObjectTable* rot = nullptr;
    if (SUCCEEDED(GetRunningObjectTable(0, &rot)))
        m_rot.Attach(rot);
    IGraphBuilder* graph = nullptr;
    if (SUCCEEDED(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder,
                                   reinterpret_cast<void**>(&graph))))
        m_graph.Attach(graph);
    ICaptureGraphBuilder2* builder = nullptr;
    if (SUCCEEDED(CoCreateInstance(CLSID_CaptureGraphBuilder2, nullptr, CLSCTX_INPROC_SERVER,
                                   IID_ICaptureGraphBuilder2, reinterpret_cast<void**>(&builder))))
        m_builder.Attach(builder);
    if (m_graph && m_builder)
        m_builder->SetFiltergraph(m_graph.get());
    if (m_graph)
        QueryInto(m_graph.get(), IID_IMediaControl, m_control);
    // A failed step above only leaves its pointer empty. The outcome is gathered here in one flag,
    // which BuildGraph tests before it starts.
    m_ready = m_rot && m_graph && m_builder && m_control;
}

CTunerGraph::~CTunerGraph() {
    TearDownGraph();
    if (m_ready)
        RemoveAllFilters();
    // The table entry holds a strong reference to the graph, so it has to be revoked while m_rot
    // still exists. The resets are written out because the member destructors would run only after
    // the body, and thus after CoUninitialize.
    RevokeGraphFromRot();
    m_control.Reset();
    m_builder.Reset();
    m_graph.Reset();
    m_rot.Reset();
    if (m_comInitialised)
        CoUninitialize();
}

// The number n counts only devices that have a readable name and bind to a filter. With n = 1 and
// a second device that fails to bind, the first lowers remaining to 0, the second is not counted
// and the third is the match. On success the caller owns the filter reference; on failure neither
// output is written.
HRESULT CTunerGraph::FindDeviceByCategory(REFGUID category, int n, IBaseFilter** filter, char* name,
                                          size_t nameSize) {
    ICreateDevEnum* devices = nullptr;
    HRESULT hr = CoCreateInstance(CLSID_SystemDeviceEnum, nullptr, CLSCTX_INPROC_SERVER, IID_ICreateDevEnum,
                                  reinterpret_cast<void**>(&devices));
    if (FAILED(hr))
        return hr;
    IEnumMoniker* monikers = nullptr;
    hr = devices->CreateClassEnumerator(category, &monikers, 0);
    devices->Release();
    // An empty category gives S_FALSE and a null enumerator, so a SUCCEEDED test would not be
    // enough.
    if (hr != S_OK || !monikers)
        return E_FAIL;  // no device of the category at all
    hr = E_FAIL;
    int remaining = n;
    IMoniker* moniker = nullptr;
    while (monikers->Next(1, &moniker, nullptr) == S_OK) {
        char friendly[200] = {};
        bool named = false;
        IPropertyBag* bag = nullptr;
        if (SUCCEEDED(moniker->BindToStorage(nullptr, nullptr, IID_IPropertyBag, reinterpret_cast<void**>(&bag)))) {
            VARIANT value;
            VariantInit(&value);
            if (SUCCEEDED(bag->Read(L"FriendlyName", &value, nullptr)) && value.vt == VT_BSTR) {
                // The length -1 includes the closing zero. A name that does not fit in 200 bytes
                // makes the conversion return 0, and the device is then passed over without being
                // counted.
                named = WideCharToMultiByte(CP_ACP, 0, value.bstrVal, -1, friendly, sizeof(friendly), nullptr,
                                            nullptr) > 0;
            }
            VariantClear(&value);
            bag->Release();
        }
        IBaseFilter* bound = nullptr;
        if (named && SUCCEEDED(moniker->BindToObject(nullptr, nullptr, IID_IBaseFilter,
                                                     reinterpret_cast<void**>(&bound)))) {
            if (remaining-- == 0) {
                if (name && nameSize > 0)
                    snprintf(name, nameSize, "%s", friendly);
                if (filter)
                    *filter = bound;
                else
                    bound->Release();
                moniker->Release();
                hr = S_OK;
                break;
            }
            bound->Release();
        }
        moniker->Release();
    }
    monikers->Release();
    return hr;
}

int CTunerGraph::FindTunerDevice(int n, char* name, size_t nameSize, IBaseFilter** filter) {
    IBaseFilter* tuner = nullptr;
    if (FAILED(FindDeviceByCategory(kCategoryBdaNetworkTuner, n, &tuner, name, nameSize)))
        return -1;
    // The value -1 stays when the topology cannot be read, while 0 is set once the descriptors are
    // there. The first demodulator node decides: an RF tuner node followed by a QPSK node gives 0,
    // then 1, and ends the loop.
    int kind = -1;
    IBDA_Topology* topology = nullptr;
    if (SUCCEEDED(tuner->QueryInterface(IID_IBDA_Topology, reinterpret_cast<void**>(&topology)))) {
        BDANODE_DESCRIPTOR nodes[kMaxNodes] = {};
        ULONG count = 0;
        if (SUCCEEDED(topology->GetNodeDescriptors(&count, kMaxNodes, nodes))) {
            kind = 0;
            for (ULONG i = 0; i < count && i < kMaxNodes && kind == 0; ++i)
                kind = KindOfNode(nodes[i].guidFunction);
        }
        topology->Release();
    }
    // The filter is handed over, with its reference, only for a kind of 0 or more. Otherwise it is
    // released here and the caller's pointer stays as it was.
    if (kind >= 0 && filter)
        *filter = tuner;
    else
        tuner->Release();
    return kind;
}

int CTunerGraph::EnumQVBDADevs(QvBdaDevice* devices) {
    int found = 0;
    m_listedCount = 0;
    RegisterGraphInRot();
    if (m_graph) {
        HRESULT hr = S_OK;
        auto* provider = new (std::nothrow) CNetworkProviderFilter(&hr);
        if (provider) {
            m_networkProvider = provider;
            if (FAILED(hr) || FAILED(m_graph->AddFilter(provider, L"Network Provider-2")))
                m_networkProvider.Reset();
        }
    }
    for (int j = 0; j < kMaxTunerIndex && m_networkProvider && found < kMaxQvBdaDevices; ++j) {
        char name[200] = {};
        IBaseFilter* found_tuner = nullptr;
        const int kind = FindTunerDevice(j, name, sizeof(name), &found_tuner);
        // Kind 0 still comes with a tuner that must be released, while -1 leaves the pointer null.
        // Neither ends the search, so higher numbers are still tried.
        if (kind < 1 || kind > 4) {
            if (found_tuner)
                found_tuner->Release();
            continue;
        }
        ComRef<IBaseFilter> tuner;
        tuner.Attach(found_tuner);
        if (FAILED(m_graph->AddFilter(tuner.get(), L"BDA Tuner"))) {
            TraceDbg("EnumQVBDADevs(): AddFilter(BDA1) fail!!");
            continue;
        }
        if (FAILED(ConnectDirect(m_networkProvider.get(), tuner.get()))) {
            TraceDbg("EnumQVBDADevs(): Connect(NP, BDA1) fail!!");
        } else if (FAILED(CheckQVBDAInterface(tuner.get()))) {
            TraceDbg("EnumQVBDADevs(): CheckQVBDAInterface fail!!");
        } else {
            TraceDbg("EnumQVBDADevs(): Tuner Name=%s", name);
            if (NameHas878(name)) {
                QvBdaDevice& entry = devices[found];
                memset(&entry, 0, sizeof(entry));
                entry.index = static_cast<uint32_t>(found);
                snprintf(entry.name, sizeof(entry.name), "%s", name);
                entry.kind = static_cast<uint32_t>(kind);
                // If only tuners 0 and 3 are listed, the table becomes 0, 3 and entry 1 leads to
                // tuner 3.
                m_tunerNumbers[found] = j;
                ++found;
            }
        }
        // Removal also breaks the connection, which frees the provider's output pin. ConnectDirect
        // takes the first output pin, so the next tuner could not be connected if this one stayed.
        m_graph->RemoveFilter(tuner.get());
    }
    // This empties the whole graph, so a listing also ends a build that was still standing.
    TearDownGraph();
    m_listedCount = found;
    return found;
}

int CTunerGraph::TunerNumberOf(int entry) const {
    // For a result of -1, BuildGraph fails: FindDeviceByCategory then counts down from -1 and
    // never meets 0.
    return entry >= 0 && entry < m_listedCount ? m_tunerNumbers[entry] : -1;
}

HRESULT CTunerGraph::ConnectDirect(IBaseFilter* upstream, IBaseFilter* downstream) {
    // Only the first pin in each direction is tried, connected or not. The null media type leaves
    // the format to the two pins, and no filter is put between them.
    ComRef<IPin> out = FirstPin(upstream, PINDIR_OUTPUT);
    ComRef<IPin> in = FirstPin(downstream, PINDIR_INPUT);
    if (!out || !in)
        return VFW_E_NOT_FOUND;
    return m_graph->ConnectDirect(out.get(), in.get(), nullptr);
}

HRESULT CTunerGraph::CheckQVBDAInterface(IBaseFilter* tuner) {
    ComRef<IPin> pin = AntennaPin(tuner);
    if (!pin) {
        TraceDbg("Cannot find Input0 pin on BDA Tuner/Demod filter!\n");
        return VFW_E_NOT_FOUND;
    }
    ComRef<IKsPropertySet> channel;
    const HRESULT hr = QueryInto(pin.get(), IID_IKsPropertySet, channel);
    if (FAILED(hr)) {
        TraceDbg("QI of IKsPropertySet failed\n");
        return hr;
    }
    DWORD returned = 0;
    return CDriverRequestTunnel(channel.get())
                   .SendDriverRequest(QVBDA_IOCTL_CHECK_INTERFACE, nullptr, 0, nullptr, 0, &returned)
               ? S_OK
               : E_FAIL;
}

HRESULT CTunerGraph::BuildGraph(int n, char* name, size_t nameSize) {
    // The value 1 equals S_FALSE, so FAILED does not catch it. The standing graph is kept even
    // when n names another tuner, and name is not written.
    if (m_built)
        return 1;
    if (!m_ready)
        return E_FAIL;
    RegisterGraphInRot();
    HRESULT hr = AssembleGraph(n, name, nameSize);
    if (FAILED(hr)) {
        // AssembleGraph returns from wherever it fails without undoing its steps; this call
        // removes what it had added by then.
        TearDownGraph();
        return hr;
    }
    m_built = true;
    return S_OK;
}

HRESULT CTunerGraph::AssembleGraph(int n, char* name, size_t nameSize) {
    HRESULT hr = S_OK;
    auto* sink = new (std::nothrow) CCaptureWriterFilter(&hr);
    if (!sink)
        return E_OUTOFMEMORY;
    // The member takes the filter before hr is tested, so an early return leaves it to
    // TearDownGraph. The provider below is treated the same way.
    m_captureSink = sink;
    if (FAILED(hr) || FAILED(hr = m_graph->AddFilter(sink, L"Parser")))
        return hr;
    auto* provider = new (std::nothrow) CNetworkProviderFilter(&hr);
    if (!provider)
        return E_OUTOFMEMORY;
    m_networkProvider = provider;
    if (FAILED(hr) || FAILED(hr = m_graph->AddFilter(provider, L"Network Provider")))
        return hr;

    IBaseFilter* tuner = nullptr;
    // Unlike the listing, this accepts kind 0; GetControlNodes decides later whether the tuner has
    // the needed interfaces.
    if (FindTunerDevice(n, name, nameSize, &tuner) < 0)
        return E_FAIL;
    m_tuner.Attach(tuner);
    if (FAILED(hr = m_graph->AddFilter(tuner, L"BDA Source")))
        return hr;
    if (FAILED(hr = ConnectDirect(provider, tuner)))
        return hr;

    AddReceiver();
    // Without a receiver the tuner is connected straight to the sink.
    IBaseFilter* last = m_receiver ? m_receiver.get() : tuner;
    if (FAILED(hr = ConnectDirect(last, sink)))
        return hr;
    if (!GetControlNodes())
        return E_NOINTERFACE;
    if (FAILED(hr = OpenPrivateChannel()))
        return hr;
    return RunGraph();
}

void CTunerGraph::AddReceiver() {
    // The loop needs no upper limit, because FindDeviceByCategory fails once k passes the last
    // usable receiver. Finding none is no error: m_receiver just stays empty. A candidate that
    // does not connect is taken out again before the next is tried.
    for (int k = 0;; ++k) {
        IBaseFilter* candidate = nullptr;
        if (FAILED(FindDeviceByCategory(kCategoryBdaReceiverComponent, k, &candidate, nullptr, 0)))
            return;
        ComRef<IBaseFilter> receiver;
        receiver.Attach(candidate);
        if (FAILED(m_graph->AddFilter(candidate, L"bda")))
            continue;
        if (SUCCEEDED(ConnectDirect(m_tuner.get(), candidate))) {
            m_receiver = std::move(receiver);
            return;
        }
        m_graph->RemoveFilter(candidate);
    }
}

bool CTunerGraph::GetControlNodes() {
    // The tuner filter itself is asked first; its RF node serves as a fallback for the device
    // control.
    QueryInto(m_tuner.get(), IID_IBDA_DeviceControl, m_deviceControl);
    ComRef<IBDA_Topology> topology;
    bool satellite = false;
    if (SUCCEEDED(QueryInto(m_tuner.get(), IID_IBDA_Topology, topology))) {
        BDANODE_DESCRIPTOR nodes[kMaxNodes] = {};
        ULONG count = 0;
        if (SUCCEEDED(topology->GetNodeDescriptors(&count, kMaxNodes, nodes))) {
            for (ULONG i = 0; i < count && i < kMaxNodes; ++i) {
                IUnknown* found = nullptr;
                // A node that cannot be obtained is skipped, and the completeness test after the
                // loop decides whether that matters.
                if (FAILED(topology->GetControlNode(0, 1, nodes[i].ulBdaNodeType, &found)) || !found)
                    continue;
                ComRef<IUnknown> node;
                node.Attach(found);
                const GUID& function = nodes[i].guidFunction;
                const int kind = KindOfNode(function);
                if (IsEqualGUID(function, kNodeBdaRfTuner)) {
                    if (!m_deviceControl)
                        QueryInto(node.get(), IID_IBDA_DeviceControl, m_deviceControl);
                    if (!m_frequencyFilter)
                        QueryInto(node.get(), IID_IBDA_FrequencyFilter, m_frequencyFilter);
                    if (!m_lnbInfo)
                        QueryInto(node.get(), IID_IBDA_LNBInfo, m_lnbInfo);
                    TakeSignalStatistics(node.get());
                } else if (kind >= 1 && kind <= 3) {
                    if (!m_demodulator)
                        QueryInto(node.get(), IID_IBDA_DigitalDemodulator, m_demodulator);
                    TakeSignalStatistics(node.get());
                    satellite = satellite || kind == 1;
                }
            }
        }
    }
    // The demodulator interface is optional, and LNB control is required only after a QPSK node
    // was seen. A cable tuner without it is complete; a satellite tuner without it loses all
    // collected interfaces, and the build ends with E_NOINTERFACE.
    const bool complete =
        m_deviceControl && m_frequencyFilter && m_signalStatistics && (!satellite || m_lnbInfo);
    if (!complete)
        ReleaseControlNodes();
    return complete;
}

void CTunerGraph::TakeSignalStatistics(IUnknown* node) {
    // The first node that qualifies wins, in descriptor order. If the RF node fails the query, the
    // place stays open for the demodulator.
    if (m_signalStatistics)
        return;
    ComRef<IBDA_SignalStatistics> statistics;
    BOOLEAN locked = FALSE;
    // Kept only when it answers the locked-state query.
    if (SUCCEEDED(QueryInto(node, IID_IBDA_SignalStatistics, statistics)) &&
        SUCCEEDED(statistics->get_SignalLocked(&locked)))
        m_signalStatistics = std::move(statistics);
}

void CTunerGraph::ReleaseControlNodes() {
    m_signalStatistics.Reset();
    m_deviceControl.Reset();
    m_frequencyFilter.Reset();
    m_lnbInfo.Reset();
    m_demodulator.Reset();
}

HRESULT CTunerGraph::OpenPrivateChannel() {
    m_antennaPin = AntennaPin(m_tuner.get());
    if (!m_antennaPin) {
        TraceDbg("Cannot find Input0 pin on BDA Tuner/Demod filter!\n");
        return VFW_E_NOT_FOUND;
    }
    const HRESULT hr = QueryInto(m_antennaPin.get(), IID_IKsPropertySet, m_privateChannel);
    if (FAILED(hr)) {
        TraceDbg("QI of IKsPropertySet failed\n");
        m_antennaPin.Reset();
        return hr;
    }
    // The answer is only traced: a refused check neither closes the channel nor fails the build.
    if (SendDriverRequest(QVBDA_IOCTL_CHECK_INTERFACE, nullptr, 0, nullptr, 0, nullptr))
        TraceDbg("QVBDA_IOCTL_CHECK_INTERFACE success !! \n");
    else
        TraceDbg("QVBDA_IOCTL_CHECK_INTERFACE fail !! \n");
    return S_OK;
}

HRESULT CTunerGraph::StopGraph() {
    if (!m_control)
        return S_OK;
    // The state is read before Stop, so a graph already at rest returns at once. Each round waits
    // up to 50 ms for the state and then 150 ms, about 2 seconds over ten rounds besides the time
    // Stop takes.
    for (int attempt = 0; attempt < kStopAttempts; ++attempt) {
        OAFilterState state = State_Running;
        if (FAILED(m_control->GetState(50, &state)) || state == State_Stopped)
            return S_OK;
        m_control->Stop();
        Sleep(150);
    }
    return E_FAIL;
}

HRESULT CTunerGraph::RunGraph() {
    if (!m_control)
        return E_FAIL;
    const HRESULT hr = m_control->Run();
    // Some filters may already be running when Run fails, hence the stop. S_FALSE, which means
    // that the graph is still changing state, is reported as S_OK below.
    if (FAILED(hr)) {
        StopGraph();
        return hr;
    }
    return S_OK;
}

void CTunerGraph::TearDownGraph() {
    // Filters are stopped before they leave the graph, and leave it before the members drop their
    // references. Each step also works on an empty or half-built graph, which the listing, a
    // failed build and the destructor rely on.
    StopGraph();
    RemoveAllFilters();
    ReleaseControlNodes();
    m_privateChannel.Reset();
    m_antennaPin.Reset();
    m_receiver.Reset();
    m_tuner.Reset();
    m_networkProvider.Reset();
    m_captureSink.Reset();
    m_built = false;
}

void CTunerGraph::RemoveAllFilters() {
    if (!m_graph)
        return;
    // Removing a filter while enumerating would put the enumerator out of step with the graph, so
    // the filters are collected first. The list's references keep them alive until their removal.
    std::vector<ComRef<IBaseFilter>> filters;
    IEnumFilters* all = nullptr;
    if (FAILED(m_graph->EnumFilters(&all)) || !all)
        return;
    IBaseFilter* filter = nullptr;
    while (all->Next(1, &filter, nullptr) == S_OK) {
        filters.emplace_back(filter);
        filter->Release();
    }
    all->Release();
    for (const ComRef<IBaseFilter>& each : filters)
        m_graph->RemoveFilter(each.get());
}

bool CTunerGraph::SendDriverRequest(uint32_t code, void* in, uint32_t inSize, void* out, uint32_t outSize,
                                    uint32_t* bytesReturned) {
    DWORD returned = 0;
    const bool sent = CDriverRequestTunnel(m_privateChannel.get())
                          .SendDriverRequest(code, in, inSize, out, outSize, &returned) != 0;
    // The count is passed on after a failed request too; a null pointer means that the caller does
    // not want it.
    if (bytesReturned)
        *bytesReturned = returned;
    return sent;
}

bool CTunerGraph::QVBDA_IOCTL_GET_DEVICE_INFO_Fun(void* buffer) {
    uint32_t returned = 0;
    // The channel exists only between BuildGraph and TearDownGraph, so a call outside that span
    // ends in the error text.
    if (SendDriverRequest(QVBDA_IOCTL_GET_DEVICE_INFO, nullptr, 0, buffer, kDeviceInfoSize, &returned))
        return true;
    OutputDebugStringA("IOCTL Error: QVBDA_IOCTL_GET_DEVICE_INFO_Fun failed! \n");
    return false;
}

HRESULT CTunerGraph::RegisterGraphInRot() {
    if (m_rotCookie != 0)
        return S_OK;  // one entry for the object's whole life
    if (!m_rot || !m_graph)
        return E_FAIL;
    wchar_t name[64];
    // Graph viewing tools look for this form of name. A graph at 0x00a1b2c0 in process 4660
    // becomes "FilterGraph 00a1b2c0 pid 00001234", 33 characters, well within the 64 available.
    swprintf(name, 64, L"FilterGraph %08x pid %08x", static_cast<unsigned>(reinterpret_cast<uintptr_t>(m_graph.get())),
             static_cast<unsigned>(GetCurrentProcessId()));
    IMoniker* moniker = nullptr;
    HRESULT hr = CreateItemMoniker(L"!", name, &moniker);
    if (FAILED(hr))
        return hr;
    hr = m_rot->Register(ROTFLAGS_REGISTRATIONKEEPSALIVE, m_graph.get(), moniker, &m_rotCookie);
    moniker->Release();
    // A cookie of 0 stands for "not registered", so the next listing or build tries again.
    if (FAILED(hr))
        m_rotCookie = 0;
    return hr;
}

void CTunerGraph::RevokeGraphFromRot() {
    if (m_rotCookie != 0 && m_rot)
        m_rot->Revoke(m_rotCookie);
    m_rotCookie = 0;
}
