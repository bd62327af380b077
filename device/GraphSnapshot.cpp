// Snapshots of the picture on show: the grab by decoder set, the bitmap
// file, and its scaled copy under the same path.
#include <windows.h>
#include <olectl.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "device/DeviceGraph.h"
#include "device/SnapshotFormat.h"

namespace {

// A file that is written whole or not at all: a failed write removes it.
bool WriteWholeFile(const char* path, const void* first, DWORD firstSize, const void* second, DWORD secondSize) {
    if (!path || !*path)
        return false;
    // CREATE_ALWAYS empties an existing file at once, so after a failed write the earlier content
    // is gone as well.
    HANDLE file = CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    DWORD written = 0;
    // WriteFile can report success with fewer bytes than asked, so the count is compared too.
    bool ok = WriteFile(file, first, firstSize, &written, nullptr) && written == firstSize;
    if (ok && secondSize > 0)
        ok = WriteFile(file, second, secondSize, &written, nullptr) && written == secondSize;
    // CloseHandle stands first so that it runs even after a failed write. The delete below depends
    // on it: the file was opened without sharing and cannot be deleted while this handle is open.
    ok = CloseHandle(file) && ok;
    if (!ok)
        DeleteFileA(path);
    return ok;
}

void TraceGrab(long size, HRESULT hr) {
    char text[64];
    std::snprintf(text, sizeof(text), "--- size : %d ,  hr : %d  ---", static_cast<int>(size), static_cast<int>(hr));
    OutputDebugStringA(text);
}

// The memory a decoder handed over, locked for as long as it lives.
class LockedHandle {
public:
    // This class only locks and unlocks; freeing the handle stays with the caller and has to wait
    // until the object is gone. A null handle or a failed lock leaves m_bytes null, which then
    // reads as a size of 0.
    explicit LockedHandle(HGLOBAL handle)
        : m_handle(handle), m_bytes(handle ? static_cast<const BYTE*>(GlobalLock(handle)) : nullptr) {}
    ~LockedHandle() {
        if (m_bytes)
            GlobalUnlock(m_handle);
    }
    // A copy would unlock the same handle a second time.
    LockedHandle(const LockedHandle&) = delete;
    LockedHandle& operator=(const LockedHandle&) = delete;

    const BYTE* Bytes() const { return m_bytes; }
    std::size_t Size() const { return m_bytes ? GlobalSize(m_handle) : 0; }

private:
    HGLOBAL m_handle;
    const BYTE* m_bytes;
};

}  // namespace

// Picks the grab by decoder set; each grab fills a bitmap file in memory, which ScaleSnapshotFile
// then writes and resizes. A return of 1 does not prove that a file exists: set 1 shows the
// decoder's property pages instead, and an unlisted set does nothing, yet both return 1.
int CDeviceGraph::SaveVideoSnapshot(const char* path) {
    std::vector<BYTE> file;
    switch (m_mpeg2DecoderSet) {
    case 1:
        ShowDecoderPropertyPages();
        return 1;
    case 2: {
        // While the play thread renders it holds the renderer's lock across
        // the connection, and an image request from this thread would wait
        // on it for good: a snapshot in the middle of a switch fails.
        if (!m_pVideoDecoder || m_playThreadBusy)
            return 0;
        ComRef<IBasicVideo> video = ConnectedVideoRenderer(m_pGraph.get());
        if (!video || !GrabRendererImage(video.get(), file))
            return 0;
        return ScaleSnapshotFile(path, file, snapshot::GrabSource::Renderer);
    }
    case 4:
        if (!SnapshotFromSet4(file))
            return 0;
        return ScaleSnapshotFile(path, file, snapshot::GrabSource::Decoder);
    case 5:
        if (!SnapshotFromSet5(file))
            return 0;
        return ScaleSnapshotFile(path, file, snapshot::GrabSource::Decoder);
    default:
        return 1;
    }
}

// The renderer that shows the graph's picture: VMR9 or whichever renderer
// the graph connected. Only a renderer with its input connected is asked:
// Wine's renderers (and a graph, which forwards to the first one it holds)
// fault when an unconnected one is asked for its image.
ComRef<IBasicVideo> CDeviceGraph::ConnectedVideoRenderer(IFilterGraph* graph) {
    ComRef<IBasicVideo> video;
    ComRef<IEnumFilters> filters;
    if (!graph || FAILED(graph->EnumFilters(filters.put())))
        return video;
    ComRef<IBaseFilter> filter;
    // Next answers S_FALSE at the end of the list, which SUCCEEDED would accept, so the loop
    // compares with S_OK.
    while (filters->Next(1, filter.put(), nullptr) == S_OK) {
        if (HasConnectedInput(filter.get()) && SUCCEEDED(QueryInto(filter.get(), IID_IBasicVideo, video)))
            return video;
    }
    return video;
}

