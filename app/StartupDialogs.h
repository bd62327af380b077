// The About dialog and the frame's small message dialogs.
#pragma once

#include "app/resource.h"
#include "framework/Ui.h"

class CMainFrame;

// Shows the version line: the language text 1469 and the "Version
// Information" setting.
class CAboutDlg : public CDialog {
public:
    enum { IDD = IDD_ABOUTBOX };
    CAboutDlg();

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;

    CString m_strVersion;
};

// "Please wait ..." while the teletext panel or a settings page waits.
class CWaitDlg : public CDialog {
public:
    enum { IDD = IDD_WAIT };
    explicit CWaitDlg(CWnd* parent = nullptr);

    BOOL OnInitDialog() override;
};

// "Please wait..." while a channel list downloads.
class CPleaseWaitDlg : public CDialog {
public:
    enum { IDD = IDD_PLEASE_WAIT };
    explicit CPleaseWaitDlg(CWnd* parent = nullptr);

    BOOL OnInitDialog() override;
};

// No receiver could be set up. Stays on top until a receiver shows up (the
// frame then closes it) or the user gives up with OK.
class CUnsupportedCardDlg : public CDialog {
public:
    enum { IDD = IDD_UNSUPPORTED_CARD };
    explicit CUnsupportedCardDlg(CWnd* parent = nullptr);

    BOOL OnInitDialog() override;
    void OnOK() override;

private:
    CMainFrame* m_pMainFrame = nullptr;
};

// Asked after a failed lock on a motorised dish. The dialog always ends as
// cancelled; the caller reads the choice.
class CLockFailDlg : public CDialog {
public:
    enum { IDD = IDD_LOCK_FAIL };
    enum Choice { kNoChoice = -1, kRetry = 0, kGotoZeroAndRetry = 1 };
    explicit CLockFailDlg(CWnd* parent = nullptr);

    int m_nChoice = kNoChoice;

private:
    afx_msg void OnRetry();
    afx_msg void OnGotoZeroAndRetry();
    void ChooseAndClose(int choice);

    DECLARE_MESSAGE_MAP()
};
