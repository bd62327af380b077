#include "app/ViewerApp.h"

#include "app/DeviceKindGroups.h"
#include "app/LanguageFile.h"
#include "app/MainFrame.h"
#include "skin/windows/SplashWnd.h"
#include "app/StartupDialogs.h"
#include "app/ViewerCommandLine.h"
#include "app/resource.h"
#include "device/DeviceManager.h"

namespace {

constexpr const char* kCloseMessageName = "{CAE549C8-83E9-4266-8AE4-2051746EA788}";
constexpr const char* kSingleInstanceMutex = "{A3673CEC-FD36-42af-8ABC-394DBBA881F2}";
// Guard of another program, not of this package: while it exists the viewer
// does not start.
constexpr const char* kOtherProgramMutex = "{7D8852F5-4684-4a73-96BC-9058DCD7EBD7}";
constexpr const char* kRegistryKey = "Pellmark Technology";

// "FirstRun": a fresh installation, and the setup wizard has run.
constexpr DWORD kFreshInstallation = 2;
constexpr DWORD kWizardDone = 1;

// Receivers that work through the outside source filter: one bit each from
// 0x200 to 0x10000.
bool IsSingleSourceFilterKind(DWORD kinds) {
    return kinds >= 0x200 && kinds <= 0x10000 && (kinds & (kinds - 1)) == 0;
}

}  // namespace

BEGIN_MESSAGE_MAP(CTVViewerApp, CWinApp)
    ON_COMMAND(ID_APP_ABOUT, OnAppAbout)
END_MESSAGE_MAP()

// The frame names the application once it is created.
CTVViewerApp::CTVViewerApp() : CWinApp("") {}

BOOL CTVViewerApp::InitInstance() {
    ::OutputDebugStringA("CTVViewerApp::InitInstance begin\n");
    g_uCloseMessage = ::RegisterWindowMessageA(kCloseMessageName);

    m_hSingleInstanceMutex = ::CreateMutexA(nullptr, TRUE, kSingleInstanceMutex);
    if (::GetLastError() == ERROR_ALREADY_EXISTS) {
        if (HWND running = ::FindWindowA(CMainFrame::kClassName, nullptr)) {
            ::SetForegroundWindow(running);
        }
        return FALSE;
    }
    if (HANDLE other = ::OpenMutexA(MUTEX_ALL_ACCESS, FALSE, kOtherProgramMutex)) {
        ::CloseHandle(other);
        return FALSE;
    }

    AfxEnableControlContainer();
    AfxOleInit();
    CSplashWnd::EnableSplashScreen(TRUE);
    Enable3dControls();
    SetRegistryKey(kRegistryKey);

    auto* frame = new CMainFrame;
    m_pMainWnd = frame;
    CMainFrame::RegisterFrameClass();
    frame->LoadSettings();

    RegistrySettings& settings = frame->GetSettings();
    g_strLanguageFile = MakeLanguageFilePath(settings.appPath, settings.language);
    g_bPasswordSet = settings.password.IsSet() ? 1 : 0;
    if (settings.firstRun == kFreshInstallation) {
        ProbeReceivers();
    }

    // A frame that refused to come up is gone with its window, and the
    // message loop ends at once. A load that failed otherwise may not have
    // posted that end, so start-up stops here.
    const BOOL loaded = frame->LoadFrame(IDR_MAINFRAME, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE, nullptr, nullptr);
    if (!loaded && !g_bCreateFailed) {
        m_pMainWnd = nullptr;
        return FALSE;
    }
    if (!g_bCreateFailed) {
        frame->ShowWindow(SW_SHOW);
        frame->UpdateWindow();
        // A sheet that could not be shown leaves the mark for the next start.
        if (settings.firstRun == kWizardDone && OpenFirstRunSheet()) {
            settings.firstRun = 0;
        }
    }

    g_bCommandLineW = HasWaitSwitch(::GetCommandLineA()) ? 1 : 0;
    return TRUE;
}

void CTVViewerApp::ProbeReceivers() {
    DWORD kinds = 0;
    {
        CDeviceManager devices;
        devices.Initshow();
        kinds = devices.GetAllDeviceKinds();
        g_nTunerCount = devices.GetTunerCount();
        devices.CloseDevices();
    }

    if (g_nTunerCount != 1 || kinds == 0) {
        return;
    }
    if (kinds & kAnalogKinds) {
        g_bWizardAnalogTuner = 1;
    } else if (kinds & kSatelliteKinds) {
        g_bWizardSatelliteTuner = 1;
    } else if (kinds & kTerrestrialKinds) {
        g_bWizardTerrestrialTuner = 1;
    } else if (kinds & kWizardCableKinds) {
        g_bWizardCableTuner = 1;
    }
}

// Whole kind words are compared, not bits: a machine with receivers of
// several kinds gets the settings sheet unless the frame asked for the scan.
BOOL CTVViewerApp::OpenFirstRunSheet() {
    auto* frame = static_cast<CMainFrame*>(m_pMainWnd);
    const DWORD kinds = frame->GetAllDeviceKinds();
    if (kinds == kCableTuner || kinds == kClearQamTuner) {
        g_bOpenScanSheetFirst = 1;
    }
    if (IsSingleSourceFilterKind(kinds)) {
        g_bOpenScanSheetFirst = 1;
        return frame->RunChannelScanSheet();
    }
    if (g_bOpenScanSheetFirst) {
        return frame->RunChannelScanSheet();
    }
    return frame->RunPropertiesSheet();
}

int CTVViewerApp::ExitInstance() {
    if (m_hSingleInstanceMutex != nullptr) {
        ::CloseHandle(m_hSingleInstanceMutex);
        m_hSingleInstanceMutex = nullptr;
    }
    return CWinApp::ExitInstance();
}

void CTVViewerApp::OnAppAbout() {
    if (AfxGetMainWnd() == nullptr) {
        return;
    }
    CAboutDlg about;
    about.DoModal();
}

CTVViewerApp theApp;
