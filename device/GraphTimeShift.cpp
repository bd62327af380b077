// Control of the time-shift filter (live TV, graph modes 1 and 2) and of the
// receive filter (recorded files, modes 3 and 4): time shift on and off,
// seeks, play position and length, trick play, the ring size and the DVD
// burner the time-shift filter carries. Called on the main window's thread;
// the trick ends also on the graph-event thread at the end of a file. The
// waits give the filters time to settle and block the caller.
#include <cstring>

#include "device/DeviceGraph.h"
#include "lumarq/WindowMessages.h"

namespace {

constexpr DWORD kBackToLiveMs = 500;
// How long a start of time shift waits for the graph's run to take effect.
constexpr DWORD kRunSettleWaitMs = 5000;
constexpr DWORD kRunPollMs = 10;
constexpr DWORD kSeekSettleMs = 200;
constexpr DWORD kTrickPauseMs = 100;
constexpr DWORD kEndForwardBeforeMs = 100;
constexpr DWORD kEndForwardAfterMs = 1000;
constexpr DWORD kEndBackwardBeforeMs = 200;
constexpr DWORD kEndBackwardAfterMs = 1200;
constexpr DWORD kFileTrickEndMs = 100;
// "c:\" of "c:\shift\ring".
constexpr std::size_t kDriveRootLength = 3;
constexpr DWORD kBurnStopWaitMs = 1000;

void Trace(const char* text) { OutputDebugStringA(text); }

bool IsLiveMode(int mode) { return mode == kGraphModeLiveTv || mode == kGraphModeLiveRadio; }
bool IsFileMode(int mode) { return mode == kGraphModeFileProgramStream || mode == kGraphModeFileOther; }

}  // namespace

BOOL CDeviceGraph::SetTimeShiftPath(const char* path) {
    if (!path || std::strlen(path) >= sizeof(m_timeShiftPath))
        return FALSE;
    std::strcpy(m_timeShiftPath, path);
    return TRUE;
}

int CDeviceGraph::TimeShiftGraphOp(int op) {
    switch (op) {
    case 1: {
        if (!m_pTimeShiftControl || !m_pMediaControl)
            return 0;
        if (m_pAnalogCaptureFilter && FAILED(BuildTimeShiftChain()))
            return 0;
        m_pTimeShiftControl->SetRenderFlag(ReadRenderFlag());
        m_pTimeShiftControl->SetPath(m_timeShiftPath);
        char path[MAX_PATH + 1] = {};
        m_pTimeShiftControl->GetPath(path);
        if (std::strlen(path) > kDriveRootLength)
            path[kDriveRootLength] = '\0';
        ULONGLONG freeBytes = 0;
        // The ring takes the whole free space of the drive; the caller
        // limits it (LimitTimeShiftBufferSize).
        if (SUCCEEDED(m_pTimeShiftControl->GetFreeSpace(path, &freeBytes)))
            m_pTimeShiftControl->SetBufferSize(static_cast<LONGLONG>(freeBytes));
        return StartTimeShiftByPause();
    }
    case 7:
        if (!m_pMediaControl)
            return 0;
        m_pMediaControl->Pause();
        SetState(kStateTimeShiftPaused);
        return 1;
    case 6:
        if (!m_pMediaControl)
            return 0;
        m_pMediaControl->Run();
        SetState(kStateTimeShiftRunning);
        return 1;
    case 2:
        if (!m_pTimeShiftControl)
            return 0;
        m_pTimeShiftControl->Rerender();
        Sleep(kBackToLiveMs);
        SetState(kStateLive);
        if (m_pAnalogCaptureFilter)
            RemoveTimeShiftChain();
        return 1;
    default:
        return 0;
    }
}

// The time-shift filter starts its ring when a running graph pauses. The
// graph may still be carrying out the play thread's Run: the graph manager
// runs the filters only once its renderers have their first pictures, and
// a pause before that finds the filter not running, so nothing would be
// recorded while the device claimed to shift time. The pause therefore
// waits until the filter runs; a running graph that still does not start
// the ring (its folder cannot take it) runs on as live TV and the start
// fails.
int CDeviceGraph::StartTimeShiftByPause() {
    OAFilterState graphState = State_Stopped;
    const bool graphRuns = SUCCEEDED(m_pMediaControl->GetState(0, &graphState)) && graphState == State_Running;
    if (graphRuns && !WaitForTimeShiftFilterToRun()) {
        Trace("time shift: the graph did not finish its run");
        return 0;
    }
    TimeShiftGraphOp(7);
    int timeShifting = 0;
    if (graphRuns && (FAILED(m_pTimeShiftControl->GetState(&timeShifting)) || timeShifting != 1)) {
        Trace("time shift: the ring did not start");
        m_pMediaControl->Run();
        SetState(kStateLive);
        return 0;
    }
    return 1;
}

bool CDeviceGraph::WaitForTimeShiftFilterToRun() {
    const DWORD start = GetTickCount();
    for (;;) {
        FILTER_STATE state = State_Stopped;
        if (m_pTimeShiftFilter && SUCCEEDED(m_pTimeShiftFilter->GetState(0, &state)) && state == State_Running)
            return true;
        if (GetTickCount() - start >= kRunSettleWaitMs)
            return false;
        Sleep(kRunPollMs);
    }
}

