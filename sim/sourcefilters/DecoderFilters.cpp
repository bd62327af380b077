/*
 * Implements DirectShow decoder filters that take compressed video or audio and deliver plain
 * coloured frames or silence. The input pin passes each sample to the filter's Decode, which has
 * the stream cut up by the decoder cores and delivers new buffers through the output pin. The
 * output type is derived from the connected input type, so the input has to be connected first.
 * Streaming calls are serialised by m_receiveLock, while the control interfaces use m_controlLock
 * for their stored levels and for the call log. Which control interfaces a filter exposes is fixed
 * by the factory that creates it.
 */
#include "sim/sourcefilters/DecoderFilters.h"

#include <dvdmedia.h>
#include <mmreg.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

namespace {

constexpr int kNotServed = -1;
constexpr long kVideoBuffers = 3;
constexpr long kAudioBufferBytes = 64 * 1024;
constexpr long kAudioBuffers = 8;
constexpr WORD kPcmBits = 16;

// H.264 as 'H264' four-character code.
const GUID kSubtypeH264 = {0x34363248, 0x0000, 0x0010, {0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71}};

// The factories allocate with nothrow new, so running out of memory arrives here as a null object.
// An error that a constructor has put in phr is left as it is.
template <typename T>
CUnknown* Make(T* object, HRESULT* phr) {
    if (!object)
        *phr = E_OUTOFMEMORY;
    return object;
}

// Height is stored as a positive number whatever the row order. The duration is in units of 100
// ns, so 25 frames per second gives 400000.
struct FrameSize {
    LONG width = 0;
    LONG height = 0;
    REFERENCE_TIME frameDuration = 0;
};

// The picture size of a video type, from whichever header its format has.
bool FrameSizeOf(const CMediaType& type, FrameSize& size) {
    const BITMAPINFOHEADER* bitmap = nullptr;
    // The MPEG-2 format block begins with a VIDEOINFOHEADER2, so it can be read as one. The length
    // is checked before the cast because the block comes from the other filter and may be shorter
    // than its format type promises.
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
    // On false, frameDuration may already have been written, so callers use the size only after a
    // true result.
    if (!bitmap || bitmap->biWidth <= 0 || bitmap->biHeight == 0)
        return false;
    size.width = bitmap->biWidth;
    // A negative height marks a top-down picture: -576 becomes 576.
    size.height = bitmap->biHeight < 0 ? -bitmap->biHeight : bitmap->biHeight;
    return true;
}

// kSimDecoderPicture as a packed DIB (bottom-up, 24 bits, rows padded to
// four bytes).
std::vector<BYTE> PackedDib() {
    const SimDecoderPicture& picture = kSimDecoderPicture;
    // Rounds the row length up to a multiple of four: a width of 5 needs 15 bytes and gets 16. The
    // vector starts zeroed, so the padding bytes stay zero.
    const DWORD stride = (static_cast<DWORD>(picture.width) * 3 + 3) & ~3u;
    const DWORD imageSize = stride * static_cast<DWORD>(picture.height);
    std::vector<BYTE> dib(sizeof(BITMAPINFOHEADER) + imageSize, 0);
    BITMAPINFOHEADER header = {};
    header.biSize = sizeof(BITMAPINFOHEADER);
    header.biWidth = picture.width;
    header.biHeight = picture.height;
    header.biPlanes = 1;
    header.biBitCount = 24;
    header.biCompression = BI_RGB;
    header.biSizeImage = imageSize;
    std::memcpy(dib.data(), &header, sizeof(header));
    for (int y = 0; y < picture.height; ++y) {
        BYTE* pixel = dib.data() + sizeof(header) + y * stride;
        for (int x = 0; x < picture.width; ++x, pixel += 3) {
            // DIB pixels are stored blue, green, red, so the components are written in reverse of
            // their usual naming.
            pixel[0] = GetBValue(picture.colour);
            pixel[1] = GetGValue(picture.colour);
            pixel[2] = GetRValue(picture.colour);
        }
    }
    return dib;
}

// The DIB behind a 14-byte file header.
std::vector<BYTE> BitmapFile() {
    const std::vector<BYTE> dib = PackedDib();
    std::vector<BYTE> file(14);
    const DWORD size = static_cast<DWORD>(file.size() + dib.size());
    // The pixels start behind both headers, at 14 + 40 = 54.
    const DWORD offset = 14 + sizeof(BITMAPINFOHEADER);
    file[0] = 'B';
    file[1] = 'M';
    // Both numbers are written byte by byte, lowest first, as the file format requires: 54 becomes
    // 36 00 00 00 in hex. Bytes 6 to 9 are reserved and stay zero.
    for (int i = 0; i < 4; ++i) {
        file[2 + i] = static_cast<BYTE>(size >> (8 * i));
        file[10 + i] = static_cast<BYTE>(offset >> (8 * i));
    }
    file.insert(file.end(), dib.begin(), dib.end());
    return file;
}

// The handle is returned unlocked and belongs to the caller. As the memory is moveable, a reader
// has to call GlobalLock to get at the bytes.
HGLOBAL GlobalCopy(const std::vector<BYTE>& bytes) {
    HGLOBAL handle = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
    if (!handle)
        return nullptr;
    void* data = GlobalLock(handle);
    std::memcpy(data, bytes.data(), bytes.size());
    GlobalUnlock(handle);
    return handle;
}

// Returns a pointer into the type's own format block, valid only while that type exists unchanged.
// Null means another format type or a block too short to hold the structure.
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
    // Held through decoding and delivery, so EndOfStream and EndFlush cannot reach the decoder in
    // the middle of a sample.
    CAutoLock lock(&m_decoder->m_receiveLock);
    HRESULT hr = CBaseInputPin::Receive(sample);
    // S_FALSE, which the base class returns during a flush, also stops here: the sample is refused
    // without being an error.
    if (hr != S_OK)
        return hr;
    return m_decoder->Decode(sample);
}

