// The device manager's forwards of the source-filter services: each finds
// the graph of the index and calls its forward, or gives the no-device
// answer.
#include "device/DeviceManager.h"

#include "device/DeviceGraph.h"

// Only -1 stands for the current device here; any other value goes to GraphAt as it is. Without a
// graph, buffer and count are left untouched.
HRESULT CDeviceManager::GetEpgEvents(char** buffer, int* count, int dev) {
    CDeviceGraph* graph = GraphAt(dev == -1 ? m_currentDevice : dev);
    return graph ? graph->GetEpgEvents(buffer, count) : E_FAIL;
}

// The answer is an int, but a missing device gives E_FAIL, which is negative (-2147467259), so it
// can be told from 0 and from positive answers.
int CDeviceManager::RefreshSourceProgramInfo() {
    CDeviceGraph* graph = GraphAt(m_currentDevice);
    return graph ? graph->RefreshSourceProgramInfo() : E_FAIL;
}

int CDeviceManager::SetSourceDataFolder(const char* path, int dev) {
    CDeviceGraph* graph = GetGraph(dev);
    return graph ? graph->SetSourceDataFolder(path) : E_FAIL;
}

int CDeviceManager::StartSourceRecording(const char* text, int value1, int value2, int dev) {
    CDeviceGraph* graph = GetGraph(dev);
    return graph ? graph->StartSourceRecording(text, value1, value2) : E_FAIL;
}

// With an index, that device is told to stop whatever its state, and a missing graph gives E_FAIL.
// With a negative one, the recording is searched for, and the answer is 0 even if none was found.
int CDeviceManager::StopSourceRecording(int dev) {
    if (dev >= 0) {
        CDeviceGraph* graph = GraphAt(dev);
        if (!graph)
            return E_FAIL;
        graph->StopSourceRecording();
        return 0;
    }
    // A recording on the current device takes precedence: it alone is stopped, and recordings on
    // other devices go on.
    CDeviceGraph* current = GraphAt(m_currentDevice);
    if (current && current->GetState() == kStateRecording) {
        current->StopSourceRecording();
        return 0;
    }
    // Reached only when the current device is not recording. Then every recording device is
    // stopped: with 0 live and both 1 and 2 recording, 1 and 2 stop.
    for (const auto& graph : m_graphs) {
        if (graph && graph->GetState() == kStateRecording)
            graph->StopSourceRecording();
    }
    return 0;
}

// The three preview grab calls take no index and look up the current device each time. A change of
// current device between begin and end would send the end to a different graph.
int CDeviceManager::BeginPreviewGrab(void* recordData, const char* pathPrefix, int slot) {
    CDeviceGraph* graph = GraphAt(m_currentDevice);
    return graph ? graph->BeginPreviewGrab(recordData, pathPrefix, slot) : E_FAIL;
}

int CDeviceManager::EndPreviewGrab() {
    CDeviceGraph* graph = GraphAt(m_currentDevice);
    return graph ? graph->EndPreviewGrab() : E_FAIL;
}

// Without a graph, neither status nor value is written, so the result must be checked before they
// are read.
int CDeviceManager::GetPreviewGrabStatus(int* status, int* value) {
    CDeviceGraph* graph = GraphAt(m_currentDevice);
    return graph ? graph->GetPreviewGrabStatus(status, value) : E_FAIL;
}

// Unlike the grab calls above, this one takes a device index, so a picture can be fetched from a
// device that is not current.
BOOL CDeviceManager::GetPreviewPicture(BYTE* buffer, int slot, int dev) {
    CDeviceGraph* graph = GetGraph(dev);
    return graph ? graph->GetPreviewPicture(buffer, slot) : FALSE;
}

BOOL CDeviceManager::SetPreviewPictureTarget(void* target, int dev) {
    CDeviceGraph* graph = GetGraph(dev);
    return graph ? graph->SetPreviewPictureTarget(target) : FALSE;
}

int CDeviceManager::SetSplitterCallback(SplitterSubtitleCallback callback, int dev) {
    CDeviceGraph* graph = GetGraph(dev);
    return graph ? graph->SetSplitterCallback(callback) : E_FAIL;
}

BOOL CDeviceManager::GetSubtitleInfo(int kind, void* block, int dev) {
    CDeviceGraph* graph = GetGraph(dev);
    return graph ? graph->GetSubtitleInfo(kind, block) : FALSE;
}

