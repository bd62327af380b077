// Construction, setters, teardown and the graph utilities of CDeviceGraph.
#include "device/DeviceGraph.h"

#include <objbase.h>

#include <cstdio>
#include <cstring>
#include <cwchar>

#include "dshow/GraphTeardown.h"
#include "framework/ForcedThreadEnd.h"

namespace {

// Gives the target its own copy of the id, so the two descriptors never share a string. Equal ids
// are left alone, which also covers a descriptor copied onto itself: freeing first would destroy
// the text about to be copied. A null source id leaves the target's id null.
void CopyDescriptorInto(DeviceDescriptor& target, const DeviceDescriptor& source) {
    const bool sameId = target.id && source.id && std::wcscmp(target.id, source.id) == 0;
    if (!sameId) {
        SysFreeString(target.id);
        target.id = source.id ? SysAllocString(source.id) : nullptr;
    }
    target.model = source.model;
    target.kind = source.kind;
    target.instance = source.instance;
}

// The old string is freed before the text is read, so the text must not point into the target.
// Null becomes an empty string.
void ReplaceBstr(BSTR& target, const wchar_t* text) {
    SysFreeString(target);
    target = SysAllocString(text ? text : L"");
}

}  // namespace

CDeviceGraph::CDeviceGraph() {
    // The zeroed descriptors start with null ids, which CopyDescriptorInto and the destructor can
    // pass to SysFreeString without effect.
    std::memset(&m_descriptor, 0, sizeof(m_descriptor));
    std::memset(&m_captureDescriptor, 0, sizeof(m_captureDescriptor));
    std::memset(&m_channel, 0, sizeof(m_channel));
    m_tunerSearchId = SysAllocString(L"");
    m_captureSearchId = SysAllocString(L"");
}

// Works after a full teardown as well: the CI event is null by then and a revoked table key is 0,
// so those steps do nothing a second time. The interface references held by members are released
// after this body.
CDeviceGraph::~CDeviceGraph() {
    SysFreeString(m_tunerSearchId);
    SysFreeString(m_captureSearchId);
    SysFreeString(m_descriptor.id);
    SysFreeString(m_captureDescriptor.id);
    if (m_ciEvent)
        CloseHandle(m_ciEvent);
    RemoveFromRot(&m_playbackRotKey);
    RemoveFromRot(&m_bdaRotKey);
}

void CDeviceGraph::SetDescriptor(const DeviceDescriptor& descriptor) {
    CopyDescriptorInto(m_descriptor, descriptor);
}

void CDeviceGraph::SetCaptureDescriptor(const DeviceDescriptor& descriptor) {
    CopyDescriptorInto(m_captureDescriptor, descriptor);
}

void CDeviceGraph::CopyCompanionId() { ReplaceBstr(m_captureSearchId, m_captureDescriptor.id); }

void CDeviceGraph::SetWindows(HWND videoWindow, HWND notifyWindow) {
    m_videoWindow = videoWindow;
    m_notifyWindow = notifyWindow;
}

void CDeviceGraph::SetVideoOwnerWindow(HWND window, BOOL digital) {
    if (!window)
        return;
    // The Enhanced Video Renderer is placed through its own path and takes precedence over the
    // IVideoWindow route for digital video.
    if (digital && m_pEvrRenderer) {
        m_videoWindow = window;
        AttachEvrVideo(window);
        return;
    }
    IVideoWindow* videoWindow = digital ? m_pVideoWindow.get() : m_pAnalogVideoWindow.get();
    // Without the wanted renderer window nothing changes, and m_videoWindow keeps its old value.
    if (!videoWindow)
        return;
    m_videoWindow = window;
    RECT client = {};
    GetClientRect(window, &client);
    videoWindow->put_BackgroundPalette(0x200020);
    // The window stays hidden while its owner, style and position change, and is shown again only
    // once it is in place.
    videoWindow->put_Visible(OAFALSE);
    videoWindow->put_Owner(reinterpret_cast<OAHWND>(window));
    videoWindow->put_WindowStyle(WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN);
    // Mouse and keyboard messages of the renderer's window go to the owner window, which would
    // otherwise not see input over the picture.
    videoWindow->put_MessageDrain(reinterpret_cast<OAHWND>(window));
    videoWindow->SetWindowPosition(0, 0, client.right, client.bottom);
    videoWindow->put_Visible(OATRUE);
}

void CDeviceGraph::SetDecoderChoice(int mpeg2Set, int h264Set) {
    m_mpeg2DecoderSet = mpeg2Set;
    m_h264DecoderSet = h264Set;
}

void CDeviceGraph::SetAnalogOnlyMode(int flag) {
    m_frontEndKinds[0] = 2048;
    m_analogMode = flag;
}

void CDeviceGraph::SetScanLockCheck(int flag, int value1, int value2) {
    m_scanLockCheck = flag;
    m_scanLockValue1 = value1;
    m_scanLockValue2 = value2;
}

int CDeviceGraph::SetSelector(int value) {
    if (!m_pSourceSwitch)
        return 0;
    m_pSourceSwitch->SetSelector(value);
    return 1;
}

