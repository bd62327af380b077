/*
 * Reads one pixel of a renderer's current image, for comparison with the flat colour a simulated
 * service should show. ShownPixel first asks HasConnectedInput, then takes a copy of the image in
 * a buffer of fixed size and checks its header before it reads behind it.
 */
#include "testsupport/ShownPicture.h"

#include <control.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "sim/broadcast/Mpeg2Video.h"
#include "sim/sourcefilters/EsFormats.h"

namespace lumarq::test {

namespace {

// The largest picture of the simulated broadcast.
constexpr long kLargestWidth = 720;
constexpr long kLargestHeight = 576;
constexpr long kBytesPerPixel = 4;

}  // namespace

bool HasConnectedInput(IBaseFilter* filter) {
    IEnumPins* pins = nullptr;
    if (!filter || FAILED(filter->EnumPins(&pins)))
        return false;
    bool connected = false;
    IPin* pin = nullptr;
    // The flag is tested before Next, so no further pin is fetched, and left unreleased, once a
    // connected one is found.
    while (!connected && pins->Next(1, &pin, nullptr) == S_OK) {
        // Starts as output, so a pin is taken for an input only when it says so itself.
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

bool ShownPixel(IBaseFilter* renderer, uint32_t& pixel) {
    if (!HasConnectedInput(renderer))
        return false;
    IBasicVideo* video = nullptr;
    if (FAILED(renderer->QueryInterface(IID_IBasicVideo, reinterpret_cast<void**>(&video))))
        return false;
    // Wine's VMR9 answers the size query with E_POINTER: room for the
    // largest picture and its header instead. It also answers S_OK when the
    // room is too small, so the header decides whether the picture fits.
    std::vector<uint32_t> image(kLargestWidth * kLargestHeight + 64);
    // 720 * 576 + 64 values of 4 bytes make 1,659,136 bytes: the largest picture and 256 bytes for
    // its header, the same bound biSize is held to below.
    const long room = static_cast<long>(image.size() * sizeof(uint32_t));
    long size = room;
    const HRESULT result = video->GetCurrentImage(&size, reinterpret_cast<long*>(image.data()));
    video->Release();
    if (result != S_OK)
        return false;
    const auto* header = reinterpret_cast<const BITMAPINFOHEADER*>(image.data());
    // The buffer starts zeroed, so an image that was never written fails here with biSize 0. A
    // negative height marks rows stored from the top and is accepted.
    if (header->biSize < sizeof(BITMAPINFOHEADER) || header->biSize > 256 || header->biBitCount != 32 ||
        header->biWidth <= 0 || header->biHeight == 0)
        return false;
    // Counted in 64 bits, so large header values cannot wrap: 1280 x 720 with a 40-byte header
    // needs 3,686,440 bytes and is refused.
    const long long bytes = static_cast<long long>(header->biSize) +
                            static_cast<long long>(header->biWidth) * std::llabs(header->biHeight) * kBytesPerPixel;
    if (bytes > room)
        return false;
    std::memcpy(&pixel, reinterpret_cast<const uint8_t*>(image.data()) + header->biSize, sizeof(pixel));
    // The fourth byte of a 32-bit pixel carries no colour and may hold anything, so it is cleared
    // before callers compare.
    pixel &= 0x00FFFFFF;
    return true;
}

uint32_t ServiceRgb(uint16_t serviceId) {
    const sim::YCbCr colour = sim::ServiceColour(serviceId);
    return sim::RgbOf({colour.y, colour.cb, colour.cr});
}

}  // namespace lumarq::test
