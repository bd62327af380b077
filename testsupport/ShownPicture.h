// The picture a filter graph shows, read from the renderer whose input is
// connected (Wine's quartz faults when a renderer without a connection, or
// the graph forwarding to one, is asked for its image). VMR9 hands it out
// while running, the old video renderer only while paused. Also builds into
// benches, so it reports by result, not by test assertions.
#pragma once

#include <strmif.h>

#include <cstdint>

namespace lumarq::test {

// The first pixel (0x00RRGGBB) of the picture the graph's connected
// renderer shows now; false while it shows none or will not hand it out.
bool ShownPixel(IGraphBuilder* graph, uint32_t& pixel);

// The flat colour (0x00RRGGBB) of a simulated service's pictures.
uint32_t ServiceRgb(uint16_t serviceId);

}  // namespace lumarq::test
