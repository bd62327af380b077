// The frame's window timers: every row in its order, then the per-slot
// progress of time shift and file playback.
#include "app/MainFrame.h"

#include <algorithm>
#include <cstring>

#include "app/HibernateDlg.h"
#include "app/LanguageFormat.h"
#include "app/StartupDialogs.h"
#include "app/ViewerApp.h"
#include "device/ChannelList.h"
#include "skin/windows/FavoriteListWnd.h"
#include "lumarq/WindowMessages.h"

namespace {

// OnTimer offers a tick to each row in turn; most rows are one-shot and kill their timer before
// acting, since an action may open a modal window or arm timers itself. The one-second row drives
// the clockwork: aspects, panel, playback seconds, then due recordings and their ends. Channel
// requests prepared elsewhere in m_RequestedProgram and m_PendingProgram become a StartPlay call
// here. Per-slot data in m_SlotState connects the parts: StartDueTask writes the end times,
// StopScheduledEnds clears them, and AdvanceSlotProgress keeps the slider.
constexpr int kStateTimeShift = 6;        // paused
constexpr int kStateTimeShiftPlay = 7;
constexpr int kStateFastForward = 8;
constexpr int kStateFastBackward = 9;
constexpr int kStateFileFastForward = 10;
constexpr int kStateFileFastBackward = 11;
constexpr int kStateBusy15 = 15;
constexpr int kSourceAnalogInput = 4;
constexpr int kSourceFmRecord = 10;
constexpr int kTimeShiftLive = 2;
constexpr int kTimeShiftResume = 6;
constexpr UINT kOsdClearMs = 3000;
constexpr int kFmScanTicks = 6;
constexpr DWORD kAnalogSettleMs = 1500;
// A task starting this soon keeps the PC awake after a scheduled recording.
constexpr int kHibernateLeadSeconds = 300;
constexpr LONGLONG kMegabyte = 1024 * 1024;
constexpr LONGLONG kBurnReserveMegabytes = 500;

// The program's own English of a language text used as a format.
const char* BuiltInFormat(const char* key) {
    // The key must match exactly. An unknown key gives an empty text rather than null, so the
    // caller can pass the result straight on.
    for (std::size_t i = 0; i < kLanguageFormatKeyCount; ++i) {
        if (std::strcmp(kLanguageFormatKeys[i].key, key) == 0)
            return kLanguageFormatKeys[i].builtIn;
    }
    return "";
}

bool IsOneOf(int value, std::initializer_list<int> set) {
    return std::find(set.begin(), set.end(), value) != set.end();
}

}  // namespace

// Schedule and capture code take the time from here, so whatever clock the frame holds governs
// them all.
CTime CMainFrame::Now() const { return CTime(m_clock->Now()); }

// Until this has run there is no schedule check, and FindDueRecordTask reports nothing due. A
// second call replaces the check with one that begins at the present moment.
void CMainFrame::StartScheduleCheck() { m_scheduleCheck.emplace(Now()); }

