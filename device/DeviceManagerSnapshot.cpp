/*
 * Saves a picture from the current or the analog device through its graph, answering 0 without
 * one.
 */
#include "device/DeviceManager.h"

#include "device/DeviceGraph.h"

int CDeviceManager::SaveSnapshot(const char* path) {
    CDeviceGraph* graph = GraphAt(m_currentDevice);
    return graph ? graph->SaveVideoSnapshot(path) : 0;
}

int CDeviceManager::SaveAnalogSnapshot(const char* path) {
    CDeviceGraph* graph = GraphAt(m_analogDevice);
    return graph ? graph->SaveAnalogSnapshot(path) : 0;
}
