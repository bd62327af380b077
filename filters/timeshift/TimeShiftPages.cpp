/*
 * Provides three property pages that operate the time-shift filter through m_control, the
 * interface each page works on. The status page polls on a timer, shows play position and fill
 * level as percentages of the buffer size, and turns slider and button input into seeks, pushes
 * and a return to live. The setting page loads size, path and drives when it opens and writes size
 * and path back on Apply. The burn page works with the first device and keeps its two buttons in
 * step with the burn state. The message handlers test m_control for null before their helpers use
 * it.
 */
#include "filters/timeshift/TimeShiftPages.h"

#include <commctrl.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>

#include "filters/timeshift/TimeShiftResource.h"

namespace {

constexpr LONGLONG kMegabyte = 0x100000;
constexpr UINT_PTR kRefreshTimer = 1;
constexpr UINT kRefreshMs = 2000;
// A COLORREF keeps red in its lowest byte and green in the next, so 255 is 0x0000FF and 65280 is
// 0x00FF00.
constexpr COLORREF kOverfullColour = 255;  // red
constexpr COLORREF kFillColour = 65280;    // green

// The slider and progress bar classes must be registered before a dialog that contains them is
// created, so the status page calls this from its constructor.
void EnsureCommonControls() {
    INITCOMMONCONTROLSEX controls = {sizeof(controls), ICC_BAR_CLASSES | ICC_PROGRESS_CLASS};
    InitCommonControlsEx(&controls);
}

void SetText(HWND dialog, int id, const std::string& text) { SetDlgItemTextA(dialog, id, text.c_str()); }

std::string Decimal(LONGLONG value) { return std::to_string(value); }

}  // namespace

// ---------------------------------------------------------------- status

CTimeShiftStatusPage::CTimeShiftStatusPage(LPUNKNOWN outer)
    : CInterfacePage(TEXT("Timeshift PropertyPage Status"), outer, IDD_TIMESHIFT_STATUS, IDS_STATUS_TITLE) {
    EnsureCommonControls();
}

CUnknown* CTimeShiftStatusPage::CreateInstance(LPUNKNOWN outer, HRESULT*) {
    return new (std::nothrow) CTimeShiftStatusPage(outer);
}

INT_PTR CTimeShiftStatusPage::OnReceiveMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG:
        SetTimer(hwnd, kRefreshTimer, kRefreshMs, nullptr);
        m_slider = GetDlgItem(hwnd, IDC_POSITION_SLIDER);
        m_progress = GetDlgItem(hwnd, IDC_FILL_PROGRESS);
        // Reset first, so that a missing control or a failed query shows 0Mb. This text is set
        // only when the page opens, while Refresh asks for the size each time.
        m_bufferSize = 0;
        if (m_control)
            m_control->GetBufferSize(&m_bufferSize);
        SetText(hwnd, IDC_BUFFER_SIZE_TEXT, Decimal(m_bufferSize / kMegabyte) + "Mb");
        return TRUE;
    case WM_TIMER:
        Refresh();
        return TRUE;
    case WM_COMMAND:
        if (!m_control)
            return FALSE;
        switch (LOWORD(wParam)) {
        case IDC_REAL_MODE:
            m_control->Rerender();
            break;
        case IDC_FORWARD:
            PushUntilItEnds(true);
            break;
        case IDC_BACKWARD:
            PushUntilItEnds(false);
            break;
        default:
            break;
        }
        // The commands above run to their end before returning, so the refresh shows the state
        // they left behind.
        Refresh();
        return TRUE;
    case WM_HSCROLL: {
        if (!m_control)
            return FALSE;
        LONGLONG size = 0;
        m_control->GetBufferSize(&size);
        if (size != 0) {
            SendMessageA(m_slider, TBM_SETRANGE, TRUE, MAKELPARAM(0, 100));
            // Seeks only when the user lets go of the slider, because each seek stops and rebuilds
            // the graph.
            if (LOWORD(wParam) == TB_ENDTRACK) {
                LONGLONG position = SendMessageA(m_slider, TBM_GETPOS, 0, 0);
                // The slider is a percentage of the buffer size: at 25 with 1,000,000,000 bytes,
                // the offset is 250,000,000. An offset beyond the recorded history is refused by
                // the filter, and the next refresh puts the slider back at the play position.
                m_control->SetPosition(size / 100 * position);
            }
        }
        return TRUE;
    }
    default:
        return CInterfacePage::OnReceiveMessage(hwnd, message, wParam, lParam);
    }
}

