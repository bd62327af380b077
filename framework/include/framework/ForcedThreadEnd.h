// The last resort of the thread stop rule: a thread that did not end when
// asked is ended by force. Every forced end is logged to the debugger output
// and counted for the whole process (across the program and its DLLs), so
// that tests can tell a normal stop from a forced one.
#pragma once

#include <windows.h>

namespace lumarq {

// Ends the thread with TerminateThread, logs "<who> ended by force" and
// counts it. Returns what TerminateThread returned.
BOOL ForceEndThread(HANDLE thread, DWORD exitCode, const char* who);

// How many threads this process has ended by force so far; -1 when the
// count cannot be kept (its shared memory could not be made).
LONG ForcedThreadEndCount();

}  // namespace lumarq
