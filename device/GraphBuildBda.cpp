// BuildGraph and the BDA graph: the program's Network Provider, the tuner,
// the receiver component paired with the device id, and the outside
// "DVB TS Dump" whose stream the "DVB Source" of the playback graph reads.
#include <algorithm>
#include <cwchar>
#include <cwctype>
#include <string>

#include "device/DeviceGraph.h"
#include "device/NetworkProvider.h"
#include "dshow/GraphTeardown.h"

namespace {

// The device id must match a whole lower-cased id, so entries have to be written in lower case.
// The receiver id is only searched for as part of a display name.
struct ReceiverPair {
    const wchar_t* deviceId;
    const wchar_t* receiverId;
};

// Device ids (as the descriptor holds them) and the receiver component
// searched for in the display names of the receiver category.
const ReceiverPair kReceiverPairs[] = {
    {L"{8771b605-991e-415e-a8e3-9cd234520ba7}", L"{603a0ce4-13f6-44a2-8480-9b6a63f1f903}"},
    {L"{4f735f4c-a505-47bd-9a5c-6c058d354a4a}", L"{5eecc694-008f-4b4a-be7f-1b1a55c13e9b}"},
    {L"{efc5d3f5-c00e-4b4a-a3c8-8ac3f4c8fe15}", L"{a44149a4-2500-4049-81b4-14aa70b3594d}"},
    {L"{e5644cc4-17a1-4eed-bd90-74fda1d65423}", L"{5297613a-d97d-47f4-af3c-af825d846701}"},
    {L"{91b0cc87-9905-4d65-a0d1-5861c6f22cdf}", L"{7a8092b0-3686-4db4-afcc-079cdfd28f16}"},
    {L"{aabfa12a-baa7-4950-8ce0-5ab29a842500}", L"{cc5f69ee-4c6f-484d-9d46-916edaa61500}"},
    {L"{3ff44ee5-8547-402a-94f3-d447f4d7", L"{5bb3dbd0-9e1e-424c-9281-6b5e7109"},
    {L"{36e5e5fb-5190-4eaf-af45-5da22515ca17}", L"{5ea9c066-1dfe-41c5-a2de-bf766e83c98e}"},
    {L"{856c93db-1ec7-4517-9ef7-6f92ed159300}", L"{0a66f4e5-a043-4d40-912b-f02f78eefa00}"},
    {L"{856c93db-1ec7-4517-9ef7-6f92ed159301}", L"{0a66f4e5-a043-4d40-912b-f02f78eefa01}"},
    {L"{4a1135b7-8b1b-4682-ba16-6926b97be002}", L"{0a66f4e5-a043-4d40-912b-f02f78eefa02}"},
    {L"{4a1135b7-8b1b-4682-ba16-6926b97be003}", L"{0a66f4e5-a043-4d40-912b-f02f78eefa03}"},
    {L"{91b0cc87-9905-4d65-a0d1-5861c6f22cbf}", L"{074649fe-2dd8-4c12-8a23-bd828badfffa}"},
    {L"{7c8095ab-c110-40e5-9f4d-310858bbbf64}", L"{bc102acb-6095-451d-8ed6-16cf3c832ebc}"},
    {L"{3702dfc8-81ee-4363-816c-f74675a3245c}", L"{90506484-843f-4da4-9515-b6fc4ba2e6a3}"},
    {L"{92ecc2e0-82a6-4095-8eff-379403a0", L"{5bc822b1-2ba8-4bae-9ca3-169eed72"},
    {L"{9878bb92-0ad3-4d5c-8d73-d703fb30fb46}", L"{4efdbe46-e7f5-4bf5-b935-eae8e0c96540}"},
    {L"{2598a28c-6899-4d04-918f-93310ed069d5}", L"{5bb3dbd0-9e1e-424c-9281-6b5e7109f111}"},
    {L"{a0f9219e-7c58-4a1d-b8e7-7325f0bc4501}", L"{c4952990-3c01-4ba7-a457-f5e5d100900c}"},
    {L"{fc65e31b-ae38-4a01-8ea8-43c5e794b67e}", L"{009d1796-5df3-4b49-8e12-f4c93f5c205d}"},
    {L"{33f72cf2-94b5-49e1-bd17-01c00778", L"{5bc822b1-2ba8-4bae-9ca3-169eed72"},
    {L"{3ce6374b-32b4-4bac-9ceb-d7eb76c271c4}", L"{074649fe-2dd8-4c12-8a23-bd828badfffa}"},
    {L"{e4265a96-40ca-48a8-a1c7-d10fc60978ad}", L"{074649fe-2dd8-4c12-8a23-bd828badfffa}"},
    {L"{45d7274b-ae3f-47d5-96ff-775cfce49e01}", L"{5bb3dbd0-9e1e-424c-9281-6b5e7109f111}"},
    {L"{acec2d03-bdec-44c0-9a97-c577f6ee2602}", L"{fc4d2c3a-f177-4830-ba65-7de072c486ae}"},
    {L"{bcc1431a-b717-4f7d-b47b-11ef8363798c}", L"{cf8cf6d3-d168-4f93-aac2-19023b8e5eeb}"},
    {L"{ccb6e038-21f5-4c73-8f84-65ea23b8fae1}", L"{87674482-3e9b-46fa-8409-4a63a6b65927}"},
    {L"{a138b8af-9b11-4591-8632-47e431e3062f}", L"{7b926c54-9bd6-4a49-82f0-d8545b968667}"},
    {L"{2bc59444-39d8-49cb-add5-ab91aa7247ae}", L"{add1c9ba-71a8-4f73-b8a2-41e164e40bf1}"},
    {L"{7fb4101b-bc43-4f27-bdcb-8fc09e667a00}", L"{dd73602e-2f30-4c9a-b57b-b92b41991500}"},
    {L"{76594675-42d1-46df-8478-6d38b6f6e5f1}", L"{15d16ec1-e0a8-4de2-abe3-55c86ee92ea7}"},
    {L"{9d4afc32-0f42-45d9-b590-af9295699871}", L"{3fc342c4-f930-4fd1-8e80-23baf5747b5c}"},
    {L"usb#vid_10b8&pid_237a", L"dibcom bda digital capture (dev1 path0)"},
};

// Matched against friendly names with case respected. The null ends the list for HasSkipName.
const wchar_t* const kTunerSkipNames[] = {L"MCE DVBT", L"{a385da0a-9190-4f34-bc18-9f1433bf97ce}", nullptr};
const wchar_t* const kReceiverSkipNames[] = {L"Korrin Virtual", L"{d0543381-19f7-412a-99d6-652d586a2cf7}",
                                             nullptr};

// Accepts exactly one of these bits; a value combining two of them is not a capture kind.
bool IsCaptureKind(int kind) {
    switch (kind) {
    case 0x200:
    case 0x400:
    case 0x800:
    case 0x1000:
    case 0x2000:
    case 0x4000:
    case 0x8000:
    case 0x10000:
        return true;
    default:
        return false;
    }
}

std::wstring Lower(const wchar_t* text) {
    std::wstring lower = text ? text : L"";
    std::transform(lower.begin(), lower.end(), lower.begin(), [](wchar_t c) { return std::towlower(c); });
    return lower;
}

// The friendly name must arrive in its original case, because the skip names are not lower-cased.
bool HasSkipName(const std::wstring& friendlyName, const wchar_t* const* skipNames) {
    for (; *skipNames; ++skipNames) {
        if (friendlyName.find(*skipNames) != std::wstring::npos)
            return true;
    }
    return false;
}

// An unreadable name comes back empty. No skip name is found in it, so such a device stays a
// candidate.
std::wstring FriendlyNameOf(IMoniker* moniker) {
    std::wstring name;
    IPropertyBag* bag = nullptr;
    if (FAILED(moniker->BindToStorage(nullptr, nullptr, IID_IPropertyBag, reinterpret_cast<void**>(&bag))))
        return name;
    VARIANT value;
    VariantInit(&value);
    if (SUCCEEDED(bag->Read(L"FriendlyName", &value, nullptr)) && value.vt == VT_BSTR && value.bstrVal)
        name = value.bstrVal;
    VariantClear(&value);
    bag->Release();
    return name;
}

// Unconnected when the connection query says so; a pin whose query fails
// otherwise is skipped like a connected one.
bool IsFreePin(IPin* pin) {
    IPin* peer = nullptr;
    const HRESULT hr = pin->ConnectedTo(&peer);
    // ConnectedTo hands out a reference to the peer, which would leak if it were not released
    // here.
    if (peer)
        peer->Release();
    return hr == VFW_E_NOT_CONNECTED;
}

void Trace(const char* text) { OutputDebugStringA(text); }

}  // namespace

