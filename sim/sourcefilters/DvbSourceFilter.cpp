/*
 * Serves a live transport stream to a DirectShow graph and turns the device layer's COM calls into
 * calls on one LiveSource. CDvbSourceFilter owns that source, its single output pin and four
 * helper objects. A query on the filter hands out the helper that implements the interface, and
 * the helpers send their own IUnknown calls back to the filter. Control goes from these methods to
 * m_source, while data goes from the source's output queue through ReadInto into the caller's
 * buffers. Result codes differ: 0 is success in many methods, but Tune, SelectDvbSubtitle and
 * GetSignal answer 1.
 */
#include "sim/sourcefilters/DvbSourceFilter.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "sim/sourcefilters/ServiceRecords.h"
#include "sim/sourcefilters/SimBroadcastConfig.h"

namespace {

// What a method answers that the stand-in does not serve.
constexpr int kNotServed = -1;
// The reported size of the live stream: in practice unbounded.
constexpr LONGLONG kLiveStreamLength = 0xD600000000LL;

// GetOwner gives the outer object when the filter is aggregated, else the filter itself. A query
// on a helper therefore reaches the same interfaces as one on the filter, as COM identity demands.
HRESULT Forward(CUnknown* owner, REFIID riid, void** ppv) { return owner->GetOwner()->QueryInterface(riid, ppv); }

}  // namespace

// ---------------------------------------------------------------- Stream 1

CLiveStreamPin::CLiveStreamPin(CDvbSourceFilter* filter, CCritSec* lock, sim::LiveByteQueue* stream, HRESULT* phr)
    : CBasePin(TEXT("Stream 1"), filter, lock, phr, L"Stream 1", PINDIR_OUTPUT), m_stream(stream) {}

// CBasePin does not know IAsyncReader, so it is answered here; a downstream parser that pulls its
// data finds the reader by this query.
STDMETHODIMP CLiveStreamPin::NonDelegatingQueryInterface(REFIID riid, void** ppv) {
    if (riid == IID_IAsyncReader)
        return GetInterface(static_cast<IAsyncReader*>(this), ppv);
    return CBasePin::NonDelegatingQueryInterface(riid, ppv);
}

// Both the major type and the subtype must match. S_FALSE is how the base classes expect a refusal
// that is not an error.
HRESULT CLiveStreamPin::CheckMediaType(const CMediaType* type) {
    return *type->Type() == MEDIATYPE_Stream && *type->Subtype() == MEDIASUBTYPE_MPEG2_TRANSPORT ? S_OK : S_FALSE;
}

// Position 0 is the one type on offer. A negative position is an error, and a larger one ends the
// enumeration with a success code.
HRESULT CLiveStreamPin::GetMediaType(int position, CMediaType* type) {
    if (position < 0)
        return E_INVALIDARG;
    if (position > 0)
        return VFW_S_NO_MORE_ITEMS;
    type->InitMediaType();
    type->SetType(&MEDIATYPE_Stream);
    type->SetSubtype(&MEDIASUBTYPE_MPEG2_TRANSPORT);
    return S_OK;
}

// Tries the caller's allocator first and makes a new one only when there is none or it rejects the
// properties. Either way the caller receives one reference that it must release.
STDMETHODIMP CLiveStreamPin::RequestAllocator(IMemAllocator* preferred, ALLOCATOR_PROPERTIES* props,
                                              IMemAllocator** actual) {
    if (!props || !actual)
        return E_POINTER;
    *actual = nullptr;
    // The caller's structure stays as it was: the request is a copy, and what the allocator really
    // granted goes to a local that is not passed back.
    ALLOCATOR_PROPERTIES request = *props;
    // Callers may leave the alignment at 0; 1 is the smallest valid value and asks for nothing
    // special.
    request.cbAlign = std::max(request.cbAlign, 1L);
    ALLOCATOR_PROPERTIES got = {};
    if (preferred && SUCCEEDED(preferred->SetProperties(&request, &got))) {
        preferred->AddRef();
        *actual = preferred;
        return S_OK;
    }
    HRESULT hr = S_OK;
    auto* allocator = new (std::nothrow) CMemAllocator(TEXT("Stream 1 allocator"), nullptr, &hr);
    if (!allocator)
        return E_OUTOFMEMORY;
    // A new base-class object starts with a count of 0. This reference is the one given to the
    // caller, and on failure the Release below brings the count back to 0 and deletes the
    // allocator.
    allocator->AddRef();
    if (SUCCEEDED(hr))
        hr = allocator->SetProperties(&request, &got);
    if (FAILED(hr)) {
        allocator->Release();
        return hr;
    }
    *actual = allocator;
    return S_OK;
}

