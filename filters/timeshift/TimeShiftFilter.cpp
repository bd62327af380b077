/*
 * Connects a DirectShow filter to a byte stream that records into a ring. The input pin obtains an
 * asynchronous reader, OnInputConnected wraps it and hands it to m_stream, and the output pin
 * serves reads from that stream. A pause of the running graph starts recording, and Stop ends it
 * unless m_seeking is set. SetPosition is the hub of control: it stops the graph, moves the
 * stream, rebuilds the connections and restarts playback, and both EndPush methods finish through
 * it. m_stateLock covers state changes, while m_seekLock admits one seek at a time. Burning goes
 * to m_burner and can start only while time shifting is off.
 */
#include "filters/timeshift/TimeShiftFilter.h"

#include <cstring>
#include <new>
#include <string>

#include "dshow/GraphTeardown.h"
#include "filters/timeshift/TimeShiftIds.h"
#include "lumarq/ComRef.h"

namespace {

void Trace(const char* text) { OutputDebugStringA(text); }

constexpr ULONGLONG kFreeSpaceFloor = 0x12C00000;   // 300 MiB
constexpr ULONGLONG kFreeSpaceReserve = 0x6400000;  // 100 MiB held back
// 64 KiB past the oldest playable byte, where EndPushBackward resumes when it is asked for the
// oldest data.
constexpr LONGLONG kBackwardResumeOffset = 0x10000;
// SetPosition waits this long after restarting the graph, with m_seeking still set.
constexpr DWORD kSeekSettleMs = 600;

// Keeps the first failure of a series of graph calls.
class FirstFailure {
public:
    // Success codes such as S_FALSE are ignored, so Result is either S_OK or the earliest failure.
    // If Stop fails with one code and Render later with another, the code from Stop is returned.
    void Note(HRESULT hr) {
        if (FAILED(hr) && SUCCEEDED(m_result))
            m_result = hr;
    }
    HRESULT Result() const { return m_result; }

private:
    HRESULT m_result = S_OK;
};

// The graph returns the filter with a reference added, so a caller that gets a non-null pointer
// must release it.
IBaseFilter* FindFilter(IFilterGraph* graph, const WCHAR* name) {
    IBaseFilter* filter = nullptr;
    return SUCCEEDED(graph->FindFilterByName(name, &filter)) ? filter : nullptr;
}

}  // namespace

// ---------------------------------------------------------------- pull pin

HRESULT CTimeShiftPullPin::EndOfStream() { return m_pin->EndOfStream(); }

void CTimeShiftPullPin::OnError(HRESULT hr) { m_pin->OnPullError(hr); }

HRESULT CTimeShiftPullPin::BeginFlush() { return m_pin->BeginFlush(); }

HRESULT CTimeShiftPullPin::EndFlush() { return m_pin->EndFlush(); }

// ---------------------------------------------------------------- input pin

CTimeShiftInputPin::CTimeShiftInputPin(CTimeShiftFilter* filter, CCritSec* lock, HRESULT* phr)
    : CBaseInputPin(TEXT("Stream In"), filter, lock, phr, kStreamInPinName),
      m_timeShiftFilter(filter),
      m_pull(this) {}

// The pull object lets go of the upstream before the allocator it was given is released.
// BreakConnect sets the pointer to null after its own release, so the reference is not dropped
// twice.
CTimeShiftInputPin::~CTimeShiftInputPin() {
    m_pull.Disconnect();
    if (m_sequentialAllocator)
        m_sequentialAllocator->Release();
}

// The base class would hand out IMemInputPin, so the request has to be caught before it gets
// there. The output pointer is cleared as COM requires of a failed query.
STDMETHODIMP CTimeShiftInputPin::NonDelegatingQueryInterface(REFIID riid, void** ppv) {
    if (riid == IID_IMemInputPin) {
        if (ppv)
            *ppv = nullptr;
        return E_NOINTERFACE;
    }
    return CBaseInputPin::NonDelegatingQueryInterface(riid, ppv);
}

