// The viewer's application object: decides whether this process may run (one
// instance at a time, and not beside the other program's guard), prepares
// the class library, creates the main frame with its settings, probes the
// receivers on a fresh installation and opens the first-run sheets.
#pragma once

#include <windows.h>

#include "framework/Ui.h"

// Process-wide values that start-up sets and the frame and pages read.
extern UINT g_uCloseMessage;          // the registered close request of other programs
extern int g_bPasswordSet;            // a parental password is stored
extern int g_nTunerCount;             // tuners the device manager reported
extern int g_bWizardAnalogTuner;      // exactly one tuner was found, of this family
extern int g_bWizardSatelliteTuner;
extern int g_bWizardTerrestrialTuner;
extern int g_bWizardCableTuner;
extern int g_bCreateFailed;           // the frame refused to come up
extern int g_bOpenScanSheetFirst;     // a first run opens the channel-scan sheet
extern int g_bCommandLineW;           // started with "/w"
// A play was asked for: set when the list starts a channel and while the
// active device is live, cleared by the play and stop paths.
extern int g_bPlayRequested;

class CTVViewerApp : public CWinApp {
public:
    CTVViewerApp();

    BOOL InitInstance() override;
    // Closes the single-instance mutex while still owning it: the system
    // then abandons it.
    int ExitInstance() override;

    afx_msg void OnAppAbout();

private:
    // Counts the receivers once on a fresh installation and notes the family
    // of a lone tuner for the setup wizard.
    void ProbeReceivers();
    // After the setup wizard: the channel-scan sheet or the settings sheet.
    // FALSE when it could not be shown.
    BOOL OpenFirstRunSheet();

    HANDLE m_hSingleInstanceMutex = nullptr;

    DECLARE_MESSAGE_MAP()
};