STDMETHODIMP CDecoderInputPin::EndOfStream() {
    // Waiting for the lock makes the end of stream follow the output of a sample that is still
    // being decoded.
    CAutoLock lock(&m_decoder->m_receiveLock);
    HRESULT hr = CheckStreaming();
    if (hr != S_OK)
        return hr;
    CDecoderOutputPin& output = m_decoder->Output();
    return output.IsConnected() ? output.DeliverEndOfStream() : S_OK;
}

STDMETHODIMP CDecoderInputPin::BeginFlush() {
    // The receive lock is deliberately not taken: Receive may be holding it while blocked on a
    // buffer or a delivery downstream, and only the flush passed on below frees it. Waiting here
    // would deadlock. The base call comes first so that new samples are already refused.
    CBaseInputPin::BeginFlush();
    CDecoderOutputPin& output = m_decoder->Output();
    return output.IsConnected() ? output.DeliverBeginFlush() : S_OK;
}

STDMETHODIMP CDecoderInputPin::EndFlush() {
    // Waits until a Receive caught by the flush has returned. Only then can the partly collected
    // data be dropped without Decode still using it.
    CAutoLock lock(&m_decoder->m_receiveLock);
    m_decoder->ResetStream();
    CDecoderOutputPin& output = m_decoder->Output();
    if (output.IsConnected())
        output.DeliverEndFlush();
    // Called last, because it lets samples in again. By then the decoder is empty and the
    // downstream filter has ended its own flush.
    return CBaseInputPin::EndFlush();
}

CDecoderOutputPin::CDecoderOutputPin(CSimDecoderFilter* filter, CCritSec* lock, HRESULT* phr)
    : CBaseOutputPin(TEXT("Decoder output"), filter, lock, phr, L"Output"), m_decoder(filter) {}

HRESULT CDecoderOutputPin::CheckMediaType(const CMediaType* type) {
    CMediaType offered;
    // Before the input is connected there is no output type, so every proposal is refused.
    if (m_decoder->OutputType(&offered) != S_OK)
        return S_FALSE;
    // Only the three GUIDs are compared. A renderer may therefore ask for other dimensions or a
    // wider stride, which DeliverFrame copes with by filling the whole buffer.
    return *type->Type() == *offered.Type() && *type->Subtype() == *offered.Subtype() &&
                   *type->FormatType() == *offered.FormatType()
               ? S_OK
               : S_FALSE;
}

HRESULT CDecoderOutputPin::GetMediaType(int position, CMediaType* type) {
    if (position < 0)
        return E_INVALIDARG;
    // One type is offered, at position 0. Before the input is connected, that position gives the
    // error from OutputType.
    if (position > 0)
        return VFW_S_NO_MORE_ITEMS;
    return m_decoder->OutputType(type);
}