// Null means that the device has no separate receiver component, and BuildBdaGraph then connects
// the dump straight to the tuner. The result points into the static table, so the caller must not
// free it.
const wchar_t* CDeviceGraph::ReceiverIdForDevice(const wchar_t* deviceId) {
    if (!deviceId)
        return nullptr;
    const std::wstring id = Lower(deviceId);
    for (const ReceiverPair& pair : kReceiverPairs) {
        if (id == pair.deviceId)
            return pair.receiverId;
    }
    return nullptr;
}

// Returns 1 for a device that is ready and 0 after a teardown. File playback and non-analog
// capture devices finish early with just the playback graph; the rest go on to the BDA or analog
// graph. The event thread starts once the graphs of the chosen path stand.
int CDeviceGraph::BuildGraph() {
    // COM has to be entered before the first object of either graph is created.
    m_com.Enter();
    // The old id is freed first because the graph may be built more than once.
    SysFreeString(m_tunerSearchId);
    m_tunerSearchId = SysAllocString(m_descriptor.id ? m_descriptor.id : L"");

    // The file-playback graph. A playback graph that cannot be built is
    // reported as a failed build, so that the manager leaves it out.
    if (m_playSourceType == kPlaySourceFilePlayback) {
        if (BuildPlaybackGraph() == E_FAIL) {
            StopThreadsAndTeardown();
            return 0;
        }
        StartGraphEventThread();
        return 1;
    }

    // A capture device without its playback graph is no device: the build
    // fails, so that the manager leaves it out.
    HRESULT playback = S_OK;
    if (IsCaptureKind(m_descriptor.kind)) {
        playback = BuildPlaybackGraph();
        if (playback == E_FAIL) {
            StopThreadsAndTeardown();
            return 0;
        }
        StartGraphEventThread();
        // In analog mode a capture device goes on, since it needs the analog graph as well.
        if (!m_analogMode)
            return 1;
    }

    // A manual-reset event, initially unsignalled, kept across rebuilds. It must exist before
    // BuildBdaGraph, which passes it to the driver of a CI device.
    if (!m_ciEvent)
        m_ciEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    Trace("11-8 start build BDA Graph ****");
    const HRESULT built = m_analogMode ? BuildAnalogGraph() : BuildBdaGraph();
    // Success codes other than S_OK also count as a failed build here.
    if (built != S_OK) {
        StopThreadsAndTeardown();
        return 0;
    }

    // The analog path adds its dump here, while BuildBdaGraph has already added and connected its
    // own. In the BDA path the playback graph comes second, and its result is judged further down.
    if (m_analogMode) {
        AddDumpFilter();
        LinkDumpToSource();
    } else {
        playback = BuildPlaybackGraph();
    }
    // BuildBdaGraph sets this flag once its chain is complete.
    if (m_privateRequests)
        LinkDumpToSource();

    if (m_pSourceCAData)
        m_pSourceCAData->SetModelCode(m_descriptor.model);
    m_modelList[0] = m_descriptor.model;
    if (m_pSourceSwitch)
        m_pSourceSwitch->SelectFrontEnd(1);
    EnumFrontEnds();
    GetCurrentFrontEndKind();
    SetDeviceActive(1);
    SetLnbPower(1);

    // The playback result from the BDA path is checked here, after the device has been set active;
    // the teardown then covers both graphs.
    if (playback == E_FAIL) {
        StopThreadsAndTeardown();
        return 0;
    }
    StartGraphEventThread();
    // 64 is preferred when both bits are present: a union of 320 selects 64.
    if (m_frontEndKindUnion & 64)
        SelectFrontEnd(64);
    else if (m_frontEndKindUnion & 256)
        SelectFrontEnd(256);
    return 1;
}

