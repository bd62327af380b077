// Starting a recording: the Record command, the common start, the disk
// recording start and the two-second recording monitor.
#include "app/MainFrame.h"

#include <shlobj.h>

#include <algorithm>
#include <cstring>

#include "app/RecordNames.h"
#include "lumarq/CommandIds.h"
#include "lumarq/WindowMessages.h"
#include "app/LanguageFile.h"
#include "recordings/RecordFileListDlg.h"
#include "recordings/RecordLengthDlg.h"
#include "recordings/RecordingStatusDlg.h"
#include "skin/windows/MainPanel.h"

namespace {

constexpr int kCurrentDevice = -1;
constexpr uint32_t kSourceAnalogInput = 4;
constexpr uint32_t kSourceFm = 10;
constexpr int kStateTimeShift = 6;
constexpr int kStateTimeShiftPlay = 7;
constexpr int kGraphModeFmRadio = 5;
constexpr int kGraphModeFile = 3;
constexpr int kGraphModeFileTrick = 4;
constexpr UINT kRecordMonitorMs = 2000;
constexpr UINT kRecordLimitsMs = 2000;
constexpr DWORD kSplitSettleMs = 100;
constexpr DWORD kDiscCancelWaitMs = 10000;
constexpr DWORD kNoMixer = 999;
constexpr DWORD kVolumeControl = 0x50030001;   // MIXERCONTROL_CONTROLTYPE_VOLUME
constexpr uint64_t kMegabyte = 1024 * 1024;

// The setting 999 stands for no chosen mixer and becomes index 0; other values pass through
// unchanged.
int MixerIndex(DWORD setting) { return setting == kNoMixer ? 0 : static_cast<int>(setting); }

// Cuts the text to fit and ends it with a terminator in either case: 10 characters copied into a
// char[8] leave 7 characters and the closing zero.
template <size_t N>
void CopyText(char (&target)[N], const char* text, size_t length) {
    const size_t n = std::min(length, N - 1);
    std::memcpy(target, text, n);
    target[n] = '\0';
}

template <size_t N>
void CopyText(char (&target)[N], const CString& text) {
    CopyText(target, static_cast<const char*>(text), static_cast<size_t>(text.GetLength()));
}

// Whole megabytes, rounded down: 1572864 bytes are 1.5 MB and give "1".
CString MegabytesText(uint64_t bytes) {
    CString text;
    text.Format("%llu", static_cast<unsigned long long>(bytes / kMegabyte));
    return text;
}

bool IsTimeShiftState(int state) { return state == kStateTimeShift || state == kStateTimeShiftPlay; }

}  // namespace

// ---------------------------------------------------------------- command

void CMainFrame::OnCmdRecord() {
    if (IsZoomed())
        ::ShowCursor(TRUE);
    m_bRecordConfirmed = FALSE;
    if (m_settings.recordToHd == 0 && m_setupFiles.recordToDvdBurn == 0)
        return;
    // What the command does depends on the state: a running recording gets its status dialog, a
    // live picture starts a recording, and other states only notify the shell.
    const int state = GetPlayState(FALSE, kCurrentDevice);
    if (state == kStateRecording) {
        RunRecordingStatus();
        return;
    }
    if (state != kStateLive) {
        ::SHChangeNotify(SHCNE_ASSOCCHANGED, SHCNF_IDLIST, nullptr, nullptr);
        return;
    }
    NotifyCommand(ID_CMD_RECORD);
    BeginRecord();
    if (GetPlayState(FALSE, kCurrentDevice) == kStateLive)
        return;
    // The recording runs already while the length is asked; Cancel deletes it.
    m_nRecordLength = 0;
    CRecordLengthDlg lengthDialog(this);
    lengthDialog.m_nDevice = m_nActiveWindow;
    lengthDialog.DoModal();
    // The length was set to 0 before the dialog opened, so a 0 here means that none was given and
    // not that an old value was left over.
    if (m_nRecordLength == 0) {
        if (m_setupFiles.recordToDvdBurn == 1 && m_CurrentProgram.sourceType != kSourceAnalogInput)
            Settle(kDiscCancelWaitMs);
        StopRecord(kCurrentDevice);
        return;
    }
    if (m_nRecordLengthChoice != 0)
        SetTimer(kTimerRecordLimits, kRecordLimitsMs, nullptr);
    // The recording can end while the length dialog is open, for instance when MonitorRecording
    // finds the disk too full, so the state is read again.
    if (GetPlayState(FALSE, kCurrentDevice) == kStateRecording)
        RunRecordingStatus();
    ::SHChangeNotify(SHCNE_ASSOCCHANGED, SHCNF_IDLIST, nullptr, nullptr);
}