// Each way of reading ends here. A length of 0 is accepted even with a null buffer; a negative
// length must be refused before the cast to size_t would make it huge.
HRESULT CLiveStreamPin::ReadInto(BYTE* buffer, LONG length) {
    if (length < 0 || (length > 0 && !buffer))
        return E_INVALIDARG;
    switch (m_stream->Read(buffer, static_cast<std::size_t>(length), kReadTimeout)) {
    case sim::LiveByteQueue::ReadResult::Complete:
        return S_OK;
    case sim::LiveByteQueue::ReadResult::TimedOut:
        return VFW_E_TIMEOUT;
    // Any other result means that the stream ended the read for a reason other than time, which
    // the caller sees as a wrong state.
    default:
        return VFW_E_WRONG_STATE;
    }
}

// A sample's length is its time span (bytes times UNITS), else its size.
HRESULT CLiveStreamPin::ReadSample(IMediaSample* sample) {
    if (!sample)
        return E_POINTER;
    BYTE* buffer = nullptr;
    HRESULT hr = sample->GetPointer(&buffer);
    if (FAILED(hr))
        return hr;
    REFERENCE_TIME start = 0;
    REFERENCE_TIME stop = 0;
    // The whole buffer is the default length and also the upper limit for a length taken from the
    // times.
    LONG length = sample->GetSize();
    // With UNITS at 10,000,000 per second, a start of 0 and a stop of 188,000,000,000 ask for
    // 18,800 bytes. A buffer of 16,384 bytes cuts that to 16,384. Without usable times the default
    // stays.
    if (SUCCEEDED(sample->GetTime(&start, &stop)) && stop > start)
        length = static_cast<LONG>(std::min<REFERENCE_TIME>((stop - start) / UNITS, length));
    hr = ReadInto(buffer, length);
    // A read that did not complete reports no data, so bytes that may already be in the buffer are
    // not taken for stream content.
    sample->SetActualDataLength(hr == S_OK ? length : 0);
    return hr;
}

// Does the read before it returns and queues the outcome for WaitForNext. S_OK means only that the
// request was taken; a timeout or a failed read shows up later as the result of WaitForNext.
STDMETHODIMP CLiveStreamPin::Request(IMediaSample* sample, DWORD_PTR user) {
    if (!sample)
        return E_POINTER;
    {
        // The lock covers only the test of the flag. If it were held during the read, BeginFlush
        // and WaitForNext would be stuck until the read ended.
        std::lock_guard<std::mutex> lock(m_doneLock);
        if (m_flushing)
            return VFW_E_WRONG_STATE;
    }
    // Reads complete in the order asked; the caller's thread does the wait.
    const HRESULT result = ReadSample(sample);
    {
        std::lock_guard<std::mutex> lock(m_doneLock);
        // The sample is stored without a reference, so the caller has to keep it alive until
        // WaitForNext has returned it.
        m_done.push_back({sample, user, result});
    }
    m_doneChanged.notify_all();
    return S_OK;
}

// Hands back finished requests, oldest first. Requests that finished before or during a flush are
// still returned one by one; only when none is left does a flush give VFW_E_WRONG_STATE.
STDMETHODIMP CLiveStreamPin::WaitForNext(DWORD timeoutMs, IMediaSample** sample, DWORD_PTR* user) {
    if (!sample || !user)
        return E_POINTER;
    *sample = nullptr;
    *user = 0;
    std::unique_lock<std::mutex> lock(m_doneLock);
    const auto ready = [this] { return !m_done.empty() || m_flushing; };
    // INFINITE needs its own branch, because as a count of milliseconds it would be a finite wait
    // of about 49.7 days.
    if (timeoutMs == INFINITE)
        m_doneChanged.wait(lock, ready);
    else if (!m_doneChanged.wait_for(lock, std::chrono::milliseconds(timeoutMs), ready))
        return VFW_E_TIMEOUT;
    // The wait ended with nothing queued, so it was the flush that ended it.
    if (m_done.empty())
        return VFW_E_WRONG_STATE;
    const Done done = m_done.front();
    m_done.pop_front();
    *sample = done.sample;
    *user = done.user;
    // The result of the read itself, which may be a failure although a sample was returned.
    return done.result;
}