// Builds from upstream to downstream: provider, tuner, optional receiver, then dump. Once the
// graph exists, a failing step releases what was built and leaves m_bdaReleased TRUE, so a later
// release does not touch the tuner chain again.
HRESULT CDeviceGraph::BuildBdaGraph() {
    if (m_analogMode)
        return S_OK;
    HRESULT hr = S_OK;
    // A provider that is still held means its graph is kept too, and the tuner is loaded into that
    // graph.
    if (!m_pNetworkProvider) {
        hr = CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_ALL, IID_IGraphBuilder, m_pBdaGraph.putVoid());
        if (FAILED(hr)) {
            m_bdaReleased = TRUE;
            return hr;
        }
        HRESULT constructed = S_OK;
        auto* provider = new (std::nothrow) CNetworkProviderFilter(&constructed);
        if (!provider)
            constructed = E_OUTOFMEMORY;
        else
            provider->NonDelegatingQueryInterface(IID_IBaseFilter, m_pNetworkProvider.putVoid());
        // Covers both failed allocation and an error the constructor reported through its
        // argument.
        if (FAILED(constructed)) {
            m_pNetworkProvider.Reset();
            ReleaseBdaGraph();
            m_bdaReleased = TRUE;
            return constructed;
        }
        // A filter must be in the graph before the graph can connect its pins.
        m_pBdaGraph->AddFilter(m_pNetworkProvider.get(), L"Network Provider");
    }

    // Must be cleared before anything is loaded: ReleaseTunerChain returns at once while it is
    // TRUE and would leave a half-built chain in place.
    m_bdaReleased = FALSE;
    hr = LoadTuner();
    if (FAILED(hr)) {
        Trace("****2008Load BDA Tuner Filter failed****");
        ReleaseBdaGraph();
        m_bdaReleased = TRUE;
        return hr;
    }

    const wchar_t* receiverId = ReceiverIdForDevice(m_descriptor.id);
    if (receiverId) {
        // Starts with the first receiver of this id; whether it fits this tuner shows when the two
        // are connected below.
        hr = LoadReceiverComponent(receiverId, 0);
        if (FAILED(hr)) {
            ReleaseBdaGraph();
            m_bdaReleased = TRUE;
            return hr;
        }
    }

    hr = ConnectFilters(m_pNetworkProvider.get(), m_pTunerDevice.get());
    if (FAILED(hr)) {
        ReleaseBdaGraph();
        m_bdaReleased = TRUE;
        return hr;
    }

    if (receiverId) {
        hr = ConnectFilters(m_pTunerDevice.get(), m_pCaptureDevice.get());
        // Several receivers can carry the same id, and a successful connection decides which one
        // is used. After instance 0 fails, instances 1, 2 and 3 are tried. An instance that cannot
        // be loaded also counts as a failed try.
        for (int instance = 1; FAILED(hr) && instance <= 3; ++instance) {
            // The rejected receiver leaves the graph first, so that m_pCaptureDevice refers to one
            // candidate at a time.
            RemoveAndRelease(m_pBdaGraph.get(), m_pCaptureDevice);
            hr = LoadReceiverComponent(receiverId, instance);
            if (SUCCEEDED(hr))
                hr = ConnectFilters(m_pTunerDevice.get(), m_pCaptureDevice.get());
        }
        if (FAILED(hr)) {
            ReleaseBdaGraph();
            m_bdaReleased = TRUE;
            return hr;
        }
    }

    // The pins come first because driver requests travel over the antenna pin found here. The
    // result is not checked, so a missing pin alone does not stop the build at this step.
    FindTunerPins();
    if (!SetupModelFromDeviceInfo() || !GetControlNodes()) {
        ReleaseBdaGraph();
        m_bdaReleased = TRUE;
        return E_FAIL;
    }

    hr = AddDumpFilter();
    if (FAILED(hr)) {
        ReleaseBdaGraph();
        m_bdaReleased = TRUE;
        return hr;
    }
    // A zero key means not yet registered; the test keeps a graph that survived an earlier build
    // from being entered in the running object table twice.
    if (m_bdaRotKey == 0)
        AddToRot(m_pBdaGraph.get(), &m_bdaRotKey);
    hr = ConnectDump();
    if (FAILED(hr)) {
        ReleaseBdaGraph();
        m_bdaReleased = TRUE;
        return hr;
    }

    // Set after the last connection has succeeded. SelectTunerModel takes this flag as the sign
    // that there is a complete graph to run.
    m_privateRequests = TRUE;
    m_bdaReleased = FALSE;
    m_buildFlags |= 1;
    if (IsCIDevice())
        SendSetCIEvent(m_ciEvent);

    if (m_optionLockWithoutPolling) {
        TuneTransaction(545000, 6, 0, 0, 0, 0);
        TuneTransaction(545000, 6, 0, 0, 0, 0);
    }
    return S_OK;
}

