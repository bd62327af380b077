// Small services around the devices: the subtitle kind of the active
// device, the teletext viewer on a switch, the record length limit, whether
// a recording may start, the scan options, the video shown or hidden with
// its recording line, the OSD windows that follow the frame, and two
// messages of the device layer.
#include "app/MainFrame.h"

#include <cwchar>

#include "app/SubtitleInfo.h"
#include "lumarq/SubtitleInfoBlocks.h"
#include "lumarq/WindowMessages.h"

namespace {

constexpr int kCurrentDevice = -1;
constexpr int kGraphModeNoRecord = 6;
constexpr const char* kTeletextViewerTitle = "Teletext Viewer";
// The recording's end settles before its playback stops too.
constexpr DWORD kRecordEndSettleMs = 1000;

bool IsTimeShiftState(int state) { return state >= 6 && state <= 9; }

}  // namespace

void CMainFrame::DetectSubtitleKind() {
    int& kind = m_nSubtitleKind[m_nActiveWindow];
    kind = 0;
    if (!m_pDeviceManager || m_pDeviceManager->HasCaptionData()) {
        return;
    }
    uint8_t dvb[kDvbSubtitleBlockSize] = {};
    if (m_pDeviceManager->GetSubtitleInfo(kSubtitleInfoDvb, dvb, kCurrentDevice) &&
        !ReadDvbSubtitleInfo(dvb).empty()) {
        kind = kSubtitleInfoDvb;
        return;
    }
    uint8_t teletext[kTeletextSubtitleBlockSize] = {};
    if (m_pDeviceManager->GetSubtitleInfo(kSubtitleInfoTeletext, teletext, kCurrentDevice) &&
        !ReadTeletextSubtitleInfo(teletext).empty()) {
        kind = kSubtitleInfoTeletext;
    }
}

void CMainFrame::ResetTeletextViewer(int oldDevice, int newDevice) {
    const HWND viewer = ::FindWindowA(nullptr, kTeletextViewerTitle);
    if (viewer == nullptr || !m_pDeviceManager) {
        return;
    }
    m_pDeviceManager->SetSourceDataFolder("", oldDevice);
    ClearTeletextFolders(FALSE);
    m_pDeviceManager->SetSourceDataFolder(InProgramFolder("TeleText\\TeleText\\"), newDevice);
    m_nTeletextDevice = newDevice;
    ::SendMessageA(viewer, WM_APP_TTX_RESET, 0, 0);
}

void CMainFrame::CheckRecordLimits() {
    if (!m_pDeviceManager) {
        return;
    }
    for (int device = 0; device < kSlotCount; ++device) {
        const DeviceSlotState& slot = m_SlotState[device];
        // A recording without a length has no limit to reach.
        if (slot.lengthMinutes <= 0 || GetPlayState(FALSE, device) != kStateRecording ||
            slot.elapsedSeconds < static_cast<uint32_t>(slot.lengthMinutes) * 60) {
            continue;
        }
        StopRecord(device);
        if (m_bStopPlaybackWhenDone) {
            ::Sleep(kRecordEndSettleMs);
            if (device == m_nActiveWindow) {
                StopPlay();
            } else {
                StopDevicePlay(device);
            }
        }
    }
    if (m_pDeviceManager->FindDeviceByState(kStateRecording) == 0) {
        KillTimer(kTimerRecordLimits);
    }
}

BOOL CMainFrame::IsRecordAllowed(int device) {
    if (GetGraphMode(FALSE, device) == kGraphModeNoRecord ||
        (GetPlayState(FALSE, device) == kStateLive && !m_bRecordWhileViewing)) {
        return FALSE;
    }
    // While a device shifts time, only a shifting device may record.
    if (IsTimeShiftState(GetPlayState(FALSE, device))) {
        return TRUE;
    }
    for (int other = 0; other < kSlotCount; ++other) {
        if (other != device && IsTimeShiftState(GetPlayState(FALSE, other))) {
            return FALSE;
        }
    }
    return TRUE;
}

void CMainFrame::EnableLcn(BOOL enable) {
    m_settings.lcnSelect = enable ? 1 : 0;
    if (m_pDeviceManager) {
        m_pDeviceManager->SetLcnEnabled(enable ? 1 : 0);
    }
}

void CMainFrame::EnableOffsetScan(BOOL enable) {
    if (m_pDeviceManager) {
        m_pDeviceManager->SetOffFrequencyScan(enable ? 1 : 0);
    }
}

