// The manager's time-shift, trick-play, file-position and DVD-burner
// operations: each forwards to the graph of the device.
#include "device/DeviceGraph.h"
#include "device/DeviceManager.h"

namespace {

// A single bit of m_activityFlags, so it can be set and cleared without touching the others.
constexpr int kActivityTimeShift = 2;
constexpr int kPlaySourceAnalog = 2;

// Builds a 64-bit value from its halves. The shift is done unsigned because high may be negative.
// High 1 with low 5 gives 4294967301; high -1 with low 0xFFFFFFFF gives -1.
LONGLONG Join(DWORD low, LONG high) {
    return static_cast<LONGLONG>((static_cast<ULONGLONG>(static_cast<ULONG>(high)) << 32) | low);
}

}  // namespace

// The graph does the work for every op. For an analog source the manager also keeps its own
// time-shift flag: op 1 sets it, op 2 clears it, and other values leave it alone.
int CDeviceManager::TimeShiftControl(int op, int dev) {
    CDeviceGraph* graph = GetGraph(dev);
    if (!graph)
        return 0;
    if (graph->GetPlaySourceType() == kPlaySourceAnalog) {
        // The flag follows the request and is changed before the graph is called, whatever that
        // call returns.
        if (op == 1)
            m_activityFlags |= kActivityTimeShift;
        else if (op == 2)
            m_activityFlags &= ~kActivityTimeShift;
    }
    return graph->TimeShiftGraphOp(op);
}

BOOL CDeviceManager::SetTimeShiftPath(const char* text) {
    CDeviceGraph* graph = GraphAt(m_currentDevice);
    return graph ? graph->SetTimeShiftPath(text) : FALSE;
}

// The position comes in two halves, low unsigned and high signed, and is joined before it reaches
// the graph. LimitTimeShiftBufferSize takes its size the same way.
BOOL CDeviceManager::SetPlayPosition(DWORD positionLow, LONG positionHigh, int dev) {
    CDeviceGraph* graph = GetGraph(dev);
    return graph ? graph->SetPlayPosition(Join(positionLow, positionHigh)) : FALSE;
}

// There is no result to check: without a graph the position is not written, so callers should set
// it beforehand. GetPlayLength behaves alike.
void CDeviceManager::GetPlayPosition(LONGLONG* position, int dev) {
    if (CDeviceGraph* graph = GetGraph(dev))
        graph->GetPlayPosition(position);
}

void CDeviceManager::GetPlayLength(LONGLONG* length, int dev) {
    if (CDeviceGraph* graph = GetGraph(dev))
        graph->GetPlayLength(length);
}

void CDeviceManager::LimitTimeShiftBufferSize(DWORD sizeLow, LONG sizeHigh, int dev) {
    if (CDeviceGraph* graph = GetGraph(dev))
        graph->LimitTimeShiftBufferSize(Join(sizeLow, sizeHigh));
}

void CDeviceManager::StartFastForward(int dev) {
    if (CDeviceGraph* graph = GetGraph(dev))
        graph->StartFastForward();
}

void CDeviceManager::StartFastBackward(int dev) {
    if (CDeviceGraph* graph = GetGraph(dev))
        graph->StartFastBackward();
}

void CDeviceManager::StopFastForward(int value, int dev) {
    if (CDeviceGraph* graph = GetGraph(dev))
        graph->StopFastForward(value);
}

void CDeviceManager::StopFastBackward(int value, int dev) {
    if (CDeviceGraph* graph = GetGraph(dev))
        graph->StopFastBackward(value);
}

int CDeviceManager::SetTrickSpeed(int factor, int dev) {
    CDeviceGraph* graph = GetGraph(dev);
    return graph ? graph->SetTrickSpeed(factor) : 0;
}

HRESULT CDeviceManager::RunGraph() {
    CDeviceGraph* graph = GraphAt(m_currentDevice);
    return graph ? graph->RunBdaGraph() : E_FAIL;
}

HRESULT CDeviceManager::StopGraph() {
    CDeviceGraph* graph = GraphAt(m_currentDevice);
    return graph ? graph->StopBdaGraph() : E_FAIL;
}

// A missing graph is an error, but a graph without a burner gives 0, which equals S_OK. Success
// therefore does not prove that a burn was started.
HRESULT CDeviceManager::StartDvdBurn() {
    CDeviceGraph* graph = GraphAt(m_currentDevice);
    if (!graph)
        return E_FAIL;
    IDvdBurnControl* burner = graph->GetDvdBurnControl();
    return burner ? burner->StartBurn() : 0;
}