// The renderer says how large its image is; Wine's VMR9 refuses that
// question, so the native size stands in. The buffer is this call's own:
// the analog grab runs on a worker.
int CDeviceGraph::GrabRendererImage(IBasicVideo* video, std::vector<BYTE>& file) const {
    long size = 0;
    // With a null buffer the renderer only reports the bytes it needs; the picture itself is
    // fetched by the second call below.
    HRESULT hr = video->GetCurrentImage(&size, nullptr);
    TraceGrab(size, hr);
    if (FAILED(hr) || size <= 0) {
        long width = 0;
        long height = 0;
        if (FAILED(video->get_VideoWidth(&width)) || FAILED(video->get_VideoHeight(&height)) || width <= 0 ||
            height <= 0)
            return 0;
        // Reckoned in 64 bits at four bytes a pixel, so large dimensions cannot wrap: 1920 x 1080
        // gives 8,294,400 bytes plus the info header. A picture over the limit becomes size 0,
        // which the next check turns down.
        const unsigned long long pixels = static_cast<unsigned long long>(width) * height * 4;
        size = pixels > snapshot::kMaxImageBytes ? 0 : static_cast<long>(snapshot::kInfoHeaderBytes + pixels);
    }
    // Bounds the allocation whether the size came from the renderer or from the reckoning above.
    if (size <= 0 || static_cast<std::size_t>(size) > snapshot::kMaxImageBytes + snapshot::kInfoHeaderBytes + 1024)
        return 0;
    std::vector<BYTE> image(static_cast<std::size_t>(size), 0);
    // The call takes the buffer size in and may change it, so it gets a copy and the vector's own
    // size stays the upper bound.
    long filled = size;
    hr = video->GetCurrentImage(&filled, reinterpret_cast<long*>(image.data()));
    TraceGrab(filled, hr);
    if (FAILED(hr))
        return 0;
    // A negative count becomes 0 and one beyond the buffer is cut to the buffer's size, so the
    // conversion never reads past the image.
    const std::size_t available = std::min(image.size(), static_cast<std::size_t>(std::max(filled, 0L)));
    // The renderer delivers a packed DIB, without a file header. An empty result means the
    // conversion refused it, and it is reported as failure.
    file = snapshot::FileFromPackedDib(image.data(), available);
    return file.empty() ? 0 : 1;
}

// Property 4 hands a memory handle holding a whole bitmap file; only as many
// bytes as the handle has are taken.
int CDeviceGraph::SnapshotFromSet4(std::vector<BYTE>& file) {
    ComRef<IKsPropertySet> properties;
    if (!QueryDecoderInterface(IID_IKsPropertySet, properties.putVoid()))
        return 0;
    DWORD value = 0;
    DWORD returned = 0;
    // The handle arrives as a 32-bit number. A short answer or a zero is refused before the number
    // is widened to pointer size and used as a handle.
    if (FAILED(properties->Get(kPropSetDecoderSet4, kPropIdDecoderSet4Snapshot, nullptr, 0, &value,
                               sizeof(value), &returned)) ||
        returned < sizeof(value) || value == 0)
        return 0;
    HGLOBAL handle = reinterpret_cast<HGLOBAL>(static_cast<UINT_PTR>(value));
    {
        // The inner block ends the lock before GlobalFree runs. The bytes are copied into the
        // vector here, so nothing refers to the handle's memory afterwards.
        LockedHandle picture(handle);
        file = snapshot::CheckedBitmapFile(picture.Bytes(), picture.Size());
    }
    // The handle belongs to this method once received, so it is freed even when the bitmap check
    // has failed.
    GlobalFree(handle);
    return file.empty() ? 0 : 1;
}

// Unlike set 4, this decoder hands over a packed DIB, so the file header has to be added. The
// handle goes back through the decoder's own FreePicture, after the inner block has unlocked it,
// whether or not the conversion worked.
int CDeviceGraph::SnapshotFromSet5(std::vector<BYTE>& file) {
    ComRef<IH264PostDecoderControl> decoder;
    if (!QueryDecoderInterface(__uuidof(IH264PostDecoderControl), decoder.putVoid()))
        return 0;
    HGLOBAL handle = nullptr;
    if (FAILED(decoder->GetPicture(&handle)) || !handle)
        return 0;
    {
        LockedHandle picture(handle);
        file = snapshot::FileFromPackedDib(picture.Bytes(), picture.Size());
    }
    decoder->FreePicture(handle);
    return file.empty() ? 0 : 1;
}

