/*
 * Lets a downstream filter pull byte ranges through IAsyncReader instead of having samples pushed
 * to it. Questions about media types and length go to the owning filter, reads and flushes to the
 * request engine. The sample-based reads first turn the sample's times into a byte range; Request
 * then queues it for a later WaitForNext, while SyncReadAligned reads it at once. A connection
 * holds only if the other side asked for IAsyncReader between CheckConnect and CompleteConnect,
 * which a flag shared by these methods records.
 */
#include "filters/pullsource/PullOutputPin.h"

#include <new>

#include "dshow/Allocator.h"
#include "filters/pullsource/PullSourceFilter.h"

CPullOutputPin::CPullOutputPin(CPullSourceFilter* filter, CCritSec* lock, CRequestIo* io, LPCWSTR pinName,
                               HRESULT* phr)
    : CBasePin(TEXT("Pull output pin"), filter, lock, phr, pinName, PINDIR_OUTPUT),
      m_pullFilter(filter),
      m_io(io) {}

CPullOutputPin::~CPullOutputPin() = default;

STDMETHODIMP CPullOutputPin::NonDelegatingQueryInterface(REFIID riid, void** ppv) {
    if (riid == IID_IAsyncReader) {
        // The query itself is the sign that the other side pulls; CompleteConnect relies on it.
        m_queriedForAsyncReader = TRUE;
        return GetInterface(static_cast<IAsyncReader*>(this), ppv);
    }
    return CBasePin::NonDelegatingQueryInterface(riid, ppv);
}

HRESULT CPullOutputPin::CheckMediaType(const CMediaType* type) { return m_pullFilter->CheckOutputType(type); }

HRESULT CPullOutputPin::GetMediaType(int position, CMediaType* type) {
    return m_pullFilter->GetOutputType(position, type);
}

STDMETHODIMP CPullOutputPin::EnumMediaTypes(IEnumMediaTypes** types) {
    if (!types)
        return E_POINTER;
    return m_pullFilter->EnumOutputTypes(types);
}

HRESULT CPullOutputPin::CheckConnect(IPin* pin) {
    // Cleared before the base class talks to the other pin, so that a query from an earlier
    // attempt cannot count for this one.
    m_queriedForAsyncReader = FALSE;
    return CBasePin::CheckConnect(pin);
}

HRESULT CPullOutputPin::CompleteConnect(IPin* receivePin) {
    // A downstream filter that does not pull cannot use this pin.
    if (!m_queriedForAsyncReader)
        return VFW_E_NO_TRANSPORT;
    return CBasePin::CompleteConnect(receivePin);
}

HRESULT CPullOutputPin::BreakConnect() {
    m_queriedForAsyncReader = FALSE;
    return CBasePin::BreakConnect();
}

// An alignment fits when it is a positive multiple of the stream's. For a stream aligned to 512,
// 512 and 4096 fit but 1000 does not; for a stream alignment of 1 or less, each positive value
// fits.
BOOL CPullOutputPin::FitsAlignment(LONG alignment) {
    LONG streamAlignment = m_io->Alignment();
    return alignment > 0 && (streamAlignment <= 1 || alignment % streamAlignment == 0);
}

// Tries the caller's allocator first and falls back to a new one. On success the caller owns one
// reference to *actual; on failure it is null once the pointer checks have passed.
STDMETHODIMP CPullOutputPin::RequestAllocator(IMemAllocator* preferred, ALLOCATOR_PROPERTIES* props,
                                              IMemAllocator** actual) {
    if (!props || !actual)
        return E_POINTER;
    *actual = nullptr;
    ALLOCATOR_PROPERTIES request = *props;
    // Only an unsuitable alignment is replaced: 1 becomes 512 for a stream aligned to 512, while
    // 4096 stays. The caller's own properties are not touched.
    if (!FitsAlignment(request.cbAlign))
        request.cbAlign = m_io->Alignment();

    if (preferred) {
        ALLOCATOR_PROPERTIES got = {};
        HRESULT hr = preferred->SetProperties(&request, &got);
        // Success alone is not enough, since the allocator reports what it really set. A failure
        // here is not returned; the pin's own allocator gets its turn.
        if (SUCCEEDED(hr) && FitsAlignment(got.cbAlign)) {
            preferred->AddRef();
            *actual = preferred;
            return S_OK;
        }
    }

    HRESULT hr = S_OK;
    auto* created = new (std::nothrow) CMemAllocator(TEXT("Pull output allocator"), nullptr, &hr);
    if (!created)
        return E_OUTOFMEMORY;
    IMemAllocator* allocator = created;
    // The new object starts without references. This one lets Release delete it on the error paths
    // and otherwise passes to the caller.
    allocator->AddRef();
    if (FAILED(hr)) {
        allocator->Release();
        return hr;
    }
    ALLOCATOR_PROPERTIES got = {};
    hr = allocator->SetProperties(&request, &got);
    if (FAILED(hr)) {
        allocator->Release();
        return hr;
    }
    if (!FitsAlignment(got.cbAlign)) {
        allocator->Release();
        return VFW_E_BADALIGN;
    }
    *actual = allocator;
    return S_OK;
}

