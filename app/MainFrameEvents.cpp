// The frame's handlers of the device layer's events and of Windows' power
// events, and the device-event monitor's side of the frame.
#include "app/MainFrame.h"

#include <array>
#include <cstdint>

#include "app/PowerEvents.h"
#include "app/SignalDisplay.h"
#include "lumarq/WindowMessages.h"

namespace {

// The wParam of the monitor's signal update: a monitor round.
constexpr WPARAM kFromMonitor = 0x4D4F4E;

// Receiver kinds with a Common Interface slot.
bool IsCiKind(int kind) { return kind == 2 || kind == 4 || kind == 0x20 || kind == 0x200000; }

// The module ends or is about to end its menu.
bool IsClosingMenuState(int menuState) {
    return menuState == 5 || menuState == 6 || menuState == 18 || menuState == 19;
}

constexpr UINT kPropertiesCommand = 32783;
// The module's menu settles this long after it was fetched.
constexpr DWORD kCiMenuSettleMs = 1000;

}  // namespace

// A monitor round's reads, on the window thread.
class CMainFrame::MonitorHost : public DeviceMonitorHost {
public:
    explicit MonitorHost(CMainFrame& frame) : m_frame(frame) {}

    bool IsPollingOn() override { return m_frame.m_bMonitorEnabled != 0 && m_frame.m_bMonitorPolling != 0; }
    int PlayState() override { return m_frame.GetPlayState(FALSE, -1); }
    int GraphMode() override { return m_frame.GetGraphMode(FALSE, -1); }
    bool IsCiDevice() override {
        return m_frame.m_pDeviceManager != nullptr && IsCiKind(m_frame.m_pDeviceManager->GetDeviceKind(-1));
    }
    bool ReadCiStatus(int& moduleState, int& menuState) override {
        if (m_frame.m_pDeviceManager == nullptr) {
            return false;
        }
        moduleState = 0;
        menuState = 0;
        m_frame.m_pDeviceManager->GetCIStatus(&moduleState, &menuState, m_frame.m_nActiveWindow);
        return true;
    }

private:
    CMainFrame& m_frame;
};

class CMainFrame::PowerHost : public power::PowerEventHost {
public:
    explicit PowerHost(CMainFrame& frame) : m_frame(frame) {}

    bool HasDeviceManager() const override { return m_frame.m_pDeviceManager != nullptr; }
    int PlayState() override { return m_frame.GetPlayState(FALSE, -1); }
    int ActiveSlot() override { return m_frame.m_nActiveWindow; }
    void StopPlayForPower(bool confirmRecording) override {
        if (confirmRecording) {
            m_frame.m_bRecordConfirmed = TRUE;
        }
        m_frame.m_bPowerStop = TRUE;
        m_frame.StopPlay();
        m_frame.m_bPowerStop = FALSE;
    }
    void RequestClose() override {
        m_frame.StartWorker(CloseRequestThread);
        m_frame.PostMessage(WM_SYSCOMMAND, SC_CLOSE, 0);
    }

private:
    CMainFrame& m_frame;
};

LRESULT CMainFrame::OnSignalUpdate(WPARAM source, LPARAM kind) {
    switch (kind) {
    case 1:
        ShowSignalLevels();
        return 0;
    case 2:
    case 3:
        return 0;
    default:
        break;
    }
    if (source == kFromMonitor) {
        RunMonitorRound();
    } else {
        UpdateSignalPeriodically();
    }
    return 0;
}

void CMainFrame::ShowSignalLevels() {
    if (m_pDeviceManager == nullptr) {
        return;
    }
    m_pDeviceManager->GetSignalStatus(&m_bSignalLocked, &m_nSignalStrength, &m_nSignalQuality, -1);
    ShowPanelSignalLevels(m_nSignalStrength, m_nSignalQuality);
}

