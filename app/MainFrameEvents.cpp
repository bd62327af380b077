// The frame's handlers of the device layer's events and of Windows' power
// events, and the device-event monitor's side of the frame.
#include "app/MainFrame.h"

#include <array>
#include <cstdint>

#include "app/DeviceEvents.h"
#include "app/PowerEvents.h"
#include "app/ViewerWindows.h"
#include "app/SignalDisplay.h"
#include "lumarq/WindowMessages.h"

namespace {

// The wParam of the monitor's signal update: a monitor round.
constexpr WPARAM kFromMonitor = 0x4D4F4E;

// Receiver kinds with a Common Interface slot.
bool IsCiKind(int kind) { return kind == 2 || kind == 4 || kind == 0x20 || kind == 0x200000; }

// The module ends or is about to end its menu.
bool IsClosingMenuState(int menuState) {
    // OnShowCiMenu asks this after its wait, so a module that left its menu in the meantime gets
    // no sheet.
    return menuState == 5 || menuState == 6 || menuState == 18 || menuState == 19;
}

// Id of the string whose text after the last line feed becomes the caption of the module's menu
// sheet.
constexpr UINT kPropertiesCommand = 32783;
// The module's menu settles this long after it was fetched.
constexpr DWORD kCiMenuSettleMs = 1000;

}  // namespace

// A monitor round's reads, on the window thread.
class CMainFrame::MonitorHost : public DeviceMonitorHost {
public:
    explicit MonitorHost(CMainFrame& frame) : m_frame(frame) {}

    // Two separate switches of the frame must both be on. They are read anew in every round, so
    // switching either off takes effect at the next one.
    bool IsPollingOn() override { return m_frame.m_bMonitorEnabled != 0 && m_frame.m_bMonitorPolling != 0; }
    int PlayState() override { return m_frame.GetPlayState(FALSE, -1); }
    int GraphMode() override { return m_frame.GetGraphMode(FALSE, -1); }
    bool IsCiDevice() override {
        // Without a device manager the answer is no, and the kind is not asked for.
        return m_frame.m_pDeviceManager != nullptr && IsCiKind(m_frame.m_pDeviceManager->GetDeviceKind(-1));
    }
    // True means that the manager was asked, not that a module answered. On false the caller's two
    // values are left as they were.
    bool ReadCiStatus(int& moduleState, int& menuState) override {
        if (m_frame.m_pDeviceManager == nullptr) {
            return false;
        }
        // Zeroed first, so a status call that writes nothing leaves 0 in both instead of the
        // caller's old values.
        moduleState = 0;
        menuState = 0;
        m_frame.m_pDeviceManager->GetCIStatus(&moduleState, &menuState, m_frame.m_nActiveWindow);
        return true;
    }

private:
    CMainFrame& m_frame;
};

// What the power logic may ask and do of the frame. OnPowerBroadcast makes one on the stack for
// each event; it owns nothing and holds just a reference to the frame.
class CMainFrame::PowerHost : public power::PowerEventHost {
public:
    explicit PowerHost(CMainFrame& frame) : m_frame(frame) {}

    bool HasDeviceManager() const override { return m_frame.m_pDeviceManager != nullptr; }
    int PlayState() override { return m_frame.GetPlayState(FALSE, -1); }
    int ActiveSlot() override { return m_frame.m_nActiveWindow; }
    // The confirmation mark is set before the stop, so that StopPlay already finds it, and it is
    // not taken back here. The power mark, in contrast, holds for the length of StopPlay alone,
    // which lets code run from there tell this stop from an ordinary one.
    void StopPlayForPower(bool confirmRecording) override {
        if (confirmRecording) {
            m_frame.m_bRecordConfirmed = TRUE;
        }
        m_frame.m_bPowerStop = TRUE;
        m_frame.StopPlay();
        m_frame.m_bPowerStop = FALSE;
    }
    // The close is posted, not sent: the handler of the power event returns to Windows first, and
    // the frame closes when its message loop gets to the command. The worker is started before
    // that, while the frame surely still exists.
    void RequestClose() override {
        m_frame.StartWorker(CloseRequestThread);
        m_frame.PostMessage(WM_SYSCOMMAND, SC_CLOSE, 0);
    }

private:
    CMainFrame& m_frame;
};

