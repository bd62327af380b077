// Video renderer control: placing and showing the picture, aspect ratio,
// the top-edge mask, the overlay bitmap blend, format facts and picture
// levels, and the renderer choice between VMR9 and the Enhanced Video
// Renderer.

#include <evr.h>

#include "device/DeviceGraph.h"
#include "device/PictureLevels.h"
#include "dshow/GraphTeardown.h"

namespace {

// Steers whichever renderer the graph holds. Placement, visibility and aspect ratio try the
// Enhanced Video Renderer's display control first and fall back to the older window or mixer
// interfaces when DisplayControlOf comes back empty, which it does until that renderer is
// connected. The overlay source is stored by SetOverlayBitmap and used by ApplyOverlayBlend, as a
// VMR9 bitmap in renderer mode 1 and otherwise as a colour key on the overlay mixer. Picture
// levels share one order of five values, which the read and set methods translate for a running
// analog capture filter or for the decoder set in use.
constexpr int kTopEdgeLines = 8;
// Red 16, green 0, blue 16. Having equal red and blue, it reads the same in either byte order.
// VMR9 leaves out source pixels of this colour, and the overlay mixer gets the same value as its
// key.
constexpr COLORREF kOverlayColourKey = 0x100010;
constexpr DWORD kMixerColourKeyRgb = 2;
// Upper limit on how long a picture-level call waits for the analog graph to finish a state
// change.
constexpr long kAnalogStateWaitMs = 100;
constexpr int kAllPictureLevels = 31;

// The analog capture filter's properties, in the order levels are set.
constexpr long kProcAmpOrder[] = {VideoProcAmp_Brightness, VideoProcAmp_Contrast, VideoProcAmp_Hue,
                                  VideoProcAmp_Saturation, VideoProcAmp_Sharpness};
// Where each of them sits in the five levels (brightness, hue, sharpness,
// contrast, saturation).
constexpr int kProcAmpLevelIndex[] = {0, 3, 1, 4, 2};

void Trace(const char* text) { OutputDebugStringA(text); }

// Gives an empty reference for a null graph or an unknown name, so callers can pass the graph
// pointer unchecked.
ComRef<IBaseFilter> FilterNamed(IGraphBuilder* graph, const wchar_t* name) {
    ComRef<IBaseFilter> filter;
    if (graph)
        graph->FindFilterByName(name, filter.put());
    return filter;
}

const GUID kVideoRenderService = {0x1092A86C, 0xAB1A, 0x459A, {0xA3, 0x36, 0x83, 0x1F, 0xBC, 0x4D, 0x11, 0xFF}};

// The Enhanced Video Renderer has no IVideoWindow: its picture is placed
// through this service. Only a connected renderer is asked: before its
// connection it has no picture, and some systems' renderers fail the call.
ComRef<IMFVideoDisplayControl> DisplayControlOf(IBaseFilter* evr) {
    // Stays empty for a null renderer, an unconnected one or one without the service. Callers take
    // all three alike as a sign to use the older interfaces. HasConnectedInput runs first, so a
    // null renderer is never queried.
    ComRef<IMFVideoDisplayControl> control;
    ComRef<IMFGetService> service;
    if (CDeviceGraph::HasConnectedInput(evr) && SUCCEEDED(QueryInto(evr, __uuidof(IMFGetService), service)))
        service->GetService(kVideoRenderService, __uuidof(IMFVideoDisplayControl), control.putVoid());
    return control;
}

// Both ends of the range are allowed. One level outside it rejects the whole set, so
// SetVideoProcAmpEx never applies part of an invalid request.
bool AllLevelsValid(const int levels[5]) {
    for (int i = 0; i < 5; ++i) {
        if (levels[i] < 0 || levels[i] > picture_levels::kMaxLevel)
            return false;
    }
    return true;
}

}  // namespace

