// The play thread of a channel: tunes the record, hands its PIDs to the
// source filter, renders and runs the playback graph and reports to the
// notify window. Stopping it cancels the attempt: every wait of the thread
// is a wait on the attempt's cancel event, and once cancelled the thread
// sends nothing more and leaves the graph alone.
#include <cstdio>

#include "device/DeviceGraph.h"
#include "framework/ForcedThreadEnd.h"
#include "lumarq/DriverRequest.h"
#include "lumarq/WindowMessages.h"

namespace {

// Plays a channel on a worker thread. StartPlay cancels an earlier attempt, copies the record into
// the graph and starts PlayThreadProc, whose RunPlayAttempt locks, sets the PIDs, renders,
// attaches the window and runs the graph. Graph and thread share one reference-counted
// PlayAttempt: its event cuts waits short, and its flag is tested after calls that the event
// cannot interrupt. StopPlayThread cancels the thread before it stops the graph, because both work
// on the same graph members.
void Trace(const char* text) { OutputDebugStringA(text); }

constexpr DWORD kAfterAnalogTeardownMs = 1000;
constexpr DWORD kRetuneWaitMs = 2000;
constexpr int kRetuneTries = 2;
constexpr DWORD kAttachRetryMs = 200;
constexpr int kSplitterStartValue = 1500;
constexpr LONG kVideoWindowStyle = 0x46000000;  // WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN
constexpr long kBackgroundPalette = 0x200020;
constexpr DWORD kOldRendererColourKey = 0x100010;

constexpr int kLockLocked = 1;
constexpr int kLockFailed = 2;

// Byte options (selector, value) and word options (selector, PID) of the
// driver's hardware PID filter.
void PutWordOption(BYTE (&data)[4], int selector, int pid) {
    // Both fields go out low byte first: selector 2 with PID 0x0123 becomes 02 00 23 01.
    data[0] = static_cast<BYTE>(selector);
    data[1] = static_cast<BYTE>(selector >> 8);
    data[2] = static_cast<BYTE>(pid);
    data[3] = static_cast<BYTE>(pid >> 8);
}

}  // namespace

std::atomic<int> CDeviceGraph::s_currentFrequency{0};

// What a play thread shares with its graph. The graph drops its reference
// when it stops the thread; the thread holds its own to the end.
struct CDeviceGraph::PlayAttempt {
    explicit PlayAttempt(CDeviceGraph* owner) : graph(owner) {}
    ~PlayAttempt() {
        if (cancelEvent)
            CloseHandle(cancelEvent);
    }
    CDeviceGraph* graph;
    // Manual reset: once set, the event stays set, so each later wait of the same attempt ends at
    // once too.
    HANDLE cancelEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    std::atomic<int> cancelled{0};
    // Set while the thread waits in SendMessage.
    std::atomic<int> sending{0};
};

DWORD WINAPI CDeviceGraph::PlayThreadProc(void* param) {
    // Takes over the heap copy made by StartPlay and frees it when the thread returns. The attempt
    // itself lives as long as either side still holds a reference.
    std::unique_ptr<std::shared_ptr<PlayAttempt>> held(static_cast<std::shared_ptr<PlayAttempt>*>(param));
    std::shared_ptr<PlayAttempt> attempt = *held;
    ComThreadInit com;
    com.Enter();
    attempt->graph->RunPlayAttempt(*attempt);
    return 0;
}

BOOL CDeviceGraph::HasPlayThread() const {
    // A zero timeout only asks: WAIT_TIMEOUT means that the thread has not ended yet.
    return m_playThread && WaitForSingleObject(m_playThread, 0) == WAIT_TIMEOUT;
}