STDMETHODIMP CLiveStreamPin::SyncReadAligned(IMediaSample* sample) { return ReadSample(sample); }

// The position is dropped: the stream only moves forward, so the bytes are the next ones whatever
// offset is asked for.
STDMETHODIMP CLiveStreamPin::SyncRead(LONGLONG, LONG length, BYTE* buffer) { return ReadInto(buffer, length); }

// Total and available are the same, so a reader that compares them treats the whole length as
// present and leaves the waiting to the reads.
STDMETHODIMP CLiveStreamPin::Length(LONGLONG* total, LONGLONG* available) {
    if (!total || !available)
        return E_POINTER;
    *total = kLiveStreamLength;
    *available = kLiveStreamLength;
    return S_OK;
}

// The flag goes up before the stream is flushed, so that a Request arriving in between is already
// refused. The notify wakes a WaitForNext that has nothing to return.
STDMETHODIMP CLiveStreamPin::BeginFlush() {
    {
        std::lock_guard<std::mutex> lock(m_doneLock);
        m_flushing = true;
    }
    m_stream->BeginFlush();
    m_doneChanged.notify_all();
    return S_OK;
}

// Reverse order of BeginFlush: the stream leaves its flush first, and only then does Request
// accept samples again.
STDMETHODIMP CLiveStreamPin::EndFlush() {
    m_stream->EndFlush();
    std::lock_guard<std::mutex> lock(m_doneLock);
    m_flushing = false;
    return S_OK;
}

// ---------------------------------------------------------------- tuning interfaces

STDMETHODIMP CSourceTuningInterfaces::QueryInterface(REFIID riid, void** ppv) { return Forward(m_owner, riid, ppv); }
// The helpers have no count of their own. A reference to one of their interfaces is a reference to
// the filter, which keeps the helper alive as its member.
STDMETHODIMP_(ULONG) CSourceTuningInterfaces::AddRef() { return m_owner->GetOwner()->AddRef(); }
STDMETHODIMP_(ULONG) CSourceTuningInterfaces::Release() { return m_owner->GetOwner()->Release(); }

// Accepted without effect, like the power and tone burst commands below: the caller gets success,
// and the source is not told.
STDMETHODIMP_(int) CSourceTuningInterfaces::SetSelector(int) { return 0; }

STDMETHODIMP_(int) CSourceTuningInterfaces::GetFrontEndCount(int* count) {
    if (!count)
        return kNotServed;
    *count = m_source->FrontEndCount();
    return 0;
}

// A type code of 0 means that there is no front end at this index. It is still written to the
// caller's variable, but the method then answers kNotServed.
STDMETHODIMP_(int) CSourceTuningInterfaces::GetFrontEndType(int index, int* typeCode) {
    if (!typeCode)
        return kNotServed;
    *typeCode = m_source->FrontEndType(index);
    return *typeCode != 0 ? 0 : kNotServed;
}

STDMETHODIMP_(int) CSourceTuningInterfaces::GetCurrentFrontEnd(int* index) {
    if (!index)
        return kNotServed;
    *index = m_source->CurrentFrontEnd();
    return 0;
}

// Turns the source's true into 0, the success value here; Tune and SelectDvbSubtitle use 1 for the
// same outcome.
STDMETHODIMP_(int) CSourceTuningInterfaces::SelectFrontEnd(int index) {
    return m_source->SelectFrontEnd(index) ? 0 : kNotServed;
}

