/*
 * Loads, holds and draws the bitmaps of skin objects and reports clicks and text changes to the
 * parent window. A picture file has to pass a check of its bytes before GDI loads it, and a check
 * of its dimensions before a CSkinBitmap takes the handle. CSkinPicture paints the image set on
 * the static control first and its own loaded picture over it. Clicks and changes are posted, so
 * the parent handles them after the control's handler has returned.
 */
#include "skin/SkinBitmap.h"

#include <vector>

#include "lumarq/SkinMessages.h"
#include "skin/SkinFolder.h"

namespace {

bool FileIsWholeBmp(const char* path) {
    HANDLE file = ::CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    bool whole = false;
    LARGE_INTEGER size = {};
    // The limit of 256 MB bounds the buffer and keeps the size within a DWORD, so the cast in the
    // read below loses nothing.
    if (::GetFileSizeEx(file, &size) && size.QuadPart > 0 && size.QuadPart < (256ll << 20)) {
        std::vector<unsigned char> bytes(static_cast<size_t>(size.QuadPart));
        DWORD read = 0;
        whole = ::ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr) &&
                read == bytes.size() && IsWholeBmp(bytes.data(), bytes.size(), kMaxSkinPictureSide);
    }
    ::CloseHandle(file);
    return whole;
}

}  // namespace

int CSkinBitmap::LoadFromFile(const char* path) {
    // The old bitmap goes first, so after any failure below the object is empty and HasImage() is
    // false.
    DeleteObject();
    if (!path || !*path || !FileIsWholeBmp(path))
        return 0;
    HANDLE image = ::LoadImageA(nullptr, path, IMAGE_BITMAP, 0, 0,
                                LR_LOADFROMFILE | LR_CREATEDIBSECTION | LR_DEFAULTSIZE);
    if (!image)
        return 0;
    BITMAP info = {};
    // The handle isn't attached yet, so it has to be freed by hand when its dimensions are
    // refused.
    if (!::GetObjectA(image, sizeof info, &info) || info.bmWidth <= 0 || info.bmHeight <= 0 ||
        info.bmWidth > kMaxSkinPictureSide || info.bmHeight > kMaxSkinPictureSide) {
        ::DeleteObject(image);
        return 0;
    }
    Attach(image);
    return 1;
}

void CSkinBitmap::SetName(const CString& name) {
    name_ = name;
    fileName_ = name + ".BMP";
}

int CSkinBitmap::LoadByName(const char* path) {
    CString file = path ? CString(path) : CString();
    // fileName_ only tells whether a name was set; the path itself is built from name_.
    if (file.IsEmpty() && !fileName_.IsEmpty())
        file = SkinFilePath(name_, ".BMP");
    // Has to return before LoadFromFile, which would delete the current bitmap even for an empty
    // path.
    if (file.IsEmpty())
        return 0;
    return LoadFromFile(file);
}

// A null handle just clears the object. The handle must not be the one already held, since that is
// deleted before the attach.
void CSkinBitmap::Assign(HBITMAP bitmap) {
    DeleteObject();
    if (bitmap)
        Attach(bitmap);
}

CSize CSkinBitmap::Size() const {
    BITMAP info = {};
    if (!m_hObject || !GetBitmap(&info))
        return CSize(0, 0);
    return CSize(info.bmWidth, info.bmHeight);
}

int CSkinBitmap::RegionFromBitmap(CBitmap* bitmap, CRgn* region) {
    // Emptied first, because Attach needs an object without a handle, and so that a return of 0
    // leaves no old shape behind.
    region->DeleteObject();
    if (!bitmap || !bitmap->m_hObject)
        return 0;
    const SkinPixels pixels = ReadSkinPixels(*bitmap);
    if (pixels.width == 0)
        return 0;
    // Collects the runs of magenta pixels and cuts them out of the full rectangle; the region
    // object then owns the resulting handle.
    region->Attach(RegionWithoutRuns(pixels.width, pixels.height,
                                     KeyColourRuns(pixels, kSkinMagenta, pixels.width, pixels.height)));
    return 1;
}

// The caller owns the returned bitmap. The piece may touch the edge but not cross it: in a bitmap
// 100 wide, x 60 with width 40 is copied, while width 41 gives null.
HBITMAP CopyBitmapPiece(HBITMAP source, int x, int y, int width, int height) {
    BITMAP info = {};
    if (!source || width <= 0 || height <= 0 || x < 0 || y < 0 || !::GetObjectA(source, sizeof info, &info) ||
        x + width > info.bmWidth || y + height > info.bmHeight)
        return nullptr;
    HDC screen = ::GetDC(nullptr);
    HDC from = ::CreateCompatibleDC(screen);
    HDC to = ::CreateCompatibleDC(screen);
    // Made from the screen DC, because a fresh memory DC holds a monochrome bitmap and would yield
    // a monochrome copy.
    HBITMAP piece = ::CreateCompatibleBitmap(screen, width, height);
    if (piece) {
        HGDIOBJ oldFrom = ::SelectObject(from, source);
        HGDIOBJ oldTo = ::SelectObject(to, piece);
        ::BitBlt(to, 0, 0, width, height, from, x, y, SRCCOPY);
        ::SelectObject(from, oldFrom);
        ::SelectObject(to, oldTo);
    }
    ::DeleteDC(from);
    ::DeleteDC(to);
    ::ReleaseDC(nullptr, screen);
    return piece;
}

