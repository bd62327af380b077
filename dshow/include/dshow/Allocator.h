// Media samples and the memory allocator that hands them out.
#pragma once

#include <dshow.h>

#include <vector>

#include "dshow/Sync.h"
#include "dshow/Unknown.h"

class CBaseAllocator;

// One buffer with its stream properties. While the allocator holds it its
// reference count is 0; the last Release hands it back.
class CMediaSample : public IMediaSample {
public:
    CMediaSample(LPCTSTR objectName, CBaseAllocator* allocator, HRESULT* phr,
                 BYTE* buffer = nullptr, LONG length = 0);
    virtual ~CMediaSample();
    CMediaSample(const CMediaSample&) = delete;
    CMediaSample& operator=(const CMediaSample&) = delete;

    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override;
    STDMETHODIMP_(ULONG) AddRef() override;
    STDMETHODIMP_(ULONG) Release() override;

    STDMETHODIMP GetPointer(BYTE** buffer) override;
    STDMETHODIMP_(LONG) GetSize() override;
    STDMETHODIMP GetTime(REFERENCE_TIME* start, REFERENCE_TIME* end) override;
    STDMETHODIMP SetTime(REFERENCE_TIME* start, REFERENCE_TIME* end) override;
    STDMETHODIMP IsSyncPoint() override;
    STDMETHODIMP SetSyncPoint(BOOL isSyncPoint) override;
    STDMETHODIMP IsPreroll() override;
    STDMETHODIMP SetPreroll(BOOL isPreroll) override;
    STDMETHODIMP_(LONG) GetActualDataLength() override;
    STDMETHODIMP SetActualDataLength(LONG length) override;
    STDMETHODIMP GetMediaType(AM_MEDIA_TYPE** type) override;
    STDMETHODIMP SetMediaType(AM_MEDIA_TYPE* type) override;
    STDMETHODIMP IsDiscontinuity() override;
    STDMETHODIMP SetDiscontinuity(BOOL isDiscontinuity) override;
    STDMETHODIMP GetMediaTime(LONGLONG* start, LONGLONG* end) override;
    STDMETHODIMP SetMediaTime(LONGLONG* start, LONGLONG* end) override;

    HRESULT SetPointer(BYTE* buffer, LONG length);

protected:
    friend class CBaseAllocator;
    // Clears the stream properties before the sample is handed out again.
    void ResetProperties();

    enum : DWORD {
        SyncPoint = 1,
        Preroll = 2,
        Discontinuity = 4,
        TimeValid = 8,
        StopValid = 16,
        MediaTimeValid = 32,
    };

    CBaseAllocator* m_pAllocator;
    BYTE* m_pBuffer;
    LONG m_cbBuffer;
    LONG m_lActual;
    DWORD m_dwFlags = 0;
    REFERENCE_TIME m_Start = 0;
    REFERENCE_TIME m_End = 0;
    LONGLONG m_MediaStart = 0;
    LONGLONG m_MediaEnd = 0;
    AM_MEDIA_TYPE* m_pMediaType = nullptr;
    volatile LONG m_cRef = 0;
};

// Free list, commit state and waiting for a free sample. Each sample that is
// out holds a reference on the allocator. Derived classes make and free the
// memory in Alloc and Free.
class CBaseAllocator : public CUnknown, public IMemAllocator {
public:
    CBaseAllocator(LPCTSTR objectName, LPUNKNOWN outer, HRESULT* phr);
    ~CBaseAllocator() override;

    DECLARE_IUNKNOWN
    STDMETHODIMP NonDelegatingQueryInterface(REFIID riid, void** ppv) override;

    STDMETHODIMP SetProperties(ALLOCATOR_PROPERTIES* request, ALLOCATOR_PROPERTIES* actual) override;
    STDMETHODIMP GetProperties(ALLOCATOR_PROPERTIES* actual) override;
    STDMETHODIMP Commit() override;
    STDMETHODIMP Decommit() override;
    STDMETHODIMP GetBuffer(IMediaSample** sample, REFERENCE_TIME* start, REFERENCE_TIME* end,
                           DWORD flags) override;
    STDMETHODIMP ReleaseBuffer(IMediaSample* sample) override;

protected:
    // Makes m_lCount samples of m_lSize bytes, sets m_lAllocated and puts
    // them in m_free.
    virtual HRESULT Alloc() = 0;
    // Frees every sample and its memory; called only when all are back.
    virtual void Free() = 0;
    // Checks a request; the base takes any positive count and size.
    virtual HRESULT CheckProperties(const ALLOCATOR_PROPERTIES& request);

    BOOL AllSamplesBack() const { return static_cast<LONG>(m_free.size()) == m_lAllocated; }

    CCritSec m_Lock;
    std::vector<CMediaSample*> m_free;
    LONG m_lAllocated = 0;  // samples that exist
    LONG m_lCount = 0;
    LONG m_lSize = 0;
    LONG m_lAlignment = 0;
    LONG m_lPrefix = 0;
    BOOL m_bChanged = FALSE;  // properties set since the last Alloc
    BOOL m_bCommitted = FALSE;
    BOOL m_bDecommitInProgress = FALSE;
    LONG m_lWaiting = 0;  // GetBuffer calls waiting for a sample

private:
    HANDLE m_hSem;  // counts wake-ups for waiting GetBuffer calls
};

// Samples in one block of memory, each aligned as asked.
class CMemAllocator : public CBaseAllocator {
public:
    CMemAllocator(LPCTSTR objectName, LPUNKNOWN outer, HRESULT* phr);
    ~CMemAllocator() override;

protected:
    HRESULT Alloc() override;
    void Free() override;
    HRESULT CheckProperties(const ALLOCATOR_PROPERTIES& request) override;

private:
    void FreeAll();

    BYTE* m_pBuffer = nullptr;
};
