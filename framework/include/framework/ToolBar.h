// Control bars along a frame's edge, and the toolbar made from a toolbar
// resource (button size and command identifiers) and the bitmap of the same
// identifier. Controls created on a bar report to the bar's frame.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <vector>

#include "framework/Frame.h"
#include "framework/Window.h"

// Styles of control bars (beside the window styles).
#define CBRS_ALIGN_TOP 0x1000
#define CBRS_TOOLTIPS 0x0010
#define CBRS_FLYBY 0x0020
#define CBRS_TOP (CBRS_ALIGN_TOP | 0x0100)

// Button styles of SetButtonInfo.
#define TBBS_BUTTON TBSTYLE_BUTTON
#define TBBS_SEPARATOR TBSTYLE_SEP

#define ID_SEPARATOR 0

class CControlBar : public CWnd {
    DECLARE_DYNAMIC(CControlBar)
public:
    // The height the bar takes at the given width of its frame.
    virtual int CalcHeight(int width) = 0;
    // Brings the state of the bar's items up to date from the frame's
    // update handlers.
    virtual void OnUpdateCmdUI(CWnd* target, BOOL disableIfNoHandler) = 0;

    DWORD GetBarStyle() const { return m_dwStyle; }

protected:
    // Commands and notifications of the bar's own controls go to the frame.
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

    DWORD m_dwStyle = 0;
};

class CToolBar : public CControlBar {
    DECLARE_DYNAMIC(CToolBar)
public:
    CToolBar() = default;
    ~CToolBar() override = default;

    // barStyle: CBRS_ styles; the window styles come with style.
    BOOL CreateEx(CWnd* parent, DWORD toolStyle = TBSTYLE_FLAT,
                  DWORD style = WS_CHILD | WS_VISIBLE | CBRS_TOP, UINT id = AFX_IDW_TOOLBAR);
    // The buttons of the toolbar resource and the pictures of the bitmap of
    // the same identifier. FALSE when either is missing or malformed.
    BOOL LoadToolBar(UINT resourceId);
    // Makes the button at index a separator of the given width, or a button
    // with the given command and picture.
    void SetButtonInfo(int index, UINT id, UINT style, int imageOrWidth);
    int GetCount() const;
    UINT GetItemID(int index) const;
    void GetItemRect(int index, RECT* rect) const;
    int CommandToIndex(UINT id) const;

    int CalcHeight(int width) override;
    void OnUpdateCmdUI(CWnd* target, BOOL disableIfNoHandler) override;

protected:
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

private:
    SIZE m_sizeImage{16, 15};
};

namespace fw {
// A toolbar resource as read: button size and commands (0 separators).
struct ToolBarResource {
    WORD width = 0;
    WORD height = 0;
    std::vector<WORD> commands;
};
// Reads the resource's bytes; false when they are malformed.
bool ParseToolBarResource(const BYTE* data, size_t size, ToolBarResource& parsed);
}  // namespace fw
