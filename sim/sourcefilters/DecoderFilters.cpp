#include "sim/sourcefilters/DecoderFilters.h"

#include <dvdmedia.h>
#include <mmreg.h>

#include <algorithm>
#include <cstring>
#include <new>

namespace {

constexpr int kNotServed = -1;
constexpr long kVideoBuffers = 3;
constexpr long kAudioBufferBytes = 64 * 1024;
constexpr long kAudioBuffers = 8;
constexpr WORD kPcmBits = 16;

// H.264 as 'H264' four-character code.
const GUID kSubtypeH264 = {0x34363248, 0x0000, 0x0010, {0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71}};

template <typename T>
CUnknown* Make(T* object, HRESULT* phr) {
    if (!object)
        *phr = E_OUTOFMEMORY;
    return object;
}

struct FrameSize {
    LONG width = 0;
    LONG height = 0;
    REFERENCE_TIME frameDuration = 0;
};

// The picture size of a video type, from whichever header its format has.
bool FrameSizeOf(const CMediaType& type, FrameSize& size) {
    const BITMAPINFOHEADER* bitmap = nullptr;
    if (*type.FormatType() == FORMAT_MPEG2Video && type.FormatLength() >= sizeof(VIDEOINFOHEADER2)) {
        const auto* header = reinterpret_cast<const VIDEOINFOHEADER2*>(type.Format());
        bitmap = &header->bmiHeader;
        size.frameDuration = header->AvgTimePerFrame;
    } else if (*type.FormatType() == FORMAT_VideoInfo2 && type.FormatLength() >= sizeof(VIDEOINFOHEADER2)) {
        const auto* header = reinterpret_cast<const VIDEOINFOHEADER2*>(type.Format());
        bitmap = &header->bmiHeader;
        size.frameDuration = header->AvgTimePerFrame;
    } else if (*type.FormatType() == FORMAT_VideoInfo && type.FormatLength() >= sizeof(VIDEOINFOHEADER)) {
        const auto* header = reinterpret_cast<const VIDEOINFOHEADER*>(type.Format());
        bitmap = &header->bmiHeader;
        size.frameDuration = header->AvgTimePerFrame;
    }
    if (!bitmap || bitmap->biWidth <= 0 || bitmap->biHeight == 0)
        return false;
    size.width = bitmap->biWidth;
    size.height = bitmap->biHeight < 0 ? -bitmap->biHeight : bitmap->biHeight;
    return true;
}

const WAVEFORMATEX* WaveFormatOf(const CMediaType& type) {
    if (*type.FormatType() != FORMAT_WaveFormatEx || type.FormatLength() < sizeof(WAVEFORMATEX))
        return nullptr;
    return reinterpret_cast<const WAVEFORMATEX*>(type.Format());
}

}  // namespace

// ---------------------------------------------------------------- pins

CDecoderInputPin::CDecoderInputPin(CSimDecoderFilter* filter, CCritSec* lock, HRESULT* phr)
    : CBaseInputPin(TEXT("Decoder input"), filter, lock, phr, L"Input"), m_decoder(filter) {}

HRESULT CDecoderInputPin::CheckMediaType(const CMediaType* type) { return m_decoder->CheckInputType(type); }

STDMETHODIMP CDecoderInputPin::Receive(IMediaSample* sample) {
    CAutoLock lock(&m_decoder->m_receiveLock);
    HRESULT hr = CBaseInputPin::Receive(sample);
    if (hr != S_OK)
        return hr;
    return m_decoder->Decode(sample);
}

STDMETHODIMP CDecoderInputPin::EndOfStream() {
    CAutoLock lock(&m_decoder->m_receiveLock);
    HRESULT hr = CheckStreaming();
    if (hr != S_OK)
        return hr;
    CDecoderOutputPin& output = m_decoder->Output();
    return output.IsConnected() ? output.DeliverEndOfStream() : S_OK;
}

STDMETHODIMP CDecoderInputPin::BeginFlush() {
    CBaseInputPin::BeginFlush();
    CDecoderOutputPin& output = m_decoder->Output();
    return output.IsConnected() ? output.DeliverBeginFlush() : S_OK;
}

STDMETHODIMP CDecoderInputPin::EndFlush() {
    CAutoLock lock(&m_decoder->m_receiveLock);
    m_decoder->ResetStream();
    CDecoderOutputPin& output = m_decoder->Output();
    if (output.IsConnected())
        output.DeliverEndFlush();
    return CBaseInputPin::EndFlush();
}

