// Property sheets and pages on the common controls' property sheet. A modal
// sheet runs in our own modal loop (so it gets WM_KICKIDLE); OK and Apply call
// the pages' OnApply, which calls OnOK; Cancel calls OnReset, which calls
// OnCancel; leaving a page reads and validates its controls.
#pragma once

#include <windows.h>
#include <commctrl.h>
#include <prsht.h>

#include <vector>

#include "framework/Dialog.h"

class CPropertySheet;

class CPropertyPage : public CDialog {
    DECLARE_DYNAMIC(CPropertyPage)
public:
    explicit CPropertyPage(UINT templateId, UINT captionId = 0);
    explicit CPropertyPage(const char* templateName, UINT captionId = 0);
    ~CPropertyPage() override;

    // The page description given to the sheet. Callers may set PSP_USETITLE
    // and pszTitle (the text must outlive the sheet's run).
    PROPSHEETPAGEA m_psp{};

    // Enables or disables the sheet's Apply button for this page.
    void SetModified(BOOL changed = TRUE);
    // Turns the sheet's Cancel into Close after changes that cannot be undone.
    void CancelToClose();
    CPropertySheet* GetSheet() const;

    // Notifications from the sheet.
    virtual BOOL OnSetActive();      // TRUE accepts; later activations refresh the controls
    virtual BOOL OnKillActive();     // reads and validates; FALSE keeps the page
    virtual BOOL OnApply();          // OnOK, then TRUE
    virtual void OnReset();          // OnCancel
    virtual BOOL OnQueryCancel();    // TRUE lets the sheet close
    // Stores the values; unlike a dialog's, nothing ends here.
    void OnOK() override;
    void OnCancel() override;

    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;

    // What the sheet hands to the control for this page.
    PROPSHEETPAGEA Description(CPropertySheet* sheet);

private:
    friend class CPropertySheet;
    static INT_PTR CALLBACK PageDialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

    CPropertySheet* sheet_ = nullptr;
    CString caption_;
    bool firstSetActive_ = true;
};

class CPropertySheet : public CWnd {
    DECLARE_DYNAMIC(CPropertySheet)
public:
    explicit CPropertySheet(const char* caption = nullptr, CWnd* parent = nullptr, UINT selectPage = 0);
    explicit CPropertySheet(UINT captionId, CWnd* parent = nullptr, UINT selectPage = 0);
    ~CPropertySheet() override;

    void AddPage(CPropertyPage* page);
    void RemovePage(CPropertyPage* page);
    void RemovePage(int index);
    int GetPageCount() const;
    CPropertyPage* GetPage(int index) const;
    int GetPageIndex(const CPropertyPage* page) const;
    CPropertyPage* GetActivePage() const;
    int GetActiveIndex() const;
    BOOL SetActivePage(int index);
    BOOL SetActivePage(CPropertyPage* page);
    void SetTitle(const char* text, UINT style = 0);

    // Runs the sheet modally; IDOK after OK, IDCANCEL after Cancel or close,
    // -1 when it could not be created.
    virtual INT_PTR DoModal();
    // Creates the sheet modeless.
    virtual BOOL Create(CWnd* parent = nullptr, DWORD style = static_cast<DWORD>(-1), DWORD exStyle = 0);
    void EndDialog(int result);
    BOOL PressButton(int button);

    // Runs the control's own initialisation; derived sheets call it first.
    virtual BOOL OnInitDialog();
    BOOL PreTranslateMessage(MSG* msg) override;
    // The sheet of a modal run ends when the control has closed its pages.
    BOOL ContinueModal() override;
    // As a dialog's: the sheet's handlers, then for a command identifier the
    // owner's route and the application's. A page's command reaches the
    // sheet this way; the sheet's own buttons, with control identifiers,
    // stay with the control.
    BOOL OnCmdMsg(UINT id, int code, void* extra, CmdHandlerProbe* probe) override;

    PROPSHEETHEADERA m_psh{};

protected:
    BOOL CreateSheet(HWND parent, bool modal);
    afx_msg LRESULT HandleInitDialog(WPARAM wParam, LPARAM lParam);

private:
    void Construct(CWnd* parent, UINT selectPage);

    std::vector<CPropertyPage*> pages_;
    std::vector<PROPSHEETPAGEA> descriptions_;
    CString caption_;
    CWnd* parent_ = nullptr;
    bool modal_ = false;

    DECLARE_MESSAGE_MAP()
};
