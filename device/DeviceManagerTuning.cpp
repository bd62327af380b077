// The manager's tuning and signal operations: each forwards to the graph of
// the device it names.
#include "device/DeviceGraph.h"
#include "device/DeviceManager.h"

int CDeviceManager::GetSignalStatus(BYTE* locked, int* strength, int* quality, int dev) {
    int index = dev;
    if (dev < 0) {
        const CDeviceGraph* scanning = GraphAt(m_scanningDevice);
        index = scanning && scanning->GetState() == kStateScanning ? m_scanningDevice : m_currentDevice;
    }
    CDeviceGraph* graph = GraphAt(index);
    return graph ? graph->GetSignalStatus(locked, strength, quality) : 0;
}

HRESULT CDeviceManager::LockBDAChannel(int frequency, int rate, int polarisation, int tone, int diseqcPort,
                                       int modulation, int dev) {
    CDeviceGraph* graph = GetGraph(dev);
    return graph ? graph->LockBDAChannel(frequency, rate, polarisation, tone, diseqcPort, modulation) : E_FAIL;
}

int CDeviceManager::LockChannel(const ChannelRecord* record, int dev) {
    CDeviceGraph* graph = GetGraph(dev);
    return graph && record ? graph->LockChannel(*record) : 0;
}

HRESULT CDeviceManager::SetLnbData(int lnbType, int lof1, int lof2) {
    CDeviceGraph* graph = GraphAt(m_currentDevice);
    return graph ? graph->SetSourceLnbValues(lnbType, lof1, lof2) : E_FAIL;
}

// Missing: no receiver is driven yet; 0 says the dish did not move.
int CDeviceManager::MotorGotoReference(int) { return 0; }

// Missing: the FM back-end's tuning values are not passed on yet.
void CDeviceManager::SetFMFrequency(int) {}
void CDeviceManager::SetFMStep(int) {}
void CDeviceManager::SetFMScanLevels(int, int) {}

int CDeviceManager::MotorGotoPosition(int, int) { return 0; }
// Missing: the receivers' CI back-end; no device has a CI slot yet.
int CDeviceManager::GetCIStatus(int*, int*, int) { return 0; }
int CDeviceManager::GetCIMenu(CIMenuData*, int*, int) { return 0; }
