// Stand-in of the maker's I-frame decoder library: the picture of the first
// I-frame as a ".bmp" file image, kept until Free_Buf or the next call.
#define QVDEC_BUILDING
#include "lumarq/QvDec.h"

#include <mutex>
#include <vector>

#include "sim/qvdec/IFramePicture.h"

namespace {

std::mutex g_lock;
std::vector<uint8_t> g_image;

}  // namespace

QVDEC_API int __cdecl Dec_I_FrameToBuf(const unsigned char* data, int length, unsigned char** image,
                                       int* imageLength, int* info1, int* info2) {
    if (image == nullptr || imageLength == nullptr || length < 0)
        return 2;
    IFrameInfo info;
    if (!FindIFrame(data, static_cast<std::size_t>(length), info))
        return 1;
    std::lock_guard<std::mutex> hold(g_lock);
    g_image = MakeBitmapFile(data, static_cast<std::size_t>(length), info);
    *image = g_image.data();
    *imageLength = static_cast<int>(g_image.size());
    if (info1 != nullptr)
        *info1 = info.width;
    if (info2 != nullptr)
        *info2 = info.height;
    return 0;
}

QVDEC_API void __cdecl Free_Buf() {
    std::lock_guard<std::mutex> hold(g_lock);
    std::vector<uint8_t>().swap(g_image);
}
