/*
 * Lends out fixed-size media samples from a pool and takes each back when its last reference goes.
 * SetProperties records the sizes, Commit turns them into memory through Alloc, GetBuffer pops a
 * sample from the free list, and the sample's final Release leads through ReleaseBuffer back to
 * that list. Decommit ends the lending, and the memory goes at once or with the last returning
 * sample. The free list, the waiter count and the commit flags are shared between threads and
 * change under the allocator's lock, while a semaphore wakes threads that found the list empty.
 */
#include "dshow/Allocator.h"

#include <malloc.h>

#include <new>

#include "dshow/MediaType.h"

// ---------------------------------------------------------------- sample

CMediaSample::CMediaSample(LPCTSTR, CBaseAllocator* allocator, HRESULT*, BYTE* buffer, LONG length)
    : m_pAllocator(allocator), m_pBuffer(buffer), m_cbBuffer(length), m_lActual(length) {}

// Frees the attached type only. The data bytes are part of the allocator's block, or belong to
// whoever called SetPointer.
CMediaSample::~CMediaSample() { DeleteMediaType(m_pMediaType); }

STDMETHODIMP CMediaSample::QueryInterface(REFIID riid, void** ppv) {
    if (!ppv)
        return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_IMediaSample)
        return GetInterface(static_cast<IMediaSample*>(this), ppv);
    *ppv = nullptr;
    return E_NOINTERFACE;
}

STDMETHODIMP_(ULONG) CMediaSample::AddRef() { return InterlockedIncrement(&m_cRef); }

// The count is kept in a local because ReleaseBuffer may delete this sample, when it is the last
// one back after a Decommit. No member may be touched after that call.
STDMETHODIMP_(ULONG) CMediaSample::Release() {
    LONG count = InterlockedDecrement(&m_cRef);
    if (count == 0)
        m_pAllocator->ReleaseBuffer(this);
    return count;
}

HRESULT CMediaSample::SetPointer(BYTE* buffer, LONG length) {
    if (length < 0)
        return VFW_E_BUFFER_OVERFLOW;
    m_pBuffer = buffer;
    m_cbBuffer = length;
    m_lActual = length;
    return S_OK;
}

// Readies a returned sample for its next user. Old time values stay in the fields, but with the
// flags cleared the getters report them as not set.
void CMediaSample::ResetProperties() {
    m_dwFlags = 0;
    m_lActual = m_cbBuffer;
    DeleteMediaType(m_pMediaType);
    m_pMediaType = nullptr;
}

STDMETHODIMP CMediaSample::GetPointer(BYTE** buffer) {
    if (!buffer)
        return E_POINTER;
    *buffer = m_pBuffer;
    return S_OK;
}

STDMETHODIMP_(LONG) CMediaSample::GetSize() { return m_cbBuffer; }

STDMETHODIMP CMediaSample::GetTime(REFERENCE_TIME* start, REFERENCE_TIME* end) {
    if (!start || !end)
        return E_POINTER;
    if (!(m_dwFlags & TimeValid))
        return VFW_E_SAMPLE_TIME_NOT_SET;
    *start = m_Start;
    // With only a start time the end is made up as one unit later: a start of 1000 gives 1000 to
    // 1001 with VFW_S_NO_STOP_TIME, which is a success code.
    if (!(m_dwFlags & StopValid)) {
        *end = m_Start + 1;
        return VFW_S_NO_STOP_TIME;
    }
    *end = m_End;
    return S_OK;
}

// A null start clears both times, whatever end holds. A start without an end is allowed and leaves
// StopValid off.
STDMETHODIMP CMediaSample::SetTime(REFERENCE_TIME* start, REFERENCE_TIME* end) {
    m_dwFlags &= ~(TimeValid | StopValid);
    if (start) {
        m_Start = *start;
        m_dwFlags |= TimeValid;
        if (end) {
            m_End = *end;
            m_dwFlags |= StopValid;
        }
    }
    return S_OK;
}

// This and the other flag queries answer no with S_FALSE, which passes SUCCEEDED, so callers must
// compare with S_OK.
STDMETHODIMP CMediaSample::IsSyncPoint() { return (m_dwFlags & SyncPoint) ? S_OK : S_FALSE; }

