/*
 * Exposes one CReceiveStream to the graph as a pull source and to the host through the graph,
 * playback and record interfaces. For live use the host fills the stream's buffer and reports its
 * write index; for playback it loads a file and seeks or runs trick play. Most methods only check
 * arguments and pass the call to m_stream. SetPosition and EndTrickPlay also rework the filter
 * graph, and there the order matters: stop, disconnect, change the stream, render again, run. The
 * stream type and render flag are atomics that are stored at once and take effect when next read.
 */
#include "filters/receive/ReceiveFilter.h"

#include <new>

#include "dshow/GraphTeardown.h"
#include "filters/receive/GraphControl.h"
#include "filters/receive/ReceivePage.h"
#include "lumarq/SplitterInterfaces.h"

namespace {

// The end margin when the splitter shows a video pin.
constexpr LONGLONG kVideoEndMargin = 0x200000;

}  // namespace

CUnknown* CReceiveFilter::CreateInstance(LPUNKNOWN outer, HRESULT* phr) {
    auto* filter = new (std::nothrow) CReceiveFilter(outer, phr);
    if (!filter && phr)
        *phr = E_OUTOFMEMORY;
    return filter;
}

// Bases are built before members, so m_stream does not exist yet when its address is passed; the
// base constructor may keep the pointer but must not use it.
CReceiveFilter::CReceiveFilter(LPUNKNOWN outer, HRESULT* phr)
    : CPullSourceFilter(TEXT("DVB Receive Filter"), outer, CLSID_ReceiveFilter, &m_stream, L"Output", phr) {}

CReceiveFilter::~CReceiveFilter() {
    // The engine belongs to the base and outlives the stream: a read still
    // running ends, and none starts, before the stream goes.
    RequestIo()->BeginFlush();
}

STDMETHODIMP CReceiveFilter::NonDelegatingQueryInterface(REFIID riid, void** ppv) {
    if (riid == IID_ISpecifyPropertyPages)
        return GetInterface(static_cast<ISpecifyPropertyPages*>(this), ppv);
    if (riid == IID_IReceiveGraph)
        return GetInterface(static_cast<IReceiveGraph*>(this), ppv);
    if (riid == IID_IReceivePlayback)
        return GetInterface(static_cast<IReceivePlayback*>(this), ppv);
    if (riid == IID_IReceiveRecord)
        return GetInterface(static_cast<IReceiveRecord*>(this), ppv);
    return CPullSourceFilter::NonDelegatingQueryInterface(riid, ppv);
}

STDMETHODIMP CReceiveFilter::Stop() {
    const HRESULT hr = CPullSourceFilter::Stop();
    // Unread live bytes are dropped only after the base's Stop has returned, and also when it
    // failed; the caller gets the base's result.
    m_stream.DropLiveUnread();
    return hr;
}

STDMETHODIMP CReceiveFilter::Pause() { return CPullSourceFilter::Pause(); }

STDMETHODIMP CReceiveFilter::GetPages(CAUUID* pages) {
    if (!pages)
        return E_POINTER;
    // The count stays 0 until the array exists, so a failed allocation leaves a consistent empty
    // list. The caller frees the array with CoTaskMemFree.
    pages->cElems = 0;
    pages->pElems = static_cast<GUID*>(CoTaskMemAlloc(sizeof(GUID)));
    if (!pages->pElems)
        return E_OUTOFMEMORY;
    pages->cElems = 1;
    pages->pElems[0] = CLSID_ReceivePage;
    return S_OK;
}

HRESULT CReceiveFilter::GetOutputType(int position, CMediaType* type) {
    const int streamType = m_streamType.load();
    // SetStreamType stores its value unchecked, so this is where other values are turned away: the
    // pin then offers no type and cannot connect.
    if (streamType != 0 && streamType != 1)
        return E_FAIL;
    if (position < 0)
        return E_INVALIDARG;
    // This is a success code, so callers have to compare with S_OK, as CheckOutputType does, and
    // not rely on SUCCEEDED.
    if (position > 0)
        return VFW_S_NO_MORE_ITEMS;
    type->InitMediaType();
    type->SetType(&MEDIATYPE_Stream);
    type->SetSubtype(streamType == 1 ? &MEDIASUBTYPE_MPEG2_PROGRAM : &MEDIASUBTYPE_MPEG2_AUDIO);
    return S_OK;
}

