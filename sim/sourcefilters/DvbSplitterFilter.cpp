/*
 * Turns a byte stream pulled from an upstream IAsyncReader into MPEG-2 video and MPEG audio on
 * DirectShow output pins. Connecting the input reads from position 0 until the streams are known
 * and creates the output pins from what was found; the first Pause starts a reading thread that
 * goes through the stream again from the beginning. That thread feeds the splitter under
 * m_splitterLock, takes the finished units out of the pending lists and, with the lock released,
 * copies them into each pin's queue, from which a delivery thread fills media samples. Stopping
 * goes the other way round: the queues end first, then the reading thread, then the base class
 * takes the pins inactive.
 */
#include "sim/sourcefilters/DvbSplitterFilter.h"

#include <dvdmedia.h>
#include <mmreg.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <string>
#include <utility>

#include "sim/sourcefilters/ServiceRecords.h"

namespace {

// Answer of the control methods for a null argument or a value that is not available yet; 0 means
// success.
constexpr int kNotServed = -1;
// Buffer sizes and counts are lower limits for the allocator, see DecideBufferSize. A unit larger
// than one buffer is spread over several samples.
constexpr long kVideoBufferBytes = 512 * 1024;
constexpr long kVideoBuffers = 4;
constexpr std::size_t kVideoQueueLength = 16;
constexpr long kAudioBufferBytes = 64 * 1024;
constexpr long kAudioBuffers = 8;
// About a second and a half of MPEG audio frames.
constexpr std::size_t kAudioQueueLength = 64;
// A read that failed (time-out, flush) is tried again after this.
constexpr DWORD kRetryWaitMs = 10;

// The picture aspect ratio of an MPEG-2 aspect_ratio_information code.
void PictureAspect(uint8_t code, DWORD& x, DWORD& y) {
    // Code 4 is 2.21:1, written as 221:100 to stay in whole numbers. Codes without a case of their
    // own, such as 1 for square samples, come out as 4:3.
    switch (code) {
    case 3:
        x = 16, y = 9;
        break;
    case 4:
        x = 221, y = 100;
        break;
    default:
        x = 4, y = 3;
        break;
    }
}

// Describes the video by its sequence headers, so that a decoder can be set up before the first
// sample arrives. If the format block cannot be allocated, the type is returned without one.
CMediaType VideoType(const sim::VideoSequence& sequence) {
    CMediaType type;
    type.SetType(&MEDIATYPE_Video);
    type.SetSubtype(&MEDIASUBTYPE_MPEG2_VIDEO);
    type.SetFormatType(&FORMAT_MPEG2Video);
    type.SetTemporalCompression(TRUE);
    // dwSequenceHeader is the variable tail of the structure, so the size is its offset plus the
    // real header length: 150 header bytes need the offset plus 150.
    const ULONG size = static_cast<ULONG>(FIELD_OFFSET(MPEG2VIDEOINFO, dwSequenceHeader) + sequence.headers.size());
    auto* info = reinterpret_cast<MPEG2VIDEOINFO*>(type.AllocFormatBuffer(size));
    if (!info)
        return type;
    // Fields not set below, such as dwProfile, dwLevel and the interlace flags, go out as zero.
    std::memset(info, 0, size);
    VIDEOINFOHEADER2& header = info->hdr;
    header.rcSource = {0, 0, sequence.width, sequence.height};
    header.rcTarget = header.rcSource;
    header.dwBitRate = sequence.bitRate;
    header.AvgTimePerFrame = sequence.FrameDuration();
    PictureAspect(sequence.aspectCode, header.dwPictAspectRatioX, header.dwPictAspectRatioY);
    header.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    header.bmiHeader.biWidth = sequence.width;
    header.bmiHeader.biHeight = sequence.height;
    info->cbSequenceHeader = static_cast<DWORD>(sequence.headers.size());
    std::memcpy(info->dwSequenceHeader, sequence.headers.data(), sequence.headers.size());
    return type;
}

CMediaType AudioType(const sim::MpegAudioFrame& frame) {
    CMediaType type;
    type.SetType(&MEDIATYPE_Audio);
    type.SetSubtype(&MEDIASUBTYPE_MPEG1AudioPayload);
    type.SetFormatType(&FORMAT_WaveFormatEx);
    auto* format = reinterpret_cast<MPEG1WAVEFORMAT*>(type.AllocFormatBuffer(sizeof(MPEG1WAVEFORMAT)));
    if (!format)
        return type;
    std::memset(format, 0, sizeof(*format));
    format->wfx.wFormatTag = WAVE_FORMAT_MPEG;
    format->wfx.nChannels = frame.channels;
    format->wfx.nSamplesPerSec = frame.sampleRate;
    // Bits to bytes: 192000 bit/s gives 24000 bytes per second.
    format->wfx.nAvgBytesPerSec = frame.bitRate / 8;
    format->wfx.nBlockAlign = 1;
    // cbSize counts only the bytes that follow the WAVEFORMATEX part, here 40 - 18 = 22.
    format->wfx.cbSize = sizeof(MPEG1WAVEFORMAT) - sizeof(WAVEFORMATEX);
    // Any layer value other than 1 or 2 is labelled layer 3.
    format->fwHeadLayer = frame.layer == 1 ? ACM_MPEG_LAYER1 : frame.layer == 2 ? ACM_MPEG_LAYER2 : ACM_MPEG_LAYER3;
    format->dwHeadBitrate = frame.bitRate;
    // Only mono is told apart; joint stereo and dual channel are announced as plain stereo.
    format->fwHeadMode = frame.channels == 1 ? ACM_MPEG_SINGLECHANNEL : ACM_MPEG_STEREO;
    format->wHeadEmphasis = 1;
    format->fwHeadFlags = ACM_MPEG_ID_MPEG1;
    return type;
}

}  // namespace

