/*
 * Implements the common part of a filter: its state, its clock, the lookup of its pins and its
 * place in the graph. Stop, Pause and Run call the matching method on the connected pins first and
 * write m_State afterwards, so a pin still sees the old state during that call. The pins come from
 * GetPinCount and GetPin. The clock is held by a counted reference, the graph and its event sink
 * are not.
 */
#include "dshow/Filter.h"

#include <cwchar>
#include <new>

#include "dshow/Enum.h"
#include "dshow/Pin.h"

CBaseFilter::CBaseFilter(LPCTSTR objectName, LPUNKNOWN outer, CCritSec* lock, REFCLSID clsid, HRESULT* phr)
    : CUnknown(objectName, outer, phr), m_clsid(clsid), m_pLock(lock) {}

CBaseFilter::~CBaseFilter() {
    if (m_pClock)
        m_pClock->Release();
}

STDMETHODIMP CBaseFilter::NonDelegatingQueryInterface(REFIID riid, void** ppv) {
    if (riid == IID_IBaseFilter || riid == IID_IMediaFilter || riid == IID_IPersist)
        return GetInterface(static_cast<IBaseFilter*>(this), ppv);
    return CUnknown::NonDelegatingQueryInterface(riid, ppv);
}

STDMETHODIMP CBaseFilter::GetClassID(CLSID* clsid) {
    if (!clsid)
        return E_POINTER;
    *clsid = m_clsid;
    return S_OK;
}

// A pin that fails does not hold up the others, and the filter ends up stopped in any case. The
// return value is the first failure.
STDMETHODIMP CBaseFilter::Stop() {
    CAutoLock lock(m_pLock);
    HRESULT result = S_OK;
    if (m_State != State_Stopped) {
        for (int i = 0; i < GetPinCount(); ++i) {
            CBasePin* pin = GetPin(i);
            if (pin && pin->IsConnected()) {
                HRESULT hr = pin->Inactive();
                if (FAILED(hr) && SUCCEEDED(result))
                    result = hr;
            }
        }
    }
    m_State = State_Stopped;
    return result;
}

// Pins are activated only when coming from the stopped state; from running, just the state
// changes.
STDMETHODIMP CBaseFilter::Pause() {
    CAutoLock lock(m_pLock);
    if (m_State == State_Stopped) {
        for (int i = 0; i < GetPinCount(); ++i) {
            CBasePin* pin = GetPin(i);
            if (pin && pin->IsConnected()) {
                HRESULT hr = pin->Active();
                if (FAILED(hr)) {
                    // The filter stays stopped: the pins activated so far
                    // are stopped again.
                    for (int done = 0; done < i; ++done) {
                        // done ends before i, so the pin whose Active failed gets no Inactive: if
                        // pin 2 fails, pins 0 and 1 are undone.
                        CBasePin* active = GetPin(done);
                        if (active && active->IsConnected())
                            active->Inactive();
                    }
                    return hr;
                }
            }
        }
    }
    m_State = State_Paused;
    return S_OK;
}

STDMETHODIMP CBaseFilter::Run(REFERENCE_TIME start) {
    CAutoLock lock(m_pLock);
    if (m_State == State_Stopped) {
        // The pins have to be active before they run. Pause takes m_pLock again on this thread, so
        // the lock must allow nested entry.
        HRESULT hr = Pause();
        if (FAILED(hr))
            return hr;
    }
    m_tStart = start;
    // On a filter that already runs, only the start time is replaced; the pins are not called
    // again.
    if (m_State != State_Running) {
        for (int i = 0; i < GetPinCount(); ++i) {
            CBasePin* pin = GetPin(i);
            if (pin && pin->IsConnected()) {
                HRESULT hr = pin->Run(start);
                if (FAILED(hr))
                    return hr;
            }
        }
    }
    m_State = State_Running;
    return S_OK;
}

// The timeout is unused: Stop, Pause and Run above do their work before they return, so there is
// no pending change to wait for.
STDMETHODIMP CBaseFilter::GetState(DWORD, FILTER_STATE* state) {
    if (!state)
        return E_POINTER;
    *state = m_State;
    return S_OK;
}

