// Menus: a menu handle owned by the object (destroyed with it unless
// detached), and temporary wrappers of handles owned elsewhere.
#pragma once

#include <windows.h>

#include "framework/Object.h"
#include "framework/String.h"

// Wraps a menu handle with the Win32 menu calls as methods. An object starts with a null m_hMenu
// and gets a handle by creating, loading or attaching one; Detach gives it up before the
// destructor would destroy it. Copying is deleted, so one handle does not gain two owners.
class CWnd;

class CMenu : public CObject {
    DECLARE_DYNAMIC(CMenu)
public:
    CMenu() = default;
    ~CMenu() override;
    CMenu(const CMenu&) = delete;
    CMenu& operator=(const CMenu&) = delete;

    HMENU m_hMenu = nullptr;
    operator HMENU() const { return m_hMenu; }
    HMENU GetSafeHmenu() const { return m_hMenu; }

    static CMenu* FromHandle(HMENU menu);
    BOOL Attach(HMENU menu);
    HMENU Detach();

    BOOL CreateMenu();
    BOOL CreatePopupMenu();
    BOOL LoadMenu(UINT resourceId);
    BOOL DestroyMenu();

    // With MF_POPUP, idOrPopup carries a popup's handle instead of a command identifier, so it has
    // to be pointer-sized.
    BOOL AppendMenu(UINT flags, UINT_PTR idOrPopup = 0, const char* text = nullptr);
    BOOL InsertMenu(UINT position, UINT flags, UINT_PTR idOrPopup = 0, const char* text = nullptr);
    BOOL ModifyMenu(UINT position, UINT flags, UINT_PTR idOrPopup = 0, const char* text = nullptr);
    BOOL DeleteMenu(UINT position, UINT flags);
    // Unlike DeleteMenu, leaves a submenu's handle alive, so its owner must still destroy it.
    BOOL RemoveMenu(UINT position, UINT flags);
    UINT EnableMenuItem(UINT idOrPosition, UINT enable);
    UINT CheckMenuItem(UINT idOrPosition, UINT check);
    BOOL CheckMenuRadioItem(UINT first, UINT last, UINT item, UINT flags);
    UINT GetMenuState(UINT idOrPosition, UINT flags) const;
    int GetMenuItemCount() const;
    UINT GetMenuItemID(int position) const;
    int GetMenuString(UINT idOrPosition, CString& text, UINT flags) const;
    CMenu* GetSubMenu(int position) const;
    BOOL SetDefaultItem(UINT item, BOOL byPosition = FALSE);
    BOOL TrackPopupMenu(UINT flags, int x, int y, CWnd* owner, const RECT* rect = nullptr);
};