// The audio flag is written on every check, so a later type that is not MPEG-2 audio clears what
// an earlier one set.
HRESULT CTimeShiftInputPin::CheckMediaType(const CMediaType* type) {
    bool audio = *type->Type() == MEDIATYPE_Stream && *type->Subtype() == MEDIASUBTYPE_MPEG2_AUDIO;
    m_timeShiftFilter->SetAudioOnly(audio ? 1 : 0);
    return S_OK;
}

// The connection stands or falls with m_pull.Connect: an upstream whose reader cannot be used is
// refused here, before the media type is settled. The allocator is created once and reused by
// further attempts until BreakConnect drops it.
HRESULT CTimeShiftInputPin::CheckConnect(IPin* pin) {
    HRESULT hr = CBaseInputPin::CheckConnect(pin);
    if (FAILED(hr))
        return hr;
    if (!m_sequentialAllocator) {
        auto* allocator = new (std::nothrow) CMemAllocator(TEXT("CSequential Allocator"), nullptr, &hr);
        if (!allocator)
            return E_OUTOFMEMORY;
        m_sequentialAllocator = allocator;
        // A new CMemAllocator starts with a reference count of zero; this is the reference that
        // BreakConnect or the destructor gives back.
        m_sequentialAllocator->AddRef();
        if (FAILED(hr))
            return hr;
    }
    return m_pull.Connect(pin, m_sequentialAllocator, TRUE);
}

HRESULT CTimeShiftInputPin::CompleteConnect(IPin* receivePin) {
    HRESULT hr = CBaseInputPin::CompleteConnect(receivePin);
    if (FAILED(hr))
        return hr;
    // By now m_mt holds the agreed type and m_pull has held its reader since CheckConnect, and
    // OnInputConnected needs both.
    m_timeShiftFilter->OnInputConnected(receivePin, m_mt);
    return S_OK;
}

// Tears down from the downstream end: the output goes first so that nothing keeps reading through
// this filter, then the pull object, then its allocator. The filter is told last and decides
// whether the upstream reader must survive, as it does during a seek.
HRESULT CTimeShiftInputPin::BreakConnect() {
    m_timeShiftFilter->DisconnectOutput();
    m_pull.Disconnect();
    if (m_sequentialAllocator) {
        m_sequentialAllocator->Release();
        m_sequentialAllocator = nullptr;
    }
    m_timeShiftFilter->OnInputDisconnected();
    return CBaseInputPin::BreakConnect();
}

// The inner scope frees the filter lock before the call goes downstream, so the peer can call back
// into this filter without meeting a held lock. BeginFlush and EndFlush follow the same pattern.
// The result is the base class's; the downstream outcome is not reported.
STDMETHODIMP CTimeShiftInputPin::EndOfStream() {
    HRESULT hr;
    {
        CAutoLock lock(m_pLock);
        hr = CBaseInputPin::EndOfStream();
    }
    m_timeShiftFilter->PassEndOfStream();
    return hr;
}

STDMETHODIMP CTimeShiftInputPin::BeginFlush() {
    HRESULT hr;
    {
        CAutoLock lock(m_pLock);
        hr = CBaseInputPin::BeginFlush();
    }
    m_timeShiftFilter->PassBeginFlush();
    return hr;
}

STDMETHODIMP CTimeShiftInputPin::EndFlush() {
    HRESULT hr;
    {
        CAutoLock lock(m_pLock);
        hr = CBaseInputPin::EndFlush();
    }
    m_timeShiftFilter->PassEndFlush();
    return hr;
}

// VFW_E_WRONG_STATE is not reported to the graph as an abort. End of stream is passed on in every
// case, so the downstream does not wait for more data.
void CTimeShiftInputPin::OnPullError(HRESULT hr) {
    if (hr != VFW_E_WRONG_STATE && FAILED(hr))
        m_pFilter->NotifyEvent(EC_ERRORABORT, hr, 0);
    m_timeShiftFilter->PassEndOfStream();
}

// ---------------------------------------------------------------- filter

