// Starting playback: the one entry through which the frame puts a channel on
// screen, the play thread's two answers, the stream format line and the
// release of the devices at close.
#include "app/MainFrame.h"

#include <shlobj.h>

#include "app/FmText.h"
#include "app/PlayRules.h"
#include "lumarq/CommandIds.h"
#include "lumarq/WindowMessages.h"
#include "recordings/PowerGuard.h"
#include "skin/controls/ParentalPasswordDlg.h"
#include "skin/windows/MainPanel.h"

namespace {

constexpr int kCurrentDevice = -1;
constexpr int kStateFilePaused = 3;
constexpr int kStateTimeShiftPaused = 6;
constexpr int kStateTimeShiftRunning = 7;
// The trick states 8 to 11 must stay consecutive, because StartPlay tests them as one range.
constexpr int kStateTrickFirst = 8;
constexpr int kStateTrickLast = 11;
constexpr uint32_t kSourceAnalog = 4;
constexpr uint32_t kSourceFm = 10;
constexpr UINT kPlayReadyMs = 10000;
constexpr UINT kStartGuardMs = 3000;
constexpr UINT kPlaceWindowsMs = 20000;
constexpr UINT kErrorLineMs = 3000;
// Auto time shift sends the same command twice: 1000 ms after the play answer and again 500 ms
// after the first.
constexpr UINT kAutoTimeShiftStartMs = 1000;
constexpr UINT kAutoTimeShiftResumeMs = 500;
constexpr int kErrorLineMaxLines = 6;
constexpr const char* kTeletextViewerTitle = "Teletext Viewer";
// The audio name of audio type 2.
constexpr const char* kThirdAudioName = "AAC";
// Terrestrial receiver kinds of the frame's device kinds.
constexpr DWORD kTerrestrialKinds = 0x08 | 0x10 | 0x20 | 0x40;

// Separates the records that take the analog and FM path; the remaining source types count as
// digital.
bool IsAnalogOrFm(const ChannelRecord& record) {
    return record.sourceType == kSourceAnalog || record.sourceType == kSourceFm;
}

bool IsProcessorSchemeWindows(int versionCode) {
    return versionCode == 8 || versionCode == 9 || versionCode == 10 || versionCode == 20;
}

// The name may fill its array with no closing null. strnlen stops at the array's end, so the
// string never takes in the bytes behind it.
CString ProgramName(const ChannelRecord& record) {
    const char* name = record.service1.programName;
    return CString(name, static_cast<int>(strnlen(name, sizeof record.service1.programName)));
}

}  // namespace

// ---------------------------------------------------------------- StartPlay

