// Commands that choose what plays: the play list of recorded files, Replay
// and Skip, the A/V-DVB source switch and the last channel.
#include "app/MainFrame.h"

#include "app/AvDvbSwitch.h"
#include "lumarq/CommandIds.h"
#include "skin/windows/FavoriteListRules.h"
#include "skin/windows/FavoriteListWnd.h"

namespace {

constexpr int kCurrentDevice = -1;
constexpr int kStartedFile = 5;
// Analog receivers with an FM tuner.
constexpr DWORD kFmCaptureKinds = 0x200 | 0x800 | 0x1000;
constexpr int kGraphModeFileFirst = 3;
constexpr int kGraphModeFileLast = 4;

// The order of the values matters: LeaveFastModeAndTimeShift tests 8 to 11 as one range and takes
// everything from kFileForward up as file playback.
enum FastState { kTimeShiftForward = 8, kTimeShiftBackward = 9, kFileForward = 10, kFileBackward = 11 };

// The literals 10 and 11 are kFileForward and kFileBackward, so a file that is being wound counts
// as playing.
bool IsFileState(int state) { return state == 3 || state == kStateFilePlay || state == 10 || state == 11; }

}  // namespace

// ---------------------------------------------------------------- play list

LRESULT CMainFrame::OnPlayFileList(WPARAM, LPARAM repeat) {
    // The current number of files is passed at each step, here and in PlayNextListFile, so the
    // chosen index follows a list that has grown or shrunk meanwhile.
    PlayListFile(m_playList.Start(m_RecordFileList.GetCount(), repeat != 0));
    return 0;
}

void CMainFrame::PlayNextListFile() { PlayListFile(m_playList.Next(m_RecordFileList.GetCount())); }

void CMainFrame::PlayListFile(int index) {
    if (index == PlayListSteps::kNone) {
        return;
    }
    // An index without an entry gives null, and then nothing is started.
    if (const CRecordFileInfo* file = m_RecordFileList.GetAt(index)) {
        PlayFile(file->GetPath());
    }
}

// ---------------------------------------------------------------- Replay and Skip

void CMainFrame::OnCmdReplay() {
    const int state = GetPlayState(FALSE, kCurrentDevice);
    if (IsFileState(state) || (state == kStateStopped && m_nStartedSourceKind == kStartedFile)) {
        PlayFile(m_strPlayingFilePath);
    }
    // The state is read again because PlayFile above may have changed it. The FM branch needs a
    // stopped device, a started source that was not a file, and at least one receiver kind with
    // FM.
    if (GetPlayState(FALSE, kCurrentDevice) == kStateStopped && m_nStartedSourceKind != 0 &&
        m_nStartedSourceKind != kStartedFile && (m_nAllDeviceKinds & kFmCaptureKinds) != 0) {
        OnCmdFmAutoScanBackward();
    }
}

void CMainFrame::OnCmdSkip() {
    // A playing file is stopped first, and the test below then sees the new state. If the source
    // was started as a file, the kind check there keeps the command from going on to FM.
    if (IsFileState(GetPlayState(FALSE, kCurrentDevice))) {
        StopPlay();
    }
    if (GetPlayState(FALSE, kCurrentDevice) == kStateStopped && m_nStartedSourceKind != 0 &&
        m_nStartedSourceKind != kStartedFile && (m_nAllDeviceKinds & kFmCaptureKinds) != 0) {
        OnCmdFmAutoScanForward();
    }
}

// Missing: the FM search comes with FM radio control; no station is
// searched.
void CMainFrame::OnCmdFmAutoScanBackward() {}

void CMainFrame::OnCmdFmAutoScanForward() {}

// ---------------------------------------------------------------- A/V-DVB

void CMainFrame::OnUpdateCmdAVDVB(CCmdUI* cmdUi) {
    const int state = GetPlayState(FALSE, kCurrentDevice);
    const int graphMode = GetGraphMode(FALSE, kCurrentDevice);
    cmdUi->Enable(state != kStateScanning && state != kStateNotSetUp && graphMode != kGraphModeFileFirst &&
                  graphMode != kGraphModeFileLast && HasAnalogSource());
}