HRESULT CDecoderOutputPin::DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* request) {
    ALLOCATOR_PROPERTIES wanted = *request;
    // Takes the larger of what the downstream pin asked for and what the decoder needs. For 720 x
    // 576 video that is at least 720 * 576 * 4 = 1658880 bytes in each of at least 3 buffers.
    wanted.cbBuffer = std::max(wanted.cbBuffer, m_decoder->OutputBufferSize());
    wanted.cBuffers = std::max(wanted.cBuffers, m_decoder->OutputBufferCount());
    wanted.cbAlign = std::max(wanted.cbAlign, 1L);
    ALLOCATOR_PROPERTIES actual = {};
    HRESULT hr = allocator->SetProperties(&wanted, &actual);
    if (FAILED(hr))
        return hr;
    // An allocator may succeed and still grant less than it was asked for, so the size it reports
    // back decides.
    return actual.cbBuffer >= m_decoder->OutputBufferSize() ? S_OK : E_FAIL;
}

// ---------------------------------------------------------------- filter base

CSimDecoderFilter::CSimDecoderFilter(LPCTSTR name, LPUNKNOWN outer, REFCLSID clsid, HRESULT* phr)
    : CBaseFilter(name, outer, &m_lock, clsid, phr), m_input(this, &m_lock, phr), m_output(this, &m_lock, phr) {}

CSimDecoderFilter::~CSimDecoderFilter() = default;

// The call log is available on every decoder, whatever its control set, so a test can ask any of
// them which control calls arrived.
STDMETHODIMP CSimDecoderFilter::NonDelegatingQueryInterface(REFIID riid, void** ppv) {
    if (riid == __uuidof(ISimCallLog))
        return GetInterface(static_cast<ISimCallLog*>(this), ppv);
    return CBaseFilter::NonDelegatingQueryInterface(riid, ppv);
}

STDMETHODIMP CSimDecoderFilter::GetCallLog(char* buffer, int size, int* length) {
    if (!buffer || size < 1 || !length)
        return E_POINTER;
    CAutoLock lock(&m_controlLock);
    // One byte is kept for the terminator. The length reported is that of the whole log, so a
    // caller can tell that text was cut: with 10 characters and a size of 8, 7 are copied and the
    // length is 10.
    const std::size_t copied = std::min(m_callLog.size(), static_cast<std::size_t>(size - 1));
    std::memcpy(buffer, m_callLog.data(), copied);
    buffer[copied] = '\0';
    *length = static_cast<int>(m_callLog.size());
    return S_OK;
}

STDMETHODIMP CSimDecoderFilter::ClearCallLog() {
    CAutoLock lock(&m_controlLock);
    m_callLog.clear();
    return S_OK;
}

// Appends one line made of the tag and the values separated by spaces, such as "D8E60C96.14 1 2
// 3". Most control methods call this before checking their arguments, so refused calls are logged
// too.
void CSimDecoderFilter::LogCall(const char* tag, std::initializer_list<int> values) {
    CAutoLock lock(&m_controlLock);
    m_callLog += tag;
    for (int value : values)
        m_callLog += " " + std::to_string(value);
    m_callLog += "\n";
}

// The pins are members of the filter, so the pointer is only good while the filter lives, and no
// reference is added. Any number but 0 and 1, negative ones included, gives null.
CBasePin* CSimDecoderFilter::GetPin(int n) {
    if (n == 0)
        return &m_input;
    return n == 1 ? &m_output : nullptr;
}

// ---------------------------------------------------------------- video

CSimVideoDecoder::CSimVideoDecoder(LPCTSTR name, LPUNKNOWN outer, REFCLSID clsid, Coding coding,
                                   Controls controls, HRESULT* phr)
    : CSimDecoderFilter(name, outer, clsid, phr), m_coding(coding), m_controls(controls) {}

// Like the factories after it, this ties a class id to the coding its input must have and to the
// control interfaces it answers for. The two are independent: CreateCyberlinkH264 has the same
// controls with H.264 input.
CUnknown* CSimVideoDecoder::CreateMpeg2(LPUNKNOWN outer, HRESULT* phr) {
    return Make(new (std::nothrow) CSimVideoDecoder(TEXT("Video Decoder"), outer, CLSID_VideoDecoderSet2,
                                                    Coding::Mpeg2, Controls::PictureLevels, phr),
                phr);
}

