// The window of every skin button: an owner-drawn push button whose face is
// one of its state pictures, with a caption, an optional shape, a hand
// cursor and notifications that let its dialog see presses, hover and wheel.
#pragma once

#include "framework/Ui.h"
#include "skin/SkinStateImage.h"

class CSkinButton : public CButton {
public:
    CSkinButton();
    ~CSkinButton() override;

    void SetCaption(const CString& caption, int alignFlags);
    CString GetCaption() const;
    void SetCaptionColors(COLORREF normal, COLORREF disabled, COLORREF mouseOver, COLORREF pressed);
    void SetCommandId(int id);
    int GetCommandId() const { return commandId_; }
    // Like SetCornerRatio, this only stores the value. Neither setter calls ApplyShape, so
    // changing the kind does not by itself reshape a window that already exists.
    void SetShape(int kind) { shape_ = kind; }
    void SetCornerRatio(double ratio) { cornerRatio_ = ratio; }
    void SetAltName(const CString& name) { altName_ = name; }
    void SetCheck(BOOL check);
    BOOL GetCheck() const { return checked_; }
    // Stores the flag without invalidating the window, so it causes no repaint by itself.
    void SetHighlight(BOOL highlight) { highlight_ = highlight; }
    BOOL GetHighlight() const { return highlight_; }
    BOOL IsHovering() const { return hovering_; }
    void FitToImage();

    BOOL LoadImagesFromFiles(int id, CWnd* parent, BOOL subclass);
    BOOL LoadImagesFromBitmaps(HBITMAP u, HBITMAP d, HBITMAP h, HBITMAP x, HBITMAP du, HBITMAP dd, HBITMAP dh,
                               HBITMAP dx);
    // Hands out the member itself, so the reference is good only while the button lives.
    CSkinStateImage& GetStateImage() { return image_; }
    // The face and colour the last drawing chose.
    DWORD GetLastFace() const { return lastFace_; }
    COLORREF GetLastColour() const { return lastColour_; }

    void PreSubclassWindow() override;
    void DrawItem(LPDRAWITEMSTRUCT item) override;

    afx_msg int OnCreate(LPCREATESTRUCT cs);
    afx_msg void OnSize(UINT type, int cx, int cy);
    afx_msg void OnDestroy();
    afx_msg void OnLButtonDown(UINT flags, CPoint point);
    afx_msg void OnLButtonUp(UINT flags, CPoint point);
    afx_msg void OnLButtonDblClk(UINT flags, CPoint point);
    afx_msg void OnRButtonDown(UINT flags, CPoint point);
    afx_msg void OnMouseMove(UINT flags, CPoint point);
    afx_msg void OnMouseLeave();
    afx_msg BOOL OnMouseWheel(UINT flags, short delta, CPoint point);
    afx_msg BOOL OnSetCursor(CWnd* window, UINT hitTest, UINT message);
    afx_msg BOOL OnEraseBkgnd(CDC* dc);

private:
    void ApplyShape();
    void Notify(UINT message, WPARAM wParam, LPARAM lParam);
    // The button's address as a message parameter. A receiver can cast it back only inside this
    // process and while the button still exists.
    WPARAM Self() const { return reinterpret_cast<WPARAM>(this); }
    // Keeps the low 16 bits of the command id: 0x12345 becomes 0x2345 and -1 becomes 0xFFFF. Ids
    // that differ only above bit 15 look alike here, while GetCommandId returns the whole number.
    LPARAM ShortId() const { return static_cast<LPARAM>(commandId_ & 0xFFFF); }

    // COLORREF holds blue in the high byte and red in the low one, so 0xFF0000 is blue, not red.
    // The defaults are black, grey, blue and magenta.
    COLORREF colours_[4] = {0x000000, 0x808080, 0xFF0000, 0xFF00FF};
    CString caption_;
    CSkinStateImage image_;
    BOOL checked_ = FALSE;
    HCURSOR hand_ = nullptr;
    BOOL hovering_ = FALSE;
    BOOL highlight_ = FALSE;
    int commandId_ = 0;
    int captionFormat_ = 1;
    int shape_ = 0;
    double cornerRatio_ = 0.5;
    CString altName_;
    // Zero until something is drawn. A zero lastColour_ is also plain black, so it does not prove
    // that a drawing took place.
    DWORD lastFace_ = 0;
    COLORREF lastColour_ = 0;

    DECLARE_MESSAGE_MAP()
};