// Searches a category for the display name that contains searchId, binds the match with the given
// zero-based instance and adds it to the BDA graph. On success `out` holds the filter and the
// graph contains it; a filter that the graph refuses is dropped again.
HRESULT CDeviceGraph::FindDeviceFilter(REFGUID category, const wchar_t* searchId, int instance,
                                       const wchar_t* const* skipNames, ComRef<IBaseFilter>& out) {
    if (!m_pBdaGraph)
        return E_UNEXPECTED;
    // The enumerator is created on first use and shared by the tuner and receiver searches until
    // ReleaseBdaGraph drops it.
    if (!m_pSystemDeviceEnum) {
        const HRESULT hr = CoCreateInstance(CLSID_SystemDeviceEnum, nullptr, CLSCTX_INPROC_SERVER,
                                            IID_ICreateDevEnum, m_pSystemDeviceEnum.putVoid());
        if (FAILED(hr))
            return hr;
    }
    IEnumMoniker* monikers = nullptr;
    // S_FALSE with no enumerator is how an empty category is reported, hence the test against
    // S_OK.
    if (m_pSystemDeviceEnum->CreateClassEnumerator(category, &monikers, 0) != S_OK || !monikers)
        return E_UNEXPECTED;
    const std::wstring id = Lower(searchId);
    // Remains the result when the loop ends without a match.
    HRESULT hr = E_FAIL;
    int matches = 0;
    IMoniker* moniker = nullptr;
    while (monikers->Next(1, &moniker, nullptr) == S_OK) {
        const std::wstring friendlyName = FriendlyNameOf(moniker);
        bool taken = false;
        // Skipped devices do not advance the match count, so instance numbers refer to the
        // remaining devices.
        if (!HasSkipName(friendlyName, skipNames)) {
            LPOLESTR displayName = nullptr;
            std::wstring lowerName;
            if (SUCCEEDED(moniker->GetDisplayName(nullptr, nullptr, &displayName))) {
                lowerName = Lower(displayName);
                CoTaskMemFree(displayName);
            }
            // The order of the tests matters: the counter advances only on a matching id. For
            // instance 1 the first match compares 0 and is passed over, the second compares 1 and
            // is taken. The empty test is needed because an empty text is found in every string.
            if (!id.empty() && lowerName.find(id) != std::wstring::npos && matches++ == instance) {
                // Ends the search even if binding or adding then fails; another instance is not
                // tried in its place.
                taken = true;
                hr = moniker->BindToObject(nullptr, nullptr, IID_IBaseFilter, out.putVoid());
                if (SUCCEEDED(hr)) {
                    hr = m_pBdaGraph->AddFilter(out.get(), friendlyName.c_str());
                    if (FAILED(hr))
                        out.Reset();
                }
            }
        }
        // Released before the break is considered, so the chosen moniker does not leak.
        moniker->Release();
        if (taken)
            break;
    }
    monikers->Release();
    return hr;
}