STDMETHODIMP_(int) CSourceTuningInterfaces::PowerCommand1() { return 0; }
STDMETHODIMP_(int) CSourceTuningInterfaces::Unused2() { return kNotServed; }
STDMETHODIMP_(int) CSourceTuningInterfaces::PowerCommand3() { return 0; }
STDMETHODIMP_(int) CSourceTuningInterfaces::Unused4() { return kNotServed; }
STDMETHODIMP_(int) CSourceTuningInterfaces::SetLnbPower(int) { return 0; }
STDMETHODIMP_(int) CSourceTuningInterfaces::Unused1() { return kNotServed; }
STDMETHODIMP_(int) CSourceTuningInterfaces::SetToneBurstA(int) { return 0; }
STDMETHODIMP_(int) CSourceTuningInterfaces::SetToneBurstB(int) { return 0; }

STDMETHODIMP_(int) CSourceTuningInterfaces::SetModelCode(int model) {
    m_source->SetModelCode(model);
    return 0;
}

// The device layer hands over the value it read from the dump filter: the
// dump's stream number.
STDMETHODIMP_(int) CSourceTuningInterfaces::SetTunerValue(int value) {
    return m_source->LinkToDump(value) ? 0 : kNotServed;
}

// The stand-in has no conditional-access sections.
STDMETHODIMP_(int) CSourceTuningInterfaces::ReadSection(BYTE*, int* length) {
    if (length)
        *length = 0;
    return kNotServed;
}

// Shares the answer of ReadSection, so a caller that looks only at the length finds 0 here as
// well.
STDMETHODIMP_(int) CSourceTuningInterfaces::ReadLastSection(BYTE* buffer, int* length) {
    return ReadSection(buffer, length);
}

STDMETHODIMP_(int) CSourceTuningInterfaces::SetStreamInput(int, int) { return 0; }

// ---------------------------------------------------------------- service interfaces

STDMETHODIMP CSourceServiceInterfaces::QueryInterface(REFIID riid, void** ppv) { return Forward(m_owner, riid, ppv); }
STDMETHODIMP_(ULONG) CSourceServiceInterfaces::AddRef() { return m_owner->GetOwner()->AddRef(); }
STDMETHODIMP_(ULONG) CSourceServiceInterfaces::Release() { return m_owner->GetOwner()->Release(); }

// Kind 1 is teletext and kind 2 DVB subtitles; other kinds are refused before the source is asked.
STDMETHODIMP_(int) CSourceServiceInterfaces::GetSubtitleInfo(int kind, void* block) {
    if (!block || (kind != 1 && kind != 2))
        return kNotServed;
    const std::vector<uint8_t> info = kind == 1 ? m_source->TeletextSubtitleInfo() : m_source->DvbSubtitleInfo();
    // The number of bytes is set by the source, and the interface passes no size, so the caller's
    // block must have room for the complete structure of the chosen kind.
    std::memcpy(block, info.data(), info.size());
    return 0;
}

// Kind 1 has nothing to stop: teletext subtitles are not decoded.
STDMETHODIMP_(int) CSourceServiceInterfaces::StopSubtitle(int kind) {
    // PID 0 with page 0 is the request for no subtitle. The method SelectDvbSubtitle of this class
    // rejects PID 0, so this is the way to switch off.
    if (kind == 2)
        m_source->SelectDvbSubtitle(0, 0);
    return kind == 1 || kind == 2 ? 0 : kNotServed;
}

STDMETHODIMP_(int) CSourceServiceInterfaces::AbortScan() {
    m_source->AbortProgramQuery();
    return 0;
}

// The record data is a channel record's first service part; the picture
// goes to <prefix><slot>.bmp. A refused grab reads as failed.
STDMETHODIMP_(int) CSourceServiceInterfaces::BeginPreviewGrab(void* recordData, const char* pathPrefix, int slot) {
    // Slots count from 1. Bad arguments also end a grab that is already under way, so that a later
    // status query does not report on the earlier picture.
    if (!recordData || !pathPrefix || slot < 1) {
        m_source->EndPreviewGrab();
        return kNotServed;
    }
    // The pointer comes untyped through the interface; it must point to a ServicePart1, of which
    // only the video PID is read.
    const auto* service = static_cast<const ServicePart1*>(recordData);
    // The prefix is joined as it is, with no separator: "C:\Temp\p" and slot 3 give
    // "C:\Temp\p3.bmp".
    m_source->BeginPreviewGrab(std::string(pathPrefix) + std::to_string(slot) + ".bmp", service->videoPid);
    return 0;
}

STDMETHODIMP_(int) CSourceServiceInterfaces::EndPreviewGrab() {
    m_source->EndPreviewGrab();
    return 0;
}