CUnknown* CSimVideoDecoder::CreateHyper(LPUNKNOWN outer, HRESULT* phr) {
    return Make(new (std::nothrow) CSimVideoDecoder(TEXT("HyperVideoFilter"), outer,
                                                    CLSID_VideoDecoderSet7, Coding::Mpeg2, Controls::None, phr),
                phr);
}

CUnknown* CSimVideoDecoder::CreateCyberlinkH264(LPUNKNOWN outer, HRESULT* phr) {
    return Make(new (std::nothrow) CSimVideoDecoder(TEXT("Cyberlink H.264 Deocder"), outer,
                                                    CLSID_H264DecoderSet2, Coding::H264, Controls::PictureLevels, phr),
                phr);
}

CUnknown* CSimVideoDecoder::CreateNewSoftH264(LPUNKNOWN outer, HRESULT* phr) {
    return Make(new (std::nothrow) CSimVideoDecoder(TEXT("NewSoft H.264 Deocder"), outer,
                                                    CLSID_H264DecoderSet5, Coding::H264, Controls::None, phr),
                phr);
}

// The only video factory that exposes IH264PostDecoderControl. In streaming it behaves like the
// other H.264 decoders.
CUnknown* CSimVideoDecoder::CreateNewSoftVideo(LPUNKNOWN outer, HRESULT* phr) {
    return Make(new (std::nothrow) CSimVideoDecoder(TEXT("Video Decoder"), outer, CLSID_H264PostDecoderSet5,
                                                    Coding::H264, Controls::PostDecoder, phr),
                phr);
}

CUnknown* CSimVideoDecoder::CreateMainConceptH264(LPUNKNOWN outer, HRESULT* phr) {
    return Make(new (std::nothrow) CSimVideoDecoder(TEXT("MainConcept H.264 Deocder"), outer,
                                                    CLSID_H264DecoderSet6, Coding::H264, Controls::None, phr),
                phr);
}

STDMETHODIMP CSimVideoDecoder::NonDelegatingQueryInterface(REFIID riid, void** ppv) {
    // The class implements both control interfaces in every instance, so this check is what hides
    // the one that the chosen class id does not offer. A new control interface needs its own line
    // here, or clients cannot obtain it.
    if (m_controls == Controls::PostDecoder && riid == __uuidof(IH264PostDecoderControl))
        return GetInterface(static_cast<IH264PostDecoderControl*>(this), ppv);
    if (m_controls == Controls::PictureLevels && riid == IID_IDecoderPictureControl)
        return GetInterface(static_cast<IDecoderPictureControl*>(this), ppv);
    return CSimDecoderFilter::NonDelegatingQueryInterface(riid, ppv);
}

// A type without a readable picture size is refused at connection, because OutputType and
// OutputBufferSize are both worked out from it.
HRESULT CSimVideoDecoder::CheckInputType(const CMediaType* type) {
    const GUID& subtype = m_coding == Coding::Mpeg2 ? MEDIASUBTYPE_MPEG2_VIDEO : kSubtypeH264;
    FrameSize size;
    return *type->Type() == MEDIATYPE_Video && *type->Subtype() == subtype && FrameSizeOf(*type, size) ? S_OK
                                                                                                       : S_FALSE;
}

HRESULT CSimVideoDecoder::OutputType(CMediaType* type) {
    FrameSize size;
    // The connection is tested first, since the input pin's media type means something only while
    // it is connected.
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
    // A positive height announces bottom-up rows. With frames of a single colour the row order
    // makes no visible difference.
    info->bmiHeader.biHeight = size.height;
    info->bmiHeader.biPlanes = 1;
    info->bmiHeader.biBitCount = 32;
    info->bmiHeader.biCompression = BI_RGB;
    info->bmiHeader.biSizeImage = static_cast<DWORD>(size.width * size.height * 4);
    type->SetSampleSize(info->bmiHeader.biSizeImage);
    return S_OK;
}

// Follows the input's picture size, not the stride a renderer may have negotiated. An unreadable
// type gives 0.
long CSimVideoDecoder::OutputBufferSize() {
    FrameSize size;
    if (!FrameSizeOf(Input().CurrentMediaType(), size))
        return 0;
    return size.width * size.height * 4;
}