int CDeviceGraph::StartPlay(ChannelRecord* record) {
    if (!record || !m_pSourceControl || !m_pVideoWindow || !m_pMediaControl || !m_pSourceStreamPin ||
        !m_pSourceToneBurst)
        return 0;
    // The earlier attempt is cancelled before m_channel is overwritten, because RunPlayAttempt
    // works on that member by reference.
    CancelPlayThread();
    ReapLeftPlayThreads(0);
    RenewDisconnectedVmr9();
    m_playSourceType = kPlaySourceDigital;
    m_channel = *record;
    // The copy has to stand alone: links into the caller's chain would tie the thread to records
    // it does not own.
    m_channel.part1Link = nullptr;
    m_channel.part2Link = nullptr;
    m_channel.next = nullptr;
    m_hasChannel = TRUE;

    auto attempt = std::make_shared<PlayAttempt>(this);
    if (!attempt->cancelEvent)
        return 0;
    // The thread deletes this copy. If CreateThread fails there is no thread to do so, hence the
    // delete below.
    auto* param = new std::shared_ptr<PlayAttempt>(attempt);
    // Set before the thread exists, since a quick thread could finish and clear the flag before
    // CreateThread returns.
    m_playThreadBusy = 1;
    m_playThread = CreateThread(nullptr, 0, &CDeviceGraph::PlayThreadProc, param, 0, nullptr);
    if (!m_playThread) {
        delete param;
        m_playThreadBusy = 0;
        return 0;
    }
    m_playAttempt = attempt;
    return 1;
}

bool CDeviceGraph::WaitUnlessCancelled(PlayAttempt& attempt, DWORD ms) {
    // True only after the full time without a cancel. The flag covers a cancel that arrives just
    // as the wait runs out.
    return WaitForSingleObject(attempt.cancelEvent, ms) == WAIT_TIMEOUT && !attempt.cancelled;
}

// Sends synchronously and tells whether the attempt may go on. The window's handler may itself
// cancel the attempt, so the flag is tested again once the message returns.
bool CDeviceGraph::SendFromPlayThread(PlayAttempt& attempt, UINT message, WPARAM wParam, LPARAM lParam) {
    if (attempt.cancelled)
        return false;
    attempt.sending = 1;
    SendMessageW(m_notifyWindow, message, wParam, lParam);
    attempt.sending = 0;
    return !attempt.cancelled;
}

void CDeviceGraph::PostFromPlayThread(PlayAttempt& attempt, UINT message, WPARAM wParam, LPARAM lParam) {
    if (!attempt.cancelled)
        PostMessageW(m_notifyWindow, message, wParam, lParam);
}

// The warning goes ahead of the completion message. Both are posted, so a failing thread can end
// without waiting for the window.
void CDeviceGraph::FailPlayAttempt(PlayAttempt& attempt) {
    PostFromPlayThread(attempt, WM_APP_PLAY_WARNING, m_slotIndex, 1);
    PostFromPlayThread(attempt, WM_PLAYCALL_COMPLETE, 0, m_slotIndex);
}

void CDeviceGraph::SendHardwarePidOptions(const ChannelRecord& record) {
    const BYTE byteOptions[][2] = {{0, 0}, {2, 0}, {1, 7}};
    for (const auto& option : byteOptions) {
        BYTE data[2] = {option[0], option[1]};
        SendByteOption(data, sizeof(data));
    }
    const int wordOptions[][2] = {{1, record.service2.pcrPid}, {2, record.service1.videoPid},
                                  {4, record.service1.audioPids[0]}};
    for (const auto& option : wordOptions) {
        BYTE data[4];
        PutWordOption(data, option[0], option[1]);
        SendWordOption(data, sizeof(data));
    }
}

// With a null retryWait, as PlayFile passes, the second positioning follows at once. The play
// thread passes its cancel event, so a cancel shortens the pause between the two tries.
void CDeviceGraph::AttachVideo(HANDLE retryWait) {
    if (m_pEvrRenderer) {
        AttachEvrVideo(m_videoWindow);
        return;
    }
    IVideoWindow* video = m_pVideoWindow.get();
    if (!video)
        return;
    video->put_BackgroundPalette(kBackgroundPalette);
    // The window stays hidden while owner, style and size change; the callers show it after Run.
    video->put_Visible(OAFALSE);
    video->put_Owner(reinterpret_cast<OAHWND>(m_videoWindow));
    video->put_WindowStyle(kVideoWindowStyle);
    video->put_MessageDrain(reinterpret_cast<OAHWND>(m_videoWindow));
    RECT client = {};
    GetClientRect(m_videoWindow, &client);
    if (FAILED(video->SetWindowPosition(0, 0, client.right, client.bottom))) {
        if (retryWait)
            WaitForSingleObject(retryWait, kAttachRetryMs);
        video->SetWindowPosition(0, 0, client.right, client.bottom);
    }
}

void CDeviceGraph::SetOutputSwitch(int on) {
    if (m_pSplitterPreview)
        m_pSplitterPreview->SetOutputSwitch(on);
}