CDecoderOutputPin::CDecoderOutputPin(CSimDecoderFilter* filter, CCritSec* lock, HRESULT* phr)
    : CBaseOutputPin(TEXT("Decoder output"), filter, lock, phr, L"Output"), m_decoder(filter) {}

HRESULT CDecoderOutputPin::CheckMediaType(const CMediaType* type) {
    CMediaType offered;
    if (m_decoder->OutputType(&offered) != S_OK)
        return S_FALSE;
    return *type->Type() == *offered.Type() && *type->Subtype() == *offered.Subtype() &&
                   *type->FormatType() == *offered.FormatType()
               ? S_OK
               : S_FALSE;
}

HRESULT CDecoderOutputPin::GetMediaType(int position, CMediaType* type) {
    if (position < 0)
        return E_INVALIDARG;
    if (position > 0)
        return VFW_S_NO_MORE_ITEMS;
    return m_decoder->OutputType(type);
}

HRESULT CDecoderOutputPin::DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* request) {
    ALLOCATOR_PROPERTIES wanted = *request;
    wanted.cbBuffer = std::max(wanted.cbBuffer, m_decoder->OutputBufferSize());
    wanted.cBuffers = std::max(wanted.cBuffers, m_decoder->OutputBufferCount());
    wanted.cbAlign = std::max(wanted.cbAlign, 1L);
    ALLOCATOR_PROPERTIES actual = {};
    HRESULT hr = allocator->SetProperties(&wanted, &actual);
    if (FAILED(hr))
        return hr;
    return actual.cbBuffer >= m_decoder->OutputBufferSize() ? S_OK : E_FAIL;
}

// ---------------------------------------------------------------- filter base

CSimDecoderFilter::CSimDecoderFilter(LPCTSTR name, LPUNKNOWN outer, REFCLSID clsid, HRESULT* phr)
    : CBaseFilter(name, outer, &m_lock, clsid, phr), m_input(this, &m_lock, phr), m_output(this, &m_lock, phr) {}

CSimDecoderFilter::~CSimDecoderFilter() = default;

CBasePin* CSimDecoderFilter::GetPin(int n) {
    if (n == 0)
        return &m_input;
    return n == 1 ? &m_output : nullptr;
}

// ---------------------------------------------------------------- video

CSimVideoDecoder::CSimVideoDecoder(LPCTSTR name, LPUNKNOWN outer, REFCLSID clsid, Coding coding, bool options,
                                   HRESULT* phr)
    : CSimDecoderFilter(name, outer, clsid, phr), m_coding(coding), m_options(options) {}

CUnknown* CSimVideoDecoder::CreateMpeg2(LPUNKNOWN outer, HRESULT* phr) {
    return Make(new (std::nothrow) CSimVideoDecoder(TEXT("Video Decoder"), outer, CLSID_VideoDecoderSet2,
                                                    Coding::Mpeg2, false, phr),
                phr);
}

CUnknown* CSimVideoDecoder::CreateHyper(LPUNKNOWN outer, HRESULT* phr) {
    return Make(new (std::nothrow) CSimVideoDecoder(TEXT("HyperVideoFilter"), outer,
                                                    CLSID_VideoDecoderSet7, Coding::Mpeg2, false, phr),
                phr);
}

CUnknown* CSimVideoDecoder::CreateCyberlinkH264(LPUNKNOWN outer, HRESULT* phr) {
    return Make(new (std::nothrow) CSimVideoDecoder(TEXT("Cyberlink H.264 Deocder"), outer,
                                                    CLSID_H264DecoderSet2, Coding::H264, false, phr),
                phr);
}

CUnknown* CSimVideoDecoder::CreateNewSoftH264(LPUNKNOWN outer, HRESULT* phr) {
    return Make(new (std::nothrow) CSimVideoDecoder(TEXT("NewSoft H.264 Deocder"), outer,
                                                    CLSID_H264DecoderSet5, Coding::H264, false, phr),
                phr);
}

CUnknown* CSimVideoDecoder::CreateNewSoftVideo(LPUNKNOWN outer, HRESULT* phr) {
    return Make(new (std::nothrow) CSimVideoDecoder(TEXT("Video Decoder"), outer,
                                                    CLSID_H264PostDecoderSet5, Coding::H264, true, phr),
                phr);
}

CUnknown* CSimVideoDecoder::CreateMainConceptH264(LPUNKNOWN outer, HRESULT* phr) {
    return Make(new (std::nothrow) CSimVideoDecoder(TEXT("MainConcept H.264 Deocder"), outer,
                                                    CLSID_H264DecoderSet6, Coding::H264, false, phr),
                phr);
}