void CMainFrame::OnUpdateCmdRecord(CCmdUI* cmdUi) {
    const int state = GetPlayState(FALSE, kCurrentDevice);
    // Live, recording (the status), scanning and states the table does not know.
    const bool stateAllows = state == kStateLive || state == kStateRecording || state >= kStateScanning ||
                             state < kStateNotSetUp;
    // An analog input whose device reports activity blocks the command, except while recording,
    // when the command must still reach the status dialog.
    const bool analogBusy = m_CurrentProgram.sourceType == kSourceAnalogInput && m_pDeviceManager &&
                            m_pDeviceManager->GetActivityFlags() != 0 && state != kStateRecording;
    cmdUi->Enable(stateAllows && GetGraphMode(FALSE, kCurrentDevice) != kGraphModeFmRadio && !analogBusy);
}

LRESULT CMainFrame::OnBeginRecordRequest(WPARAM, LPARAM) { return BeginRecord(); }

INT_PTR CMainFrame::RunRecordingStatus() {
    CRecordingStatusDlg dialog(this);
    dialog.m_nDevice = m_nActiveWindow;
    // The dialog lives on the stack, so the pointer is valid only while DoModal runs and is
    // cleared right after it.
    m_pRecordingStatusDlg = &dialog;
    const INT_PTR result = dialog.DoModal();
    m_pRecordingStatusDlg = nullptr;
    return result;
}

// Joins figures of the device's slot with frame-wide ones, such as the start time and the free
// space, which do not depend on the device asked for. A scheduled program takes precedence over
// the current one. The file size and its text are as MonitorRecording last left them, so they can
// lag behind the file.
RecordingStatusFigures CMainFrame::GetRecordingStatus(int device) {
    const DeviceSlotState& slot = m_SlotState[SlotOf(device)];
    const ChannelRecord& program = m_pScheduledProgram != nullptr ? *m_pScheduledProgram : m_CurrentProgram;
    RecordingStatusFigures figures;
    const char* name = program.service2.nameCopy;
    figures.programName = CString(name, static_cast<int>(strnlen(name, sizeof program.service2.nameCopy)));
    figures.audioPid = program.service1.audioPids[0];
    figures.startTime = m_tRecordStart;
    figures.freeDiskText = m_strFreeMegabytes;
    figures.diskFigureAtStart = static_cast<int64_t>(m_nFreeBytes);
    figures.recordText = slot.sizeText;
    figures.recordedSeconds = slot.elapsedSeconds;
    figures.recordedBytes = slot.fileSize;
    figures.lengthCode = slot.lengthChoice;
    figures.recordMinutes = slot.lengthMinutes;
    figures.endTime = slot.taskEnd;
    figures.dvdRecording = m_bRecordToDisc != FALSE;
    figures.discClosing = m_bBurnFinalising != FALSE;
    figures.burnedBytes = m_nBurnedBytes;
    figures.discCapacity = m_nDiscCapacity;
    figures.burnStages = m_nBurnStageCount;
    figures.burnProgress = static_cast<int>(m_nBurnValue);
    figures.burnerDrive = m_strBurnerName;
    figures.discVolume = m_setupFiles.discVolume;
    figures.dvdFormatSetting = static_cast<int>(m_setupFiles.recordFormat);
    return figures;
}

int64_t CMainFrame::ReadDvdBurnedBytes() {
    m_nBurnedBytes = m_pDeviceManager ? m_pDeviceManager->GetDvdBurnedBytes() : 0;
    return m_nBurnedBytes;
}

