// Stopping playback: the frame-wide stop of the current device, the stop of
// one device of a PIP/POP layout, the low-level graph stop, and the Play and
// Stop commands.
#include "app/MainFrame.h"

#include "app/ChannelListFiles.h"
#include "lumarq/CommandIds.h"
#include "lumarq/WindowMessages.h"
#include "recordings/PowerGuard.h"
#include "skin/windows/FavoriteListWnd.h"
#include "skin/windows/MainPanel.h"

namespace {

constexpr int kCurrentDevice = -1;
constexpr int kStateFilePaused = 3;
constexpr int kStateTimeShiftPaused = 6;
constexpr int kStateTimeShiftRunning = 7;
// 8 and 9 belong to time shift, 10 and 11 to files. The stops test them as one range first and
// split them afterwards, so the numbers must stay consecutive.
constexpr int kStateForwardTimeShift = 8;
constexpr int kStateBackwardTimeShift = 9;
constexpr int kStateForwardFile = 10;
constexpr int kStateBackwardFile = 11;
constexpr int kGraphModePictureLost = 5;
constexpr int kGraphModeStopped = 7;
constexpr uint32_t kSourceAnalog = 4;
constexpr uint32_t kSourceFm = 10;
constexpr int kPlaySourceDigital = 1;
constexpr int kPlaySourceAnalogTv = 2;
constexpr int kPlaySourceFm = 4;
// The loop gives up on poll 1001, after 1000 sleeps of 10 ms, so it waits about 10 seconds.
constexpr int kPlayThreadPolls = 1001;
constexpr DWORD kPlayThreadPollMs = 10;
constexpr UINT kPlayReadyMs = 10000;
constexpr const char* kTeletextViewerTitle = "Teletext Viewer";
// The channel list window plays its selected row; 10: it did not.
constexpr UINT kFavoritePlaySelected = 2027;

bool IsProcessorSchemeWindows(int versionCode) {
    return versionCode == 8 || versionCode == 9 || versionCode == 10 || versionCode == 20;
}

// Covers only 6 and 7; fast winding within time shift, states 8 and 9, has its own branches.
bool IsTimeShift(int state) { return state == kStateTimeShiftPaused || state == kStateTimeShiftRunning; }

}  // namespace

// ---------------------------------------------------------------- shared steps

void CMainFrame::ResetPanelTimeShift(BOOL repaint) {
    BlankPanelTimeShiftDigits();
    ResetPanelPlaybackTime();
    // The panel object can exist without its window, so both are checked before repainting.
    if (repaint && m_pMainPanel != nullptr && m_pMainPanel->GetSafeHwnd() != nullptr)
        m_pMainPanel->Invalidate();
}

// The folders are cleared only for the device teletext comes from, while an open viewer is told to
// reset for whichever device stopped.
void CMainFrame::ResetTeletextFor(int device) {
    if (device == m_nTeletextDevice)
        ClearTeletextFolders(FALSE);
    if (HWND teletext = ::FindWindowA(nullptr, kTeletextViewerTitle))
        ::SendMessageA(teletext, WM_APP_TTX_RESET, 0, 0);
}

// Undoes the power mode set at the start of play, but only when the last device has stopped: with
// one of two windows still live, nothing happens.
void CMainFrame::RestorePowerWhenAllStopped() {
    if (!m_pDeviceManager || !m_pDeviceManager->AllDevicesInState(kStateStopped))
        return;
    CPowerGuard().SetPowerMode(1, TRUE);
    m_settings.powerMgr = 0;
    SaveSettings();
}

// Leaves the play state as it is; setting it is up to the caller. The device manager must exist.
void CMainFrame::LeaveTimeShiftOn(int device) {
    m_pDeviceManager->TimeShiftControl(2, device);
    ReleaseAvAudioLine(device);
    PlaceVideoWindows(1);
}

