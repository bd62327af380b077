// The play-control commands: pause, time shift, the fast modes and seeking
// of the current device, by the frame's view of its state (1 live, 3 file
// paused, 5 file playing, 6/7 time shift paused/running, 8/9 time-shift fast
// forward/backward, 10/11 file fast forward/backward).
#include <shlobj.h>

#include <initializer_list>

#include "app/MainFrame.h"
#include "app/PlayRules.h"
#include "lumarq/CommandIds.h"
#include "lumarq/WindowMessages.h"
#include "skin/windows/MainPanel.h"

namespace {

// Passed as the device argument throughout this file to address the current device instead of a
// numbered one.
constexpr int kCurrentDevice = -1;
constexpr int kStateFilePaused = 3;
constexpr int kStateTimeShiftPaused = 6;
constexpr int kStateTimeShiftRunning = 7;
constexpr int kSourceAnalog = 4;
// Time-shift operations of the device: start (ends paused), pause, resume.
constexpr int kTimeShiftStart = 1;
// Marks an avAudioInput setting with no card chosen. It is no usable index: OnCmdTimeShifting
// leaves the mixer closed for it and selects mixer index 0 instead.
constexpr int kNoCard = 999;
// The matching mark for avAudioSelect: with this value the mixer is not opened either.
constexpr int kNoLine = 100;
constexpr int kVolumeControl = 0x50030001;
// The active window's index is added to this, so each window has its own progress timer: window 0
// uses 1505, window 2 uses 1507. The numbers that follow have to stay free of other timers.
constexpr UINT kProgressTimerBase = 1505;
constexpr UINT kRecordMonitorMs = 2000;
// SeekByPercent restarts this delay with each seek it carries out, so it runs from the last one.
constexpr UINT kSeekDisplayMs = 300;
// Mixer operation of the device: the sound on (0) or off (1).
constexpr int kAudioMute = 2;

bool IsOneOf(int value, std::initializer_list<int> set) {
    for (int member : set) {
        if (member == value) {
            return true;
        }
    }
    return false;
}

}  // namespace

// ---------------------------------------------------------------- Pause

void CMainFrame::OnCmdPause() {
    const int state = GetPlayState(FALSE, kCurrentDevice);
    // The device offers a plain toggle, so the frame's state decides which way it goes and must be
    // changed along with it: 5 becomes 3, and 3 becomes 5. In any other state the command does
    // nothing. Only the pausing press is announced through NotifyCommand.
    if (state == kStateFilePlay) {
        NotifyCommand(ID_CMD_PAUSE);
        m_pDeviceManager->TogglePause();
        SetPlayState(kStateFilePaused, FALSE, kCurrentDevice);
    } else if (state == kStateFilePaused) {
        m_pDeviceManager->TogglePause();
        SetPlayState(kStateFilePlay, FALSE, kCurrentDevice);
    }
}

void CMainFrame::OnUpdateCmdPause(CCmdUI* cmdUi) {
    cmdUi->Enable(PauseOffered(GetPlayState(FALSE, kCurrentDevice)));
}

// ---------------------------------------------------------------- time shift