STDMETHODIMP CSimVideoDecoder::NonDelegatingQueryInterface(REFIID riid, void** ppv) {
    if (m_options && riid == __uuidof(IH264PostDecoderControl))
        return GetInterface(static_cast<IH264PostDecoderControl*>(this), ppv);
    return CSimDecoderFilter::NonDelegatingQueryInterface(riid, ppv);
}

HRESULT CSimVideoDecoder::CheckInputType(const CMediaType* type) {
    const GUID& subtype = m_coding == Coding::Mpeg2 ? MEDIASUBTYPE_MPEG2_VIDEO : kSubtypeH264;
    FrameSize size;
    return *type->Type() == MEDIATYPE_Video && *type->Subtype() == subtype && FrameSizeOf(*type, size) ? S_OK
                                                                                                       : S_FALSE;
}

HRESULT CSimVideoDecoder::OutputType(CMediaType* type) {
    FrameSize size;
    if (!Input().IsConnected() || !FrameSizeOf(Input().CurrentMediaType(), size))
        return VFW_E_NOT_CONNECTED;
    type->InitMediaType();
    type->SetType(&MEDIATYPE_Video);
    type->SetSubtype(&MEDIASUBTYPE_RGB32);
    type->SetFormatType(&FORMAT_VideoInfo);
    auto* info = reinterpret_cast<VIDEOINFOHEADER*>(type->AllocFormatBuffer(sizeof(VIDEOINFOHEADER)));
    if (!info)
        return E_OUTOFMEMORY;
    std::memset(info, 0, sizeof(*info));
    info->AvgTimePerFrame = size.frameDuration;
    info->bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info->bmiHeader.biWidth = size.width;
    info->bmiHeader.biHeight = size.height;
    info->bmiHeader.biPlanes = 1;
    info->bmiHeader.biBitCount = 32;
    info->bmiHeader.biCompression = BI_RGB;
    info->bmiHeader.biSizeImage = static_cast<DWORD>(size.width * size.height * 4);
    type->SetSampleSize(info->bmiHeader.biSizeImage);
    return S_OK;
}

long CSimVideoDecoder::OutputBufferSize() {
    FrameSize size;
    if (!FrameSizeOf(Input().CurrentMediaType(), size))
        return 0;
    return size.width * size.height * 4;
}

long CSimVideoDecoder::OutputBufferCount() { return kVideoBuffers; }

HRESULT CSimVideoDecoder::Decode(IMediaSample* sample) {
    if (!Output().IsConnected())
        return S_OK;
    BYTE* data = nullptr;
    HRESULT hr = sample->GetPointer(&data);
    if (FAILED(hr))
        return hr;
    const long length = sample->GetActualDataLength();
    if (m_coding == Coding::H264)
        return length > 0 ? DeliverFrame(sim::FlatPictureDecoder::kUnreadableColour) : S_OK;
    HRESULT result = S_OK;
    m_pictures.Feed(data, static_cast<std::size_t>(std::max(length, 0L)), [this, &result](uint32_t rgb) {
        if (result == S_OK)
            result = DeliverFrame(rgb);
    });
    return result;
}

// The picture is one colour, so the whole buffer is filled with it whatever
// stride the renderer asks for.
HRESULT CSimVideoDecoder::DeliverFrame(uint32_t rgb) {
    IMediaSample* sample = nullptr;
    HRESULT hr = Output().GetDeliveryBuffer(&sample, nullptr, nullptr, 0);
    if (FAILED(hr))
        return hr;
    BYTE* buffer = nullptr;
    sample->GetPointer(&buffer);
    const long pixels = sample->GetSize() / 4;
    std::fill_n(reinterpret_cast<uint32_t*>(buffer), pixels, rgb);
    sample->SetActualDataLength(std::min(sample->GetSize(), OutputBufferSize()));
    sample->SetSyncPoint(TRUE);
    hr = Output().Deliver(sample);
    sample->Release();
    return hr;
}

void CSimVideoDecoder::ResetStream() { m_pictures.Reset(); }

