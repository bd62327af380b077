// The frame's worker threads. None of them touches a window: they post or
// send to the frame, whose thread does the work.
#include "app/MainFrame.h"

#include "lumarq/WindowMessages.h"

namespace {

// How long a scheduled recording waits for playback to settle before it
// gives up the start.
constexpr DWORD kRecordStartWaitMs = 60000;
// At 100 ms a round, the 60000 ms limit allows 600 rounds.
constexpr DWORD kRecordStartPollMs = 100;

}  // namespace

// Hands the frame over as the thread's parameter. Each routine casts it straight back to
// CMainFrame*, so the frame must outlive its workers.
BOOL CMainFrame::StartWorker(LPTHREAD_START_ROUTINE routine) { return m_workers.Start(routine, this); }

DWORD WINAPI CMainFrame::MonitorThreadStart(LPVOID frame) {
    static_cast<CMainFrame*>(frame)->DeviceMonitorLoop();
    return 0;
}

DWORD WINAPI CMainFrame::RecordStartThread(LPVOID param) {
    auto* frame = static_cast<CMainFrame*>(param);
    DWORD waited = 0;
    // The flag is tested before the time limit, so playback that has already settled goes on
    // without any wait.
    while (!frame->m_bPlaySettled) {
        if (waited >= kRecordStartWaitMs) {
            ::OutputDebugStringA("RecordStartThread: playback did not settle, no recording\n");
            return 0;
        }
        // This wait is also the loop's pause, which lets a stop request end the thread without
        // waiting out the full minute.
        if (frame->m_workers.WaitForStop(kRecordStartPollMs))
            return 0;   // the frame closes
        waited += kRecordStartPollMs;
    }
    const int device = frame->m_nRecordStartSwitchDevice;
    // A negative device means no switch is wanted, and then the live check is skipped too. Sending
    // instead of posting makes the thread wait until the frame has handled the switch, so
    // recording begins only afterwards.
    if (device >= 0) {
        if (frame->GetPlayState(FALSE, device) != kStateLive) {
            ::OutputDebugStringA("RecordStartThread: the device is not live, no recording\n");
            return 0;
        }
        ::SendMessageA(frame->m_hWnd, WM_APP_SWITCH_VIDEO_WINDOW, static_cast<WPARAM>(device), 0);
    }
    ::SendMessageA(frame->m_hWnd, WM_APP_BEGIN_RECORD, 0, 0);
    return 0;
}

DWORD WINAPI CMainFrame::CloseRequestThread(LPVOID param) {
    ::PostMessageA(static_cast<CMainFrame*>(param)->m_hWnd, WM_APP_CLOSE_TOP_POPUP, 0, 0);
    return 0;
}

DWORD WINAPI CMainFrame::DownloadThread(LPVOID param) {
    auto* frame = static_cast<CMainFrame*>(param);
    ::PostMessageA(frame->m_hWnd, WM_APP_DOWNLOAD_PROGRESS, 1, 0);
    ::PostMessageA(frame->m_hWnd, WM_APP_DOWNLOAD_PROGRESS, 4, 0);
    frame->DownloadListFile();
    ::PostMessageA(frame->m_hWnd, WM_APP_DOWNLOAD_PROGRESS, 3, 0);
    // Cleared last, so the flag stays set until the download call has returned and its final
    // progress message is queued.
    frame->m_bDownloadRunning = 0;
    return 0;
}

// The callback's own argument is ignored; the slot is fixed at compile time, giving each slot a
// distinct function that signals its own event.
template <int Slot>
int WINAPI CMainFrame::SubtitleRenderCallback(int) {
    if (g_hSubtitleEvents[Slot] != nullptr) {
        ::SetEvent(g_hSubtitleEvents[Slot]);
    }
    return 0;
}

// Entry n must be the callback for slot n, or a subtitle would signal another slot's event.
const SplitterSubtitleCallback CMainFrame::kSubtitleCallbacks[kSlotCount] = {
    &CMainFrame::SubtitleRenderCallback<0>, &CMainFrame::SubtitleRenderCallback<1>,
    &CMainFrame::SubtitleRenderCallback<2>, &CMainFrame::SubtitleRenderCallback<3>,
    &CMainFrame::SubtitleRenderCallback<4>,
};