// A capture folder that can be neither found nor made is told, and the stop
// goes on: the folder only matters to pictures taken later.
BOOL CMainFrame::CheckCaptureFolder() {
    const CString folder = m_settings.capturePath;
    // The folder is created only if it was not found, and the user hears of it only if both fail.
    if (FolderExists(folder) || CreateFolderPath(folder))
        return TRUE;
    MessageBox(LangText("String75"), nullptr, MB_OK);
    return FALSE;
}

BOOL CMainFrame::ConfirmRecordingStop() {
    // A Yes given earlier in the same channel change counts here and saves a second question.
    if (m_bRecordConfirmed)
        return TRUE;
    return MessageBox(LangText("String93"), nullptr, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) == IDYES;
}

// Uses no device manager, so it also serves as the whole stop when there is none.
void CMainFrame::FinishStop() {
    SendMessage(WM_APP_LAYOUT_WINDOWS, 0, 0);
    SaveCurrentProgramFile();
    m_bSubtitleUsed[m_nActiveWindow] = FALSE;
    Invalidate();
}

// ---------------------------------------------------------------- StopPlay

// An analog or FM program's current device ends the file it plays.
void CMainFrame::StopReceiverFilePlay() {
    StopDeviceGraph(0, kCurrentDevice);
    // After a file its path is remembered as the last thing played; the live stops store the
    // caption text instead.
    m_settings.lastChannel = m_strPlayingFilePath;
    ResetPanelTimeShift(TRUE);
    RestorePowerWhenAllStopped();
    SaveCurrentProgramFile();
    Invalidate();
    SendMessage(WM_APP_LAYOUT_WINDOWS, 0, 0);
}

// An analog or FM program's current device leaves time shift for live.
void CMainFrame::ReturnReceiverToLive() {
    KillTimer(kTimerInfoText);
    KillTimer(kTimerGuideRefresh);
    ResetPanelTimeShift(TRUE);
    LeaveTimeShiftOn(kCurrentDevice);
    // LeaveTimeShiftOn does not change the state, so it is set here. The device is live afterwards
    // and not stopped.
    SetPlayState(kStateLive, FALSE, kCurrentDevice);
    m_bDisplayRefresh = TRUE;
}

// One call takes one step: recording and time shift fall back to live, and only another call stops
// the device. Callers that need it stopped must check the state afterwards.
void CMainFrame::StopPlay() {
    const int state = GetPlayState(FALSE, kCurrentDevice);
    // The source type of the last started program picks the branch. A state without a case here
    // goes to the general stop: an analog recording, for example, is handled there.
    if (m_pDeviceManager && m_LastProgram.sourceType == kSourceAnalog) {
        if (state == kStateLive) {
            KillTimer(kTimerInfoText);
            KillTimer(kTimerGuideRefresh);
            StopDeviceGraph(1, kCurrentDevice);
            SaveCurrentProgramFile();
            Invalidate();
            m_settings.lastChannel = m_strCaptionText;
            ResetTeletextFor(m_nActiveWindow);
            RestorePowerWhenAllStopped();
            RefreshPanel();
            SendMessage(WM_APP_LAYOUT_WINDOWS, 0, 0);
            return;
        }
        if (state == kStateFilePlay) {
            // Dropping the list keeps a stopped file from being followed by the next entry.
            m_playList = PlayListSteps{};
            StopReceiverFilePlay();
            return;
        }
        if (IsTimeShift(state)) {
            ReturnReceiverToLive();
            return;
        }
    } else if (m_pDeviceManager && m_LastProgram.sourceType == kSourceFm) {
        if (state == kStateLive) {
            KillTimer(kTimerInfoText);
            KillTimer(kTimerGuideRefresh);
            m_pDeviceManager->StopAnalogCapture(1, kCurrentDevice);
            m_bFmPlaying = FALSE;
            SaveCurrentProgramFile();
            Invalidate();
            m_settings.lastChannel = m_strCaptionText;
            ResetTeletextFor(m_nActiveWindow);
            RestorePowerWhenAllStopped();
            SendMessage(WM_APP_LAYOUT_WINDOWS, 0, 0);
            return;
        }
        if (state == kStateFilePlay) {
            StopReceiverFilePlay();
            return;
        }
        if (IsTimeShift(state)) {
            ReturnReceiverToLive();
            return;
        }
        if (state == kStateRecording) {
            // A No leaves the recording and the state untouched, which callers recognise by the
            // unchanged state.
            if (!ConfirmRecordingStop())
                return;
            StopRecord(kCurrentDevice);
            m_bFmPlaying = TRUE;
            SetPlayState(kStateLive, FALSE, kCurrentDevice);
            Invalidate();
            return;
        }
    }
    StopDigitalOrGeneral();
}

