// The picture a renderer shows, read while the graph runs (VMR9 hands it
// out running; Wine's old video renderer only while paused). Wine's quartz
// faults when a renderer without a connection is asked for its image, so
// only a renderer whose input is connected is asked. Also builds into
// benches, so it reports by result, not by test assertions.
#pragma once

#include <strmif.h>

#include <cstdint>

namespace lumarq::test {

// Whether one of the filter's input pins is connected.
bool HasConnectedInput(IBaseFilter* filter);

// The first pixel (0x00RRGGBB) of the picture the renderer shows now; false
// while its input is not connected, it shows nothing, or what it hands out
// is not a 32-bit picture that fits the room given.
bool ShownPixel(IBaseFilter* renderer, uint32_t& pixel);

// The flat colour (0x00RRGGBB) of a simulated service's pictures.
uint32_t ServiceRgb(uint16_t serviceId);

}  // namespace lumarq::test