HRESULT CDeviceGraph::LoadTuner() {
    // The descriptor's instance separates several tuners that share one id.
    return FindDeviceFilter(kCategoryBdaNetworkTuner, m_tunerSearchId, m_descriptor.instance, kTunerSkipNames,
                            m_pTunerDevice);
}

HRESULT CDeviceGraph::LoadReceiverComponent(const wchar_t* receiverId, int instance) {
    return FindDeviceFilter(kCategoryBdaReceiverComponent, receiverId, instance, kReceiverSkipNames,
                            m_pCaptureDevice);
}

// Tries free output pins against free input pins until one pair connects. The graph's Connect may
// insert intermediate filters to reach the input. The result is S_OK or E_FAIL; the reason for a
// refused pair is not passed on.
HRESULT CDeviceGraph::ConnectFilters(IBaseFilter* upstream, IBaseFilter* downstream) {
    if (!m_pBdaGraph || !upstream || !downstream)
        return E_FAIL;
    IEnumPins* outputs = nullptr;
    if (FAILED(upstream->EnumPins(&outputs)))
        return E_FAIL;
    HRESULT result = E_FAIL;
    IPin* output = nullptr;
    // The result is tested before Next, so no further pin is fetched, and no reference is left
    // over, once a pair has connected.
    while (result != S_OK && outputs->Next(1, &output, nullptr) == S_OK) {
        PIN_DIRECTION direction;
        if (SUCCEEDED(output->QueryDirection(&direction)) && direction == PINDIR_OUTPUT && IsFreePin(output)) {
            IEnumPins* inputs = nullptr;
            if (SUCCEEDED(downstream->EnumPins(&inputs))) {
                IPin* input = nullptr;
                while (result != S_OK && inputs->Next(1, &input, nullptr) == S_OK) {
                    if (SUCCEEDED(input->QueryDirection(&direction)) && direction == PINDIR_INPUT &&
                        IsFreePin(input) && SUCCEEDED(m_pBdaGraph->Connect(output, input)))
                        result = S_OK;
                    input->Release();
                }
                inputs->Release();
            }
        }
        output->Release();
    }
    outputs->Release();
    return result;
}