// The general stop. Without a device manager only the tail runs; a frame
// without its control panel still stops its device.
void CMainFrame::StopDigitalOrGeneral() {
    if (!m_pDeviceManager) {
        FinishStop();
        return;
    }
    IFrameDeviceManager& devices = *m_pDeviceManager;
    // Held in a local, so the whole stop works on the slot it began with.
    const int active = m_nActiveWindow;
    const int state = GetPlayState(FALSE, kCurrentDevice);
    DeviceSlotState& slot = m_SlotState[active];
    auto killProgress = [&] {
        if (slot.progressTimer != 0) {
            KillTimer(slot.progressTimer);
            slot.progressTimer = 0;
        }
    };
    // The counterpart of the switch in StartDigitalPlay, under the same condition.
    auto restoreProcessor = [&] {
        if (IsProcessorSchemeWindows(m_nOsVersionCode) && m_settings.maxCpuPlayback == 1)
            CPowerGuard().SetProcessorPowerScheme(FALSE);
    };

    if (GetGraphMode(FALSE, kCurrentDevice) == kGraphModePictureLost) {
        ShowRecordMark(FALSE, 0);
        // Must come before the loop: StopPlay leads back into this method, and with the old graph
        // mode it would enter this branch again without end.
        SetGraphMode(kGraphModeStopped, FALSE, kCurrentDevice);
        // Again while a pass makes progress.
        for (int before = GetPlayState(FALSE, kCurrentDevice); before != kStateStopped && m_nActiveWindow == active;) {
            // A recording takes two passes, first to live and then to stopped. A refused question
            // leaves the state as it was, and the loop ends. It also ends when the active window
            // changes, since the state would then be another device's.
            StopPlay();
            const int after = GetPlayState(FALSE, kCurrentDevice);
            if (after == before)
                break;
            before = after;
        }
        SetVideoShown(FALSE);
        RestorePowerWhenAllStopped();
        return;
    }
    if (state == kStateFilePlay || state == kStateFilePaused) {
        // A paused file keeps its play list; only a running one drops it.
        if (state == kStateFilePlay)
            m_playList = PlayListSteps{};
        killProgress();
        restoreProcessor();
        CheckCaptureFolder();
        // Captions are switched off in the slot first and then passed on, so the device receives
        // the new value.
        if (m_nClosedCaption[active] != 0) {
            m_nClosedCaption[active] = 0;
            PassClosedCaptionSetting(active);
        }
        ResetPanelTimeShift(TRUE);
        StopSubtitles(kCurrentDevice);
        StopDeviceGraph(0, kCurrentDevice);
        Invalidate();
        ResetTeletextFor(active);
        RestorePowerWhenAllStopped();
        SendMessage(WM_APP_LAYOUT_WINDOWS, 0, 0);
        return;
    }
    if (state == kStateRecording) {
        if (!ConfirmRecordingStop())
            return;
        StopRecord(kCurrentDevice);
        SetPlayState(kStateLive, FALSE, kCurrentDevice);
        Invalidate();
        return;
    }
    if (IsTimeShift(state)) {
        killProgress();
        ResetPanelTimeShift(TRUE);
        // Read before the suspension, as the subtitles may only come back if they were shown. They
        // stay suspended until the state is live again.
        const BOOL suspended = m_bTeletextSubtitleShown[active];
        if (suspended)
            SuspendTeletextSubtitles(TRUE);
        devices.TimeShiftControl(2, kCurrentDevice);
        PassClosedCaptionSetting(active);
        ReleaseAvAudioLine(kCurrentDevice);
        PlaceVideoWindows(1);
        SetPlayState(kStateLive, FALSE, kCurrentDevice);
        m_bDisplayRefresh = TRUE;
        if (suspended)
            SuspendTeletextSubtitles(FALSE);
        SendMessage(WM_APP_LAYOUT_WINDOWS, 0, 0);
        return;
    }
    if (state == kStateLive) {
        // Live picture ends completely: the processor scheme goes back, subtitles stop, and
        // CommonStop does the rest.
        restoreProcessor();
        StopSubtitles(kCurrentDevice);
        CheckCaptureFolder();
        CommonStop();
        return;
    }
    if (state >= kStateForwardTimeShift && state <= kStateBackwardFile) {
        const bool forward = state == kStateForwardTimeShift || state == kStateForwardFile;
        killProgress();
        // The winding has to end in its own direction before time shift or the file can be left.
        if (forward)
            devices.StopFastForward(0, kCurrentDevice);
        else
            devices.StopFastBackward(0, kCurrentDevice);
        ResetPanelTimeShift(TRUE);
        const bool timeShift = state == kStateForwardTimeShift || state == kStateBackwardTimeShift;
        if (timeShift) {
            LeaveTimeShiftOn(kCurrentDevice);
            SetPlayState(kStateLive, FALSE, kCurrentDevice);
        }
        PassClosedCaptionSetting(active);
        // A mark left by winding is worked off with one subtitle step and cleared, so it cannot
        // act twice.
        if (m_bSubtitleStepMark[active]) {
            CycleSubtitles(FALSE);
            m_bSubtitleStepMark[active] = FALSE;
        }
        // Winding in time shift ends live and stops here, while a wound file goes on to the full
        // stop.
        if (timeShift) {
            m_bDisplayRefresh = TRUE;
            return;
        }
        CommonStop();
        return;
    }
    // States without a branch above get the panel reset and the full stop, so leftovers are
    // cleared even if nothing was playing.
    ResetPanelPlaybackTime();
    if (m_pMainPanel != nullptr && m_pMainPanel->GetSafeHwnd() != nullptr)
        m_pMainPanel->Invalidate();
    CommonStop();
}