void CMainFrame::OnCmdTimeShifting() {
    // One command serves three states: it starts time shift from live, pauses a running one and
    // resumes a paused one. The branches prepare each case, and the common part at the end gives
    // the order to the device and lays out the windows again.
    if (!m_pDeviceManager || !IsRecordAllowed(m_nActiveWindow)) {
        return;
    }
    IFrameDeviceManager& devices = *m_pDeviceManager;
    const int state = GetPlayState(FALSE, kCurrentDevice);
    if (state == kStateLive) {
        if (m_CurrentProgram.sourceType == kSourceAnalog) {
            // An analogue source that is already busy cannot be shifted; the command ends without
            // a message.
            if (devices.GetActivityFlags() > 0) {
                return;
            }
            m_bAvLineOn = TRUE;
            // The mixer is opened only if a card and a line are chosen and the sound is not muted.
            if (m_settings.avAudioInput != kNoCard && !m_bMuted && m_settings.avAudioSelect != kNoLine) {
                devices.OpenMixer(m_hWnd, -1, -1, kVolumeControl, static_cast<int>(m_settings.avAudioInput),
                                  kCurrentDevice);
            }
        }
        // The ring's parts go into the record folder: without it nothing
        // could be shifted.
        const CString folder = GetRecordFolder();
        // The folder is created if needed. If that fails, the command stops here, before any timer
        // is started or the slot is changed.
        if (!FolderExists(folder) && !CreateFolderPath(folder)) {
            MessageBox(LangText("String75"), nullptr, MB_OK);
            return;
        }
        NotifyCommand(ID_CMD_TIME_SHIFTING);
        // Start time, slider and timer belong to the active window's slot, so other windows keep
        // their own values.
        DeviceSlotState& slot = m_SlotState[m_nActiveWindow];
        slot.startTime = Now();
        SetTimer(kTimerRecordMonitor, kRecordMonitorMs, nullptr);
        if (m_pMainPanel != nullptr) {
            slot.sliderPos = 0;
            slot.bufferPercent = 0;
            m_pMainPanel->SetSliderPos(ID_SLIDER_TIME, 0);
            m_pMainPanel->InitPlaybackSlider(100, 0, 0);
            m_pMainPanel->Invalidate();
            // The old timer is ended before its number is overwritten, because afterwards nothing
            // here could stop it.
            if (slot.progressTimer != 0) {
                KillTimer(slot.progressTimer);
            }
            // The period depends on the configured time-shift span. The returned number is kept so
            // that the timer can be ended later.
            slot.progressTimer = static_cast<uint32_t>(
                SetTimer(kProgressTimerBase + static_cast<UINT>(m_nActiveWindow),
                         TimeShiftProgressPeriod(static_cast<int>(m_settings.maxTimeShiftSpan)), nullptr));
        }
        // The path has to be known to the device before TimeShiftControl below starts writing.
        devices.SetTimeShiftPath(folder + "timeshift");
        NotifyCommand(ID_CMD_TIME_SHIFTING);
    } else if (state == kStateTimeShiftRunning) {
        NotifyCommand(ID_CMD_TIME_SHIFTING);
    } else if (state == kStateTimeShiftPaused) {
        CString text = LangText("String193");
        if (text.IsEmpty()) {
            text = "Play timeshift";
        }
        ShowOsdText(text, 0);
    } else {
        // Other states, such as file playback, leave before the mixer and the layout are touched.
        return;
    }
    const int audioInput = static_cast<int>(m_settings.avAudioInput);
    devices.SetMixerDevice(audioInput, static_cast<int>(m_settings.anaAudioInputType));
    // The mark for no card is replaced by index 0 here: 999 becomes 0, while 2 stays 2.
    devices.SetAudioMixerIndex(audioInput == kNoCard ? 0 : audioInput, kCurrentDevice);
    // The state read at the top doubles as the operation: 1 from live starts, 7 from running
    // pauses, 6 from paused resumes.
    devices.TimeShiftControl(state, kCurrentDevice);
    RefreshPanel();
    PlaceVideoWindows(1);
    // SendMessage returns after the layout has been handled, so the refresh flag is set with the
    // windows already in place.
    SendMessage(WM_APP_LAYOUT_WINDOWS, 0, 0);
    m_bDisplayRefresh = TRUE;
    ::SHChangeNotify(SHCNE_ASSOCCHANGED, SHCNF_IDLIST, nullptr, nullptr);
}

void CMainFrame::OnUpdateCmdTimeShifting(CCmdUI* cmdUi) {
    const bool analogBusy = m_pDeviceManager && m_CurrentProgram.sourceType == kSourceAnalog &&
                            m_pDeviceManager->GetActivityFlags() > 0;
    cmdUi->Enable(TimeShiftingOffered(GetPlayState(FALSE, kCurrentDevice), GetGraphMode(FALSE, kCurrentDevice),
                                      analogBusy));
}

