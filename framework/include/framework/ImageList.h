// Image lists: strips of equal pictures, for list controls and drawing.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include "framework/Object.h"

class CBitmap;
class CDC;

class CImageList : public CObject {
    DECLARE_DYNAMIC(CImageList)
public:
    CImageList() = default;
    // Destroys a list that is still attached.
    ~CImageList() override;
    CImageList(const CImageList&) = delete;
    CImageList& operator=(const CImageList&) = delete;

    HIMAGELIST m_hImageList = nullptr;
    operator HIMAGELIST() const { return m_hImageList; }
    HIMAGELIST GetSafeHandle() const { return m_hImageList; }

    // An empty list of width x height pictures (ILC_ flags), room for
    // initial pictures, growing by grow.
    BOOL Create(int width, int height, UINT flags, int initial, int grow);
    // The pictures of a bitmap resource cut into cells width pixels wide;
    // pixels of the mask colour are transparent.
    BOOL Create(UINT bitmapId, int width, int grow, COLORREF mask);
    BOOL DeleteImageList();
    BOOL Attach(HIMAGELIST list);
    HIMAGELIST Detach();

    int GetImageCount() const;
    BOOL SetImageCount(UINT count);
    // Appends the bitmap's cells; pixels of the mask colour are transparent.
    // The index of the first new picture, -1 on failure.
    int Add(CBitmap* bitmap, COLORREF mask);
    BOOL Replace(int index, CBitmap* bitmap, CBitmap* mask);
    // ILD_ style.
    BOOL Draw(CDC* dc, int index, POINT point, UINT style);
};