// The frame's side of the end of a file or playback: device_events::HandlePlaybackEnd decides what
// follows and calls back here. The device numbers it passes are slot indices or, for the calls
// that go on to the frame, whatever the message carried.
class CMainFrame::PlaybackEndHost : public device_events::PlaybackEndHost {
public:
    explicit PlaybackEndHost(CMainFrame& frame) : m_frame(frame) {}

    void SetPlayReady() override { m_frame.m_bPlayReady = TRUE; }
    void StopSubtitles(int device) override { m_frame.StopSubtitles(device); }
    void PlayCurrentFileAgain() override { m_frame.PlayFile(m_frame.m_strPlayingFilePath); }
    bool IsPlayListMode() override { return m_frame.m_playList.Active(); }
    int DeviceState(int device) override { return m_frame.GetPlayState(FALSE, device); }
    void MovePlayListPosition(int step) override { m_frame.m_playList.Move(step); }
    // No device manager counts as everything stopped, so an end that arrives without one is not
    // held up by a device.
    bool AllDevicesStopped() override {
        return m_frame.m_pDeviceManager == nullptr || m_frame.m_pDeviceManager->AllDevicesInState(kStateStopped);
    }
    // Layout 0 is the single picture; RenderCompleteHost::Layout shows the other two values, 1 for
    // Pip and 2 for Pop.
    bool IsPipOrPopLayout() override { return m_frame.GetVideoLayout() != 0; }
    int ActiveSlot() override { return m_frame.m_nActiveWindow; }
    void StopDeviceGraph(int device) override { m_frame.StopDeviceGraph(0, device); }
    void PlayNextListFile() override { m_frame.PlayNextListFile(); }
    void ResetPlaybackSlider() override { m_frame.ResetPanelPlaybackTime(); }
    // A timer id of 0 means that the slot has no timer. The id is cleared after the kill, so a
    // second call for the same slot does nothing, and a device outside the slots is ignored.
    void KillProgressTimer(int device) override {
        if (device < 0 || device >= kSlotCount) {
            return;
        }
        DeviceSlotState& slot = m_frame.m_SlotState[device];
        if (slot.progressTimer != 0) {
            m_frame.KillTimer(slot.progressTimer);
            slot.progressTimer = 0;
        }
    }
    // Records the slot as stopped, in both its play state and its graph mode, without going
    // through StopPlay or StopDeviceGraph. The two values are set together so that readers of
    // either see the same end.
    void EndListFileOnGraph(int device) override {
        if (m_frame.m_pDeviceManager != nullptr) {
            m_frame.m_pDeviceManager->SetDeviceState(kStateStopped, device);
            m_frame.m_pDeviceManager->SetGraphMode(kGraphModeStopped, device);
        }
    }
    void PlayAdjacentVolume(bool forward) override { m_frame.PlayAdjacentVolume(forward ? TRUE : FALSE); }
    void RepaintFrame() override { m_frame.Invalidate(); }
    void BlankTimeShiftDigits() override { m_frame.BlankPanelTimeShiftDigits(); }
    void RefreshPanel() override { m_frame.RefreshPanel(); }

private:
    static constexpr int kGraphModeStopped = 7;
    CMainFrame& m_frame;
};

// The frame's side of a time shift or fast mode reaching an end of its range. The slot that
// HandleTrickBoundary works on comes from SlotOfDevice.
class CMainFrame::TrickBoundaryHost : public device_events::TrickBoundaryHost {
public:
    explicit TrickBoundaryHost(CMainFrame& frame) : m_frame(frame) {}