BEGIN_MESSAGE_MAP(CSkinPicture, CStatic)
    ON_WM_PAINT()
    ON_WM_SIZE()
    ON_WM_LBUTTONUP()
END_MESSAGE_MAP()

void CSkinPicture::LoadBitmap(const CString& name) { own_.LoadFromFile(SkinPicturePath(name)); }

void CSkinPicture::SetBitmap(HBITMAP bitmap) { held_.Assign(bitmap); }

void CSkinPicture::UpdateScale(int, int, const RECT&, const RECT&, float fx, float fy) {
    // OnPaint uses the same limit of 7 to choose between stretching and plain copying, so the two
    // must change together.
    if (zoomType_ > 7) {
        scaleX_ = fx;
        scaleY_ = fy;
    }
    Invalidate(TRUE);
}

void CSkinPicture::PreSubclassWindow() {
    CStatic::PreSubclassWindow();
    // With CS_PARENTDC the control would draw with the parent's clipping and could paint outside
    // itself. The picture must be loaded before subclassing for this to take effect, and the
    // change applies to the whole window class.
    if (own_.HasImage())
        ::SetClassLongA(m_hWnd, GCL_STYLE, ::GetClassLongA(m_hWnd, GCL_STYLE) & ~CS_PARENTDC);
}

void CSkinPicture::OnPaint() {
    CPaintDC dc(this);
    RECT client;
    GetClientRect(&client);
    CDC memory;
    memory.CreateCompatibleDC(&dc);
    // The handle still belongs to the static control, so it is only selected here and not deleted.
    HBITMAP image = reinterpret_cast<HBITMAP>(SendMessage(STM_GETIMAGE, IMAGE_BITMAP, 0));
    BITMAP info = {};
    if (image && ::GetObjectA(image, sizeof info, &info)) {
        HGDIOBJ old = memory.SelectObject(image);
        if (zoomType_ > 7) {
            // The control has been sized to its scaled rectangle: the whole
            // image is stretched into it.
            const int oldMode = dc.SetStretchBltMode(COLORONCOLOR);
            dc.StretchBlt(client.left, client.top, client.right - client.left, client.bottom - client.top,
                          &memory, 0, 0, info.bmWidth, info.bmHeight, SRCCOPY);
            dc.SetStretchBltMode(oldMode);
        } else {
            // Copies one to one from the top left corner, so a smaller control shows just that
            // part of the image.
            dc.BitBlt(client.left, client.top, client.right - client.left, client.bottom - client.top, &memory, 0,
                      0, SRCCOPY);
        }
        memory.SelectObject(old);
    }
    // Drawn second and therefore on top, and not stretched, whatever the zoom type.
    if (own_.HasImage()) {
        HGDIOBJ old = memory.SelectObject(static_cast<HBITMAP>(own_.m_hObject));
        dc.BitBlt(client.left, client.top, client.right - client.left, client.bottom - client.top, &memory, 0, 0,
                  SRCCOPY);
        memory.SelectObject(old);
    }
}

void CSkinPicture::OnSize(UINT type, int cx, int cy) {
    CStatic::OnSize(type, cx, cy);
    // A stretched image depends on the whole client area, so repainting only the newly exposed
    // strip would leave parts at the old scale.
    Invalidate(TRUE);
}

void CSkinPicture::OnLButtonUp(UINT flags, CPoint point) {
    // Posted with lParam 0, in the form of a menu command, so the parent's handler doesn't run
    // inside this one.
    if (CWnd* parent = GetParent())
        parent->PostMessage(WM_COMMAND, static_cast<WPARAM>(commandId_), 0);
    CStatic::OnLButtonUp(flags, point);
}

BEGIN_MESSAGE_MAP(CSkinEdit, CEdit)
    ON_CONTROL_REFLECT(EN_CHANGE, OnChange)
END_MESSAGE_MAP()

void CSkinEdit::SetNumberOnly(BOOL numberOnly) {
    numberOnly_ = numberOnly;
    // The style can only be changed on an existing window; before that, just the flag is kept.
    if (numberOnly && m_hWnd)
        ModifyStyle(0, ES_NUMBER);
}

void CSkinEdit::OnChange() {
    // wParam carries this object's address, so the edit box must still exist when the parent gets
    // to the message. lParam holds the low 16 bits of the id: 0x12345 arrives as 0x2345.
    if (CWnd* parent = GetParent())
        parent->PostMessage(WM_SKIN_EDIT, reinterpret_cast<WPARAM>(this), static_cast<LPARAM>(commandId_ & 0xFFFF));
}