// Missing: the disc's capacity comes with the burner; it stays as it was.
void CMainFrame::ReadDvdDiscCapacity() {}

void CMainFrame::ResetDvdBurnedBytes() {
    m_nBurnedBytes = 0;
    m_nBurnValue = 0;
}

void CMainFrame::ClearDvdRecording() { m_bRecordToDisc = FALSE; }

void CMainFrame::FinishDiscClosing() {
    m_nBurnStage = -1;
    m_nBurnStageCount = 0;
    m_nBurnValue = 0;
    m_bBurnFinalising = FALSE;
}

// ---------------------------------------------------------------- record list

void CMainFrame::OnCmdRecordList() {
    if (IsZoomed())
        KillTimer(kTimerFullScreenHide);
    else
        ::ShowCursor(TRUE);
    CPropertySheet sheet(GetPartAfterNewline(LoadLangText(ID_CMD_RECORD_LIST)), this);
    // Missing: the schedule page (CPageRecordSchedule) and the recording
    // setup page (CPageRecordingSetup) come with the settings pages; the
    // sheet holds the record list page alone.
    CRecordFileListDlg recordFiles;
    const CString title = LangText("Dialog18");
    // The page structure holds only a pointer to the title, so the CString must stay in scope
    // until DoModal returns. Without PSP_USETITLE the title would be ignored.
    recordFiles.m_psp.dwFlags |= PSP_USETITLE;
    recordFiles.m_psp.pszTitle = title;
    sheet.AddPage(&recordFiles);
    if (m_bRecordListOnFiles)
        sheet.SetActivePage(&recordFiles);
    m_pRecordListSheet = &sheet;
    SetActiveWindow();
    sheet.DoModal();
    m_pRecordListSheet = nullptr;
}

void CMainFrame::OnCmdRecordListRemoveCtr() {
    // The flag holds only while the modal sheet runs, so the next ordinary opening of the list
    // does not select this page by itself.
    m_bRecordListOnFiles = TRUE;
    OnCmdRecordList();
    m_bRecordListOnFiles = FALSE;
}

void CMainFrame::SetPlayListMode(BOOL on) {
    // The list mode itself begins when WM_APP_PLAY_FILE_LIST arrives.
    if (!on)
        m_playList = PlayListSteps{};
}

// Goes by the graph mode of each device and not by the active window, so a file playing in another
// window is found too.
BOOL CMainFrame::IsPlayingFile() {
    if (!m_pDeviceManager)
        return FALSE;
    for (int device = 0; device < m_pDeviceManager->GetDeviceCount(); ++device) {
        const int mode = m_pDeviceManager->GetGraphMode(device);
        if (mode == kGraphModeFile || mode == kGraphModeFileTrick)
            return TRUE;
    }
    return FALSE;
}

CString CMainFrame::GetSkinPicturePath() const {
    // With appPath "C:\App" and skin "Blue" this gives "C:\App\Skins\Blue\Main.bmp"; the
    // separators are added here, so appPath is expected without a closing backslash.
    return m_settings.appPath + "\\Skins\\" + m_settings.skin + "\\Main.bmp";
}

RecordLengthState CMainFrame::GetRecordLengthState(int device) {
    const DeviceSlotState& slot = m_SlotState[SlotOf(device)];
    RecordLengthState state;
    state.recSetTime = static_cast<int>(m_settings.recSetTime);
    state.recSetLen = static_cast<int>(m_settings.recSetLen);
    state.recordMinutes = m_nRecordLength;
    state.stopPlaybackWhenDone = m_bStopPlaybackWhenDone;
    state.recordingCancelled = m_bRecordCancelled;
    state.deviceRecordMinutes = slot.lengthMinutes;
    state.deviceLengthCode = slot.lengthChoice;
    return state;
}

