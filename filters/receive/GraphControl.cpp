/*
 * Each call asks the graph for the interface it needs and holds it in a ComRef only until return,
 * so no reference to the graph is kept between calls. Failures come back as the HRESULT or as
 * false.
 */
#include "filters/receive/GraphControl.h"

namespace graph_control {

HRESULT Stop(IFilterGraph* graph) {
    ComRef<IMediaControl> control;
    HRESULT hr = graph->QueryInterface(IID_IMediaControl, control.putVoid());
    return SUCCEEDED(hr) ? control->Stop() : hr;
}

HRESULT Run(IFilterGraph* graph) {
    ComRef<IMediaControl> control;
    HRESULT hr = graph->QueryInterface(IID_IMediaControl, control.putVoid());
    if (FAILED(hr))
        return hr;
    hr = control->Run();
    // Run gives S_FALSE while some filters are still changing state; that becomes S_OK here.
    return SUCCEEDED(hr) ? S_OK : hr;
}

HRESULT Render(IFilterGraph* graph, IPin* pin) {
    ComRef<IGraphBuilder> builder;
    HRESULT hr = graph->QueryInterface(IID_IGraphBuilder, builder.putVoid());
    return SUCCEEDED(hr) ? builder->Render(pin) : hr;
}

// The graph's Disconnect breaks one side only, so both pins need a call. The peer goes first,
// while the pin can still name it.
HRESULT Disconnect(IFilterGraph* graph, IPin* pin) {
    ComRef<IPin> peer;
    if (SUCCEEDED(pin->ConnectedTo(peer.put()))) {
        const HRESULT hr = graph->Disconnect(peer.get());
        if (FAILED(hr))
            return hr;
    }
    return graph->Disconnect(pin);
}

bool FindFilter(IFilterGraph* graph, const WCHAR* name, ComRef<IBaseFilter>& filter) {
    return SUCCEEDED(graph->FindFilterByName(name, filter.put())) && filter;
}

bool HasPin(IBaseFilter* filter, const WCHAR* name) {
    ComRef<IEnumPins> pins;
    if (FAILED(filter->EnumPins(pins.put())))
        return false;
    ComRef<IPin> pin;
    while (pins->Next(1, pin.put(), nullptr) == S_OK) {
        PIN_INFO info = {};
        if (SUCCEEDED(pin->QueryPinInfo(&info))) {
            // QueryPinInfo adds a reference to the owning filter, which must be released before
            // the early return.
            if (info.pFilter)
                info.pFilter->Release();
            if (lstrcmpW(info.achName, name) == 0)
                return true;
        }
    }
    return false;
}

bool FindOutputPin(IBaseFilter* filter, int n, ComRef<IPin>& found) {
    ComRef<IEnumPins> pins;
    if (FAILED(filter->EnumPins(pins.put())))
        return false;
    ComRef<IPin> pin;
    while (pins->Next(1, pin.put(), nullptr) == S_OK) {
        PIN_DIRECTION direction;
        // n counts down on output pins only: with n = 1, the first output lowers it to 0 and the
        // second matches.
        if (SUCCEEDED(pin->QueryDirection(&direction)) && direction == PINDIR_OUTPUT && n-- == 0) {
            found = pin;
            return true;
        }
    }
    return false;
}

}  // namespace graph_control
