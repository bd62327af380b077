#include "app/MainFrame.h"

#include "app/LanguageFile.h"
#include "app/ViewerApp.h"
#include "app/ViewerWindows.h"
#include "device/ChannelList.h"
#include "app/resource.h"
#include "lumarq/WindowMessages.h"

IMPLEMENT_DYNCREATE(CMainFrame, CFrameWnd)

HANDLE g_hSubtitleEvents[kSlotCount] = {};
CString g_strSkinFolder;

BEGIN_MESSAGE_MAP(CMainFrame, CFrameWnd)
    ON_WM_CREATE()
    ON_WM_CLOSE()
    ON_WM_TIMER()
    ON_MESSAGE(WM_APP_SORT_COLUMN, OnSortColumn)
    ON_MESSAGE(WM_POWERBROADCAST, OnPowerBroadcast)
    ON_MESSAGE(WM_APP_SIGNAL_UPDATE, OnSignalUpdate)
    ON_MESSAGE(WM_APP_SHOW_CI_MENU, OnShowCiMenu)
    ON_MESSAGE(WM_APP_STOP_MONITOR, OnStopMonitor)
END_MESSAGE_MAP()

namespace {

// Another program asks its own window of this class to make way.
constexpr const char* kKestrunClass = "KestrunClass";
constexpr UINT kKestrunMakeWay = 5025;

// The data program of the same family; the viewer does not run beside it.
constexpr const char* kFernlinkClass = "FernlinkClass";
constexpr const char* kFernlinkRunning = "Fernlink is running in your system, please close it first!";

constexpr const char* kProgramName = "Lumarq";

}  // namespace

CMainFrame::CMainFrame() : m_clock(std::make_unique<SystemFrameClock>()) {
    if (HWND other = ::FindWindowA(kKestrunClass, nullptr)) {
        ::SendMessageA(other, kKestrunMakeWay, 0, 0);
    }
}

CMainFrame::~CMainFrame() = default;

BOOL CMainFrame::RegisterFrameClass() {
    WNDCLASSA windowClass{};
    windowClass.style = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS;
    windowClass.lpfnWndProc = AfxWndProc;
    windowClass.hInstance = AfxGetInstanceHandle();
    windowClass.hIcon = ::LoadIconA(AfxGetResourceHandle(), MAKEINTRESOURCEA(IDR_MAINFRAME));
    windowClass.hCursor = ::LoadCursorA(nullptr, IDC_ARROW);
    windowClass.lpszClassName = kClassName;
    return AfxRegisterClass(&windowClass);
}

BOOL CMainFrame::PreCreateWindow(CREATESTRUCT& cs) {
    if (!CFrameWnd::PreCreateWindow(cs)) {
        return FALSE;
    }
    // No menu bar: menu 128 only names the commands.
    if (cs.hMenu != nullptr) {
        ::DestroyMenu(cs.hMenu);
        cs.hMenu = nullptr;
    }
    cs.style &= ~WS_BORDER;
    cs.dwExStyle &= ~WS_EX_CLIENTEDGE;
    cs.lpszClass = kClassName;
    return TRUE;
}

int CMainFrame::OnCreate(LPCREATESTRUCT cs) {
    ::OutputDebugStringA("CMainFrame::OnCreate begin\n");
    if (CFrameWnd::OnCreate(cs) == -1) {
        return -1;
    }
    if (::FindWindowA(kFernlinkClass, nullptr) != nullptr) {
        MessageBox(kFernlinkRunning, nullptr, MB_ICONEXCLAMATION | MB_OK);
        if (::FindWindowA(kFernlinkClass, nullptr) != nullptr) {
            g_bCreateFailed = 1;
            return -1;
        }
    }

    SetWindowText(kProgramName);
    AfxGetApp()->SetAppName(kProgramName);

    LoadSaveProgramClasses(0);
    LoadSaveSetupPages(0);

    int guideFlag = 0;
    if (!ParseWindowPos(m_settings.epgWindowPos, m_rcGuide, guideFlag)) {
        m_rcGuide = RECT{};
    }
    m_bGuideMaximised = guideFlag >= 1;

    ::OutputDebugStringA("CMainFrame::OnCreate end\n");
    return 0;
}