// Either pointer may be null. The status is the number of the source's enum value, so the order of
// that enum is part of the interface; value is 0 in every case.
STDMETHODIMP_(int) CSourceServiceInterfaces::GetPreviewGrabStatus(int* status, int* value) {
    const int grabStatus = static_cast<int>(m_source->PreviewGrabStatus());
    if (status)
        *status = grabStatus;
    if (value)
        *value = 0;
    return 0;
}

STDMETHODIMP_(int) CSourceServiceInterfaces::SetOption(int, int) { return 0; }

STDMETHODIMP_(int) CSourceServiceInterfaces::SetAudioPid(int pid) {
    m_source->SetAudioPid(pid);
    return 0;
}

STDMETHODIMP_(int) CSourceServiceInterfaces::Unused1() { return kNotServed; }
STDMETHODIMP_(int) CSourceServiceInterfaces::Unused2() { return kNotServed; }
STDMETHODIMP_(int) CSourceServiceInterfaces::Unused3() { return kNotServed; }
STDMETHODIMP_(int) CSourceServiceInterfaces::Unused4() { return kNotServed; }

// The PID in the low 16 bits, the composition page in the high ones; 0 is
// the failure of this method.
STDMETHODIMP_(int) CSourceServiceInterfaces::SelectDvbSubtitle(int pidAndPage, int) {
    // Unsigned, so that the shift brings in zeros when the top bit is set. For 0x00010123 the PID
    // is 0x123 (291) and the page 1.
    const auto value = static_cast<uint32_t>(pidAndPage);
    const int pid = static_cast<int>(value & 0xFFFF);
    // PID 0 is rejected before the source is called, so a value with only a page in it leaves the
    // current subtitle alone.
    return pid != 0 && m_source->SelectDvbSubtitle(pid, static_cast<int>(value >> 16)) ? 1 : 0;
}

// ---------------------------------------------------------------- absent services

STDMETHODIMP CSourceAbsentServices::QueryInterface(REFIID riid, void** ppv) { return Forward(m_owner, riid, ppv); }
STDMETHODIMP_(ULONG) CSourceAbsentServices::AddRef() { return m_owner->GetOwner()->AddRef(); }
STDMETHODIMP_(ULONG) CSourceAbsentServices::Release() { return m_owner->GetOwner()->Release(); }

// The one method here that answers success: both states are reported as 0, where the menu and
// positioner commands below answer kNotServed.
STDMETHODIMP_(int) CSourceAbsentServices::GetStatus(int* state, int* state2) {
    if (state)
        *state = 0;
    if (state2)
        *state2 = 0;
    return 0;
}

STDMETHODIMP_(int) CSourceAbsentServices::GetApplicationInfo(BYTE*) { return kNotServed; }
STDMETHODIMP_(int) CSourceAbsentServices::EnterMenu() { return kNotServed; }
STDMETHODIMP_(int) CSourceAbsentServices::GetMenu(CIMenuData*, int*) { return kNotServed; }
STDMETHODIMP_(int) CSourceAbsentServices::SendMenuAnswer(CIMenuData*, int) { return kNotServed; }
STDMETHODIMP_(int) CSourceAbsentServices::CloseMenu() { return kNotServed; }

STDMETHODIMP_(int) CSourceAbsentServices::DriveEast(int) { return kNotServed; }
STDMETHODIMP_(int) CSourceAbsentServices::DriveWest(int) { return kNotServed; }
STDMETHODIMP_(int) CSourceAbsentServices::Halt() { return kNotServed; }
STDMETHODIMP_(int) CSourceAbsentServices::SetEastLimit() { return kNotServed; }
STDMETHODIMP_(int) CSourceAbsentServices::SetWestLimit() { return kNotServed; }
STDMETHODIMP_(int) CSourceAbsentServices::LimitsOff() { return kNotServed; }
STDMETHODIMP_(int) CSourceAbsentServices::LimitsOn() { return kNotServed; }
STDMETHODIMP_(int) CSourceAbsentServices::GotoReference() { return kNotServed; }
STDMETHODIMP_(int) CSourceAbsentServices::GotoAngle(double, double, double, double*, double*) { return kNotServed; }
STDMETHODIMP_(int) CSourceAbsentServices::StorePosition(int) { return kNotServed; }
STDMETHODIMP_(int) CSourceAbsentServices::GotoPosition(int) { return kNotServed; }