void CMainFrame::OnCmdTimeShiftPause() {
    if (m_bFmPlaying) {
        return;
    }
    const int state = GetPlayState(FALSE, kCurrentDevice);
    // File playback has its own pause; all other states go to the time-shift command, which
    // ignores those it has no use for. While FM plays, the key does nothing.
    if (state == kStateFilePlay || state == kStateFilePaused) {
        OnCmdPause();
    } else {
        OnCmdTimeShifting();
    }
}

void CMainFrame::OnUpdateCmdTimeShiftPause(CCmdUI* cmdUi) {
    const bool analogProgram = m_CurrentProgram.sourceType == kSourceAnalog;
    // Unlike in OnUpdateCmdTimeShifting, the activity is taken without regard to the source, which
    // is passed as a separate value.
    const bool analogBusy = m_pDeviceManager && m_pDeviceManager->GetActivityFlags() > 0;
    cmdUi->Enable(TimeShiftPauseOffered(GetPlayState(FALSE, kCurrentDevice), GetGraphMode(FALSE, kCurrentDevice),
                                        analogProgram, analogBusy));
}

// ---------------------------------------------------------------- fast modes

void CMainFrame::OnCmdFastBackward() { RunFastPress(TrickDirection::kBackward); }

void CMainFrame::OnCmdFastForward() { RunFastPress(TrickDirection::kForward); }

void CMainFrame::OnUpdateCmdFastPlay(CCmdUI* cmdUi) {
    const bool h264 = m_pDeviceManager && m_pDeviceManager->IsH264Active(kCurrentDevice) == 1;
    cmdUi->Enable(FastPlayOffered(GetPlayState(FALSE, kCurrentDevice), GetGraphMode(FALSE, kCurrentDevice), h264));
}

void CMainFrame::RunFastPress(TrickDirection direction) {
    if (!m_pDeviceManager) {
        return;
    }
    IFrameDeviceManager& devices = *m_pDeviceManager;
    // PlanTrickPress decides from the state, both speeds and the mute flag what the press means;
    // the rest of this method carries the plan out. First the opposite direction is ended if
    // needed, then the speeds are stored, and last comes one of start, speed change or end.
    const TrickPress press = PlanTrickPress(direction, GetPlayState(FALSE, kCurrentDevice), m_nFastForwardSpeed,
                                            m_nFastBackwardSpeed, m_bMuted != FALSE);
    if (press.ignored) {
        return;
    }
    // EndTrickPlay reads the play state to know which direction to stop, so it has to run before
    // the new state is set below. The sound goes off first and comes back once the new direction
    // has started.
    if (press.endOpposite) {
        if (press.muteDuringSwitch) {
            devices.AudioControl(kAudioMute, 1, 0, kCurrentDevice);
        }
        EndTrickPlay();
        Settle(1000);
        m_bDisplayRefresh = TRUE;
    }
    m_nFastForwardSpeed = press.forwardSpeed;
    m_nFastBackwardSpeed = press.backwardSpeed;
    if (press.start) {
        ShowOsdText(TrickSpeedText(press.speed), 0);
        SetPlayState(press.stateAfter, FALSE, kCurrentDevice);
        const int window = m_nActiveWindow;
        // The device's captions are switched off, but m_nClosedCaption keeps its value, from which
        // EndTrickPlay restores them.
        if (m_nClosedCaption[window] != 0) {
            devices.SetClosedCaptionState(0);
        }
        if (m_bDvbSubtitleShown[window]) {
            // The mark records that trick play took the subtitles away. EndTrickPlay brings them
            // back only if it is set.
            m_bSubtitleStepMark[window] = TRUE;
            CycleSubtitles(TRUE);
        }
        Settle(200);
        // The speed is set before the start, so the device begins at the right one.
        devices.SetTrickSpeed(press.speed, kCurrentDevice);
        if (direction == TrickDirection::kForward) {
            devices.StartFastForward(kCurrentDevice);
        } else {
            devices.StartFastBackward(kCurrentDevice);
        }
        m_bDisplayRefresh = TRUE;
        if (press.muteDuringSwitch) {
            devices.AudioControl(kAudioMute, 0, 0, kCurrentDevice);
        }
    } else if (press.changeSpeed) {
        Settle(200);
        devices.SetTrickSpeed(press.speed, kCurrentDevice);
        m_bDisplayRefresh = TRUE;
        ShowOsdText(TrickSpeedText(press.speed), 0);
    } else if (press.endTrickPlay) {
        ShowOsdText(LangText("String153"), 0);
        EndTrickPlay();
        m_bDisplayRefresh = TRUE;
    }
}

