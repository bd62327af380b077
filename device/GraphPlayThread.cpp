// The play thread of a channel: started by the play request, stopped before
// the graph changes. Until its work is supplied nothing is started.
#include "device/DeviceGraph.h"

// Missing: the play thread. Nothing is started.
int CDeviceGraph::StartPlay(ChannelRecord*) { return 0; }

// Missing: the play-thread stop (thread wait, stream stop, PIDs off, video
// window release). No play thread can run before StartPlay exists, so there
// is nothing to stop yet.
void CDeviceGraph::StopPlayThread() {}