// ---------------------------------------------------------------- teletext

STDMETHODIMP CSourceTeletext::QueryInterface(REFIID riid, void** ppv) { return Forward(m_owner, riid, ppv); }
STDMETHODIMP_(ULONG) CSourceTeletext::AddRef() { return m_owner->GetOwner()->AddRef(); }
STDMETHODIMP_(ULONG) CSourceTeletext::Release() { return m_owner->GetOwner()->Release(); }

// Teletext calls carry no state of their own. Pages, the open state and the shown page are kept in
// the source, so several users of this interface see the same ones.
STDMETHODIMP_(int) CSourceTeletext::Reset() {
    m_source->ResetTeletext();
    return 0;
}

STDMETHODIMP_(int) CSourceTeletext::Unused2() { return kNotServed; }

// The five service values name the service the PIDs already selected.
STDMETHODIMP_(int) CSourceTeletext::Open(int, int, int, int, int) {
    m_source->OpenTeletext();
    return 0;
}

STDMETHODIMP_(int) CSourceTeletext::Close() {
    m_source->CloseTeletext();
    return 0;
}

// The answer is 0 for ready and 1 for not ready, so it must not be read as a boolean.
STDMETHODIMP_(int) CSourceTeletext::IsPageReady(int page, int subpage) {
    return m_source->HasTeletextPage(page, subpage) ? 0 : 1;
}

STDMETHODIMP_(int) CSourceTeletext::Redraw() { return 0; }

// The null tests come first in the chain because both pointers are dereferenced for the call. The
// last argument is the direction: true steps forward, and GetPrevPage passes false.
STDMETHODIMP_(int) CSourceTeletext::GetNextPage(int* page, int* subpage) {
    return page && subpage && m_source->StepTeletextPage(*page, *subpage, true) ? 0 : kNotServed;
}

STDMETHODIMP_(int) CSourceTeletext::GetPrevPage(int* page, int* subpage) {
    return page && subpage && m_source->StepTeletextPage(*page, *subpage, false) ? 0 : kNotServed;
}

// The buffer has no size argument; it must hold a complete page as the source writes it. A page
// that the source cannot give is answered with kNotServed.
STDMETHODIMP_(int) CSourceTeletext::GetPage(int page, int subpage, BYTE* buffer) {
    return buffer && m_source->TeletextPage(page, subpage, buffer) ? 0 : kNotServed;
}

STDMETHODIMP_(int) CSourceTeletext::GetShownPage(int* page, int* subpage) {
    return page && subpage && m_source->ShownTeletextPage(*page, *subpage) ? 0 : kNotServed;
}

// Teletext subtitles are not drawn: only switching them off succeeds.
STDMETHODIMP_(int) CSourceTeletext::SetSubtitle(int page, int text, int value) {
    // Any value other than 0 would ask for a subtitle page, and the refusal tells the caller that
    // none will appear.
    return page == 0 && text == 0 && value == 0 ? 0 : kNotServed;
}

// ---------------------------------------------------------------- filter

CUnknown* CDvbSourceFilter::CreateInstance(LPUNKNOWN outer, HRESULT* phr) {
    try {
        return new CDvbSourceFilter(outer, phr);
    } catch (const std::bad_alloc&) {
        *phr = E_OUTOFMEMORY;
        return nullptr;
    }
}

// The loaded configuration is a temporary that lives until the other constructor returns, so
// nothing may keep a reference to it beyond that point.
CDvbSourceFilter::CDvbSourceFilter(LPUNKNOWN outer, HRESULT* phr)
    : CDvbSourceFilter(outer, phr, sim::LoadSimBroadcastConfig()) {}

// The base class receives the address of m_lock before that member is constructed and only stores
// it. The pin takes the address of the source's output queue, so m_source has to be built before
// m_pin.
CDvbSourceFilter::CDvbSourceFilter(LPUNKNOWN outer, HRESULT* phr, const sim::SimBroadcastConfig& config)
    : CBaseFilter(TEXT("DVB Source"), outer, &m_lock, CLSID_DvbSource, phr),
      m_source(config.broadcast, config.lockDelay),
      m_pin(this, &m_lock, &m_source.Output(), phr),
      m_tuning(this, &m_source),
      m_services(this, &m_source),
      m_teletext(this, &m_source),
      m_absent(this) {}

