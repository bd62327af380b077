// Dialog data exchange and validation.
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string>

#include "framework/App.h"
#include "framework/Dialog.h"
#include "framework/Time.h"

#include <commctrl.h>

namespace fw {

// Shown for int, long and short fields when the text is not a whole number, and also when it is
// one that the type cannot hold, such as 70000 for a short.
CString IntegerEntryMessage() { return "Please enter a whole number."; }
// Covers a minus sign, an empty field and a value above the type's maximum alike, so 300 in a BYTE
// field gives this message too.
CString UnsignedEntryMessage() { return "Please enter a whole number of 0 or more."; }
CString NumberEntryMessage() { return "Please enter a number."; }

// Takes the bounds as text already formatted, so one message serves integer and floating-point
// ranges; ValidateRange does the formatting.
CString RangeMessage(const char* minText, const char* maxText) {
    CString text;
    text.Format("Please enter a number from %s to %s.", minText, maxText);
    return text;
}

CString MaxCharsMessage(int maxChars) {
    CString text;
    text.Format("Please enter no more than %d characters.", maxChars);
    return text;
}

}  // namespace fw

namespace {

// Reads the text straight from the window, so the result is what the user sees at this moment,
// blanks included.
CString ControlText(HWND control) {
    CString text;
    int length = ::GetWindowTextLengthA(control);
    // The next call writes up to length characters plus a terminating zero, which is why it is
    // given length + 1.
    char* buffer = text.GetBuffer(length);
    ::GetWindowTextA(control, buffer, length + 1);
    // Must come before text is used again, as it ends the direct write and lets the string take
    // its length from what was written.
    text.ReleaseBuffer();
    return text;
}

// The text without surrounding blanks.
std::string Trimmed(const CString& text) {
    std::string value = text.GetString();
    std::string::size_type first = value.find_first_not_of(" \t");
    // Text that is empty or all blanks has no first character to keep; the callers treat the empty
    // result as a failed entry.
    if (first == std::string::npos)
        return std::string();
    std::string::size_type last = value.find_last_not_of(" \t");
    // Both positions are inclusive, hence the + 1: for "  42 " first is 2 and last is 3, giving
    // two characters.
    return value.substr(first, last - first + 1);
}

// Returns false and leaves value untouched unless the whole trimmed text is one decimal number
// within the inclusive limits.
bool ParseSigned(const CString& text, long long minValue, long long maxValue, long long& value) {
    std::string digits = Trimmed(text);
    if (digits.empty())
        return false;
    // strtoll sets errno on overflow but does not clear it on success, so an old error would
    // otherwise reject a good number.
    errno = 0;
    char* end = nullptr;
    long long parsed = std::strtoll(digits.c_str(), &end, 10);
    // The end test refuses leftovers: "12a" stops at 'a', and "-" converts nothing, so end stays
    // at its start.
    if (errno != 0 || *end != '\0' || parsed < minValue || parsed > maxValue)
        return false;
    value = parsed;
    return true;
}

bool ParseUnsigned(const CString& text, unsigned long long maxValue, unsigned long long& value) {
    std::string digits = Trimmed(text);
    // strtoull accepts a minus sign and wraps the result round to a large positive number, so "-1"
    // has to be refused before the call.
    if (digits.empty() || digits[0] == '-')
        return false;
    errno = 0;
    char* end = nullptr;
    unsigned long long parsed = std::strtoull(digits.c_str(), &end, 10);
    if (errno != 0 || *end != '\0' || parsed > maxValue)
        return false;
    value = parsed;
    return true;
}

// Shows the message first, because Fail leaves by throwing. As this never returns, callers may go
// on to use the parsed value without an else.
[[noreturn]] void FailWith(CDataExchange* dx, const CString& message) {
    AfxMessageBox(message, MB_ICONEXCLAMATION);
    dx->Fail();
}

// T is the field's own type, while parsing is done in long long. The caller passes the limits of
// T, so the narrowing cast on saving cannot lose anything.
template <class T>
void ExchangeSigned(CDataExchange* dx, int id, T& value, long long minValue, long long maxValue) {
    HWND control = dx->PrepareEditCtrl(id);
    // With no such control in the dialog the value keeps what it had, and no message is shown.
    if (control == nullptr)
        return;
    if (dx->m_bSaveAndValidate) {
        long long parsed = 0;
        if (!ParseSigned(ControlText(control), minValue, maxValue, parsed))
            FailWith(dx, fw::IntegerEntryMessage());
        value = static_cast<T>(parsed);
    } else {
        CString text;
        text.Format("%lld", static_cast<long long>(value));
        ::SetWindowTextA(control, text);
    }
}

// Unsigned counterpart of ExchangeSigned. It needs no lower limit because ParseUnsigned has
// already refused negative text.
template <class T>
void ExchangeUnsigned(CDataExchange* dx, int id, T& value, unsigned long long maxValue) {
    HWND control = dx->PrepareEditCtrl(id);
    if (control == nullptr)
        return;
    if (dx->m_bSaveAndValidate) {
        unsigned long long parsed = 0;
        if (!ParseUnsigned(ControlText(control), maxValue, parsed))
            FailWith(dx, fw::UnsignedEntryMessage());
        value = static_cast<T>(parsed);
    } else {
        CString text;
        text.Format("%llu", static_cast<unsigned long long>(value));
        ::SetWindowTextA(control, text);
    }
}

template <class T>
void ExchangeReal(CDataExchange* dx, int id, T& value) {
    HWND control = dx->PrepareEditCtrl(id);
    if (control == nullptr)
        return;
    if (dx->m_bSaveAndValidate) {
        std::string digits = Trimmed(ControlText(control));
        char* end = nullptr;
        // An empty field skips strtod and leaves end null, so the next test must check for empty
        // before it reads *end.
        double parsed = digits.empty() ? 0.0 : std::strtod(digits.c_str(), &end);
        if (digits.empty() || *end != '\0')
            FailWith(dx, fw::NumberEntryMessage());
        value = static_cast<T>(parsed);
    } else {
        CString text;
        // These are the digits each type reliably holds. A float 0.1 widened to double is about
        // 0.100000001490116, and seven digits show it as 0.1 again.
        text.Format("%.*g", sizeof(T) == sizeof(float) ? 7 : 15, static_cast<double>(value));
        ::SetWindowTextA(control, text);
    }
}

// Both bounds are allowed values. Nothing is checked while loading, so a value out of range can
// still be displayed. The format must suit T, since the bounds are passed through a variable
// argument list.
template <class T>
void ValidateRange(CDataExchange* dx, T value, T minValue, T maxValue, const char* format) {
    if (!dx->m_bSaveAndValidate || (value >= minValue && value <= maxValue))
        return;
    CString low;
    CString high;
    low.Format(format, minValue);
    high.Format(format, maxValue);
    FailWith(dx, fw::RangeMessage(low, high));
}

// Asks the control itself what kind it is rather than comparing class names, so a subclassed radio
// button still answers.
bool IsRadioButton(HWND control) {
    return (::SendMessageA(control, WM_GETDLGCODE, 0, 0) & DLGC_RADIOBUTTON) != 0;
}

}  // namespace