// Needs the device manager, which its callers have checked.
void CMainFrame::CommonStop() {
    KillTimer(kTimerInfoText);
    KillTimer(kTimerGuideRefresh);
    CSkOSD& info = m_Osd[kOsdBanner];
    if (info.GetSafeHwnd() != nullptr && info.IsWindowVisible()) {
        // Blanked before hiding, so a later show does not bring back the old text.
        info.ShowText(" ");
        info.ShowWindow(SW_HIDE);
    }
    StopDeviceGraph(0, kCurrentDevice);
    int polls = 0;
    // The rest of the stop should find the play thread finished. The wait holds up the frame's own
    // thread, hence the limit, after which the stop goes on regardless.
    while (m_pDeviceManager->IsPlayThreadRunning()) {
        if (++polls >= kPlayThreadPolls) {
            ::OutputDebugStringA("CMainFrame::StopPlay: the play thread did not end in time\n");
            break;
        }
        ::Sleep(kPlayThreadPollMs);
    }
    m_settings.lastChannel = m_strCaptionText;
    ResetTeletextFor(m_nActiveWindow);
    RestorePowerWhenAllStopped();
    FinishStop();
}

// ---------------------------------------------------------------- one device

void CMainFrame::StopDevicePlay(int device) {
    // Works on the device manager's state for one device. As in StopPlay, recording and time shift
    // only fall back to live, and a full stop takes a further call.
    if (!m_pDeviceManager)
        return;
    IFrameDeviceManager& devices = *m_pDeviceManager;
    const int state = devices.GetDeviceState(device);
    const bool activeDevice = device == m_nActiveWindow;
    if (state == kStateFilePlay || state == kStateFilePaused) {
        CheckCaptureFolder();
        if (state == kStateFilePlay)
            m_playList = PlayListSteps{};
        StopDeviceGraph(0, device);
        devices.SetDeviceState(kStateStopped, device);
        devices.SetGraphMode(kGraphModeStopped, device);
        return;
    }
    if (state == kStateRecording) {
        if (!ConfirmRecordingStop())
            return;
        StopRecord(device);
        SetPlayState(kStateLive, FALSE, device);
        return;
    }
    if (IsTimeShift(state)) {
        LeaveTimeShiftOn(device);
        SetPlayState(kStateLive, FALSE, device);
        if (activeDevice)
            ResetPanelTimeShift(FALSE);
        m_bDisplayRefresh = TRUE;
        // Caption settings are kept per slot. An index outside the slots, such as -1, uses the
        // active window's slot.
        PassClosedCaptionSetting(device >= 0 && device < kSlotCount ? device : m_nActiveWindow);
        return;
    }
    if (state >= kStateForwardTimeShift && state <= kStateBackwardFile) {
        const bool forward = state == kStateForwardTimeShift || state == kStateForwardFile;
        if (activeDevice)
            ResetPanelTimeShift(FALSE);
        if (forward)
            devices.StopFastForward(0, device);
        else
            devices.StopFastBackward(0, device);
        const int slot = device >= 0 && device < kSlotCount ? device : m_nActiveWindow;
        PassClosedCaptionSetting(slot);
        // Leaving time shift ends the call here; a wound file runs on to the stop below.
        if (state == kStateForwardTimeShift || state == kStateBackwardTimeShift) {
            LeaveTimeShiftOn(device);
            m_bDisplayRefresh = TRUE;
            m_bSubtitleStepMark[slot] = FALSE;
            return;
        }
        if (m_bSubtitleStepMark[slot]) {
            CycleSubtitles(FALSE);
            m_bSubtitleStepMark[slot] = FALSE;
        }
    }
    if (devices.GetPlaySourceType(device) == kPlaySourceDigital &&
        devices.GetGraphMode(device) == kGraphModePictureLost) {
        ShowRecordMark(FALSE, 0);
        // Changed before the loop for the same reason as in the general stop: the nested call
        // would otherwise come back into this block.
        SetGraphMode(kGraphModeStopped, FALSE, device);
        // Again while a pass makes progress.
        for (int before = devices.GetDeviceState(device); before != kStateStopped;) {
            StopDevicePlay(device);
            const int after = devices.GetDeviceState(device);
            if (after == before)
                break;
            before = after;
        }
        SetVideoShown(FALSE);
    }
    // Read again, because the loop above may already have stopped the device and its graph must
    // not be stopped twice.
    if (devices.GetDeviceState(device) != kStateStopped) {
        // Analog TV and FM have their own stop calls; other sources are treated as digital and
        // lose their subtitles first.
        const int source = devices.GetPlaySourceType(device);
        if (source == kPlaySourceAnalogTv) {
            StopDeviceGraph(1, device);
        } else if (source == kPlaySourceFm) {
            devices.StopAnalogCapture(0, device);
        } else {
            StopSubtitles(device);
            StopDeviceGraph(0, device);
        }
    }
    if (activeDevice)
        ResetPanelTimeShift(FALSE);
    StopSubtitles(device);
    ResetTeletextFor(device);
    // The end state is set whatever the calls above reported, so the frame and the device agree on
    // stopped.
    SetPlayState(kStateStopped, FALSE, device);
    SetGraphMode(kGraphModeStopped, FALSE, device);
}

