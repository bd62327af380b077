// The graph-event thread: drains the playback graph's events and watches
// for the ends of trick play in time shift and for the end of a played file.
//
// Every wait of the thread is a wait on its stop event, so a stop cuts a
// pass or a handler short; a handler that was asked to stop leaves what is
// left to the teardown and sends the main window nothing more.
#include "device/DeviceGraph.h"
#include "lumarq/WindowMessages.h"

namespace {

constexpr DWORD kPassMs = 50;
constexpr DWORD kNoGraphMs = 200;
// Time for the decoders to show the last pictures of a file.
constexpr DWORD kFileEndSettleMs = 1000;
constexpr DWORD kFileCloseSettleMs = 100;
constexpr DWORD kRewindSettleMs = 300;
// The stop wait outlasts the longest handler, the end of a file, even when
// its play thread takes its whole stop wait; a forced end stays the last
// resort for a thread that hangs.
constexpr DWORD kStopMarginMs = 2000;
constexpr DWORD kStopWaitMs =
    kFileEndSettleMs + CDeviceGraph::kPlayThreadStopWaitMs + kFileCloseSettleMs + kStopMarginMs;

}  // namespace

HRESULT CDeviceGraph::StartGraphEventThread() {
    // A graph object runs one event thread; a second start keeps it. One
    // that has ended (asked to stop, or left without a graph) is cleared away
    // and a new one started.
    if (m_eventThread) {
        if (WaitForSingleObject(m_eventThread, 0) == WAIT_TIMEOUT)
            return S_FALSE;
        StopGraphEventThread();
    }
    m_eventThreadStop = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (!m_eventThreadStop)
        return HRESULT_FROM_WIN32(GetLastError());
    m_eventThreadRun = 1;
    m_eventThread = CreateThread(nullptr, 0, &CDeviceGraph::GraphEventThreadProc, this, 0, nullptr);
    if (!m_eventThread) {
        const HRESULT hr = HRESULT_FROM_WIN32(GetLastError());
        m_eventThreadRun = 0;
        CloseHandle(m_eventThreadStop);
        m_eventThreadStop = nullptr;
        return hr;
    }
    return S_OK;
}

void CDeviceGraph::AskGraphEventThreadToStop() {
    m_eventThreadRun = 0;
    if (m_eventThreadStop)
        SetEvent(m_eventThreadStop);
}

void CDeviceGraph::StopGraphEventThread() {
    AskGraphEventThreadToStop();
    StopWorkerThread(m_eventThread, m_eventThreadRun, kStopWaitMs, "graph event thread", true);
    if (m_eventThreadStop) {
        CloseHandle(m_eventThreadStop);
        m_eventThreadStop = nullptr;
    }
}

BOOL CDeviceGraph::IsGraphEventThreadRunning() const {
    return m_eventThread && WaitForSingleObject(m_eventThread, 0) == WAIT_TIMEOUT;
}

DWORD WINAPI CDeviceGraph::GraphEventThreadProc(void* self) {
    ComThreadInit com;
    com.Enter();
    return static_cast<CDeviceGraph*>(self)->RunGraphEventLoop();
}

bool CDeviceGraph::WaitUnlessStopped(DWORD ms) {
    return WaitForSingleObject(m_eventThreadStop, ms) == WAIT_TIMEOUT && m_eventThreadRun;
}

DWORD CDeviceGraph::RunGraphEventLoop() {
    IMediaEventEx* events = m_pMediaEvent.get();
    if (!events) {
        WaitUnlessStopped(kNoGraphMs);
        return 0;
    }
    while (m_eventThreadRun) {
        long code = 0;
        LONG_PTR param1 = 0;
        LONG_PTR param2 = 0;
        if (events->GetEvent(&code, &param1, &param2, 0) == S_OK) {
            events->FreeEventParams(code, param1, param2);
        } else {
            const int mode = m_graphMode;
            if (mode == kGraphModeLiveTv || mode == kGraphModeLiveRadio)
                OnTimeShiftBoundary();
            else if (mode == kGraphModeFileProgramStream || mode == kGraphModeFileOther)
                OnFileEnd();
        }
        if (!WaitUnlessStopped(kPassMs))
            break;
    }
    return 1;
}

void CDeviceGraph::OnTimeShiftBoundary() {
    if (!m_pTimeShiftControl)
        return;
    int pushing = 0;
    m_pTimeShiftControl->IsPushing(&pushing);
    if (pushing || m_trickBoundarySuppress)
        return;
    const int state = m_deviceState;
    if (state == kStateTimeShiftForward) {
        SetState(kStateTimeShiftRunning);
        SendMessageW(m_notifyWindow, WM_APP_TRICK_BOUNDARY, 1, 100);
        StopFastForward(1);
        if (m_eventThreadRun)
            SendMessageW(m_notifyWindow, WM_APP_TRICK_BOUNDARY, 8, m_slotIndex);
    } else if (state == kStateTimeShiftBackward) {
        SetState(kStateTimeShiftRunning);
        SendMessageW(m_notifyWindow, WM_APP_TRICK_BOUNDARY, 0, 100);
        StopFastBackward(1);
        if (WaitUnlessStopped(kRewindSettleMs))
            SendMessageW(m_notifyWindow, WM_APP_TRICK_BOUNDARY, 9, m_slotIndex);
    }
}

void CDeviceGraph::OnFileEnd() {
    if (!m_pReceivePlayback)
        return;
    int atEnd = 0;
    if (FAILED(m_pReceivePlayback->GetState(&atEnd)) || !atEnd)
        return;
    const int state = m_deviceState;
    if (state == kStateFileForward)
        StopFastForward(1);
    else if (state == kStateFileBackward)
        StopFastBackward(1);
    // Stopped now, the teardown closes the file with the graph.
    if (!WaitUnlessStopped(kFileEndSettleMs))
        return;
    // State 0 while the file closes keeps the other threads off the graph.
    const int kept = m_deviceState.exchange(kStateClosingFile);
    StopPlayThread();
    WaitUnlessStopped(kFileCloseSettleMs);
    m_pReceivePlayback->CloseFile();
    m_deviceState = kept;
    if (m_eventThreadRun)
        SendMessageW(m_notifyWindow, WM_APP_PLAYBACK_END, m_slotIndex, state == kStateFileBackward ? 11 : 10);
}