// One connected input is enough, unlike in IsH264Active, which wants every input connected. Output
// pins are passed over, and a null filter or a failed enumeration gives false.
bool CDeviceGraph::HasConnectedInput(IBaseFilter* filter) {
    ComRef<IEnumPins> pins;
    if (!filter || FAILED(filter->EnumPins(pins.put())))
        return false;
    ComRef<IPin> pin;
    while (pins->Next(1, pin.put(), nullptr) == S_OK) {
        PIN_DIRECTION direction;
        ComRef<IPin> peer;
        if (SUCCEEDED(pin->QueryDirection(&direction)) && direction == PINDIR_INPUT &&
            SUCCEEDED(pin->ConnectedTo(peer.put())) && peer)
            return true;
    }
    return false;
}

// Builds the blend settings without touching a renderer. A null source or an empty size gives a
// bitmap that switches the blend off, so SetOverlayBitmap with a null source removes the overlay.
VMR9AlphaBitmap CDeviceGraph::OverlayAlphaBitmap(HDC source, int width, int height) {
    VMR9AlphaBitmap bitmap = {};
    if (!source || width <= 0 || height <= 0) {
        bitmap.dwFlags = VMR9AlphaBitmap_Disable;
        return bitmap;
    }
    bitmap.dwFlags = VMR9AlphaBitmap_hDC | VMR9AlphaBitmap_SrcColorKey;
    bitmap.hdc = source;
    bitmap.rSrc = {0, kTopEdgeLines, width, height};
    const float shift = static_cast<float>(kTopEdgeLines) / static_cast<float>(height);
    bitmap.rDest = {0.0f, shift, 1.0f, 1.0f + shift};
    bitmap.fAlpha = 1.0f;
    bitmap.clrSrcKey = kOverlayColourKey;
    return bitmap;
}

// Has to run after the renderer's input is connected, as there is no display control before that.
// A null window gives the same E_NOINTERFACE.
HRESULT CDeviceGraph::AttachEvrVideo(HWND window) {
    ComRef<IMFVideoDisplayControl> display = DisplayControlOf(m_pEvrRenderer.get());
    if (!display || !window)
        return E_NOINTERFACE;
    RECT client = {};
    GetClientRect(window, &client);
    // The window is set first because the position is given in its client coordinates. The null
    // source rectangle below leaves the shown part of the picture unchanged.
    const HRESULT hr = display->SetVideoWindow(window);
    return FAILED(hr) ? hr : display->SetVideoPosition(nullptr, &client);
}

// Does nothing without the splitter's video output. Otherwise that output is switched first, then
// the picture is hidden or shown through the display control or, failing that, the IVideoWindow.
void CDeviceGraph::ShowVideo(int on) {
    if (!m_pSplitterVideoOutput)
        return;
    m_pSplitterVideoOutput->EnableVideoOutput(on);
    if (ComRef<IMFVideoDisplayControl> display = DisplayControlOf(m_pEvrRenderer.get())) {
        // An empty destination hides the picture.
        RECT destination = {};
        // Without m_videoWindow the rectangle stays empty, so the picture remains hidden even when
        // on is set.
        if (on && m_videoWindow)
            GetClientRect(m_videoWindow, &destination);
        display->SetVideoPosition(nullptr, &destination);
        return;
    }
    if (m_pVideoWindow)
        m_pVideoWindow->put_Visible(on ? OATRUE : OAFALSE);
}

// Full screen takes precedence, and the rectangle is then ignored. A null rectangle without full
// screen changes nothing.
void CDeviceGraph::SetVideoPosition(const RECT* rectangle, int fullScreen) {
    if (ComRef<IMFVideoDisplayControl> display = DisplayControlOf(m_pEvrRenderer.get())) {
        if (fullScreen)
            display->SetFullscreen(TRUE);
        else if (rectangle) {
            // The display control takes a pointer to a non-const RECT, so the caller's const
            // rectangle is copied.
            RECT destination = *rectangle;
            display->SetVideoPosition(nullptr, &destination);
        }
    }
    // With an EVR present the ordinary video window is replaced by null and skipped. The analog
    // window is placed in both cases.
    for (IVideoWindow* window : {m_pEvrRenderer ? nullptr : m_pVideoWindow.get(), m_pAnalogVideoWindow.get()}) {
        if (!window)
            continue;
        // IVideoWindow wants a width and a height, not the right and bottom edges: left 100, top
        // 50, right 740, bottom 530 becomes 640 by 480 at 100, 50.
        if (fullScreen)
            window->put_FullScreenMode(OATRUE);
        else if (rectangle)
            window->SetWindowPosition(rectangle->left, rectangle->top, rectangle->right - rectangle->left,
                                      rectangle->bottom - rectangle->top);
    }
}

