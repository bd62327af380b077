// Property sheets and pages.
#include "framework/PropertySheet.h"

#include "framework/App.h"
#include "Internal.h"

namespace {

// Runs Win32 property sheets whose pages are dialog objects. The sheet keeps an ordered list of
// pages it does not own; CreateSheet asks each for a Description carrying the page's address and
// passes them to the system. When a page window is made, PageDialogProc recovers the object from
// that address and attaches it. The sheet's notifications then reach the page's OnNotify, which
// turns them into overridable calls such as OnSetActive and OnApply. The system sheet is modeless
// even under DoModal, which runs its own message loop until ContinueModal sees that the pages are
// closed.
CString LoadText(UINT id) {
    char text[512] = {};
    if (id != 0)
        ::LoadStringA(AfxGetResourceHandle(), id, text, sizeof text);
    return text;
}

}  // namespace

// ---------------------------------------------------------------- CPropertyPage

IMPLEMENT_DYNAMIC(CPropertyPage, CDialog)

CPropertyPage::CPropertyPage(UINT templateId, UINT captionId) : CPropertyPage(MAKEINTRESOURCEA(templateId), captionId) {}

CPropertyPage::CPropertyPage(const char* templateName, UINT captionId) : CDialog(templateName) {
    m_psp.dwSize = sizeof(PROPSHEETPAGEA);
    m_psp.dwFlags = PSP_DEFAULT;
    m_psp.pszTemplate = templateName;
    // A caption id of 0 gives an empty caption, which leaves the title of the dialog template in
    // force.
    caption_ = LoadText(captionId);
}

CPropertyPage::~CPropertyPage() = default;

PROPSHEETPAGEA CPropertyPage::Description(CPropertySheet* sheet) {
    sheet_ = sheet;
    // Armed again at each description, because every new page window runs OnInitDialog and its
    // first activation must skip the refill.
    firstSetActive_ = true;
    // Changes go into a copy, so what the caller set in m_psp is kept for the next creation.
    PROPSHEETPAGEA description = m_psp;
    description.dwSize = sizeof(PROPSHEETPAGEA);
    description.hInstance = AfxGetResourceHandle();
    description.pszTemplate = m_lpszTemplateName;
    // With this flag the system would take the template from memory, through a field that shares
    // its storage with pszTemplate.
    description.dwFlags &= ~PSP_DLGINDIRECT;
    description.pfnDlgProc = PageDialogProc;
    description.lParam = reinterpret_cast<LPARAM>(this);
    // A title the caller set through PSP_USETITLE wins over caption_. The title pointer refers to
    // caption_'s own text, so the page must stay alive while the description is in use.
    if (!(description.dwFlags & PSP_USETITLE) && !caption_.IsEmpty()) {
        description.dwFlags |= PSP_USETITLE;
        description.pszTitle = caption_;
    }
    return description;
}

INT_PTR CALLBACK CPropertyPage::PageDialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // Messages that come before WM_INITDIALOG, such as WM_SETFONT, cannot be tied to a page object
    // yet and get the dialog's default handling.
    if (message != WM_INITDIALOG)
        return FALSE;
    // The page object arrives with the page's first dialog message; from here
    // on the page's messages pass through our window procedure.
    auto* description = reinterpret_cast<PROPSHEETPAGEA*>(lParam);
    auto* page = reinterpret_cast<CPropertyPage*>(description->lParam);
    if (page->m_hWnd == nullptr)
        page->AttachNewWindow(hwnd);
    // This message was already on its way to the dialog procedure when the object was attached, so
    // it is passed on by hand; otherwise the page would miss its own WM_INITDIALOG.
    return static_cast<INT_PTR>(::CallWindowProcA(AfxWndProc, hwnd, message, wParam, lParam));
}

void CPropertyPage::SetModified(BOOL changed) {
    // The sheet is the parent of the page window; before the page has a window the call does
    // nothing.
    HWND sheet = m_hWnd != nullptr ? ::GetParent(m_hWnd) : nullptr;
    if (sheet != nullptr)
        ::SendMessageA(sheet, changed ? PSM_CHANGED : PSM_UNCHANGED, reinterpret_cast<WPARAM>(m_hWnd), 0);
}