CTimeShiftFilter::CTimeShiftFilter(LPUNKNOWN outer, HRESULT* phr)
    : CPullSourceFilter(TEXT("DVB Time-Shift"), outer, CLSID_TimeShiftFilter, &m_stream, kStreamOutPinName, phr),
      m_inputPin(this, &m_filterLock, phr) {
    m_stream.SetRingSize(CTimeShiftStream::kDefaultRingSize);
    m_stream.SetBurner(&m_burner);
    m_stream.SetEvents(this);
}

CTimeShiftFilter::~CTimeShiftFilter() {
    // The engine outlives this class's members: no request may reach the
    // stream once it is gone.
    RequestIo()->BeginFlush();
    m_stream.StopTimeShifting();
}

CUnknown* CTimeShiftFilter::CreateInstance(LPUNKNOWN outer, HRESULT* phr) {
    return new (std::nothrow) CTimeShiftFilter(outer, phr);
}

STDMETHODIMP CTimeShiftFilter::NonDelegatingQueryInterface(REFIID riid, void** ppv) {
    // IBaseFilter derives from IMediaFilter, so the cast selects the base through which the
    // interface is handed out.
    if (riid == IID_IMediaFilter)
        return GetInterface(static_cast<IBaseFilter*>(this), ppv);
    if (riid == IID_ISpecifyPropertyPages)
        return GetInterface(static_cast<ISpecifyPropertyPages*>(this), ppv);
    if (riid == IID_ITimeShiftControl)
        return GetInterface(static_cast<ITimeShiftControl*>(this), ppv);
    if (riid == IID_IDvdBurnControl)
        return GetInterface(static_cast<IDvdBurnControl*>(this), ppv);
    return CPullSourceFilter::NonDelegatingQueryInterface(riid, ppv);
}

STDMETHODIMP CTimeShiftFilter::GetClassID(CLSID* clsid) {
    if (!clsid)
        return E_POINTER;
    *clsid = CLSID_TimeShiftFilter;
    return S_OK;
}

// Reports the fixed filter name rather than one chosen by the graph. The graph pointer carries an
// added reference that the caller must release; it is null when the filter is in no graph.
STDMETHODIMP CTimeShiftFilter::QueryFilterInfo(FILTER_INFO* info) {
    if (!info)
        return E_POINTER;
    lstrcpynW(info->achName, kTimeShiftFilterName, MAX_FILTER_NAME);
    info->pGraph = m_pGraph;
    if (m_pGraph)
        m_pGraph->AddRef();
    return S_OK;
}

CBasePin* CTimeShiftFilter::GetPin(int n) {
    if (n == 0)
        return &m_inputPin;
    if (n == 1)
        return &m_outputPin;
    return nullptr;
}

// The output has no type list of its own: it offers whatever the connected upstream pin
// enumerates. Without an upstream the call fails and the enumerator stays null.
HRESULT CTimeShiftFilter::EnumOutputTypes(IEnumMediaTypes** types) {
    *types = nullptr;
    IPin* upstream = m_inputPin.GetConnected();
    if (!upstream)
        return VFW_E_NOT_CONNECTED;
    return upstream->EnumMediaTypes(types);
}

HRESULT CTimeShiftFilter::GetLength(LONGLONG* total, LONGLONG* available) {
    *total = CTimeShiftStream::kConnectedLength;
    *available = CTimeShiftStream::kConnectedLength;
    return S_OK;
}

// Pause and Stop hold the same lock for their whole run, so this waits for a transition in
// progress and returns the state after it.
FILTER_STATE CTimeShiftFilter::CurrentState() {
    CAutoLock lock(&m_stateLock);
    return m_State;
}

STDMETHODIMP CTimeShiftFilter::Pause() {
    CAutoLock lock(&m_stateLock);
    // Only a pause of a running graph starts time shifting; the pause on
    // the way from stopped to running does not.
    if (m_inputPin.IsConnected() && !m_stream.IsActive() && m_State == State_Running) {
        Trace("Start TimeShifting");
        // A failure is posted to the graph as an event and the pause still goes ahead, so the
        // filter's state follows the graph's.
        HRESULT hr = m_stream.StartTimeShifting();
        if (FAILED(hr)) {
            Trace("Start TimeShifting failed");
            NotifyEvent(EC_ERRORABORT, hr, 0);
        }
    }
    return CPullSourceFilter::Pause();
}