void CMainFrame::OnTimer(UINT_PTR id) {
    // Zero in the field means not armed. KillTimer does not remove a tick already in the queue,
    // and comparing with the cleared field makes such a late tick harmless here.
    if (id == m_nChannelEntryTimer && id != 0) {
        KillTimer(kTimerChannelEntry);
        m_nChannelEntryTimer = 0;
        m_bChannelEntryTimedOut = TRUE;
    }
    if (id == kTimerCreated)
        KillTimer(kTimerCreated);
    if (id == kTimerPlayReady) {
        KillTimer(kTimerPlayReady);
        m_bPlayReady = TRUE;
    }
    if (id == kTimerStartGuard) {
        KillTimer(kTimerStartGuard);
        m_bStartGuard = TRUE;
    }
    if (id == kTimerSingleAfterClose)
        OnSingleAfterCloseTick();
    if (id == kTimerPlaceWindows) {
        KillTimer(kTimerPlaceWindows);
        PlaceVideoWindows(1);
    }
    if (id == kTimerOsdWarning) {
        KillTimer(kTimerOsdWarning);
        m_bOsdMessageTimed = TRUE;
        // A warning has two stages: this tick marks the message as timed and starts the three
        // seconds after which the next row drops the mark.
        SetTimer(kTimerOsdClear, kOsdClearMs);
    }
    if (id == kTimerOsdClear) {
        KillTimer(kTimerOsdClear);
        m_bOsdMessageTimed = FALSE;
    }
    if (id == m_nCardRetryTimer && id != 0) {
        // This timer repeats: each tick tries to create the device manager again, until the user
        // gives up or it succeeds. Success also closes the dialog about the unsupported card if it
        // is open.
        if (m_bUserGaveUp) {
            KillTimer(kTimerCardRetry);
            m_nCardRetryTimer = 0;
        } else if (CreateDeviceManager()) {
            KillTimer(kTimerCardRetry);
            m_nCardRetryTimer = 0;
            m_bDeviceFound = TRUE;
            if (m_pUnsupportedCardDlg != nullptr && m_pUnsupportedCardDlg->GetSafeHwnd() != nullptr)
                m_pUnsupportedCardDlg->SendMessage(WM_SYSCOMMAND, SC_CLOSE, 0);
        }
    }
    if (id == kTimerMoveMotor) {
        // One drive per arming: a dish that needs longer is driven again by
        // the next move, not by a timer that never stops.
        KillTimer(kTimerMoveMotor);
        if (m_pDeviceManager)
            m_pDeviceManager->MotorGotoPosition(m_nMotorTargetPosition, -1);
    }
    // The count rises only on this timer's own ticks, and the sixth one stops the timer and runs
    // the scan. Resetting the count lets the next arming wait the full six again.
    if (id == kTimerFmScan && ++m_nFmScanTicks >= kFmScanTicks) {
        KillTimer(kTimerFmScan);
        m_nFmScanTicks = 0;
        RunPendingFmScan();
    }
    if (id == kTimerFileStartGuard) {
        KillTimer(kTimerFileStartGuard);
        m_bFileStartGuard = FALSE;
    }
    if (id == kTimerAutoTimeShiftStart || id == kTimerAutoTimeShiftResume)
        RunAutoTimeShiftStep(id);
    if (id == kTimerPlayStart) {
        KillTimer(kTimerPlayStart);
        m_nPlayStartTimer = 0;
        StartPlay(&m_CurrentProgram);
    }
    if (id == m_nProgramNameTimer && id != 0) {
        KillTimer(kTimerProgramName);
        m_nProgramNameTimer = 0;
        ShowProgramInfo();
    }
    if (id == kTimerChannelStart) {
        // Read before StartPlay, which may change the state: the mark is for a channel chosen
        // while another was already live.
        if (GetPlayState(FALSE, m_nActiveWindow) == kStateLive)
            m_bChannelChosen = TRUE;
        KillTimer(kTimerChannelStart);
        StartPlay(&m_RequestedProgram);
    }
    if (id == kTimerNumericCommit)
        OnNumericCommit();
    if (id == m_nHyperLinkTimer && id != 0)
        m_bHyperLinkBusy = FALSE;
    if (id == kTimerRecordLimits)
        CheckRecordLimits();
    if (id == kTimerFullScreenHide)
        OnFullScreenHideTick();
    if (id == kTimerGuideRefresh)
        KillTimer(kTimerGuideRefresh);
    if (id == kTimerInfoText) {
        KillTimer(kTimerInfoText);
        if (IsOneOf(GetPlayState(FALSE, -1), {kStateLive, kStateRecording, kStateTimeShift, kStateTimeShiftPlay}))
            BuildInfoText();
    }
    // Expiry clears the typed number but not m_bRecordPending or the commit timer. A program
    // already found is therefore still played when the commit delay is longer than the entry time.
    if (id == kTimerDigitEntry) {
        KillTimer(kTimerDigitEntry);
        m_entry = {};
        m_bEntryCommit = FALSE;
        m_bEntryBusy = FALSE;
        // During file playback the panel is left alone instead of getting the channel number and
        // name.
        if (GetPlayState(FALSE, -1) != kStateFilePlay)
            ShowCurrentChannelOnPanel();
    }
    if (id == kTimerRecordMonitor) {
        // The recording monitor runs instead of the rest of the table.
        MonitorRecording();
    } else {
        if (id == kTimerSecond)
            OnSecondTick();
        if (id == kTimerMultiCapture)
            OnMultiCaptureTick();
        if (id == kTimerBurnMonitor)
            OnBurnMonitorTick();
    }
    // Runs for every tick, the recording monitor's included, because the progress timers are known
    // only by the ids stored in the slots.
    AdvanceSlotProgress(id);
    Default();
}