void CPropertyPage::CancelToClose() {
    HWND sheet = m_hWnd != nullptr ? ::GetParent(m_hWnd) : nullptr;
    if (sheet != nullptr)
        ::SendMessageA(sheet, PSM_CANCELTOCLOSE, 0, 0);
}

CPropertySheet* CPropertyPage::GetSheet() const { return sheet_; }

// Coming back to a page copies the members into the controls again, so changes made to them in the
// meantime show up.
BOOL CPropertyPage::OnSetActive() {
    if (firstSetActive_)
        firstSetActive_ = false;   // OnInitDialog has just filled the controls
    else
        UpdateData(FALSE);
    return TRUE;
}

// Failed validation returns FALSE, which OnNotify reports to the sheet as a refusal to leave the
// page.
BOOL CPropertyPage::OnKillActive() { return UpdateData(TRUE); }

BOOL CPropertyPage::OnApply() {
    OnOK();
    return TRUE;
}

void CPropertyPage::OnReset() { OnCancel(); }

BOOL CPropertyPage::OnQueryCancel() { return TRUE; }

// Empty on purpose of the sheet's rules: a page must not end itself like an ordinary dialog, since
// the sheet closes it. OnApply calls this, so an override can store the page's data here.
void CPropertyPage::OnOK() {}

void CPropertyPage::OnCancel() {}

BOOL CPropertyPage::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
    auto* header = reinterpret_cast<NMHDR*>(lParam);
    // Codes are compared only for the sheet itself; notifications from the page's controls go on
    // to CDialog.
    if (header->hwndFrom == ::GetParent(m_hWnd)) {
        bool handled = true;
        // The answers differ in sense: for PSN_SETACTIVE 0 accepts and -1 refuses, while for
        // PSN_KILLACTIVE and PSN_QUERYCANCEL TRUE means refuse.
        switch (header->code) {
        case PSN_SETACTIVE:
            *result = OnSetActive() ? 0 : -1;
            break;
        case PSN_KILLACTIVE:
            *result = OnKillActive() ? FALSE : TRUE;
            break;
        case PSN_APPLY:
            *result = OnApply() ? PSNRET_NOERROR : PSNRET_INVALID_NOCHANGEPAGE;
            break;
        case PSN_RESET:
            OnReset();
            *result = 0;
            break;
        case PSN_QUERYCANCEL:
            *result = OnQueryCancel() ? FALSE : TRUE;
            break;
        default:
            handled = false;
        }
        // A dialog procedure's return value only says that the message was handled, so the real
        // answer must be left in DWLP_MSGRESULT.
        if (handled) {
            ::SetWindowLongPtrA(m_hWnd, DWLP_MSGRESULT, *result);
            return TRUE;
        }
    }
    return CDialog::OnNotify(wParam, lParam, result);
}

// ---------------------------------------------------------------- CPropertySheet

IMPLEMENT_DYNAMIC(CPropertySheet, CWnd)

BEGIN_MESSAGE_MAP(CPropertySheet, CWnd)
    ON_MESSAGE(WM_INITDIALOG, HandleInitDialog)
END_MESSAGE_MAP()

CPropertySheet::CPropertySheet(const char* caption, CWnd* parent, UINT selectPage) : caption_(caption) {
    Construct(parent, selectPage);
}

CPropertySheet::CPropertySheet(UINT captionId, CWnd* parent, UINT selectPage) : caption_(LoadText(captionId)) {
    Construct(parent, selectPage);
}

CPropertySheet::~CPropertySheet() = default;

void CPropertySheet::Construct(CWnd* parent, UINT selectPage) {
    parent_ = parent;
    m_psh.dwSize = sizeof(PROPSHEETHEADERA);
    m_psh.dwFlags = PSH_PROPSHEETPAGE;
    m_psh.nStartPage = selectPage;
}

void CPropertySheet::AddPage(CPropertyPage* page) {
    pages_.push_back(page);
    // Before the window exists the list entry is enough, as CreateSheet describes all the pages in
    // it; later the page must be added to the live sheet too.
    if (m_hWnd == nullptr)
        return;
    PROPSHEETPAGEA description = page->Description(this);
    HPROPSHEETPAGE handle = ::CreatePropertySheetPageA(&description);
    if (handle != nullptr)
        ::SendMessageA(m_hWnd, PSM_ADDPAGE, 0, reinterpret_cast<LPARAM>(handle));
}