void CMainFrame::OnClose() {
    ::OutputDebugStringA("CMainFrame::OnClose begin\n");
    // A frame that refused to come up saves nothing: a fresh installation
    // keeps its first-run mark for the next start.
    if (!g_bCreateFailed) {
        LoadSaveSetupPages(1);
        LoadSaveProgramClasses(1);
        SaveSettings();
    }
    ::OutputDebugStringA("CMainFrame::OnClose end\n");
    CFrameWnd::OnClose();
}

void CMainFrame::LoadSettings() { m_settings.Load(); }

void CMainFrame::SaveSettings() {
    // Without a device manager the audio decoder's pass-through, which Save
    // reports, has no device to go to.
    m_settings.Save(CurrentWindowPositions());
}

WindowPositions CMainFrame::CurrentWindowPositions() const {
    WindowPositions positions;
    if (m_hWnd == nullptr || IsIconic()) {
        positions.frameShow = WindowPositions::FrameShow::Minimised;   // the stored text stays
    } else if (IsZoomed()) {
        positions.frameShow = WindowPositions::FrameShow::Maximised;
    } else {
        GetWindowRect(&positions.frameRect);
    }
    positions.guideRect = m_rcGuide;
    positions.guideMaximised = m_bGuideMaximised != FALSE;
    return positions;
}

void CMainFrame::LoadSaveProgramClasses(int save) {
    if (save) {
        m_setupFiles.SaveProgramClasses(m_settings.appPath, m_settings.language);
    } else {
        m_setupFiles.LoadProgramClasses(m_settings.appPath, m_settings.language, g_strLanguageFile);
    }
}

void CMainFrame::LoadSaveSetupPages(int save) {
    if (save) {
        m_setupFiles.SaveSetupPages(m_settings.appPath);
    } else {
        m_setupFiles.LoadSetupPages(m_settings.appPath);
    }
}

CString CMainFrame::LoadLangText(int id) const {
    CString key;
    key.Format("%d", id);
    CString text = GetLangString(g_strLanguageFile, key);
    if (text.IsEmpty()) {
        char buffer[1024] = {};
        ::LoadStringA(AfxGetResourceHandle(), static_cast<UINT>(id), buffer, sizeof buffer);
        text = buffer;
    }
    return text;
}

// The sheets' pages are not built yet. Until they are, the sheets say what is
// missing and fail, so that start-up keeps the first-run mark for a start
// that can show them.
BOOL CMainFrame::RunChannelScanSheet() {
    ::OutputDebugStringA("CMainFrame::RunChannelScanSheet: not shown, its pages are missing "
                         "(easy setup, satellite, cable, ClearQAM, terrestrial, analog TV, FM, device)\n");
    return FALSE;
}

BOOL CMainFrame::RunPropertiesSheet() {
    ::OutputDebugStringA("CMainFrame::RunPropertiesSheet: not shown, its pages are missing "
                         "(program list, analog channels, CI menu, playback, system)\n");
    return FALSE;
}

void CMainFrame::HandleChannelKey(UINT) {
    // Missing: the numeric channel entry comes with the frame's channel
    // handling; until then a digit key selects nothing.
}

void CMainFrame::NoteSortColumn(int column) {
    m_bSortAscending = column == m_nSortColumn ? !m_bSortAscending : TRUE;
    m_nSortColumn = column;
}

LRESULT CMainFrame::OnSortColumn(WPARAM column, LPARAM) {
    NoteSortColumn(static_cast<int>(column));
    return 0;
}

void CMainFrame::SetVolumeLevel(unsigned level) {
    m_settings.volume = level;
}

void CMainFrame::SetGraphMode(int mode, BOOL lastStarted, int device) {
    if (m_pDeviceManager) {
        m_pDeviceManager->SetGraphMode(mode, lastStarted ? 100 : device);
    }
}

int CMainFrame::GetGraphMode(BOOL lastStarted, int device) const {
    return m_pDeviceManager ? m_pDeviceManager->GetGraphMode(lastStarted ? 100 : device) : 0;
}

void CMainFrame::SetPlayState(int state, BOOL lastStarted, int device) {
    if (m_pDeviceManager) {
        m_pDeviceManager->SetDeviceState(state, lastStarted ? 100 : device);
    }
}

int CMainFrame::GetPlayState(BOOL lastStarted, int device) const {
    return m_pDeviceManager ? m_pDeviceManager->GetDeviceState(lastStarted ? 100 : device) : kStateStopped;
}