STDMETHODIMP CTimeShiftFilter::Stop() {
    CAutoLock lock(&m_stateLock);
    // A stop that a seek issues keeps the ring and its writer.
    if (m_stream.HasSession() && !m_seeking) {
        Trace("Stop TimeShifting");
        m_stream.StopTimeShifting();
    }
    return CPullSourceFilter::Stop();
}

void CTimeShiftFilter::OnTimeShiftFailed(HRESULT hr) {
    Trace("TimeShifting stopped by an error");
    NotifyEvent(EC_ERRORABORT, hr, 0);
}

void CTimeShiftFilter::OnInputConnected(IPin* upstream, const CMediaType& type) {
    upstream->BeginFlush();
    upstream->EndFlush();
    // Only the major type and subtype are copied; the format block of the input type is not passed
    // to the output.
    CMediaType offered;
    offered.SetType(type.Type());
    offered.SetSubtype(type.Subtype());
    SetOutputType(offered);

    IAsyncReader* reader = m_inputPin.UpstreamReader();
    if (!reader)
        return;
    // The same reader again (a seek re-renders the graph while time shifting
    // runs) keeps its position in the upstream stream.
    if (!m_upstreamReader || m_upstreamReader->Reader() != reader)
        // A read waits for the upstream no longer than the writer's batch
        // waits for filling.
        m_upstreamReader = std::make_shared<CUpstreamReader>(reader, CTimeShiftStream::kWriteBatchMs);
    // UpstreamReader returned the pointer with a reference added, and this gives it back.
    reader->Release();
    m_stream.AttachUpstream(m_upstreamReader);
}

void CTimeShiftFilter::OnInputDisconnected() {
    // A seek disconnects the input while the session is still alive. Keeping the reader lets
    // OnInputConnected recognise the same upstream afterwards and carry on at its position.
    if (m_stream.HasSession())
        return;
    m_upstreamReader.reset();
    m_stream.AttachUpstream(nullptr);
}

// IPin::Disconnect breaks only the end it is called on, so both ends are called. The extra
// reference keeps the peer valid after the output pin has dropped its own.
void CTimeShiftFilter::DisconnectOutput() {
    IPin* peer = m_outputPin.GetConnected();
    if (!peer)
        return;
    peer->AddRef();
    peer->Disconnect();
    m_outputPin.Disconnect();
    peer->Release();
}

void CTimeShiftFilter::PassEndOfStream() {
    IPin* peer = m_outputPin.GetConnected();
    if (peer)
        peer->EndOfStream();
}

// A flush goes to the engine that serves the read requests, since the downstream pulls its data
// from this pin. End of stream, by contrast, is sent to the peer pin.
void CTimeShiftFilter::PassBeginFlush() {
    if (m_outputPin.IsConnected())
        RequestIo()->BeginFlush();
}

void CTimeShiftFilter::PassEndFlush() {
    if (m_outputPin.IsConnected())
        RequestIo()->EndFlush();
}

// The burn page is offered only when the burner reports an enabled device, giving three pages
// instead of two. The array comes from CoTaskMemAlloc, and the caller frees it with CoTaskMemFree.
STDMETHODIMP CTimeShiftFilter::GetPages(CAUUID* pages) {
    if (!pages)
        return E_POINTER;
    bool withBurn = m_burner.IsDeviceEnabled();
    ULONG count = withBurn ? 3 : 2;
    auto* ids = static_cast<GUID*>(CoTaskMemAlloc(count * sizeof(GUID)));
    if (!ids) {
        pages->cElems = 0;
        pages->pElems = nullptr;
        return E_OUTOFMEMORY;
    }
    ids[0] = CLSID_TimeShiftSettingPage;
    ids[1] = CLSID_TimeShiftStatusPage;
    if (withBurn)
        ids[2] = CLSID_DvdBurnPage;
    pages->cElems = count;
    pages->pElems = ids;
    return S_OK;
}

// ---------------------------------------------------------------- ITimeShiftControl

STDMETHODIMP CTimeShiftFilter::SetPath(const char* pathPrefix) {
    if (!pathPrefix)
        return E_POINTER;
    return m_stream.SetPathPrefix(pathPrefix) ? S_OK : E_INVALIDARG;
}

