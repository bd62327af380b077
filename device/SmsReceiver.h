// The back-end of the USB receivers that are driven through their chip
// vendor's host library. Discovery starts it before it enumerates and
// device teardown stops it.
#pragma once

// operation 0 starts the back-end, 1 stops it; 0 on success, 1 on failure.
int SmsReceiver(int operation);