// Writes back the fields that GetRecordLengthState hands out, so a caller should read the state,
// change it and store it whole. Among them is m_nRecordLength, which OnCmdRecord tests after its
// dialog.
void CMainFrame::SetRecordLengthState(int device, const RecordLengthState& state) {
    DeviceSlotState& slot = m_SlotState[SlotOf(device)];
    m_settings.recSetTime = static_cast<DWORD>(state.recSetTime);
    m_settings.recSetLen = static_cast<DWORD>(state.recSetLen);
    m_nRecordLength = state.recordMinutes;
    m_nRecordLengthChoice = state.recSetTime;
    m_bStopPlaybackWhenDone = state.stopPlaybackWhenDone;
    m_bRecordCancelled = state.recordingCancelled;
    slot.lengthMinutes = state.deviceRecordMinutes;
    slot.lengthChoice = state.deviceLengthCode;
}

int CMainFrame::SlotOf(int device) const {
    // With window 2 active, both -1 and kSlotCount give 2. The result is used as an array index
    // without a further test, so m_nActiveWindow must itself be a valid slot.
    return device >= 0 && device < kSlotCount ? device : m_nActiveWindow;
}

// ---------------------------------------------------------------- start

BOOL CMainFrame::BeginRecord() {
    m_bRecordConfirmed = FALSE;
    if (m_pOpenPopup != nullptr && m_pOpenPopup->GetSafeHwnd() != nullptr)
        m_pOpenPopup->SendMessage(WM_SYSCOMMAND, SC_CLOSE, 0);
    if (!m_pDeviceManager)
        return FALSE;
    if (m_CurrentProgram.sourceType == kSourceAnalogInput && m_pDeviceManager->GetActivityFlags() > 0)
        return FALSE;
    // Tested here as well as in OnCmdRecord, because OnBeginRecordRequest gets here without
    // passing through that command.
    if (m_settings.recordToHd == 0 && m_setupFiles.recordToDvdBurn == 0)
        return FALSE;
    // The figures are cleared before the start, so the status dialog does not open with the size
    // and time of the slot's previous recording.
    DeviceSlotState& slot = m_SlotState[m_nActiveWindow];
    slot.fileSize = 0;
    slot.elapsedSeconds = 0;
    slot.lengthMinutes = m_nRecordLength;
    slot.lengthChoice = m_nRecordLengthChoice;
    slot.scheduleEnd = m_tScheduleEnd;
    m_tRecordStart = Now();
    // Missing: recording to a disc comes with the burner; without one a disc
    // recording falls back to the disk recording when that is chosen.
    if (m_settings.recordToHd == 1)
        StartRecord();
    if (m_pMainPanel != nullptr)
        m_pMainPanel->ShowTimeShiftTime(m_tRecordStart.GetHour(), m_tRecordStart.GetMinute(),
                                        m_tRecordStart.GetSecond());
    return GetPlayState(FALSE, kCurrentDevice) == kStateRecording;
}

BOOL CMainFrame::GetDiskSpace(const char* folder, uint64_t* totalBytes, uint64_t* freeBytes) {
    uint64_t total = 0;
    uint64_t free = 0;
    // The outputs are written only on success; after a failure the caller's values stay as they
    // were.
    if (!m_recordFiles->GetDiskSpace(folder, total, free))
        return FALSE;
    *totalBytes = total;
    *freeBytes = free;
    return TRUE;
}