// ---------------------------------------------------------------- input pin

CSplitterInputPin::CSplitterInputPin(CDvbSplitterFilter* filter, CCritSec* lock, HRESULT* phr)
    : CBasePin(TEXT("Splitter input"), filter, lock, phr, L"Input", PINDIR_INPUT), m_splitter(filter) {}

// Gives back the reference CheckConnect took if no BreakConnect has done so.
CSplitterInputPin::~CSplitterInputPin() {
    if (m_reader)
        m_reader->Release();
}

// Compares the major type alone; whether the content is usable is found out later, in
// CompleteConnect.
HRESULT CSplitterInputPin::CheckMediaType(const CMediaType* type) {
    return *type->Type() == MEDIATYPE_Stream ? S_OK : S_FALSE;
}

// Fetches the upstream reader while the connection is still being negotiated, so a peer without
// IAsyncReader is turned down early. The pin owns the reference from QueryInterface until
// BreakConnect or the destructor.
HRESULT CSplitterInputPin::CheckConnect(IPin* pin) {
    HRESULT hr = CBasePin::CheckConnect(pin);
    if (FAILED(hr))
        return hr;
    // A reader left from an earlier attempt goes first; overwriting the pointer would leak its
    // reference.
    if (m_reader) {
        m_reader->Release();
        m_reader = nullptr;
    }
    hr = pin->QueryInterface(IID_IAsyncReader, reinterpret_cast<void**>(&m_reader));
    if (FAILED(hr)) {
        // BreakConnect and the destructor release whatever is not null here.
        m_reader = nullptr;
        return VFW_E_NO_TRANSPORT;
    }
    return S_OK;
}

// Probes the stream before the connection counts as made, so the output pins exist when the caller
// gets control back. The call can therefore block for about kProbeTimeMs, and a stream with
// neither video nor audio makes the connection fail.
HRESULT CSplitterInputPin::CompleteConnect(IPin* receivePin) {
    HRESULT hr = CBasePin::CompleteConnect(receivePin);
    if (FAILED(hr))
        return hr;
    return m_splitter->OnInputConnected(m_reader);
}

// The filter must be told first: it ends the reading thread, and for that StopReading needs
// Reader() to be non-null still. Releasing the reader earlier would leave a blocked read with
// nothing to wake it.
HRESULT CSplitterInputPin::BreakConnect() {
    m_splitter->OnInputDisconnected();
    if (m_reader) {
        m_reader->Release();
        m_reader = nullptr;
    }
    return CBasePin::BreakConnect();
}

// Takes the same route as an end of stream that ReadLoop sees itself.
STDMETHODIMP CSplitterInputPin::EndOfStream() {
    m_splitter->OnEndOfStream();
    return S_OK;
}

STDMETHODIMP CSplitterInputPin::BeginFlush() {
    m_splitter->LogCall("BeginFlush");
    m_splitter->OnBeginFlush();
    return S_OK;
}

STDMETHODIMP CSplitterInputPin::EndFlush() {
    m_splitter->LogCall("EndFlush");
    m_splitter->OnEndFlush();
    return S_OK;
}

// ---------------------------------------------------------------- output pins

