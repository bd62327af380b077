// The stand-in decoder's picture finder on any bytes: a found picture has a
// size in range and lies inside the data, and its bitmap file image has the
// length its header states.

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "sim/qvdec/IFramePicture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    IFrameInfo info;
    if (!FindIFrame(data, size, info))
        return 0;
    if (info.width < 1 || info.width > 2048 || info.height < 1 || info.height > 2048 || info.pictureOffset + 6 > size)
        std::abort();
    const std::vector<uint8_t> file = MakeBitmapFile(data, size, info);
    const uint32_t stated = file[2] | (file[3] << 8) | (file[4] << 16) | (uint32_t(file[5]) << 24);
    if (file.size() < 54 || stated != file.size())
        std::abort();
    return 0;
}
