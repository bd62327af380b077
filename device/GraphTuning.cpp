// Tuning a channel record and waiting for the lock: the operations the play
// thread and the BDA build call. Until their work is supplied each answers
// the way its callers' failure paths expect.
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
