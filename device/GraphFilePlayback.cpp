// Playing a recorded file through the receive filter of the playback graph.
#include <cstring>

#include "device/DeviceGraph.h"
#include "dshow/GraphTeardown.h"
#include "lumarq/WindowMessages.h"

// Switches the graph from its live source to a recorded file. The path is checked and loaded
// first, so a refusal there changes nothing; then the time-shift parts come out and decoder and
// renderer are renewed. The receive pin is rendered before the video window is attached and the
// graph runs.
int CDeviceGraph::PlayFile(const char* path, int streamType, int keepAnalog) {
    if (!path || !m_pReceivePlayback || !m_pReceiveGraph || std::strlen(path) >= sizeof(m_playFilePath))
        return 0;
    // A file that does not load leaves the graph as it was.
    if (FAILED(m_pReceivePlayback->LoadFile(path)))
        return 0;
    // Makes the next StopPlayThread reset the graph's filters instead of keeping the chain
    // rendered for the file.
    m_resetFilters = TRUE;
    if (m_pAnalogCaptureFilter && !keepAnalog)
        DestroyAnalogGraph();
    RemoveAndRelease(m_pGraph.get(), m_pTimeShiftFilter);
    m_pTimeShiftInputPin.Reset();
    m_pTimeShiftOutputPin.Reset();
    m_pTimeShiftControl.Reset();
    m_pDvdBurnControl.Reset();
    AddVideoDecoder();
    if (m_rendererMode == 1)
        SetupVideoRenderer();
    RenewDisconnectedVmr9();
    m_playSourceType = kPlaySourceFilePlayback;
    m_pReceiveGraph->SetStreamType(streamType);
    if (!m_pVideoWindow || !m_pMediaControl || !m_pReceiveOutputPin) {
        m_pReceivePlayback->CloseFile();
        return 0;
    }
    m_pGraph->Render(m_pReceiveOutputPin.get());
    if (m_rendererMode == 0)
        SetRendererColourKey(0x100010);
    AttachVideo(nullptr);
    ApplyDisplayOption();
    m_pMediaControl->Run();
    SendMessageW(m_notifyWindow, WM_APP_EPG_VIDEO_PANE, 0, 0);
    m_pVideoWindow->put_Visible(OATRUE);
    SetOutputSwitch(1);
    if (streamType == 1)
        SendMessageW(m_notifyWindow, WM_APP_RENDER_COMPLETE, 0, m_slotIndex);
    // The length test at the top has left room for the terminating null.
    std::strcpy(m_playFilePath, path);
    return 1;
}