    void SuspendTeletextSubtitles() override { m_frame.SuspendTeletextSubtitles(TRUE); }
    // Turns the message's device into an index that fits m_SlotState. The last-started mark is
    // replaced by the manager's last active device first; whatever is then still outside 0 to
    // kSlotCount - 1, the mark without a manager included, becomes the active window.
    // BufferPercent and SetSlotPosition do no range test of their own and rely on this.
    int SlotOfDevice(int device) override {
        if (device == device_events::kLastStartedDevice && m_frame.m_pDeviceManager != nullptr) {
            device = m_frame.m_pDeviceManager->GetLastActiveDevice();
        }
        return device >= 0 && device < kSlotCount ? device : m_frame.m_nActiveWindow;
    }
    int BufferPercent(int slot) override { return m_frame.m_SlotState[slot].bufferPercent; }
    int MaxTimeShiftSpan() override { return static_cast<int>(m_frame.m_settings.maxTimeShiftSpan); }
    void SetSlotPosition(int slot, int sliderPos, int playSeconds) override {
        m_frame.m_SlotState[slot].sliderPos = sliderPos;
        m_frame.m_SlotState[slot].playSeconds = playSeconds;
    }
    void PassClosedCaptionSetting() override { m_frame.PassClosedCaptionSetting(m_frame.m_nActiveWindow); }
    // Reads the active window's mark and clears it in one go, so one mark leads to one step of the
    // subtitles at most.
    bool TakeSubtitleStepMark() override {
        // A reference, so that the clearing below reaches the frame's own mark and not a copy.
        BOOL& mark = m_frame.m_bSubtitleStepMark[m_frame.m_nActiveWindow];
        const bool set = mark != FALSE;
        mark = FALSE;
        return set;
    }
    void StepSubtitles() override { m_frame.CycleSubtitles(FALSE); }
    void SetTrickBoundaryFlag(bool set) override { m_frame.m_bTrickBoundary = set ? TRUE : FALSE; }
    void RefreshPanel() override { m_frame.RefreshPanel(); }
    void PlaceVideoWindows() override { m_frame.PlaceVideoWindows(1); }
    void SetDisplayRefresh() override { m_frame.m_bDisplayRefresh = TRUE; }

private:
    CMainFrame& m_frame;
};

// The frame's side of a finished graph. HideVideo, IsAnalogOrFm and MoveSubPlayWindow use the
// device manager without a test, so HasDeviceManager has to be asked before them; in the same way
// HasVideoWindow has to come before MoveVideoWindow.
class CMainFrame::RenderCompleteHost : public device_events::RenderCompleteHost {
public:
    explicit RenderCompleteHost(CMainFrame& frame) : m_frame(frame) {}

