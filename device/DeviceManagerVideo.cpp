// The device manager's video operations: each forwards to the graph of the
// device (CDeviceGraph's "Video renderer control" section).
#include "device/DeviceGraph.h"
#include "device/DeviceManager.h"

void CDeviceManager::ShowVideo(int on) {
    if (CDeviceGraph* graph = GetGraph(-1))
        graph->ShowVideo(on);
}

void CDeviceManager::SetVideoPosition(const RECT* rectangle, int dev, int fullScreen) {
    if (CDeviceGraph* graph = GetGraph(dev))
        graph->SetVideoPosition(rectangle, fullScreen);
}

// Finds the device by its window instead of its index and stops at the first match. If no graph
// owns the window, nothing happens.
void CDeviceManager::SetVideoPositionForWindow(const RECT* rectangle, HWND videoWindow, int fullScreen) {
    // Graphs without a video window would match a null handle, so it is turned away first.
    if (!videoWindow)
        return;
    for (const auto& graph : m_graphs) {
        if (graph && graph->GetVideoWindow() == videoWindow) {
            graph->SetVideoPosition(rectangle, fullScreen);
            return;
        }
    }
}

void CDeviceManager::ResetVideoOwner(int dev) {
    if (CDeviceGraph* graph = GetGraph(dev))
        graph->SetAnalogVideoOwner();
}

// The third pointer is not used and its target is never written. Width and height are set only by
// the graph.
int CDeviceManager::GetVideoSize(int* width, int* height, int*, int dev) {
    CDeviceGraph* graph = GetGraph(dev);
    return graph ? graph->GetVideoSize(width, height) : E_FAIL;
}

int CDeviceManager::GetAudioType(int* type, int dev) {
    CDeviceGraph* graph = GetGraph(dev);
    return graph ? graph->GetAudioType(type) : 0;
}

int CDeviceManager::GetAspectRatio(int* ratio, int dev) {
    CDeviceGraph* graph = GetGraph(dev);
    return graph ? graph->GetAspectRatio(ratio) : 0;
}

int CDeviceManager::GetProgressiveFlag(int* progressive, int dev) {
    CDeviceGraph* graph = GetGraph(dev);
    return graph ? graph->GetProgressiveFlag(progressive) : 0;
}

HRESULT CDeviceManager::SetAspectRatioMode(int mode, int dev) {
    CDeviceGraph* graph = GetGraph(dev);
    return graph ? graph->SetAspectRatioMode(mode) : E_FAIL;
}

int CDeviceManager::IsH264Active(int dev) {
    CDeviceGraph* graph = GetGraph(dev);
    return graph ? graph->IsH264Active() : 0;
}

// A negative index means the device PlayChannel started last, which need not be the current one.
// With device 0 current and 1 started beside it, -1 masks the picture of 1.
HRESULT CDeviceManager::MaskTopEdge(int on, int dev) {
    CDeviceGraph* graph = GraphAt(dev < 0 ? m_lastStartedDevice : dev);
    return graph ? graph->MaskTopEdge(on) : E_FAIL;
}

HRESULT CDeviceManager::MaskAnalogTopEdge(int) { return E_FAIL; }

HRESULT CDeviceManager::SetOverlayBitmap(HDC source, int width, int height, int dev) {
    CDeviceGraph* graph = GetGraph(dev);
    if (!graph)
        return E_FAIL;
    // S_FALSE tells a disabled overlay from a missing device, but it still passes SUCCEEDED. A
    // caller that needs the bitmap shown must compare with S_OK.
    if (!m_overlayEnabled)
        return S_FALSE;
    return graph->SetOverlayBitmap(source, width, height);
}

// The pointers are both input and output, and all five are required. The array order brightness,
// hue, sharpness, contrast, saturation is shared with SetVideoProcAmpEx and ResetVideoProcAmp and
// must stay the same in all three.
int CDeviceManager::ReadVideoProcAmp(int* brightness, int* hue, int* sharpness, int* contrast, int* saturation) {
    CDeviceGraph* graph = GetGraph(-1);
    int* outputs[5] = {brightness, hue, sharpness, contrast, saturation};
    for (int* output : outputs) {
        if (!output)
            return 0;
    }
    // The graph works on a copy that starts with the caller's values. They are written back only
    // on success, so a failed read changes none of them.
    int levels[5] = {};
    for (int i = 0; i < 5; ++i)
        levels[i] = *outputs[i];
    if (!graph || !graph->ReadVideoProcAmp(levels))
        return 0;
    for (int i = 0; i < 5; ++i)
        *outputs[i] = levels[i];
    return 1;
}

int CDeviceManager::SetVideoProcAmpEx(int brightness, int hue, int sharpness, int contrast, int saturation,
                                      int dev) {
    CDeviceGraph* graph = GetGraph(dev);
    const int levels[5] = {brightness, hue, sharpness, contrast, saturation};
    return graph ? graph->SetVideoProcAmpEx(levels) : 0;
}

// Works like ReadVideoProcAmp but on the analog device, not the one GetGraph(-1) gives. A null
// pointer among the five ends it before the graph is called.
int CDeviceManager::ResetVideoProcAmp(int* brightness, int* hue, int* sharpness, int* contrast, int* saturation) {
    CDeviceGraph* graph = GraphAt(m_analogDevice);
    int* outputs[5] = {brightness, hue, sharpness, contrast, saturation};
    int levels[5] = {};
    for (int i = 0; i < 5; ++i) {
        if (!outputs[i])
            return 0;
        levels[i] = *outputs[i];
    }
    if (!graph || !graph->ResetVideoProcAmp(levels))
        return 0;
    for (int i = 0; i < 5; ++i)
        *outputs[i] = levels[i];
    return 1;
}

// Applies to every graph that exists at the time of the call, and the manager keeps no copy of the
// value here. SetSpdifPassThrough does the same.
void CDeviceManager::SetUseEvr(int on) {
    for (const auto& graph : m_graphs) {
        if (graph)
            graph->SetUseEvr(on);
    }
}

void CDeviceManager::SetSpdifPassThrough(int on, int force) {
    for (const auto& graph : m_graphs) {
        if (graph)
            graph->SetSpdifPassThrough(on, force);
    }
}

// An empty optional is the answer when there is no graph, so callers must test it before using the
// title.
std::optional<std::string> CDeviceManager::GetPlayFileTitle(int dev, BOOL fullPath) {
    const CDeviceGraph* graph = GetGraph(dev);
    if (!graph)
        return std::nullopt;
    return graph->GetPlayFileTitle(fullPath);
}
