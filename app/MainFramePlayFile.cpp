// Recorded-file playback: a file on the file-playback device, the walk
// through the parts of a split recording, and the small operations played
// files need around them (favourite by position, teletext dialogs closed,
// the VBI mask, the Windows version).
#include "app/MainFrame.h"

#include "app/PlayRules.h"
#include "app/RegistryKey.h"
#include "lumarq/CommandIds.h"
#include "lumarq/SubtitleInfoBlocks.h"
#include "recordings/PowerGuard.h"
#include "recordings/RecordFileProbe.h"
#include "skin/windows/MainPanel.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace {

constexpr int kCurrentDevice = -1;
constexpr int kLastStartedDevice = -1;
constexpr int kStartedFile = 5;
constexpr int kProgramStream = 1;
constexpr int kGraphModeStopped = 7;
constexpr UINT kFileStartGuardMs = 2000;
// One progress timer per device: this id plus the device.
constexpr UINT kFileProgressTimerBase = 1505;
constexpr int kAudioMute = 2;
constexpr int kWindowsVersions[] = {8, 9, 10, 20};
constexpr int kFmAudioOff = 999;
constexpr DWORD kFmTunerKind = 1;
constexpr DWORD kMixerVolumeControl = 0x50030001;
constexpr int kAnalogSource = 4;