BOOL CDeviceGraph::SetBurnNotifyWindow(HWND window) {
    if (!m_pDvdBurnControl)
        return FALSE;
    m_pDvdBurnControl->SetNotifyWindow(window);
    return TRUE;
}

int CDeviceGraph::SetState(int state) {
    // The exchange swaps and reads in one step, so a thread gets exactly the state it replaced
    // even when another sets one at the same time.
    const int previous = m_deviceState.exchange(state);
    m_previousState = previous;
    return previous;
}

void CDeviceGraph::SetSpdifPassThrough(int on, int force) {
    if (m_mpeg2DecoderSet == 5 || !m_pAudioDecoderControl)
        return;
    // Repeats of the last value are not sent again unless forced. The stored value starts at -1,
    // so a first call with 0 or 1 always gets through.
    if (!force && on == m_lastSpdif)
        return;
    m_lastSpdif = on;
    m_pAudioDecoderControl->SetSpdifMode(on ? 4 : 8);
}

// --- Lifecycle ---------------------------------------------------------

void CDeviceGraph::StopThreadsAndTeardown() {
    // The play thread first: it works on the graphs torn down below.
    StopPlayThread();
    ReapLeftPlayThreads(kPlayThreadStopWaitMs);
    // Threads still left after the wait are ended by force, because they would otherwise run on
    // into graphs that are about to be released.
    for (int i = 0; i < m_leftPlayThreadCount; ++i) {
        lumarq::ForceEndThread(m_leftPlayThreads[i], 0, "play thread (left in a handler, not ended)");
        WaitForSingleObject(m_leftPlayThreads[i], 1000);
        CloseHandle(m_leftPlayThreads[i]);
    }
    m_leftPlayThreadCount = 0;
    // A running scan: stop, release, source abort, and a wait that handles
    // the notices it still sends.
    StopScanThread();
    // The burn-stop worker uses the burn interface that the teardown
    // releases.
    StopBurnStopWorker();
    if (m_ciEvent) {
        CloseHandle(m_ciEvent);
        m_ciEvent = nullptr;
    }
    // Power and device state are switched while the graphs still exist, since both requests travel
    // through interfaces that the teardown below releases.
    SetLnbPower(0);
    SetDeviceActive(0);
    StopGraphEventThread();
    DestroyAnalogGraph();
    TeardownPlaybackGraph();
    ReleaseBdaGraph();
    DestroyAnalogGraph();
    // Leaving COM comes last: the interface pointers released above need it to be still
    // initialised on this thread.
    m_com.Leave();
}

void CDeviceGraph::ReleaseSourceGroup() {
    // "DVB Source" leaves a stopped playback graph, also when the BDA graph
    // is released under a playing graph (a tuner model that cannot run).
    if (m_pSourceFilter && m_pMediaControl)
        m_pMediaControl->Stop();
    // Taking the filter out of the graph does not destroy it yet. Each interface below is a
    // further reference on the same object, so one left unreset would keep the filter alive.
    RemoveAndRelease(m_pGraph.get(), m_pSourceFilter);
    m_pSourceControl.Reset();
    m_pSourceToneBurst.Reset();
    m_pSourceSwitch.Reset();
    m_pSourcePower.Reset();
    m_pSourceAux.Reset();
    m_pSourceAudio.Reset();
    m_pSourceExtra1.Reset();
    m_pSourceExtra2.Reset();
    m_pSourceExtra3.Reset();
    m_pSourceCI.Reset();
    m_pSourcePositioner.Reset();
    m_pSourceCAData.Reset();
    m_pSourceSubtitle.Reset();
    m_pSourceExtra4.Reset();
    m_pSourceTeletext.Reset();
    m_pSourceStreamPin.Reset();
}

void CDeviceGraph::TeardownPlaybackGraph() {
    // A borrowed pointer, valid throughout the removals because m_pGraph is reset only after the
    // last filter has gone.
    IGraphBuilder* graph = m_pGraph.get();
    // Filters leave a stopped graph: no streaming thread may run into a
    // filter that is being released.
    if (m_pMediaControl)
        m_pMediaControl->Stop();

    ReleaseSourceGroup();

    RemoveAndRelease(graph, m_pReceiveFilter);
    m_pReceivePlayback.Reset();
    m_pReceiveGraph.Reset();
    m_pReceiveOutputPin.Reset();

    m_pBasicAudio.Reset();
    RemoveAndRelease(graph, m_pAudioRenderer);
    m_pMediaEvent.Reset();
    m_pVideoWindow.Reset();
    m_pSplitterInputPin.Reset();
    RemoveAndRelease(graph, m_pH264Decoder);
    RemoveAndRelease(graph, m_pH264PostDecoder);
    RemoveAndRelease(graph, m_pVideoDecoder);

    RemoveAndRelease(graph, m_pAudioDecoder);
    m_pAudioDecoderControl.Reset();
    RemoveAndRelease(graph, m_pOverlayMixer);
    RemoveAndRelease(graph, m_pOldRenderer);
    RemoveAndRelease(graph, m_pVmr9Renderer);
    RemoveAndRelease(graph, m_pEvrRenderer);

    RemoveAndRelease(graph, m_pTimeShiftFilter);
    m_pTimeShiftInputPin.Reset();
    m_pTimeShiftOutputPin.Reset();
    m_pTimeShiftControl.Reset();
    m_pDvdBurnControl.Reset();

    RemoveAndRelease(graph, m_pSplitter);
    m_pSplitterVideoOutput.Reset();
    m_pSplitterControl.Reset();
    m_pSplitterPreview.Reset();
    m_pSplitterTrick.Reset();

    // The media control is another interface of the graph object, so both references must go, and
    // only after the filters have been removed.
    m_pMediaControl.Reset();
    m_pGraph.Reset();
    // The table holds a strong reference of its own, so a registered graph lives on until this
    // revoke, even though m_pGraph is already empty.
    RemoveFromRot(&m_playbackRotKey);
}