// Missing: the analog time-shift chain comes with analog recording and
// time shift; analog graphs cannot time shift yet.
HRESULT CDeviceGraph::BuildTimeShiftChain() { return E_NOTIMPL; }

// Missing: see BuildTimeShiftChain; with no chain built there is nothing to
// remove.
HRESULT CDeviceGraph::RemoveTimeShiftChain() { return S_FALSE; }

int CDeviceGraph::ReadRenderFlag() {
    int flag = 0;
    if (m_pSplitterTrick)
        m_pSplitterTrick->GetRenderFlag(&flag);
    return flag;
}

BOOL CDeviceGraph::SetPlayPosition(LONGLONG position) {
    const int mode = m_graphMode;
    HRESULT hr = E_FAIL;
    if (IsLiveMode(mode)) {
        SetOutputSwitch(0);
        if (m_pTimeShiftControl) {
            m_pTimeShiftControl->SetRenderFlag(ReadRenderFlag());
            hr = m_pTimeShiftControl->SetPosition(position);
        }
        if (m_pMediaControl)
            m_pMediaControl->Run();
        Sleep(kSeekSettleMs);
        SetOutputSwitch(1);
    } else if (IsFileMode(mode)) {
        SetOutputSwitch(0);
        if (m_pReceivePlayback) {
            m_pReceivePlayback->SetRenderFlag(ReadRenderFlag());
            hr = m_pReceivePlayback->SetPosition(position);
        }
        SetOutputSwitch(1);
    } else {
        return FALSE;
    }
    return hr == S_OK;
}

void CDeviceGraph::GetPlayPosition(LONGLONG* position) {
    if (!position)
        return;
    const int mode = m_graphMode;
    if (IsLiveMode(mode) && m_pTimeShiftControl)
        m_pTimeShiftControl->GetPlayPosition(position);
    else if (IsFileMode(mode) && m_pReceivePlayback)
        m_pReceivePlayback->GetPosition(position);
}

void CDeviceGraph::GetPlayLength(LONGLONG* length) {
    if (!length)
        return;
    const int mode = m_graphMode;
    if (IsLiveMode(mode) && m_pTimeShiftControl) {
        int timeShifting = 0;
        if (SUCCEEDED(m_pTimeShiftControl->GetState(&timeShifting)) && timeShifting == 1)
            m_pTimeShiftControl->GetAvailableLength(length);
    } else if (IsFileMode(mode) && m_pReceivePlayback) {
        int atEnd = 1;
        if (SUCCEEDED(m_pReceivePlayback->GetState(&atEnd)) && atEnd == 0)
            m_pReceivePlayback->GetLength(length);
    }
}

void CDeviceGraph::LimitTimeShiftBufferSize(LONGLONG size) {
    if (!m_pTimeShiftControl)
        return;
    LONGLONG current = 0;
    if (FAILED(m_pTimeShiftControl->GetBufferSize(&current)))
        return;
    if (size < current)
        m_pTimeShiftControl->SetBufferSize(size);
}

void CDeviceGraph::StartFastForward() {
    const int mode = m_graphMode;
    if (IsLiveMode(mode)) {
        if (!m_pTimeShiftControl)
            return;
        m_pTimeShiftControl->SetRenderFlag(ReadRenderFlag());
        m_pTimeShiftControl->StartPushForward(m_pAnalogCaptureFilter ? 0 : 1);
    } else if (IsFileMode(mode)) {
        SetOutputSwitch(0);
        if (m_pReceivePlayback)
            m_pReceivePlayback->StartFastForward();
    } else {
        return;
    }
    if (m_pMediaControl)
        m_pMediaControl->Pause();
    Sleep(kTrickPauseMs);
    if (m_pSplitterInputPin) {
        m_pSplitterInputPin->BeginFlush();
        m_pSplitterInputPin->EndFlush();
    }
    if (m_pMediaControl)
        m_pMediaControl->Run();
    if (IsLiveMode(mode))
        m_trickPlayWord = 0;
}

void CDeviceGraph::StartFastBackward() {
    const int mode = m_graphMode;
    if (IsLiveMode(mode)) {
        if (!m_pTimeShiftControl)
            return;
        m_pTimeShiftControl->SetRenderFlag(ReadRenderFlag());
        m_pTimeShiftControl->StartPushBackward(m_pAnalogCaptureFilter ? 0 : 1);
    } else if (IsFileMode(mode)) {
        SetOutputSwitch(0);
        if (m_pReceivePlayback)
            m_pReceivePlayback->StartRewind();
    } else {
        return;
    }
    if (m_pMediaControl)
        m_pMediaControl->Pause();
    Sleep(kTrickPauseMs);
    if (m_pSplitterInputPin) {
        m_pSplitterInputPin->BeginFlush();
        m_pSplitterInputPin->EndFlush();
    }
    if (m_pMediaControl)
        m_pMediaControl->Run();
    if (IsLiveMode(mode))
        m_trickPlayWord = 0;
}

