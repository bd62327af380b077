// The system's file and print dialogs.
#include "framework/CommonDialogs.h"

#include <cstring>

#include "framework/App.h"
#include "framework/Window.h"
#include "Internal.h"

namespace fw {

// Wraps the system file and print dialogs: settings gathered in the constructors go to the system
// in DoModal, and the getters read the results from the same object afterwards. The filter text is
// turned from bars into the NUL-separated list the system expects, so Text|*.txt becomes two
// strings followed by an empty one. The print dialog also owns the handles and device context it
// receives, until they are detached or it is destroyed.
std::string FileDialogFilter(const char* barSeparated) {
    std::string filter = barSeparated != nullptr ? barSeparated : "";
    for (char& c : filter) {
        if (c == '|')
            c = '\0';
    }
    // The list ends with two NULs whatever the text ended with.
    filter.append(2, '\0');
    return filter;
}

}  // namespace fw

CFileDialog::CFileDialog(BOOL openFileDialog, const char* defaultExtension, const char* fileName, DWORD flags,
                         const char* filter, CWnd* parent)
    : m_ofn{}, m_bOpenFileDialog(openFileDialog), m_pParentWnd(parent) {
    if (filter != nullptr)
        m_filter = fw::FileDialogFilter(filter);
    if (defaultExtension != nullptr)
        m_defaultExtension = defaultExtension;
    // Cuts a name that is too long and still terminates it. The name appears in the dialog as the
    // initial choice.
    if (fileName != nullptr)
        lstrcpynA(m_fileBuffer, fileName, sizeof m_fileBuffer);
    m_ofn.lStructSize = sizeof m_ofn;
    m_ofn.Flags = flags | OFN_EXPLORER | OFN_ENABLESIZING;
}

// The pointers handed over refer to members of this object, so they are set just before the call.
// m_fileBuffer carries the initial name in and the chosen path out.
INT_PTR CFileDialog::DoModal() {
    m_ofn.hwndOwner = fw::ModalOwner(m_pParentWnd);
    m_ofn.hInstance = AfxGetInstanceHandle();
    m_ofn.lpstrFilter = m_filter.empty() ? nullptr : m_filter.c_str();
    m_ofn.lpstrDefExt = m_defaultExtension.empty() ? nullptr : m_defaultExtension.c_str();
    m_ofn.lpstrFile = m_fileBuffer;
    m_ofn.nMaxFile = sizeof m_fileBuffer;
    const BOOL chosen = m_bOpenFileDialog ? ::GetOpenFileNameA(&m_ofn) : ::GetSaveFileNameA(&m_ofn);
    // Cancelling and a dialog error both give IDCANCEL.
    return chosen ? IDOK : IDCANCEL;
}

CString CFileDialog::GetPathName() const { return CString(m_fileBuffer); }

CString CFileDialog::GetFileName() const {
    const char* slash = std::strrchr(m_fileBuffer, '\\');
    return CString(slash != nullptr ? slash + 1 : m_fileBuffer);
}

// Leaves out the dot: a.tar.gz gives gz, and a name without a dot gives an empty string.
CString CFileDialog::GetFileExt() const {
    CString name = GetFileName();
    int dot = name.ReverseFind('.');
    return dot < 0 ? CString() : name.Mid(dot + 1);
}

CPrintDialog::CPrintDialog(BOOL printSetupOnly, DWORD flags, CWnd* parent) : m_pd{} {
    m_pd.lStructSize = sizeof m_pd;
    m_pd.Flags = flags | (printSetupOnly ? PD_PRINTSETUP : PD_RETURNDC);
    m_pd.hwndOwner = parent != nullptr ? parent->m_hWnd : nullptr;
    m_pd.nCopies = 1;
}

CPrintDialog::~CPrintDialog() {
    FreeHandles();
    if (m_pd.hDC != nullptr)
        ::DeleteDC(m_pd.hDC);
}

// Nulling the handles lets GetDefaults and the destructor both call this without a double free.
void CPrintDialog::FreeHandles() {
    if (m_pd.hDevMode != nullptr)
        ::GlobalFree(m_pd.hDevMode);
    if (m_pd.hDevNames != nullptr)
        ::GlobalFree(m_pd.hDevNames);
    m_pd.hDevMode = nullptr;
    m_pd.hDevNames = nullptr;
}

INT_PTR CPrintDialog::DoModal() {
    if (m_pd.hwndOwner == nullptr)
        m_pd.hwndOwner = fw::ModalOwner(nullptr);
    return ::PrintDlgA(&m_pd) ? IDOK : IDCANCEL;
}

BOOL CPrintDialog::GetDefaults() {
    // The caller's flags and owner are kept aside and restored, so DoModal can still be used after
    // the query.
    const DWORD flags = m_pd.Flags;
    const HWND owner = m_pd.hwndOwner;
    m_pd.Flags = PD_RETURNDEFAULT | PD_RETURNDC;
    // The system refuses a default request that comes with an owner or handles.
    m_pd.hwndOwner = nullptr;
    FreeHandles();
    const BOOL found = ::PrintDlgA(&m_pd);
    m_pd.Flags = flags;
    m_pd.hwndOwner = owner;
    return found && m_pd.hDC != nullptr;
}

// Passes ownership to the caller, who must delete the context. The destructor then finds null.
HDC CPrintDialog::DetachPrinterDC() {
    HDC dc = m_pd.hDC;
    m_pd.hDC = nullptr;
    return dc;
}