// Blocks until the push is over, then ends it with a seek to the live edge or close to the oldest
// data. The caller must have checked m_control.
void CTimeShiftStatusPage::PushUntilItEnds(bool forward) {
    if (forward)
        m_control->SetForward();
    else
        m_control->SetBackward();
    // The push ends by itself at the live edge (or the oldest data); it can
    // only while time shifting runs, so the wait ends with it too.
    for (;;) {
        int pushing = 0;
        int timeShifting = 0;
        if (FAILED(m_control->IsPushing(&pushing)) || !pushing)
            break;
        if (FAILED(m_control->GetState(&timeShifting)) || timeShifting != 1)
            break;
        // Gives up the processor between polls, so that waiting does not keep a core busy.
        Sleep(1);
    }
    if (forward)
        m_control->EndPushForward(1);
    else
        m_control->EndPushBackward(1);
}

// Turns byte counts into percentages. With a size of 500,000,000 one unit is 5,000,000 bytes, so
// 125,000,000 played puts the slider at 25 and 400,000,000 available fills the bar to 80. When
// time shifting is off, both return to 0 and the texts read N/A.
void CTimeShiftStatusPage::Refresh() {
    if (!m_control || !m_hwnd)
        return;
    int state = 0;
    m_control->GetState(&state);
    LONGLONG sliderPosition = 0;
    LONGLONG fill = 0;
    if (state == 1) {
        LONGLONG size = 0;
        LONGLONG available = 0;
        LONGLONG played = 0;
        m_control->GetBufferSize(&size);
        m_control->GetAvailableLength(&available);
        m_control->GetPlayPosition(&played);
        SetText(m_hwnd, IDC_AVAILABLE_TEXT, Decimal(available / 1024) + "k");
        SetText(m_hwnd, IDC_PLAY_POSITION_TEXT, Decimal(played / 1024) + "K");
        LONGLONG unit = size / 100;
        // A size below 100 bytes, including the 0 left by a failed query, gives a unit of 0; the
        // guard avoids dividing by it.
        if (unit != 0) {
            sliderPosition = played / unit;
            fill = available / unit;
            // The colour is chosen before the value is capped, since afterwards it could no longer
            // exceed 100. A fill of 102 is drawn as a full red bar.
            SendMessageA(m_progress, PBM_SETBARCOLOR, 0, fill > 100 ? kOverfullColour : kFillColour);
            if (fill > 100)
                fill = 100;
        }
    } else {
        SetText(m_hwnd, IDC_AVAILABLE_TEXT, "N/A");
        SetText(m_hwnd, IDC_PLAY_POSITION_TEXT, "N/A");
    }
    SendMessageA(m_slider, TBM_SETPOS, TRUE, static_cast<LPARAM>(sliderPosition));
    SendMessageA(m_progress, PBM_SETPOS, static_cast<WPARAM>(fill), 0);
}

// ---------------------------------------------------------------- setting

CTimeShiftSettingPage::CTimeShiftSettingPage(LPUNKNOWN outer)
    : CInterfacePage(TEXT("Timeshift PropertyPage Setting"), outer, IDD_TIMESHIFT_SETTING, IDS_SETTING_TITLE) {}

CUnknown* CTimeShiftSettingPage::CreateInstance(LPUNKNOWN outer, HRESULT*) {
    return new (std::nothrow) CTimeShiftSettingPage(outer);
}

INT_PTR CTimeShiftSettingPage::OnReceiveMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG: {
        if (!m_control)
            return TRUE;
        // Zeroed, so that if GetPath fails the edit field is empty and FillDrives finds no drive
        // to preselect.
        char path[MAX_PATH] = {};
        m_control->GetPath(path);
        SetDlgItemTextA(hwnd, IDC_PATH_EDIT, path);
        LONGLONG size = 0;
        m_control->GetBufferSize(&size);
        SetText(hwnd, IDC_BUFFER_SIZE_EDIT, Decimal(size / kMegabyte));
        FillDrives(path);
        return TRUE;
    }
    case WM_COMMAND:
        if (LOWORD(wParam) == IDC_APPLY && m_control)
            ApplySettings();
        return TRUE;
    default:
        return CInterfacePage::OnReceiveMessage(hwnd, message, wParam, lParam);
    }
}