void CMainFrame::StartRecord() {
    if (!m_pDeviceManager || GetPlayState(FALSE, kCurrentDevice) != kStateLive) {
        SendMessage(WM_APP_LAYOUT_WINDOWS, 0, 0);
        return;
    }
    DeviceSlotState& slot = m_SlotState[m_nActiveWindow];
    slot.partFiles.clear();
    const CString folder = GetRecordFolder();
    if (!FolderExists(folder) && !CreateFolderPath(folder)) {
        SetPlayState(kStateLive, FALSE, kCurrentDevice);
        AfxMessageBox(LangText("String21"));
        return;
    }
    uint64_t total = 0;
    uint64_t free = 0;
    // A disk whose space cannot be read does not prevent the recording; only a free space that was
    // read and found too low does.
    if (GetDiskSpace(folder, &total, &free)) {
        m_nFreeBytes = free;
        m_strFreeMegabytes = MegabytesText(free);
        if (IsRecordSpaceTooLow(free)) {
            SetPlayState(kStateLive, FALSE, kCurrentDevice);
            AfxMessageBox(LangText("String27"));
            return;
        }
    }
    slot.startTime = Now();
    CString path = RecordTempPath(folder, slot.startTime);
    // Another slot may have started in the same second.
    if (m_recordFiles->FileExists(path))
        path = RecordTempPath(folder, slot.startTime, m_nActiveWindow);
    // MonitorRecording measures the file through this path, so it is set before the start and
    // emptied again if the start fails.
    CopyText(slot.filePath, path);
    NotifyCommand(ID_CMD_RECORD);
    const char* nameCopy = m_CurrentProgram.service2.nameCopy;
    CopyText(slot.programName, nameCopy, strnlen(nameCopy, sizeof m_CurrentProgram.service2.nameCopy));

    int audioPid = m_CurrentProgram.service1.audioPids[0];
    // A scheduled audio PID replaces the channel's first one and is then cleared, so it serves a
    // single start. The slot keeps it for the parts that follow a split.
    if (m_nScheduleAudioPid > 0) {
        audioPid = m_nScheduleAudioPid;
        slot.audioPid = m_nScheduleAudioPid;
        m_nScheduleAudioPid = 0;
    }
    slot.taskEnd = m_tTaskEnd;
    if (!StartRecordBranch(kCurrentDevice, path, audioPid, m_CurrentProgram)) {
        // The device stays live and nothing watches a file that is not written.
        slot.filePath[0] = '\0';
        SetPlayState(kStateLive, FALSE, kCurrentDevice);
        SendMessage(WM_APP_LAYOUT_WINDOWS, 0, 0);
        return;
    }
    SetPlayState(kStateRecording, FALSE, kCurrentDevice);
    // One timer serves the devices together, since MonitorRecording walks through them on each
    // run. It is set only once the start has succeeded.
    SetTimer(kTimerRecordMonitor, kRecordMonitorMs, nullptr);
    SendMessage(WM_APP_LAYOUT_WINDOWS, 0, 0);
}

// Chooses one of three ways to start by the source type. An analog input that is already
// time-shifting skips the analog way and ends at the last one, like an ordinary source. The device
// manager is used without a test, so callers must have checked it.
BOOL CMainFrame::StartRecordBranch(int device, const CString& path, int audioPid, const ChannelRecord& program) {
    IFrameDeviceManager& devices = *m_pDeviceManager;
    if (program.sourceType == kSourceAnalogInput && !devices.IsAnalogTimeShifting(device)) {
        devices.SetAudioMixerIndex(MixerIndex(m_settings.avAudioInput), device);
        if (FAILED(devices.StartAnalogRecording(path, program, static_cast<int>(m_settings.analogRecordQuality),
                                                device)))
            return FALSE;
        PlaceVideoWindows(1);
        return TRUE;
    }
    if (program.sourceType == kSourceFm) {
        devices.SetAudioMixerIndex(MixerIndex(m_settings.fmAudioCardId), device);
        if (FAILED(devices.StartAnalogRecord(path, program)))
            return FALSE;
        if (devices.OpenMixer(m_hWnd, -1, -1, static_cast<int>(kVolumeControl),
                              static_cast<int>(m_settings.fmAudioCardId), kCurrentDevice)) {
            devices.MixerCommand(24, m_settings.fmAudioSelect, 0, kCurrentDevice);
            devices.MixerCommand(4, 1, static_cast<int>(m_settings.fmAudioSelect), kCurrentDevice);
        }
        return TRUE;
    }
    // This call reports success with 0, whereas the two analog starts above are judged as
    // HRESULTs.
    return devices.StartSourceRecording(path, program.service2.streamKind, audioPid, device) == 0;
}

// The program must have the source type the recording was started with, since that type alone
// selects the stop call. A null program is treated like an ordinary source.
void CMainFrame::StopRecordBranch(int device, const ChannelRecord* program) {
    IFrameDeviceManager& devices = *m_pDeviceManager;
    if (program != nullptr && program->sourceType == kSourceAnalogInput) {
        devices.StopAnalogRecording(device);
        PlaceVideoWindows(1);
    } else if (program != nullptr && program->sourceType == kSourceFm) {
        devices.StopAnalogRecord(*program);
    } else {
        devices.StopSourceRecording(device);
    }
}