STDMETHODIMP_(int) CSimVideoDecoder::Unused1() { return kNotServed; }
STDMETHODIMP_(int) CSimVideoDecoder::Unused2() { return kNotServed; }
STDMETHODIMP_(int) CSimVideoDecoder::Unused3() { return kNotServed; }
STDMETHODIMP_(int) CSimVideoDecoder::Unused4() { return kNotServed; }
STDMETHODIMP_(int) CSimVideoDecoder::Unused5() { return kNotServed; }
STDMETHODIMP_(int) CSimVideoDecoder::Unused6() { return kNotServed; }
STDMETHODIMP_(int) CSimVideoDecoder::Unused7() { return kNotServed; }
STDMETHODIMP_(int) CSimVideoDecoder::Unused8() { return kNotServed; }
STDMETHODIMP_(int) CSimVideoDecoder::Unused9() { return kNotServed; }
STDMETHODIMP_(int) CSimVideoDecoder::Unused10() { return kNotServed; }
STDMETHODIMP_(int) CSimVideoDecoder::Unused11() { return kNotServed; }
STDMETHODIMP_(int) CSimVideoDecoder::Unused12() { return kNotServed; }
STDMETHODIMP_(int) CSimVideoDecoder::Unused13() { return kNotServed; }
STDMETHODIMP_(int) CSimVideoDecoder::SetMode(int, int, int) { return 0; }

// ---------------------------------------------------------------- audio

CSimAudioDecoder::CSimAudioDecoder(LPCTSTR name, LPUNKNOWN outer, REFCLSID clsid, Controls controls, HRESULT* phr)
    : CSimDecoderFilter(name, outer, clsid, phr), m_controls(controls) {}

CUnknown* CSimAudioDecoder::CreateSet1(LPUNKNOWN outer, HRESULT* phr) {
    return Make(new (std::nothrow) CSimAudioDecoder(TEXT("Audio Decoder"), outer, CLSID_AudioDecoderSet1,
                                                    Controls::None, phr),
                phr);
}

CUnknown* CSimAudioDecoder::CreateSet2(LPUNKNOWN outer, HRESULT* phr) {
    return Make(new (std::nothrow) CSimAudioDecoder(TEXT("Audio Deocder"), outer, CLSID_AudioDecoderSet2,
                                                    Controls::Spdif, phr),
                phr);
}

CUnknown* CSimAudioDecoder::CreateSet3(LPUNKNOWN outer, HRESULT* phr) {
    return Make(new (std::nothrow) CSimAudioDecoder(TEXT("Audio Decoder"), outer, CLSID_AudioDecoderSet3,
                                                    Controls::None, phr),
                phr);
}

CUnknown* CSimAudioDecoder::CreateSet4(LPUNKNOWN outer, HRESULT* phr) {
    return Make(new (std::nothrow) CSimAudioDecoder(TEXT("Audio Decoder"), outer, CLSID_AudioDecoderSet4,
                                                    Controls::None, phr),
                phr);
}

CUnknown* CSimAudioDecoder::CreateSet5(LPUNKNOWN outer, HRESULT* phr) {
    return Make(new (std::nothrow) CSimAudioDecoder(TEXT("Audio Decoder"), outer, CLSID_AudioDecoderSet5,
                                                    Controls::Language, phr),
                phr);
}

CUnknown* CSimAudioDecoder::CreateHyper(LPUNKNOWN outer, HRESULT* phr) {
    return Make(new (std::nothrow) CSimAudioDecoder(TEXT("HyperAudioFilter"), outer, CLSID_AudioDecoderSet7,
                                                    Controls::None, phr),
                phr);
}

STDMETHODIMP CSimAudioDecoder::NonDelegatingQueryInterface(REFIID riid, void** ppv) {
    if (m_controls == Controls::Spdif && riid == IID_IAudioDecoderControl)
        return GetInterface(static_cast<IAudioDecoderControl*>(this), ppv);
    if (m_controls == Controls::Language && riid == __uuidof(IAudioDecoderLanguage))
        return GetInterface(static_cast<IAudioDecoderLanguage*>(this), ppv);
    return CSimDecoderFilter::NonDelegatingQueryInterface(riid, ppv);
}

HRESULT CSimAudioDecoder::CheckInputType(const CMediaType* type) {
    const GUID& subtype = *type->Subtype();
    const bool mpeg = subtype == MEDIASUBTYPE_MPEG1AudioPayload || subtype == MEDIASUBTYPE_MPEG1Payload ||
                      subtype == MEDIASUBTYPE_MPEG2_AUDIO;
    const WAVEFORMATEX* format = WaveFormatOf(*type);
    return *type->Type() == MEDIATYPE_Audio && mpeg && format && format->nChannels > 0 &&
                   format->nSamplesPerSec > 0
               ? S_OK
               : S_FALSE;
}