void CDeviceGraph::ApplyDisplayOption() {
    MaskTopEdge(m_vbiMask);
    ApplyOverlayBlend();
}

// Exits after a cancel leave m_playThreadBusy alone: CancelPlayThread has cleared it, and a new
// attempt may have set it again since. The other exits clear it here.
void CDeviceGraph::RunPlayAttempt(PlayAttempt& attempt) {
    ChannelRecord& record = m_channel;
    const int slot = m_slotIndex;

    bool analogTornDown = false;
    if (m_pAnalogCaptureFilter) {
        DestroyAnalogGraph();
        analogTornDown = true;
        if (!WaitUnlessCancelled(attempt, kAfterAnalogTeardownMs))
            return;
    }
    StopSubtitle(1);
    StopSubtitle(2);
    EnsureTimeShiftFilter();
    AddVideoDecoder();
    if (m_optionHardwarePidFilter)
        SendHardwarePidOptions(record);

    LockChannel(record);
    if (attempt.cancelled)
        return;
    if (!m_bdaRunning) {
        Trace("*** 08-08 lock channel failed and exit *** ");
        m_deviceState = m_previousState.load();
        FailPlayAttempt(attempt);
        m_playThreadBusy = 0;
        return;
    }
    if (m_lockResult == kLockFailed && m_retuneAfterMove) {
        // At most two more locks, and each failure is followed by a two-second pause that a cancel
        // breaks off.
        for (int i = 0; i < kRetuneTries && m_lockResult != kLockLocked; ++i) {
            if (LockChannel(record))
                m_lockResult = kLockLocked;
            else if (!WaitUnlessCancelled(attempt, kRetuneWaitMs))
                return;
        }
    }
    if (m_lockResult != kLockLocked && m_lockResult != kLockFailed) {
        // The LNB frequencies were refused: nothing was tuned.
        Trace("*** lock channel failed and send play_fail message to MainFrame *** ");
        m_lockResult = 0;
        FailPlayAttempt(attempt);
        // The exchange reads and clears the flag in one step, so one request leads to one motor
        // message.
        if (m_retuneAfterMove.exchange(0))
            PostFromPlayThread(attempt, WM_APP_MOTOR_MOVE, 1, slot);
        m_playThreadBusy = 0;
        return;
    }
    // Kept in a local, because the member is cleared for the next attempt before the outcome is
    // used.
    const bool locked = m_lockResult == kLockLocked;
    m_retuneAfterMove = 0;
    m_lockResult = 0;
    // The source filter gets the PIDs even when the lock failed; rendering and what follows need
    // the lock.
    m_pSourceControl->SetPids(0, record.service1.videoPid, record.service1.audioPids[0],
                              record.service2.conditionalAccess, record.service2.pcrPid, record.service2.serviceId,
                              0, 0);
    if (m_optionUsbBackEnd)
        AddUsbPidFilters(record.service2.pcrPid, record.service1.videoPid, record.service1.audioPids[0]);
    if (!locked) {
        FailPlayAttempt(attempt);
        m_playThreadBusy = 0;
        return;
    }

    if (record.service2.conditionalAccess)
        StartCIDataThread();
    s_currentFrequency = record.tuning.frequency;
    if (analogTornDown && m_pSplitterControl)
        m_pSplitterControl->SetStartValue(kSplitterStartValue);

    const HRESULT rendered = m_pGraph->Render(m_pSourceStreamPin.get());
    // The cancel event cannot break off Render, so the flag is tested before its result is stored.
    if (attempt.cancelled)
        return;
    // A failed render does not end the attempt, but the cleared flag makes the next StopPlayThread
    // reset the filters.
    m_renderSucceeded = SUCCEEDED(rendered);
    if (FAILED(rendered))
        Trace("******Render failed!!!******");

    if (m_rendererMode == 0)
        SetRendererColourKey(kOldRendererColourKey);
    // Sent, not posted: the window has handled this message before the state changes and the video
    // is attached.
    if (!SendFromPlayThread(attempt, WM_APP_RENDER_COMPLETE, 0, slot))
        return;
    if (m_deviceState != kStateRecording)
        SetState(kStateLive);
    m_graphMode = record.service2.streamKind >= 1 ? kGraphModeLiveTv : kGraphModeLiveRadio;

    AttachVideo(attempt.cancelEvent);
    ApplyDisplayOption();
    m_pMediaControl->Run();
    m_pVideoWindow->put_Visible(OATRUE);

    if (!SendFromPlayThread(attempt, WM_PLAYCALL_COMPLETE, 0, slot))
        return;
    m_playThreadBusy = 0;
}