CSplitterOutputPin::CSplitterOutputPin(CDvbSplitterFilter* filter, CCritSec* lock, HRESULT* phr, LPCWSTR name,
                                       sim::StreamKind kind, const CMediaType& type, long bufferSize,
                                       long bufferCount, std::size_t queueLength)
    : CBaseOutputPin(TEXT("Splitter output"), filter, lock, phr, name),
      m_splitter(filter),
      m_kind(kind),
      m_type(type),
      m_bufferSize(bufferSize),
      m_bufferCount(bufferCount),
      m_queue(queueLength) {}

// The format block is not compared, so a type that differs only in picture size or bit rate is
// accepted.
HRESULT CSplitterOutputPin::CheckMediaType(const CMediaType* type) {
    return *type->Type() == *m_type.Type() && *type->Subtype() == *m_type.Subtype() &&
                   *type->FormatType() == *m_type.FormatType()
               ? S_OK
               : S_FALSE;
}

HRESULT CSplitterOutputPin::GetMediaType(int position, CMediaType* type) {
    if (position < 0)
        return E_INVALIDARG;
    if (position > 0)
        return VFW_S_NO_MORE_ITEMS;
    return type->Set(m_type);
}

// Takes the larger of the downstream wish and this pin's own minimum, value by value. A request
// for 2 buffers of 1 MiB on the video pin becomes 4 buffers of 1 MiB.
HRESULT CSplitterOutputPin::DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* request) {
    ALLOCATOR_PROPERTIES wanted = *request;
    wanted.cBuffers = std::max(wanted.cBuffers, m_bufferCount);
    wanted.cbBuffer = std::max(wanted.cbBuffer, m_bufferSize);
    // A peer without a wish leaves 0 here, which is no valid alignment.
    wanted.cbAlign = std::max(wanted.cbAlign, 1L);
    ALLOCATOR_PROPERTIES actual = {};
    HRESULT hr = allocator->SetProperties(&wanted, &actual);
    if (FAILED(hr))
        return hr;
    // A smaller buffer than asked for will do, since DeliverUnit splits by the real sample size. A
    // size of zero would not: its loop would copy nothing and never end.
    return actual.cbBuffer > 0 ? S_OK : E_FAIL;
}

// The base class commits the allocator first, so the delivery thread finds buffers as soon as it
// starts. The discontinuity flag is set before the start because that thread then works with it.
HRESULT CSplitterOutputPin::Active() {
    HRESULT hr = CBaseOutputPin::Active();
    if (FAILED(hr))
        return hr;
    m_discontinuity = true;
    // This runs on the delivery thread. The end of the stream travels through the same queue as
    // the data, so that it does not overtake units still waiting.
    m_queue.Start([this](const sim::DeliveryQueue::Item& item) {
        if (item.endOfStream)
            DeliverEndOfStream();
        else
            DeliverUnit(item.data.data(), item.data.size(), item.afterGap);
    });
    return S_OK;
}

// Ends the delivery thread before the base class decommits the allocator it draws from.
HRESULT CSplitterOutputPin::Inactive() {
    m_queue.Stop();
    return CBaseOutputPin::Inactive();
}

// Copies the bytes, because the caller's unit is gone by the time the delivery thread gets to it.
// The connection check matters for more than economy: the base class activates connected pins
// only, so an unconnected pin has no thread to empty its queue, and a full queue would block the
// reading thread.
void CSplitterOutputPin::Queue(const uint8_t* data, std::size_t size, bool afterGap) {
    if (!IsConnected())
        return;
    sim::DeliveryQueue::Item item;
    item.data.assign(data, data + size);
    item.afterGap = afterGap;
    m_queue.Push(std::move(item));
}

void CSplitterOutputPin::QueueEndOfStream() {
    if (!IsConnected())
        return;
    sim::DeliveryQueue::Item item;
    item.endOfStream = true;
    m_queue.Push(std::move(item));
}

// The queue is emptied before the flush goes downstream, so that a delivery thread freed by the
// flush does not carry on with old units.
void CSplitterOutputPin::PassBeginFlush() {
    if (!IsConnected())
        return;
    m_queue.Clear();
    DeliverBeginFlush();
}

// Data after a flush does not continue what came before, hence the discontinuity mark.
void CSplitterOutputPin::PassEndFlush() {
    if (!IsConnected())
        return;
    DeliverEndFlush();
    m_discontinuity = true;
}