// Collects the control interfaces from the filter and from its topology nodes. TRUE requires
// device control and a frequency filter; LNB, demodulator and signal statistics may stay null, so
// their users must check.
BOOL CDeviceGraph::GetControlNodes() {
    if (!m_pTunerDevice)
        return FALSE;
    QueryInto(m_pTunerDevice.get(), IID_IBDA_DeviceControl, m_pDeviceControl);
    ComRef<IBDA_Topology> topology;
    if (SUCCEEDED(QueryInto(m_pTunerDevice.get(), IID_IBDA_Topology, topology))) {
        BDANODE_DESCRIPTOR descriptors[20] = {};
        ULONG count = 0;
        if (SUCCEEDED(topology->GetNodeDescriptors(&count, 20, descriptors))) {
            // The second bound keeps the index inside the array if more than 20 nodes are
            // reported.
            for (ULONG i = 0; i < count && i < 20; ++i) {
                ComRef<IUnknown> node;
                if (FAILED(topology->GetControlNode(0, 1, i, node.put())) || !node)
                    continue;
                const GUID& function = descriptors[i].guidFunction;
                if (IsEqualGUID(function, kNodeBdaRfTuner)) {
                    // The interface taken from the filter itself has priority; the node is a
                    // fallback.
                    if (!m_pDeviceControl)
                        QueryInto(node.get(), IID_IBDA_DeviceControl, m_pDeviceControl);
                    QueryInto(node.get(), IID_IBDA_FrequencyFilter, m_pFrequencyFilter);
                    QueryInto(node.get(), IID_IBDA_LNBInfo, m_pLnbInfo);
                    QueryInto(node.get(), IID_IBDA_SignalStatistics, m_pSignalStatistics);
                    BOOLEAN locked = FALSE;
                    // A trial query: statistics that cannot report the lock are dropped, which
                    // lets a later demodulator node supply its own. With
                    // m_optionLockWithoutPolling set they are kept regardless.
                    if (m_pSignalStatistics && FAILED(m_pSignalStatistics->get_SignalLocked(&locked)) &&
                        !m_optionLockWithoutPolling)
                        m_pSignalStatistics.Reset();
                } else if (IsEqualGUID(function, kNodeBda8VsbDemodulator) ||
                           IsEqualGUID(function, kNodeBdaQamDemodulator) ||
                           IsEqualGUID(function, kNodeBdaCofdmDemodulator) ||
                           IsEqualGUID(function, kNodeBdaQpskDemodulator)) {
                    // The first demodulator node that offers the interface is kept when a tuner
                    // lists several.
                    if (!m_pDemodulator)
                        QueryInto(node.get(), IID_IBDA_DigitalDemodulator, m_pDemodulator);
                    if (!m_pSignalStatistics)
                        QueryInto(node.get(), IID_IBDA_SignalStatistics, m_pSignalStatistics);
                }
            }
        }
    }
    return m_pDeviceControl && m_pFrequencyFilter;
}