void CDeviceGraph::CancelPlayThread() {
    if (!m_playThread)
        return;
    // The local reference keeps the event handle open until this function returns, even if the
    // thread lets go of its own first.
    std::shared_ptr<PlayAttempt> attempt = std::move(m_playAttempt);
    // The flag goes before the event, so that whatever the event wakes already finds it set.
    attempt->cancelled = 1;
    SetEvent(attempt->cancelEvent);
    HANDLE thread = m_playThread;
    m_playThread = nullptr;
    m_playThreadBusy = 0;
    // In a handler of the thread's own message the thread waits for this
    // one: it is left to end by itself once the handler returns.
    if (attempt->sending && InSendMessage()) {
        // Threads that have ended since the last call give up their slots first.
        ReapLeftPlayThreads(0);
        if (m_leftPlayThreadCount < static_cast<int>(sizeof(m_leftPlayThreads) / sizeof(m_leftPlayThreads[0]))) {
            m_leftPlayThreads[m_leftPlayThreadCount++] = thread;
            return;
        }
        // Too many left behind: the oldest can only be stuck; wait below.
    }
    // A plain wait would deadlock with a thread that is inside SendMessageW to a window of the
    // calling thread.
    WaitForThreadPumping(thread, kPlayThreadStopWaitMs);
    DWORD exitCode = 0;
    if (GetExitCodeThread(thread, &exitCode) && exitCode == STILL_ACTIVE) {
        lumarq::ForceEndThread(thread, 0, "play thread (not ended within its stop wait)");
        WaitForSingleObject(thread, 1000);
    }
    CloseHandle(thread);
}

// Closes the handles of ended threads and moves the others down in their order: with the first of
// two ended, the second takes slot 0 and the count becomes 1. A timeout of 0 only checks; any
// other value applies to each thread in turn.
void CDeviceGraph::ReapLeftPlayThreads(DWORD timeoutMs) {
    int kept = 0;
    for (int i = 0; i < m_leftPlayThreadCount; ++i) {
        HANDLE thread = m_leftPlayThreads[i];
        if (timeoutMs)
            WaitForThreadPumping(thread, timeoutMs);
        if (WaitForSingleObject(thread, 0) == WAIT_OBJECT_0)
            CloseHandle(thread);
        else
            m_leftPlayThreads[kept++] = thread;
    }
    m_leftPlayThreadCount = kept;
}

void CDeviceGraph::StopPlayThread() {
    // A second call during a stop returns at once, also one nested in a message handler that runs
    // during the wait for the thread.
    if (m_playBusy.exchange(1))
        return;
    CancelPlayThread();
    if (m_pMediaControl && m_pGraph && m_pSourceControl) {
        const int mode = m_graphMode;
        if ((mode == kGraphModeFileProgramStream || mode == kGraphModeFileOther) && m_pReceivePlayback) {
            m_pReceivePlayback->StopFastForward(0);
            m_pReceivePlayback->StopRewind(0);
        }
        m_pMediaControl->Stop();
        m_pSourceControl->SetPids(0, 0, 0, 0, 0, 0, 0, 0);
        SetOutputSwitch(0);
        if (m_pVideoWindow) {
            // Hidden before it loses its owner, since a visible video window without one would
            // stand on the desktop as a window of its own.
            m_pVideoWindow->put_Visible(OAFALSE);
            m_pVideoWindow->put_Owner(0);
        }
        if (m_resetFilters || !m_renderSucceeded) {
            m_resetFilters = FALSE;
            // The renderer's connection is looked up before the reset, while it still shows how
            // the graph was rendered.
            if (HasConnectedInput(m_pVmr9Renderer.get()))
                m_vmr9Disconnected = true;
            ResetFilterInGraph(m_pGraph.get());
        }
        if (m_pReceivePlayback)
            m_pReceivePlayback->CloseFile();
    }
    m_playBusy = 0;
}

// Missing: the CI data thread comes with the Common Interface; encrypted
// programs play without it.
HRESULT CDeviceGraph::StartCIDataThread() { return E_NOTIMPL; }

// Missing: the PID filters of the USB receiver back-end.
HRESULT CDeviceGraph::AddUsbPidFilters(int, int, int) { return E_NOTIMPL; }