// Registers the graph under the name form by which GraphEdit lists running graphs. A graph at
// 0x0a12b340 in process 0x1f4 becomes "FilterGraph 0a12b340 pid 000001f4"; of a 64-bit address
// only the low 32 bits appear. The key is overwritten at once, so an earlier registration must be
// revoked before the call.
void CDeviceGraph::AddToRot(IUnknown* graph, DWORD* key) {
    *key = 0;
    if (!graph)
        return;
    IRunningObjectTable* table = nullptr;
    if (FAILED(GetRunningObjectTable(0, &table)))
        return;
    wchar_t name[64];
    std::swprintf(name, 64, L"FilterGraph %08x pid %08x", static_cast<unsigned>(reinterpret_cast<UINT_PTR>(graph)),
                  static_cast<unsigned>(GetCurrentProcessId()));
    IMoniker* moniker = nullptr;
    if (SUCCEEDED(CreateItemMoniker(L"!", name, &moniker))) {
        DWORD registration = 0;
        // This flag makes the registration a strong reference: releasing the graph alone will not
        // free it, and RemoveFromRot has to follow.
        if (SUCCEEDED(table->Register(ROTFLAGS_REGISTRATIONKEEPSALIVE, graph, moniker, &registration)))
            *key = registration;
        moniker->Release();
    }
    table->Release();
}

// The key is set to 0 in the end even when the table cannot be reached, so repeated calls do
// nothing.
void CDeviceGraph::RemoveFromRot(DWORD* key) {
    if (*key == 0)
        return;
    IRunningObjectTable* table = nullptr;
    if (SUCCEEDED(GetRunningObjectTable(0, &table))) {
        table->Revoke(*key);
        table->Release();
    }
    *key = 0;
}

void CDeviceGraph::ResetFilterInGraph(IGraphBuilder* graph) {
    OutputDebugStringA("**************  ResetFilterInGraph() ***** ");
    DisconnectAllPins(graph);
}

// The comparison is case-sensitive and the first match in the filter's pin order wins. "Out" as a
// beginning finds "Output" but not "Stream Out"; as a substring it finds both. An empty text
// matches the first pin whose information can be read.
IPin* CDeviceGraph::FindPinByName(IBaseFilter* filter, const char* text, BOOL substring) {
    if (!filter || !text)
        return nullptr;
    IEnumPins* pins = nullptr;
    if (FAILED(filter->EnumPins(&pins)))
        return nullptr;
    const std::size_t length = std::strlen(text);
    IPin* found = nullptr;
    IPin* pin = nullptr;
    while (!found && pins->Next(1, &pin, nullptr) == S_OK) {
        PIN_INFO info = {};
        if (SUCCEEDED(pin->QueryPinInfo(&info))) {
            // QueryPinInfo adds a reference to the owning filter, which would leak if it were not
            // released for each pin.
            if (info.pFilter)
                info.pFilter->Release();
            char name[MAX_PIN_NAME * 2] = {};
            WideCharToMultiByte(CP_ACP, 0, info.achName, -1, name, sizeof(name), nullptr, nullptr);
            const bool match =
                substring ? std::strstr(name, text) != nullptr : std::strncmp(name, text, length) == 0;
            if (match) {
                // The continue skips the release below, so the reference from Next passes to the
                // caller, and the loop then ends because found is set.
                found = pin;
                continue;
            }
        }
        pin->Release();
    }
    pins->Release();
    return found;
}

HRESULT CDeviceGraph::AddFilterByClsid(IGraphBuilder* graph, REFCLSID clsid, const wchar_t* name,
                                       ComRef<IBaseFilter>& out) {
    if (!graph)
        return E_POINTER;
    // Whatever out held is released first, but not removed from its graph; a caller replacing a
    // filter has to remove the old one beforehand. A null graph returns earlier and leaves out
    // untouched.
    HRESULT hr = CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter, out.putVoid());
    if (FAILED(hr))
        return hr;
    // AddFilter can also succeed with VFW_S_DUPLICATE_NAME when the name is taken, and that code
    // is passed on, so callers should test with FAILED or SUCCEEDED, not against S_OK.
    hr = graph->AddFilter(out.get(), name);
    if (FAILED(hr))
        out.Reset();
    return hr;
}