// Cuts a unit into samples of the allocator's buffer size. With buffers of 524288 bytes a unit of
// 1200000 bytes becomes three samples of 524288, 524288 and 151424 bytes. The first one alone is a
// sync point and reports the gap before the unit. The result is not used by the queue callback, so
// after a failure the next unit is tried as usual.
HRESULT CSplitterOutputPin::DeliverUnit(const uint8_t* data, std::size_t size, bool afterGap) {
    if (!Allocator())
        return S_OK;
    bool first = true;
    // The video switch is looked at before each sample, so switching off ends a long unit at the
    // next sample boundary.
    while (size > 0) {
        // A unit cut short leaves a gap the next one reports.
        if (!m_splitter->Passes(m_kind)) {
            m_discontinuity = true;
            return S_OK;
        }
        IMediaSample* sample = nullptr;
        // Waits until a buffer is free and fails once the allocator is decommitted. No times are
        // passed, and none are set on the sample below.
        HRESULT hr = GetDeliveryBuffer(&sample, nullptr, nullptr, 0);
        if (FAILED(hr))
            return hr;
        BYTE* buffer = nullptr;
        sample->GetPointer(&buffer);
        const std::size_t chunk = std::min(size, static_cast<std::size_t>(sample->GetSize()));
        std::memcpy(buffer, data, chunk);
        sample->SetActualDataLength(static_cast<long>(chunk));
        sample->SetSyncPoint(first);
        sample->SetDiscontinuity(m_discontinuity || (first && afterGap));
        m_discontinuity = false;
        hr = Deliver(sample);
        // Drops this method's own reference; a downstream filter that keeps the sample holds
        // another.
        sample->Release();
        // S_FALSE counts too: it is how a downstream filter says that it wants no more data. The
        // rest of the unit is dropped.
        if (hr != S_OK)
            return hr;
        data += chunk;
        size -= chunk;
        first = false;
    }
    return S_OK;
}

// ---------------------------------------------------------------- interfaces

STDMETHODIMP CSplitterControls::QueryInterface(REFIID riid, void** ppv) {
    // The controls object is a member of the filter and has no lifetime of its own. Identity and
    // reference count are those of the filter's owner, so holding any of these interfaces keeps
    // the filter alive.
    return m_splitter->GetOwner()->QueryInterface(riid, ppv);
}
STDMETHODIMP_(ULONG) CSplitterControls::AddRef() { return m_splitter->GetOwner()->AddRef(); }
STDMETHODIMP_(ULONG) CSplitterControls::Release() { return m_splitter->GetOwner()->Release(); }

STDMETHODIMP_(int) CSplitterControls::EnableVideoOutput(int on) {
    m_splitter->SetVideoOutput(on != 0);
    return 0;
}

STDMETHODIMP_(int) CSplitterControls::SetOption(int) { return 0; }

STDMETHODIMP_(int) CSplitterControls::Unused2() { return kNotServed; }

// Only MPEG audio is split out.
STDMETHODIMP_(int) CSplitterControls::GetAudioType(int* type) {
    if (!type || !m_splitter->HasAudio())
        return kNotServed;
    *type = 0;
    return 0;
}

// Hands out the raw code from the sequence header, not a ratio: 3 stands for 16:9, as in
// PictureAspect.
STDMETHODIMP_(int) CSplitterControls::GetAspectRatio(int* ratio) {
    sim::VideoSequence format;
    if (!ratio || !m_splitter->VideoFormat(format))
        return kNotServed;
    *ratio = format.aspectCode;
    return 0;
}

STDMETHODIMP_(int) CSplitterControls::GetProgressiveFlag(int* progressive) {
    sim::VideoSequence format;
    if (!progressive || !m_splitter->VideoFormat(format))
        return kNotServed;
    *progressive = format.progressive ? 1 : 0;
    return 0;
}

STDMETHODIMP_(int) CSplitterControls::SetStartValue(int) { return 0; }

STDMETHODIMP_(int) CSplitterControls::SetSubtitleCallback(SplitterSubtitleCallback callback) {
    m_splitter->SetSubtitleCallback(callback);
    return 0;
}

STDMETHODIMP_(int) CSplitterControls::GetPreviewPicture(BYTE*, int) { return kNotServed; }

STDMETHODIMP_(int) CSplitterControls::SetPreviewTarget(void*) { return 0; }

// The PID in the low 16 bits, the composition page in the high ones.
STDMETHODIMP_(int) CSplitterControls::SelectDvbSubtitle(int pidAndPage, int) {
    // For 0x00010123 the PID is 0x0123 and the page 1. The unsigned type keeps the shift from
    // dragging a sign bit into the page. PID 0 is refused, and the second argument plays no part.
    const auto value = static_cast<uint32_t>(pidAndPage);
    const auto pid = static_cast<uint16_t>(value & 0xFFFF);
    return pid != 0 && m_splitter->SelectSubtitle(pid, static_cast<uint16_t>(value >> 16)) ? 0 : kNotServed;
}

