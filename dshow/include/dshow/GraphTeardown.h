// Taking a filter graph apart: every connection, or one filter.
#pragma once

#include <dshow.h>

#include "lumarq/ComRef.h"

// Disconnects every connected pin of every filter in the graph, both ends
// of each connection. Goes on past a failure; returns the first one (of the
// enumeration or of a disconnect), else S_OK.
HRESULT DisconnectAllPins(IFilterGraph* graph);

// Removes the filter from the graph, when both are there, and drops the
// reference to it.
void RemoveAndRelease(IFilterGraph* graph, ComRef<IBaseFilter>& filter);
