/*
 * Owns one common controls image list and forwards work to it. The list is created, loaded or
 * attached only while the wrapper is empty, and is destroyed with it unless Detach gives it away
 * first. Calls on an empty wrapper return a failure value or 0 instead of reaching the library.
 */
#include "framework/ImageList.h"

#include "framework/App.h"
#include "framework/Gdi.h"

IMPLEMENT_DYNAMIC(CImageList, CObject)

CImageList::~CImageList() { DeleteImageList(); }

BOOL CImageList::Create(int width, int height, UINT flags, int initial, int grow) {
    if (m_hImageList != nullptr)
        return FALSE;
    m_hImageList = ::ImageList_Create(width, height, flags, initial, grow);
    return m_hImageList != nullptr;
}

BOOL CImageList::Create(UINT bitmapId, int width, int grow, COLORREF mask) {
    if (m_hImageList != nullptr)
        return FALSE;
    // The image count follows from the width: a bitmap 64 pixels wide with width 16 gives four
    // images.
    m_hImageList = ::ImageList_LoadImageA(AfxGetResourceHandle(), MAKEINTRESOURCEA(bitmapId), width, grow, mask,
                                          IMAGE_BITMAP, LR_CREATEDIBSECTION);
    return m_hImageList != nullptr;
}

BOOL CImageList::DeleteImageList() {
    if (m_hImageList == nullptr)
        return FALSE;
    BOOL destroyed = ::ImageList_Destroy(m_hImageList);
    // Clearing the handle keeps the destructor from destroying the list twice.
    m_hImageList = nullptr;
    return destroyed;
}

BOOL CImageList::Attach(HIMAGELIST list) {
    if (m_hImageList != nullptr || list == nullptr)
        return FALSE;
    m_hImageList = list;
    return TRUE;
}

HIMAGELIST CImageList::Detach() {
    HIMAGELIST list = m_hImageList;
    m_hImageList = nullptr;
    return list;
}

int CImageList::GetImageCount() const {
    return m_hImageList != nullptr ? ::ImageList_GetImageCount(m_hImageList) : 0;
}

BOOL CImageList::SetImageCount(UINT count) {
    return m_hImageList != nullptr && ::ImageList_SetImageCount(m_hImageList, count);
}

// Pixels in the mask colour become transparent. Returns the index of the first new image, or -1.
// The list copies the pixels, so the bitmap stays the caller's.
int CImageList::Add(CBitmap* bitmap, COLORREF mask) {
    if (m_hImageList == nullptr || bitmap == nullptr)
        return -1;
    return ::ImageList_AddMasked(m_hImageList, static_cast<HBITMAP>(*bitmap), mask);
}

BOOL CImageList::Replace(int index, CBitmap* bitmap, CBitmap* mask) {
    if (m_hImageList == nullptr || bitmap == nullptr)
        return FALSE;
    return ::ImageList_Replace(m_hImageList, index, static_cast<HBITMAP>(*bitmap),
                               mask != nullptr ? static_cast<HBITMAP>(*mask) : nullptr);
}

BOOL CImageList::Draw(CDC* dc, int index, POINT point, UINT style) {
    if (m_hImageList == nullptr || dc == nullptr)
        return FALSE;
    return ::ImageList_Draw(m_hImageList, index, dc->GetSafeHdc(), point.x, point.y, style);
}