void CPropertySheet::RemovePage(CPropertyPage* page) {
    int index = GetPageIndex(page);
    if (index >= 0)
        RemovePage(index);
}

void CPropertySheet::RemovePage(int index) {
    if (index < 0 || index >= GetPageCount())
        return;
    // The window is told while the index still means the same page in both lists.
    if (m_hWnd != nullptr)
        ::SendMessageA(m_hWnd, PSM_REMOVEPAGE, static_cast<WPARAM>(index), 0);
    pages_.erase(pages_.begin() + index);
}

int CPropertySheet::GetPageCount() const { return static_cast<int>(pages_.size()); }

CPropertyPage* CPropertySheet::GetPage(int index) const {
    return index >= 0 && index < GetPageCount() ? pages_[static_cast<size_t>(index)] : nullptr;
}

int CPropertySheet::GetPageIndex(const CPropertyPage* page) const {
    for (size_t i = 0; i < pages_.size(); ++i) {
        if (pages_[i] == page)
            return static_cast<int>(i);
    }
    return -1;
}

CPropertyPage* CPropertySheet::GetActivePage() const {
    if (m_hWnd != nullptr) {
        auto current = reinterpret_cast<HWND>(::SendMessageA(m_hWnd, PSM_GETCURRENTPAGEHWND, 0, 0));
        return static_cast<CPropertyPage*>(CWnd::FromHandlePermanent(current));
    }
    // Without a window the start page stands in, or null if there is no such page.
    return GetPage(static_cast<int>(m_psh.nStartPage));
}

int CPropertySheet::GetActiveIndex() const {
    if (m_hWnd == nullptr)
        return static_cast<int>(m_psh.nStartPage);
    return GetPageIndex(GetActivePage());
}

BOOL CPropertySheet::SetActivePage(int index) {
    if (index < 0 || index >= GetPageCount())
        return FALSE;
    // Before creation the choice is only stored as the start page.
    if (m_hWnd == nullptr) {
        m_psh.nStartPage = static_cast<UINT>(index);
        return TRUE;
    }
    return static_cast<BOOL>(::SendMessageA(m_hWnd, PSM_SETCURSEL, static_cast<WPARAM>(index), 0));
}

// A page that is not in the sheet has index -1, which is refused as out of range.
BOOL CPropertySheet::SetActivePage(CPropertyPage* page) { return SetActivePage(GetPageIndex(page)); }

void CPropertySheet::SetTitle(const char* text, UINT style) {
    caption_ = text;
    // Only the PSH_PROPTITLE bit is taken from style, so the other header flags survive.
    m_psh.dwFlags = (m_psh.dwFlags & ~PSH_PROPTITLE) | (style & PSH_PROPTITLE);
    if (m_hWnd != nullptr)
        ::SendMessageA(m_hWnd, PSM_SETTITLEA, style, reinterpret_cast<LPARAM>(caption_.GetString()));
}

BOOL CPropertySheet::CreateSheet(HWND parent, bool modal) {
    modal_ = modal;
    descriptions_.clear();
    for (CPropertyPage* page : pages_)
        descriptions_.push_back(page->Description(this));
    // PSH_MODELESS makes PropertySheetA return once the window exists, which leaves the message
    // loop to DoModal.
    m_psh.dwFlags |= PSH_PROPSHEETPAGE | PSH_MODELESS;
    m_psh.hwndParent = parent;
    m_psh.hInstance = AfxGetResourceHandle();
    m_psh.pszCaption = caption_;
    m_psh.nPages = static_cast<UINT>(descriptions_.size());
    // Taken only after the last push_back, since growing the vector can move its elements.
    m_psh.ppsp = descriptions_.data();
    fw::EnsureCommonControls();
    {
        fw::CreationHook hook(this);
        ::PropertySheetA(&m_psh);
    }
    descriptions_.clear();
    // The return value of PropertySheetA is not used; an attached window is the sign of success.
    return m_hWnd != nullptr;
}

