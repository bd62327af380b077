// Operations of the graph object that the build and the graph's threads
// call, whose work other parts of the device layer still have to supply.
// Each answers the way its callers' failure paths expect and says what is
// missing.
#include "device/DeviceGraph.h"

// Missing: the tuning of a channel record (front end, tuner model, LNB
// set-up, tone burst) and the wait for lock. Reports "not locked".
int CDeviceGraph::LockChannel(const ChannelRecord&) {
    m_lockResult = 2;
    return 0;
}

// Missing: the tune through the control nodes and the lock poll.
HRESULT CDeviceGraph::LockBDAChannel(int, int, int, int, int, int) { return E_NOTIMPL; }

// Missing: the BDA tune transaction (start changes, frequency, bandwidth,
// polarity, demodulator values, check, commit).
HRESULT CDeviceGraph::TuneTransaction(int, int, int, int, int, int) { return E_NOTIMPL; }

// Missing: the play thread. Nothing is started.
int CDeviceGraph::StartPlay(ChannelRecord*) { return 0; }

// Missing: the play-thread stop (thread wait, stream stop, PIDs off, video
// window release). No play thread can run before StartPlay exists, so there
// is nothing to stop yet.
void CDeviceGraph::StopPlayThread() {}

// Missing: the end of fast forward in time shift and in file playback.
HRESULT CDeviceGraph::StopFastForward(int) { return E_NOTIMPL; }

// Missing: the end of fast backward in time shift and in file playback.
HRESULT CDeviceGraph::StopFastBackward(int) { return E_NOTIMPL; }

// Missing: the analog capture graph (capture filter, crossbar, tuner, tees).
// An analog-mode build therefore fails.
HRESULT CDeviceGraph::BuildAnalogGraph() { return E_NOTIMPL; }

// Missing: the analog teardown. No analog graph can be built yet, so with
// none there is nothing to do.
HRESULT CDeviceGraph::DestroyAnalogGraph() { return m_pAnalogGraph ? E_NOTIMPL : S_OK; }

// Missing: the Enhanced Video Renderer insertion. Answers as for a Windows
// version that has none.
HRESULT CDeviceGraph::AddEvrRenderer() { return E_FAIL; }

// Missing: the tuner-chain rebuild of hybrid cards. The chain is not rebuilt.
int CDeviceGraph::RebuildTunerChain() { return 0; }