    bool HasDeviceManager() override { return m_frame.m_pDeviceManager != nullptr; }
    void NoteRenderDevice(int device) override { m_frame.m_nRenderCompleteDevice = device; }
    int ActiveSlot() override { return m_frame.m_nActiveWindow; }
    bool IsFrameMaximised() override { return m_frame.IsZoomed() != FALSE; }
    bool IsFrameMinimised() override { return m_frame.IsIconic() != FALSE; }
    // Takes the setting at exactly 1, and a panel that has been created.
    bool ShowsPanelInFullScreen() override {
        return m_frame.m_settings.showPanelFullScreen == 1 && m_frame.m_pMainPanel != nullptr;
    }
    void ShowPanel() override { m_frame.ShowPanelWindow(); }
    void HideVideo() override { m_frame.m_pDeviceManager->ShowVideo(FALSE); }
    void ApplySourceAspect() override {
        m_frame.ApplySourceAspect(m_frame.GetSourceAspect(m_frame.m_nActiveWindow));
    }
    // Setting a timer that is already running replaces it, so the three seconds count from the
    // latest finished graph.
    void RestartInfoTextTimer() override { m_frame.SetTimer(kTimerInfoText, 3000); }
    void RefreshPanel() override { m_frame.RefreshPanel(); }
    device_events::VideoLayout Layout() override {
        switch (m_frame.GetVideoLayout()) {
        case 1:
            return device_events::VideoLayout::Pip;
        case 2:
            return device_events::VideoLayout::Pop;
        default:
            return device_events::VideoLayout::Single;
        }
    }
    bool HasVideoWindow(int device) override {
        return device >= 0 && device < kSlotCount && m_frame.m_pVideoWnd[device] != nullptr;
    }
    // The coordinates depend on the layout. A Pop rectangle is that of the slot's own dialog and
    // stays in screen coordinates; in the other layouts it is the video window's, converted to the
    // frame's client area by mapping both corners. Those layouts need a video window in the slot.
    device_events::VideoRect WindowRectOf(int device, device_events::VideoLayout layout) override {
        // A Pop slot without a dialog returns these zeros, an empty rectangle at the origin.
        RECT rect{};
        if (layout == device_events::VideoLayout::Pop) {
            if (m_frame.m_pSubPlayDlg[device] != nullptr) {
                ::GetWindowRect(m_frame.m_pSubPlayDlg[device]->m_hWnd, &rect);
            }
        } else {
            ::GetWindowRect(m_frame.m_pVideoWnd[device]->m_hWnd, &rect);
            ::MapWindowPoints(nullptr, m_frame.m_hWnd, reinterpret_cast<POINT*>(&rect), 2);
        }
        return {rect.left, rect.top, rect.right, rect.bottom};
    }
    int SourceAspect(int device) override { return m_frame.GetSourceAspect(device); }
    bool IsAnalogOrFm(int device) override {
        return m_frame.m_pDeviceManager->IsAnalogTVDevice(device) || m_frame.m_pDeviceManager->IsFMDevice(device);
    }
    // MoveWindow wants a width and a height, so the edges are subtracted: left 10 and right 330
    // make a width of 320.
    void MoveVideoWindow(int device, const device_events::VideoRect& rect) override {
        ::MoveWindow(m_frame.m_pVideoWnd[device]->m_hWnd, rect.left, rect.top, rect.right - rect.left,
                     rect.bottom - rect.top, TRUE);
    }
    // Moves the slot's dialog and then fits the picture to it; a slot without a dialog is left
    // alone.
    void MoveSubPlayWindow(int device, const device_events::VideoRect& rect) override {
        CSubPlayDlg* subPlay = m_frame.m_pSubPlayDlg[device];
        if (subPlay == nullptr) {
            return;
        }
        ::MoveWindow(subPlay->m_hWnd, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, TRUE);
        // Read after the move, so it has the new size. The client area starts at 0,0 and is mapped
        // to screen coordinates before the device layer gets it as the picture's place.
        RECT client{};
        ::GetClientRect(subPlay->m_hWnd, &client);
        ::MapWindowPoints(subPlay->m_hWnd, nullptr, reinterpret_cast<POINT*>(&client), 2);
        m_frame.m_pDeviceManager->SetVideoPosition(&client, device, 0);
    }
    void RestartGuideRefreshTimer() override { m_frame.SetTimer(kTimerGuideRefresh, 3000); }

private:
    CMainFrame& m_frame;
};

// The device travels in the unsigned wParam; the cast to int turns a -1 sent there back into -1.
LRESULT CMainFrame::OnPlaybackEnd(WPARAM device, LPARAM reason) {
    PlaybackEndHost host(*this);
    device_events::HandlePlaybackEnd(static_cast<int>(device), static_cast<int>(reason), host);
    return 0;
}

// Here the device comes in the lParam, unlike in OnPlaybackEnd, where it is the wParam. A sender
// that swaps them would have its state taken for a device.
LRESULT CMainFrame::OnTrickBoundary(WPARAM state, LPARAM device) {
    TrickBoundaryHost host(*this);
    device_events::HandleTrickBoundary(static_cast<int>(state), static_cast<int>(device), host);
    return 0;
}

LRESULT CMainFrame::OnRenderComplete(WPARAM hideVideo, LPARAM device) {
    ::OutputDebugStringA("CMainFrame::OnRenderComplete\n");
    RenderCompleteHost host(*this);
    // A wParam of exactly 1 asks for the video to be hidden; other non-zero values do not.
    device_events::HandleRenderComplete(hideVideo == 1, static_cast<int>(device), host);
    return 0;
}

