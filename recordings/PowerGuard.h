// Keeps the PC awake while the viewer plays, records or scans, and gives the
// user's power settings back afterwards. The class has no data: callers make
// one on the stack per call. What it saved lives in this process, in
// "PowerMgrFile.mgr" in the program folder and in values of the program's
// registry key, so that a later call or the next start can restore it.
#pragma once

#include <windows.h>

class PowerPlatform;

class CPowerGuard {
public:
    // Mode 0 guards, any other mode restores; the flag also takes the screen
    // saver and the monitor's power-saving modes along. A call with the mode
    // of the last call that succeeded does nothing. Guarding holds the
    // calling (window) thread's execution state: continuous, system and,
    // with the flag, display; restoring lets it go.
    void SetPowerMode(int mode, BOOL screenSaver);
    void DisableScreenSaver(BOOL on);
    // Suspends with hibernation when the flag is set: the platform's answer.
    BOOL Hibernate(BOOL flag);
    // On: the active scheme's battery processor throttling is turned off.
    // Off: the processor policy saved in this run goes back.
    void SetProcessorPowerScheme(BOOL on);

    // The platform the guard calls; null gives back the system's own.
    static void SetPlatform(PowerPlatform* platform);
    // The program's key under HKEY_LOCAL_MACHINE ("PATH" and the saved
    // screen-saver states); null gives back "Software\Nerova\Solvane".
    static void SetProgramKey(const char* path);
    // Forgets what this process saved, as at its start.
    static void ResetProcessState();
};
