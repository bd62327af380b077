// The playback graph: "DVB Source", the receive filter, the decoders, the
// "DVB Splitter", the time-shift filter and the renderers. The filters are
// added here; the play request renders the source's stream through them.
#include <cstdio>

#include "device/DecoderTables.h"
#include "device/DeviceGraph.h"
#include "dshow/GraphTeardown.h"

namespace {

// The result of the query is dropped on purpose: an interface the filter lacks is not an error, so
// whoever uses the member must test it first, as SetLnbPower does with m_pSourcePower.
template <typename T>
void QueryOptional(IUnknown* from, REFIID iid, ComRef<T>& out) {
    QueryInto(from, iid, out);
}

void Trace(const char* text) { OutputDebugStringA(text); }

}  // namespace

// Creates the filter only when none is held, but queries the interfaces and looks up the stream
// pin on every call. Only a failed creation or a missing "Stream 1" pin makes it fail; none of the
// interfaces is required.
HRESULT CDeviceGraph::AddSourceFilter() {
    if (!m_pSourceFilter) {
        const HRESULT hr = AddFilterByClsid(m_pGraph.get(), CLSID_DvbSource, L"DVB Source", m_pSourceFilter);
        if (FAILED(hr))
            return hr;
    }
    IBaseFilter* source = m_pSourceFilter.get();
    QueryOptional(source, IID_IDvbSourceControl, m_pSourceControl);
    QueryOptional(source, IID_IDvbSourceToneBurst, m_pSourceToneBurst);
    QueryOptional(source, IID_IDvbSourceSwitch, m_pSourceSwitch);
    QueryOptional(source, IID_IDvbSourcePower, m_pSourcePower);
    QueryOptional(source, IID_IDvbSourceAux, m_pSourceAux);
    QueryOptional(source, IID_IDvbSourceAudio, m_pSourceAudio);
    QueryOptional(source, IID_DvbSourceExtra1, m_pSourceExtra1);
    QueryOptional(source, IID_DvbSourceExtra2, m_pSourceExtra2);
    QueryOptional(source, IID_DvbSourceExtra3, m_pSourceExtra3);
    QueryOptional(source, IID_IDvbSourceCI, m_pSourceCI);
    QueryOptional(source, IID_IDvbSourcePositioner, m_pSourcePositioner);
    QueryOptional(source, IID_IDvbSourceCAData, m_pSourceCAData);
    QueryOptional(source, IID_IDvbSourceSubtitle, m_pSourceSubtitle);
    QueryOptional(source, IID_DvbSourceExtra4, m_pSourceExtra4);
    QueryOptional(source, IID_IDvbSourceTeletext, m_pSourceTeletext);
    m_pSourceStreamPin.Attach(FindPinByName(source, "Stream 1", FALSE));
    return m_pSourceStreamPin ? S_OK : E_FAIL;
}

// Unlike the source, this filter is not checked for being there already, so the method is meant to
// run once for each new graph. Both interfaces and the "Output" pin are required.
HRESULT CDeviceGraph::AddReceiveFilter() {
    const HRESULT hr = AddFilterByClsid(m_pGraph.get(), CLSID_ReceiveFilter, nullptr, m_pReceiveFilter);
    if (FAILED(hr))
        return hr;
    if (FAILED(QueryInto(m_pReceiveFilter.get(), IID_IReceivePlayback, m_pReceivePlayback)) ||
        FAILED(QueryInto(m_pReceiveFilter.get(), IID_IReceiveGraph, m_pReceiveGraph)))
        return E_FAIL;
    m_pReceiveOutputPin.Attach(FindPinByName(m_pReceiveFilter.get(), "Output", FALSE));
    return m_pReceiveOutputPin ? S_OK : E_FAIL;
}

HRESULT CDeviceGraph::AddAudioDecoder() {
    if (m_pAudioDecoder)
        return S_OK;
    const DecoderEntry* entry = AudioDecoderOfSet(m_mpeg2DecoderSet);
    if (!entry)
        return E_FAIL;
    const HRESULT hr = AddFilterByClsid(m_pGraph.get(), entry->clsid, entry->name, m_pAudioDecoder);
    // For kSetWithoutH264 a decoder that cannot be added still counts as success, so S_OK does not
    // promise that m_pAudioDecoder is set.
    if (FAILED(hr))
        return m_mpeg2DecoderSet == kSetWithoutH264 ? S_OK : hr;
    // Two of the sets need a setting after creation. A decoder without the matching interface
    // stays in the graph with its own defaults, and the method still succeeds.
    if (m_mpeg2DecoderSet == kAudioSetWithControl) {
        if (SUCCEEDED(QueryInto(m_pAudioDecoder.get(), IID_IAudioDecoderControl, m_pAudioDecoderControl)))
            m_pAudioDecoderControl->SetChannel(0);
    } else if (m_mpeg2DecoderSet == kAudioSetWithLanguage) {
        ComRef<IAudioDecoderLanguage> language;
        if (SUCCEEDED(QueryInto(m_pAudioDecoder.get(), IID_IAudioDecoderLanguage, language)))
            language->SetOutputMode(1, 1);
    }
    return S_OK;
}

