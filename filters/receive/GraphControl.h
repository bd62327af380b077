// What the receive filter does to the graph it sits in: stop, run, find
// filters and pins by name, render a pin.
#pragma once

#include <dshow.h>

#include "lumarq/ComRef.h"

namespace graph_control {

// IMediaControl::Stop and Run of the graph.
HRESULT Stop(IFilterGraph* graph);
HRESULT Run(IFilterGraph* graph);
// IGraphBuilder::Render.
HRESULT Render(IFilterGraph* graph, IPin* pin);
// Disconnects the pin and its peer through the graph.
HRESULT Disconnect(IFilterGraph* graph, IPin* pin);

// The filter added under this name, or false.
bool FindFilter(IFilterGraph* graph, const WCHAR* name, ComRef<IBaseFilter>& filter);
// Whether the filter has a pin of this name.
bool HasPin(IBaseFilter* filter, const WCHAR* name);
// The output pin at index n among the filter's output pins, in enumeration
// order.
bool FindOutputPin(IBaseFilter* filter, int n, ComRef<IPin>& pin);

}  // namespace graph_control
