// The small building blocks of skin objects: a bitmap that knows its skin
// name, the picture control and the edit box of skin objects.
#pragma once

#include "framework/Ui.h"

class CSkinBitmap : public CBitmap {
public:
    CSkinBitmap() = default;

    // Loads the file as a DIB section at its own size; 0 (and no bitmap) when
    // it is missing, not a bitmap or larger than kMaxSkinPictureSide.
    int LoadFromFile(const char* path);
    // Name and file name ("<name>.BMP").
    void SetName(const CString& name);
    const CString& GetName() const { return name_; }
    const CString& GetFileName() const { return fileName_; }
    // The given path, else the skin folder followed by the file name; an
    // empty path (no name either) returns 0 and keeps the bitmap.
    int LoadByName(const char* path = nullptr);
    // Takes ownership of a handle (the old bitmap is freed).
    void Assign(HBITMAP bitmap);
    bool HasImage() const { return m_hObject != nullptr; }
    CSize Size() const;

    // The image's rectangle without its magenta pixels; 0 without an image.
    static int RegionFromBitmap(CBitmap* bitmap, CRgn* region);

private:
    CString name_;
    CString fileName_;
};

// A copy of a piece of a bitmap as a new screen-compatible bitmap; null when
// the piece does not lie inside it.
HBITMAP CopyBitmapPiece(HBITMAP source, int x, int y, int width, int height);

class CSkinPicture : public CStatic {
public:
    CSkinPicture() = default;

    void LoadBitmap(const CString& name);
    void SetBitmap(HBITMAP bitmap);
    HBITMAP GetHeldBitmap() const { return static_cast<HBITMAP>(held_.m_hObject); }
    void SetCommandId(int id) { commandId_ = id; }
    int GetCommandId() const { return commandId_; }
    void SetZoomType(int type) { zoomType_ = type; }
    void UpdateScale(int zoomType, int moveType, const RECT& current, const RECT& atLoad, float fx, float fy);

    void PreSubclassWindow() override;

    afx_msg void OnPaint();
    afx_msg void OnSize(UINT type, int cx, int cy);
    afx_msg void OnLButtonUp(UINT flags, CPoint point);

private:
    float scaleX_ = 0;
    float scaleY_ = 0;
    int zoomType_ = 0;
    int commandId_ = 0;
    CSkinBitmap own_;
    CSkinBitmap held_;

    DECLARE_MESSAGE_MAP()
};

class CSkinEdit : public CEdit {
public:
    void SetNumberOnly(BOOL numberOnly);
    void SetCommandId(int id) { commandId_ = id; }
    int GetCommandId() const { return commandId_; }

    afx_msg void OnChange();

private:
    int numberOnly_ = 0;
    int commandId_ = 0;

    DECLARE_MESSAGE_MAP()
};