STDMETHODIMP CMediaSample::SetSyncPoint(BOOL isSyncPoint) {
    m_dwFlags = isSyncPoint ? (m_dwFlags | SyncPoint) : (m_dwFlags & ~SyncPoint);
    return S_OK;
}

STDMETHODIMP CMediaSample::IsPreroll() { return (m_dwFlags & Preroll) ? S_OK : S_FALSE; }

STDMETHODIMP CMediaSample::SetPreroll(BOOL isPreroll) {
    m_dwFlags = isPreroll ? (m_dwFlags | Preroll) : (m_dwFlags & ~Preroll);
    return S_OK;
}

STDMETHODIMP_(LONG) CMediaSample::GetActualDataLength() { return m_lActual; }

STDMETHODIMP CMediaSample::SetActualDataLength(LONG length) {
    if (length < 0 || length > m_cbBuffer)
        return VFW_E_BUFFER_OVERFLOW;
    m_lActual = length;
    return S_OK;
}

// The caller gets a copy of its own to free. S_FALSE with a null pointer means that no type is
// attached.
STDMETHODIMP CMediaSample::GetMediaType(AM_MEDIA_TYPE** type) {
    if (!type)
        return E_POINTER;
    if (!m_pMediaType) {
        *type = nullptr;
        return S_FALSE;
    }
    *type = CreateMediaType(m_pMediaType);
    return *type ? S_OK : E_OUTOFMEMORY;
}

STDMETHODIMP CMediaSample::SetMediaType(AM_MEDIA_TYPE* type) {
    // The old type goes first, so a failed copy leaves the sample with no type rather than the
    // previous one.
    DeleteMediaType(m_pMediaType);
    m_pMediaType = nullptr;
    if (!type)
        return S_OK;
    m_pMediaType = CreateMediaType(type);
    return m_pMediaType ? S_OK : E_OUTOFMEMORY;
}

STDMETHODIMP CMediaSample::IsDiscontinuity() { return (m_dwFlags & Discontinuity) ? S_OK : S_FALSE; }

STDMETHODIMP CMediaSample::SetDiscontinuity(BOOL isDiscontinuity) {
    m_dwFlags = isDiscontinuity ? (m_dwFlags | Discontinuity) : (m_dwFlags & ~Discontinuity);
    return S_OK;
}

STDMETHODIMP CMediaSample::GetMediaTime(LONGLONG* start, LONGLONG* end) {
    if (!start || !end)
        return E_POINTER;
    if (!(m_dwFlags & MediaTimeValid))
        return VFW_E_MEDIA_TIME_NOT_SET;
    *start = m_MediaStart;
    *end = m_MediaEnd;
    return S_OK;
}

STDMETHODIMP CMediaSample::SetMediaTime(LONGLONG* start, LONGLONG* end) {
    // Unlike SetTime, a missing end clears the whole range, as there is no flag for a start alone.
    if (!start || !end) {
        m_dwFlags &= ~MediaTimeValid;
        return S_OK;
    }
    m_MediaStart = *start;
    m_MediaEnd = *end;
    m_dwFlags |= MediaTimeValid;
    return S_OK;
}

// ---------------------------------------------------------------- allocator

CBaseAllocator::CBaseAllocator(LPCTSTR objectName, LPUNKNOWN outer, HRESULT* phr)
    : CUnknown(objectName, outer, phr), m_hSem(CreateSemaphoreW(nullptr, 0, 0x7FFFFFFF, nullptr)) {
    if (!m_hSem && phr)
        *phr = E_OUTOFMEMORY;
}

CBaseAllocator::~CBaseAllocator() {
    if (m_hSem)
        CloseHandle(m_hSem);
}

STDMETHODIMP CBaseAllocator::NonDelegatingQueryInterface(REFIID riid, void** ppv) {
    if (riid == IID_IMemAllocator)
        return GetInterface(static_cast<IMemAllocator*>(this), ppv);
    return CUnknown::NonDelegatingQueryInterface(riid, ppv);
}

HRESULT CBaseAllocator::CheckProperties(const ALLOCATOR_PROPERTIES& request) {
    if (request.cBuffers <= 0 || request.cbBuffer <= 0 || request.cbPrefix < 0)
        return E_INVALIDARG;
    return S_OK;
}

