#include "filters/receive/GraphControl.h"

namespace graph_control {

HRESULT Stop(IFilterGraph* graph) {
    CComRef<IMediaControl> control;
    HRESULT hr = graph->QueryInterface(IID_IMediaControl, control.PutVoid());
    return SUCCEEDED(hr) ? control->Stop() : hr;
}

HRESULT Run(IFilterGraph* graph) {
    CComRef<IMediaControl> control;
    HRESULT hr = graph->QueryInterface(IID_IMediaControl, control.PutVoid());
    if (FAILED(hr))
        return hr;
    hr = control->Run();
    return SUCCEEDED(hr) ? S_OK : hr;
}

HRESULT DisconnectAll(IFilterGraph* graph) {
    CComRef<IEnumFilters> filters;
    HRESULT hr = graph->EnumFilters(filters.Put());
    if (FAILED(hr))
        return hr;
    HRESULT result = S_OK;
    CComRef<IBaseFilter> filter;
    while (filters->Next(1, filter.Put(), nullptr) == S_OK) {
        CComRef<IEnumPins> pins;
        if (FAILED(filter->EnumPins(pins.Put())))
            continue;
        CComRef<IPin> pin;
        while (pins->Next(1, pin.Put(), nullptr) == S_OK) {
            CComRef<IPin> peer;
            if (SUCCEEDED(pin->ConnectedTo(peer.Put()))) {
                const HRESULT disconnected = graph->Disconnect(pin.Get());
                if (FAILED(disconnected) && SUCCEEDED(result))
                    result = disconnected;
            }
        }
    }
    return result;
}

HRESULT Render(IFilterGraph* graph, IPin* pin) {
    CComRef<IGraphBuilder> builder;
    HRESULT hr = graph->QueryInterface(IID_IGraphBuilder, builder.PutVoid());
    return SUCCEEDED(hr) ? builder->Render(pin) : hr;
}

HRESULT Disconnect(IFilterGraph* graph, IPin* pin) {
    CComRef<IPin> peer;
    if (SUCCEEDED(pin->ConnectedTo(peer.Put()))) {
        const HRESULT hr = graph->Disconnect(peer.Get());
        if (FAILED(hr))
            return hr;
    }
    return graph->Disconnect(pin);
}

bool FindFilter(IFilterGraph* graph, const WCHAR* name, CComRef<IBaseFilter>& filter) {
    return SUCCEEDED(graph->FindFilterByName(name, filter.Put())) && filter;
}

bool HasPin(IBaseFilter* filter, const WCHAR* name) {
    CComRef<IEnumPins> pins;
    if (FAILED(filter->EnumPins(pins.Put())))
        return false;
    CComRef<IPin> pin;
    while (pins->Next(1, pin.Put(), nullptr) == S_OK) {
        PIN_INFO info = {};
        if (SUCCEEDED(pin->QueryPinInfo(&info))) {
            if (info.pFilter)
                info.pFilter->Release();
            if (lstrcmpW(info.achName, name) == 0)
                return true;
        }
    }
    return false;
}

bool FindOutputPin(IBaseFilter* filter, int n, CComRef<IPin>& found) {
    CComRef<IEnumPins> pins;
    if (FAILED(filter->EnumPins(pins.Put())))
        return false;
    CComRef<IPin> pin;
    while (pins->Next(1, pin.Put(), nullptr) == S_OK) {
        PIN_DIRECTION direction;
        if (SUCCEEDED(pin->QueryDirection(&direction)) && direction == PINDIR_OUTPUT && n-- == 0) {
            pin->AddRef();
            *found.Put() = pin.Get();
            return true;
        }
    }
    return false;
}

}  // namespace graph_control