void CDeviceGraph::ShowDecoderPropertyPages() const {
    ComRef<ISpecifyPropertyPages> pages;
    if (FAILED(QueryInto(m_pVideoDecoder.get(), IID_ISpecifyPropertyPages, pages)))
        return;
    CAUUID ids = {};
    if (FAILED(pages->GetPages(&ids)))
        return;
    IUnknown* object = m_pVideoDecoder.get();
    OleCreatePropertyFrame(m_videoWindow, 0, 0, L"Filter", 1, &object, ids.cElems, ids.pElems, 0, 0, nullptr);
    // GetPages allocates the id array with the COM task allocator and leaves it to the caller. The
    // property frame is modal, so the array is no longer needed by the time it returns.
    CoTaskMemFree(ids.pElems);
}

// Writes the full-size picture to the path, loads it back as a GDI bitmap, stretches it to the
// target size and overwrites the file with the result. The input must be a bitmap file with a
// complete info header, which is why callers go no further with an empty vector.
int CDeviceGraph::ScaleSnapshotFile(const char* path, const std::vector<BYTE>& file, snapshot::GrabSource source) {
    if (!WriteWholeFile(path, file.data(), static_cast<DWORD>(file.size()), nullptr, 0))
        return 0;
    BITMAPINFOHEADER info;
    // Copied out instead of cast, because the header behind the file header need not be aligned
    // for its type.
    std::memcpy(&info, file.data() + snapshot::kFileHeaderBytes, sizeof(info));
    // Stays 0 when there is no splitter control to ask.
    int aspect = 0;
    if (m_pSplitterControl)
        m_pSplitterControl->GetAspectRatio(&aspect);
    // A picture the H.264 decoder makes is taken as 16:9.
    if (source == snapshot::GrabSource::Renderer && IsH264Active())
        aspect = 3;
    // A negative biHeight marks a top-down bitmap; a size needs the magnitude, so -576 becomes
    // 576.
    const snapshot::PictureSize picture = {info.biWidth, info.biHeight < 0 ? -info.biHeight : info.biHeight};
    const snapshot::PictureSize target =
        snapshot::TargetSize(m_snapshotMode, picture, {m_videoWidth, m_videoHeight}, aspect, source);
    // A return of 0 here, or when loading fails below, leaves the unscaled file at the path. Once
    // the bitmap is loaded, a failure deletes the file.
    if (target.width < 1 || target.height < 1)
        return 0;

    // LR_CREATEDIBSECTION keeps the file's own colour format instead of converting it to the
    // display's. The bitmap is a copy in memory, so the same path can be overwritten later.
    HBITMAP loaded = static_cast<HBITMAP>(LoadImageA(nullptr, path, IMAGE_BITMAP, 0, 0,
                                                     LR_LOADFROMFILE | LR_CREATEDIBSECTION));
    if (!loaded)
        return 0;
    HDC screen = GetDC(nullptr);
    HDC sourceDc = CreateCompatibleDC(screen);
    HDC targetDc = CreateCompatibleDC(screen);
    HBITMAP scaled = CreateCompatibleBitmap(screen, target.width, target.height);
    int result = 0;
    if (sourceDc && targetDc && scaled) {
        HGDIOBJ oldSource = SelectObject(sourceDc, loaded);
        HGDIOBJ oldTarget = SelectObject(targetDc, scaled);
        // This mode drops surplus rows and columns when shrinking instead of blending them.
        SetStretchBltMode(targetDc, COLORONCOLOR);
        const BOOL stretched = StretchBlt(targetDc, 0, 0, target.width, target.height, sourceDc, 0, 0,
                                          picture.width, picture.height, SRCCOPY);
        // GDI may batch drawing calls; the flush completes the stretch before the bitmap's bits
        // are read.
        GdiFlush();
        // The old objects go back first because GetDIBits needs a bitmap that is not selected into
        // a device context, and a selected bitmap cannot be deleted either.
        SelectObject(sourceDc, oldSource);
        SelectObject(targetDc, oldTarget);
        std::vector<BYTE> scaledInfo = CreateBitmapInfo(scaled);
        if (stretched && !scaledInfo.empty() &&
            WriteBitmapFile(path, reinterpret_cast<BITMAPINFO*>(scaledInfo.data()), scaled, screen))
            result = 1;
    }
    if (scaled)
        DeleteObject(scaled);
    if (targetDc)
        DeleteDC(targetDc);
    if (sourceDc)
        DeleteDC(sourceDc);
    ReleaseDC(nullptr, screen);
    DeleteObject(loaded);
    if (!result)
        DeleteFileA(path);
    return result;
}

