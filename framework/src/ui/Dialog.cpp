// Dialogs.
#include "framework/Dialog.h"

#include <commctrl.h>

#include <string>

#include "framework/App.h"
#include "Internal.h"

namespace {

// The dialog manager's own procedure stays the window class's; everything
// reaches our window procedure first, so this one has nothing to add.
INT_PTR CALLBACK DialogProc(HWND, UINT, WPARAM, LPARAM) { return FALSE; }

// Initial data of a dialog (resource type 240): records of control id,
// message, data length and data, ended by a zero id. The messages are the
// old list and combo box "add string" numbers.
const WORD kDialogInitListAdd = 0x0401;
const WORD kDialogInitComboAdd = 0x0403;

// Puts the word together byte by byte, low byte first, because texts of odd length can leave the
// next record at an odd address. The bytes 03 04 give 0x0403.
WORD ReadWord(const BYTE* data) { return static_cast<WORD>(data[0] | (data[1] << 8)); }
// Each byte is widened to DWORD before its shift, since a top byte of 0x80 or more would otherwise
// be shifted into the sign bit of an int.
DWORD ReadDword(const BYTE* data) {
    return static_cast<DWORD>(data[0]) | (static_cast<DWORD>(data[1]) << 8) | (static_cast<DWORD>(data[2]) << 16) |
           (static_cast<DWORD>(data[3]) << 24);
}

}  // namespace

namespace fw {

// The initializer of the static runs on the first call only. CreateFromTemplate calls this before
// it creates a dialog, because a template naming a control class that is not yet registered cannot
// be created.
void EnsureCommonControls() {
    static const bool done = [] {
        INITCOMMONCONTROLSEX controls{sizeof(INITCOMMONCONTROLSEX),
                                      ICC_WIN95_CLASSES | ICC_STANDARD_CLASSES | ICC_TAB_CLASSES |
                                          ICC_DATE_CLASSES};
        return ::InitCommonControlsEx(&controls) != FALSE;
    }();
    (void)done;
}

BOOL RouteCommandToOwner(CWnd* window, UINT id, int code, void* extra, CmdHandlerProbe* probe) {
    // Command identifiers lie from 0x8000 up to the system commands at
    // 0xF000. A click (BN_CLICKED) is a command; other notifications are not.
    const bool commandId = id >= 0x8000 && id < 0xF000;
    // IDOK and IDCANCEL (1 and 2) lie below the range, so a dialog's own buttons are not offered
    // to its owner.
    if (!commandId || (code != CN_COMMAND && code != CN_UPDATE_COMMAND_UI))
        return FALSE;
    // The owner is asked first and the thread last. A parent without a permanent CWnd is passed
    // over.
    if (CWnd* owner = CWnd::FromHandlePermanent(::GetParent(window->m_hWnd))) {
        if (owner->OnCmdMsg(id, code, extra, probe))
            return TRUE;
    }
    CWinThread* thread = AfxGetThread();
    return thread != nullptr && thread->OnCmdMsg(id, code, extra, probe);
}

// Finds the top-level window to disable during a modal dialog. A parent may be a view or a
// control, and disabling just that child would leave the rest of its frame usable, hence the step
// up to GA_ROOT. The result is null when there is neither a parent window nor a main window.
HWND ModalOwner(CWnd* parent) {
    HWND owner = parent != nullptr ? parent->m_hWnd : nullptr;
    if (owner == nullptr) {
        CWnd* main = AfxGetMainWnd();
        owner = main != nullptr ? main->m_hWnd : nullptr;
    }
    return owner != nullptr ? ::GetAncestor(owner, GA_ROOT) : nullptr;
}

ModalOwnerLock::ModalOwnerLock(HWND owner) : owner_(owner) {
    // An owner that is already disabled is left alone and not remembered. With two nested dialogs
    // on one owner, the inner lock therefore does nothing, and the owner stays disabled until the
    // outer lock lets go.
    if (owner_ != nullptr && ::IsWindowEnabled(owner_)) {
        ::EnableWindow(owner_, FALSE);
        disabled_ = true;
    }
}

ModalOwnerLock::~ModalOwnerLock() { Release(); }

// Clearing the flag makes a second call harmless, so DoModal can release early and the destructor
// can still run.
void ModalOwnerLock::Release() {
    if (disabled_) {
        ::EnableWindow(owner_, TRUE);
        disabled_ = false;
    }
}

}  // namespace fw

IMPLEMENT_DYNAMIC(CDialog, CWnd)