STDMETHODIMP CTimeShiftFilter::GetPath(char* pathPrefix) {
    if (!pathPrefix)
        return E_POINTER;
    std::string prefix = m_stream.PathPrefix();
    std::memcpy(pathPrefix, prefix.c_str(), prefix.size() + 1);
    return S_OK;
}

// Only fixed drives give a figure; other kinds fail with E_FAIL, which the setting page uses to
// leave them out. With 400 MiB available to the caller the result is 300 MiB, after the reserve is
// taken off. With exactly 300 MiB or less it is 0, because the floor must be exceeded.
STDMETHODIMP CTimeShiftFilter::GetFreeSpace(const char* drive, ULONGLONG* freeBytes) {
    if (!drive || !freeBytes)
        return E_POINTER;
    *freeBytes = 0;
    // Our own copy: "c:" and "c:\" name the same root.
    std::string root(drive);
    if (root.empty() || root.size() >= MAX_PATH)
        return E_INVALIDARG;
    if (root.back() != '\\')
        root += '\\';
    if (GetDriveTypeA(root.c_str()) != DRIVE_FIXED)
        return E_FAIL;
    ULARGE_INTEGER available = {};
    if (!GetDiskFreeSpaceExA(root.c_str(), &available, nullptr, nullptr))
        return E_FAIL;
    *freeBytes = available.QuadPart > kFreeSpaceFloor ? available.QuadPart - kFreeSpaceReserve : 0;
    return S_OK;
}

// The offset counts bytes from the oldest playable data: 0 is the oldest point, and
// PlayableHistory, which is still accepted, is the live edge. Seeking needs active time shifting
// and no push in progress. The call blocks for the whole rebuild plus the settling time.
STDMETHODIMP CTimeShiftFilter::SetPosition(LONGLONG offset) {
    CAutoLock seek(&m_seekLock);
    Trace("Start Seek");
    if (!m_stream.IsActive() || m_stream.PushState() != CTimeShiftStream::PushNormal)
        return E_FAIL;
    // The state has to be read before the graph is stopped. CurrentState has released m_stateLock
    // when it returns, which matters because the graph calls below come back into Stop and Pause,
    // and both take that lock.
    FILTER_STATE before = CurrentState();
    // Only the playable history can be reached.
    if (offset < 0 || offset > m_stream.PlayableHistory())
        return E_INVALIDARG;
    IFilterGraph* filterGraph = GetFilterGraph();
    if (!filterGraph)
        return VFW_E_NOT_IN_GRAPH;
    ComRef<IMediaControl> control;
    ComRef<IGraphBuilder> graph;
    HRESULT hr = filterGraph->QueryInterface(IID_IMediaControl, control.putVoid());
    if (SUCCEEDED(hr))
        hr = filterGraph->QueryInterface(IID_IGraphBuilder, graph.putVoid());
    if (FAILED(hr))
        return hr;

    Trace("Now Seek");
    FirstFailure result;
    // This must be set before the graph stops, or Stop would end the session that is about to be
    // repositioned.
    m_seeking = 1;
    result.Note(control->Stop());
    Trace("Stop All");
    // From here a failure is noted but does not end the sequence, so the graph is still rebuilt
    // and restarted.
    result.Note(m_stream.SeekToOffset(offset));

    IPin* upstream = m_inputPin.GetConnected();
    if (upstream) {
        // GetConnected adds no reference, and the rebuild disconnects the pin that holds one, so
        // the upstream pin is kept alive here.
        upstream->AddRef();
        result.Note(RenderFromUpstream(graph.get(), upstream, true));
        upstream->Release();
    }
    // m_resume comes from the end of a push and forces playback whatever the state was before; it
    // is used once. Otherwise a paused graph returns to paused, and any other state leads to Run.
    if (m_resume) {
        m_resume = 0;
        result.Note(control->Run());
    } else if (before == State_Paused) {
        result.Note(control->Pause());
    } else {
        result.Note(control->Run());
    }
    // Both m_seeking and m_seekLock stay held during the wait: a Stop that arrives now still keeps
    // the session, and a second seek has to wait.
    Sleep(kSeekSettleMs);
    m_seeking = 0;
    Trace("Set Pos OK ---------------------");
    return result.Result();
}

