// A playback graph of one decoder set, built as the device layer builds it,
// for tests that reach the decoder stand-ins through the graph object.
#pragma once

#include "device/DeviceGraph.h"

class DecoderSetGraph {
public:
    DecoderSetGraph(int mpeg2Set, int h264Set) {
        m_graph.SetDecoderChoice(mpeg2Set, h264Set);
        m_built = SUCCEEDED(m_graph.BuildPlaybackGraph());
    }
    ~DecoderSetGraph() { m_graph.TeardownPlaybackGraph(); }
    DecoderSetGraph(const DecoderSetGraph&) = delete;
    DecoderSetGraph& operator=(const DecoderSetGraph&) = delete;

    bool Built() const { return m_built; }
    CDeviceGraph& Graph() { return m_graph; }

private:
    CDeviceGraph m_graph;
    bool m_built = false;
};