// ---------------------------------------------------------------- CDataExchange

CDataExchange::CDataExchange(CWnd* dialog, BOOL saveAndValidate)
    : m_bSaveAndValidate(saveAndValidate), m_pDlgWnd(dialog) {}

// Records the control even when it is null. Fail and DDV_MaxChars act on this record, so a DDV
// call has to follow directly after the DDX call for the same field.
HWND CDataExchange::PrepareCtrl(int id) {
    HWND control = ::GetDlgItem(m_pDlgWnd->m_hWnd, id);
    m_hWndLastControl = control;
    m_bEditLastControl = FALSE;
    return control;
}

HWND CDataExchange::PrepareEditCtrl(int id) {
    HWND control = PrepareCtrl(id);
    // Has to come after PrepareCtrl, which resets the flag to FALSE.
    m_bEditLastControl = TRUE;
    return control;
}

// Puts the user back at the field last prepared, then throws to abandon the rest of the exchange.
// While loading, or when that control was not found, it only throws.
void CDataExchange::Fail() {
    if (m_bSaveAndValidate && m_hWndLastControl != nullptr) {
        ::SetFocus(m_hWndLastControl);
        // The range 0 to -1 selects all the text, so typing replaces the bad entry.
        if (m_bEditLastControl)
            ::SendMessageA(m_hWndLastControl, EM_SETSEL, 0, -1);
    }
    throw DataExchangeFailure{};
}

// Runs DoDataExchange once, in one direction: TRUE copies controls to variables, FALSE the
// reverse. A failure skips the remaining fields, but those already saved keep their new values,
// including one stored by DDX and then refused by DDV. Other exception types pass through to the
// caller.
BOOL CWnd::UpdateData(BOOL saveAndValidate) {
    CDataExchange dx(this, saveAndValidate);
    try {
        DoDataExchange(&dx);
    } catch (const DataExchangeFailure&) {
        return FALSE;
    }
    return TRUE;
}

// ---------------------------------------------------------------- exchange

void DDX_Text(CDataExchange* dx, int id, CString& value) {
    HWND control = dx->PrepareEditCtrl(id);
    if (control == nullptr)
        return;
    if (dx->m_bSaveAndValidate)
        value = ControlText(control);
    else
        ::SetWindowTextA(control, value);
}