// The result is 0 in every case, so callers learn of a failure only from their outputs staying
// unchanged and should set them beforehand.
HRESULT CDeviceGraph::GetVideoSize(int* width, int* height) {
    ComRef<IBasicVideo> video;
    if (FAILED(QueryInto(m_pGraph.get(), IID_IBasicVideo, video)))
        return 0;
    // The -1 marks a value that was not read. Unless both reads succeed, neither the stored size
    // nor the outputs change, which prevents a mix of old and new figures.
    long videoWidth = -1;
    long videoHeight = -1;
    video->get_VideoWidth(&videoWidth);
    video->get_VideoHeight(&videoHeight);
    if (videoWidth >= 0 && videoHeight >= 0) {
        m_videoWidth = videoWidth;
        m_videoHeight = videoHeight;
        if (width)
            *width = videoWidth;
        if (height)
            *height = videoHeight;
    }
    return 0;
}

// A 0 here can mean a null pointer or a graph without the splitter control, with the output left
// untouched. The next two getters follow the same rule.
int CDeviceGraph::GetAudioType(int* type) {
    if (!type || !m_pSplitterControl)
        return 0;
    return m_pSplitterControl->GetAudioType(type);
}

int CDeviceGraph::GetAspectRatio(int* ratio) {
    if (!ratio || !m_pSplitterControl)
        return 0;
    return m_pSplitterControl->GetAspectRatio(ratio);
}

int CDeviceGraph::GetProgressiveFlag(int* progressive) {
    if (!progressive || !m_pSplitterControl)
        return 0;
    return m_pSplitterControl->GetProgressiveFlag(progressive);
}

// Modes 0 and 1 keep the picture's proportions, other values do not. The renderers are tried in a
// fixed order and the first branch that applies ends the call with 0, even if its control
// interface is missing.
HRESULT CDeviceGraph::SetAspectRatioMode(int mode) {
    if (!m_pGraph)
        return E_FAIL;
    const bool letterBox = mode == 0 || mode == 1;
    if (ComRef<IMFVideoDisplayControl> display = DisplayControlOf(m_pEvrRenderer.get())) {
        display->SetAspectRatioMode(letterBox ? MFVideoARMode_PreservePicture : MFVideoARMode_None);
        return 0;
    }
    if (m_rendererMode == 1) {
        // The held renderer is preferred; the search by name finds one that is in the graph
        // without being held here.
        ComRef<IBaseFilter> renderer = m_pVmr9Renderer ? m_pVmr9Renderer : FilterNamed(m_pGraph.get(), L"VMR9");
        ComRef<IVMRAspectRatioControl9> control;
        if (SUCCEEDED(QueryInto(renderer.get(), IID_IVMRAspectRatioControl9, control))) {
            control->SetAspectRatioMode(letterBox ? VMR9ARMode_LetterBox : VMR9ARMode_None);
            Trace(letterBox ? "### set aspect ratio mode : LETTER_BOX" : "### set aspect ratio mode : VMR_None");
        }
        return 0;
    }
    if (ComRef<IBaseFilter> mixer = FilterNamed(m_pGraph.get(), L"Overlay Mixer2")) {
        ComRef<IPin> input;
        input.Attach(FindPinByName(mixer.get(), "Input0", FALSE));
        ComRef<IMixerPinConfig> config;
        // The overlay mixer is the one branch that tells modes 0 and 1 apart: 0 becomes 1, 1
        // becomes 2, and anything else becomes 0.
        if (SUCCEEDED(QueryInto(input.get(), __uuidof(IMixerPinConfig), config)))
            config->SetAspectRatioMode(mode == 0 ? 1 : (mode == 1 ? 2 : 0));
        return 0;
    }
    ComRef<IBaseFilter> renderer = m_pOldRenderer ? m_pOldRenderer : FilterNamed(m_pGraph.get(), L"Video Renderer");
    ComRef<IVMRAspectRatioControl> control;
    if (SUCCEEDED(QueryInto(renderer.get(), IID_IVMRAspectRatioControl, control)))
        control->SetAspectRatioMode(letterBox ? VMR_ARMODE_LETTER_BOX : VMR_ARMODE_NONE);
    return 0;
}