BOOL CDeviceGraph::FindTunerPins() {
    IPin* input = FindPinByName(m_pTunerDevice.get(), "Input0", FALSE);
    // A second pin name is tried because tuners do not agree on what the antenna input is called.
    if (!input)
        input = FindPinByName(m_pTunerDevice.get(), "Antenna In Pin", FALSE);
    IPin* output = FindPinByName(m_pTunerDevice.get(), "MPEG2", TRUE);
    if (input)
        QueryInto(input, IID_IKsPropertySet, m_pAntennaPinProps);
    if (output)
        QueryInto(output, IID_IKsPropertySet, m_pMpeg2PinProps);
    const BOOL found = input && output;
    // The property sets hold references of their own, so the pins can be released here.
    if (input)
        input->Release();
    if (output)
        output->Release();
    return found;
}

// Can be called again: an existing filter is kept and just its link interface is queried anew. A
// dump without that interface counts as a failure.
HRESULT CDeviceGraph::AddDumpFilter() {
    IGraphBuilder* graph = m_analogMode ? m_pAnalogGraph.get() : m_pBdaGraph.get();
    if (!m_pDumpFilter) {
        const HRESULT hr = AddFilterByClsid(graph, CLSID_DvbTsDump, L"DVB TS Dump", m_pDumpFilter);
        if (FAILED(hr))
            return hr;
    }
    return QueryInto(m_pDumpFilter.get(), IID_IDvbTsDumpLink, m_pDumpLink);
}

HRESULT CDeviceGraph::ConnectDump() {
    // The stream comes from the receiver when there is one, otherwise directly from the tuner.
    IBaseFilter* upstream = m_pCaptureDevice ? m_pCaptureDevice.get() : m_pTunerDevice.get();
    return ConnectFilters(upstream, m_pDumpFilter.get());
}

// Hands the dump's link value to the source so that it can find this dump's stream. It needs both
// ends and does nothing while one is missing.
void CDeviceGraph::LinkDumpToSource() {
    if (!m_pDumpLink)
        return;
    const int value = m_pDumpLink->GetLinkValue();
    if (m_pSourceCAData)
        m_pSourceCAData->SetTunerValue(value);
}

