// The base of every top-level window drawn from a skin group: placed and
// shaped after the group's base pictures, background behind the objects,
// dragged anywhere, optionally resized (zoom skins), with tooltips, the
// channel-number keys and the frame's accelerators.
#pragma once

#include <memory>

#include "framework/Ui.h"
#include "skin/SkinBitmap.h"
#include "skin/SkinMaths.h"

class CSkinGroup;

// The empty template every skinned window is created from.
#define IDD_SKIN_DIALOG 151

class CSkinDialog : public CDialog {
public:
    CSkinDialog(CWnd* parent, CSkinGroup* group);
    ~CSkinDialog() override;

    virtual BOOL IsTopMost() const { return topMost_; }
    virtual int GetSliderPos(int commandId) const;
    virtual void SetTopMost(BOOL topMost);
    virtual void SetSkinGroup(CSkinGroup* group);
    virtual void SetSliderPos(int commandId, int pos);
    virtual void SetSliderRange(int commandId, int min, int max, int step);
    virtual void SetAccelerator(HACCEL table) { accelerators_ = table; }
    virtual void SetZoomType(int type) { zoomType_ = type; }
    virtual void SwitchShape() = 0;
    virtual BOOL LoadSkin();
    virtual BOOL LoadZoomLayout(const CString& normalName);
    virtual BOOL ApplySkinItemTable() = 0;
    virtual void Reserved() = 0;
    virtual void ComposeZoomedBackground(const CString& name, int flag);
    virtual void PaintHook1() = 0;
    virtual void PaintHook2() {}
    virtual void PaintHook3() {}
    virtual void PlaceWindow(const CString& bitmapPath, BOOL bottomCentre);
    virtual void BuildRegionFromMask(const CString& maskPath, CRgn* target);
    virtual void LoadMaskRegions();
    virtual void OnSkinLoaded() = 0;
    virtual void ApplyRegion(CRgn* region, BOOL redraw);

    void SetPaintBackground(BOOL paint) { paintBackground_ = paint; }
    int GetZoomType() const { return zoomType_; }
    CSkinGroup* GetSkinGroup() const { return group_; }
    CToolTipCtrl* GetToolTips() const { return tips_.get(); }
    CSkinPicture& GetBackgroundPicture() { return background_; }
    CRgn& FirstShape() { return firstShape_; }
    CRgn& SecondShape() { return secondShape_; }
    SIZE GetBaseSize() const { return SIZE{baseWidth_, baseHeight_}; }
    // The live control among this window's children that has this object
    // address; null when none (a pointer from a message is checked so).
    CWnd* FindLiveChild(const void* object) const;

    BOOL OnInitDialog() override;
    BOOL PreTranslateMessage(MSG* msg) override;

    afx_msg void OnDestroy();
    afx_msg void OnLButtonDown(UINT flags, CPoint point);
    afx_msg void OnPaint();
    afx_msg void OnSize(UINT type, int cx, int cy);
    afx_msg void OnGetMinMaxInfo(MINMAXINFO* info);
    afx_msg LRESULT OnNcHitTest(CPoint point);
    afx_msg BOOL OnEraseBkgnd(CDC* dc);

protected:
    CString ObjectPath(const CString& objectName) const;
    void ApplyLanguageTooltips();

    int bottomInset_ = 0;
    int rightInset_ = 0;
    int zoomType_ = 0;
    BOOL paintBackground_ = FALSE;
    BOOL topMost_ = FALSE;
    int baseWidth_ = 0;
    int baseHeight_ = 0;
    RECT regionBounds_ = {};
    RECT baseWindowRect_ = {};
    std::unique_ptr<ZoomLayout> layout_;
    CSkinBitmap composed_;
    CSkinBitmap base_;
    float zoomX_ = 1.0f;
    float zoomY_ = 1.0f;
    CRgn firstShape_;
    CRgn secondShape_;
    HICON icon_ = nullptr;
    CSkinGroup* group_;
    std::unique_ptr<CToolTipCtrl> tips_;
    CSkinPicture background_;
    HACCEL accelerators_ = nullptr;

    DECLARE_MESSAGE_MAP()
};
