// What the video windows and sub-play windows ask of the frame.
#include "app/MainFrame.h"

BOOL CMainFrame::IsDeviceRemoved() const { return m_bDeviceRemoved; }

BOOL CMainFrame::IsMultiWindowLayout() const { return GetVideoLayout() != 0; }

// Outside the frame's picture, each non-active slot has a window of its own.
BOOL CMainFrame::IsSeparateWindowLayout() const { return GetVideoLayout() == 2; }

BOOL CMainFrame::IsGuideWindowOpen() const { return FALSE; }

// The active window passes without a look at its play state. Another device passes only when its
// state is kStateStopped or 0, so a live or recording one gives FALSE.
BOOL CMainFrame::IsActiveOrIdleVideoWindow(int device) const {
    if (device == m_nActiveWindow) {
        return TRUE;
    }
    const int state = GetPlayState(FALSE, device);
    return state == kStateStopped || state == 0;
}

int CMainFrame::GetVideoGraphMode(int device) const { return GetGraphMode(FALSE, device); }

int CMainFrame::GetVideoDeviceState(int device) const { return GetPlayState(FALSE, device); }

HBITMAP CMainFrame::GetIdlePicture(int kind) const {
    switch (kind) {
    case 0:
        return m_hMainPicture;
    case 1:
        return m_hDigitalRadioPicture;
    case 2:
        return m_hFmRadioPicture;
    default:
        return nullptr;
    }
}

// The || skips the question unless this device is recording, so an idle device gives TRUE at once.
// ConfirmStopRecording is not told which device is meant.
BOOL CMainFrame::ConfirmStopDeviceRecording(int device) {
    return GetPlayState(FALSE, device) != kStateRecording || ConfirmStopRecording();
}

int CMainFrame::GetDeviceAspectCode(int) { return 0; }

// Returns 0 both without a device manager and without a playing channel, so a caller cannot tell
// these apart from a channel whose sourceType is 0.
int CMainFrame::GetPlayingSourceType(int device) {
    if (!m_pDeviceManager) {
        return 0;
    }
    const ChannelRecord* channel = m_pDeviceManager->GetPlayingChannel(device);
    return channel != nullptr ? static_cast<int>(channel->sourceType) : 0;
}

// Without a device manager the position is dropped, not kept for later.
void CMainFrame::SetVideoPosition(const RECT& rect, int device) {
    if (m_pDeviceManager) {
        m_pDeviceManager->SetVideoPosition(&rect, device, 0);
    }
}