// Leaves playback in two stages: fast winding drops to normal play, then a time shift ends in live
// after a question. FALSE means only that the user said no. The device manager must exist, as it
// is used without a check.
BOOL CMainFrame::LeaveFastModeAndTimeShift() {
    IFrameDeviceManager& devices = *m_pDeviceManager;
    const int state = GetPlayState(FALSE, kCurrentDevice);
    if (state >= kTimeShiftForward && state <= kFileBackward) {
        NotifyCommand(ID_CMD_PLAY);
        LONGLONG position = 0;
        LONGLONG length = 0;
        devices.GetPlayPosition(&position, kCurrentDevice);
        devices.GetPlayLength(&length, kCurrentDevice);
        DeviceSlotState& slot = m_SlotState[m_nActiveWindow];
        // The slider position is scaled to the filled part of the buffer for time shift forward
        // and to 100 otherwise. Position 30 of 120 gives 30 * 80 / 120 = 20 with a buffer at 80
        // percent, and 25 with 100. Multiplying first keeps the integer division from losing the
        // fraction, and a length of 0 leaves the slider alone.
        const LONGLONG mark = state == kTimeShiftForward ? slot.bufferPercent : 100;
        if (length > 0) {
            slot.sliderPos = static_cast<int32_t>(position * mark / length);
        }
        if (state == kTimeShiftForward || state == kFileForward) {
            devices.StopFastForward(0, kCurrentDevice);
        } else {
            devices.StopFastBackward(0, kCurrentDevice);
        }
        // File winding, 10 or 11, goes back to file play; time shift winding, 8 or 9, goes to
        // state 7.
        SetPlayState(state >= kFileForward ? kStateFilePlay : 7, FALSE, kCurrentDevice);
        if (m_bMuted) {
            devices.AudioControl(2, 1, 0, kCurrentDevice);
        }
        m_bDisplayRefresh = TRUE;
    }
    // Read again on purpose: winding in a time shift has just become 7, so it goes on to the
    // question below.
    const int now = GetPlayState(FALSE, kCurrentDevice);
    if (now != 6 && now != 7) {
        return TRUE;
    }
    if (MessageBox(LangText("String70"), nullptr, MB_YESNO | MB_ICONQUESTION) != IDYES) {
        // The time shift goes on after a no, but any fast winding has already ended by then.
        return FALSE;
    }
    BlankPanelTimeShiftDigits();
    if (m_bSubtitleStepMark[m_nActiveWindow]) {
        CycleSubtitles(FALSE);
        m_bSubtitleStepMark[m_nActiveWindow] = FALSE;
    }
    NotifyCommand(ID_CMD_PLAY);
    devices.TimeShiftControl(2, kCurrentDevice);
    SetPlayState(kStateLive, FALSE, kCurrentDevice);
    ResetPanelPlaybackTime();
    DeviceSlotState& slot = m_SlotState[m_nActiveWindow];
    // A timer id of 0 means no timer, so clearing it keeps a later call from killing it again.
    if (slot.progressTimer != 0) {
        KillTimer(slot.progressTimer);
        slot.progressTimer = 0;
    }
    return TRUE;
}

