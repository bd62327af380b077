// Small frame services that creation and close call.
#include "app/MainFrame.h"

// Missing: the system country, snapshot mode, teletext language and picture
// settings come with the frame's remaining services; until then the devices
// keep their own defaults.
void CMainFrame::InitSystemCountry() {}
void CMainFrame::SetSnapshotMode(int) {}
void CMainFrame::InitTeletextLanguage() {}
void CMainFrame::SetPictureAdjust() {}

// Missing: the remote control's raw input comes with the remote-control
// code; until then only the keyboard reaches the frame.
void CMainFrame::RegisterRemoteInput() {}

// Missing: the setup wizard comes with the setup pages; FALSE: not shown.
BOOL CMainFrame::RunSetupWizard() { return FALSE; }

// Missing: the mixer inputs "FMAudioSelect" and "AVAudioSelect" are put back
// by the audio services; until then the mixer stays as playback left it.
void CMainFrame::RestoreSoundMixer() {}