HRESULT CDeviceGraph::StopFastForward(int value) {
    const int mode = m_graphMode;
    if (IsLiveMode(mode)) {
        if (!m_pTimeShiftControl)
            return E_FAIL;
        m_pTimeShiftControl->SetRenderFlag(ReadRenderFlag());
        m_trickPlayWord = 1;
        Sleep(kEndForwardBeforeMs);
        const HRESULT hr = m_pTimeShiftControl->EndPushForward(value);
        Sleep(kEndForwardAfterMs);
        return hr;
    }
    if (!IsFileMode(mode))
        return E_FAIL;
    HRESULT hr = E_FAIL;
    if (m_pReceivePlayback) {
        hr = m_pReceivePlayback->StopFastForward(value);
        Sleep(kFileTrickEndMs);
    }
    SetOutputSwitch(1);
    return hr;
}

HRESULT CDeviceGraph::StopFastBackward(int value) {
    const int mode = m_graphMode;
    if (IsLiveMode(mode)) {
        if (!m_pTimeShiftControl)
            return E_FAIL;
        m_pTimeShiftControl->SetRenderFlag(ReadRenderFlag());
        m_trickPlayWord = 1;
        Sleep(kEndBackwardBeforeMs);
        const HRESULT hr = m_pTimeShiftControl->EndPushBackward(value);
        Sleep(kEndBackwardAfterMs);
        return hr;
    }
    if (!IsFileMode(mode))
        return E_FAIL;
    HRESULT hr = E_FAIL;
    if (m_pReceivePlayback) {
        hr = m_pReceivePlayback->StopRewind(value);
        Sleep(kFileTrickEndMs);
    }
    // After a rewind the splitter's output stays off (the receive filter
    // starts it again with the next picture).
    SetOutputSwitch(0);
    return hr;
}

int CDeviceGraph::SetTrickSpeed(int factor) {
    if (!m_pSplitterTrick)
        return 0;
    return m_pSplitterTrick->SetTrickSpeed(factor);
}

HRESULT CDeviceGraph::SetVolumeTitle(const char* title) {
    return m_pDvdBurnControl ? m_pDvdBurnControl->SetVolumeTitle(title) : 0;
}

HRESULT CDeviceGraph::SetRecordType(int type) {
    return m_pDvdBurnControl ? m_pDvdBurnControl->SetRecordType(type) : 0;
}

HRESULT CDeviceGraph::SetCurDevice(int index) {
    return m_pDvdBurnControl ? m_pDvdBurnControl->SetCurDevice(index) : 0;
}

HRESULT CDeviceGraph::GetDeviceName(int index, char* name) {
    return m_pDvdBurnControl ? m_pDvdBurnControl->GetDeviceName(index, name) : 0;
}

HRESULT CDeviceGraph::EndBurn(int value) { return m_pDvdBurnControl ? m_pDvdBurnControl->EndBurn(value) : 0; }

int CDeviceGraph::GetDeviceCnt() {
    int count = 0;
    if (!m_pDvdBurnControl || FAILED(m_pDvdBurnControl->GetDeviceCnt(&count)))
        return 0;
    return count;
}

BYTE CDeviceGraph::IsBurnDeviceEnabled() {
    BYTE enabled = 0;
    if (!m_pDvdBurnControl || FAILED(m_pDvdBurnControl->IsDeviceEnabled(&enabled)))
        return 0;
    return enabled;
}

void CDeviceGraph::ResetDvdMuxer() {
    if (m_pDvdBurnControl)
        m_pDvdBurnControl->ResetMuxer();
    if (m_pAnalogCaptureFilter)
        RemoveTimeShiftChain();
}

HRESULT CDeviceGraph::StartBurnStopWorker() {
    if (!m_pDvdBurnControl)
        return 0;
    StopBurnStopWorker();
    m_burnStopRun = 1;
    m_burnStopThread = CreateThread(nullptr, 0, &CDeviceGraph::BurnStopThreadProc, this, 0, nullptr);
    if (!m_burnStopThread) {
        m_burnStopRun = 0;
        return HRESULT_FROM_WIN32(GetLastError());
    }
    return 0;
}

BOOL CDeviceGraph::IsBurnStopWorkerRunning() const {
    return m_burnStopThread && WaitForSingleObject(m_burnStopThread, 0) == WAIT_TIMEOUT;
}

DWORD WINAPI CDeviceGraph::BurnStopThreadProc(void* self) {
    auto* graph = static_cast<CDeviceGraph*>(self);
    ComThreadInit com;
    com.Enter();
    graph->m_pDvdBurnControl->StopBurn();
    // The frame takes time shifting out of an analog graph on this notice.
    if (graph->m_burnStopRun && graph->m_notifyWindow)
        PostMessageW(graph->m_notifyWindow, WM_APP_GRAPH_EVENT, 0, 0);
    graph->m_burnStopRun = 0;
    return 0;
}

void CDeviceGraph::StopBurnStopWorker() {
    StopWorkerThread(m_burnStopThread, m_burnStopRun, kBurnStopWaitMs, "burn-stop worker", true);
}