// ----------------------------------------------------------------------------
// Numeric channel entry commit.

void CMainFrame::OnNumericCommit() {
    // Stopped first because the message box below runs its own message loop, which would otherwise
    // deliver this timer again and ask twice.
    KillTimer(kTimerNumericCommit);
    if (m_bEntryCommit) {
        KillTimer(kTimerDigitEntry);
        m_entry = {};
        m_bEntryCommit = FALSE;
        // The number typed had no program: wipe the display and leave the current channel playing.
        if (!m_bRecordPending) {
            ShowOsdText(" ", 0);
            m_bEntryBusy = FALSE;
            return;
        }
        if (m_pFavoriteWnd != nullptr && m_pFavoriteWnd->m_hWnd != nullptr)
            m_pFavoriteWnd->SelectChannel(static_cast<int>(m_CurrentProgram.channelNumber));
        m_bEntryBusy = FALSE;
    }
    // Also reached when the entry has already expired. With a commit delay of 8 seconds, the entry
    // timer clears m_entry at 5, and the record found earlier is still played at 8.
    if (!m_bRecordPending)
        return;
    const int state = GetPlayState(FALSE, -1);
    // Changing channel would end time shift, so the user is asked first; any answer but Yes keeps
    // the playback.
    if (state == kStateTimeShift || state == kStateTimeShiftPlay) {
        if (MessageBox(LangText("String70"), nullptr, MB_YESNO | MB_ICONQUESTION) != IDYES)
            return;
        if (m_pDeviceManager)
            m_pDeviceManager->TimeShiftControl(kTimeShiftLive, -1);
        SetPlayState(kStateLive, FALSE, -1);
        // If the state has not moved, time shift is still in force and the new program is not
        // started.
        if (GetPlayState(FALSE, -1) == state)
            return;
    }
    if (GetPlayState(FALSE, m_nActiveWindow) == kStateLive)
        m_bChannelChosen = TRUE;
    StartPlay(&m_PendingProgram);
    m_entry = {};
    m_bEntryCommit = FALSE;
    m_bRecordPending = FALSE;
}

// ----------------------------------------------------------------------------
// The one-second tick.

void CMainFrame::OnSecondTick() {
    // Zero means no grace period. A count set to 1 goes 2, 3, 4, and the fourth tick would make it
    // 5, which ends it.
    if (m_nStartGraceCount > 0 && ++m_nStartGraceCount > 4)
        m_nStartGraceCount = 0;
    // Taken and cleared before the update, so a refresh requested during the update is kept for
    // the next tick.
    const BOOL forced = m_bDisplayRefresh;
    m_bDisplayRefresh = FALSE;
    UpdateVideoAspects(forced);
    RefreshPanel();
    WatchTeletextViewer();
    if (GetPlayState(FALSE, -1) != kStateStopped) {
        // Found by its exact title. SendMessage waits until that window has handled the close, so
        // the tick is held up for as long as that takes.
        if (HWND tool = ::FindWindowA(nullptr, "Brimtool"))
            ::SendMessageA(tool, WM_SYSCOMMAND, SC_CLOSE, 0);
    }
    if (m_pDeviceManager) {
        const int fileDevice = m_pDeviceManager->GetFilePlayDevice();
        // Relies on the one-second period: one tick is one second of file playback.
        if (fileDevice >= 0 && fileDevice < kSlotCount && GetPlayState(FALSE, fileDevice) == kStateFilePlay)
            ++m_SlotState[fileDevice].playSeconds;
    }
    // One reading serves both calls, so starts and ends in this tick are judged against the same
    // moment.
    const CTime now = Now();
    CheckSchedule(now);
    StopScheduledEnds(now);
}