// The overloads from here on differ only in the limits of their type, which ExchangeSigned and
// ExchangeUnsigned check before they cast.
void DDX_Text(CDataExchange* dx, int id, int& value) { ExchangeSigned(dx, id, value, INT_MIN, INT_MAX); }
void DDX_Text(CDataExchange* dx, int id, long& value) { ExchangeSigned(dx, id, value, LONG_MIN, LONG_MAX); }
void DDX_Text(CDataExchange* dx, int id, short& value) { ExchangeSigned(dx, id, value, SHRT_MIN, SHRT_MAX); }
void DDX_Text(CDataExchange* dx, int id, UINT& value) { ExchangeUnsigned(dx, id, value, UINT_MAX); }
void DDX_Text(CDataExchange* dx, int id, DWORD& value) { ExchangeUnsigned(dx, id, value, ULONG_MAX); }
// A BYTE is exchanged as a number from 0 to 255, not as a character.
void DDX_Text(CDataExchange* dx, int id, BYTE& value) { ExchangeUnsigned(dx, id, value, UCHAR_MAX); }
void DDX_Text(CDataExchange* dx, int id, float& value) { ExchangeReal(dx, id, value); }
void DDX_Text(CDataExchange* dx, int id, double& value) { ExchangeReal(dx, id, value); }

// The value is the button's check state, so a three-state box can also give BST_INDETERMINATE,
// which is 2.
void DDX_Check(CDataExchange* dx, int id, int& value) {
    HWND control = dx->PrepareCtrl(id);
    if (control == nullptr)
        return;
    if (dx->m_bSaveAndValidate)
        value = static_cast<int>(::SendMessageA(control, BM_GETCHECK, 0, 0));
    else
        ::SendMessageA(control, BM_SETCHECK, static_cast<WPARAM>(value), 0);
}

// The id is that of the first button in the group, and value is the zero-based position of the
// checked one. Loading sets or clears each button, so -1 leaves none checked.
void DDX_Radio(CDataExchange* dx, int id, int& value) {
    HWND control = dx->PrepareCtrl(id);
    if (control == nullptr)
        return;
    // Stays -1 if the loop finds no checked button.
    if (dx->m_bSaveAndValidate)
        value = -1;
    int index = 0;
    // The group runs from the first button to the next control that starts
    // a group of its own.
    for (HWND button = control; button != nullptr; button = ::GetWindow(button, GW_HWNDNEXT)) {
        // The first control is exempt because it normally carries WS_GROUP itself, and the loop
        // would otherwise end at once.
        if (button != control && (::GetWindowLongA(button, GWL_STYLE) & WS_GROUP))
            break;
        // Other controls inside the group take no index: with radio, label, radio, the second
        // radio button is 1.
        if (!IsRadioButton(button))
            continue;
        if (dx->m_bSaveAndValidate) {
            if (::SendMessageA(button, BM_GETCHECK, 0, 0) == BST_CHECKED)
                value = index;
        } else {
            ::SendMessageA(button, BM_SETCHECK, index == value ? BST_CHECKED : BST_UNCHECKED, 0);
        }
        ++index;
    }
}