// The caller must have stopped the graph and restarts it afterwards. SetPosition disconnects all
// pins, while Rerender cuts only the link into this filter. All steps are tried even after one
// fails, and the first failure is returned.
HRESULT CTimeShiftFilter::RenderFromUpstream(IGraphBuilder* graph, IPin* upstream, bool disconnectEverything) {
    FirstFailure result;
    if (disconnectEverything) {
        result.Note(DisconnectAllPins(graph));
    } else {
        // The graph disconnects one pin per call, so both ends of the link are named. Breaking the
        // input also takes down the output, through BreakConnect.
        result.Note(graph->Disconnect(&m_inputPin));
        result.Note(graph->Disconnect(upstream));
    }
    Trace("Render");
    // The graph is rebuilt behind this filter: the upstream into "Stream
    // In", then "Stream Out" rendered. Rendering the upstream pin itself may
    // connect it straight to the splitter, and this filter, left out of the
    // chain, could never shift time again.
    IPin* self = &m_inputPin;
    result.Note(graph->ConnectDirect(upstream, self, nullptr));
    IPin* output = &m_outputPin;
    result.Note(graph->Render(output));
    Trace("Render OK");
    result.Note(RenderSecondDecoderOutput(graph));
    return result.Result();
}

// Looks up the renderer and decoder by their names in the graph and renders the decoder's second
// output pin when m_renderFlag is set. A missing filter or second output is no error and gives
// S_OK.
HRESULT CTimeShiftFilter::RenderSecondDecoderOutput(IGraphBuilder* graph) {
    IBaseFilter* renderer = FindFilter(graph, L"VMR9");
    IBaseFilter* decoder = FindFilter(graph, L"Video Decoder");
    HRESULT hr = S_OK;
    if (renderer && decoder) {
        ComRef<IEnumPins> pins;
        if (SUCCEEDED(decoder->EnumPins(pins.put()))) {
            int outputs = 0;
            IPin* pin = nullptr;
            while (pins->Next(1, &pin, nullptr) == S_OK) {
                PIN_DIRECTION direction = PINDIR_INPUT;
                pin->QueryDirection(&direction);
                // Input pins do not advance the counter: for pins in the order input, output,
                // output, it reads 1 at the second pin and 2 at the third, which is the one
                // rendered.
                if (direction == PINDIR_OUTPUT && ++outputs == 2 && m_renderFlag)
                    hr = graph->Render(pin);
                pin->Release();
            }
        }
    }
    if (renderer)
        renderer->Release();
    if (decoder)
        decoder->Release();
    return hr;
}

STDMETHODIMP CTimeShiftFilter::GetPlayPosition(LONGLONG* offset) {
    if (!offset)
        return E_POINTER;
    *offset = m_stream.PlayPosition();
    return S_OK;
}

STDMETHODIMP CTimeShiftFilter::GetAvailableLength(LONGLONG* length) {
    if (!length)
        return E_POINTER;
    *length = m_stream.PlayableHistory();
    return S_OK;
}

// The ring is kGuard bytes larger than the size shown to callers. SetBufferSize adds the guard and
// this takes it off, so a size that was accepted reads back unchanged.
STDMETHODIMP CTimeShiftFilter::GetBufferSize(LONGLONG* size) {
    if (!size)
        return E_POINTER;
    *size = m_stream.RingSize() - kGuard;
    return S_OK;
}

STDMETHODIMP CTimeShiftFilter::SetBufferSize(LONGLONG size) {
    // The upper bound keeps size + kGuard from overflowing a LONGLONG.
    if (size <= 0 || size > MAXLONGLONG - kGuard)
        return E_INVALIDARG;
    return m_stream.SetRingSize(size + kGuard) ? S_OK : E_INVALIDARG;
}

STDMETHODIMP CTimeShiftFilter::GetState(int* timeShifting) {
    if (!timeShifting)
        return E_POINTER;
    *timeShifting = m_stream.IsActive() ? 1 : 0;
    return S_OK;
}