// The analog picture is saved at the size it was grabbed, without the target size or aspect
// handling of the digital path.
int CDeviceGraph::SaveAnalogSnapshot(const char* path) {
    if (!m_pAnalogGraph)
        return 0;
    ComRef<IBasicVideo> video = ConnectedVideoRenderer(m_pAnalogGraph.get());
    std::vector<BYTE> file;
    if (!video || !GrabRendererImage(video.get(), file))
        return 0;
    return WriteWholeFile(path, file.data(), static_cast<DWORD>(file.size()), nullptr, 0) ? 1 : 0;
}

// Returns the info header and room for its colour table as one block of bytes, to be cast to
// BITMAPINFO by the caller. A null or unreadable bitmap gives an empty vector.
std::vector<BYTE> CDeviceGraph::CreateBitmapInfo(HBITMAP bitmap) {
    BITMAP description = {};
    if (!bitmap || !GetObjectW(bitmap, sizeof(description), &description))
        return {};
    // The depth is rounded up to the next one a DIB can have: one plane of 15 bits becomes 16,
    // while 32 stays 32.
    int bits = description.bmPlanes * description.bmBitsPixel;
    for (int step : {1, 4, 8, 16, 24, 32}) {
        if (bits <= step) {
            bits = step;
            break;
        }
    }
    // 8 bits reserve 256 table entries, or 1024 bytes; 24 and 32 bits hold their colours in the
    // pixels and need no table.
    const DWORD colours = bits < 24 ? 1u << bits : 0;
    std::vector<BYTE> info(sizeof(BITMAPINFOHEADER) + colours * sizeof(RGBQUAD), 0);
    auto* header = reinterpret_cast<BITMAPINFOHEADER*>(info.data());
    header->biSize = sizeof(BITMAPINFOHEADER);
    header->biWidth = description.bmWidth;
    header->biHeight = description.bmHeight;
    header->biPlanes = description.bmPlanes;
    header->biBitCount = static_cast<WORD>(bits);
    header->biClrUsed = colours;
    header->biCompression = BI_RGB;
    // Rows are padded to 32 bits: 101 pixels of 24 bits are 2424 bits, (2424 + 31) / 32 is 76, and
    // 76 * 4 gives 304 bytes instead of 303.
    header->biSizeImage = (description.bmWidth * bits + 31) / 32 * 4 * description.bmHeight;
    return info;
}

// Expects the block made by CreateBitmapInfo: biSizeImage sets the pixel buffer and biClrUsed the
// length of the colour table, so neither may disagree with the memory behind the info pointer.
BOOL CDeviceGraph::WriteBitmapFile(const char* path, BITMAPINFO* info, HBITMAP bitmap, HDC dc) {
    if (!info || !bitmap || !dc || info->bmiHeader.biSizeImage == 0)
        return FALSE;
    BITMAPINFOHEADER& header = info->bmiHeader;
    // GetDIBits writes the colour table behind the header; the info was
    // made with room for it.
    std::vector<BYTE> pixels(header.biSizeImage);
    if (GetDIBits(dc, bitmap, 0, static_cast<UINT>(header.biHeight < 0 ? -header.biHeight : header.biHeight),
                  pixels.data(), info, DIB_RGB_COLORS) == 0)
        return FALSE;
    // The pixels start behind both headers and the table. With 256 colours the info part is 40 +
    // 1024 = 1064 bytes, and the file header's size counts in front of it.
    const DWORD infoBytes = sizeof(BITMAPINFOHEADER) + header.biClrUsed * sizeof(RGBQUAD);
    const auto fileHeader = snapshot::FileHeader(snapshot::kFileHeaderBytes + infoBytes + header.biSizeImage,
                                                 snapshot::kFileHeaderBytes + infoBytes);
    std::vector<BYTE> head(fileHeader.begin(), fileHeader.end());
    head.insert(head.end(), reinterpret_cast<const BYTE*>(info), reinterpret_cast<const BYTE*>(info) + infoBytes);
    // Headers and pixels go out as two writes to one file, which saves joining them in memory
    // first.
    return WriteWholeFile(path, head.data(), static_cast<DWORD>(head.size()), pixels.data(),
                          static_cast<DWORD>(pixels.size()))
               ? TRUE
               : FALSE;
}