// CB_ERR is -1, so no selection is saved as -1, and loading -1 clears the selection.
void DDX_CBIndex(CDataExchange* dx, int id, int& index) {
    HWND control = dx->PrepareCtrl(id);
    if (control == nullptr)
        return;
    if (dx->m_bSaveAndValidate)
        index = static_cast<int>(::SendMessageA(control, CB_GETCURSEL, 0, 0));
    else
        ::SendMessageA(control, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
}

// Loading selects the first item that begins with value, ignoring case: "Re" can select "Red". Use
// DDX_CBStringExact where a prefix must not match.
void DDX_CBString(CDataExchange* dx, int id, CString& value) {
    HWND control = dx->PrepareCtrl(id);
    if (control == nullptr)
        return;
    if (dx->m_bSaveAndValidate) {
        value = ControlText(control);
    } else if (::SendMessageA(control, CB_SELECTSTRING, static_cast<WPARAM>(-1),
                              reinterpret_cast<LPARAM>(value.GetString())) == CB_ERR) {
        // No item starts with it: a combo box with an edit shows the text.
        ::SetWindowTextA(control, value);
    }
}

void DDX_CBStringExact(CDataExchange* dx, int id, CString& value) {
    HWND control = dx->PrepareCtrl(id);
    if (control == nullptr)
        return;
    if (dx->m_bSaveAndValidate) {
        value = ControlText(control);
        return;
    }
    // Matches the whole item, still ignoring case. Starting after -1 searches the list from its
    // first item.
    LRESULT index = ::SendMessageA(control, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                   reinterpret_cast<LPARAM>(value.GetString()));
    if (index == CB_ERR)
        ::SetWindowTextA(control, value);
    else
        ::SendMessageA(control, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
}

// Suits a single-selection list box; as with DDX_CBIndex, -1 stands for no selection.
void DDX_LBIndex(CDataExchange* dx, int id, int& index) {
    HWND control = dx->PrepareCtrl(id);
    if (control == nullptr)
        return;
    if (dx->m_bSaveAndValidate)
        index = static_cast<int>(::SendMessageA(control, LB_GETCURSEL, 0, 0));
    else
        ::SendMessageA(control, LB_SETCURSEL, static_cast<WPARAM>(index), 0);
}

void DDX_LBString(CDataExchange* dx, int id, CString& value) {
    HWND control = dx->PrepareCtrl(id);
    if (control == nullptr)
        return;
    if (dx->m_bSaveAndValidate) {
        LRESULT index = ::SendMessageA(control, LB_GETCURSEL, 0, 0);
        // Cleared first, so that a list with nothing selected gives an empty string instead of the
        // old value.
        value.Empty();
        if (index != LB_ERR) {
            LRESULT length = ::SendMessageA(control, LB_GETTEXTLEN, static_cast<WPARAM>(index), 0);
            // LB_GETTEXTLEN leaves out the terminating zero that LB_GETTEXT also writes.
            char* buffer = value.GetBuffer(static_cast<int>(length));
            ::SendMessageA(control, LB_GETTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(buffer));
            value.ReleaseBuffer();
        }
    } else {
        ::SendMessageA(control, LB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(value.GetString()));
    }
}

void DDX_Slider(CDataExchange* dx, int id, int& value) {
    HWND control = dx->PrepareCtrl(id);
    if (control == nullptr)
        return;
    // The position goes straight into value without a range check; when loading, TRUE makes the
    // slider redraw at its new place.
    if (dx->m_bSaveAndValidate)
        value = static_cast<int>(::SendMessageA(control, TBM_GETPOS, 0, 0));
    else
        ::SendMessageA(control, TBM_SETPOS, TRUE, value);
}

void DDX_DateTimeCtrl(CDataExchange* dx, int id, CTime& value) {
    HWND control = dx->PrepareCtrl(id);
    if (control == nullptr)
        return;
    SYSTEMTIME local{};
    if (dx->m_bSaveAndValidate) {
        // A control whose date is switched off returns GDT_NONE, and value then keeps its earlier
        // time.
        if (::SendMessageA(control, DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&local)) == GDT_VALID)
            value = CTime(local);
    } else if (value.GetAsSystemTime(local)) {
        ::SendMessageA(control, DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&local));
    }
}

// Does not look at the direction, so the first exchange attaches the window. Once control has a
// handle it returns before PrepareCtrl, leaving the last-control record as it was.
void DDX_Control(CDataExchange* dx, int id, CWnd& control) {
    if (control.m_hWnd != nullptr)
        return;
    HWND window = dx->PrepareCtrl(id);
    if (window != nullptr)
        control.SubclassWindow(window);
}

// ---------------------------------------------------------------- validation

void DDV_MinMaxInt(CDataExchange* dx, int value, int minValue, int maxValue) {
    ValidateRange(dx, value, minValue, maxValue, "%d");
}

void DDV_MinMaxUInt(CDataExchange* dx, UINT value, UINT minValue, UINT maxValue) {
    ValidateRange(dx, value, minValue, maxValue, "%u");
}

void DDV_MinMaxLong(CDataExchange* dx, long value, long minValue, long maxValue) {
    ValidateRange(dx, value, minValue, maxValue, "%ld");
}

void DDV_MinMaxDWord(CDataExchange* dx, DWORD value, DWORD minValue, DWORD maxValue) {
    ValidateRange(dx, value, minValue, maxValue, "%lu");
}

void DDV_MinMaxByte(CDataExchange* dx, BYTE value, BYTE minValue, BYTE maxValue) {
    // Naming unsigned widens the three BYTE arguments to the type "%u" expects; deduction would
    // have made T a BYTE.
    ValidateRange<unsigned>(dx, value, minValue, maxValue, "%u");
}

void DDV_MinMaxDouble(CDataExchange* dx, double value, double minValue, double maxValue) {
    ValidateRange(dx, value, minValue, maxValue, "%g");
}

// Works in both directions: saving refuses text that is too long, while loading sets a typing
// limit on the control prepared last. EM_LIMITTEXT does not shorten text already there, so the
// check on saving is still needed.
void DDV_MaxChars(CDataExchange* dx, const CString& value, int maxChars) {
    if (dx->m_bSaveAndValidate && value.GetLength() > maxChars)
        FailWith(dx, fw::MaxCharsMessage(maxChars));
    else if (!dx->m_bSaveAndValidate && dx->m_hWndLastControl != nullptr)
        ::SendMessageA(dx->m_hWndLastControl, EM_LIMITTEXT, static_cast<WPARAM>(maxChars), 0);
}