// Serves kind 2 alone. No size is passed, so the caller's block must hold at least
// sim::kDvbSubtitleInfoSize bytes.
STDMETHODIMP_(int) CSplitterControls::GetSubtitleInfo(int kind, void* block) {
    if (kind != 2 || !block)
        return kNotServed;
    const std::vector<uint8_t> info = m_splitter->DvbSubtitleInfo();
    std::memcpy(block, info.data(), info.size());
    return 0;
}

STDMETHODIMP_(int) CSplitterControls::SetOutputSwitch(int on) {
    m_splitter->LogCall("SetOutputSwitch(" + std::to_string(on) + ")");
    m_splitter->SetOutputSwitch(on != 0);
    return 0;
}

// The factor is logged and has no effect on delivery.
STDMETHODIMP_(int) CSplitterControls::SetTrickSpeed(int factor) {
    m_splitter->LogCall("SetTrickSpeed(" + std::to_string(factor) + ")");
    return 0;
}

// No caption data is carried.
STDMETHODIMP_(int) CSplitterControls::GetRenderFlag(int* flag) {
    m_splitter->LogCall("GetRenderFlag");
    if (!flag)
        return kNotServed;
    *flag = 0;
    return 0;
}

// Returns the length without the terminating zero. With "Pause Run" in the log and a size of 6,
// the buffer gets "Pause" and the result is 5. The log is emptied in any case, so what did not fit
// cannot be fetched later.
STDMETHODIMP_(int) CSplitterControls::TakeCallLog(char* buffer, int size) {
    if (!buffer || size <= 0)
        return -1;
    const std::string log = m_splitter->TakeCallLog();
    const std::size_t length = std::min(log.size(), static_cast<std::size_t>(size - 1));
    std::memcpy(buffer, log.data(), length);
    buffer[length] = '\0';
    return static_cast<int>(length);
}

// ---------------------------------------------------------------- filter

CUnknown* CDvbSplitterFilter::CreateInstance(LPUNKNOWN outer, HRESULT* phr) {
    // No C++ exception may cross into a COM caller, so a failed allocation is turned into an
    // HRESULT.
    try {
        return new CDvbSplitterFilter(outer, phr);
    } catch (const std::bad_alloc&) {
        *phr = E_OUTOFMEMORY;
        return nullptr;
    }
}

CDvbSplitterFilter::CDvbSplitterFilter(LPUNKNOWN outer, HRESULT* phr)
    : CBaseFilter(TEXT("DVB Splitter"), outer, &m_lock, CLSID_DvbSplitter, phr),
      m_input(this, &m_lock, phr),
      m_controls(this) {
    // Both handlers run inside Feed, with m_splitterLock held. They therefore just store a copy
    // for FeedAndDeliver; delivering here could block every method that needs the lock.
    m_splitter.SetUnitHandler([this](sim::StreamKind kind, const sim::ElementaryUnit& unit) {
        m_pending.push_back({kind, std::vector<uint8_t>(unit.data, unit.data + unit.size), unit.afterGap});
    });
    m_splitter.SetDisplaySetHandler([this](uint16_t pid) { m_pendingDisplaySets.push_back(pid); });
}

// The threads use the members, so they must end before those are destroyed; destroying a joinable
// std::thread would also terminate the process.
CDvbSplitterFilter::~CDvbSplitterFilter() { StopStreaming(); }

STDMETHODIMP CDvbSplitterFilter::NonDelegatingQueryInterface(REFIID riid, void** ppv) {
    // The controls class inherits several COM interfaces, each with its own IUnknown. The cast
    // picks the one whose method table belongs to the requested IID.
    if (riid == IID_ITsVideoOutput)
        return GetInterface(static_cast<ITsVideoOutput*>(&m_controls), ppv);
    if (riid == IID_ITsSplitterControl)
        return GetInterface(static_cast<ITsSplitterControl*>(&m_controls), ppv);
    if (riid == IID_ITsSplitterPreview)
        return GetInterface(static_cast<ITsSplitterPreview*>(&m_controls), ppv);
    if (riid == IID_ITsTrickControl)
        return GetInterface(static_cast<ITsTrickControl*>(&m_controls), ppv);
    if (riid == IID_ISimSplitterCallLog)
        return GetInterface(static_cast<ISimSplitterCallLog*>(&m_controls), ppv);
    return CBaseFilter::NonDelegatingQueryInterface(riid, ppv);
}