bool IsRegularFile(const char* path) {
    const DWORD attributes = ::GetFileAttributesA(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

bool IsSlot(int device) { return device >= 0 && device < kSlotCount; }

CString FileNameOf(const char* path) {
    const char* name = std::strrchr(path, '\\');
    return name != nullptr ? CString(name + 1) : CString(path);
}

// The name field may be filled to its last byte without a terminator, so the length is bounded by
// the size of the field.
CString ProgramNameOf(const ChannelRecord& record) {
    const char* name = record.service1.programName;
    return CString(name, static_cast<int>(strnlen(name, sizeof record.service1.programName)));
}

}  // namespace

// ---------------------------------------------------------------- PlayFile

BOOL CMainFrame::PlayFile(const char* path) {
    if (path == nullptr || *path == '\0' || !m_pDeviceManager) {
        return FALSE;
    }
    IFrameDeviceManager& devices = *m_pDeviceManager;
    if (m_pMainPanel != nullptr) {
        m_pMainPanel->ShowPlayTime(0, 0, 0);
    }
    devices.SetVbiMask(m_settings.markVideo == 1 ? 1 : 0);
    const CString baseName = PlayedFileBaseName(path);
    if (m_nLayoutMode == kLayoutSingle) {
        // In the single layout, whatever runs is stopped first. One StopPlay may only step the
        // state down, so it is repeated until the state is stopped. A call that leaves the state
        // unchanged ends the attempt with FALSE, which keeps the loop from running forever.
        for (int state = GetPlayState(FALSE, kCurrentDevice); state != kStateStopped;) {
            StopPlay();
            const int now = GetPlayState(FALSE, kCurrentDevice);
            if (now == state) {
                return FALSE;
            }
            state = now;
        }
    }
    const int device = devices.GetFilePlayDevice();
    // Tested before the file's details are taken over, so for a missing file this method leaves
    // m_strPlayingFilePath and the measured length as they were.
    if (!IsRegularFile(path)) {
        ShowMissingFile(path, device);
        return FALSE;
    }
    // A file opened directly may be a part of a split recording: the walk
    // goes on from the number in its name.
    m_nVolumeNumber = VolumeNumberOfPath(path);
    m_bFileIsTv = DetectFileType(path).CompareNoCase("TV") == 0 ? TRUE : FALSE;
    // Must be measured before the start, because NoteFileStarted derives the period of the
    // progress timer from it.
    m_nPlayedFileSeconds = ProbePlayLength(path);
    if (m_pMainPanel != nullptr && (device == m_nActiveWindow || devices.AllDevicesInState(kStateStopped))) {
        const ClockTime length = PlayLengthClock(m_nPlayedFileSeconds);
        m_pMainPanel->ShowTimeShiftTime(length.hours, length.minutes, length.seconds);
    }
    ShowOsdText(LangText("String153"), 0);
    if (m_settings.fmAudioSelect != kFmAudioOff && (m_nAllDeviceKinds & kFmTunerKind) != 0) {
        devices.OpenMixer(m_hWnd, -1, -1, kMixerVolumeControl, static_cast<int>(m_settings.fmAudioCardId),
                          kCurrentDevice);
    }
    const BOOL started = devices.PlayRecordedFile(path, m_bFileIsTv, 0) != 0 ? TRUE : FALSE;
    if (started) {
        NoteFileStarted(device, baseName);
        // The power guard and its note are changed only for a play that
        // runs: a failed start leaves nothing behind that a stop would have
        // to restore.
        const int version = GetOsVersionCode();
        if (m_settings.maxCpuPlayback == 1 &&
            std::find(std::begin(kWindowsVersions), std::end(kWindowsVersions), version) !=
                std::end(kWindowsVersions)) {
            CPowerGuard().SetProcessorPowerScheme(TRUE);
        }
        CPowerGuard().SetPowerMode(0, m_bFileIsTv);
        m_settings.powerMgr = 1;
        SaveSettings();
    } else {
        ShowErrorLine(LangText("String74"));
    }
    // Kept after a failed start too, together with the volume number, so that PlayAdjacentVolume
    // can walk on from a part that would not play.
    m_strPlayingFilePath = path;
    PlaceVideoWindows(1);
    return started;
}

// Records a start that PlayRecordedFile has confirmed. The frame-wide state comes first, then the
// panel if the file is in the active window, then the device's slot with its progress timer and
// subtitles.
void CMainFrame::NoteFileStarted(int device, const CString& baseName) {
    IFrameDeviceManager& devices = *m_pDeviceManager;
    m_nStartedSourceKind = kStartedFile;
    m_bPlaybackStarted = TRUE;
    // Killing and setting the timer again gives a file started soon after another one the full
    // 2000 ms of guard.
    KillTimer(kTimerFileStartGuard);
    m_bFileStartGuard = TRUE;
    SetTimer(kTimerFileStartGuard, kFileStartGuardMs);
    const bool active = device == m_nActiveWindow;
    if (m_pMainPanel != nullptr && active) {
        m_pMainPanel->ShowChannelNumber(0);
        m_pMainPanel->SetChannelName(baseName);
    }
    if (active) {
        if (m_pMainPanel != nullptr) {
            m_pMainPanel->InitPlaybackSlider(100, 100, 0);
            m_pMainPanel->SetSliderPos(ID_SLIDER_TIME, 0);
            m_pMainPanel->Invalidate();
        }
        if (m_nLayoutMode == kLayoutSingle) {
            devices.AudioControl(kAudioMute, m_bMuted ? 1 : 0, 0, kCurrentDevice);
        }
    }
    if (!IsSlot(device)) {
        return;
    }
    DeviceSlotState& slot = m_SlotState[device];
    slot.playSeconds = 0;
    slot.sliderPos = 0;
    slot.startTime = Now();
    // The old timer goes even if no new one follows; otherwise the ticks meant for the previous
    // file would carry on under a file of unknown length.
    KillProgressTimer(device);
    // One tick per percent of the file; a file whose length could not be
    // measured gets none.
    if (const UINT period = FileProgressPeriod(m_nPlayedFileSeconds); period != 0) {
        // Device 2, for example, gets timer 1505 + 2 = 1507. The slot keeps the id so that
        // KillProgressTimer can find it.
        slot.progressTimer = kFileProgressTimerBase + static_cast<UINT>(device);
        SetTimer(slot.progressTimer, period);
    }
    // Cleared first, since the lookup below writes 2 only when it finds subtitles; the kind of the
    // previous file would otherwise stay.
    m_nSubtitleKind[device] = 0;
    uint8_t block[kDvbSubtitleBlockSize] = {};
    if (devices.GetSubtitleInfo(kSubtitleInfoDvb, block, device)) {
        int32_t count = 0;
        // The count lies inside a byte array, so it is copied out instead of being read through a
        // cast pointer, which could be misaligned.
        std::memcpy(&count, block + kDvbSubtitleCountOffset, sizeof count);
        if (count > 0) {
            m_nSubtitleKind[device] = 2;
        }
    }
    if (m_settings.showSubtitle != 0 && active && (devices.HasCaptionData() != 0 || m_nSubtitleKind[device] > 0)) {
        CycleSubtitles(FALSE);
    }
}

void CMainFrame::KillProgressTimer(int device) {
    if (!IsSlot(device)) {
        return;
    }
    DeviceSlotState& slot = m_SlotState[device];
    if (slot.progressTimer != 0) {
        KillTimer(slot.progressTimer);
        slot.progressTimer = 0;
    }
}

// Takes the playback off the panel and the slot, then names the file to the user. The message box
// comes last because it blocks until it is closed.
void CMainFrame::ShowMissingFile(const char* path, int device) {
    const bool active = device == m_nActiveWindow;
    if (m_pMainPanel != nullptr && active) {
        m_pMainPanel->SetSliderPos(ID_SLIDER_TIME, 0);
        m_pMainPanel->SetSliderRange(ID_SLIDER_TIME, 0, 0, 0);
    }
    KillProgressTimer(device);
    if (IsSlot(device)) {
        SetGraphMode(kGraphModeStopped, FALSE, device);
    }
    m_nVolumeNumber = 0;
    if (m_pMainPanel != nullptr && active) {
        if (const ChannelRecord* record = FindFavoriteByPosition(static_cast<int>(m_settings.programPosition),
                                                                 static_cast<int>(m_settings.broadcastMode))) {
            m_pMainPanel->ShowChannelNumber(static_cast<int>(record->channelNumber));
            m_pMainPanel->SetChannelName(ProgramNameOf(*record));
        }
        m_pMainPanel->Invalidate();
    }
    CString text;
    // A printf-style call does not convert a CString by itself, hence the casts. The temporaries
    // they point into live until the call is finished.
    text.Format("%s %s %s", static_cast<const char*>(LangText("String32")),
                static_cast<const char*>(FileNameOf(path)), static_cast<const char*>(LangText("String33")));
    MessageBox(text, nullptr, MB_OK);
}

// ---------------------------------------------------------------- parts of a recording

void CMainFrame::PlayAdjacentVolume(BOOL forward) {
    // On a hit FindVolumeFile has already moved the path and the number, and PlayFile sets both
    // again from the part's own name. Without a further part, playback is stopped and the panel
    // returns to the current channel.
    const CString part = FindVolumeFile(forward);
    if (!part.IsEmpty()) {
        PlayFile(part);
        return;
    }
    if (m_pDeviceManager && GetPlayState(FALSE, kCurrentDevice) != kStateStopped) {
        StopDeviceGraph(0, kCurrentDevice);
    }
    m_nVolumeNumber = 0;
    if (m_pMainPanel != nullptr) {
        m_pMainPanel->ShowChannelNumber(static_cast<int>(m_CurrentProgram.channelNumber));
        m_pMainPanel->SetChannelName(ProgramNameOf(m_CurrentProgram));
        m_pMainPanel->Invalidate();
    }
}

CString CMainFrame::FindVolumeFile(BOOL forward) {
    // The leading :: picks the free function, which this method of the same name would otherwise
    // hide. The lambda tells it which candidate names exist as files.
    const VolumeStep step =
        ::FindVolumeFile(m_strPlayingFilePath, m_nVolumeNumber, forward != FALSE,
                         [](const CString& candidate) { return IsRegularFile(candidate); });
    if (!step.path.IsEmpty()) {
        m_nVolumeNumber = step.volume;
        m_strPlayingFilePath = step.path;
    }
    return step.path;
}

void CMainFrame::OnCmdLast() {
    const int graphMode = GetGraphMode(FALSE, kCurrentDevice);
    if (graphMode == 1 || graphMode == 2 || graphMode == 6) {
        return;
    }
    if (m_pMainPanel != nullptr) {
        ResetPanelPlaybackTime();
        KillProgressTimer(m_nActiveWindow);
    }
    NotifyCommand(ID_CMD_LAST);
    // The walk follows the direction of play: a file running backward goes to the previous part,
    // and any other state goes to the next.
    PlayAdjacentVolume(GetPlayState(FALSE, kCurrentDevice) != kTrickFileBackward ? TRUE : FALSE);
    if (m_pMainPanel != nullptr) {
        m_pMainPanel->Invalidate();
    }
}

// ---------------------------------------------------------------- around playback

ChannelRecord* CMainFrame::FindFavoriteByPosition(int position, int view) {
    return const_cast<ChannelRecord*>(::FindFavoriteByPosition(m_pFavoriteList, position, view));
}

// Takes ownership: a dialog passed in must be heap-allocated and owned by nobody else. A null
// leaves the dialog held so far in place, so either one can be handed over alone.
void CMainFrame::AdoptTeletextDialogs(CWnd* pageDialog, CWnd* controlDialog) {
    if (pageDialog != nullptr) {
        m_pTeletextPageDlg.reset(pageDialog);
    }
    if (controlDialog != nullptr) {
        m_pTeletextCtrlDlg.reset(controlDialog);
    }
}

LRESULT CMainFrame::OnTeletextPanelClosed(WPARAM which, LPARAM) {
    std::unique_ptr<CWnd>* dialog = nullptr;
    // A 1 clears the viewer flag even if no page dialog is held, while a 2 counts only with a
    // control dialog present. Other values change nothing.
    if (which == 1) {
        m_bTeletextViewerOpen = FALSE;
        dialog = &m_pTeletextPageDlg;
    } else if (which == 2 && m_pTeletextCtrlDlg) {
        m_bTeletextViewerOpen = FALSE;
        dialog = &m_pTeletextCtrlDlg;
    }
    if (dialog != nullptr && *dialog) {
        // The window is destroyed while the dialog object is still whole, and only then is the
        // object deleted. A window that is already gone skips the first step.
        if ((*dialog)->GetSafeHwnd() != nullptr) {
            (*dialog)->DestroyWindow();
        }
        dialog->reset();
    }
    return 0;
}

void CMainFrame::SetVbiMask(BOOL on) {
    if (!m_pDeviceManager) {
        return;
    }
    const int state = GetPlayState(FALSE, kCurrentDevice);
    // The analog mask applies while the analog picture itself is live or being recorded. If a file
    // plays while an analog channel is still the current program, the state differs and the
    // general mask is used.
    if (m_CurrentProgram.sourceType == kAnalogSource && (state == kStateLive || state == kStateRecording)) {
        m_pDeviceManager->MaskAnalogTopEdge(on);
    } else {
        m_pDeviceManager->MaskTopEdge(on, kLastStartedDevice);
    }
}

int CMainFrame::GetOsVersionCode() const { return CRegistryKey::GetOsVersionCode(); }
