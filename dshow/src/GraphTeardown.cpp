/*
 * Takes a filter graph apart before its pieces are released. A connected CBasePin holds a
 * reference on its peer, which counts on the peer's filter, so filters left connected would keep
 * each other alive. The walk goes on after a failure and returns the first one.
 */
#include "dshow/GraphTeardown.h"

HRESULT DisconnectAllPins(IFilterGraph* graph) {
    if (!graph)
        return E_POINTER;
    ComRef<IEnumFilters> filters;
    HRESULT result = graph->EnumFilters(filters.put());
    if (FAILED(result))
        return result;
    ComRef<IBaseFilter> filter;
    while (filters->Next(1, filter.put(), nullptr) == S_OK) {
        ComRef<IEnumPins> pins;
        const HRESULT enumerated = filter->EnumPins(pins.put());
        if (FAILED(enumerated)) {
            if (SUCCEEDED(result))
                result = enumerated;
            continue;
        }
        ComRef<IPin> pin;
        while (pins->Next(1, pin.put(), nullptr) == S_OK) {
            ComRef<IPin> peer;
            // An unconnected pin fails here and is passed over. Disconnect drops only the side it
            // is given; the peer's side follows when its own filter is visited.
            if (FAILED(pin->ConnectedTo(peer.put())))
                continue;
            const HRESULT disconnected = graph->Disconnect(pin.get());
            if (FAILED(disconnected) && SUCCEEDED(result))
                result = disconnected;
        }
    }
    return result;
}

void RemoveAndRelease(IFilterGraph* graph, ComRef<IBaseFilter>& filter) {
    if (graph && filter)
        graph->RemoveFilter(filter.get());
    filter.Reset();
}