// A single unconnected input makes the answer 0. QueryDecoderInterface relies on this to choose
// between the H.264 and the other video decoder.
int CDeviceGraph::IsH264Active() {
    if (!m_pH264Decoder)
        return 0;
    ComRef<IEnumPins> pins;
    if (FAILED(m_pH264Decoder->EnumPins(pins.put())))
        return 0;
    ComRef<IPin> pin;
    while (pins->Next(1, pin.put(), nullptr) == S_OK) {
        PIN_DIRECTION direction;
        if (FAILED(pin->QueryDirection(&direction)) || direction != PINDIR_INPUT)
            continue;
        ComRef<IPin> peer;
        if (FAILED(pin->ConnectedTo(peer.put())) || !peer)
            return 0;
    }
    return 1;
}

// Hides the top lines by moving the source rectangle down, or undoes that. For a picture 576 lines
// high, switching on turns top 0, height 576 into top 8, height 568, and switching off restores
// the first pair.
HRESULT CDeviceGraph::MaskTopEdge(int on) {
    ComRef<IBasicVideo2> video;
    if (FAILED(QueryInto(m_pGraph.get(), IID_IBasicVideo2, video)))
        return E_FAIL;
    long left = 0, top = 0, width = 0, height = 0;
    // Without a picture size there is nothing to shift, which is reported as S_FALSE rather than
    // as an error.
    if (FAILED(video->GetSourcePosition(&left, &top, &width, &height)) || width == 0 || height == 0)
        return S_FALSE;
    if (on) {
        // A top above 0 means that the mask is already on. Without this test, repeated calls would
        // cut off another 8 lines each time; the test in the other branch does the same for
        // switching off.
        if (top > 0)
            return S_OK;
        top += kTopEdgeLines;
        height -= kTopEdgeLines;
    } else {
        if (top < 1)
            return S_OK;
        top -= kTopEdgeLines;
        height += kTopEdgeLines;
    }
    return video->SetSourcePosition(left, top, width, height);
}

// Keeps the device context handle, not its pixels, so the context must stay valid for as long as
// ApplyOverlayBlend may be called with it.
HRESULT CDeviceGraph::SetOverlayBitmap(HDC source, int width, int height) {
    m_overlaySource = source;
    m_overlayWidth = width;
    m_overlayHeight = height;
    return ApplyOverlayBlend();
}

HRESULT CDeviceGraph::ApplyOverlayBlend() {
    if (!m_pGraph)
        return E_FAIL;
    // The stored source and size matter in this mode alone. The overlay mixer path below sets just
    // the colour key.
    if (m_rendererMode == 1) {
        ComRef<IVMRMixerBitmap9> mixer;
        if (FAILED(QueryInto(m_pVmr9Renderer.get(), IID_IVMRMixerBitmap9, mixer)))
            return E_NOINTERFACE;
        VMR9AlphaBitmap bitmap = OverlayAlphaBitmap(m_overlaySource, m_overlayWidth, m_overlayHeight);
        return mixer->SetAlphaBitmap(&bitmap);
    }
    ComRef<IBaseFilter> mixer = FilterNamed(m_pGraph.get(), L"Overlay Mixer2");
    ComRef<IPin> input;
    input.Attach(mixer ? FindPinByName(mixer.get(), "Input0", FALSE) : nullptr);
    ComRef<IMixerPinConfig> config;
    if (FAILED(QueryInto(input.get(), __uuidof(IMixerPinConfig), config)))
        return E_NOINTERFACE;
    return SetMixerColourKey(config.get(), kOverlayColourKey);
}