int CMainFrame::GetDeviceInstanceNumber(int device) {
    if (device <= 0 || !m_pDeviceManager) {
        return 0;
    }
    const DeviceDescriptor* own = m_pDeviceManager->GetDeviceDescriptor(device);
    if (own == nullptr || own->id == nullptr) {
        return 0;
    }
    int count = 0;
    for (int before = device - 1; before >= 0; --before) {
        const DeviceDescriptor* other = m_pDeviceManager->GetDeviceDescriptor(before);
        if (other == nullptr || other->id == nullptr || other->kind != own->kind ||
            std::wcsstr(other->id, own->id) == nullptr) {
            break;
        }
        ++count;
    }
    return count;
}

void CMainFrame::SetVideoShown(BOOL hidden) {
    m_bVideoHidden = hidden;
    if (m_pDeviceManager) {
        m_pDeviceManager->ShowVideo(hidden ? 0 : 1);
    }
    // Without a picture the OSD says what the device still does.
    const int state = GetPlayState(FALSE, kCurrentDevice);
    if (hidden && (state == kStateRecording || IsTimeShiftState(state))) {
        ShowRecordMark(TRUE, state == kStateRecording ? 1 : 2);
    } else {
        ShowRecordMark(FALSE, 0);
    }
    Invalidate();
}

BOOL CMainFrame::IsNoSignalPictureVisible() const { return m_bVideoHidden; }

void CMainFrame::ShowRecordMark(BOOL show, int kind) {
    CSkOSD& line = m_Osd[kOsdLeftCorner];
    if (line.GetSafeHwnd() == nullptr) {
        return;
    }
    if (!show) {
        line.SetHold(FALSE);
        line.ShowText("");
        return;
    }
    line.SetHold(TRUE);
    line.ShowText(LangText(kind == 1 ? "String198" : "String199"));
}

void CMainFrame::OnMove(int x, int y) {
    CFrameWnd::OnMove(x, y);
    const CPoint origin(x, y);
    if (m_ptLastClientOrigin) {
        const CSize shift = origin - *m_ptLastClientOrigin;
        for (const int index : {kOsdFixedPlace, kOsdBanner}) {
            CSkOSD& osd = m_Osd[index];
            if (osd.GetSafeHwnd() == nullptr || (shift.cx == 0 && shift.cy == 0)) {
                continue;
            }
            RECT place{};
            osd.GetWindowRect(&place);
            osd.SetWindowPos(nullptr, place.left + shift.cx, place.top + shift.cy, 0, 0,
                             SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        }
    }
    m_ptLastClientOrigin = origin;
}

LRESULT CMainFrame::OnSmsNotify(WPARAM pid, LPARAM) {
    if (m_pDeviceManager) {
        m_pDeviceManager->AddSmsPid(static_cast<int>(pid));
    }
    return 0;
}

// Missing: the skinned programme guide comes with the guide; it is never
// open, so there is no video pane to attach.
LRESULT CMainFrame::OnEpgVideoPane(WPARAM, LPARAM) { return 0; }

// ---------------------------------------------------------------- later parts of the viewer

// Missing: the preview dialog comes with the preview tools; nothing is shown.
void CMainFrame::OnCmdPreview() {
    ::OutputDebugStringA("CMainFrame::OnCmdPreview: not shown, the preview dialog is missing\n");
}

// Missing: the picture-adjust page and the analog adjust dialog come with
// the settings pages; nothing is shown.
void CMainFrame::OnCmdVideoEffectCab() {
    ::OutputDebugStringA("CMainFrame::OnCmdVideoEffectCab: not shown, the picture-adjust dialogs are missing\n");
}

// Missing: the signal finder dialog comes with the recording tools; nothing
// is stopped or shown.
void CMainFrame::OnCmdSignalFinder() {
    ::OutputDebugStringA("CMainFrame::OnCmdSignalFinder: not shown, the signal finder dialog is missing\n");
}

// Missing: the guide windows come with the programme guide; nothing is
// shown.
LRESULT CMainFrame::OnShowEpg(WPARAM, LPARAM) {
    ::OutputDebugStringA("CMainFrame::OnShowEpg: not shown, the guide windows are missing\n");
    return 0;
}

// Missing: the lock-failure choice and the positioner come with the dish
// motor; the dish does not move, and the program is not played again (it
// would fail to lock again at once).
LRESULT CMainFrame::OnMotorMove(WPARAM, LPARAM) { return 0; }
LRESULT CMainFrame::OnMoveMotor(WPARAM, LPARAM) { return 0; }
