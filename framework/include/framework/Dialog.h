// Dialogs from dialog templates, modal (with our own modal loop, which sends
// WM_KICKIDLE) and modeless, and dialog data exchange with validation.
#pragma once

#include <windows.h>

#include "framework/Window.h"

class CTime;

class CDialog : public CWnd {
    DECLARE_DYNAMIC(CDialog)
public:
    CDialog();
    explicit CDialog(UINT templateId, CWnd* parent = nullptr);
    explicit CDialog(const char* templateName, CWnd* parent = nullptr);
    ~CDialog() override;

    // Runs the dialog modally: its owner (the parent given, else the main
    // window) is disabled while it runs. Returns the EndDialog result, -1
    // when the dialog could not be created.
    virtual INT_PTR DoModal();
    // Creates the dialog modeless.
    virtual BOOL Create(UINT templateId, CWnd* parent = nullptr);
    BOOL Create(const char* templateName, CWnd* parent = nullptr);
    BOOL CreateIndirect(const DLGTEMPLATE* dialogTemplate, CWnd* parent = nullptr);
    // Ends a modal run with the result; a modeless dialog is hidden.
    void EndDialog(int result);

    // Fills lists and combo boxes from the template's initial data, then
    // moves the members into the controls. TRUE gives the first control the
    // focus.
    virtual BOOL OnInitDialog();
    // IDOK: reads the controls and ends with IDOK when they validate.
    virtual void OnOK();
    // IDCANCEL: ends with IDCANCEL.
    virtual void OnCancel();

    // Adds the entries of the template's initial data (resource type 240).
    BOOL ExecuteDlgInit(const char* templateName);

    void NextDlgCtrl() const;
    void PrevDlgCtrl() const;
    void GotoDlgCtrl(CWnd* control);
    void SetDefID(UINT id);
    DWORD GetDefID() const;
    void MapDialogRect(RECT* rect) const;

    // Keyboard navigation of a top-level dialog.
    BOOL PreTranslateMessage(MSG* msg) override;
    // The dialog's handlers, then for a command identifier (from 0x8000 up
    // to the system commands at 0xF000) its owner's route and the
    // application's. Control identifiers stay with the dialog.
    BOOL OnCmdMsg(UINT id, int code, void* extra, CmdHandlerProbe* probe) override;

    const char* m_lpszTemplateName = nullptr;
    CWnd* m_pParentWnd = nullptr;

protected:
    BOOL CreateFromTemplate(const DLGTEMPLATE* dialogTemplate, HWND parent);
    const DLGTEMPLATE* LoadTemplate() const;
    HWND OwnerForModal() const;

    afx_msg LRESULT HandleInitDialog(WPARAM wParam, LPARAM lParam);

    DECLARE_MESSAGE_MAP()
};

// State of one data exchange: the direction and the control last prepared,
// which gets the focus when a value fails.
class CDataExchange {
public:
    CDataExchange(CWnd* dialog, BOOL saveAndValidate);

    HWND PrepareCtrl(int id);
    HWND PrepareEditCtrl(int id);
    // Focuses the failing control and abandons the exchange.
    [[noreturn]] void Fail();

    BOOL m_bSaveAndValidate;
    CWnd* m_pDlgWnd;
    HWND m_hWndLastControl = nullptr;
    BOOL m_bEditLastControl = FALSE;
};

// Thrown by CDataExchange::Fail and caught by UpdateData.
struct DataExchangeFailure {};

void DDX_Text(CDataExchange* dx, int id, CString& value);
void DDX_Text(CDataExchange* dx, int id, int& value);
void DDX_Text(CDataExchange* dx, int id, UINT& value);
void DDX_Text(CDataExchange* dx, int id, long& value);
void DDX_Text(CDataExchange* dx, int id, DWORD& value);
void DDX_Text(CDataExchange* dx, int id, short& value);
void DDX_Text(CDataExchange* dx, int id, BYTE& value);
void DDX_Text(CDataExchange* dx, int id, float& value);
void DDX_Text(CDataExchange* dx, int id, double& value);
void DDX_Check(CDataExchange* dx, int id, int& value);
// The first button of a group: value is the index of the checked one, -1 none.
void DDX_Radio(CDataExchange* dx, int id, int& value);
void DDX_CBIndex(CDataExchange* dx, int id, int& index);
void DDX_CBString(CDataExchange* dx, int id, CString& value);
void DDX_CBStringExact(CDataExchange* dx, int id, CString& value);
void DDX_LBIndex(CDataExchange* dx, int id, int& index);
void DDX_LBString(CDataExchange* dx, int id, CString& value);
void DDX_Slider(CDataExchange* dx, int id, int& value);
// A date or time picker's local time; saving keeps the value when the
// picker shows none.
void DDX_DateTimeCtrl(CDataExchange* dx, int id, CTime& value);
// Attaches the control object to the control (once).
void DDX_Control(CDataExchange* dx, int id, CWnd& control);

// Validation right after the exchange of the same control, when saving.
void DDV_MinMaxInt(CDataExchange* dx, int value, int minValue, int maxValue);
void DDV_MinMaxUInt(CDataExchange* dx, UINT value, UINT minValue, UINT maxValue);
void DDV_MinMaxLong(CDataExchange* dx, long value, long minValue, long maxValue);
void DDV_MinMaxDWord(CDataExchange* dx, DWORD value, DWORD minValue, DWORD maxValue);
void DDV_MinMaxByte(CDataExchange* dx, BYTE value, BYTE minValue, BYTE maxValue);
void DDV_MinMaxDouble(CDataExchange* dx, double value, double minValue, double maxValue);
void DDV_MaxChars(CDataExchange* dx, const CString& value, int maxChars);

namespace fw {
// Texts of the standard data exchange messages.
CString IntegerEntryMessage();
CString UnsignedEntryMessage();
CString NumberEntryMessage();
CString RangeMessage(const char* minText, const char* maxText);
CString MaxCharsMessage(int maxChars);
}  // namespace fw