STDMETHODIMP CBaseAllocator::SetProperties(ALLOCATOR_PROPERTIES* request, ALLOCATOR_PROPERTIES* actual) {
    if (!request || !actual)
        return E_POINTER;
    CAutoLock lock(&m_Lock);
    if (m_bCommitted)
        return VFW_E_ALREADY_COMMITTED;
    if (!AllSamplesBack())
        return VFW_E_BUFFERS_OUTSTANDING;
    HRESULT hr = CheckProperties(*request);
    if (FAILED(hr))
        return hr;
    // Only numbers are stored here. m_bChanged makes the next Commit build a new block from them.
    m_lCount = request->cBuffers;
    m_lSize = request->cbBuffer;
    m_lAlignment = request->cbAlign;
    m_lPrefix = request->cbPrefix;
    m_bChanged = TRUE;
    actual->cBuffers = m_lCount;
    actual->cbBuffer = m_lSize;
    actual->cbAlign = m_lAlignment;
    actual->cbPrefix = m_lPrefix;
    return S_OK;
}

STDMETHODIMP CBaseAllocator::GetProperties(ALLOCATOR_PROPERTIES* actual) {
    if (!actual)
        return E_POINTER;
    CAutoLock lock(&m_Lock);
    actual->cBuffers = m_lCount;
    actual->cbBuffer = m_lSize;
    actual->cbAlign = m_lAlignment;
    actual->cbPrefix = m_lPrefix;
    return S_OK;
}

// When samples were still out at Decommit, the block was kept and m_lAllocated is not 0, so a
// Commit with unchanged properties takes it up again. With 4 buffers and 1 still out, 3 can be
// lent at once and the fourth joins the list on its release.
STDMETHODIMP CBaseAllocator::Commit() {
    CAutoLock lock(&m_Lock);
    if (m_bCommitted)
        return S_OK;
    if (m_lCount <= 0 || m_lSize <= 0)
        return VFW_E_SIZENOTSET;
    // Samples still out from before keep the old memory: wait for them
    // instead of allocating again.
    m_bDecommitInProgress = FALSE;
    if (m_lAllocated == 0 || m_bChanged) {
        if (!AllSamplesBack())
            return VFW_E_BUFFERS_OUTSTANDING;
        Free();
        HRESULT hr = Alloc();
        if (FAILED(hr)) {
            // Alloc can fail halfway, with the block and some samples already made; Free clears
            // these away.
            Free();
            return hr;
        }
        m_bChanged = FALSE;
    }
    m_bCommitted = TRUE;
    return S_OK;
}

STDMETHODIMP CBaseAllocator::Decommit() {
    CAutoLock lock(&m_Lock);
    if (!m_bCommitted)
        return S_OK;
    m_bCommitted = FALSE;
    // A sample still out points into the block, so freeing is left to the ReleaseBuffer call that
    // brings the last one back.
    if (AllSamplesBack())
        Free();
    else
        m_bDecommitInProgress = TRUE;
    // Waiting GetBuffer calls wake up and find the allocator decommitted.
    if (m_lWaiting > 0) {
        ReleaseSemaphore(m_hSem, m_lWaiting, nullptr);
        m_lWaiting = 0;
    }
    return S_OK;
}

STDMETHODIMP CBaseAllocator::GetBuffer(IMediaSample** sample, REFERENCE_TIME* start, REFERENCE_TIME* end,
                                       DWORD flags) {
    if (!sample)
        return E_POINTER;
    *sample = nullptr;
    CMediaSample* taken = nullptr;
    // Each wake-up checks everything again, because another thread may have taken the sample first
    // or the allocator may have been decommitted.
    for (;;) {
        {
            CAutoLock lock(&m_Lock);
            if (!m_bCommitted)
                return VFW_E_NOT_COMMITTED;
            if (!m_free.empty()) {
                taken = m_free.back();
                m_free.pop_back();
                break;
            }
            if (flags & AM_GBF_NOWAIT)
                return VFW_E_TIMEOUT;
            // Counted under the lock, before the wait. A sample returned between the unlock and
            // the wait then still releases the semaphore, and the wake-up is not lost. The waking
            // side lowers the count, not the waiter.
            ++m_lWaiting;
        }
        WaitForSingleObject(m_hSem, INFINITE);
    }
    // The sample holds the allocator until it comes back.
    GetOwner()->AddRef();
    // Set directly, since the sample is off the free list and no other thread can reach it there.
    taken->m_cRef = 1;
    if (start)
        taken->SetTime(start, end);
    *sample = taken;
    return S_OK;
}

