/*
 * Runs a COM property page whose content is a dialog built from a resource template. A host
 * supplies a site and one object and then activates the page; the object must come first, because
 * Activate refuses to build the window without one. The dialog procedure finds its page through a
 * pointer stored in the window and passes messages on to OnReceiveMessage. Edits travel the other
 * way: SetDirty raises a flag and tells the site, and Apply lowers the flag once the changes are
 * accepted.
 */
#include "dshow/PropertyPage.h"

#include "dshow/Server.h"

namespace {

INT_PTR CALLBACK MeasureProc(HWND, UINT, WPARAM, LPARAM) { return FALSE; }

}  // namespace

CBasePropertyPage::CBasePropertyPage(LPCTSTR objectName, LPUNKNOWN outer, int dialogId, int titleId)
    : CUnknown(objectName, outer), m_dialogId(dialogId), m_titleId(titleId) {}

CBasePropertyPage::~CBasePropertyPage() {
    if (m_hwnd)
        DestroyWindow(m_hwnd);
    if (m_pPageSite)
        m_pPageSite->Release();
}

STDMETHODIMP CBasePropertyPage::NonDelegatingQueryInterface(REFIID riid, void** ppv) {
    if (riid == IID_IPropertyPage)
        return GetInterface(static_cast<IPropertyPage*>(this), ppv);
    return CUnknown::NonDelegatingQueryInterface(riid, ppv);
}

STDMETHODIMP CBasePropertyPage::SetPageSite(IPropertyPageSite* site) {
    if (site) {
        // A site can be replaced only by way of null: a second one is refused while the first is
        // held. The reference taken here is dropped by the null call or by the destructor.
        if (m_pPageSite)
            return E_UNEXPECTED;
        site->AddRef();
        m_pPageSite = site;
        return S_OK;
    }
    if (!m_pPageSite)
        return E_UNEXPECTED;
    m_pPageSite->Release();
    m_pPageSite = nullptr;
    return S_OK;
}

STDMETHODIMP CBasePropertyPage::Activate(HWND parent, LPCRECT rect, BOOL) {
    if (!rect)
        return E_POINTER;
    if (m_hwnd)
        return E_UNEXPECTED;
    if (!m_bObjectSet)
        return E_UNEXPECTED;
    m_hwnd = CreateDialogParamA(ModuleInstance(), MAKEINTRESOURCEA(m_dialogId), parent, DialogProc,
                                reinterpret_cast<LPARAM>(this));
    if (!m_hwnd)
        return E_OUTOFMEMORY;
    // OnActivate runs when the window exists but has not been placed or shown. If it fails, the
    // handle is cleared as well, so that Activate can be tried again.
    HRESULT hr = OnActivate();
    if (FAILED(hr)) {
        DestroyWindow(m_hwnd);
        m_hwnd = nullptr;
        return hr;
    }
    Move(rect);
    return Show(SW_SHOWNORMAL);
}

STDMETHODIMP CBasePropertyPage::Deactivate() {
    if (!m_hwnd)
        return E_UNEXPECTED;
    OnDeactivate();
    DestroyWindow(m_hwnd);
    m_hwnd = nullptr;
    return S_OK;
}

STDMETHODIMP CBasePropertyPage::GetPageInfo(PROPPAGEINFO* info) {
    if (!info)
        return E_POINTER;
    WCHAR title[256] = {};
    LoadStringW(ModuleInstance(), m_titleId, title, 256);
    // The size includes the terminating null: a title of four characters takes (4 + 1) * 2 = 10
    // bytes. The caller owns the copy and frees it with CoTaskMemFree.
    size_t bytes = (lstrlenW(title) + 1) * sizeof(WCHAR);
    auto* copy = static_cast<LPOLESTR>(CoTaskMemAlloc(bytes));
    if (!copy)
        return E_OUTOFMEMORY;
    CopyMemory(copy, title, bytes);

    // The size of the dialog as the template lays it out, measured on a
    // hidden instance (the template's units depend on its font).
    SIZE size = {};
    HWND measure = CreateDialogParamA(ModuleInstance(), MAKEINTRESOURCEA(m_dialogId), GetDesktopWindow(),
                                      MeasureProc, 0);
    if (measure) {
        RECT rect;
        GetWindowRect(measure, &rect);
        size.cx = rect.right - rect.left;
        size.cy = rect.bottom - rect.top;
        DestroyWindow(measure);
    }

    info->cb = sizeof(PROPPAGEINFO);
    info->pszTitle = copy;
    info->size = size;
    info->pszDocString = nullptr;
    info->pszHelpFile = nullptr;
    info->dwHelpContext = 0;
    return S_OK;
}