// ---------------------------------------------------------------- monitor

void CMainFrame::MonitorRecording() {
    if (!m_pDeviceManager)
        return;
    IFrameDeviceManager& devices = *m_pDeviceManager;
    const int count = std::min(devices.GetDeviceCount(), kSlotCount);
    for (int device = 0; device < count; ++device) {
        const int state = GetPlayState(FALSE, device);
        if (state != kStateRecording && !IsTimeShiftState(state))
            continue;
        DeviceSlotState& slot = m_SlotState[device];
        // Reset first, so that a file that cannot be measured counts as empty and an old size
        // cannot trigger another split. The text is replaced only after a successful reading.
        slot.fileSize = 0;
        uint64_t size = 0;
        if (slot.filePath[0] != '\0' && m_recordFiles->GetFileSize(slot.filePath, size)) {
            slot.fileSize = size;
            CopyText(slot.sizeText, MegabytesText(size));
        }
        const CString folder = GetRecordFolder();
        // The limit depends on the file system, which is looked up by drive root: for "D:\Rec" the
        // first three characters are "D:\".
        if (ShouldSplitRecording(slot.fileSize, m_recordFiles->GetFileSystemName(folder.Left(3)))) {
            // Time shift is not split. Emptying the path ends the measuring, so later passes see a
            // size of 0 and go on to the free space check.
            if (state != kStateRecording) {
                slot.filePath[0] = '\0';
                continue;
            }
            const ChannelRecord* playing = devices.GetPlayingChannel(device);
            const ChannelRecord& program = playing != nullptr ? *playing : m_CurrentProgram;
            StopRecordBranch(device, &program);
            // The order matters: the old part is closed, its name is saved before filePath is
            // overwritten, and the device gets 100 ms to settle before the next part starts under
            // a new name.
            slot.partFiles.push_back(slot.filePath);
            Settle(kSplitSettleMs);
            if (!FolderExists(folder))
                CreateFolderPath(folder);
            CString path = RecordTempPath(folder, Now());
            if (m_recordFiles->FileExists(path))
                path = RecordTempPath(folder, Now(), device);
            CopyText(slot.filePath, path);
            const int audioPid = slot.audioPid > 0 ? slot.audioPid : program.service1.audioPids[0];
            if (!StartRecordBranch(device, path, audioPid, program))
                slot.filePath[0] = '\0';
        }
        uint64_t total = 0;
        uint64_t free = 0;
        if (!GetDiskSpace(folder, &total, &free))
            continue;
        m_nFreeBytes = free;
        m_strFreeMegabytes = MegabytesText(free);
        if (!IsRecordSpaceTooLow(free))
            continue;
        if (state == kStateRecording) {
            // The state is set back to live before the message box opens. The box is modal but
            // still lets timer messages through, so a further monitor pass may run meanwhile; it
            // must find the device live and skip it, or it would stop the recording and show the
            // message again.
            StopRecord(device);
            SetPlayState(kStateLive, FALSE, device);
            AfxMessageBox(LangText("String28"));
        } else {
            NotifyCommand(ID_CMD_PLAY);
            devices.TimeShiftControl(2, device);
            ReleaseAvAudioLine(device);
            if (m_pMainPanel != nullptr && device == m_nActiveWindow)
                ResetPanelPlaybackTime();
            SetPlayState(kStateLive, FALSE, device);
            if (slot.progressTimer != 0) {
                KillTimer(slot.progressTimer);
                slot.progressTimer = 0;
            }
            m_bDisplayRefresh = TRUE;
            AfxMessageBox(LangText("String29"));
        }
    }
    // The timer ends once the lookups for recording and both time shift states return 0. While one
    // of them is still active the monitor keeps running, even if the other devices have finished.
    if (devices.FindDeviceByState(kStateRecording) == 0 && devices.FindDeviceByState(kStateTimeShift) == 0 &&
        devices.FindDeviceByState(kStateTimeShiftPlay) == 0)
        KillTimer(kTimerRecordMonitor);
}