void CMainFrame::StartPlay(ChannelRecord* record) {
    ::SHChangeNotify(SHCNE_ASSOCCHANGED, SHCNF_IDLIST, nullptr, nullptr);
    // Restarting the timer gives each request its full 10 seconds. m_bPlayReady stays FALSE while
    // a start is under way; the exits below that hand nothing to the play thread set it back
    // themselves, and for a start that was handed over OnPlayCallComplete or OnPlayWarning does.
    KillTimer(kTimerPlayReady);
    m_bPlayReady = FALSE;
    SetTimer(kTimerPlayReady, kPlayReadyMs, nullptr);
    if (m_settings.uiUseHva == 1 && m_pDeviceManager)
        m_pDeviceManager->SetUseEvr(1);
    if (record != nullptr && IsAnalogOrFm(*record)) {
        // The viewer is a separate top-level window, found by its title. SendMessage returns only
        // when it has handled the exit command.
        if (HWND teletext = ::FindWindowA(nullptr, kTeletextViewerTitle))
            ::SendMessageA(teletext, WM_COMMAND, ID_APP_EXIT, 0);
    }
    m_bStartGuard = FALSE;
    KillTimer(kTimerStartGuard);
    SetTimer(kTimerStartGuard, kStartGuardMs, nullptr);
    m_bFmPlaying = FALSE;
    // From here on the manager is used without further checks, also in the methods called below.
    if (!m_pDeviceManager) {
        m_bPlayReady = TRUE;
        return;
    }
    IFrameDeviceManager& devices = *m_pDeviceManager;
    StopFmSearch();
    devices.SetListKind(static_cast<int>(m_settings.broadcastMode));

    // Another window is used only when a record is given, the layout has several windows and at
    // least one device is busy. With all devices stopped, even a PIP layout starts on the current
    // device.
    if (!devices.AllDevicesInState(kStateStopped) && m_nLayoutMode != kLayoutSingle && record != nullptr) {
        StartPlayInWindow(record);
        SetVolume(static_cast<int>(m_settings.volume), TRUE);
        if (m_pMainPanel != nullptr)
            m_pMainPanel->ResetSliders();
        KillTimer(kTimerPlaceWindows);
        PlaceVideoWindows(1);
        SetTimer(kTimerPlaceWindows, kPlaceWindowsMs, nullptr);
        return;
    }
    // Noted before the request can be refused. OnPlayCallComplete later replaces it with the
    // channel the active device really plays.
    if (record != nullptr)
        m_RequestedProgram = *record;

    // The state decides what a start means: ignored here, a return to normal play in the next
    // branches, and a channel start only after them.
    const int state = GetPlayState(FALSE, kCurrentDevice);
    if (state == kStateNotSetUp || state == kStateFilePlay || state == kStateScanning) {
        m_bPlayReady = TRUE;
        return;
    }
    devices.SetVbiMask(m_settings.markVideo == 1 ? 1 : 0);

    // Either answer ends the request. Yes goes back to live picture, and changing the channel then
    // takes another start.
    if (state == kStateTimeShiftRunning || state == kStateTimeShiftPaused) {
        if (MessageBox(LangText("String70"), nullptr, MB_YESNO | MB_ICONQUESTION) == IDYES)
            LeaveTimeShiftForStart();
        m_bPlayReady = TRUE;
        return;
    }
    if (state >= kStateTrickFirst && state <= kStateTrickLast) {
        ShowOsdText(LangText("String153"), 0);
        // Back to normal play: a file plays on, time shift runs on.
        EndTrickPlay();
        PassClosedCaptionSetting(m_nActiveWindow);
        m_bPlayReady = TRUE;
        return;
    }
    // TogglePause acts on a paused file, so the state is set to playing only after it.
    if (state == kStateFilePaused) {
        NotifyCommand(ID_CMD_PLAY);
        devices.TogglePause();
        SetPlayState(kStateFilePlay, FALSE, kCurrentDevice);
        m_bPlayReady = TRUE;
        return;
    }
    // A null record asks to resume, which the branches above have dealt with. In the states left
    // there is nothing to resume.
    if (record == nullptr) {
        m_bPlayReady = TRUE;
        return;
    }

    // A channel start while live, stopped or recording.
    m_bPreviousChannelAnalog = IsAnalogOrFm(m_LastProgram) ? TRUE : FALSE;
    // Taken from m_LastProgram now, because StartDigitalPlay overwrites it with the new channel.
    m_nPreviousChannelNumber = static_cast<int>(m_LastProgram.channelNumber);

    // The password is asked only for a locked digital channel and only if one is set. The dialog's
    // answer is read from m_bPasswordEntered, which is cleared at once so that one entry admits
    // one start.
    if (m_bAskParentalPassword && !IsAnalogOrFm(*record) && record->parentalLock != 0 &&
        m_settings.password.IsSet()) {
        CParentalPasswordDlg password(this);
        password.DoModal();
        if (!m_bPasswordEntered) {
            m_bPlayReady = TRUE;
            return;
        }
        m_bPasswordEntered = FALSE;
    }
    // The question is armed again for the next start, so setting the flag to FALSE beforehand
    // skips it for a single start.
    m_bAskParentalPassword = TRUE;

    // The channel is already on screen: retuning would only interrupt it, so just the panel is
    // brought up to date.
    if (state == kStateLive && !IsAnalogOrFm(*record) && IsSameProgram(&m_CurrentProgram, record)) {
        if (m_CurrentProgram.sourceType == kSourceFm) {
            m_strPanelName = FmFrequencyText(m_CurrentProgram.service1.identity1).c_str();
            m_bFmPlaying = TRUE;
        }
        ShowPanelProgram(m_CurrentProgram.channelNumber, m_strPanelName);
        m_bPlayReady = TRUE;
        return;
    }
    // On FALSE the method has already set m_bPlayReady, so nothing is left to do here.
    if (!ClearWayForDigitalStart(record))
        return;
    if (IsAnalogOrFm(*record)) {
        StartAnalogOrFmPlay(record);
        return;
    }
    StartDigitalPlay(record);
}

