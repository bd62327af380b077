#include "testsupport/ShownPicture.h"

#include <control.h>

#include <vector>

#include "sim/broadcast/Mpeg2Video.h"
#include "sim/sourcefilters/EsFormats.h"

namespace lumarq::test {

namespace {

bool HasConnectedInput(IBaseFilter* filter) {
    IEnumPins* pins = nullptr;
    if (FAILED(filter->EnumPins(&pins)))
        return false;
    bool connected = false;
    IPin* pin = nullptr;
    while (!connected && pins->Next(1, &pin, nullptr) == S_OK) {
        PIN_DIRECTION direction = PINDIR_OUTPUT;
        IPin* peer = nullptr;
        if (SUCCEEDED(pin->QueryDirection(&direction)) && direction == PINDIR_INPUT &&
            SUCCEEDED(pin->ConnectedTo(&peer))) {
            connected = true;
            peer->Release();
        }
        pin->Release();
    }
    pins->Release();
    return connected;
}

// The renderer that shows the video: Wine's quartz faults when a renderer
// without a connection is asked for its image, and a graph may hold one.
IBasicVideo* ConnectedRenderer(IGraphBuilder* graph) {
    IEnumFilters* filters = nullptr;
    if (FAILED(graph->EnumFilters(&filters)))
        return nullptr;
    IBasicVideo* video = nullptr;
    IBaseFilter* filter = nullptr;
    while (!video && filters->Next(1, &filter, nullptr) == S_OK) {
        IBasicVideo* candidate = nullptr;
        const bool has = SUCCEEDED(filter->QueryInterface(IID_IBasicVideo, reinterpret_cast<void**>(&candidate)));
        if (has) {
            if (HasConnectedInput(filter))
                video = candidate;
            else
                candidate->Release();
        }
        filter->Release();
    }
    filters->Release();
    return video;
}

}  // namespace

bool ShownPixel(IGraphBuilder* graph, uint32_t& pixel) {
    if (!graph)
        return false;
    IBasicVideo* video = ConnectedRenderer(graph);
    if (!video)
        return false;
    // Wine's VMR9 answers the size query with E_POINTER: room for the
    // largest picture of the simulated broadcast and its header instead.
    std::vector<long> image(720 * 576 + 64);
    long size = static_cast<long>(image.size() * sizeof(long));
    const HRESULT result = video->GetCurrentImage(&size, image.data());
    video->Release();
    if (FAILED(result))
        return false;
    const auto* header = reinterpret_cast<const BITMAPINFOHEADER*>(image.data());
    if (header->biBitCount != 32 || header->biSize >= sizeof(long) * image.size())
        return false;
    pixel = *reinterpret_cast<const uint32_t*>(reinterpret_cast<const uint8_t*>(image.data()) + header->biSize) &
            0x00FFFFFF;
    return true;
}

uint32_t ServiceRgb(uint16_t serviceId) {
    const sim::YCbCr colour = sim::ServiceColour(serviceId);
    return sim::RgbOf({colour.y, colour.cb, colour.cr});
}

}  // namespace lumarq::test