void CMainFrame::OnCmdFMAndFastBackward() { RunFmOrFastPress(TrickDirection::kBackward); }

void CMainFrame::OnCmdFMAndFastForward() { RunFmOrFastPress(TrickDirection::kForward); }

void CMainFrame::RunFmOrFastPress(TrickDirection direction) {
    const int state = GetPlayState(FALSE, kCurrentDevice);
    // While a file or a time shift plays, the keys belong to trick play. The return below holds
    // even if the boundary flag blocks the press, so it is never taken as an FM step.
    if (IsOneOf(state, {kStateFilePlay, kStateTimeShiftRunning, kTrickFileForward, kTrickTimeShiftForward,
                        kTrickFileBackward, kTrickTimeShiftBackward})) {
        // Trick play only once a boundary message named a real device.
        if (m_bTrickBoundary) {
            RunFastPress(direction);
        }
        return;
    }
    int index = 0;
    // The index is filled but not used; only whether a stream source exists counts. Without one,
    // or in a state that is neither stopped nor FM playback, nothing is stepped.
    if (!m_pDeviceManager || m_pDeviceManager->FindStreamSourceDevice(&index) == 0 ||
        (!m_bFmPlaying && state != kStateStopped)) {
        return;
    }
    // The remote's backward key steps the frequency up, its forward key down.
    if (direction == TrickDirection::kBackward) {
        OnCmdFmStepScanForward();
    } else {
        OnCmdFmStepScanBackward();
    }
}

void CMainFrame::OnCmdFmStepScanForward() {}

void CMainFrame::OnCmdFmStepScanBackward() {}

// Returns from fast play to normal play. It keeps the slider position, stops the device, sets the
// following state and then restores captions, subtitles and mute. The state is read once at the
// start, because it is changed halfway through.
void CMainFrame::EndTrickPlay() {
    if (!m_pDeviceManager) {
        return;
    }
    IFrameDeviceManager& devices = *m_pDeviceManager;
    const int window = m_nActiveWindow;
    DeviceSlotState& slot = m_SlotState[window];
    const int state = GetPlayState(FALSE, kCurrentDevice);
    LONGLONG length = 0;
    LONGLONG position = 0;
    // Length and position are read while trick play still runs, so the slider gets the place that
    // was reached.
    devices.GetPlayLength(&length, kCurrentDevice);
    Settle(50);
    devices.GetPlayPosition(&position, kCurrentDevice);
    Settle(50);
    const int percent = TrickEndSliderPercent(state, slot.bufferPercent, position, length);
    // A negative result means that no position could be worked out; the slider then keeps its old
    // value.
    if (percent >= 0) {
        slot.sliderPos = percent;
    }
    // States 8 and 10 stop forward; anything else, not just 9 and 11, stops backward.
    if (state == kTrickTimeShiftForward || state == kTrickFileForward) {
        devices.StopFastForward(0, kCurrentDevice);
    } else {
        devices.StopFastBackward(0, kCurrentDevice);
    }
    Settle(100);
    // The state changes only if trick play was really on, so a call from another state does not
    // alter it.
    if (IsOneOf(state, {kTrickFileForward, kTrickFileBackward, kTrickTimeShiftForward, kTrickTimeShiftBackward})) {
        SetPlayState(StateAfterTrickPlay(state), FALSE, kCurrentDevice);
    }
    Settle(100);
    devices.SetClosedCaptionState(m_nClosedCaption[window]);
    if (m_bSubtitleStepMark[window]) {
        CycleSubtitles(FALSE);
        // Clearing the mark keeps a second call from cycling the subtitles again.
        m_bSubtitleStepMark[window] = FALSE;
    }
    if (m_bMuted) {
        // Trick play may have brought the sound back.
        devices.AudioControl(kAudioMute, 1, 0, kCurrentDevice);
    }
    PlaceVideoWindows(1);
    m_bDisplayRefresh = TRUE;
}

