// The control panel: its creation and what it asks of the frame.
#include <cstring>

#include "app/MainFrame.h"
#include "lumarq/CommandIds.h"
#include "skin/SkinFile.h"
#include "skin/windows/MainPanel.h"
#include "skin/windows/PanelRules.h"

namespace {

// The name the panel shows: FM records keep theirs in the name copy. The
// texts may lack their terminator.
CString PanelChannelName(const ChannelRecord& record) {
    if (record.sourceType == 10) {
        const char* name = record.service2.nameCopy;
        return CString(name, static_cast<int>(strnlen(name, sizeof record.service2.nameCopy)));
    }
    const char* name = record.service1.programName;
    return CString(name, static_cast<int>(strnlen(name, sizeof record.service1.programName)));
}

}  // namespace

void CMainFrame::CreatePanelWindow(CSkinGroup* group) {
    // The unique_ptr owns the panel until its window exists. If Create fails, the return deletes
    // the object and m_pMainPanel is not assigned.
    auto panel = std::make_unique<CMainPanel>(this, group);
    panel->SetZoomType(0);
    panel->SetPaintBackground(TRUE);
    if (!panel->Create(IDD_SKIN_DIALOG, this)) {
        ::OutputDebugStringA("CMainFrame::CreateMainPanel: the panel window could not be made\n");
        return;
    }
    // From here on the frame owns the panel through a plain pointer, and DestroyPanelWindow has to
    // delete it. The assignment must come before RefreshPanel, which does nothing while the
    // pointer is null.
    m_pMainPanel = panel.release();
    m_pMainPanel->ShowWindow(m_settings.showPanel != 0 ? SW_SHOW : SW_HIDE);
    m_pMainPanel->ShowCamState(FALSE);
    // The panel starts with a stopped state and no CAM, whatever the devices report; later calls
    // bring the real values.
    m_pMainPanel->ShowOperateState(kStateStopped);
    m_pMainPanel->ShowChannelNumber(static_cast<int>(m_CurrentProgram.channelNumber));
    m_pMainPanel->SetChannelName(PanelChannelName(m_CurrentProgram));
    RefreshPanel();
}

void CMainFrame::DestroyPanelWindow() {
    if (m_pMainPanel == nullptr)
        return;
    // The window is destroyed while the CMainPanel object still exists, because its last messages
    // are handled by that object. Setting the pointer to null then turns the other panel methods
    // into no-ops.
    m_pMainPanel->DestroyWindow();
    delete m_pMainPanel;
    m_pMainPanel = nullptr;
}

void CMainFrame::OnCmdExtendPannel() {
    if (m_pMainPanel != nullptr)
        m_pMainPanel->SwitchShape();
}

void CMainFrame::RefreshPanel() {
    // The panel may be absent, before its creation, after a failed one or once destroyed, so
    // callers need no check of their own.
    if (m_pMainPanel != nullptr)
        m_pMainPanel->UpdateControlStates();
}

void CMainFrame::ShowPanelSignalLevels(int strength, int quality) {
    if (m_pMainPanel != nullptr)
        m_pMainPanel->ShowSignalLevels(strength, quality);
}

void CMainFrame::ShowPanelCamState(BOOL present) {
    if (m_pMainPanel != nullptr)
        m_pMainPanel->ShowCamState(present);
}

void CMainFrame::ShowPanelWindow() {
    if (m_pMainPanel != nullptr)
        m_pMainPanel->ShowWindow(SW_SHOW);
}

void CMainFrame::ResetPanelPlaybackTime() {
    if (m_pMainPanel == nullptr)
        return;
    // The range is collapsed to zero before the position is set, so no length of an earlier
    // playback remains on the slider.
    m_pMainPanel->SetSliderRange(ID_SLIDER_TIME, 0, 0, 0);
    m_pMainPanel->SetSliderPos(ID_SLIDER_TIME, 0);
}

void CMainFrame::BlankPanelTimeShiftDigits() {
    if (m_pMainPanel != nullptr)
        m_pMainPanel->ShowTimeShiftTime(0, 0, 0);
}

// Fills the inputs in two stages. Those that come from the frame and its settings are written in
// any case; those that need the devices follow only if there is a manager. On FALSE the second
// group keeps what the caller put there, so the structure has to be initialised beforehand.
BOOL CMainFrame::GatherPanelInputs(PanelInputs& in) {
    // IsZoomed needs a real window, so the handle is tested first; without one the frame counts as
    // not maximised.
    in.frameMaximised = m_hWnd != nullptr && IsZoomed();
    in.deviceKinds = m_nAllDeviceKinds;
    in.hasFmChannel = m_pFmList != nullptr;
    in.enableFmPlay = static_cast<int>(m_settings.enableFmPlay);
    in.teletextEnabled = IsTeletextEnabled();
    in.autoClose = static_cast<int>(m_settings.autoClose);
    in.useHardwareAcceleration = static_cast<int>(m_settings.uiUseHva);
    in.leftSpeakerMode = m_nLeftSpeaker;
    in.rightSpeakerMode = m_nRightSpeaker;
    in.muted = m_bMuted != FALSE;
    // Missing: the frame's play, capture, picture-in-picture, subtitle and
    // FM scan state comes with the play core and the frame's commands; until
    // then the panel sees them idle (the defaults).
    if (!m_pDeviceManager)
        return FALSE;
    IFrameDeviceManager& devices = *m_pDeviceManager;
    // The play state and the source type have to be read before the button mask below, which is
    // computed from both.
    in.playState = GetPlayState(FALSE, -1);
    in.graphMode = GetGraphMode(FALSE, -1);
    in.sourceType = static_cast<int>(m_CurrentProgram.sourceType);
    in.channelNumber = static_cast<int>(m_CurrentProgram.channelNumber);
    in.videoPid = m_CurrentProgram.service1.videoPid;
    in.audioPid[0] = m_CurrentProgram.service1.audioPids[0];
    in.audioPid[1] = m_CurrentProgram.service1.audioPids[1];
    // The device is asked with one of just two source values: 4 stays 4, and any other type, for
    // example 10, is passed as 1.
    in.allowedMask = static_cast<unsigned>(devices.GetButtonStateMask(in.playState, in.sourceType == 4 ? 4 : 1));
    in.analogActivity = devices.GetActivityFlags();
    in.h264Active = devices.IsH264Active(-1);
    in.captionData = devices.HasCaptionData();
    in.tvAudioModes = devices.GetAvailableTVAudioModes(-1);
    in.deviceCount = devices.GetDeviceCount();
    // Comparing with FALSE turns any nonzero answer into true.
    in.analogOnly = devices.IsAnalogOnlyMode() != FALSE;
    return TRUE;
}

BOOL CMainFrame::IsDiscBurning() const { return FALSE; }

void CMainFrame::StartFmScanTimer(int operation) {
    // A running scan timer is stopped and its tick count cleared first, so the ticks counted from
    // here on belong to the new operation.
    KillTimer(kTimerFmScan);
    m_nFmScanTicks = 0;
    m_nFmScanOperation = operation;
    // At 50 ms a tick, 20 ticks make about one second.
    SetTimer(kTimerFmScan, 50);
}

void CMainFrame::StopFmScanTimer() {
    // The count goes back to zero, while m_nFmScanOperation keeps the last operation.
    KillTimer(kTimerFmScan);
    m_nFmScanTicks = 0;
    // Missing: the FM search loop of the devices comes with FM radio
    // control; no search runs that would need stopping.
}