long CSimVideoDecoder::OutputBufferCount() { return kVideoBuffers; }

HRESULT CSimVideoDecoder::Decode(IMediaSample* sample) {
    // With nothing connected downstream the sample is accepted and dropped, so the source keeps
    // running.
    if (!Output().IsConnected())
        return S_OK;
    BYTE* data = nullptr;
    HRESULT hr = sample->GetPointer(&data);
    if (FAILED(hr))
        return hr;
    const long length = sample->GetActualDataLength();
    // H.264 is not parsed: each sample that holds data gives one grey frame, however many pictures
    // it contains.
    if (m_coding == Coding::H264)
        return length > 0 ? DeliverFrame(sim::FlatPictureDecoder::kUnreadableColour) : S_OK;
    HRESULT result = S_OK;
    // One sample may complete no picture, one or several. After the first delivery that does not
    // return S_OK the remaining pictures are not delivered, but Feed still works through all the
    // bytes, so its buffer stays in step with the stream.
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
    // May block until the renderer releases a buffer. This is the wait that BeginFlush has to be
    // able to interrupt.
    HRESULT hr = Output().GetDeliveryBuffer(&sample, nullptr, nullptr, 0);
    if (FAILED(hr))
        return hr;
    BYTE* buffer = nullptr;
    sample->GetPointer(&buffer);
    const long pixels = sample->GetSize() / 4;
    // 0x00RRGGBB in little-endian memory is blue, green, red, zero, which is the RGB32 layout, so
    // the value can be stored as it is.
    std::fill_n(reinterpret_cast<uint32_t*>(buffer), pixels, rgb);
    // The allocator's buffers can be larger than a picture, so the reported length is limited to
    // the picture's own size.
    sample->SetActualDataLength(std::min(sample->GetSize(), OutputBufferSize()));
    sample->SetSyncPoint(TRUE);
    hr = Output().Deliver(sample);
    // Gives up this filter's reference whether or not delivery worked. Without it the few buffers
    // would soon run out and GetDeliveryBuffer would block.
    sample->Release();
    return hr;
}

// Reached from EndFlush, so that bytes arriving after a seek are not joined to a picture begun
// before it.
void CSimVideoDecoder::ResetStream() { m_pictures.Reset(); }

// These methods return -1 and leave nothing in the call log. One definition overrides the method
// of that signature in every base interface that declares it.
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
// The values are logged and not stored, so they have no effect on the frames.
STDMETHODIMP_(int) CSimVideoDecoder::SetMode(int value1, int value2, int value3) {
    LogCall("D8E60C96.14", {value1, value2, value3});
    return 0;
}

STDMETHODIMP CSimVideoDecoder::GetPicture(HGLOBAL* picture) {
    LogCall("D8E60C96.15", {});
    if (!picture)
        return E_POINTER;
    *picture = GlobalCopy(PackedDib());
    return *picture ? S_OK : E_OUTOFMEMORY;
}

STDMETHODIMP CSimVideoDecoder::FreePicture(HGLOBAL picture) {
    LogCall("D8E60C96.16", {});
    // A null handle is accepted and the call still succeeds.
    if (picture)
        GlobalFree(picture);
    return S_OK;
}

STDMETHODIMP_(int) CSimVideoDecoder::GetPictureLevels(int* brightness, int* hue, int* sharpness, int* contrast,
                                                     int* saturation) {
    LogCall("509C4001.10", {});
    if (!brightness || !hue || !sharpness || !contrast || !saturation)
        return E_POINTER;
    // Keeps a concurrent SetPictureLevels from changing some of the five values halfway through
    // the read.
    CAutoLock lock(&m_controlLock);
    *brightness = m_levels[0];
    *hue = m_levels[1];
    *sharpness = m_levels[2];
    *contrast = m_levels[3];
    *saturation = m_levels[4];
    return S_OK;
}

STDMETHODIMP_(int) CSimVideoDecoder::SetPictureLevels(int brightness, int hue, int sharpness, int contrast,
                                                     int saturation, int mask) {
    LogCall("509C4001.12", {brightness, hue, sharpness, contrast, saturation, mask});
    // The order matches m_levels and the mask bits: bit 0 is brightness, bit 4 saturation.
    const int values[5] = {brightness, hue, sharpness, contrast, saturation};
    CAutoLock lock(&m_controlLock);
    for (int i = 0; i < 5; ++i) {
        // Only levels whose bit is set change. A mask of 9 has bits 0 and 3, so it sets brightness
        // and contrast, and a brightness of 300 is stored as 255. The log above keeps the 300.
        // Higher mask bits are ignored.
        if (mask & (1 << i))
            m_levels[i] = std::clamp(values[i], -255, 255);
    }
    return S_OK;
}