// Goes back to live playback: the input link is rebuilt without repositioning the stream, and the
// graph is then run whatever its earlier state.
STDMETHODIMP CTimeShiftFilter::Rerender() {
    IPin* upstream = m_inputPin.GetConnected();
    if (!upstream)
        return E_FAIL;
    IFilterGraph* filterGraph = GetFilterGraph();
    if (!filterGraph)
        return VFW_E_NOT_IN_GRAPH;
    ComRef<IMediaControl> control;
    ComRef<IGraphBuilder> graph;
    HRESULT hr = filterGraph->QueryInterface(IID_IMediaControl, control.putVoid());
    if (SUCCEEDED(hr))
        hr = filterGraph->QueryInterface(IID_IGraphBuilder, graph.putVoid());
    if (FAILED(hr))
        return hr;
    // Keeps the pin alive across its own disconnection, as in SetPosition.
    upstream->AddRef();
    FirstFailure result;
    // Not a seek: this stop ends time shifting and deletes the part files.
    result.Note(control->Stop());
    result.Note(RenderFromUpstream(graph.get(), upstream, false));
    upstream->Release();
    result.Note(control->Run());
    return result.Result();
}

STDMETHODIMP CTimeShiftFilter::StartPushForward(int iPicturesOnly) {
    Trace("StartPushForward");
    m_stream.StartPush(CTimeShiftStream::PushForward, iPicturesOnly);
    return S_OK;
}

// Changes only the push direction, without the pictures-only choice that StartPushForward passes
// along.
STDMETHODIMP CTimeShiftFilter::SetForward() {
    m_stream.SetPushState(CTimeShiftStream::PushForward);
    return S_OK;
}

STDMETHODIMP CTimeShiftFilter::StartPushBackward(int iPicturesOnly) {
    Trace("StartPushBackward");
    m_stream.StartPush(CTimeShiftStream::PushBackward, iPicturesOnly);
    return S_OK;
}

STDMETHODIMP CTimeShiftFilter::SetBackward() {
    m_stream.SetPushState(CTimeShiftStream::PushBackward);
    return S_OK;
}

// EndPush has to come first, because SetPosition refuses to work while a push is in progress. Only
// the value 1 jumps to the live edge; any other resumes where the push had arrived.
STDMETHODIMP CTimeShiftFilter::EndPushForward(int toLiveEdge) {
    Trace("EndPushForward");
    m_stream.EndPush();
    m_resume = 1;
    if (toLiveEdge == 1)
        return SetPosition(m_stream.PlayableHistory());
    return SetPosition(m_stream.PlayPosition());
}

STDMETHODIMP CTimeShiftFilter::EndPushBackward(int toOldest) {
    Trace("EndPushBackward");
    m_stream.EndPush();
    m_resume = 1;
    if (toOldest == 1) {
        LONGLONG history = m_stream.PlayableHistory();
        // Takes the smaller of the two, since SetPosition rejects an offset beyond the history.
        // With 40,000 playable bytes it resumes at 40,000; with 10,000,000 it resumes at 65,536.
        return SetPosition(history < kBackwardResumeOffset ? history : kBackwardResumeOffset);
    }
    return SetPosition(m_stream.PlayPosition());
}

STDMETHODIMP CTimeShiftFilter::IsPushing(int* pushing) {
    if (!pushing)
        return E_POINTER;
    *pushing = m_stream.PushState() != CTimeShiftStream::PushNormal ? 1 : 0;
    return S_OK;
}

// Takes effect at the next rebuild by SetPosition or Rerender, where the flag is read.
STDMETHODIMP CTimeShiftFilter::SetRenderFlag(int renderFlag) {
    m_renderFlag = renderFlag;
    return S_OK;
}

// ---------------------------------------------------------------- IDvdBurnControl

STDMETHODIMP CTimeShiftFilter::Reserved(int) { return S_OK; }

// The window is set twice: once through a static call for the burner class as a whole and once for
// this filter's own burner.
STDMETHODIMP CTimeShiftFilter::SetNotifyWindow(HWND window) {
    CDvdBurner::SetModuleNotifyWindow(window);
    m_burner.SetWindow(window);
    return S_OK;
}