HRESULT CSimAudioDecoder::OutputType(CMediaType* type) {
    const WAVEFORMATEX* input = Input().IsConnected() ? WaveFormatOf(Input().CurrentMediaType()) : nullptr;
    if (!input)
        return VFW_E_NOT_CONNECTED;
    type->InitMediaType();
    type->SetType(&MEDIATYPE_Audio);
    type->SetSubtype(&MEDIASUBTYPE_PCM);
    type->SetFormatType(&FORMAT_WaveFormatEx);
    auto* format = reinterpret_cast<WAVEFORMATEX*>(type->AllocFormatBuffer(sizeof(WAVEFORMATEX)));
    if (!format)
        return E_OUTOFMEMORY;
    std::memset(format, 0, sizeof(*format));
    format->wFormatTag = WAVE_FORMAT_PCM;
    format->nChannels = input->nChannels;
    format->nSamplesPerSec = input->nSamplesPerSec;
    format->wBitsPerSample = kPcmBits;
    format->nBlockAlign = static_cast<WORD>(format->nChannels * kPcmBits / 8);
    format->nAvgBytesPerSec = format->nSamplesPerSec * format->nBlockAlign;
    type->SetSampleSize(format->nBlockAlign);
    return S_OK;
}

long CSimAudioDecoder::OutputBufferSize() { return kAudioBufferBytes; }

long CSimAudioDecoder::OutputBufferCount() { return kAudioBuffers; }

HRESULT CSimAudioDecoder::Decode(IMediaSample* sample) {
    if (!Output().IsConnected())
        return S_OK;
    BYTE* data = nullptr;
    HRESULT hr = sample->GetPointer(&data);
    if (FAILED(hr))
        return hr;
    const long length = sample->GetActualDataLength();
    const uint32_t samples = m_frames.Feed(data, static_cast<std::size_t>(std::max(length, 0L)));
    const WAVEFORMATEX* format = WaveFormatOf(Output().CurrentMediaType());
    if (!format)
        return S_OK;
    std::size_t bytes = std::size_t{samples} * format->nBlockAlign;
    while (bytes > 0) {
        IMediaSample* out = nullptr;
        hr = Output().GetDeliveryBuffer(&out, nullptr, nullptr, 0);
        if (FAILED(hr))
            return hr;
        BYTE* buffer = nullptr;
        out->GetPointer(&buffer);
        const long size = out->GetSize() - out->GetSize() % format->nBlockAlign;
        const long chunk = static_cast<long>(std::min<std::size_t>(bytes, static_cast<std::size_t>(size)));
        std::memset(buffer, 0, static_cast<std::size_t>(chunk));
        out->SetActualDataLength(chunk);
        out->SetSyncPoint(TRUE);
        hr = Output().Deliver(out);
        out->Release();
        if (hr != S_OK)
            return hr;
        bytes -= static_cast<std::size_t>(chunk);
    }
    return S_OK;
}

void CSimAudioDecoder::ResetStream() { m_frames.Reset(); }

STDMETHODIMP_(int) CSimAudioDecoder::Unused1() { return kNotServed; }
STDMETHODIMP_(int) CSimAudioDecoder::Unused2() { return kNotServed; }
STDMETHODIMP_(int) CSimAudioDecoder::Unused3() { return kNotServed; }
STDMETHODIMP_(int) CSimAudioDecoder::Unused4() { return kNotServed; }
STDMETHODIMP_(int) CSimAudioDecoder::Unused6() { return kNotServed; }
STDMETHODIMP_(int) CSimAudioDecoder::Unused7() { return kNotServed; }
STDMETHODIMP_(int) CSimAudioDecoder::Unused8() { return kNotServed; }
STDMETHODIMP_(int) CSimAudioDecoder::Unused9() { return kNotServed; }
STDMETHODIMP_(int) CSimAudioDecoder::Unused10() { return kNotServed; }
STDMETHODIMP_(int) CSimAudioDecoder::Unused11() { return kNotServed; }
STDMETHODIMP_(int) CSimAudioDecoder::Unused12() { return kNotServed; }
STDMETHODIMP_(int) CSimAudioDecoder::Unused13() { return kNotServed; }

// The output is silence whatever the S/PDIF mode, channel or language.
STDMETHODIMP_(int) CSimAudioDecoder::SetSpdifMode(int) { return 0; }
STDMETHODIMP_(int) CSimAudioDecoder::SetChannel(int) { return 0; }
STDMETHODIMP_(int) CSimAudioDecoder::SetOutputMode(int, int) { return 0; }
STDMETHODIMP_(int) CSimAudioDecoder::SetLanguage(int) { return 0; }
