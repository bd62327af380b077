// The graph-event thread: drains the playback graph's events and watches
// for the ends of trick play in time shift and for the end of a played file.
#include "app/CommandIds.h"
#include "device/DeviceGraph.h"

namespace {

constexpr DWORD kPassMs = 50;
constexpr DWORD kNoGraphMs = 200;
constexpr DWORD kStopWaitMs = 1000;

}  // namespace

HRESULT CDeviceGraph::StartGraphEventThread() {
    // A graph object runs one event thread; a second start keeps it.
    if (m_eventThread)
        return S_FALSE;
    m_eventThreadRun = 1;
    m_eventThread = CreateThread(nullptr, 0, &CDeviceGraph::GraphEventThreadProc, this, 0, nullptr);
    if (!m_eventThread) {
        m_eventThreadRun = 0;
        return HRESULT_FROM_WIN32(GetLastError());
    }
    return S_OK;
}

void CDeviceGraph::StopGraphEventThread() {
    StopWorkerThread(m_eventThread, m_eventThreadRun, kStopWaitMs, "graph event thread", true);
}

DWORD WINAPI CDeviceGraph::GraphEventThreadProc(void* self) {
    ComThreadInit com;
    com.Enter();
    return static_cast<CDeviceGraph*>(self)->RunGraphEventLoop();
}

DWORD CDeviceGraph::RunGraphEventLoop() {
    IMediaEventEx* events = m_pMediaEvent.get();
    if (!events) {
        Sleep(kNoGraphMs);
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
        Sleep(kPassMs);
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
        SendMessageW(m_notifyWindow, WM_APP_TRICK_BOUNDARY, 8, m_slotIndex);
    } else if (state == kStateTimeShiftBackward) {
        SetState(kStateTimeShiftRunning);
        SendMessageW(m_notifyWindow, WM_APP_TRICK_BOUNDARY, 0, 100);
        StopFastBackward(1);
        Sleep(300);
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
    Sleep(1000);
    // State 0 while the file closes keeps the other threads off the graph.
    const int kept = m_deviceState.exchange(kStateClosingFile);
    StopPlayThread();
    Sleep(100);
    m_pReceivePlayback->CloseFile();
    m_deviceState = kept;
    SendMessageW(m_notifyWindow, WM_APP_PLAYBACK_END, m_slotIndex, state == kStateFileBackward ? 11 : 10);
}