HRESULT CReceiveFilter::CheckOutputType(const CMediaType* type) {
    CMediaType offered;
    if (GetOutputType(0, &offered) != S_OK)
        return S_FALSE;
    // Only major type and subtype are compared; a format block in the proposed type is ignored.
    return *type->Type() == *offered.Type() && *type->Subtype() == *offered.Subtype() ? S_OK : S_FALSE;
}

// IReceiveGraph

STDMETHODIMP CReceiveFilter::SetWriteIndex(int index) {
    return m_stream.SetWriteIndex(index) ? S_OK : E_INVALIDARG;
}

STDMETHODIMP CReceiveFilter::GetBuffer(BYTE** liveBuffer) {
    if (!liveBuffer)
        return E_POINTER;
    *liveBuffer = m_stream.LiveData();
    return S_OK;
}

STDMETHODIMP CReceiveFilter::SetStreamType(int type) {
    // A pin that is already connected keeps its media type; the new value counts from the next
    // connection on.
    m_streamType.store(type);
    return S_OK;
}

// The device layer adds the transport-stream splitter as "DVB Splitter".
STDMETHODIMP CReceiveFilter::SetSplitterOption(int value) {
    IFilterGraph* graph = GetFilterGraph();
    ComRef<IBaseFilter> splitter;
    if (!graph || !graph_control::FindFilter(graph, L"DVB Splitter", splitter))
        return E_FAIL;
    ComRef<ITsSplitterControl> control;
    if (FAILED(splitter->QueryInterface(IID_ITsSplitterControl, control.putVoid())))
        return E_FAIL;
    control->SetOption(value);
    return S_OK;
}

STDMETHODIMP CReceiveFilter::ResetGraph() {
    if (IFilterGraph* graph = GetFilterGraph()) {
        // DirectShow refuses to disconnect the pins of a running filter, so the graph is stopped
        // first. Without a graph only the live state is reset.
        graph_control::Stop(graph);
        DisconnectAllPins(graph);
    }
    m_stream.ResetLive();
    return S_OK;
}

// IReceivePlayback

STDMETHODIMP CReceiveFilter::LoadFile(const char* path) {
    OutputDebugStringA("Begin LoadFile\n");
    if (!path)
        return E_POINTER;
    const HRESULT hr = m_stream.LoadFile(path);
    if (FAILED(hr))
        return hr;
    OutputDebugStringA(path);
    OutputDebugStringA("\nReturn\n");
    return S_OK;
}

STDMETHODIMP CReceiveFilter::GetPosition(LONGLONG* position) {
    if (!position)
        return E_POINTER;
    *position = m_stream.Position();
    return S_OK;
}

// Distance from the end of the file within which a seek counts as reaching the end. It depends on
// the splitter's present pins, so SetPosition asks for it before taking the graph apart.
LONGLONG CReceiveFilter::EndMargin() {
    IFilterGraph* graph = GetFilterGraph();
    ComRef<IBaseFilter> splitter;
    if (graph && graph_control::FindFilter(graph, L"DVB Splitter", splitter) &&
        graph_control::HasPin(splitter.get(), L"Video"))
        return kVideoEndMargin;
    return CReceiveStream::kHeldBack;
}

HRESULT CReceiveFilter::RenderOutput() {
    IFilterGraph* graph = GetFilterGraph();
    if (!graph)
        return VFW_E_NOT_IN_GRAPH;
    return graph_control::Render(graph, OutputPin());
}

// A decoder's second output (captions) is rendered beside VMR9 when the
// splitter asks for it through the render flag.
void CReceiveFilter::RenderDecoderSecondOutput() {
    IFilterGraph* graph = GetFilterGraph();
    ComRef<IBaseFilter> renderer, decoder;
    ComRef<IPin> pin;
    // The result is ignored on purpose of the void return: a seek succeeds even if captions cannot
    // be shown.
    if (graph && m_renderFlag.load() && graph_control::FindFilter(graph, L"VMR9", renderer) &&
        graph_control::FindFilter(graph, L"Video Decoder", decoder) &&
        graph_control::FindOutputPin(decoder.get(), 1, pin))
        graph_control::Render(graph, pin.get());
}