HRESULT CDeviceGraph::RunBdaGraph() {
    // Makes repeated calls cheap: a graph already marked as running is not started again.
    if (m_bdaRunning)
        return S_OK;
    if (!m_piMediaControl && FAILED(QueryInto(m_pBdaGraph.get(), IID_IMediaControl, m_piMediaControl)))
        return E_FAIL;
    const HRESULT hr = m_piMediaControl->Run();
    if (FAILED(hr)) {
        // A failed Run can leave some filters started, so the graph is brought back to a stop.
        m_piMediaControl->Stop();
        return hr;
    }
    m_bdaRunning = TRUE;
    return hr;
}

HRESULT CDeviceGraph::StopBdaGraph() {
    if (!m_bdaRunning || !m_piMediaControl)
        return S_OK;
    m_piMediaControl->Pause();
    const HRESULT hr = m_piMediaControl->Stop();
    // If the stop fails the graph stays marked as running, and the next call tries again.
    m_bdaRunning = FAILED(hr);
    return hr;
}

void CDeviceGraph::ReleaseBdaGraph() {
    if (m_analogMode)
        return;
    // Filters leave a stopped graph: no streaming thread may run into a
    // filter that is being released.
    StopBdaGraph();
    ReleaseSourceGroup();
    // The link interface belongs to the dump, so it is given up before the filter is removed.
    m_pDumpLink.Reset();
    RemoveAndRelease(m_pBdaGraph.get(), m_pDumpFilter);
    m_pSystemDeviceEnum.Reset();
    // Must run while m_pBdaGraph is still held, because the filters are removed from that graph.
    ReleaseTunerChain();
    m_piMediaControl.Reset();
    m_pBdaGraph.Reset();
    RemoveFromRot(&m_bdaRotKey);
}

void CDeviceGraph::ReleaseTunerChain() {
    if (m_bdaReleased)
        return;
    // The driver has to be told before RemoveTunerAndReceiver drops the antenna pin that carries
    // the request.
    if (IsCIDevice())
        SendClearCIEvent(m_ciEvent);
    // Repeated here because SelectTunerModel calls this method without going through
    // ReleaseBdaGraph; a stopped graph makes it a no-op.
    StopBdaGraph();
    m_privateRequests = FALSE;
    RemoveAndRelease(m_pBdaGraph.get(), m_pNetworkProvider);
    RemoveTunerAndReceiver();
}

// Gives up the interfaces first and the filters after them, since the interfaces come from the
// tuner and its nodes. The receiver leaves before the tuner that feeds it.
void CDeviceGraph::RemoveTunerAndReceiver() {
    IGraphBuilder* graph = m_pBdaGraph.get();
    m_pDeviceControl.Reset();
    m_pFrequencyFilter.Reset();
    m_pLnbInfo.Reset();
    m_pDemodulator.Reset();
    m_pSignalStatistics.Reset();
    m_pAntennaPinProps.Reset();
    m_pMpeg2PinProps.Reset();
    RemoveAndRelease(graph, m_pCaptureDevice);
    RemoveAndRelease(graph, m_pTunerDevice);
    m_bdaReleased = TRUE;
}

// Selecting the current model just makes sure that a complete graph is running. A new model is set
// up first and then run.
void CDeviceGraph::SelectTunerModel(int model) {
    if (model == m_currentModel) {
        if (m_privateRequests && FAILED(RunBdaGraph())) {
            Trace("##### 06-27 BBB 22 run graph failed and delet graph #####");
            ReleaseBdaGraph();
            m_bdaReleased = TRUE;
        }
        return;
    }
    // Stored before the graph is checked, so the choice is kept even when there is nothing to set
    // up yet.
    m_currentModel = model;
    if (!m_pBdaGraph)
        return;
    // A failed setup releases the tuner chain but leaves the graph object and the dump; a failed
    // run below takes the whole graph down.
    if (!SetupModelFromDeviceInfo()) {
        ReleaseTunerChain();
        m_bdaReleased = TRUE;
        return;
    }
    const HRESULT hr = RunBdaGraph();
    if (m_privateRequests && hr != S_OK) {
        ReleaseBdaGraph();
        m_bdaReleased = TRUE;
    }
}