STDMETHODIMP CTimeShiftFilter::StartBurn() {
    // The tests run left to right, so the burner is started only when the graph is running and
    // time shifting is off.
    if (CurrentState() != State_Running || m_stream.IsActive() || !m_burner.StartBurn())
        return E_FAIL;
    m_burning = 1;
    return S_OK;
}

STDMETHODIMP CTimeShiftFilter::StopBurn() {
    if (CurrentState() != State_Running)
        return E_FAIL;
    m_burning = 0;
    return m_burner.StopBurn() ? S_OK : E_FAIL;
}

STDMETHODIMP CTimeShiftFilter::IsDeviceEnabled(BYTE* enabled) {
    if (!enabled)
        return E_POINTER;
    // While time shifting runs, the device is reported as disabled without asking the burner, in
    // line with StartBurn, which would refuse. The call itself still succeeds.
    if (m_stream.IsActive()) {
        Trace("Enable failed");
        *enabled = 0;
        return S_OK;
    }
    *enabled = m_burner.IsDeviceEnabled() ? 1 : 0;
    Trace(*enabled ? "Enable succeed" : "Enable failed - 2");
    return S_OK;
}

STDMETHODIMP CTimeShiftFilter::IsBurning(BYTE* burning) {
    if (!burning)
        return E_POINTER;
    *burning = m_burning;
    return S_OK;
}

STDMETHODIMP CTimeShiftFilter::SetVolumeTitle(const char* title) {
    Trace("SetVolumeTitle");
    m_burner.SetVolumeTitle(title);
    return S_OK;
}

STDMETHODIMP CTimeShiftFilter::SetRecordType(int type) { return m_burner.SetRecordType(type); }

// The burner's own result is passed through, so a caller should check it before using the status.
STDMETHODIMP CTimeShiftFilter::GetDiscStatus(int* status) {
    if (!status)
        return E_POINTER;
    return m_burner.GetDiscStatus(status);
}

STDMETHODIMP CTimeShiftFilter::GetCurDevice(int* index) {
    Trace("GetCurDevice");
    if (!index)
        return E_POINTER;
    return m_burner.GetCurDevice(index);
}

STDMETHODIMP CTimeShiftFilter::SetCurDevice(int index) {
    Trace("SetCurDevice");
    return m_burner.SetCurDevice(index);
}

STDMETHODIMP CTimeShiftFilter::ResetMuxer() {
    m_burner.ResetMuxer();
    return S_OK;
}

STDMETHODIMP CTimeShiftFilter::GetDeviceName(int index, char* name) {
    Trace("GetDeviceName");
    if (!name)
        return E_POINTER;
    return m_burner.GetDeviceName(index, name);
}

STDMETHODIMP CTimeShiftFilter::GetDeviceCnt(int* count) {
    Trace("GetDeviceCnt");
    if (!count)
        return E_POINTER;
    *count = m_burner.GetDeviceCnt();
    return S_OK;
}

STDMETHODIMP CTimeShiftFilter::GetBurnedBytes(LONGLONG* bytes) {
    if (!bytes)
        return E_POINTER;
    *bytes = m_burner.GetBurnedBytes();
    return S_OK;
}

STDMETHODIMP CTimeShiftFilter::FinalizeDisc(int value, HWND notifyWindow) {
    return m_burner.FinalizeDisc(value, notifyWindow);
}

STDMETHODIMP CTimeShiftFilter::GetDiscCapacity(LONGLONG* capacity) {
    if (!capacity)
        return E_POINTER;
    *capacity = m_burner.GetDiscCapacity();
    return S_OK;
}

// The caller gets S_OK whatever the burner does, unlike FinalizeDisc, which returns the burner's
// result.
STDMETHODIMP CTimeShiftFilter::EndBurn(int value) {
    m_burner.EndBurn(value);
    return S_OK;
}

STDMETHODIMP CTimeShiftFilter::FinalizeMedia(int value) {
    m_burner.FinalizeMedia(value);
    return S_OK;
}