// Step 18 and 19: the decoders' reset and the stop of what plays, or the
// recording's conflicts.
BOOL CMainFrame::ClearWayForDigitalStart(ChannelRecord* record) {
    // TRUE lets the start go on; FALSE means it was given up or had nothing to do. StartPlay has
    // checked the manager.
    IFrameDeviceManager& devices = *m_pDeviceManager;
    const int state = GetPlayState(FALSE, kCurrentDevice);
    const bool single = m_nLayoutMode == kLayoutSingle;
    if (state == kStateLive && single) {
        // Compares the new codes with those of the last start, which StartDigitalPlay replaces
        // only later. The result is passed on before StopPlay, so the device knows it while it is
        // being stopped.
        const bool reset = NeedsDecoderReset(static_cast<uint32_t>(record->service2.videoPid),
                                             static_cast<uint32_t>(record->service2.audioPid),
                                             static_cast<uint32_t>(m_nLastVideoCode),
                                             static_cast<uint32_t>(m_nLastAudioCode));
        devices.SetDecoderReset(reset ? 1 : 0, kCurrentDevice);
        StopPlay();
        // StopPlay returns no result, so reading the state again is the only way to learn whether
        // it worked.
        if (GetPlayState(FALSE, kCurrentDevice) == kStateLive) {
            // The stop made no progress: the start is abandoned.
            m_bPlayReady = TRUE;
            return FALSE;
        }
    }
    if (state == kStateRecording && !IsAnalogOrFm(*record)) {
        if (IsSameProgram(&m_CurrentProgram, record)) {
            ShowPanelProgram(m_CurrentProgram.channelNumber, m_strPanelName);
            m_bPlayReady = TRUE;
            return FALSE;
        }
        // All three values must match. The same frequency with another rate already counts as a
        // different transponder and leads to the question below.
        const bool sameTransponder = record->tuning.frequency == m_CurrentProgram.tuning.frequency &&
                                     record->tuning.rate == m_CurrentProgram.tuning.rate &&
                                     record->tuning.modulation == m_CurrentProgram.tuning.modulation;
        if (sameTransponder) {
            if (single)
                StopDeviceGraph(0, kCurrentDevice);
            // The recording is not ended here. The marker tells OnPlayCallComplete to put the
            // recording state back once the new channel plays.
            m_nRecordResumeMarker = kStateRecording;
        } else {
            // No is the default button, so a hasty Enter keeps the recording.
            if (MessageBox(LangText("String93"), nullptr, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES) {
                ShowPanelProgram(m_CurrentProgram.channelNumber, m_strPanelName);
                m_bPlayReady = TRUE;
                return FALSE;
            }
            // Set before the stops: should the state still be recording when StopPlay runs,
            // ConfirmRecordingStop would otherwise ask the same question again.
            m_bRecordConfirmed = TRUE;
            StopRecord(kCurrentDevice);
            if (single)
                StopPlay();
        }
    }
    return TRUE;
}

void CMainFrame::StartDigitalPlay(ChannelRecord* record) {
    IFrameDeviceManager& devices = *m_pDeviceManager;
    m_bFmPlaying = FALSE;
    // The dish has to point at the right satellite before PlayChannel tunes.
    MoveDishFor(*record);
    // Both conditions are needed: a running thread whose last request is settled does not hold up
    // a new start.
    if (!m_bPlaySettled && devices.IsPlayThreadRunning())
        return;   // the previous request is still with the play thread
    // Stays FALSE until OnPlayCallComplete, OnPlayWarning or one of the failure paths below ends
    // the request.
    m_bPlaySettled = FALSE;
    // StopDigitalOrGeneral switches the scheme back under the same condition; the two tests must
    // stay alike, or the scheme would remain on.
    if (IsProcessorSchemeWindows(m_nOsVersionCode) && m_settings.maxCpuPlayback == 1)
        CPowerGuard().SetProcessorPowerScheme(TRUE);
    // OnCmdPlay looks for kind 5 here to repeat a file; 1 makes it start a channel again.
    m_nStartedSourceKind = 1;
    NotifyCommand(ID_CMD_PLAY);
    devices.SetSpdifPassThrough(static_cast<int>(m_settings.ac3PassThrough), 1);
    if (m_settings.decoderType == 5)
        devices.SetUseEvr(static_cast<int>(m_settings.uiUseHva));
    if (m_bMuted)
        devices.AudioControl(2, 1, 0, kCurrentDevice);
    // The play thread is never called on this path, so no answer will come and both flags are set
    // here.
    if (!devices.HasAudioOutput()) {
        ShowErrorLine(NoSoundText());
        StopPlay();
        m_bPlaySettled = TRUE;
        m_bPlayReady = TRUE;
        return;
    }
    m_nLastDigitalChannel = static_cast<int>(record->channelNumber);
    // The play thread reads the record while it plays: it is handed the
    // frame's own copy, which changes only with the next start.
    m_strCaptionText = ProgramName(*record);
    // record may be m_CurrentProgram itself, as OnCmdPlay passes it. StopPlay later picks its way
    // of stopping by the source type in m_LastProgram, so both copies follow each start.
    m_CurrentProgram = *record;
    m_LastProgram = *record;
    m_pCurrentService = &record->service1;
    const int played = devices.PlayChannel(&m_CurrentProgram);

    m_nPlayedSource = 1;
    SetVolume(static_cast<int>(m_settings.volume), TRUE);
    if (m_pMainPanel != nullptr)
        m_pMainPanel->ResetSliders();
    if (m_nLayoutMode == kLayoutSingle)
        devices.AudioControl(2, m_bMuted ? 1 : 0, 0, kCurrentDevice);

    // Kept even when PlayChannel fails. The next start compares its own codes with these to decide
    // on the decoder reset.
    m_nLastVideoCode = record->service2.videoPid;
    m_nLastAudioCode = record->service2.audioPid;

    if (played != 0) {
        m_bPlaybackStarted = TRUE;
        // A streamKind of 0 gives FALSE and graph mode 2; 1 or more gives TRUE and graph mode 1.
        const BOOL tv = record->service2.streamKind > 0 ? TRUE : FALSE;
        CPowerGuard().SetPowerMode(0, tv);
        // Saved at once, so the settings show that the power mode is changed.
        // RestorePowerWhenAllStopped writes the 0 again.
        m_settings.powerMgr = 1;
        SaveSettings();
        SetGraphMode(record->service2.streamKind >= 1 ? 1 : 2, FALSE, kCurrentDevice);
        // Only the device is muted; m_bMuted keeps the user's own choice.
        if (m_settings.muteMinimize == 1 && IsIconic())
            devices.AudioControl(2, 1, 0, kCurrentDevice);
    } else {
        // A result of 0 means no answer is awaited: the device is marked stopped and the request
        // settled, so the next start is not turned away.
        SetPlayState(kStateStopped, FALSE, kCurrentDevice);
        SetGraphMode(7, FALSE, kCurrentDevice);
        ShowErrorLine(LangText("String72"));
        m_bPlaySettled = TRUE;
    }
    // Reached after a failure too, so the panel names the channel that was asked for.
    m_strPanelName = m_strCaptionText;
    ShowPanelProgram(record->channelNumber, m_strPanelName);
    SelectNameInFavoriteWindow(m_strCaptionText);
}

// PlanDishMove decides from the saved angles, the device kind and the last dish position; this
// method only acts on the plan. Its caller guarantees the manager.
void CMainFrame::MoveDishFor(const ChannelRecord& record) {
    DishAngles angles{};
    angles.current = m_settings.lastSatDegree;
    for (int i = 0; i < 5; ++i)
        angles.stored[i] = m_settings.satDegree[static_cast<size_t>(i)];
    const DishMove move =
        PlanDishMove(record.tuning.step, m_settings.disEqcPosition != 0,
                     static_cast<uint32_t>(m_pDeviceManager->GetDeviceKind(kCurrentDevice)), m_nDishPosition, angles);
    if (!move.applies)
        return;
    if (move.drive) {
        // The monitor rests while the motor command is sent. The two calls belong together, and an
        // exit between them would leave it paused.
        PauseDeviceMonitor();
        m_pDeviceManager->MotorGotoPosition(record.tuning.step, kCurrentDevice);
        ResumeDeviceMonitor();
        m_settings.lastSatDegree = angles.current;
        m_nLastMoveDegrees = move.degrees;
        if (move.degrees > 0)
            RunDrivingMotorCountdown(record, move.degrees);
    }
    // Also reached when the plan applies but needs no drive, so the retune is requested either
    // way.
    m_pDeviceManager->SetRetuneAfterMove(1);
}

void CMainFrame::RunDrivingMotorCountdown(const ChannelRecord&, int) {
    ::OutputDebugStringA("CMainFrame::StartPlay: no motor countdown dialog, the dish moves without it\n");
}

void CMainFrame::StartAnalogOrFmPlay(ChannelRecord*) {
    ShowErrorLine(LangText("String74"));
    m_bPlayReady = TRUE;
}

void CMainFrame::LeaveTimeShiftForStart() {
    IFrameDeviceManager& devices = *m_pDeviceManager;
    BlankPanelTimeShiftDigits();
    // Read before the suspension, so whether subtitles come back at the end does not depend on
    // what suspending does to the flag.
    const BOOL subtitlesOff = m_bTeletextSubtitleShown[m_nActiveWindow];
    if (subtitlesOff)
        SuspendTeletextSubtitles(TRUE);
    NotifyCommand(ID_CMD_PLAY);
    devices.TimeShiftControl(2, kCurrentDevice);
    ReleaseAvAudioLine(kCurrentDevice);
    SetPlayState(kStateLive, FALSE, kCurrentDevice);
    ResetPanelPlaybackTime();
    DeviceSlotState& slot = m_SlotState[m_nActiveWindow];
    // 0 means no timer runs. Clearing the id after the kill keeps later stops from killing it
    // twice.
    if (slot.progressTimer != 0) {
        KillTimer(slot.progressTimer);
        slot.progressTimer = 0;
    }
    PassClosedCaptionSetting(m_nActiveWindow);
    if (subtitlesOff)
        SuspendTeletextSubtitles(FALSE);
    PlaceVideoWindows(1);
    m_bDisplayRefresh = TRUE;
}

void CMainFrame::ShowPanelProgram(uint32_t channelNumber, const CString& name) {
    if (m_pMainPanel == nullptr)
        return;
    m_pMainPanel->ShowChannelNumber(static_cast<int>(channelNumber));
    m_pMainPanel->SetChannelName(name);
}

// ---------------------------------------------------------------- PIP and POP

void CMainFrame::StartPlayInWindow(ChannelRecord* record) {
    IFrameDeviceManager& devices = *m_pDeviceManager;
    if (IsAnalogOrFm(*record)) {
        StartAnalogOrFmPlay(record);
        return;
    }
    // The record's tuner input, slot and source type pick the device, which need not be the one in
    // the active window. A negative result means none fits, and the request ends without a
    // message.
    const int device = devices.FindDeviceForSource(static_cast<int>(record->tunerInput),
                                                   static_cast<int>(record->deviceSlot),
                                                   static_cast<int>(record->sourceType));
    if (device < 0) {
        m_bPlayReady = TRUE;
        return;
    }
    // StartPlay branches off before its own password question, so it is asked here by the same
    // rules.
    if (m_bAskParentalPassword && record->parentalLock != 0 && m_settings.password.IsSet()) {
        CParentalPasswordDlg password(this);
        password.DoModal();
        if (!m_bPasswordEntered) {
            m_bPlayReady = TRUE;
            return;
        }
        m_bPasswordEntered = FALSE;
    }
    m_bAskParentalPassword = TRUE;
    // Time shift and recording are first brought back to live; the block below then stops the
    // device like any live one.
    const int state = devices.GetDeviceState(device);
    if (state == kStateTimeShiftRunning || state == kStateTimeShiftPaused) {
        if (MessageBox(LangText("String70"), nullptr, MB_YESNO | MB_ICONQUESTION) != IDYES) {
            m_bPlayReady = TRUE;
            return;
        }
        LeaveTimeShiftOn(device);
        SetPlayState(kStateLive, FALSE, device);
        if (device == m_nActiveWindow)
            ResetPanelTimeShift(FALSE);
    } else if (state == kStateRecording) {
        if (!ConfirmRecordingStop()) {
            m_bPlayReady = TRUE;
            return;
        }
        StopRecord(device);
        SetPlayState(kStateLive, FALSE, device);
    }
    // An unchanged state means the stop did not work and the start is given up. A device that is
    // already stopped skips this block.
    if (devices.GetDeviceState(device) != kStateStopped && devices.GetDeviceState(device) != kStateRecording) {
        const int before = devices.GetDeviceState(device);
        StopDevicePlay(device);
        if (devices.GetDeviceState(device) == before) {
            m_bPlayReady = TRUE;
            return;
        }
    }
    CPowerGuard().SetPowerMode(0, TRUE);
    m_settings.powerMgr = 1;
    SaveSettings();
    m_bFmPlaying = FALSE;
    m_bPlaySettled = FALSE;
    NotifyCommand(ID_CMD_PLAY);
    m_nPlayedSource = 1;
    // The caller's record itself goes to the play thread, so it must stay valid and unchanged
    // while the device plays. m_CurrentProgram and m_LastProgram are left alone here.
    if (devices.PlayChannel(record) != 0)
        m_bPlaybackStarted = TRUE;
    m_nLastVideoCode = record->service2.videoPid;
    m_nLastAudioCode = record->service2.audioPid;
}

// ---------------------------------------------------------------- the play thread's answers

LRESULT CMainFrame::OnPlayCallComplete(WPARAM, LPARAM deviceIndex) {
    // The device index arrives in the second parameter here, but in the first one of
    // OnPlayWarning.
    const int device = static_cast<int>(deviceIndex);
    m_bChannelChosen = FALSE;
    m_bPlayReady = TRUE;
    m_bNoSignalShownByWarning = FALSE;
    if (m_Osd[kOsdHeldCentre].GetSafeHwnd() != nullptr)
        m_Osd[kOsdHeldCentre].ShowWindow(SW_HIDE);
    if (!m_pDeviceManager)
        return 1;
    IFrameDeviceManager& devices = *m_pDeviceManager;
    // The mask adds up to 0x78: kinds of 0x11 share the bit 0x10 with it and pass, kinds of 0x01
    // share none.
    if ((m_nAllDeviceKinds & kTerrestrialKinds) != 0) {
        m_settings.atuFrequency = static_cast<DWORD>(m_CurrentProgram.tuning.frequency);
        m_settings.atuBandWidth = static_cast<DWORD>(m_CurrentProgram.tuning.rate);
        if (device != m_nActiveWindow && devices.GetGraphMode(device) == 1 && m_settings.showSubtitle != 0)
            DetectSubtitleKind();
    }
    // Second half of the switch within one transponder: the recording state returns, and the
    // marker moves off it so that later answers leave the state alone.
    if (m_nRecordResumeMarker == kStateRecording) {
        SetPlayState(kStateRecording, FALSE, device);
        m_nRecordResumeMarker = 2;
    }
    RefreshPanel();
    m_bPlaySettled = TRUE;
    m_nStartGraceCount = 1;
    // "Auto TimeShift" runs after this handler returned: the play thread
    // waits for it.
    if (devices.GetDeviceState(device) == kStateLive && IsRecordAllowed(device) && m_settings.autoTimeShift == 1) {
        // The time shift command sent by the timer names no device, so the window concerned must
        // be the active one by then.
        if (device != m_nActiveWindow)
            OnSwitchVideoWindow(static_cast<WPARAM>(device), 0);
        m_nAutoTimeShiftDevice = device;
        SetTimer(kTimerAutoTimeShiftStart, kAutoTimeShiftStartMs, nullptr);
    }
    if (!IsIconic())
        PlaceVideoWindows(1);
    if (device == m_nActiveWindow) {
        SetPictureAdjust();
        // A null answer keeps the channel that was requested.
        if (const ChannelRecord* playing = devices.GetPlayingChannel(device))
            m_RequestedProgram = *playing;
    }
    SendMessage(WM_APP_LAYOUT_WINDOWS, 0, 0);
    return 1;
}

void CMainFrame::RunAutoTimeShiftStep(UINT_PTR id) {
    // Windows timers repeat until killed, and each step must run once. Both timers come here: the
    // start step sends the command and sets the second timer, and the resume step sends it again
    // and ends the sequence with -1.
    KillTimer(id);
    if (m_nAutoTimeShiftDevice < 0 || GetPlayState(FALSE, m_nAutoTimeShiftDevice) == kStateStopped) {
        m_nAutoTimeShiftDevice = -1;
        return;
    }
    SendMessage(WM_COMMAND, ID_CMD_TIME_SHIFTING, 0);
    if (id == kTimerAutoTimeShiftStart)
        SetTimer(kTimerAutoTimeShiftResume, kAutoTimeShiftResumeMs, nullptr);
    else
        m_nAutoTimeShiftDevice = -1;
}

LRESULT CMainFrame::OnPlayWarning(WPARAM deviceIndex, LPARAM kind) {
    const int device = static_cast<int>(deviceIndex);
    m_bPlayReady = TRUE;
    m_bChannelChosen = FALSE;
    if (m_pDeviceManager) {
        IFrameDeviceManager& devices = *m_pDeviceManager;
        // The frame-wide stop is right for the active device, and in a single layout or with
        // everything stopped for whichever device failed. Otherwise only that device is stopped
        // and the other windows play on.
        if (devices.AllDevicesInState(kStateStopped) || m_nLayoutMode == kLayoutSingle || device == m_nActiveWindow) {
            // Ending the recording first keeps StopPlay from asking the user about it.
            if (GetPlayState(FALSE, kCurrentDevice) == kStateRecording)
                StopRecord(kCurrentDevice);
            StopPlay();
        } else {
            if (devices.GetDeviceState(device) == kStateRecording)
                StopRecord(device);
            StopDeviceGraph(0, device);
        }
    }
    // The flag silences only the text; the device has been stopped by now. Kinds other than 1 to 3
    // show nothing.
    if (!m_bSuppressOsdMessages) {
        if (kind == 1)
            ShowErrorLine(LockFailureLines(LangText("String73")), kErrorLineMaxLines);
        else if (kind == 2)
            ShowErrorLine(LangText("String74"));
        else if (kind == 3)
            ShowErrorLine(LangText("String72"));
    }
    m_bPlaySettled = TRUE;
    return 1;
}

void CMainFrame::ShowErrorLine(const CString& text, int lines) {
    // A timer left from an earlier message would otherwise clear this one too soon.
    KillTimer(kTimerOsdClear);
    m_bOsdMessageTimed = TRUE;
    SetTimer(kTimerOsdClear, kErrorLineMs, nullptr);
    CSkOSD& osd = m_Osd[kOsdMainText];
    if (osd.GetSafeHwnd() == nullptr)
        return;
    // With no line limit given, the text goes out as a single plain text.
    if (lines > 0)
        osd.ShowTextLines(text, lines);
    else
        osd.ShowText(text);
}

CString CMainFrame::NoSoundText() const {
    // An empty text from the language file falls back to English, so the error line is never
    // blank.
    const CString text = LangText("String196");
    return text.IsEmpty() ? CString("Sound card (audio) driver not installed properly!") : text;
}

// ---------------------------------------------------------------- media information

LRESULT CMainFrame::OnMediaInfo(WPARAM, LPARAM) {
    CString text;
    GetMediaInfoText(text);
    ShowOsdText(text, 0);
    return 1;
}

void CMainFrame::GetMediaInfoText(CString& out) {
    // Emptied first, so without a device manager the caller gets an empty text and no leftovers.
    out.Empty();
    if (!m_pDeviceManager)
        return;
    IFrameDeviceManager& devices = *m_pDeviceManager;
    MediaInfo info;
    int width = 0;
    int height = 0;
    devices.GetVideoSize(&width, &height, nullptr, kCurrentDevice);
    m_nMediaWidth = width;
    m_nMediaHeight = height;
    info.width = width;
    info.height = height;
    devices.GetAudioType(&info.audioType, kCurrentDevice);
    devices.GetProgressiveFlag(&info.progressive, kCurrentDevice);
    info.aspectCode = GetSourceAspect(kCurrentDevice);
    info.h264 = devices.IsH264Active(kCurrentDevice) != 0;
    out = MediaInfoText(info, kThirdAudioName);
}

LRESULT CMainFrame::OnMultiCaptureCancel(WPARAM, LPARAM) {
    // The series and its pictures are forgotten; the next Capture starts a
    // new one.
    m_multiCapture = MultiCaptureSeries{};
    return 0;
}

// ---------------------------------------------------------------- close

void CMainFrame::ReleaseDeviceManager() {
    if (!m_pDeviceManager)
        return;
    IFrameDeviceManager& devices = *m_pDeviceManager;
    // Keeps the lower 16 bits: 0x80008000 would become 0x8000.
    const int value = static_cast<int>(VolumeValue(static_cast<int>(m_settings.volume), false, false) & 0xFFFF);
    if (m_nLeftSpeaker != 0)
        devices.AudioControl(3, value, 0, kCurrentDevice);
    if (m_nRightSpeaker != 0)
        devices.AudioControl(6, value, 0, kCurrentDevice);
    // Lifted at close, so the mute does not outlast the frame. The audio calls come before
    // CloseMixer, while the mixer is still open.
    if (m_bMuted)
        devices.AudioControl(2, 0, 0, kCurrentDevice);
    devices.CloseMixer();
    devices.CloseDevices();
}