CDvbSourceFilter::~CDvbSourceFilter() = default;

// Each cast picks the base class whose method table matches the interface; a helper implements
// several, so a plain pointer to it would not do. GetInterface also adds the caller's reference,
// which the helpers pass on to the filter.
STDMETHODIMP CDvbSourceFilter::NonDelegatingQueryInterface(REFIID riid, void** ppv) {
    if (riid == IID_IDvbSourceControl)
        return GetInterface(static_cast<IDvbSourceControl*>(this), ppv);
    if (riid == IID_IDvbSourceSwitch)
        return GetInterface(static_cast<IDvbSourceSwitch*>(&m_tuning), ppv);
    if (riid == IID_IDvbSourcePower)
        return GetInterface(static_cast<IDvbSourcePower*>(&m_tuning), ppv);
    if (riid == IID_IDvbSourceToneBurst)
        return GetInterface(static_cast<IDvbSourceToneBurst*>(&m_tuning), ppv);
    if (riid == IID_IDvbSourceCAData)
        return GetInterface(static_cast<IDvbSourceCAData*>(&m_tuning), ppv);
    if (riid == IID_IDvbSourceAux)
        return GetInterface(static_cast<IDvbSourceAux*>(&m_services), ppv);
    if (riid == IID_IDvbSourceAudio)
        return GetInterface(static_cast<IDvbSourceAudio*>(&m_services), ppv);
    if (riid == IID_IDvbSourceSubtitle)
        return GetInterface(static_cast<IDvbSourceSubtitle*>(&m_services), ppv);
    if (riid == IID_IDvbSourceCI)
        return GetInterface(static_cast<IDvbSourceCI*>(&m_absent), ppv);
    if (riid == IID_IDvbSourcePositioner)
        return GetInterface(static_cast<IDvbSourcePositioner*>(&m_absent), ppv);
    if (riid == IID_IDvbSourceTeletext)
        return GetInterface(static_cast<IDvbSourceTeletext*>(&m_teletext), ppv);
    return CBaseFilter::NonDelegatingQueryInterface(riid, ppv);
}

int CDvbSourceFilter::GetPinCount() { return 1; }

// Pin 0 is the only one. The pointer is returned without a reference, as the base class expects,
// and null stands for any other index.
CBasePin* CDvbSourceFilter::GetPin(int n) { return n == 0 ? &m_pin : nullptr; }

// A graph goes through Pause on its way from stopped to running. Only then are the bytes dropped
// that gathered while nobody read; a pause while running keeps them, so playback can go on without
// a hole.
STDMETHODIMP CDvbSourceFilter::Pause() {
    // CBaseFilter::Pause takes the same lock again, which a critical section allows on one thread.
    // Holding it here keeps the state from changing between the test and the base call.
    CAutoLock lock(&m_lock);
    if (m_State == State_Stopped)
        m_source.DropHeldOutput();
    return CBaseFilter::Pause();
}

STDMETHODIMP_(int) CDvbSourceFilter::SetLnb(int lnbType, int lof1, int lof2) {
    m_source.SetLnb({lnbType, lof1, lof2});
    return 0;
}

STDMETHODIMP_(int) CDvbSourceFilter::Unused2() { return kNotServed; }

// Only frequency and polarization choose the signal; the other tuning values are accepted and
// ignored. Success is 1 and failure 0.
STDMETHODIMP_(int) CDvbSourceFilter::Tune(int frequency, int, int polarization, int, int) {
    return m_source.Tune(frequency, polarization) ? 1 : 0;
}

STDMETHODIMP_(int) CDvbSourceFilter::SetPids(int, int videoPid, int audioPid, int, int pcrPid, int serviceId, int,
                                             int) {
    m_source.SelectPids(videoPid, audioPid, pcrPid, serviceId);
    return 0;
}

// Begins a query whose progress the caller follows with PollProgramQuery; FillRecords then copies
// the records.
STDMETHODIMP_(int) CDvbSourceFilter::StartProgramQuery() {
    m_source.StartProgramQuery();
    return 0;
}

