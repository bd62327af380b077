// Small controls of the scan and settings pages: a level bar its page draws
// on, a button that reports press and release, the list's editable drop-down
// and the terrestrial page's list.
#pragma once

#include "framework/Ui.h"

class CEditListCtrl;

// Its paint handler draws nothing, so the page has to redraw the level and frame itself.
class CLevelBar : public CStatic {
public:
    void SetBarRects(int barLeft, int barTop, int barRight, int barBottom, int levelLeft, int levelTop,
                     int levelRight, int levelBottom);
    // With a null dc, this and DrawFrame make their own context and free it.
    void DrawLevel(CDC* dc, COLORREF colour);
    void SetFrameRect(int left, int top, int right, int bottom);
    void SetFrameColor(COLORREF colour) { frameColour_ = colour; }
    void DrawFrame(CDC* dc);

    afx_msg void OnPaint();
    afx_msg void OnLButtonDblClk(UINT flags, CPoint point);
    afx_msg void OnLButtonDown(UINT flags, CPoint point);
    afx_msg void OnLButtonUp(UINT flags, CPoint point);
    afx_msg void OnMouseMove(UINT flags, CPoint point);

private:
    void Tell(UINT message, CPoint point, bool withPosition);

    // Empty until SetFrameRect is called, and DrawFrame draws nothing while it is.
    RECT frame_ = {};
    COLORREF frameColour_ = 0;
    RECT bar_ = {};
    RECT level_ = {};

    DECLARE_MESSAGE_MAP()
};

// Still acts as a normal button; the press and release messages come on top, with the id set here
// as LPARAM.
class CNotifyButton : public CButton {
public:
    void SetNotifyId(int id) { notifyId_ = id; }
    int GetNotifyId() const { return notifyId_; }

    afx_msg void OnLButtonDown(UINT flags, CPoint point);
    afx_msg void OnLButtonUp(UINT flags, CPoint point);

private:
    int notifyId_ = 0;

    DECLARE_MESSAGE_MAP()
};

class CNotifyComboBox : public CComboBox {
public:
    CNotifyComboBox(CEditListCtrl* owner, int column) : owner_(owner), column_(column) {}
    int GetColumn() const { return column_; }

    afx_msg void OnSelChange();

private:
    // Not owned: the list owns this box through its editor entry.
    CEditListCtrl* owner_;
    // Sent with each selection change, so the page knows which column's choice moved.
    int column_;

    DECLARE_MESSAGE_MAP()
};

class CItemListCtrl : public CListCtrl {};