// The four interfaces are optional, but without the "Input" pin the call fails, and
// BuildPlaybackGraph then tears the whole graph down.
HRESULT CDeviceGraph::AddSplitter() {
    const HRESULT hr = AddFilterByClsid(m_pGraph.get(), CLSID_DvbSplitter, L"DVB Splitter", m_pSplitter);
    if (FAILED(hr))
        return hr;
    IBaseFilter* splitter = m_pSplitter.get();
    QueryOptional(splitter, IID_ITsVideoOutput, m_pSplitterVideoOutput);
    QueryOptional(splitter, IID_ITsSplitterControl, m_pSplitterControl);
    QueryOptional(splitter, IID_ITsSplitterPreview, m_pSplitterPreview);
    QueryOptional(splitter, IID_ITsTrickControl, m_pSplitterTrick);
    m_pSplitterInputPin.Attach(FindPinByName(splitter, "Input", FALSE));
    return m_pSplitterInputPin ? S_OK : E_FAIL;
}

HRESULT CDeviceGraph::AddH264Decoder() {
    // The normalised set is written back, so later readers see the set really in use. It must come
    // before the lookup below, whose first entry is used without a null check.
    m_h264DecoderSet = NormalisedH264Set(m_h264DecoderSet);
    if (m_pH264Decoder)
        return S_OK;
    const DecoderEntry* first = nullptr;
    const DecoderEntry* second = nullptr;
    H264DecodersOfSet(m_h264DecoderSet, &first, &second);
    HRESULT hr = AddFilterByClsid(m_pGraph.get(), first->clsid, first->name, m_pH264Decoder);
    // A set may consist of a single filter; with no second entry, hr is the success of the first
    // and the work is done.
    if (FAILED(hr) || !second)
        return hr;
    hr = AddFilterByClsid(m_pGraph.get(), second->clsid, second->name, m_pH264PostDecoder);
    if (FAILED(hr))
        return hr;
    ComRef<IH264PostDecoderControl> control;
    if (SUCCEEDED(QueryInto(m_pH264PostDecoder.get(), IID_IH264PostDecoderControl, control)))
        control->SetMode(1, 0, 0);
    return S_OK;
}

// Takes its entry from the same MPEG-2 set as the audio decoder. BuildPlaybackGraph ignores the
// result, so a graph may exist without this decoder.
HRESULT CDeviceGraph::AddVideoDecoder() {
    if (m_pVideoDecoder)
        return S_OK;
    const DecoderEntry* entry = VideoDecoderOfSet(m_mpeg2DecoderSet);
    if (!entry)
        return E_FAIL;
    return AddFilterByClsid(m_pGraph.get(), entry->clsid, entry->name, m_pVideoDecoder);
}

// Can be called again after a partial failure: it returns early only when the filter and both
// controls are held. The burn control is queried last, after both pins were found, so the early
// return need not test the pins.
HRESULT CDeviceGraph::EnsureTimeShiftFilter() {
    if (m_pTimeShiftFilter && m_pTimeShiftControl && m_pDvdBurnControl)
        return S_OK;
    // A filter left by an earlier call that failed further down is reused, so the graph does not
    // get a second one.
    if (!m_pTimeShiftFilter) {
        const HRESULT hr =
            AddFilterByClsid(m_pGraph.get(), CLSID_TimeShiftFilter, L"DVB Time-Shift", m_pTimeShiftFilter);
        if (FAILED(hr))
            return hr;
    }
    m_pTimeShiftInputPin.Attach(FindPinByName(m_pTimeShiftFilter.get(), "Stream In", FALSE));
    m_pTimeShiftOutputPin.Attach(FindPinByName(m_pTimeShiftFilter.get(), "Stream Out", FALSE));
    if (!m_pTimeShiftInputPin || !m_pTimeShiftOutputPin)
        return E_FAIL;
    if (FAILED(QueryInto(m_pTimeShiftFilter.get(), IID_ITimeShiftControl, m_pTimeShiftControl)) ||
        FAILED(QueryInto(m_pTimeShiftFilter.get(), IID_IDvdBurnControl, m_pDvdBurnControl)))
        return E_FAIL;
    return S_OK;
}

HRESULT CDeviceGraph::AddAudioRenderer() {
    const HRESULT hr = AddFilterByClsid(m_pGraph.get(), kClsidDSoundRender, nullptr, m_pAudioRenderer);
    if (FAILED(hr))
        return hr;
    return QueryInto(m_pAudioRenderer.get(), IID_IBasicAudio, m_pBasicAudio);
}