STDMETHODIMP CReceiveFilter::SetPosition(LONGLONG position) {
    if (position < 0)
        return E_INVALIDARG;
    if (!m_stream.HasFile())
        return E_FAIL;
    // With a video pin and a file of 104857600 bytes the limit is 102760448. A position beyond it
    // only raises the end flag and leaves the graph as it is; in a file shorter than the margin
    // this holds for every position.
    if (position > m_stream.FileLength() - EndMargin()) {
        m_stream.SetEndFlag(1);
        return S_OK;
    }
    // Reading has to end before the stream is moved. If MoveTo or RenderOutput then fails, the
    // graph is left stopped and disconnected.
    ResetGraph();
    HRESULT hr = m_stream.MoveTo(position);
    if (FAILED(hr))
        return hr;
    hr = RenderOutput();
    if (FAILED(hr))
        return hr;
    RenderDecoderSecondOutput();
    // The graph cannot be null here, as RenderOutput would have failed without one.
    return graph_control::Run(GetFilterGraph());
}

STDMETHODIMP CReceiveFilter::GetLength(LONGLONG* length) {
    if (!length)
        return E_POINTER;
    // The reported length leaves out the bytes the stream holds back, so it is smaller than the
    // file.
    const LONGLONG fileLength = m_stream.FileLength();
    if (!m_stream.HasFile() || fileLength == 0) {
        *length = 0;
        return E_FAIL;
    }
    *length = fileLength - CReceiveStream::kHeldBack;
    return S_OK;
}

STDMETHODIMP CReceiveFilter::GetState(int* atEnd) {
    if (!atEnd)
        return E_POINTER;
    *atEnd = m_stream.EndFlag();
    return S_OK;
}

STDMETHODIMP CReceiveFilter::CloseFile() { return m_stream.CloseFile(); }

STDMETHODIMP CReceiveFilter::StartFastForward() {
    // The stream reports only true or false, and any refusal reaches the host as E_OUTOFMEMORY.
    return m_stream.StartFastForward() ? S_OK : E_OUTOFMEMORY;
}

STDMETHODIMP CReceiveFilter::StartRewind() {
    return m_stream.StartRewind() ? S_OK : E_OUTOFMEMORY;
}

STDMETHODIMP CReceiveFilter::StopFastForward(int keep) { return EndTrickPlay(keep, true); }

STDMETHODIMP CReceiveFilter::StopRewind(int keep) { return EndTrickPlay(keep, false); }

// keep non-zero leaves the graph as it is; otherwise, unless the trick run
// reached the end, "Output" is connected anew and the graph runs again.
HRESULT CReceiveFilter::EndTrickPlay(int keep, bool forward) {
    IFilterGraph* graph = GetFilterGraph();
    // The graph is stopped while trick play is still on, so that the change back to normal reading
    // does not happen under a running graph.
    if (keep == 0 && m_stream.EndFlag() == 0 && graph)
        graph_control::Stop(graph);
    if (forward)
        m_stream.StopFastForward();
    else
        m_stream.StopRewind();
    // Trick play has ended by this point in each case, even when the missing graph is reported as
    // an error below.
    if (keep != 0 || m_stream.EndFlag() != 0)
        return S_OK;
    if (!graph)
        return VFW_E_NOT_IN_GRAPH;
    // An unconnected pin is left alone and the graph just runs. If disconnecting or rendering
    // fails, the graph stays stopped.
    if (OutputPin()->IsConnected()) {
        HRESULT hr = graph_control::Disconnect(graph, OutputPin());
        if (SUCCEEDED(hr))
            hr = RenderOutput();
        if (FAILED(hr))
            return hr;
    }
    return graph_control::Run(graph);
}

STDMETHODIMP CReceiveFilter::SetRenderFlag(int renderFlag) {
    // Read by RenderDecoderSecondOutput, so a change shows at the next successful seek.
    m_renderFlag.store(renderFlag);
    return S_OK;
}

// IReceiveRecord

STDMETHODIMP CReceiveFilter::StartRecord(const char* path, int mode, int) {
    if (!path)
        return E_POINTER;
    return m_stream.StartRecord(path, mode);
}

STDMETHODIMP CReceiveFilter::StopRecord() {
    const HRESULT hr = m_stream.StopRecord();
    // The message box holds up the calling thread until it is dismissed; the error code is
    // returned afterwards all the same.
    if (hr == CReceiveStream::kRecordCloseFailed)
        MessageBoxA(nullptr, "The record file handle wasn't closed!", "Error!", MB_OK);
    return hr;
}