void CMainFrame::UpdateVideoAspects(BOOL forced) {
    if (!m_pDeviceManager)
        return;
    const int last = std::min(m_pDeviceManager->GetDeviceCount(), kSlotCount);
    for (int device = 0; device <= last; ++device) {
        const int mode = m_pDeviceManager->GetGraphMode(device);
        if (mode != 1 && mode != 3) {
            // A slot without a suitable graph forgets its shape, so the next picture counts as a
            // first one.
            m_nRememberedAspect[device] = 0;
            continue;
        }
        const int code = GetSourceAspect(device);
        const int remembered = m_nRememberedAspect[device];
        m_nRememberedAspect[device] = code;
        // The first code seen is just stored. After that a change is applied, as is an unchanged
        // code when a refresh is forced: stored 2 and read 3 acts, while 2 and 2 acts only if
        // forced.
        if (remembered == 0 || (remembered == code && !forced))
            continue;
        // Only the active window takes the new shape directly; for another slot the whole window
        // layout is redone.
        if (device == m_nActiveWindow)
            ApplySourceAspect(code);
        else
            PlaceVideoWindows(1);
    }
}

void CMainFrame::WatchTeletextViewer() {
    const bool open = ::FindWindowA(nullptr, "Teletext Viewer") != nullptr;
    if (open) {
        m_bTeletextViewerOpen = TRUE;
        return;
    }
    // The flag remembers that the viewer was open, so the work below follows its closing and is
    // not repeated every second.
    if (!m_bTeletextViewerOpen || !m_pDeviceManager)
        return;
    const int mode = m_pDeviceManager->GetGraphMode(m_nTeletextDevice);
    // In other graph modes the flag stays up, and the next tick tries again.
    if (mode == 1 || mode == 2) {
        m_bTeletextViewerOpen = FALSE;
        m_pDeviceManager->SetSourceDataFolder("", m_nTeletextDevice);
    }
}

// ----------------------------------------------------------------------------
// The schedule.

CRecordTask* CMainFrame::FindDueRecordTask(CTime now) {
    if (!m_scheduleCheck)
        return nullptr;
    const ScheduleCheck::Result result = m_scheduleCheck->Check(m_RecordTaskList, now);
    // A popup can be closed even when no task is due yet. SendMessage returns after the popup has
    // handled the close, so it is dealt with before the caller starts a recording.
    if (result.closePopup && m_pOpenPopup != nullptr && m_pOpenPopup->GetSafeHwnd() != nullptr)
        m_pOpenPopup->SendMessage(WM_SYSCOMMAND, SC_CLOSE, 0);
    return result.due;
}

void CMainFrame::CheckSchedule(CTime now) {
    if (CRecordTask* task = FindDueRecordTask(now))
        StartDueTask(task, now);
}