// The sample must be one of this allocator's own, as the cast is unchecked.
STDMETHODIMP CBaseAllocator::ReleaseBuffer(IMediaSample* sample) {
    if (!sample)
        return E_POINTER;
    auto* returned = static_cast<CMediaSample*>(sample);
    {
        CAutoLock lock(&m_Lock);
        returned->ResetProperties();
        m_free.push_back(returned);
        if (m_lWaiting > 0) {
            ReleaseSemaphore(m_hSem, 1, nullptr);
            --m_lWaiting;
        }
        if (m_bDecommitInProgress && AllSamplesBack()) {
            Free();
            m_bDecommitInProgress = FALSE;
        }
    }
    // Gives back the reference taken in GetBuffer. It may be the last one and destroy the
    // allocator with its lock, so it has to come after the lock's scope has ended.
    GetOwner()->Release();
    return S_OK;
}

// ---------------------------------------------------------------- memory allocator

CMemAllocator::CMemAllocator(LPCTSTR objectName, LPUNKNOWN outer, HRESULT* phr)
    : CBaseAllocator(objectName, outer, phr) {}

// Done here because the base destructor runs when this class's part, and its Free, are already
// gone.
CMemAllocator::~CMemAllocator() { FreeAll(); }

HRESULT CMemAllocator::CheckProperties(const ALLOCATOR_PROPERTIES& request) {
    HRESULT hr = CBaseAllocator::CheckProperties(request);
    if (FAILED(hr))
        return hr;
    // A power of two shares no bit with the number below it: 16 & 15 is 0, but 24 & 23 is 16 and
    // is refused.
    if (request.cbAlign <= 0 || (request.cbAlign & (request.cbAlign - 1)) != 0)
        return VFW_E_BADALIGN;
    return S_OK;
}

HRESULT CMemAllocator::Alloc() {
    // Each sample starts aligned after its prefix.
    LONGLONG stride = (static_cast<LONGLONG>(m_lSize) + m_lPrefix + m_lAlignment - 1) / m_lAlignment * m_lAlignment;
    // The stride is size plus prefix rounded up to the alignment: 1000 bytes, prefix 4 and
    // alignment 16 give 1008. The total must fit in 31 bits, so 65536 strides of 32768 bytes, one
    // byte over the limit, are refused.
    LONGLONG total = stride * m_lCount;
    if (total > 0x7FFFFFFF)
        return E_OUTOFMEMORY;
    size_t blockAlignment = m_lAlignment < 16 ? 16 : static_cast<size_t>(m_lAlignment);
    // The offset form aligns the address m_lPrefix bytes into the block, not its start. As the
    // stride is a multiple of m_lAlignment, the data of each later sample is aligned too, with its
    // prefix just before it.
    m_pBuffer = static_cast<BYTE*>(_aligned_offset_malloc(static_cast<size_t>(total), blockAlignment,
                                                          static_cast<size_t>(m_lPrefix)));
    if (!m_pBuffer)
        return E_OUTOFMEMORY;
    // Room for the whole pool, so that neither this loop nor a later ReleaseBuffer has to grow the
    // list.
    m_free.reserve(m_lCount);
    for (LONG i = 0; i < m_lCount; ++i) {
        BYTE* data = m_pBuffer + stride * i + m_lPrefix;
        auto* sample = new (std::nothrow) CMediaSample(TEXT("Sample"), this, nullptr, data, m_lSize);
        if (!sample)
            return E_OUTOFMEMORY;
        m_free.push_back(sample);
        ++m_lAllocated;
    }
    return S_OK;
}

void CMemAllocator::Free() { FreeAll(); }

// Deletes just the samples on the free list, so outside a failed Alloc it may run only when all
// are back. Zeroing m_lAllocated makes the next Commit allocate again.
void CMemAllocator::FreeAll() {
    for (CMediaSample* sample : m_free)
        delete sample;
    m_free.clear();
    m_lAllocated = 0;
    if (m_pBuffer) {
        _aligned_free(m_pBuffer);
        m_pBuffer = nullptr;
    }
}
