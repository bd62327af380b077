// Menus.
#include "framework/Menu.h"

#include "framework/App.h"
#include "framework/Window.h"
#include "Internal.h"

namespace {
// Wraps Win32 menu handles in objects that destroy the menu they hold when they die. Handles come
// in through Attach, which the create and load calls share, and go out through Detach, which
// DestroyMenu uses, so m_hMenu is either null or the one menu the object answers for. Menus that
// belong to somebody else, such as submenus, get wrappers from a map kept per thread. Nulling
// m_hMenu here makes the wrapper's destructor find nothing to destroy, so the borrowed menu lives
// on.
void ReleaseTemporaryMenu(CMenu* menu) { menu->m_hMenu = nullptr; }
thread_local fw::TemporaryMap<HMENU, CMenu, ReleaseTemporaryMenu> t_menus;
}  // namespace

namespace fw {
void DeleteTemporaryMenus() { t_menus.Clear(); }
CMenu* MenuFromHandle(HMENU menu) { return CMenu::FromHandle(menu); }
}  // namespace fw

IMPLEMENT_DYNAMIC(CMenu, CObject)

CMenu::~CMenu() { DestroyMenu(); }

CMenu* CMenu::FromHandle(HMENU menu) {
    if (menu == nullptr)
        return nullptr;
    return t_menus.Get(menu, [menu] {
        CMenu* object = new CMenu;
        object->m_hMenu = menu;
        return object;
    });
}

BOOL CMenu::Attach(HMENU menu) {
    // Refusing null turns a failed Win32 create or load into FALSE for the callers; refusing a
    // second handle keeps the first from being lost.
    if (menu == nullptr || m_hMenu != nullptr)
        return FALSE;
    m_hMenu = menu;
    return TRUE;
}

HMENU CMenu::Detach() {
    HMENU menu = m_hMenu;
    m_hMenu = nullptr;
    return menu;
}

BOOL CMenu::CreateMenu() { return Attach(::CreateMenu()); }
BOOL CMenu::CreatePopupMenu() { return Attach(::CreatePopupMenu()); }

BOOL CMenu::LoadMenu(UINT resourceId) {
    return Attach(::LoadMenuA(AfxGetResourceHandle(), MAKEINTRESOURCEA(resourceId)));
}

BOOL CMenu::DestroyMenu() {
    if (m_hMenu == nullptr)
        return FALSE;
    // Detach nulls m_hMenu before the menu is destroyed, so a later call, the destructor's
    // included, returns FALSE above.
    return ::DestroyMenu(Detach());
}

BOOL CMenu::AppendMenu(UINT flags, UINT_PTR idOrPopup, const char* text) {
    return ::AppendMenuA(m_hMenu, flags, idOrPopup, text);
}

BOOL CMenu::InsertMenu(UINT position, UINT flags, UINT_PTR idOrPopup, const char* text) {
    return ::InsertMenuA(m_hMenu, position, flags, idOrPopup, text);
}

BOOL CMenu::ModifyMenu(UINT position, UINT flags, UINT_PTR idOrPopup, const char* text) {
    return ::ModifyMenuA(m_hMenu, position, flags, idOrPopup, text);
}

BOOL CMenu::DeleteMenu(UINT position, UINT flags) { return ::DeleteMenu(m_hMenu, position, flags); }
BOOL CMenu::RemoveMenu(UINT position, UINT flags) { return ::RemoveMenu(m_hMenu, position, flags); }
UINT CMenu::EnableMenuItem(UINT idOrPosition, UINT enable) { return ::EnableMenuItem(m_hMenu, idOrPosition, enable); }
UINT CMenu::CheckMenuItem(UINT idOrPosition, UINT check) {
    return static_cast<UINT>(::CheckMenuItem(m_hMenu, idOrPosition, check));
}
BOOL CMenu::CheckMenuRadioItem(UINT first, UINT last, UINT item, UINT flags) {
    return ::CheckMenuRadioItem(m_hMenu, first, last, item, flags);
}
UINT CMenu::GetMenuState(UINT idOrPosition, UINT flags) const { return ::GetMenuState(m_hMenu, idOrPosition, flags); }
int CMenu::GetMenuItemCount() const { return ::GetMenuItemCount(m_hMenu); }
UINT CMenu::GetMenuItemID(int position) const { return ::GetMenuItemID(m_hMenu, position); }

int CMenu::GetMenuString(UINT idOrPosition, CString& text, UINT flags) const {
    char buffer[512] = {};
    // Text too long for the buffer is cut, and when the item is not found the zeroed buffer makes
    // text empty.
    int length = ::GetMenuStringA(m_hMenu, idOrPosition, buffer, sizeof buffer, flags);
    text = buffer;
    return length;
}

// An item that opens no submenu gives a null handle, which FromHandle turns into a null pointer.
CMenu* CMenu::GetSubMenu(int position) const { return FromHandle(::GetSubMenu(m_hMenu, position)); }
BOOL CMenu::SetDefaultItem(UINT item, BOOL byPosition) { return ::SetMenuDefaultItem(m_hMenu, item, byPosition); }

BOOL CMenu::TrackPopupMenu(UINT flags, int x, int y, CWnd* owner, const RECT* rect) {
    // With TPM_RETURNCMD in flags the BOOL carries the chosen command's id, not just success.
    return ::TrackPopupMenu(m_hMenu, flags, x, y, 0, owner ? owner->m_hWnd : nullptr, rect);
}
