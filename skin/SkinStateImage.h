// All pictures of one skinned control in a single strip of equal slots: the
// state faces of a button, or the frames of a film-strip slider.
#pragma once

#include "framework/Ui.h"

class CSkinStateImage : public CBitmap {
public:
    CSkinStateImage() = default;

    void SetName(const CString& name) { name_ = name; }
    void SetAltName(const CString& name) { altName_ = name; }
    void SetOwner(CWnd* owner) { owner_ = owner; }
    void AttachOwner(const RECT* rect, CWnd* owner);
    CWnd* GetOwner() const { return owner_; }
    void SetFrameRect(const RECT& rect) { frame_ = rect; }
    const RECT& GetFrameRect() const { return frame_; }

    // The button's files: "<name>U.bmp" etc., each also tried with the
    // alternative name; FALSE (and an empty state mask) without a U picture.
    virtual BOOL LoadFromFiles();
    // Takes the handles when U is given (deleted before returning; their
    // pictures live on in the strip); FALSE and takes none without U.
    BOOL LoadFromBitmaps(HBITMAP u, HBITMAP d, HBITMAP h, HBITMAP x, HBITMAP du, HBITMAP dd, HBITMAP dh,
                         HBITMAP dx);
    // A grid image "<name>.bmp" cut into frames of the frame rectangle's
    // size, white-marked cells left out.
    virtual BOOL LoadFrames(int unused);
    virtual DWORD GetStateMask() const { return stateMask_; }
    virtual BOOL GetStateBitmap(DWORD bit, CBitmap& out) const;
    virtual BOOL GetFrame(int index, CBitmap& out) const;
    virtual BOOL PutSlot(CDC* stripDc, CBitmap* bitmap, int slot);
    int GetFrameCount() const { return frameCount_; }
    int GetSlotCount() const { return slotCount_; }
    const CRgn& GetRegion() const { return region_; }

    // Shapes the owner window with the mask's magenta pixels cut out.
    void RegionFromMask(HBITMAP mask);

private:
    BOOL LoadCheckedFiles();
    void ApplyMaskRegion();
    // Loads "<prefix><suffix>" from the name, else the alternative name.
    HBITMAP LoadState(const char* suffix) const;
    BOOL CreateStrip(int slots);
    BOOL CopySlot(int slot, CBitmap& out) const;
    void Reset();

    CRgn region_;
    DWORD stateMask_ = 0;
    RECT frame_ = {};
    int slotCount_ = 0;
    CString name_;
    int frameCount_ = 0;
    CWnd* owner_ = nullptr;
    CString altName_;
};

// A bitmap drawn with one key colour left out.
class CTransparentBitmap : public CBitmap {
public:
    virtual void DrawTransparent(CDC* dc, int x, int y, COLORREF key);
    int GetWidth() const;
    int GetHeight() const;

private:
    COLORREF textColour_ = 0;
    COLORREF backColour_ = 0xFFFFFF;
};