HRESULT CDeviceGraph::SetMixerColourKey(IMixerPinConfig* config, COLORREF key) {
    MixerColourKey colourKey = {};
    DWORD colour = 0;
    // The current key is read first so that fields not assigned below go back unchanged. Equal low
    // and high colours make the key match exactly one colour.
    HRESULT hr = config->GetColorKey(&colourKey, &colour);
    if (FAILED(hr))
        return hr;
    colourKey.type = kMixerColourKeyRgb;
    colourKey.lowColour = key;
    colourKey.highColour = key;
    return config->SetColorKey(&colourKey);
}

// Sets a key chosen by the caller and, unlike ApplyOverlayBlend, does not look at the renderer
// mode. Without an overlay mixer it ends in E_NOINTERFACE.
HRESULT CDeviceGraph::SetRendererColourKey(DWORD key) {
    ComRef<IBaseFilter> mixer = m_pOverlayMixer ? m_pOverlayMixer : FilterNamed(m_pGraph.get(), L"Overlay Mixer2");
    ComRef<IPin> input;
    input.Attach(mixer ? FindPinByName(mixer.get(), "Input0", FALSE) : nullptr);
    ComRef<IMixerPinConfig> config;
    if (FAILED(QueryInto(input.get(), __uuidof(IMixerPinConfig), config)))
        return E_NOINTERFACE;
    return SetMixerColourKey(config.get(), key);
}

// --- Picture levels --------------------------------------------------------

bool CDeviceGraph::IsAnalogCaptureRunning() {
    if (!m_pAnalogGraph || !m_pAnalogCaptureFilter)
        return false;
    ComRef<IMediaControl> control;
    OAFilterState state = State_Stopped;
    // The comparison with S_OK is deliberate in effect: a graph still changing state after the
    // wait answers with another success code, and it must not count as running.
    return SUCCEEDED(QueryInto(m_pAnalogGraph.get(), IID_IMediaControl, control)) &&
           control->GetState(kAnalogStateWaitMs, &state) == S_OK && state == State_Running;
}

// On true, out holds a reference that the caller has to release; on false it is null.
bool CDeviceGraph::QueryDecoderInterface(REFIID iid, void** out) {
    *out = nullptr;
    if (m_mpeg2DecoderSet == 2) {
        // This set asks one decoder and has no fallback: if the active one lacks the interface the
        // query fails, so settings never reach a decoder that is not in use.
        IBaseFilter* decoder = IsH264Active() ? m_pH264Decoder.get() : m_pVideoDecoder.get();
        return decoder && SUCCEEDED(decoder->QueryInterface(iid, out)) && *out;
    }
    // Sets without an MPEG-2 video decoder: the first decoder that answers.
    for (IBaseFilter* decoder : {m_pVideoDecoder.get(), m_pH264Decoder.get(), m_pH264PostDecoder.get(),
                                 m_pAudioDecoder.get()}) {
        // A success that delivers a null pointer is not accepted, and the search moves on to the
        // next decoder.
        if (decoder && SUCCEEDED(decoder->QueryInterface(iid, out)) && *out)
            return true;
    }
    *out = nullptr;
    return false;
}