// Sample times carry byte positions multiplied by UNITS, which is 10,000,000. A start of
// 5,120,000,000 and a stop of 10,240,000,000 mean 512 bytes from position 512.
HRESULT CPullOutputPin::ConvertSampleToRange(IMediaSample* sample, LONGLONG* position, LONG* length,
                                             BYTE** buffer) {
    REFERENCE_TIME start = 0;
    REFERENCE_TIME stop = 0;
    HRESULT hr = sample->GetTime(&start, &stop);
    if (FAILED(hr))
        return hr;
    LONGLONG first = start / UNITS;
    LONGLONG count = (stop - start) / UNITS;

    LONGLONG total = 0;
    LONGLONG available = 0;
    hr = m_pullFilter->GetLength(&total, &available);
    if (FAILED(hr))
        return hr;
    // A range past the end is cut, but to the end rounded up to the alignment, so that the last
    // aligned read keeps its full size. With 1000 bytes and an alignment of 512 the end counts as
    // 1024: 512 to 1024 stays whole, 512 to 1536 is cut to 512 bytes.
    if (first + count > total) {
        LONG alignment = m_io->Alignment();
        if (alignment > 1)
            total = (total + alignment - 1) / alignment * alignment;
        if (first + count > total) {
            // Negative when the range starts beyond the end, which the check below turns into
            // E_INVALIDARG.
            count = total - first;
            stop = total * UNITS;
            // The new stop time shows the caller which range is really read.
            sample->SetTime(&start, &stop);
        }
    }
    // Never more than the sample holds, never a range before the start.
    if (first < 0 || count < 0 || count > sample->GetSize())
        return E_INVALIDARG;
    hr = sample->GetPointer(buffer);
    if (FAILED(hr))
        return hr;
    *position = first;
    *length = static_cast<LONG>(count);
    return S_OK;
}

STDMETHODIMP CPullOutputPin::Request(IMediaSample* sample, DWORD_PTR user) {
    if (!sample)
        return E_POINTER;
    LONGLONG position = 0;
    LONG length = 0;
    BYTE* buffer = nullptr;
    HRESULT hr = ConvertSampleToRange(sample, &position, &length, &buffer);
    if (FAILED(hr))
        return hr;
    // A bad range has already been refused above, so nothing is queued for it.
    return m_io->Request(position, length, TRUE, buffer, sample, user);
}

STDMETHODIMP CPullOutputPin::WaitForNext(DWORD timeoutMs, IMediaSample** sample, DWORD_PTR* user) {
    if (!sample || !user)
        return E_POINTER;
    // Stays 0 unless the engine reports bytes, so a sample that comes back with an error does not
    // keep an old length.
    LONG actual = 0;
    HRESULT hr = m_io->WaitForNext(timeoutMs, sample, user, &actual);
    // Whatever the result, the sample holds only the bytes that were read.
    if (*sample)
        (*sample)->SetActualDataLength(actual);
    return hr;
}

STDMETHODIMP CPullOutputPin::SyncReadAligned(IMediaSample* sample) {
    if (!sample)
        return E_POINTER;
    LONGLONG position = 0;
    LONG length = 0;
    BYTE* buffer = nullptr;
    HRESULT hr = ConvertSampleToRange(sample, &position, &length, &buffer);
    if (FAILED(hr))
        return hr;
    LONG actual = 0;
    hr = m_io->SyncReadAligned(position, length, buffer, &actual, sample);
    // Set on failure as well, so the sample never claims bytes that were not read.
    sample->SetActualDataLength(actual);
    return hr;
}

// Position and length are plain bytes here, not sample times, and pass to the engine without the
// trimming or size check of the sample-based reads.
STDMETHODIMP CPullOutputPin::SyncRead(LONGLONG position, LONG length, BYTE* buffer) {
    if (!buffer)
        return E_POINTER;
    return m_io->SyncRead(position, length, buffer);
}

STDMETHODIMP CPullOutputPin::Length(LONGLONG* total, LONGLONG* available) {
    if (!total || !available)
        return E_POINTER;
    return m_pullFilter->GetLength(total, available);
}

STDMETHODIMP CPullOutputPin::BeginFlush() { return m_io->BeginFlush(); }

STDMETHODIMP CPullOutputPin::EndFlush() { return m_io->EndFlush(); }
