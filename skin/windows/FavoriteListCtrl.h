// One list of the channel list window: a report list that gives its clicks
// and wheel turns to the window and shows the name of the cell under the
// mouse as a tooltip.
#pragma once

#include "framework/Ui.h"

class CFavoriteListCtrl : public CListCtrl {
public:
    explicit CFavoriteListCtrl(CWnd* owner) : owner_(owner) { ++liveCount_; }
    ~CFavoriteListCtrl() override { --liveCount_; }
    // The list objects alive in the process: a window that replaces its
    // lists deletes the old ones.
    static int LiveCount() { return liveCount_; }

    // The cell under a client point: its row (-1 none), column and
    // rectangle (the right edge kept inside the client area).
    int CellFromPoint(CPoint point, int* column, RECT* cell) const;

    INT_PTR OnToolHitTest(CPoint point, TTTOOLINFOA* info) const override;

protected:
    void PreSubclassWindow() override;
    afx_msg int OnCreate(LPCREATESTRUCT cs);
    afx_msg BOOL OnToolTipText(UINT id, NMHDR* header, LRESULT* result);
    afx_msg void OnClick(NMHDR* header, LRESULT* result);
    afx_msg void OnDoubleClick(NMHDR* header, LRESULT* result);
    afx_msg BOOL OnMouseWheel(UINT flags, short delta, CPoint point);
    afx_msg LRESULT OnNcCalcSize(WPARAM wParam, LPARAM lParam);

private:
    static inline int liveCount_ = 0;
    CWnd* owner_;

    DECLARE_MESSAGE_MAP()
};