// Builds in order of need. The source, receive filter, splitter, graph interfaces and time-shift
// filter are required: if one fails, the graph is torn down and E_FAIL replaces the detailed code.
// Decoders and renderers are optional, so S_OK does not promise picture or sound. The calling
// thread must have entered COM.
HRESULT CDeviceGraph::BuildPlaybackGraph() {
    HRESULT hr = CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder,
                                  m_pGraph.putVoid());
    if (FAILED(hr))
        return E_FAIL;
    if (FAILED(AddSourceFilter()) || FAILED(AddReceiveFilter())) {
        TeardownPlaybackGraph();
        return E_FAIL;
    }
    if (FAILED(AddAudioDecoder())) {
        // A receiver without the decoders of this set still shows its
        // picture; it only has no sound.
        char text[96];
        // The buffer is large enough for any set number: 56 fixed characters, at most 11 for an
        // int and the terminator make 68 of 96 bytes.
        std::snprintf(text, sizeof(text), "no audio decoder of set %d: the graph has no audio output\n",
                      m_mpeg2DecoderSet);
        Trace(text);
        // An empty member marks the decoder as absent, and AddAudioDecoder tests it, so a later
        // call tries again.
        m_pAudioDecoder.Reset();
    }
    if (FAILED(AddSplitter())) {
        TeardownPlaybackGraph();
        return E_FAIL;
    }
    if (m_mpeg2DecoderSet != kSetWithoutH264)
        AddH264Decoder();
    // The event loop reads m_pMediaEvent once at its start and ends after a short wait if it is
    // empty, so the graph has to be built before that thread is started.
    if (FAILED(QueryInto(m_pGraph.get(), IID_IMediaControl, m_pMediaControl)) ||
        FAILED(QueryInto(m_pGraph.get(), IID_IVideoWindow, m_pVideoWindow)) ||
        FAILED(QueryInto(m_pGraph.get(), IID_IMediaEventEx, m_pMediaEvent)) || FAILED(EnsureTimeShiftFilter())) {
        TeardownPlaybackGraph();
        return E_FAIL;
    }
    // Only mode 1 gets its renderer during the build; for mode 0 none is added here, and
    // SetRendererMode does that.
    if (m_rendererMode == 1)
        SetupVideoRenderer();
    AddVideoDecoder();
    AddAudioRenderer();
    // A nonzero key means the graph's entry in the running object table is still held. Registering
    // again could overwrite the key needed to revoke it.
    if (m_playbackRotKey == 0)
        AddToRot(m_pGraph.get(), &m_playbackRotKey);
    return S_OK;
}

// Removes the renderer of the other mode before adding its own, so the two are not in the graph
// together. A mode other than 0 or 1 changes nothing, and a failed add shows only in the empty
// member.
void CDeviceGraph::SetupVideoRenderer() {
    if (m_rendererLock || !m_pGraph)
        return;
    if (m_rendererMode == 1) {
        RemoveAndRelease(m_pGraph.get(), m_pOldRenderer);
        if (!m_pVmr9Renderer)
            AddFilterByClsid(m_pGraph.get(), kClsidVmr9, L"VMR9", m_pVmr9Renderer);
    } else if (m_rendererMode == 0) {
        RemoveAndRelease(m_pGraph.get(), m_pVmr9Renderer);
        if (!m_pOldRenderer)
            AddFilterByClsid(m_pGraph.get(), kClsidVideoRenderer, nullptr, m_pOldRenderer);
    }
}

void CDeviceGraph::RenewDisconnectedVmr9() {
    // The exchange stands first so that the flag is cleared whichever test ends the call. If the
    // flag is set but the input is connected again, the request is used up and the renderer stays.
    if (!m_vmr9Disconnected.exchange(false) || !m_pVmr9Renderer || !m_pGraph ||
        HasConnectedInput(m_pVmr9Renderer.get()))
        return;
    DWORD aspect = VMR9ARMode_None;
    ComRef<IVMRAspectRatioControl9> control;
    const bool keepAspect = SUCCEEDED(QueryInto(m_pVmr9Renderer.get(), IID_IVMRAspectRatioControl9, control)) &&
                            SUCCEEDED(control->GetAspectRatioMode(&aspect));
    // This reference belongs to the old renderer; it is given up before the removal so that it
    // does not keep that filter alive.
    control.Reset();
    RemoveAndRelease(m_pGraph.get(), m_pVmr9Renderer);
    if (FAILED(AddFilterByClsid(m_pGraph.get(), kClsidVmr9, L"VMR9", m_pVmr9Renderer)) || !keepAspect)
        return;
    if (SUCCEEDED(QueryInto(m_pVmr9Renderer.get(), IID_IVMRAspectRatioControl9, control)))
        control->SetAspectRatioMode(aspect);
}

// The mode is stored even when the lock is set or no graph exists. The renderers then stay as they
// are until SetupVideoRenderer next runs without that obstacle.
void CDeviceGraph::SetRendererMode(int mode) {
    m_rendererMode = mode;
    SetupVideoRenderer();
}

// Outside mode 0 the answer is S_FALSE, which SUCCEEDED accepts; a caller that needs the mixer
// must compare with S_OK or test m_pOverlayMixer.
HRESULT CDeviceGraph::AddOverlayMixer() {
    if (m_rendererMode != 0)
        return S_FALSE;
    if (m_pOverlayMixer)
        return S_OK;
    return AddFilterByClsid(m_pGraph.get(), kClsidOverlayMixer2, L"Overlay Mixer2", m_pOverlayMixer);
}