// The five levels are brightness, hue, sharpness, contrast and saturation. A running analog
// capture comes before the decoder set, and 1 means that the source was reached, not that every
// level was filled.
int CDeviceGraph::ReadVideoProcAmp(int levels[5]) {
    using namespace picture_levels;
    if (IsAnalogCaptureRunning()) {
        ComRef<IAMVideoProcAmp> procAmp;
        if (FAILED(QueryInto(m_pAnalogCaptureFilter.get(), IID_IAMVideoProcAmp, procAmp)))
            return 0;
        for (int i = 0; i < 5; ++i) {
            long minimum = 0, maximum = 0, step = 0, defaultValue = 0, flags = 0, value = 0;
            // A property that cannot be read keeps the caller's level. The two tables map the
            // order: i = 1 is contrast and lands in levels[3], i = 2 is hue and lands in
            // levels[1].
            if (SUCCEEDED(procAmp->GetRange(kProcAmpOrder[i], &minimum, &maximum, &step, &defaultValue, &flags)) &&
                SUCCEEDED(procAmp->Get(kProcAmpOrder[i], &value, &flags)))
                levels[kProcAmpLevelIndex[i]] = AnalogLevel(value, minimum, maximum);
        }
        return 1;
    }
    switch (m_mpeg2DecoderSet) {
    case 2: {
        ComRef<IDecoderPictureControl> control = PictureInterface<IDecoderPictureControl>(IID_IDecoderPictureControl);
        int values[5] = {};
        // Anything but 0 counts as failure, including success codes such as S_FALSE.
        if (!control || control->GetPictureLevels(&values[0], &values[1], &values[2], &values[3], &values[4]) != 0)
            return 0;
        for (int i = 0; i < 5; ++i)
            levels[i] = Set2Level(values[i]);
        return 1;
    }
    case 4: {
        ComRef<IKsPropertySet> properties = PictureInterface<IKsPropertySet>(IID_IKsPropertySet);
        int32_t values[4] = {};  // brightness, contrast, hue, saturation
        DWORD returned = 0;
        if (!properties || FAILED(properties->Get(kPropSetDecoderSet4, kPropIdDecoderSet4Picture, nullptr, 0,
                                                  values, sizeof(values), &returned)) ||
            returned < sizeof(values))
            return 0;
        // The property block has its own order and no sharpness, so levels[2] keeps the value the
        // caller put there. A reply shorter than the four values was rejected above.
        levels[0] = Set4Level(values[0]);
        levels[3] = Set4Level(values[1]);
        levels[1] = Set4Level(values[2]);
        levels[4] = Set4Level(values[3]);
        return 1;
    }
    case 5: {
        ComRef<IDecoderColourControl> control = PictureInterface<IDecoderColourControl>(IID_IDecoderColourControl);
        int colour[3] = {};   // brightness, contrast, saturation
        int picture[4] = {};  // brightness, hue, sharpness, contrast
        if (!control || control->GetColour(&colour[0], &colour[1], &colour[2]) != 0 ||
            control->GetPicture(&picture[0], &picture[1], &picture[2], &picture[3]) != 0)
            return 0;
        // Saturation comes from the colour call and the other four from the picture call. Contrast
        // has its own conversion, matching Set5ContrastValue on the way out.
        levels[0] = Set5Level(picture[0]);
        levels[1] = Set5Level(picture[1]);
        levels[2] = Set5Level(picture[2]);
        levels[3] = Set5ContrastLevel(picture[3]);
        levels[4] = Set5Level(colour[2]);
        return 1;
    }
    default:
        return 0;
    }
}

// Checks all levels before anything is written. A result of 1 means that the target was found;
// refusals of single values are not reported.
int CDeviceGraph::SetVideoProcAmpEx(const int levels[5]) {
    using namespace picture_levels;
    if (!AllLevelsValid(levels))
        return 0;
    if (IsAnalogCaptureRunning()) {
        ComRef<IAMVideoProcAmp> procAmp;
        if (FAILED(QueryInto(m_pAnalogCaptureFilter.get(), IID_IAMVideoProcAmp, procAmp)))
            return 0;
        for (int i = 0; i < 5; ++i) {
            long minimum = 0, maximum = 0, step = 0, defaultValue = 0, flags = 0;
            if (SUCCEEDED(procAmp->GetRange(kProcAmpOrder[i], &minimum, &maximum, &step, &defaultValue, &flags)))
                procAmp->Set(kProcAmpOrder[i], AnalogValue(levels[kProcAmpLevelIndex[i]], minimum, maximum), flags);
        }
        return 1;
    }
    const int brightness = levels[0], hue = levels[1], sharpness = levels[2], contrast = levels[3],
              saturation = levels[4];
    switch (m_mpeg2DecoderSet) {
    case 2: {
        ComRef<IDecoderPictureControl> control = PictureInterface<IDecoderPictureControl>(IID_IDecoderPictureControl);
        if (!control)
            return 0;
        control->SetPictureLevels(Set2Value(brightness), Set2Value(hue), Set2Value(sharpness), Set2Value(contrast),
                                  Set2Value(saturation), kAllPictureLevels);
        return 1;
    }
    case 4: {
        ComRef<IKsPropertySet> properties = PictureInterface<IKsPropertySet>(IID_IKsPropertySet);
        if (!properties)
            return 0;
        // Contrast comes before hue in this block, the reverse of the level order. Sharpness has
        // no place in it and is dropped.
        int32_t values[4] = {Set4Value(brightness), Set4Value(contrast), Set4Value(hue), Set4Value(saturation)};
        properties->Set(kPropSetDecoderSet4, kPropIdDecoderSet4Picture, nullptr, 0, values, sizeof(values));
        return 1;
    }
    case 5: {
        ComRef<IDecoderColourControl> control = PictureInterface<IDecoderColourControl>(IID_IDecoderColourControl);
        if (!control)
            return 0;
        // Brightness and contrast go out in both calls, contrast on a different scale in each.
        // ReadVideoProcAmp takes contrast from the picture call, so that is the one it converts
        // back.
        control->SetColour(Set5Value(brightness), Set5Value(contrast), Set5Value(saturation));
        control->SetPicture(Set5Value(brightness), Set5Value(hue), Set5Value(sharpness), Set5ContrastValue(contrast));
        return 1;
    }
    default:
        return 0;
    }
}