// ---------------------------------------------------------------- audio

CSimAudioDecoder::CSimAudioDecoder(LPCTSTR name, LPUNKNOWN outer, REFCLSID clsid, Controls controls, HRESULT* phr)
    : CSimDecoderFilter(name, outer, clsid, phr), m_controls(controls) {}

// The audio factories differ in class id and control set only; input checking, output type and
// decoding are the same for all.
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
                                                    Controls::PropertySet, phr),
                phr);
}

// This control set opens three interfaces at once: language, colour and output settings.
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
    // As in the video decoder, every interface is implemented by every instance and m_controls
    // decides which are handed out. The rest fall through to the base class.
    if (m_controls == Controls::Spdif && riid == IID_IAudioDecoderControl)
        return GetInterface(static_cast<IAudioDecoderControl*>(this), ppv);
    if (m_controls == Controls::Language && riid == __uuidof(IAudioDecoderLanguage))
        return GetInterface(static_cast<IAudioDecoderLanguage*>(this), ppv);
    if (m_controls == Controls::Language && riid == IID_IDecoderColourControl)
        return GetInterface(static_cast<IDecoderColourControl*>(this), ppv);
    if (m_controls == Controls::Language && riid == IID_IDecoderOutputSettings)
        return GetInterface(static_cast<IDecoderOutputSettings*>(this), ppv);
    if (m_controls == Controls::PropertySet && riid == IID_IKsPropertySet)
        return GetInterface(static_cast<IKsPropertySet*>(this), ppv);
    return CSimDecoderFilter::NonDelegatingQueryInterface(riid, ppv);
}

HRESULT CSimAudioDecoder::CheckInputType(const CMediaType* type) {
    const GUID& subtype = *type->Subtype();
    const bool mpeg = subtype == MEDIASUBTYPE_MPEG1AudioPayload || subtype == MEDIASUBTYPE_MPEG1Payload ||
                      subtype == MEDIASUBTYPE_MPEG2_AUDIO;
    const WAVEFORMATEX* format = WaveFormatOf(*type);
    // Zero channels must not get through: OutputType would derive a block align of 0 from them,
    // and Decode takes a remainder by that number.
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
    // Bytes for one sample of all channels: stereo at 16 bits gives 2 * 16 / 8 = 4, and at 48000
    // Hz that makes 192000 bytes per second.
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
    // Feed runs before the output format is looked at, so the bytes are consumed even if no sound
    // is delivered for them.
    const uint32_t samples = m_frames.Feed(data, static_cast<std::size_t>(std::max(length, 0L)));
    const WAVEFORMATEX* format = WaveFormatOf(Output().CurrentMediaType());
    if (!format)
        return S_OK;
    // The length of the silence follows the connected output format, not the channel count in the
    // frame headers. One stereo frame of 1152 samples gives 1152 * 4 = 4608 bytes.
    std::size_t bytes = std::size_t{samples} * format->nBlockAlign;
    while (bytes > 0) {
        IMediaSample* out = nullptr;
        hr = Output().GetDeliveryBuffer(&out, nullptr, nullptr, 0);
        if (FAILED(hr))
            return hr;
        BYTE* buffer = nullptr;
        out->GetPointer(&buffer);
        // Rounds the buffer down to whole sample blocks, so that no block is split between two
        // buffers. With six channels a block is 12 bytes, and 65536 becomes 65532.
        const long size = out->GetSize() - out->GetSize() % format->nBlockAlign;
        // Longer silence is spread over several buffers: 92160 bytes of stereo go out as 65536 and
        // then 26624.
        const long chunk = static_cast<long>(std::min<std::size_t>(bytes, static_cast<std::size_t>(size)));
        // Zero is silence in signed 16-bit PCM.
        std::memset(buffer, 0, static_cast<std::size_t>(chunk));
        out->SetActualDataLength(chunk);
        out->SetSyncPoint(TRUE);
        hr = Output().Deliver(out);
        out->Release();
        // Any result but S_OK ends the loop, including S_FALSE from a downstream filter that wants
        // no more. The rest of this silence is dropped, as its frames have already left the
        // buffer.
        if (hr != S_OK)
            return hr;
        bytes -= static_cast<std::size_t>(chunk);
    }
    return S_OK;
}