BEGIN_MESSAGE_MAP(CDialog, CWnd)
    ON_MESSAGE(WM_INITDIALOG, HandleInitDialog)
    ON_COMMAND(IDOK, OnOK)
    ON_COMMAND(IDCANCEL, OnCancel)
END_MESSAGE_MAP()

CDialog::CDialog() = default;

CDialog::CDialog(UINT templateId, CWnd* parent)
    : m_lpszTemplateName(MAKEINTRESOURCEA(templateId)), m_pParentWnd(parent) {}

CDialog::CDialog(const char* templateName, CWnd* parent) : m_lpszTemplateName(templateName), m_pParentWnd(parent) {}

CDialog::~CDialog() = default;

// Returns null for a missing name or resource, which CreateFromTemplate and DoModal take as
// failure. Resource memory belongs to the module, so the caller frees nothing.
const DLGTEMPLATE* CDialog::LoadTemplate() const {
    if (m_lpszTemplateName == nullptr)
        return nullptr;
    HINSTANCE resources = AfxGetResourceHandle();
    HRSRC found = ::FindResourceA(resources, m_lpszTemplateName, MAKEINTRESOURCEA(5) /* RT_DIALOG */);
    if (found == nullptr)
        return nullptr;
    HGLOBAL loaded = ::LoadResource(resources, found);
    return loaded != nullptr ? static_cast<const DLGTEMPLATE*>(::LockResource(loaded)) : nullptr;
}

BOOL CDialog::CreateFromTemplate(const DLGTEMPLATE* dialogTemplate, HWND parent) {
    if (dialogTemplate == nullptr)
        return FALSE;
    fw::EnsureCommonControls();
    HWND hwnd;
    {
        // The inner block limits the hook to the create call. WM_INITDIALOG is sent during that
        // call, so OnInitDialog has already run when the handle comes back.
        fw::CreationHook hook(this);
        hwnd = ::CreateDialogIndirectParamA(AfxGetResourceHandle(), dialogTemplate, parent, DialogProc, 0);
    }
    return hwnd != nullptr;
}

INT_PTR CDialog::DoModal() {
    const DLGTEMPLATE* dialogTemplate = LoadTemplate();
    if (dialogTemplate == nullptr)
        return -1;
    HWND owner = fw::ModalOwner(m_pParentWnd);
    fw::ModalOwnerLock lock(owner);
    // Both are set before creation because OnInitDialog may already end the dialog. The flag is
    // tested again below, and once it is cleared the loop is not entered. If creation fails, the
    // result stays -1.
    m_nModalResult = -1;
    m_nFlags |= flagContinueModal;
    if (CreateFromTemplate(dialogTemplate, owner)) {
        if (m_nFlags & flagContinueModal)
            RunModalLoop(modalShowOnIdle);
        if (m_hWnd != nullptr)
            SetWindowPos(nullptr, 0, 0, 0, 0,
                         SWP_HIDEWINDOW | SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE | SWP_NOZORDER);
    }
    m_nFlags &= ~flagContinueModal;
    // The owner gets the activation back before the dialog goes, so the focus
    // does not wander to another program.
    lock.Release();
    if (owner != nullptr && m_hWnd != nullptr && ::GetActiveWindow() == m_hWnd)
        ::SetActiveWindow(owner);
    // The window may already be gone after the loop, so the handle is tested again. The result is
    // kept in the object and can be read after the window is destroyed.
    if (m_hWnd != nullptr)
        DestroyWindow();
    return m_nModalResult;
}

BOOL CDialog::Create(UINT templateId, CWnd* parent) { return Create(MAKEINTRESOURCEA(templateId), parent); }

BOOL CDialog::Create(const char* templateName, CWnd* parent) {
    // The name has to be stored before the window is created, since OnInitDialog passes it to
    // ExecuteDlgInit during creation.
    m_lpszTemplateName = templateName;
    return CreateIndirect(LoadTemplate(), parent);
}

// Leaves the template name untouched. If that name is null, ExecuteDlgInit returns at once and the
// lists get no initial entries.
BOOL CDialog::CreateIndirect(const DLGTEMPLATE* dialogTemplate, CWnd* parent) {
    if (parent == nullptr)
        parent = AfxGetMainWnd();
    m_pParentWnd = parent;
    return CreateFromTemplate(dialogTemplate, parent != nullptr ? parent->m_hWnd : nullptr);
}

void CDialog::EndDialog(int result) {
    // flagContinueModal covers the time before the loop starts, such as a call from OnInitDialog
    // within DoModal.
    if (m_nFlags & (flagModalLoop | flagContinueModal))
        EndModalLoop(result);
    else if (m_hWnd != nullptr)
        ::EndDialog(m_hWnd, result);
}