// ---------------------------------------------------------------- the graph stop

void CMainFrame::StopDeviceGraph(int kind, int device) {
    // Kind 1 stops an analog device and kind 2 does nothing; other kinds stop the device and reset
    // its teletext.
    if (!m_pDeviceManager || kind == 2)
        return;
    if (kind == 1) {
        m_pDeviceManager->StopAnalogDevice(device);
        return;
    }
    m_pDeviceManager->StopDevice(device);
    // ResetTeletextFor compares real indices, so the current device is first turned into the
    // active window's number.
    ResetTeletextFor(device < 0 ? m_nActiveWindow : device);
}

// ---------------------------------------------------------------- commands

void CMainFrame::OnCmdStop() {
    m_bChannelChosen = FALSE;
    // Tested before StopPlay, which changes the state. The viewer is closed only when live picture
    // ends.
    if (m_pDeviceManager && GetPlayState(FALSE, kCurrentDevice) == kStateLive) {
        if (HWND teletext = ::FindWindowA(nullptr, kTeletextViewerTitle))
            ::SendMessageA(teletext, WM_COMMAND, ID_APP_EXIT, 0);
    }
    StopPlay();
}

void CMainFrame::OnCmdPlay() {
    m_bChannelChosen = FALSE;
    // The same guard as in StartPlay, set here already because several paths below never get
    // there.
    KillTimer(kTimerPlayReady);
    m_bPlayReady = FALSE;
    SetTimer(kTimerPlayReady, kPlayReadyMs, nullptr);
    const int state = GetPlayState(FALSE, kCurrentDevice);
    // A file that has ended plays again: through a posted message for a play list, directly for a
    // single file.
    if (state == kStateStopped && m_nStartedSourceKind == 5) {
        if (m_playList.Active())
            PostMessage(WM_APP_PLAY_FILE_LIST, 0, 0);
        else
            PlayFile(m_strPlayingFilePath);
        return;
    }
    KillTimer(kTimerNumericCommit);
    // An open popup receives the command in place of the frame.
    if (m_pOpenPopup != nullptr) {
        m_pOpenPopup->SendMessage(WM_COMMAND, ID_CMD_PLAY, 0);
        return;
    }
    // Play confirms a typed channel number: the entry is cleared first, and without a waiting
    // record there is nothing to start.
    if (m_bEntryCommit) {
        KillTimer(kTimerDigitEntry);
        m_entry = {};
        m_bEntryCommit = FALSE;
        if (!m_bRecordPending) {
            m_bPlayReady = TRUE;
            return;
        }
        m_bRecordPending = FALSE;
        if (m_pFavoriteWnd != nullptr)
            SelectInFavoriteWindow(static_cast<int>(m_PendingProgram.channelNumber));
        // The typed channel is the current one, so it is not stopped and started again.
        if (m_PendingProgram.sourceType == m_CurrentProgram.sourceType &&
            m_PendingProgram.channelNumber == m_CurrentProgram.channelNumber) {
            m_bPlayReady = TRUE;
            return;
        }
        if (state != kStateStopped)
            StopPlay();
        if (GetPlayState(FALSE, kCurrentDevice) == state) {
            m_bPlayReady = TRUE;
            return;
        }
        StartPlay(&m_PendingProgram);
        return;
    }
    // The list may play its selected row, except when Play means resuming: a paused file, time
    // shift and winding skip it.
    if (IsFavoriteWindowVisible() && state != kStateFilePaused && !IsTimeShift(state) &&
        !(state >= kStateForwardTimeShift && state <= kStateBackwardFile)) {
        const LRESULT handled =
            m_pFavoriteWnd->SendMessage(kFavoritePlaySelected, reinterpret_cast<WPARAM>(m_hWnd), 0);
        if (handled != 10) {
            m_bPlayReady = TRUE;
            return;
        }
    }
    if (m_CurrentProgram.sourceType == kSourceAnalog && m_pAnalogList != nullptr)
        m_CurrentProgram.tuning.frequency = m_pAnalogList->tuning.frequency;
    // A null record makes StartPlay resume: a paused file, state 3, is taken up where it stood.
    // From a stop, the current program starts afresh.
    if (state != kStateStopped && state != kStateNotSetUp)
        StartPlay(nullptr);
    else
        StartPlay(&m_CurrentProgram);
}

void CMainFrame::OnUpdateCmdPlay(CCmdUI* cmdUi) {
    const int state = GetPlayState(FALSE, kCurrentDevice);
    // A running file needs no Play, but a paused one does, so that state stays enabled.
    cmdUi->Enable(state != kStateNotSetUp && state != kStateFilePlay);
}
