// The skin sliders: a track and a thumb in four orientations (CSLDWND), the
// same with the thumb floating over the dialog (CSLDWNDEXST), and two sliders
// that show a film-strip frame per position (CSLDWNDEX linear, CRoundSldWnd
// a knob). Their arithmetic lives in skin/SkinMaths.
#pragma once

#include "framework/Ui.h"
#include "skin/SkinBitmap.h"
#include "skin/SkinMaths.h"
#include "skin/SkinStateImage.h"

// Only a pointer is kept, so the declaration is enough. The sliders never delete the object.
class CSkinObject;

// The base for all sliders. Its message handlers call the virtual Draw, PointToPos and
// GetThumbRect, so a derived slider can change looks and arithmetic without handling the mouse
// itself.
class CSLDWND : public CWnd {
public:
    explicit CSLDWND(int orientation);
    ~CSLDWND() override;

    virtual int GetClickStep() const { return model_.step; }
    virtual int SetClickStep(int step);
    virtual void SetStyle(int style);
    virtual void Reserved1() {}
    virtual int GetId() const { return commandId_; }
    virtual BOOL Create(CWnd* parent, const RECT& rect, int commandId, CSkinObject* object);
    virtual void SetMark(int mark);
    virtual int GetMark() const { return model_.mark; }
    virtual void SetPos(int pos);
    virtual int GetPos() const { return model_.pos; }
    virtual void SetSkinBitmaps(HBITMAP background, const CString& picture, int unused);
    virtual void LoadSkinBitmaps(const CString& background, const CString& picture, int unused);
    virtual void GetRange(int& min, int& max) const;
    virtual SkinPoint ThumbOrigin(int pos) const;
    virtual SkinPoint FillEdge(int pos) const;
    virtual int PointToPos(SkinPoint point) const;
    virtual void Draw(CDC* dc);
    virtual void DrawBackground(CDC* dc);
    // Empty here, since plain sliders stay rectangular; the knob supplies a body.
    virtual void ShapeFromBitmap() {}
    virtual void Reserved2() {}
    virtual RECT GetThumbRect() const;
    // Stored only; the floating thumb uses it at its next placement. 1 shifts it up or left, 2
    // down or right, and other values leave it in place. Plain sliders do not read it.
    virtual void SetThumbPlacement(int placement) { placement_ = placement; }
    virtual void Zoom(int zoomType, int moveType, const RECT& current, const RECT& atLoad, float fx, float fy);

    void SetRange(int min, int max, BOOL redraw);
    void SetColors(COLORREF fill, COLORREF second);
    int GetStyle() const { return model_.style; }
    int GetOrientation() const { return orientation_; }
    // 1 is idle, 2 is pressed or dragging, and 4 is the pointer resting over the thumb.
    int GetMouseState() const { return mouseState_; }
    CSkinObject* GetSkinObject() const { return object_; }
    void SetAngles(int start, int end);

    afx_msg void OnPaint();
    afx_msg BOOL OnEraseBkgnd(CDC* dc);
    afx_msg void OnLButtonDown(UINT flags, CPoint point);
    afx_msg void OnLButtonUp(UINT flags, CPoint point);
    afx_msg void OnMouseMove(UINT flags, CPoint point);
    afx_msg void OnMouseLeave();
    afx_msg BOOL OnSetCursor(CWnd* window, UINT hitTest, UINT message);
    afx_msg void OnEnable(BOOL enable);

protected:
    BOOL CreateSlider(CWnd* parent, const RECT& rect, int commandId, CSkinObject* object, const char* text);
    SliderGeometry Geometry() const;
    void Redraw();
    void PostSlider(bool release);
    bool Dragging() const;
    void LoadThumb(const CString& picture);
    // Copies the off-screen picture to the window.
    void DrawThumbStyles(CDC* dc, const SkinPoint& origin, int w, int h, bool baseStylesOnly);

    // Owned: SetStyle and the destructor destroy it. Null means the default cursor.
    HCURSOR hand_ = nullptr;
    CSkinObject* object_ = nullptr;
    int endAngle_ = 0;
    int startAngle_ = 0;
    int placement_ = 0;
    // Zoom's results are kept as floats but cut to whole pixels where they are used.
    float extraHeight_ = 0;
    float extraWidth_ = 0;
    int orientation_;
    int commandId_ = 0;
    SliderModel model_;
    CRgn shape_;
    CSkinBitmap background_;
    // COLORREF order makes this cyan, not yellow. Styles 3 and 4 paint the whole track with it,
    // and second_ covers the part beyond the mark.
    COLORREF fill_ = 0xFFFF00;
    COLORREF second_ = 0xFFFFFF;
    float thumbOffsetV_ = 0;
    float thumbOffsetH_ = 0;
    CTransparentBitmap overlay_;
    CSkinBitmap thumb_;
    // In the thumb picture's own coordinates. Users copy it before moving it, so it always starts
    // at the picture's corner.
    CRgn thumbRegion_;
    int mouseState_ = 1;

    DECLARE_MESSAGE_MAP()
};

// The thumb is also a shaped window over the dialog, so it may be larger than
// the track.
class CSLDWNDEXST : public CSLDWND {
public:
    using CSLDWND::CSLDWND;
    BOOL Create(CWnd* parent, const RECT& rect, int commandId, CSkinObject* object) override;
    void Draw(CDC* dc) override;
    void DrawBackground(CDC* dc) override;
    // The object exists even when its window does not, for example when no thumb was loaded before
    // Create.
    CSkinPicture& FloatingThumb() { return floating_; }

    // Not virtual; it is reached through this class's message map.
    afx_msg void OnDestroy();

private:
    void PlaceFloatingThumb(const SkinPoint& origin);

    // The slider's rectangle in parent coordinates as given to Create. It is not updated on later
    // moves; Zoom's offsets are added on top.
    RECT created_ = {};
    CSkinPicture floating_;

    DECLARE_MESSAGE_MAP()
};

// A linear slider that shows one film-strip frame per position.
class CSLDWNDEX : public CSLDWND {
public:
    using CSLDWND::CSLDWND;
    BOOL Create(CWnd* parent, const RECT& rect, int commandId, CSkinObject* object) override;
    void SetSkinBitmaps(HBITMAP background, const CString& picture, int unused) override;
    void LoadSkinBitmaps(const CString& background, const CString& picture, int unused) override;
    void Draw(CDC* dc) override;
    // Does nothing, so frames keep their size when the dialog is zoomed.
    void Zoom(int, int, const RECT&, const RECT&, float, float) override {}
    int GetFrameCount() const { return frameCount_; }
    int CurrentFrame() const;

protected:
    void LoadFrameStrip(const CString& picture);
    void DrawFrame(CDC* dc);

    // Zero until a strip is loaded, and while it is zero nothing is drawn and no knob shape is
    // made.
    int frameCount_ = 0;
    CSkinStateImage frames_;
};

// A knob: the pointer's angle around the centre gives the position.
class CRoundSldWnd : public CSLDWNDEX {
public:
    explicit CRoundSldWnd(int orientation);
    BOOL Create(CWnd* parent, const RECT& rect, int commandId, CSkinObject* object) override;
    int PointToPos(SkinPoint point) const override;
    // Needs both the window and the frames, so Create calls it last; without either it returns and
    // leaves the window as it is.
    void ShapeFromBitmap() override;

private:
    int angleOffset_;
    int counterClockwise_;
};