// The lParam is looked at first: kind 1 just shows the levels, whoever sent it. For kinds without
// a case of their own the wParam decides between a monitor round and a plain update. The monitor
// posts kind 0 and so gets there.
LRESULT CMainFrame::OnSignalUpdate(WPARAM source, LPARAM kind) {
    switch (kind) {
    case 1:
        ShowSignalLevels();
        return 0;
    // Taken as handled, without a read of the signal.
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

// Reads and shows the levels without deciding on the no-signal display, which
// UpdateSignalPeriodically does.
void CMainFrame::ShowSignalLevels() {
    if (m_pDeviceManager == nullptr) {
        return;
    }
    m_pDeviceManager->GetSignalStatus(&m_bSignalLocked, &m_nSignalStrength, &m_nSignalQuality, -1);
    ShowPanelSignalLevels(m_nSignalStrength, m_nSignalQuality);
}

// Reads the signal, lets DecideNoSignalDisplay judge it together with the program and the
// settings, and then brings graph mode, picture and panel into line with the decision.
void CMainFrame::UpdateSignalPeriodically() {
    if (m_pDeviceManager == nullptr) {
        return;
    }
    m_pDeviceManager->GetSignalStatus(&m_bSignalLocked, &m_nSignalStrength, &m_nSignalQuality, -1);

    // Gathered after the signal read, so the quality judged is the fresh one. The decision works
    // on these copies and changes nothing in the frame by itself.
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
    // The mode is written on a change alone; an unchanged decision leaves the graph mode
    // untouched.
    if (decision.graphMode != facts.graphMode) {
        SetGraphMode(decision.graphMode, FALSE, -1);
    }
    if (decision.showNoSignal) {
        // In this method TRUE goes with the start of the no-signal display and FALSE with its end.
        SetVideoShown(TRUE);
        ShowNoSignalNote();
    } else if (decision.hideNoSignal) {
        SetVideoShown(FALSE);
    }

    // The mode is read again, since it may just have been changed. If the no-signal picture does
    // not match it, the picture is corrected even when the decision asked for nothing, for example
    // when the mode was changed elsewhere between two updates.
    const bool noSignalMode = GetGraphMode(FALSE, -1) == kGraphModeNoSignal;
    if (noSignalMode != (IsNoSignalPictureVisible() != FALSE)) {
        SetVideoShown(noSignalMode ? TRUE : FALSE);
    }
    ShowPanelSignalLevels(m_nSignalStrength, m_nSignalQuality);
}

// One round on the window thread: the host answers the questions, DecideMonitorRound turns the
// answers into a set of request bits, and the bits are then carried out here. Several may be set
// in one round.
void CMainFrame::RunMonitorRound() {
    m_monitor.NoteRoundTaken();
    MonitorHost host(*this);
    const MonitorRound round = DecideMonitorRound(host);
    if ((round.requests & kReadSignal) != 0) {
        UpdateSignalPeriodically();
    }
    // Showing wins if both bits are set.
    if ((round.requests & kShowCamMark) != 0) {
        ShowPanelCamState(TRUE);
    } else if ((round.requests & kClearCamMark) != 0) {
        ShowPanelCamState(FALSE);
    }
    // The menu runs modally: from a message of its own, one waiting at most.
    if (round.showCiMenu && !m_bCiMenuPosted) {
        // The flag takes the result of the post: a failed post leaves it clear, so a later round
        // that still wants the menu tries again.
        m_bCiMenuPosted = PostMessage(WM_APP_SHOW_CI_MENU);
    }
    // The sheet is ended from here just while m_bCiAutoClose is set, and if one is open.
    if ((round.requests & kEndCiSheet) != 0 && m_bCiAutoClose && m_pCiSheet != nullptr) {
        m_pCiSheet->EndDialog(0);
    }
}

LRESULT CMainFrame::OnShowCiMenu(WPARAM, LPARAM) {
    // Cleared before the tests below, so that a message turned away by them does not keep later
    // rounds from posting a new one. While a sheet is open, m_pCiSheet is what turns a message
    // away.
    m_bCiMenuPosted = FALSE;
    if (m_pDeviceManager == nullptr || m_pCiSheet != nullptr || !IsCiKind(m_pDeviceManager->GetDeviceKind(-1))) {
        return 0;
    }
    // An array of 32-bit words gives the menu data four-byte alignment; its length is therefore
    // the byte size divided by four.
    std::array<std::uint32_t, kCIMenuDataSize / 4> menu{};
    // Stays 0 if the fetch writes no type, and the range test after the wait then ends the
    // handler.
    int menuType = 0;
    m_pDeviceManager->GetCIMenu(reinterpret_cast<CIMenuData*>(menu.data()), &menuType, -1);
    ::Sleep(kCiMenuSettleMs);
    if (menuType < 1 || menuType > 3) {
        return 0;
    }
    int moduleState = 0;
    int menuState = 0;
    // Asked after the wait, since the module may have begun to close its menu while it settled.
    m_pDeviceManager->GetCIStatus(&moduleState, &menuState, m_nActiveWindow);
    if (IsClosingMenuState(menuState)) {
        return 0;
    }
    // Zeroed, so a string that cannot be loaded gives an empty caption.
    char text[256] = {};
    ::LoadStringA(AfxGetResourceHandle(), kPropertiesCommand, text, sizeof text);
    CString caption(text);
    // Command strings hold the status bar text, a line feed and the short name: "Shows the
    // settings\nSettings" leaves "Settings". A text without a line feed is used whole.
    const int lineFeed = caption.ReverseFind('\n');
    if (lineFeed >= 0) {
        caption = caption.Mid(lineFeed + 1);
    }
    // Set before the sheet runs, because RunMonitorRound ends a sheet on the module's behalf while
    // this is set.
    m_bCiAutoClose = TRUE;
    SetActiveWindow();
    RunCiMenuSheet(caption);
    return 0;
}

LRESULT CMainFrame::OnPowerBroadcast(WPARAM event, LPARAM) {
    PowerHost host(*this);
    // The answer goes back to Windows unchanged as the result of the message.
    return power::AnswerPowerEvent(static_cast<unsigned>(event), m_nOsVersionCode,
                                   static_cast<int>(m_settings.autoClose), host);
}

void CMainFrame::DeviceMonitorLoop() {
    // Copied once at the start, so the posting below works on the handle alone and does not reach
    // into the frame from the monitor's thread.
    const HWND window = m_hWnd;
    // Posted, not sent: OnStopMonitor blocks the window thread until this thread ends, and a sent
    // message would then leave each waiting for the other. A post that fails is reported to Run as
    // false.
    m_monitor.Run([window] { return ::PostMessageA(window, WM_APP_SIGNAL_UPDATE, kFromMonitor, 0) != FALSE; });
}

LRESULT CMainFrame::OnStopMonitor(WPARAM, LPARAM) {
    // No handle means no monitor to stop, so a second stop returns here.
    if (m_hMonitorThread == nullptr) {
        return 0;
    }
    // The monitor waits on nothing but its stop event: asked, it ends.
    m_monitor.RequestStop();
    ::WaitForSingleObject(m_hMonitorThread, INFINITE);
    ::CloseHandle(m_hMonitorThread);
    // Cleared after the thread has ended and its handle is closed; from here on the frame counts
    // as having no monitor.
    m_hMonitorThread = nullptr;
    m_bMonitorRunning = 0;
    return 0;
}

void CMainFrame::RunCiMenuSheet(const CString&) {}

void CMainFrame::ShowNoSignalNote() {}

void CMainFrame::StopSubtitles(int) {}

// The slot picks the stored setting and is not tested, so it must be a valid window index. The
// device layer is given the value without the slot.
void CMainFrame::PassClosedCaptionSetting(int slot) {
    if (m_pDeviceManager) {
        m_pDeviceManager->SetClosedCaptionState(m_nClosedCaption[slot]);
    }
}