void CMainFrame::StartDueTask(CRecordTask* task, CTime now) {
    if (IsScanBusy() || !m_pDeviceManager || !m_pChannelListStore)
        return;
    if (m_pDeviceManager->FindDeviceByState(kStateScanning) != 0)
        return;
    m_nScheduleAudioPid = task->Apid();

    CString name = task->ChannelName();
    char nameBuffer[256] = {};
    // At most 255 characters are copied into a zeroed buffer, so a longer name is cut and still
    // ends in a terminator.
    std::strncpy(nameBuffer, name, sizeof(nameBuffer) - 1);
    // The store searches the list it was last given, so the head has to be set before FindChannel.
    m_pChannelListStore->SetHead(m_pFavoriteList);
    ChannelRecord* record =
        m_pChannelListStore->FindChannel(nameBuffer, task->Frequency(), task->SymbolRate(), task->Polarization());
    // Tried only if the favourites had no match. Analog channels are compared by name alone,
    // ignoring case, and the first match is used.
    for (ChannelRecord* analog = m_pAnalogList; record == nullptr && analog != nullptr; analog = analog->next) {
        if (_stricmp(analog->service1.programName, name) == 0)
            record = analog;
    }
    if (record == nullptr) {
        const CString format = LangText("String201");
        CString text;
        // The language text is used as a printf format, so the built-in English goes along as the
        // fallback for one that does not suit the argument.
        text.Format(FormatOrBuiltIn(format, BuiltInFormat("String201")), static_cast<const char*>(name));
        MessageBox(text);
        return;
    }
    m_pScheduledProgram = record;
    const int device = m_pDeviceManager->FindDeviceForSource(static_cast<int>(record->tunerInput),
                                                             static_cast<int>(record->deviceSlot),
                                                             static_cast<int>(record->sourceType));
    if (device < 0 || device >= kSlotCount)
        return;
    const int state = GetPlayState(FALSE, device);
    // A device that is recording, in time shift or winding keeps its work, and the task is not
    // started on it.
    if (IsOneOf(state, {kStateRecording, kStateTimeShift, kStateTimeShiftPlay, kStateFastForward,
                        kStateFastBackward, kStateBusy15}))
        return;

    // Length and end are stored before either way of starting, so they are in place when recording
    // begins.
    m_nRecordLength = ScheduledRecordMinutes(*task);
    m_nRecordLengthChoice = 10;
    m_tTaskEnd = task->GetEndTime();
    if (state == kStateLive) {
        OnSwitchVideoWindow(device, 0);
        // Two cases need no retuning: the same program on a source type below 4, or a channel
        // TunedAlike accepts. Recording then begins without interrupting the picture; otherwise
        // playback stops and the task's channel is started afresh.
        if ((IsSameProgram(record, &m_CurrentProgram) && record->sourceType < kSourceAnalogInput) ||
            TunedAlike(*record, m_CurrentProgram)) {
            const ChannelRecord current = m_CurrentProgram;
            // BeginRecord takes no channel argument, so the task's record stands in as the current
            // program for that call and the watched one is put back straight after.
            m_CurrentProgram = *record;
            BeginRecord();
            m_CurrentProgram = current;
        } else {
            StopPlay();
            StartScheduledChannel(record);
        }
    } else {
        if (state != kStateStopped)
            StopPlay();
        StartScheduledChannel(record);
    }
    m_tScheduleEnd = ScheduledEndTime(*task, now);
    // StopScheduledEnds reads this slot value to find the end. Without it the recording would
    // count as unscheduled and not be stopped by the clock.
    m_SlotState[device].scheduleEnd = m_tScheduleEnd;
    m_SlotState[device].taskEnd = m_tTaskEnd;
}

void CMainFrame::StartScheduledChannel(ChannelRecord* record) {
    // Must come before StartPlay, so that a scheduled start does not wait for someone to type the
    // password.
    m_bAskParentalPassword = FALSE;
    StartPlay(record);
    if (record->sourceType == kSourceAnalogInput) {
        // An analog input shows its picture only after a moment.
        ::Sleep(kAnalogSettleMs);
        OnSwitchVideoWindow(m_nActiveWindow, 0);
        BeginRecord();
        return;
    }
    StartWorker(RecordStartThread);
}