// The title, type and device settings go through the graph's own methods, not through the burner
// interface that StartDvdBurn fetches.
HRESULT CDeviceManager::SetDvdVolumeTitle(const char* title) {
    CDeviceGraph* graph = GraphAt(m_currentDevice);
    return graph ? graph->SetVolumeTitle(title) : E_FAIL;
}

HRESULT CDeviceManager::SetDvdBurnType(int type) {
    CDeviceGraph* graph = GraphAt(m_currentDevice);
    return graph ? graph->SetRecordType(type) : E_FAIL;
}

HRESULT CDeviceManager::SetDvdBurnDevice(int index) {
    CDeviceGraph* graph = GraphAt(m_currentDevice);
    return graph ? graph->SetCurDevice(index) : E_FAIL;
}

HRESULT CDeviceManager::GetDvdBurnDeviceName(int index, char* name) {
    CDeviceGraph* graph = GraphAt(m_currentDevice);
    return graph ? graph->GetDeviceName(index, name) : E_FAIL;
}

int CDeviceManager::GetDvdBurnDeviceCount() {
    CDeviceGraph* graph = GraphAt(m_currentDevice);
    // The tests run from left to right, so the filter is only asked for on a device that has a
    // graph. It has to be available before the burners can be counted.
    if (m_analogOnly || !graph || FAILED(graph->EnsureTimeShiftFilter()))
        return 0;
    return graph->GetDeviceCnt();
}

// 0 stands for no graph, no burner, a failed query and a true count of zero alike.
// GetDvdDiscCapacity and GetDvdDiscStatus follow the same pattern.
LONGLONG CDeviceManager::GetDvdBurnedBytes() {
    CDeviceGraph* graph = GraphAt(m_currentDevice);
    IDvdBurnControl* burner = graph ? graph->GetDvdBurnControl() : nullptr;
    LONGLONG bytes = 0;
    if (!burner || FAILED(burner->GetBurnedBytes(&bytes)))
        return 0;
    return bytes;
}

LONGLONG CDeviceManager::GetDvdDiscCapacity() {
    CDeviceGraph* graph = GraphAt(m_currentDevice);
    IDvdBurnControl* burner = graph ? graph->GetDvdBurnControl() : nullptr;
    LONGLONG capacity = 0;
    if (!burner || FAILED(burner->GetDiscCapacity(&capacity)))
        return 0;
    return capacity;
}

int CDeviceManager::GetDvdDiscStatus() {
    CDeviceGraph* graph = GraphAt(m_currentDevice);
    IDvdBurnControl* burner = graph ? graph->GetDvdBurnControl() : nullptr;
    int status = 0;
    // On failure a fixed 0 is returned, so a value the burner may have left in status is dropped.
    if (!burner || FAILED(burner->GetDiscStatus(&status)))
        return 0;
    return status;
}

BYTE CDeviceManager::IsDvdBurnDeviceEnabled() {
    CDeviceGraph* graph = GraphAt(m_currentDevice);
    if (m_analogOnly || !graph)
        return 0;
    return graph->IsBurnDeviceEnabled();
}

void CDeviceManager::ResetDvdMuxer() {
    if (CDeviceGraph* graph = GraphAt(m_currentDevice))
        graph->ResetDvdMuxer();
}

HRESULT CDeviceManager::StartBurnStopWorker() {
    CDeviceGraph* graph = GraphAt(m_currentDevice);
    return graph ? graph->StartBurnStopWorker() : E_FAIL;
}

HRESULT CDeviceManager::FinalizeDvdDisc() {
    CDeviceGraph* graph = GraphAt(m_currentDevice);
    IDvdBurnControl* burner = graph ? graph->GetDvdBurnControl() : nullptr;
    // A burner implies a graph, so the second test can use the pointer. The notify window is
    // needed because FinalizeDisc receives it; without one, nothing is started and the answer is
    // 0.
    if (!burner || !graph->GetNotifyWindow())
        return 0;
    return burner->FinalizeDisc(0, graph->GetNotifyWindow());
}

// Has the same conditions as FinalizeDvdDisc, but the burner is only checked for; the graph itself
// ends the burn.
HRESULT CDeviceManager::EndDvdBurn(int value) {
    CDeviceGraph* graph = GraphAt(m_currentDevice);
    IDvdBurnControl* burner = graph ? graph->GetDvdBurnControl() : nullptr;
    if (!burner || !graph->GetNotifyWindow())
        return 0;
    return graph->EndBurn(value);
}