int CDvbSplitterFilter::GetPinCount() { return 1 + (m_video ? 1 : 0) + (m_audio ? 1 : 0); }

// Numbers the pins that exist: input, video, audio. The counter moves for non-null pins only, so
// without video the audio pin is number 1. A negative or too large number gives null.
CBasePin* CDvbSplitterFilter::GetPin(int n) {
    CBasePin* pins[] = {&m_input, m_video.get(), m_audio.get()};
    for (CBasePin* pin : pins) {
        if (pin && n-- == 0)
            return pin;
    }
    return nullptr;
}

STDMETHODIMP CDvbSplitterFilter::Pause() {
    LogCall("Pause");
    CAutoLock lock(&m_lock);
    // Must be read before the base class changes the state. Pausing a running filter is not a
    // start and leaves the reading thread alone.
    const bool starting = m_State == State_Stopped;
    HRESULT hr = CBaseFilter::Pause();
    // Reading starts after the base class has activated the output pins, so their delivery threads
    // are there to empty the queues.
    if (SUCCEEDED(hr) && starting && m_input.IsConnected())
        StartReading();
    return hr;
}

STDMETHODIMP CDvbSplitterFilter::Run(REFERENCE_TIME start) {
    LogCall("Run");
    return CBaseFilter::Run(start);
}

STDMETHODIMP CDvbSplitterFilter::Stop() {
    LogCall("Stop");
    StopStreaming();
    return CBaseFilter::Stop();
}

// The reading thread may wait for room in a queue: the queues go first.
void CDvbSplitterFilter::StopStreaming() {
    // Set before the queues stop, so that a reading thread released from a full queue leaves its
    // loop rather than starting another read.
    m_stopReading = true;
    for (CSplitterOutputPin* pin : {m_video.get(), m_audio.get()}) {
        if (pin)
            pin->StopDelivery();
    }
    StopReading();
}

// Reads from position 0 on the connecting thread until the splitter knows the streams or a limit
// is reached: 3 seconds, or 8 MiB, which is 2232 reads of 3760 bytes. The pins are then made from
// whatever was found, even if only one stream turned up. With none, the connection is refused.
HRESULT CDvbSplitterFilter::OnInputConnected(IAsyncReader* reader) {
    if (!reader)
        return VFW_E_NO_TRANSPORT;
    {
        std::lock_guard<std::mutex> lock(m_splitterLock);
        m_splitter.Restart();
    }
    std::vector<uint8_t> buffer(kReadBytes);
    const DWORD start = GetTickCount();
    LONGLONG position = 0;
    for (;;) {
        {
            std::lock_guard<std::mutex> lock(m_splitterLock);
            // Units found while probing have no taker yet. Nothing is lost, as ReadLoop starts at
            // position 0 again.
            m_pending.clear();
            m_pendingDisplaySets.clear();
            if (m_splitter.StreamsKnown())
                break;
        }
        // The unsigned difference stays right when the tick counter wraps: from 0xFFFFFFF0 to 0x10
        // is 32 ms.
        if (GetTickCount() - start >= kProbeTimeMs || static_cast<std::size_t>(position) >= kProbeBytes)
            break;
        std::fill(buffer.begin(), buffer.end(), 0);
        const HRESULT hr = reader->SyncRead(position, kReadBytes, buffer.data());
        if (hr != S_OK) {
            // These two results end the probe at once. Other failures are retried at the same
            // position until the time is up.
            if (hr == S_FALSE || hr == VFW_E_WRONG_STATE)
                break;
            Sleep(kRetryWaitMs);
            continue;
        }
        position += kReadBytes;
        std::lock_guard<std::mutex> lock(m_splitterLock);
        m_splitter.Feed(buffer.data(), buffer.size());
    }
    MakeOutputPins();
    return m_video || m_audio ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
}

