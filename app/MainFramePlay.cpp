// Starting and stopping playback and recording, as the frame's spine calls
// them.
#include "app/MainFrame.h"

// Missing: playback start and stop come with the frame's play code. Until
// then a stop changes no device's state, which the callers take as a stop
// that made no progress, and a start plays nothing.
void CMainFrame::StopPlay() {}
void CMainFrame::StopDevicePlay(int) {}
void CMainFrame::StopRecord(int) {}
void CMainFrame::StartPlay(ChannelRecord*) {}
// Missing: with the frame's play code; the frame holds nothing to release
// yet.
void CMainFrame::ReleasePlaybackResources() {}