STDMETHODIMP_(int) CDvbSourceFilter::PollProgramQuery(int* status, int* count) {
    if (!status || !count)
        return kNotServed;
    *status = static_cast<int>(m_source.PollProgramQuery(count));
    return 0;
}

// The source's result goes back unchanged. There are no null tests or sizes at this level, so the
// caller provides arrays that fit the count it was given by the poll.
STDMETHODIMP_(int) CDvbSourceFilter::FillRecords(ServicePart1* part1, ServicePart2* part2) {
    return m_source.FillRecords(part1, part2);
}

// Any of the three pointers may be null, so a caller can ask for the lock state alone. The answer
// is 1 even when there is no lock.
STDMETHODIMP_(int) CDvbSourceFilter::GetSignal(int* locked, int* strength, int* quality) {
    const sim::SignalStatus signal = m_source.Signal();
    if (locked)
        *locked = signal.locked ? 1 : 0;
    if (strength)
        *strength = signal.strength;
    if (quality)
        *quality = signal.quality;
    return 1;
}

// value1: the stream kind, above 0 for a service with video; value2: the
// audio PID. HKLM "Software\LumarqSim" "RecordFailAfterBytes" makes writes
// fail past that many bytes, as on a full disk.
STDMETHODIMP_(int) CDvbSourceFilter::StartRecording(const char* path, int streamKind, int audioPid) {
    // Read at each start, so a changed registry value applies from the next recording on. If the
    // value is missing or is not a DWORD, 0 is passed.
    DWORD failAfter = 0;
    DWORD size = sizeof failAfter;
    if (::RegGetValueA(HKEY_LOCAL_MACHINE, "Software\\LumarqSim", "RecordFailAfterBytes", RRF_RT_REG_DWORD, nullptr,
                       &failAfter, &size) != ERROR_SUCCESS)
        failAfter = 0;
    // Without a path the source is not called. Success is S_OK, which is 0, and failure the
    // negative E_FAIL, unlike the 1 and 0 of Tune.
    return path && m_source.StartRecording(path, streamKind > 0, audioPid, failAfter) ? S_OK
                                                                                        : static_cast<int>(E_FAIL);
}

STDMETHODIMP_(int) CDvbSourceFilter::StopRecording() {
    m_source.StopRecording();
    return 0;
}

STDMETHODIMP_(int) CDvbSourceFilter::GetEventCount(int* count) {
    if (!count)
        return kNotServed;
    *count = static_cast<int>(m_source.Events().size());
    return 0;
}

STDMETHODIMP_(int) CDvbSourceFilter::GetEvents(EpgEvent* events, int count) {
    if (!events || count < 0)
        return kNotServed;
    // One copy of the list serves both the count and the loop. The list may have changed since
    // GetEventCount, so the caller's count is only an upper limit.
    const std::vector<sim::EitEvent> found = m_source.Events();
    // With 7 events and room for 10, 7 entries are written, the last 3 stay as they were and the
    // answer is still 0. The caller cannot learn the number written from this call.
    const std::size_t copied = std::min(found.size(), static_cast<std::size_t>(count));
    for (std::size_t i = 0; i < copied; ++i)
        sim::MakeEpgEvent(found[i], events[i]);
    return 0;
}

STDMETHODIMP_(int) CDvbSourceFilter::RefreshProgramData() {
    m_source.ForgetProgramData();
    return 0;
}

STDMETHODIMP_(int) CDvbSourceFilter::Unused14() { return kNotServed; }

// The teletext pages of the selected service go to the folder's "Data\\"
// as page files; "" stops.
STDMETHODIMP_(int) CDvbSourceFilter::SetDataFolder(const char* folder) {
    // A null folder is handled like an empty one, since a string must not be built from a null
    // pointer.
    std::string data = folder ? folder : "";
    if (!data.empty()) {
        // Both "C:\TV" and "C:\TV\" become "C:\TV\Data". An empty path skips this step, or it
        // would turn into a folder "\Data" in the root of the current drive.
        if (data.back() != '\\')
            data += '\\';
        data += "Data";
    }
    return m_source.SetTeletextFolder(data) ? 0 : kNotServed;
}