// Tries c: to z: and lists those for which GetFreeSpace succeeds, which are the fixed drives. The
// figure already has the reserve taken off: 1100 MiB available appears as 1000Mb, and 300 MiB or
// less as 0Mb.
void CTimeShiftSettingPage::FillDrives(const char* path) {
    HWND combo = GetDlgItem(m_hwnd, IDC_DRIVE_COMBO);
    for (char letter = 'c'; letter <= 'z'; ++letter) {
        std::string drive = std::string(1, letter) + ":";
        ULONGLONG freeBytes = 0;
        if (FAILED(m_control->GetFreeSpace(drive.c_str(), &freeBytes)))
            continue;
        std::string entry = drive + "   " + Decimal(static_cast<LONGLONG>(freeBytes / kMegabyte)) + "Mb  ";
        SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(entry.c_str()));
        // Compares without regard to case, so a path starting with D selects d:. The entry must
        // already be in the list, because CB_SELECTSTRING searches it; -1 starts the search at the
        // top.
        if (std::toupper(static_cast<unsigned char>(path[0])) == std::toupper(static_cast<unsigned char>(letter)))
            SendMessageA(combo, CB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(entry.c_str()));
    }
}

void CTimeShiftSettingPage::ApplySettings() {
    char text[257] = {};
    GetDlgItemTextA(m_hwnd, IDC_BUFFER_SIZE_EDIT, text, 256);
    // The cast comes before the multiplication because long has 32 bits on Windows: 2048 megabytes
    // is 2,147,483,648 bytes, one more than it can hold. Empty or non-numeric text becomes 0,
    // which SetBufferSize rejects, leaving the old size in place.
    m_control->SetBufferSize(static_cast<LONGLONG>(std::atol(text)) * kMegabyte);
    char path[MAX_PATH] = {};
    GetDlgItemTextA(m_hwnd, IDC_PATH_EDIT, path, MAX_PATH);
    m_control->SetPath(path);
}

// ---------------------------------------------------------------- burn

CDvdBurnPage::CDvdBurnPage(LPUNKNOWN outer)
    : CInterfacePage(TEXT("Timeshift PropertyPage Burn"), outer, IDD_DVD_BURN, IDS_BURN_TITLE) {}

CUnknown* CDvdBurnPage::CreateInstance(LPUNKNOWN outer, HRESULT*) { return new (std::nothrow) CDvdBurnPage(outer); }

INT_PTR CDvdBurnPage::OnReceiveMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG: {
        if (!m_control)
            return TRUE;
        int count = 0;
        char name[MAX_PATH] = {};
        m_control->GetDeviceCnt(&count);
        // The name is requested only when at least one device exists, since index 0 is valid only
        // then.
        if (count > 0 && m_control->GetDeviceName(0, name) == S_OK)
            SetDlgItemTextA(hwnd, IDC_DEVICE_TEXT, name);
        else
            SetDlgItemTextA(hwnd, IDC_DEVICE_TEXT, "Not Detected");
        BYTE burning = 0;
        m_control->IsBurning(&burning);
        // Disables the button that makes no sense now: start during a burn, stop otherwise. A
        // failed query counts as not burning.
        EnableWindow(GetDlgItem(hwnd, burning ? IDC_START_BURN : IDC_STOP_BURN), FALSE);
        return TRUE;
    }
    case WM_COMMAND:
        if (!m_control)
            return TRUE;
        if (LOWORD(wParam) == IDC_START_BURN) {
            // The first device, whose name the page shows, is selected before the burn starts.
            // StartBurn fails unless the graph is running with time shifting off, and the buttons
            // then stay as they are.
            m_control->SetCurDevice(0);
            if (FAILED(m_control->StartBurn()))
                return TRUE;
            m_control->SetVolumeTitle("DVD Data");
            EnableWindow(GetDlgItem(hwnd, IDC_START_BURN), FALSE);
            EnableWindow(GetDlgItem(hwnd, IDC_STOP_BURN), TRUE);
        } else if (LOWORD(wParam) == IDC_STOP_BURN) {
            m_control->StopBurn();
            EnableWindow(GetDlgItem(hwnd, IDC_START_BURN), TRUE);
            EnableWindow(GetDlgItem(hwnd, IDC_STOP_BURN), FALSE);
        }
        return TRUE;
    default:
        return CInterfacePage::OnReceiveMessage(hwnd, message, wParam, lParam);
    }
}