// Copies the formats under the lock and builds the pins after releasing it. Pins of an earlier
// connection go first.
void CDvbSplitterFilter::MakeOutputPins() {
    RemoveOutputPins();
    std::optional<sim::VideoSequence> video;
    std::optional<sim::MpegAudioFrame> audio;
    {
        std::lock_guard<std::mutex> lock(m_splitterLock);
        if (m_splitter.HasVideo())
            video = m_splitter.VideoFormat();
        if (m_splitter.HasAudio())
            audio = m_splitter.AudioFormat();
    }
    HRESULT hr = S_OK;
    if (video) {
        m_video = std::make_unique<CSplitterOutputPin>(this, &m_lock, &hr, L"Video", sim::StreamKind::Video,
                                                       VideoType(*video),
                                                       kVideoBufferBytes, kVideoBuffers, kVideoQueueLength);
    }
    if (audio) {
        m_audio = std::make_unique<CSplitterOutputPin>(this, &m_lock, &hr, L"Audio", sim::StreamKind::Audio,
                                                       AudioType(*audio),
                                                       kAudioBufferBytes, kAudioBuffers, kAudioQueueLength);
    }
    // Tells pin enumerators already handed out that their list is out of date.
    IncrementPinVersion();
}

// Goes through pointers to the members so that reset() clears the members themselves. The threads
// must have stopped before, since they use these pins.
void CDvbSplitterFilter::RemoveOutputPins() {
    for (std::unique_ptr<CSplitterOutputPin>* pin : {&m_video, &m_audio}) {
        if (!*pin)
            continue;
        // Disconnect affects only the side it is called on, so both ends are called. The peer
        // comes first, while this pin still knows it; a peer left connected would point to a
        // destroyed pin.
        if (IPin* peer = (*pin)->GetConnected()) {
            peer->Disconnect();
            (*pin)->Disconnect();
        }
        pin->reset();
    }
    IncrementPinVersion();
}

void CDvbSplitterFilter::OnInputDisconnected() {
    StopStreaming();
    RemoveOutputPins();
}

void CDvbSplitterFilter::OnEndOfStream() {
    for (CSplitterOutputPin* pin : {m_video.get(), m_audio.get()}) {
        if (pin)
            pin->QueueEndOfStream();
    }
}

// The flag goes up first, so ReadLoop throws away what it reads from now on; its position still
// advances. After that the pins drop what was already queued.
void CDvbSplitterFilter::OnBeginFlush() {
    m_flushing = true;
    for (CSplitterOutputPin* pin : {m_video.get(), m_audio.get()}) {
        if (pin)
            pin->PassBeginFlush();
    }
}

// The splitter starts afresh so that half a unit from before the flush is not joined to new data.
// The flag comes down last: units must not be queued before the downstream filters have left their
// flush.
void CDvbSplitterFilter::OnEndFlush() {
    {
        std::lock_guard<std::mutex> lock(m_splitterLock);
        m_splitter.Restart();
        m_pending.clear();
        m_pendingDisplaySets.clear();
    }
    for (CSplitterOutputPin* pin : {m_video.get(), m_audio.get()}) {
        if (pin)
            pin->PassEndFlush();
    }
    m_flushing = false;
}

// The flag changes before the queue is emptied, so that new units are already held back. One that
// slips in between is stopped by the check in DeliverUnit.
void CDvbSplitterFilter::SetVideoOutput(bool on) {
    m_videoOutput = on;
    if (!on && m_video)
        m_video->DropWaiting();
}

// Must not be called from within the callback: FeedAndDeliver holds this non-recursive mutex
// during the call. The same goes for SetOutputSwitch.
void CDvbSplitterFilter::SetSubtitleCallback(SplitterSubtitleCallback callback) {
    std::lock_guard<std::mutex> lock(m_callbackLock);
    m_subtitleCallback = callback;
}

void CDvbSplitterFilter::SetOutputSwitch(bool on) {
    {
        std::lock_guard<std::mutex> lock(m_callbackLock);
        m_outputSwitch = on;
    }
    for (CSplitterOutputPin* pin : {m_video.get(), m_audio.get()}) {
        if (!on && pin)
            pin->DropWaiting();
    }
}

bool CDvbSplitterFilter::SelectSubtitle(uint16_t pid, uint16_t compositionPage) {
    std::lock_guard<std::mutex> lock(m_splitterLock);
    return m_splitter.SelectSubtitle(pid, compositionPage);
}

// Audio passes regardless, and m_outputSwitch has no say here.
bool CDvbSplitterFilter::Passes(sim::StreamKind kind) const {
    return kind != sim::StreamKind::Video || m_videoOutput;
}

bool CDvbSplitterFilter::HasAudio() {
    std::lock_guard<std::mutex> lock(m_splitterLock);
    return m_splitter.HasAudio();
}

// Returns a copy, so the caller can read it without the lock while the reading thread goes on.
bool CDvbSplitterFilter::VideoFormat(sim::VideoSequence& format) {
    std::lock_guard<std::mutex> lock(m_splitterLock);
    if (!m_splitter.VideoFormat())
        return false;
    format = *m_splitter.VideoFormat();
    return true;
}