// ---------------------------------------------------------------- seeking

unsigned CMainFrame::GetPlayableSeconds() {
    // A file is measured by its own length, a time shift by how much of its buffer is filled and
    // by the configured span, so the result for a time shift can grow as the buffer fills.
    return PlayableSeconds(GetPlayState(FALSE, kCurrentDevice), m_nPlayedFileSeconds,
                           m_SlotState[m_nActiveWindow].bufferPercent,
                           static_cast<int>(m_settings.maxTimeShiftSpan));
}

void CMainFrame::SeekByPercent(int percent) {
    // The pending timer is dropped at once and set again after the seek. With seeks at 0 and 200
    // ms it fires once, at 500 ms.
    KillTimer(kTimerPlaceWindows);
    if (!m_pDeviceManager) {
        return;
    }
    IFrameDeviceManager& devices = *m_pDeviceManager;
    const int window = m_nActiveWindow;
    DeviceSlotState& slot = m_SlotState[window];
    // The slider position is stored in any state, even one in which no seek follows.
    slot.sliderPos = percent;
    const int state = GetPlayState(FALSE, kCurrentDevice);
    BOOL subtitlesOff = FALSE;
    if (IsOneOf(state, {kStateFilePlay, kStateTimeShiftPaused, kStateTimeShiftRunning, kStateFilePaused})) {
        // Seeking ends a file's pause in the frame's state. The local variable still holds 3, so
        // PlanSeek sees the state from before, while GetPlayableSeconds reads the new one.
        if (state == kStateFilePaused) {
            SetPlayState(kStateFilePlay, FALSE, kCurrentDevice);
        }
        if (GetPlayableSeconds() == 0) {
            return;
        }
        if (m_bDvbSubtitleShown[window]) {
            // The subtitles are taken away for the jump, and the local flag brings them back at
            // the end. The marks used by trick play are not involved.
            CycleSubtitles(TRUE);
            subtitlesOff = TRUE;
        }
        LONGLONG length = 0;
        devices.GetPlayLength(&length, kCurrentDevice);
        // The plan turns the percentage into a device position and the seconds to show. A negative
        // length counts as 0, because as an unsigned number it would become enormous.
        const SeekPlan plan = PlanSeek(percent, state, m_nPlayedFileSeconds, slot.bufferPercent,
                                       static_cast<int>(m_settings.maxTimeShiftSpan),
                                       static_cast<uint64_t>(length < 0 ? 0 : length));
        slot.playSeconds = static_cast<int32_t>(plan.playSeconds);
        // The device takes the 64-bit position in two halves: 0x180000000 is passed as low part
        // 0x80000000 and high part 1.
        devices.SetPlayPosition(static_cast<DWORD>(plan.position & 0xFFFFFFFFu),
                                static_cast<LONG>(plan.position >> 32), kCurrentDevice);
        KillTimer(kTimerPlaceWindows);
        SetTimer(kTimerPlaceWindows, kSeekDisplayMs, nullptr);
        PlaceVideoWindows(1);
        m_bDisplayRefresh = TRUE;
    }
    // The state is read again because a paused file has become a playing one above.
    const int now = GetPlayState(FALSE, kCurrentDevice);
    // Captions are set again if the device has caption data, or for a file in normal or fast play
    // even without it.
    if (devices.HasCaptionData() != 0 || IsOneOf(now, {kStateFilePlay, kTrickFileBackward, kTrickFileForward})) {
        devices.SetClosedCaptionState(m_nClosedCaption[window]);
    }
    if (subtitlesOff) {
        CycleSubtitles(FALSE);
    }
    // A maximised frame uses the full-screen ratio from the settings, any other size uses mode 2.
    // This also runs when no seek took place.
    SetAspectRatioMode(IsZoomed() ? static_cast<int>(m_settings.fullScreenRatio) : 2, kCurrentDevice);
}