void CMainFrame::StopScheduledEnds(CTime now) {
    if (!m_pDeviceManager)
        return;
    const int count = std::min(m_pDeviceManager->GetDeviceCount(), kSlotCount);
    for (int device = 0; device < count; ++device) {
        if (GetPlayState(FALSE, device) != kStateRecording)
            continue;
        DeviceSlotState& slot = m_SlotState[device];
        // Counts seconds for manual recordings too, and is correct only while this runs once a
        // second.
        ++slot.elapsedSeconds;
        // A zero time marks a recording without a scheduled end. An end equal to now has been
        // reached: one set for 20:00:00 stops in the 20:00:00 tick.
        if (slot.scheduleEnd.GetTime() == 0 || slot.scheduleEnd > now)
            continue;
        SetPlayState(kStateLive, FALSE, device);
        const ChannelRecord* channel = m_pDeviceManager->GetPlayingChannel(device);
        // Each kind of source has its own stop call. A missing channel takes the last branch along
        // with the digital sources.
        if (channel != nullptr && channel->sourceType == kSourceAnalogInput) {
            m_pDeviceManager->StopAnalogRecording(device);
            PlaceVideoWindows(1);
        } else if (channel != nullptr && channel->sourceType == kSourceFmRecord) {
            m_pDeviceManager->StopAnalogRecord(*channel);
            PlaceVideoWindows(1);
        } else {
            m_pDeviceManager->StopSourceRecording(device);
        }
        // Cleared so that a later recording on this slot does not inherit an end already past and
        // stop at once.
        slot.scheduleEnd = CTime();
        StopRecord(device);
        if (!g_bCommandLineW)
            continue;
        // StopPlay works on the active window, so a recording in another slot has to be ended by
        // device number.
        if (device == m_nActiveWindow)
            StopPlay();
        else
            StopDevicePlay(device);
        // The countdown is not shown if another task starts within 300 seconds. It is modal, so
        // the remaining devices wait until it closes.
        if (m_bFlag13A0 && m_settings.autoClose == 0 &&
            !TaskStartsWithin(m_RecordTaskList, now, kHibernateLeadSeconds)) {
            CHibernateDlg countdown(this);
            countdown.DoModal();
        }
    }
}

// ----------------------------------------------------------------------------
// Multi-capture, full-screen hide and the burn monitor.

void CMainFrame::OnMultiCaptureTick() {
    const bool playing = IsOneOf(GetPlayState(FALSE, -1), {1, 3, 4, 5, 6, 7}) &&
                         !IsOneOf(GetGraphMode(FALSE, -1), {2, 4, 6});
    // Called even when nothing can be captured: the series is told about both conditions and
    // decides itself whether to capture, wait or finish.
    const MultiCaptureSeries::Step step =
        m_multiCapture.Tick(m_settings.enableMultiCapture != 0, playing, Now());
    if (step.kind == MultiCaptureSeries::Step::kCapture) {
        // The flag and the name are set before the snapshot is requested, since the call itself
        // carries no name.
        m_bCaptureDone = FALSE;
        m_strCaptureName = step.name;
        CaptureSnapshot(1);
    } else if (step.kind == MultiCaptureSeries::Step::kFinish) {
        KillTimer(kTimerMultiCapture);
        m_bCaptureDone = TRUE;
    }
}

void CMainFrame::OnFullScreenHideTick() {
    POINT cursor{};
    ::GetCursorPos(&cursor);
    HWND under = ::WindowFromPoint(cursor);
    // The pointer must be over this frame or a window it owns, and the frame must be active.
    // Otherwise the timer keeps running and the next tick checks again.
    if (under == nullptr || ::GetAncestor(under, GA_ROOTOWNER) != GetSafeHwnd() ||
        ::GetActiveWindow() != GetSafeHwnd())
        return;
    m_settings.showPanelFullScreen = 0;
    // ShowCursor changes a counter, and the pointer vanishes only below zero. From 1 the calls
    // return 0 and then -1, which ends the loop.
    while (::ShowCursor(FALSE) > -1) {
    }
    KillTimer(kTimerFullScreenHide);
}

