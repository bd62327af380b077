// Process-wide values of the viewer (declared in ViewerApp.h).
#include "app/ViewerApp.h"

UINT g_uCloseMessage = 0;
int g_bPasswordSet = 0;
int g_nTunerCount = 0;
int g_bWizardAnalogTuner = 0;
int g_bWizardSatelliteTuner = 0;
int g_bWizardTerrestrialTuner = 0;
int g_bWizardCableTuner = 0;
int g_bCreateFailed = 0;
int g_bOpenScanSheetFirst = 0;
int g_bCommandLineW = 0;
int g_bPlayRequested = 0;