void CMainFrame::UpdateSignalPeriodically() {
    if (m_pDeviceManager == nullptr) {
        return;
    }
    m_pDeviceManager->GetSignalStatus(&m_bSignalLocked, &m_nSignalStrength, &m_nSignalQuality, -1);

    NoSignalFacts facts;
    facts.warningShowedNoSignal = m_bNoSignalShownByWarning != FALSE;
    facts.selectWeakSignal = static_cast<int>(m_settings.selectWeakSignal);
    facts.sourceType = static_cast<int>(m_CurrentProgram.sourceType);
    facts.graceCounter = m_nStartGraceCount;
    facts.deviceKind = m_pDeviceManager->GetDeviceKind(-1);
    facts.quality = m_nSignalQuality;
    facts.qualityLimit = static_cast<int>(m_settings.qualityLimit);
    facts.graphMode = GetGraphMode(FALSE, -1);
    facts.streamKind = static_cast<int>(m_CurrentProgram.service2.streamKind);
    const NoSignalDecision decision = DecideNoSignalDisplay(facts);
    if (decision.graphMode != facts.graphMode) {
        SetGraphMode(decision.graphMode, FALSE, -1);
    }
    if (decision.showNoSignal) {
        SetVideoShown(TRUE);
        ShowNoSignalNote();
    } else if (decision.hideNoSignal) {
        SetVideoShown(FALSE);
    }

    const bool noSignalMode = GetGraphMode(FALSE, -1) == kGraphModeNoSignal;
    if (noSignalMode != (IsNoSignalPictureVisible() != FALSE)) {
        SetVideoShown(noSignalMode ? TRUE : FALSE);
    }
    ShowPanelSignalLevels(m_nSignalStrength, m_nSignalQuality);
}

void CMainFrame::RunMonitorRound() {
    m_monitor.NoteRoundTaken();
    MonitorHost host(*this);
    const MonitorRound round = DecideMonitorRound(host);
    if ((round.requests & kReadSignal) != 0) {
        UpdateSignalPeriodically();
    }
    if ((round.requests & kShowCamMark) != 0) {
        ShowPanelCamState(TRUE);
    } else if ((round.requests & kClearCamMark) != 0) {
        ShowPanelCamState(FALSE);
    }
    // The menu runs modally: from a message of its own, one waiting at most.
    if (round.showCiMenu && !m_bCiMenuPosted) {
        m_bCiMenuPosted = PostMessage(WM_APP_SHOW_CI_MENU);
    }
    if ((round.requests & kEndCiSheet) != 0 && m_bCiAutoClose && m_pCiSheet != nullptr) {
        m_pCiSheet->EndDialog(0);
    }
}

LRESULT CMainFrame::OnShowCiMenu(WPARAM, LPARAM) {
    m_bCiMenuPosted = FALSE;
    if (m_pDeviceManager == nullptr || m_pCiSheet != nullptr || !IsCiKind(m_pDeviceManager->GetDeviceKind(-1))) {
        return 0;
    }
    std::array<std::uint32_t, kCIMenuDataSize / 4> menu{};
    int menuType = 0;
    m_pDeviceManager->GetCIMenu(reinterpret_cast<CIMenuData*>(menu.data()), &menuType, -1);
    ::Sleep(kCiMenuSettleMs);
    if (menuType < 1 || menuType > 3) {
        return 0;
    }
    int moduleState = 0;
    int menuState = 0;
    m_pDeviceManager->GetCIStatus(&moduleState, &menuState, m_nActiveWindow);
    if (IsClosingMenuState(menuState)) {
        return 0;
    }
    char text[256] = {};
    ::LoadStringA(AfxGetResourceHandle(), kPropertiesCommand, text, sizeof text);
    CString caption(text);
    const int lineFeed = caption.ReverseFind('\n');
    if (lineFeed >= 0) {
        caption = caption.Mid(lineFeed + 1);
    }
    m_bCiAutoClose = TRUE;
    SetActiveWindow();
    RunCiMenuSheet(caption);
    return 0;
}

LRESULT CMainFrame::OnPowerBroadcast(WPARAM event, LPARAM) {
    PowerHost host(*this);
    return power::AnswerPowerEvent(static_cast<unsigned>(event), m_nOsVersionCode,
                                   static_cast<int>(m_settings.autoClose), host);
}

void CMainFrame::DeviceMonitorLoop() {
    const HWND window = m_hWnd;
    m_monitor.Run([window] { return ::PostMessageA(window, WM_APP_SIGNAL_UPDATE, kFromMonitor, 0) != FALSE; });
}

LRESULT CMainFrame::OnStopMonitor(WPARAM, LPARAM) {
    if (m_hMonitorThread == nullptr) {
        return 0;
    }
    // The monitor waits on nothing but its stop event: asked, it ends.
    m_monitor.RequestStop();
    ::WaitForSingleObject(m_hMonitorThread, INFINITE);
    ::CloseHandle(m_hMonitorThread);
    m_hMonitorThread = nullptr;
    m_bMonitorRunning = 0;
    return 0;
}

void CMainFrame::SetVideoShown(BOOL) {}

BOOL CMainFrame::IsNoSignalPictureVisible() const { return FALSE; }

void CMainFrame::ShowPanelSignalLevels(int, int) {}

void CMainFrame::ShowPanelCamState(BOOL) {}

void CMainFrame::RunCiMenuSheet(const CString&) {}

void CMainFrame::ShowNoSignalNote() {}