std::vector<uint8_t> CDvbSplitterFilter::DvbSubtitleInfo() {
    std::lock_guard<std::mutex> lock(m_splitterLock);
    uint8_t block[sim::kDvbSubtitleInfoSize];
    sim::FillDvbSubtitleInfo(m_splitter.ProgramMap(), block);
    return std::vector<uint8_t>(block, block + sizeof(block));
}

void CDvbSplitterFilter::StartReading() {
    IAsyncReader* reader = m_input.Reader();
    // A thread that has reached the end of the stream stays joinable until StopReading, so it also
    // counts as present.
    if (!reader || m_reader.joinable())
        return;
    {
        std::lock_guard<std::mutex> lock(m_splitterLock);
        m_splitter.Restart();
        m_pending.clear();
        m_pendingDisplaySets.clear();
    }
    // This reference belongs to the thread, and ReadLoop releases it on its way out.
    reader->AddRef();
    // Must be cleared before the thread exists, or its loop could end before the first read.
    m_stopReading = false;
    m_reader = std::thread(&CDvbSplitterFilter::ReadLoop, this, reader);
}

void CDvbSplitterFilter::StopReading() {
    if (!m_reader.joinable())
        return;
    m_stopReading = true;
    // A flush ends a read that waits upstream.
    IAsyncReader* reader = m_input.Reader();
    if (reader)
        reader->BeginFlush();
    // EndFlush has to wait for the join: ending the flush earlier would let the thread block in a
    // new read. This must not run on the reading thread, which cannot join itself.
    m_reader.join();
    if (reader)
        reader->EndFlush();
}

// Pulls blocks of 3760 bytes, 20 transport packets of 188, until it is stopped or the stream ends.
// The position moves only after a successful read, so a failed block is asked for again.
void CDvbSplitterFilter::ReadLoop(IAsyncReader* reader) {
    std::vector<uint8_t> buffer(kReadBytes);
    LONGLONG position = 0;
    while (!m_stopReading) {
        // A reader that reports success without data leaves zeros, which the
        // splitter skips, rather than the bytes of the last read again.
        std::fill(buffer.begin(), buffer.end(), 0);
        const HRESULT hr = reader->SyncRead(position, kReadBytes, buffer.data());
        if (hr == S_FALSE) {
            OnEndOfStream();
            break;
        }
        if (hr != S_OK) {
            Sleep(kRetryWaitMs);
            continue;
        }
        position += kReadBytes;
        if (!m_flushing)
            FeedAndDeliver(buffer.data(), buffer.size());
    }
    reader->Release();
}

void CDvbSplitterFilter::FeedAndDeliver(const uint8_t* data, std::size_t size) {
    std::vector<PendingUnit> units;
    std::vector<uint16_t> displaySets;
    {
        std::lock_guard<std::mutex> lock(m_splitterLock);
        m_splitter.Feed(data, size);
        // Swapping empties the shared lists in one step, and the rest works on local data without
        // the lock.
        units.swap(m_pending);
        displaySets.swap(m_pendingDisplaySets);
    }
    // Subtitle callbacks come before the units of the same read are queued. The lock is taken anew
    // for each PID, so a changed switch or callback counts from the next display set on.
    for (uint16_t pid : displaySets) {
        std::lock_guard<std::mutex> lock(m_callbackLock);
        if (m_outputSwitch && m_subtitleCallback)
            m_subtitleCallback(pid);
    }
    for (const PendingUnit& unit : units) {
        CSplitterOutputPin* pin = unit.kind == sim::StreamKind::Video ? m_video.get() : m_audio.get();
        // Dropping held-back video here keeps it from filling the queue; DeliverUnit checks again
        // for units that were waiting when the switch changed.
        if (!pin || !Passes(unit.kind))
            continue;
        pin->Queue(unit.data.data(), unit.data.size(), unit.afterGap);
    }
}

// Entries are joined by single spaces, as in "Pause Run Stop". The log has a mutex of its own, so
// logging does not wait for the splitter or a callback.
void CDvbSplitterFilter::LogCall(const std::string& call) {
    std::lock_guard<std::mutex> lock(m_callLogLock);
    if (!m_callLog.empty())
        m_callLog += ' ';
    m_callLog += call;
}

std::string CDvbSplitterFilter::TakeCallLog() {
    std::lock_guard<std::mutex> lock(m_callLogLock);
    // Handing out and emptying happen under one lock, so no entry is lost or reported twice
    // between two calls.
    return std::exchange(m_callLog, std::string());
}
