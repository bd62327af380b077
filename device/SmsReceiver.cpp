#include "device/SmsReceiver.h"

// The host library of these USB receivers is not linked into the viewer
// yet: the back-end fails to start and to stop, as it does on a machine
// without such a receiver.
int SmsReceiver(int) { return 1; }
