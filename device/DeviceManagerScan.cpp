// The manager's channel-scan operations: the device a scan type runs on, the
// start, and the controls the progress dialog uses on the scanning graph.
#include "device/DeviceGraph.h"
#include "device/DeviceManager.h"

namespace {

bool IsClearQamKind(int kind) { return kind == 0x100000 || kind == 0x200000 || kind == 0x400000; }

// Whether a receiver with this model code serves the scan type.
bool ModelServesScan(int type, int model) {
    switch (type) {
    case CDeviceGraph::kScanTerrestrialRange:
    case CDeviceGraph::kScanTerrestrialList:
    case CDeviceGraph::kScanTerrestrialSatellite:
        return model == 30 || model == 33 || (model >= 36 && model <= 40);
    case CDeviceGraph::kScanCableRange:
    case CDeviceGraph::kScanCableList:
        return model == 29 || model == 32 || model == 35;
    case CDeviceGraph::kScanSatellite:
    case CDeviceGraph::kScanSatelliteList:
        return model == 28 || model == 31 || model == 34;
    default:
        return false;
    }
}

}  // namespace

void CDeviceManager::SetScanSymbolRates(const int32_t* values, int count) {
    const int kept = count < 0 ? 0 : count > 6 ? 6 : count;
    for (const auto& graph : m_graphs) {
        if (graph)
            graph->SetScanSymbolRates(values, kept);
    }
}

int CDeviceManager::PickScanDevice(int type) const {
    // Missing: the analog channel scan (capture-device pick and the analog
    // scan step) comes with the analog back-end; analog types pick nothing.
    if (type < 0 || type > CDeviceGraph::kScanClearQamList || type == CDeviceGraph::kScanAnalog ||
        type == CDeviceGraph::kScanAnalogSatellite)
        return -1;
    auto fits = [&](int index) {
        if (!IsReceiverSlot(index))
            return false;
        const DeviceDescriptor* descriptor = GraphAt(index)->GetDescriptor();
        if (type == CDeviceGraph::kScanClearQamRange || type == CDeviceGraph::kScanClearQamList)
            return IsClearQamKind(descriptor->kind);
        return ModelServesScan(type, descriptor->model);
    };
    if (fits(m_chosenDevice))
        return m_chosenDevice;
    for (int i = 0; i < kMaxGraphs; ++i) {
        if (fits(i))
            return i;
    }
    // The chosen device is the way to a receiver that the tables do not
    // describe as fitting (a cable card scanning ClearQAM).
    return IsReceiverSlot(m_chosenDevice) ? m_chosenDevice : -1;
}

BOOL CDeviceManager::StartScan(const ScanParamBlock* block, const TransponderRecord* list) {
    const int index = PickScanDevice(m_scanType);
    CDeviceGraph* graph = GraphAt(index);
    // Every scan walks a list; a range scan's single record holds the end.
    if (!graph || !list)
        return FALSE;
    if (graph->IsScanRunning() || graph->GetState() == kStateScanning)
        return FALSE;
    // A range that would not advance, or step below 1 MHz.
    if ((m_scanType == CDeviceGraph::kScanCableRange || m_scanType == CDeviceGraph::kScanClearQamRange) &&
        (!block || block->step < 1))
        return FALSE;
    if (m_scanType == CDeviceGraph::kScanTerrestrialRange && block && block->rate < 0)
        return FALSE;
    m_scanningDevice = index;
    const int previous = graph->SetState(kStateScanning);
    graph->SetScanType(m_scanType);
    if (!graph->StartScan(block, list)) {
        graph->SetState(previous);
        return FALSE;
    }
    return TRUE;
}

HANDLE CDeviceManager::GetScanEvent() {
    CDeviceGraph* graph = GraphAt(m_scanningDevice);
    return graph ? graph->GetScanEvent() : nullptr;
}

void CDeviceManager::SetScanStopRequest(int flag) {
    if (CDeviceGraph* graph = GraphAt(m_scanningDevice))
        graph->SetScanStopRequest(flag);
}

int CDeviceManager::SetScanPosition(const int* total) {
    CDeviceGraph* graph = GraphAt(m_scanningDevice);
    if (!graph)
        return 0;
    if (total)
        graph->SetScanStepTotal(*total);
    return graph->GetScanStepTotal();
}

void CDeviceManager::AbortSourceScan() {
    if (CDeviceGraph* graph = GraphAt(m_scanningDevice))
        graph->AbortSourceScan();
}