// Works for a running analog capture only; for decoders it returns 0 and leaves the levels alone.
// The defaults are both applied to the filter and reported in levels, which keeps the caller's
// controls in step.
int CDeviceGraph::ResetVideoProcAmp(int levels[5]) {
    if (!IsAnalogCaptureRunning())
        return 0;
    ComRef<IAMVideoProcAmp> procAmp;
    if (FAILED(QueryInto(m_pAnalogCaptureFilter.get(), IID_IAMVideoProcAmp, procAmp)))
        return 0;
    for (int i = 0; i < 5; ++i) {
        long minimum = 0, maximum = 0, step = 0, defaultValue = 0, flags = 0;
        // A property without a readable range is skipped and its level keeps the caller's value.
        if (FAILED(procAmp->GetRange(kProcAmpOrder[i], &minimum, &maximum, &step, &defaultValue, &flags)))
            continue;
        levels[kProcAmpLevelIndex[i]] = picture_levels::AnalogLevel(defaultValue, minimum, maximum);
        procAmp->Set(kProcAmpOrder[i], defaultValue, flags);
    }
    return 1;
}

// --- Renderer choice ---------------------------------------------------------

void CDeviceGraph::SetUseEvr(int on) {
    // Switching on can fail without a report, for example on a Windows version without the EVR.
    // Switching off removes it, clears m_rendererLock and adds a VMR9 unless one is already held.
    if (on) {
        AddEvrRenderer();
    } else {
        RemoveAndRelease(m_pGraph.get(), m_pEvrRenderer);
        m_rendererLock = 0;
        if (m_pGraph && !m_pVmr9Renderer)
            AddFilterByClsid(m_pGraph.get(), kClsidVmr9, L"VMR9", m_pVmr9Renderer);
    }
    if (m_mpeg2DecoderSet != 5)
        return;
    ComRef<IDecoderOutputSettings> settings = PictureInterface<IDecoderOutputSettings>(IID_IDecoderOutputSettings);
    DecoderOutputSettings values = {};
    // The settings are read, changed in one field and written back, so the decoder's other output
    // settings survive. If they cannot be read, nothing is written.
    if (settings && settings->GetOutputSettings(&values) == 0) {
        // Taken from the renderer actually held, not from the request, so a failed AddEvrRenderer
        // tells the decoder 0.
        values.useEvr = m_pEvrRenderer ? 1 : 0;
        settings->SetOutputSettings(&values);
    }
}

HRESULT CDeviceGraph::AddEvrRenderer() {
    // Tested before the VMR9 is removed, so a system without the EVR keeps its present renderer.
    if (m_windowsVersion < kFirstVersionWithEvr || !m_pGraph)
        return E_FAIL;
    RemoveAndRelease(m_pGraph.get(), m_pVmr9Renderer);
    // A repeated call succeeds without adding a second EVR.
    if (m_pEvrRenderer)
        return 0;
    const HRESULT hr = AddFilterByClsid(m_pGraph.get(), kClsidEnhancedVideoRenderer, L"EVR", m_pEvrRenderer);
    if (SUCCEEDED(hr))
        m_rendererLock = 1;
    return hr;
}