STDMETHODIMP CBasePropertyPage::SetObjects(ULONG count, IUnknown** objects) {
    if (count == 1) {
        if (!objects || !objects[0])
            return E_POINTER;
        // The old object is let go before the new one is connected. The flag then follows the
        // result of OnConnect, so after a failed connection Activate and Apply refuse to run.
        if (m_bObjectSet)
            OnDisconnect();
        m_bDirty = FALSE;
        HRESULT hr = OnConnect(objects[0]);
        m_bObjectSet = SUCCEEDED(hr);
        return hr;
    }
    if (count == 0) {
        if (!m_bObjectSet)
            return S_OK;
        m_bObjectSet = FALSE;
        return OnDisconnect();
    }
    return E_UNEXPECTED;
}

STDMETHODIMP CBasePropertyPage::Show(UINT cmdShow) {
    if (!m_hwnd)
        return E_UNEXPECTED;
    if (cmdShow != SW_SHOW && cmdShow != SW_SHOWNORMAL && cmdShow != SW_HIDE)
        return E_INVALIDARG;
    ShowWindow(m_hwnd, cmdShow);
    InvalidateRect(m_hwnd, nullptr, TRUE);
    return S_OK;
}

STDMETHODIMP CBasePropertyPage::Move(LPCRECT rect) {
    if (!rect)
        return E_POINTER;
    if (!m_hwnd)
        return E_UNEXPECTED;
    MoveWindow(m_hwnd, rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top, TRUE);
    return S_OK;
}

// Both results are success codes, so a caller has to compare with S_OK; SUCCEEDED cannot tell them
// apart.
STDMETHODIMP CBasePropertyPage::IsPageDirty() { return m_bDirty ? S_OK : S_FALSE; }

STDMETHODIMP CBasePropertyPage::Apply() {
    if (!m_bObjectSet)
        return E_UNEXPECTED;
    if (!m_bDirty)
        return S_OK;
    HRESULT hr = OnApplyChanges();
    // After a failure the page stays dirty, so a later Apply tries again.
    if (SUCCEEDED(hr))
        m_bDirty = FALSE;
    return hr;
}

STDMETHODIMP CBasePropertyPage::Help(LPCOLESTR) { return E_NOTIMPL; }

STDMETHODIMP CBasePropertyPage::TranslateAccelerator(MSG*) { return E_NOTIMPL; }

INT_PTR CBasePropertyPage::OnReceiveMessage(HWND, UINT, WPARAM, LPARAM) { return FALSE; }

void CBasePropertyPage::SetDirty() {
    // The flag is set before the site hears of it, so a site that calls IsPageDirty from inside
    // the notification gets S_OK.
    m_bDirty = TRUE;
    if (m_pPageSite)
        m_pPageSite->OnStatusChange(PROPPAGESTATUS_DIRTY);
}

INT_PTR CALLBACK CBasePropertyPage::DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    CBasePropertyPage* page;
    if (message == WM_INITDIALOG) {
        page = reinterpret_cast<CBasePropertyPage*>(lParam);
        SetWindowLongPtrA(hwnd, DWLP_USER, lParam);
        // CreateDialogParamA has not returned yet at this point, so the handle is stored here for
        // handlers of this message that use m_hwnd.
        page->m_hwnd = hwnd;
    } else {
        page = reinterpret_cast<CBasePropertyPage*>(GetWindowLongPtrA(hwnd, DWLP_USER));
    }
    // Messages such as WM_SETFONT can arrive before WM_INITDIALOG, when no pointer has been stored
    // yet.
    if (!page)
        return FALSE;
    return page->OnReceiveMessage(hwnd, message, wParam, lParam);
}
