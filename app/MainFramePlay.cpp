// The recording stop, as the frame's play code calls it.
#include "app/MainFrame.h"

// Missing: recording comes with the record start and finish; no recording
// runs, so none is stopped and the device's state stays as it is.
void CMainFrame::StopRecord(int) {}
