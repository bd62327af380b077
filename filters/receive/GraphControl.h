// What the receive filter does to the graph it sits in: stop, run, find
// filters and pins by name, take every connection apart, render a pin.
#pragma once

#include <dshow.h>

// Owns one COM reference.
template <typename T>
class CComRef {
public:
    CComRef() = default;
    ~CComRef() { Reset(); }
    CComRef(const CComRef&) = delete;
    CComRef& operator=(const CComRef&) = delete;

    void Reset() {
        if (m_p)
            m_p->Release();
        m_p = nullptr;
    }
    T* Get() const { return m_p; }
    T* operator->() const { return m_p; }
    explicit operator bool() const { return m_p != nullptr; }
    T** Put() {
        Reset();
        return &m_p;
    }
    void** PutVoid() { return reinterpret_cast<void**>(Put()); }

private:
    T* m_p = nullptr;
};

namespace graph_control {

// IMediaControl::Stop and Run of the graph.
HRESULT Stop(IFilterGraph* graph);
HRESULT Run(IFilterGraph* graph);
// Disconnects every pin of every filter in the graph.
HRESULT DisconnectAll(IFilterGraph* graph);
// IGraphBuilder::Render.
HRESULT Render(IFilterGraph* graph, IPin* pin);
// Disconnects the pin and its peer through the graph.
HRESULT Disconnect(IFilterGraph* graph, IPin* pin);

// The filter added under this name, or false.
bool FindFilter(IFilterGraph* graph, const WCHAR* name, CComRef<IBaseFilter>& filter);
// Whether the filter has a pin of this name.
bool HasPin(IBaseFilter* filter, const WCHAR* name);
// The output pin at index n among the filter's output pins, in enumeration
// order.
bool FindOutputPin(IBaseFilter* filter, int n, CComRef<IPin>& pin);

}  // namespace graph_control