STDMETHODIMP CBaseFilter::SetSyncSource(IReferenceClock* clock) {
    CAutoLock lock(m_pLock);
    // The new clock is referenced before the old one is released, so setting the same clock again
    // cannot destroy it in between.
    if (clock)
        clock->AddRef();
    if (m_pClock)
        m_pClock->Release();
    m_pClock = clock;
    return S_OK;
}

STDMETHODIMP CBaseFilter::GetSyncSource(IReferenceClock** clock) {
    if (!clock)
        return E_POINTER;
    CAutoLock lock(m_pLock);
    *clock = m_pClock;
    if (m_pClock)
        m_pClock->AddRef();
    return S_OK;
}

// Stream time is the clock's time less the start time given to Run, in units of 100 ns: a clock at
// 15,000,000 with a start of 10,000,000 gives 5,000,000, half a second. It exists only while the
// filter runs with a clock.
HRESULT CBaseFilter::StreamTime(REFERENCE_TIME* time) {
    if (!time)
        return E_POINTER;
    if (!m_pClock || m_State != State_Running)
        return E_FAIL;
    REFERENCE_TIME now = 0;
    HRESULT hr = m_pClock->GetTime(&now);
    if (FAILED(hr))
        return hr;
    *time = now - m_tStart;
    return S_OK;
}

STDMETHODIMP CBaseFilter::EnumPins(IEnumPins** pins) {
    if (!pins)
        return E_POINTER;
    auto* enumerator = new (std::nothrow) CEnumPins(this, nullptr);
    *pins = enumerator;
    if (!enumerator)
        return E_OUTOFMEMORY;
    enumerator->AddRef();
    return S_OK;
}

// A pin's id is its name, the string that CBasePin::QueryId returns. If two pins share a name, the
// lower index is found. The caller must release the pin.
STDMETHODIMP CBaseFilter::FindPin(LPCWSTR id, IPin** pin) {
    if (!id || !pin)
        return E_POINTER;
    CAutoLock lock(m_pLock);
    for (int i = 0; i < GetPinCount(); ++i) {
        CBasePin* candidate = GetPin(i);
        if (candidate && std::wcscmp(candidate->Name(), id) == 0)
            return GetInterface(static_cast<IPin*>(candidate), reinterpret_cast<void**>(pin));
    }
    *pin = nullptr;
    return VFW_E_NOT_FOUND;
}

STDMETHODIMP CBaseFilter::QueryFilterInfo(FILTER_INFO* info) {
    if (!info)
        return E_POINTER;
    CAutoLock lock(m_pLock);
    // One place is kept for the terminator, which copy does not write. With MAX_FILTER_NAME at
    // 128, a name of 200 characters is cut to 127.
    size_t length = m_name.size() < MAX_FILTER_NAME - 1 ? m_name.size() : MAX_FILTER_NAME - 1;
    m_name.copy(info->achName, length);
    info->achName[length] = L'\0';
    info->pGraph = m_pGraph;
    if (m_pGraph)
        m_pGraph->AddRef();
    return S_OK;
}

STDMETHODIMP CBaseFilter::JoinFilterGraph(IFilterGraph* graph, LPCWSTR name) {
    CAutoLock lock(m_pLock);
    // No reference is kept on the graph or the sink. The graph holds its filters, so counting back
    // would form a cycle that keeps both alive. The graph must call this with null before it goes
    // away.
    m_pGraph = graph;
    m_pSink = nullptr;
    if (graph) {
        if (SUCCEEDED(graph->QueryInterface(IID_IMediaEventSink, reinterpret_cast<void**>(&m_pSink))))
            m_pSink->Release();
        else
            m_pSink = nullptr;
    }
    m_name = (graph && name) ? name : L"";
    return S_OK;
}

STDMETHODIMP CBaseFilter::QueryVendorInfo(LPWSTR*) { return E_NOTIMPL; }

// E_NOTIMPL means that the filter is in no graph, or in one without IMediaEventSink.
HRESULT CBaseFilter::NotifyEvent(long code, LONG_PTR param1, LONG_PTR param2) {
    IMediaEventSink* sink = m_pSink;
    if (!sink)
        return E_NOTIMPL;
    return sink->Notify(code, param1, param2);
}