// Drops a partly received frame at a flush. The core keeps its last frame format and its count of
// skipped bytes.
void CSimAudioDecoder::ResetStream() { m_frames.Reset(); }

// Same convention as in the video decoder: -1 and no log entry.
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
STDMETHODIMP_(int) CSimAudioDecoder::SetSpdifMode(int mode) {
    LogCall("66AA0EC6.5", {mode});
    return 0;
}
STDMETHODIMP_(int) CSimAudioDecoder::SetChannel(int channel) {
    LogCall("66AA0EC6.14", {channel});
    return 0;
}
// Like the other setters in this group, it logs its values, stores nothing and reports 0.
STDMETHODIMP_(int) CSimAudioDecoder::SetOutputMode(int value1, int value2) {
    LogCall("AB77522D.1", {value1, value2});
    return 0;
}
STDMETHODIMP_(int) CSimAudioDecoder::SetLanguage(int language) {
    LogCall("AB77522D.5", {language});
    return 0;
}

STDMETHODIMP CSimAudioDecoder::Set(REFGUID set, DWORD id, void*, DWORD, void* data, DWORD dataSize) {
    // The tag depends on the id alone, so a call for another property set is logged under the same
    // tag before it is refused. The number logged is the size of the caller's data.
    LogCall(id == kPropIdDecoderSet4Picture ? "3C78B8E2.set.3" : "3C78B8E2.set.other", {static_cast<int>(dataSize)});
    if (set != kPropSetDecoderSet4 || id != kPropIdDecoderSet4Picture)
        return E_PROP_ID_UNSUPPORTED;
    // A larger block is accepted, but only the first sizeof(m_propertyLevels) bytes are used. The
    // values are stored without any range check.
    if (!data || dataSize < sizeof(m_propertyLevels))
        return E_INVALIDARG;
    CAutoLock lock(&m_controlLock);
    std::memcpy(m_propertyLevels, data, sizeof(m_propertyLevels));
    return S_OK;
}

STDMETHODIMP CSimAudioDecoder::Get(REFGUID set, DWORD id, void*, DWORD, void* data, DWORD dataSize,
                                   DWORD* returned) {
    LogCall(id == kPropIdDecoderSet4Picture      ? "3C78B8E2.get.3"
            : id == kPropIdDecoderSet4Snapshot ? "3C78B8E2.get.4"
                                             : "3C78B8E2.get.other",
            {static_cast<int>(dataSize)});
    // The set is checked before the pointers, and the buffer size last because it depends on the
    // property.
    if (set != kPropSetDecoderSet4)
        return E_PROP_SET_UNSUPPORTED;
    if (!data || !returned)
        return E_POINTER;
    if (id == kPropIdDecoderSet4Picture) {
        if (dataSize < sizeof(m_propertyLevels))
            return E_INVALIDARG;
        CAutoLock lock(&m_controlLock);
        std::memcpy(data, m_propertyLevels, sizeof(m_propertyLevels));
        *returned = sizeof(m_propertyLevels);
        return S_OK;
    }
    if (id == kPropIdDecoderSet4Snapshot) {
        if (dataSize < sizeof(DWORD))
            return E_INVALIDARG;
        // Here the picture is a complete bitmap file including the 14-byte header. The memory
        // passes to the caller, and nothing in this class frees it later.
        HGLOBAL handle = GlobalCopy(BitmapFile());
        if (!handle)
            return E_OUTOFMEMORY;
        // The handle travels as a 32-bit value, as the decoder hands it.
        const DWORD value = static_cast<DWORD>(reinterpret_cast<UINT_PTR>(handle));
        std::memcpy(data, &value, sizeof(value));
        *returned = sizeof(value);
        return S_OK;
    }
    return E_PROP_ID_UNSUPPORTED;
}