void CMainFrame::OnCmdAVDVB() {
    if (!m_pDeviceManager || !HasAnalogSource()) {
        return;
    }
    IFrameDeviceManager& devices = *m_pDeviceManager;
    const int state = GetPlayState(FALSE, kCurrentDevice);
    if (state == kStateRecording) {
        // No is the default button, so pressing Enter by habit does not end the recording.
        if (MessageBox(LangText("String93"), nullptr, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES) {
            return;
        }
        StopRecord(kCurrentDevice);
        SetPlayState(kStateLive, FALSE, kCurrentDevice);
    } else if (state == 6 || state == 7) {
        // These time shift states are left without a question. As the state is live afterwards,
        // LeaveFastModeAndTimeShift has nothing more to ask.
        BlankPanelTimeShiftDigits();
        ResetPanelPlaybackTime();
        devices.TimeShiftControl(2, kCurrentDevice);
        SetPlayState(kStateLive, FALSE, kCurrentDevice);
        m_bDisplayRefresh = TRUE;
    }

    AvDvbFacts facts;
    facts.sourceMode = m_nPlayedSource;
    facts.lists = ProgramLists{m_pFavoriteList, m_pAnalogList, m_pFmList};
    facts.lastFm = &m_LastFmProgram;
    facts.lastDigitalNumber = m_nLastDigitalChannel;
    facts.lastAnalogNumber = m_nLastAnalogChannel;
    facts.avInput.deviceSlot = static_cast<int>(m_settings.avDevice);
    facts.avInput.videoStandard = static_cast<int>(m_settings.sVideoStandardValue);
    // From the composite input, the FM list decides the direction: with one the switch goes on to
    // FM, without one it goes back to digital. FM itself leads back to digital.
    const bool toFm = facts.sourceMode == kSourceComposite && m_pFmList != nullptr;
    const bool backToDigital =
        facts.sourceMode == kSourceFmRadio || (facts.sourceMode == kSourceComposite && m_pFmList == nullptr);
    if (facts.sourceMode == kSourceDigital || backToDigital) {
        if (!LeaveFastModeAndTimeShift()) {
            return;
        }
        if (facts.sourceMode == kSourceDigital && m_nLayoutMode == kLayoutSingle) {
            StopPlayAndRecord();
        }
    }
    ProgramChoice choice = ChooseAvDvbNext(facts);
    // With nothing to play the command ends here, but a recording or time shift stopped above
    // stays stopped.
    if (choice.record == nullptr) {
        return;
    }
    // The FM view has to be chosen here, because FollowWithFavoriteWindow makes no choice for FM
    // records.
    if (toFm && m_pFavoriteWnd != nullptr && m_pFavoriteWnd->m_hWnd != nullptr &&
        m_pFavoriteWnd->GetActiveView() != kFavViewFm) {
        m_pFavoriteWnd->ShowFmView();
    }
    FollowWithFavoriteWindow(*choice.record);
    ChannelRecord* record = const_cast<ChannelRecord*>(choice.record);
    if (choice.made) {
        // The play start may keep pointing into the record it started.
        m_pAvInputRecord = std::move(choice.made);
        record = m_pAvInputRecord.get();
    }
    StartPlay(record);
}

void CMainFrame::FollowWithFavoriteWindow(const ChannelRecord& record) {
    if (m_pFavoriteWnd == nullptr || m_pFavoriteWnd->m_hWnd == nullptr) {
        return;
    }
    const int shown = m_pFavoriteWnd->GetActiveView();
    int view = 0;
    if (record.sourceType == 4) {
        if (!IsZoomed() && shown != kFavViewAnalog) {
            view = kFavViewAnalog;
        }
    } else if (record.sourceType != 10) {
        if (record.service1.scrambled != 0) {
            // The free-to-air and scrambled views are left as they are even when the channel is of
            // the other sort; from another view the window moves to the one that fits. A view of 0
            // means stay.
            view = shown != kFavViewFreeToAir ? kFavViewScrambled : 0;
        } else {
            view = shown != kFavViewScrambled ? kFavViewFreeToAir : 0;
        }
    }
    if (view == 0 || view == shown) {
        return;
    }
    // Visibility is read before the window is destroyed, since it could not be asked afterwards. A
    // hidden window is made again but stays hidden.
    const BOOL visible = IsFavoriteWindowVisible();
    m_settings.broadcastMode = static_cast<DWORD>(view);
    DestroyFavoriteWindow();
    if (MakeFavoriteWindow() && visible) {
        ShowFavoriteWindow(TRUE);
    }
}

// ---------------------------------------------------------------- last channel

void CMainFrame::NoteChannelNumbers(int previous, BOOL previousAnalog, int lastDigital, int lastAnalog) {
    m_nPreviousChannelNumber = previous;
    m_bPreviousChannelAnalog = previousAnalog;
    m_nLastDigitalChannel = lastDigital;
    m_nLastAnalogChannel = lastAnalog;
}

void CMainFrame::OnCmdLastChannel() {
    if (!m_pDeviceManager || m_pDeviceManager->GetDeviceCount() > 1) {
        return;
    }
    const int state = GetPlayState(FALSE, kCurrentDevice);
    if (state != kStateLive && state != kStateStopped) {
        return;
    }
    // Analog and digital channels may share a number, so the flag stored by NoteChannelNumbers
    // picks the list to search.
    ChannelRecord* list = m_bPreviousChannelAnalog ? m_pAnalogList : m_pFavoriteList;
    for (ChannelRecord* record = list; record != nullptr; record = record->next) {
        if (static_cast<int>(record->channelNumber) == m_nPreviousChannelNumber) {
            StartPlay(record);
            break;
        }
    }
    // A previous number of -1 means there is none to mark. Otherwise the mark is set even if no
    // record in the list had that number.
    if (m_pFavoriteWnd != nullptr && m_pFavoriteWnd->m_hWnd != nullptr && m_pFavoriteWnd->IsWindowEnabled() &&
        m_nPreviousChannelNumber != -1) {
        m_pFavoriteWnd->MarkChannelNumber(m_nPreviousChannelNumber);
    }
}
