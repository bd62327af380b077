// The channel-list files of the frame and the last played program.
#include "app/MainFrame.h"

#include "device/ChannelList.h"

// Missing: the list files' paths, kinds and satellite grouping come with the
// frame's channel-list code. Until then no list is read (every list starts
// empty, as on a fresh installation) and nothing is written, so the files
// already there stay as they are.
ChannelRecord* CMainFrame::LoadChannelList(DWORD, bool) { return nullptr; }
void CMainFrame::SaveChannelList(ChannelRecord*, DWORD) {}
SatelliteListNode* CMainFrame::LoadSatelliteLists() { return nullptr; }
void CMainFrame::SaveSatelliteLists(SatelliteListNode*) {}
// Missing: with the satellite list nodes; none is ever loaded yet.
void CMainFrame::FreeSatelliteLists(SatelliteListNode*) {}
BOOL CMainFrame::LoadCurrentProgramFile(ChannelRecord*) { return FALSE; }
void CMainFrame::SaveCurrentProgramFile() {}
void CMainFrame::FindHighestChannelNumber() {}

void CMainFrame::FreeChannelList(ChannelRecord*& list) {
    CChannelList chain;
    chain.SetHead(list);
    chain.Clear();
    list = nullptr;
}