LRESULT CDialog::HandleInitDialog(WPARAM, LPARAM) { return OnInitDialog(); }

// The lists are filled first, so that UpdateData(FALSE) can select entries in them. Returning TRUE
// lets the dialog manager set the focus to the default control.
BOOL CDialog::OnInitDialog() {
    ExecuteDlgInit(m_lpszTemplateName);
    UpdateData(FALSE);
    return TRUE;
}

// When UpdateData(TRUE) rejects the input, the dialog stays open with the user's entries.
void CDialog::OnOK() {
    if (!UpdateData(TRUE))
        return;
    EndDialog(IDOK);
}

void CDialog::OnCancel() { EndDialog(IDCANCEL); }

// Walks the initial data and sends its strings to the controls. No data at all counts as success.
// A record has an 8-byte header, so one with 5 bytes of text takes 13 bytes.
BOOL CDialog::ExecuteDlgInit(const char* templateName) {
    if (templateName == nullptr)
        return TRUE;
    HINSTANCE resources = AfxGetResourceHandle();
    HRSRC found = ::FindResourceA(resources, templateName, MAKEINTRESOURCEA(240));
    if (found == nullptr)
        return TRUE;
    HGLOBAL loaded = ::LoadResource(resources, found);
    const BYTE* data = loaded ? static_cast<const BYTE*>(::LockResource(loaded)) : nullptr;
    if (data == nullptr)
        return TRUE;
    const BYTE* end = data + ::SizeofResource(resources, found);
    while (end - data >= 2) {
        WORD id = ReadWord(data);
        if (id == 0 || end - data < 8)
            break;
        WORD message = ReadWord(data + 2);
        DWORD length = ReadDword(data + 4);
        data += 8;
        // Comparing with the bytes that remain, rather than adding length to the pointer, keeps a
        // huge length from running past the end.
        if (static_cast<DWORD>(end - data) < length)
            return FALSE;
        // A record with another message yields 0; its data is skipped and the walk goes on.
        UINT add = message == kDialogInitListAdd ? LB_ADDSTRING : message == kDialogInitComboAdd ? CB_ADDSTRING : 0;
        if (add != 0) {
            std::string text(reinterpret_cast<const char*>(data), length);
            // The stored length can include the closing zero, so the text is cut at the first one.
            text.resize(std::char_traits<char>::length(text.c_str()));
            if (SendDlgItemMessage(id, add, 0, reinterpret_cast<LPARAM>(text.c_str())) < 0)
                return FALSE;
        }
        data += length;
    }
    return TRUE;
}

// With FALSE as the last argument, 0 means the next control and 1 the previous one. GotoDlgCtrl
// passes TRUE, which makes the first argument a window handle.
void CDialog::NextDlgCtrl() const { SendMessage(WM_NEXTDLGCTL, 0, FALSE); }
void CDialog::PrevDlgCtrl() const { SendMessage(WM_NEXTDLGCTL, 1, FALSE); }

void CDialog::GotoDlgCtrl(CWnd* control) {
    if (control != nullptr)
        SendMessage(WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(control->m_hWnd), TRUE);
}

void CDialog::SetDefID(UINT id) { SendMessage(DM_SETDEFID, id); }
// The low word holds the id; the high word is DC_HASDEFID when there is a default button.
DWORD CDialog::GetDefID() const { return static_cast<DWORD>(SendMessage(DM_GETDEFID)); }
void CDialog::MapDialogRect(RECT* rect) const { ::MapDialogRect(m_hWnd, rect); }

BOOL CDialog::PreTranslateMessage(MSG* msg) {
    if (msg->message < WM_KEYFIRST || msg->message > WM_MOUSELAST)
        return FALSE;
    // A dialog inside another window leaves the keys to the window outside.
    if (GetStyle() & WS_CHILD)
        return FALSE;
    if (msg->hwnd != m_hWnd && !::IsChild(m_hWnd, msg->hwnd))
        return FALSE;
    // A TRUE result means that the message has been handled, so it must not be dispatched again.
    return ::IsDialogMessageA(m_hWnd, msg);
}

BOOL CDialog::OnCmdMsg(UINT id, int code, void* extra, CmdHandlerProbe* probe) {
    if (CWnd::OnCmdMsg(id, code, extra, probe))
        return TRUE;
    return fw::RouteCommandToOwner(this, id, code, extra, probe);
}