// Has to stay in step with Get and Set: the picture levels can be read and written, the snapshot
// only read.
STDMETHODIMP CSimAudioDecoder::QuerySupported(REFGUID set, DWORD id, DWORD* support) {
    if (!support)
        return E_POINTER;
    if (set != kPropSetDecoderSet4)
        return E_PROP_SET_UNSUPPORTED;
    if (id == kPropIdDecoderSet4Picture) {
        *support = KSPROPERTY_SUPPORT_GET | KSPROPERTY_SUPPORT_SET;
        return S_OK;
    }
    if (id == kPropIdDecoderSet4Snapshot) {
        *support = KSPROPERTY_SUPPORT_GET;
        return S_OK;
    }
    return E_PROP_ID_UNSUPPORTED;
}

STDMETHODIMP_(int) CSimAudioDecoder::GetColour(int* brightness, int* contrast, int* saturation) {
    LogCall("D27AFE1D.1", {});
    if (!brightness || !contrast || !saturation)
        return E_POINTER;
    // These three levels are kept apart from those of SetPicture, so a brightness set through
    // SetColour does not show up in GetPicture.
    CAutoLock lock(&m_controlLock);
    *brightness = m_colourLevels[0];
    *contrast = m_colourLevels[1];
    *saturation = m_colourLevels[2];
    return S_OK;
}

STDMETHODIMP_(int) CSimAudioDecoder::SetColour(int brightness, int contrast, int saturation) {
    LogCall("D27AFE1D.2", {brightness, contrast, saturation});
    // The values are stored as given, without the clamping that SetPictureLevels applies in the
    // video decoder.
    CAutoLock lock(&m_controlLock);
    m_colourLevels[0] = brightness;
    m_colourLevels[1] = contrast;
    m_colourLevels[2] = saturation;
    return S_OK;
}

// The four levels are only remembered for GetPicture. The order in m_pictureLevels is that of the
// parameters, and both methods rely on it.
STDMETHODIMP_(int) CSimAudioDecoder::SetPicture(int brightness, int hue, int sharpness, int contrast) {
    LogCall("D27AFE1D.9", {brightness, hue, sharpness, contrast});
    CAutoLock lock(&m_controlLock);
    m_pictureLevels[0] = brightness;
    m_pictureLevels[1] = hue;
    m_pictureLevels[2] = sharpness;
    m_pictureLevels[3] = contrast;
    return S_OK;
}

STDMETHODIMP_(int) CSimAudioDecoder::GetPicture(int* brightness, int* hue, int* sharpness, int* contrast) {
    LogCall("D27AFE1D.10", {});
    if (!brightness || !hue || !sharpness || !contrast)
        return E_POINTER;
    CAutoLock lock(&m_controlLock);
    *brightness = m_pictureLevels[0];
    *hue = m_pictureLevels[1];
    *sharpness = m_pictureLevels[2];
    *contrast = m_pictureLevels[3];
    return S_OK;
}

STDMETHODIMP_(int) CSimAudioDecoder::GetOutputSettings(DecoderOutputSettings* settings) {
    LogCall("E1893DE6.20", {});
    if (!settings)
        return E_POINTER;
    // The structure is copied as a whole under the lock, so a caller never sees half of an update.
    CAutoLock lock(&m_controlLock);
    *settings = m_outputSettings;
    return S_OK;
}

STDMETHODIMP_(int) CSimAudioDecoder::SetOutputSettings(const DecoderOutputSettings* settings) {
    // Checked before logging, because the log line reads two of the fields. A null call therefore
    // leaves no entry, unlike in the other methods.
    if (!settings)
        return E_POINTER;
    LogCall("E1893DE6.21", {settings->useEvr, settings->options});
    CAutoLock lock(&m_controlLock);
    m_outputSettings = *settings;
    return S_OK;
}

// These complete the numbers left out of the first group. Of them, 5 and 14 are also the numbers
// that the log tags of SetSpdifMode and SetChannel end in.
STDMETHODIMP_(int) CSimAudioDecoder::Unused5() { return kNotServed; }
STDMETHODIMP_(int) CSimAudioDecoder::Unused14() { return kNotServed; }
STDMETHODIMP_(int) CSimAudioDecoder::Unused15() { return kNotServed; }
STDMETHODIMP_(int) CSimAudioDecoder::Unused16() { return kNotServed; }
STDMETHODIMP_(int) CSimAudioDecoder::Unused17() { return kNotServed; }
STDMETHODIMP_(int) CSimAudioDecoder::Unused18() { return kNotServed; }
STDMETHODIMP_(int) CSimAudioDecoder::Unused19() { return kNotServed; }