int CDeviceManager::StopSubtitle(int kind, int dev) {
    CDeviceGraph* graph = GetGraph(dev);
    return graph ? graph->StopSubtitle(kind) : E_FAIL;
}

// A missing device gives 0 here, while StopSubtitle gives E_FAIL, so the two cannot share one
// failure test.
int CDeviceManager::SelectDvbSubtitle(int pidAndPage, int ancillaryPage, int dev) {
    CDeviceGraph* graph = GetGraph(dev);
    return graph ? graph->SelectDvbSubtitle(pidAndPage, ancillaryPage) : FALSE;
}

int CDeviceManager::SetTeletextSubtitle(int page, int text, int value, int dev) {
    CDeviceGraph* graph = GetGraph(dev);
    return graph ? graph->SetTeletextSubtitle(page, text, value) : E_FAIL;
}

// 0 covers both a current device that reports no captions and the lack of a graph.
int CDeviceManager::HasCaptionData() {
    CDeviceGraph* graph = GraphAt(m_currentDevice);
    return graph ? graph->HasCaptionData() : 0;
}

int CDeviceManager::ResetTeletext(int dev) {
    CDeviceGraph* graph = GetGraph(dev);
    return graph ? graph->ResetTeletext() : E_FAIL;
}

int CDeviceManager::OpenTeletext(int value1, int value2, int value3, int value4, int value5, int dev) {
    CDeviceGraph* graph = GetGraph(dev);
    return graph ? graph->OpenTeletext(value1, value2, value3, value4, value5) : E_FAIL;
}

int CDeviceManager::CloseTeletext(int dev) {
    CDeviceGraph* graph = GetGraph(dev);
    return graph ? graph->CloseTeletext() : E_FAIL;
}

// Without a graph the answer is E_FAIL, which is nonzero. Compare the value instead of testing it
// as true or false.
int CDeviceManager::IsTeletextPageReady(int page, int subpage, int dev) {
    CDeviceGraph* graph = GetGraph(dev);
    return graph ? graph->IsTeletextPageReady(page, subpage) : E_FAIL;
}

int CDeviceManager::RedrawTeletext(int dev) {
    CDeviceGraph* graph = GetGraph(dev);
    return graph ? graph->RedrawTeletext() : E_FAIL;
}

// Both numbers are written by the graph alone; without one they keep the caller's values.
int CDeviceManager::GetNextTeletextPage(int* page, int* subpage, int dev) {
    CDeviceGraph* graph = GetGraph(dev);
    return graph ? graph->GetNextTeletextPage(page, subpage) : E_FAIL;
}

int CDeviceManager::GetPrevTeletextPage(int* page, int* subpage, int dev) {
    CDeviceGraph* graph = GetGraph(dev);
    return graph ? graph->GetPrevTeletextPage(page, subpage) : E_FAIL;
}

// The buffer is passed without a length, so the caller must provide the size that the graph's
// method expects.
int CDeviceManager::GetTeletextPage(int page, int subpage, BYTE* buffer, int dev) {
    CDeviceGraph* graph = GetGraph(dev);
    return graph ? graph->GetTeletextPage(page, subpage, buffer) : E_FAIL;
}

int CDeviceManager::GetTeletextPageNumbers(int* page, int* subpage, int dev) {
    CDeviceGraph* graph = GetGraph(dev);
    return graph ? graph->GetTeletextPageNumbers(page, subpage) : E_FAIL;
}

HRESULT CDeviceManager::ShowTeletextFilterPage(HWND owner, int dev) {
    CDeviceGraph* graph = GetGraph(dev);
    return graph ? graph->ShowTeletextFilterPage(owner) : E_FAIL;
}

// There is no index: the choice of audio goes to whichever device is current at the time of the
// call.
int CDeviceManager::SetAudioPid(int pid, int spdifValue) {
    CDeviceGraph* graph = GraphAt(m_currentDevice);
    return graph ? graph->SetAudioPid(pid, spdifValue) : E_FAIL;
}

HRESULT CDeviceManager::StopAnalogRecording(int) { return E_FAIL; }
HRESULT CDeviceManager::StopAnalogRecord(ChannelRecord) { return E_FAIL; }
HRESULT CDeviceManager::StartAnalogRecording(const char*, ChannelRecord, int, int) { return E_FAIL; }
HRESULT CDeviceManager::StartAnalogRecord(const char*, ChannelRecord) { return E_FAIL; }
BOOL CDeviceManager::IsAnalogTimeShifting(int) { return FALSE; }