void CMainFrame::OnBurnMonitorTick() {
    if (!m_pDeviceManager)
        return;
    const LONGLONG burned = m_pDeviceManager->GetDvdBurnedBytes() / kMegabyte;
    // Both sides are whole megabytes. For a capacity of 4500 the limit is 4000, so burning stops
    // at 4001 and the reserve stays free for finishing the disc.
    if (burned > m_nDiscCapacity / kMegabyte - kBurnReserveMegabytes) {
        // Stopped before StopPlay, so a further tick cannot stop playback a second time.
        KillTimer(kTimerBurnMonitor);
        m_bRecordConfirmed = TRUE;
        StopPlay();
    }
}

// ----------------------------------------------------------------------------
// Per-slot progress of time shift and file playback.

void CMainFrame::AdvanceSlotProgress(UINT_PTR id) {
    if (!m_pDeviceManager || id == 0)
        return;
    // The loop includes last, hence the bound of kSlotCount - 1 to stay inside m_SlotState.
    const int last = std::min(m_pDeviceManager->GetDeviceCount(), kSlotCount - 1);
    for (int device = 0; device <= last; ++device) {
        DeviceSlotState& slot = m_SlotState[device];
        if (slot.progressTimer != id)
            continue;
        const int state = GetPlayState(FALSE, device);
        if (state == kStateFilePlay) {
            // In file playback the slider simply counts ticks; position and length are not asked
            // for.
            ++slot.sliderPos;
            continue;
        }
        if (!IsOneOf(state, {kStateTimeShift, kStateTimeShiftPlay, kStateFastForward, kStateFastBackward}))
            continue;
        LONGLONG position = 0;
        LONGLONG length = 0;
        m_pDeviceManager->GetPlayPosition(&position, device);
        m_pDeviceManager->GetPlayLength(&length, device);
        const bool fast = state == kStateFastForward || state == kStateFastBackward;
        // While winding in a buffer not yet full, the slider spans just the filled part. Position
        // 30 of 60 gives 50 normally, but 30 * 40 / 60 = 20 when bufferPercent is 40.
        const LONGLONG scale = fast && slot.bufferPercent < 100 ? slot.bufferPercent : 100;
        // A length of zero leaves the slider where it was and avoids dividing by zero; a negative
        // position counts as the start.
        if (length > 0)
            slot.sliderPos = static_cast<int32_t>(std::max<LONGLONG>(position, 0) * scale / length);
        if (state == kStateTimeShiftPlay && slot.bufferPercent < 100)
            ++slot.sliderPos;
        // The count goes on past 100, so the equality holds for one tick and the buffer limit is
        // set once, at the length reached then plus one megabyte.
        if (++slot.bufferPercent == 100) {
            const LONGLONG limit = length + kMegabyte;
            // The 64-bit size is passed in halves: 5001048576 becomes a low part of 706081280 and
            // a high part of 1.
            m_pDeviceManager->LimitTimeShiftBufferSize(static_cast<DWORD>(limit & 0xFFFFFFFF),
                                                       static_cast<LONG>(limit >> 32), device);
        }
        // Order matters: the slider is lowered only when the buffer is past full and playback is
        // paused. When it reaches zero, the paused point is at the start of the buffer and
        // playback resumes by itself.
        if (slot.bufferPercent > 100 && state == kStateTimeShift && --slot.sliderPos <= 0) {
            slot.sliderPos = 0;
            m_pDeviceManager->TimeShiftControl(kTimeShiftResume, device);
            RefreshPanel();
            PlaceVideoWindows(1);
            // Makes the next one-second tick apply the picture shape again even if its code is
            // unchanged.
            m_bDisplayRefresh = TRUE;
        }
    }
}

// ----------------------------------------------------------------------------
// Operations of later parts of the viewer.

int CMainFrame::GetSourceAspect(int) { return 0; }
void CMainFrame::RunPendingFmScan() {}
void CMainFrame::CaptureSnapshot(int) {}