INT_PTR CPropertySheet::DoModal() {
    HWND owner = fw::ModalOwner(parent_);
    fw::ModalOwnerLock lock(owner);
    m_nModalResult = -1;
    // Set before creation so that EndDialog, called while the sheet is still being set up, takes
    // the modal path.
    m_nFlags |= flagContinueModal;
    if (CreateSheet(owner, true)) {
        // Tested again because the sheet may have been ended during creation, in which case no
        // loop is run.
        if (m_nFlags & flagContinueModal)
            RunModalLoop(modalShowOnIdle);
        if (m_hWnd != nullptr)
            SetWindowPos(nullptr, 0, 0, 0, 0,
                         SWP_HIDEWINDOW | SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE | SWP_NOZORDER);
    }
    m_nFlags &= ~flagContinueModal;
    modal_ = false;
    // Released before the sheet is destroyed, because Windows cannot activate a disabled owner and
    // might bring another program's window forward.
    lock.Release();
    if (owner != nullptr && m_hWnd != nullptr && ::GetActiveWindow() == m_hWnd)
        ::SetActiveWindow(owner);
    if (m_hWnd != nullptr)
        DestroyWindow();
    return m_nModalResult;
}

BOOL CPropertySheet::Create(CWnd* parent, DWORD style, DWORD exStyle) {
    (void)style;
    (void)exStyle;
    if (parent == nullptr)
        parent = AfxGetMainWnd();
    parent_ = parent;
    return CreateSheet(parent != nullptr ? parent->m_hWnd : nullptr, false);
}

BOOL CPropertySheet::ContinueModal() {
    // An end requested through EndModalLoop is settled here first and keeps its own result.
    if (!CWnd::ContinueModal())
        return FALSE;
    // A modeless sheet closes its pages on OK and Cancel but keeps its window.
    if (modal_ && m_hWnd != nullptr && ::SendMessageA(m_hWnd, PSM_GETCURRENTPAGEHWND, 0, 0) == 0) {
        // The result has to be fetched while the sheet window still exists. A positive value gives
        // IDOK; zero and negative values give IDCANCEL.
        m_nModalResult = ::SendMessageA(m_hWnd, PSM_GETRESULT, 0, 0) > 0 ? IDOK : IDCANCEL;
        return FALSE;
    }
    return TRUE;
}

void CPropertySheet::EndDialog(int result) {
    if (m_nFlags & (flagModalLoop | flagContinueModal))
        EndModalLoop(result);
    else if (m_hWnd != nullptr)
        ::EndDialog(m_hWnd, result);
}

BOOL CPropertySheet::PressButton(int button) {
    return static_cast<BOOL>(::SendMessageA(m_hWnd, PSM_PRESSBUTTON, static_cast<WPARAM>(button), 0));
}

LRESULT CPropertySheet::HandleInitDialog(WPARAM, LPARAM) { return OnInitDialog(); }

// Default hands WM_INITDIALOG to the system's sheet procedure, so an override must call this for
// the sheet to be set up.
BOOL CPropertySheet::OnInitDialog() { return static_cast<BOOL>(Default()); }

BOOL CPropertySheet::PreTranslateMessage(MSG* msg) {
    // Only keyboard and mouse input for the sheet or its descendants is offered to it, which lets
    // keys such as Tab work in a sheet run by this program's loop.
    if (msg->message < WM_KEYFIRST || msg->message > WM_MOUSELAST)
        return FALSE;
    if (msg->hwnd != m_hWnd && !::IsChild(m_hWnd, msg->hwnd))
        return FALSE;
    return static_cast<BOOL>(::SendMessageA(m_hWnd, PSM_ISDIALOGMESSAGE, 0, reinterpret_cast<LPARAM>(msg)));
}

BOOL CPropertySheet::OnCmdMsg(UINT id, int code, void* extra, CmdHandlerProbe* probe) {
    if (CWnd::OnCmdMsg(id, code, extra, probe))
        return TRUE;
    // Commands the sheet does not handle itself go on to its owner.
    return fw::RouteCommandToOwner(this, id, code, extra, probe);
}
