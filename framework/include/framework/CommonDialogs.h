// The system's file and print dialogs.
#pragma once

#include <windows.h>
#include <commdlg.h>

#include <string>

#include "framework/String.h"

class CWnd;

class CFileDialog {
public:
    // filter: pairs of description and pattern, each ended by "|", the list
    // ended by a further "|" (as "Text(*.txt)|*.txt||").
    explicit CFileDialog(BOOL openFileDialog, const char* defaultExtension = nullptr,
                         const char* fileName = nullptr, DWORD flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                         const char* filter = nullptr, CWnd* parent = nullptr);
    virtual ~CFileDialog() = default;
    CFileDialog(const CFileDialog&) = delete;
    CFileDialog& operator=(const CFileDialog&) = delete;

    // IDOK with a file chosen, IDCANCEL otherwise.
    virtual INT_PTR DoModal();
    CString GetPathName() const;
    CString GetFileName() const;
    CString GetFileExt() const;

    OPENFILENAMEA m_ofn;

private:
    BOOL m_bOpenFileDialog;
    std::string m_filter;
    std::string m_defaultExtension;
    char m_fileBuffer[MAX_PATH * 2] = {};
    CWnd* m_pParentWnd;
};

// The print dialog, or with PD_RETURNDEFAULT the default printer without a
// dialog. The device context made for the chosen printer belongs to the
// object.
class CPrintDialog {
public:
    explicit CPrintDialog(BOOL printSetupOnly,
                          DWORD flags = PD_ALLPAGES | PD_USEDEVMODECOPIES | PD_NOPAGENUMS | PD_HIDEPRINTTOFILE |
                                        PD_NOSELECTION,
                          CWnd* parent = nullptr);
    virtual ~CPrintDialog();
    CPrintDialog(const CPrintDialog&) = delete;
    CPrintDialog& operator=(const CPrintDialog&) = delete;

    // IDOK when a printer was chosen; IDCANCEL when cancelled or when there
    // is no printer (CommDlgExtendedError tells which).
    virtual INT_PTR DoModal();
    // The default printer's context without a dialog; false when there is
    // no default printer.
    BOOL GetDefaults();
    HDC GetPrinterDC() const { return m_pd.hDC; }
    // Hands the context to the caller, who deletes it.
    HDC DetachPrinterDC();

    PRINTDLGA m_pd;

private:
    void FreeHandles();
};

namespace fw {
// The filter of a file dialog with the bars turned into the system's NULs.
std::string FileDialogFilter(const char* barSeparated);
}  // namespace fw
