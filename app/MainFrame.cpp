// Construction, accessors, the dispatch table and the frame's own commands
// and private messages.
#include "app/MainFrame.h"

#include "app/LanguageFile.h"
#include "app/StartupDialogs.h"
#include "app/ViewerApp.h"
#include "app/ViewerWindows.h"
#include "app/resource.h"
#include "device/ChannelList.h"
#include "device/DeviceManager.h"
#include "recordings/PowerGuard.h"
#include "lumarq/CommandIds.h"
#include "lumarq/WindowMessages.h"
#include "skin/SkinFile.h"
#include "skin/windows/MainPanel.h"

// Lets the class library create the frame from its run-time class, for which the class needs a
// constructor without arguments.
IMPLEMENT_DYNCREATE(CMainFrame, CFrameWnd)

HANDLE g_hSubtitleEvents[kSlotCount] = {};
CString g_strSkinFolder;

// In the order in which the class library searches it; the entries of the
// other handlers go in their places.
BEGIN_MESSAGE_MAP(CMainFrame, CFrameWnd)
    ON_WM_CREATE()
    ON_WM_CLOSE()
    ON_WM_TIMER()
    ON_WM_PAINT()
    ON_WM_DESTROY()
    // Information display, audio, video and signal commands, remote input,
    // dialog launchers; Page Up and Down ahead of any key range.
    // Channel switching.
    ON_WM_KEYDOWN()
    // The digits' accelerators are character ones without a handler: the
    // key-down already entered the digit.
    ON_COMMAND_RANGE(ID_KEY_ESC, ID_KEY_ESC, OnChannelEntry)
    ON_COMMAND(ID_CMD_CHANNEL_UP, OnCmdChannelUp)
    ON_COMMAND(ID_CMD_CHANNEL_DOWN, OnCmdChannelDown)
    ON_COMMAND_RANGE(ID_KEY_LEFT, ID_KEY_DOWN, OnCmdMoveSelection)
    ON_COMMAND_RANGE(ID_ASPECT_USER_DEFINITION, ID_ASPECT_16_9, OnCmdAspect)
    ON_COMMAND(ID_KEY_PAGE_UP, OnCmdChannelUpKey)
    ON_COMMAND(ID_KEY_PAGE_DOWN, OnCmdChannelDownKey)
    ON_UPDATE_COMMAND_UI(ID_CMD_CHANNEL_UP, OnUpdateCmdChannelUpDown)
    ON_UPDATE_COMMAND_UI(ID_CMD_CHANNEL_DOWN, OnUpdateCmdChannelUpDown)
    ON_UPDATE_COMMAND_UI(ID_CMD_LAST_CHANNEL, OnUpdateCmdLastChannel)
    ON_WM_LBUTTONDBLCLK()
    ON_WM_NCLBUTTONDBLCLK()
    ON_COMMAND(ID_CMD_LEFT_RIGHT_SPEAKER_CTRL, OnCmdSpeakerCycle)
    ON_MESSAGE(WM_APP_DVD_BURN_PROGRESS, OnDvdBurnProgress)
    ON_MESSAGE(WM_APP_DVD_FINALIZED, OnDvdFinalized)
    ON_MESSAGE(WM_APP_BURN_FINISHED, OnBurnFinished)
    ON_COMMAND(ID_CMD_FM, OnCmdFm)
    ON_UPDATE_COMMAND_UI(ID_CMD_FM, OnUpdateCmdFm)
    ON_COMMAND(ID_CMD_VOLUME_INCREASE, OnCmdVolumeIncrease)
    ON_COMMAND(ID_CMD_VOLUME_DECREASE, OnCmdVolumeDecrease)
    ON_COMMAND(ID_CMD_MUTE, OnCmdMute)
    ON_COMMAND(ID_DSP_PROGRAM_NAME, OnCmdProgramName)
    ON_COMMAND(ID_CMD_SUBTITLE, OnCmdSubTitle)
    ON_UPDATE_COMMAND_UI(ID_CMD_SUBTITLE, OnUpdateCmdSubTitle)
    ON_COMMAND(ID_CMD_LANGUAGE, OnCmdLanguage)
    ON_UPDATE_COMMAND_UI(ID_CMD_LANGUAGE, OnUpdateCmdLanguage)
    ON_COMMAND(ID_CMD_HYPERLINK_CAPTURE, OnCmdHyperLinkCapture)
    ON_COMMAND(ID_CMD_LINKS, OnCmdLinks)
    ON_COMMAND_RANGE(ID_LINK_FIRST, ID_LINK_LAST, OnCmdLink)
    ON_COMMAND(ID_CMD_HIBERNATE, OnCmdHibernate)
    ON_MESSAGE(WM_APP_HIBERNATE, OnHibernate)
    ON_COMMAND(ID_CMD_PROPERTIES, OnCmdProperties)
    ON_COMMAND(ID_CMD_CHANNEL_SCAN, OnCmdChannelScan)
    ON_COMMAND(ID_CMD_EPG, OnCmdEpg)
    ON_UPDATE_COMMAND_UI(ID_CMD_EPG, OnUpdateCmdEpg)
    ON_COMMAND(ID_CMD_CAPTURE, OnCapture)
    ON_COMMAND(ID_CMD_RECORD, OnCmdRecord)
    ON_UPDATE_COMMAND_UI(ID_CMD_RECORD, OnUpdateCmdRecord)
    ON_COMMAND(ID_CMD_RECORD_LIST, OnCmdRecordList)
    ON_COMMAND(ID_CMD_RECORD_LIST_REMOVE_CTR, OnCmdRecordListRemoveCtr)
    ON_MESSAGE(WM_APP_BEGIN_RECORD, OnBeginRecordRequest)
    ON_COMMAND(ID_CMD_ZOOM_PLUS, OnCmdFunctionNotSupported)
    ON_COMMAND(ID_CMD_ZOOM_MINUS, OnCmdFunctionNotSupported)
    ON_COMMAND(ID_CMD_SUB_PICTURE_PIP, OnCmdFunctionNotSupported)
    ON_MESSAGE(WM_DEVICECHANGE, OnDeviceChange)
    ON_MESSAGE(WM_APP_GRAPH_EVENT, OnGraphEvent)
    ON_MESSAGE(WM_APP_STOP_PLAY_ASYNC, OnStopPlayAsync)
    ON_MESSAGE(WM_INPUT, OnRawInput)
    ON_MESSAGE(WM_APP_FLAG_13A0, OnHibernateRequest)
    ON_MESSAGE(WM_APP_TTX_NOTIFY, OnIgnoredMessage)
    ON_MESSAGE(WM_DISPLAYCHANGE, OnIgnoredMessage)
    ON_COMMAND(ID_CMD_TOP_MOST, OnCmdTopMost)
    ON_COMMAND(ID_CMD_EXTEND_PANNEL, OnCmdExtendPannel)
    ON_COMMAND(ID_CMD_MULTI_CAPTURE, OnCmdNothing)
    ON_COMMAND(ID_CMD_ADVANCE_EPG, OnCmdNothing)
    ON_UPDATE_COMMAND_UI(ID_CMD_ADVANCE_EPG, OnUpdateCmdNothing)
    ON_MESSAGE(WM_APP_DOWNLOAD_PROGRESS, OnDownloadProgress)
    ON_MESSAGE(WM_APP_SORT_COLUMN, OnSortColumn)
    ON_MESSAGE(WM_APP_TRICK_BOUNDARY, OnTrickBoundary)
    ON_MESSAGE(WM_APP_PLAYBACK_END, OnPlaybackEnd)
    ON_MESSAGE(WM_APP_RENDER_COMPLETE, OnRenderComplete)
    ON_MESSAGE(WM_POWERBROADCAST, OnPowerBroadcast)
    ON_MESSAGE(WM_APP_SIGNAL_UPDATE, OnSignalUpdate)
    ON_MESSAGE(WM_APP_SHOW_CI_MENU, OnShowCiMenu)
    ON_MESSAGE(WM_APP_STOP_MONITOR, OnStopMonitor)
    ON_MESSAGE(WM_APP_CLOSE_TOP_POPUP, OnCloseTopPopup)
    ON_MESSAGE(WM_APP_SCAN_PROGRESS, OnScanProgress)
    ON_MESSAGE(WM_APP_SCAN_PROGRAMS, OnScanPrograms)
    ON_MESSAGE(WM_APP_SCAN_PROGRAM_FOUND, OnScanProgramFound)
    ON_MESSAGE(WM_APP_SCAN_FINISHED, OnScanFinished)
    ON_MESSAGE(WM_APP_SCAN_ENDED, OnScanEnded)
    ON_MESSAGE(WM_APP_ANALOG_SCAN_DONE, OnAnalogScanDone)
    ON_REGISTERED_MESSAGE(g_uCloseMessage, OnRegisteredClose)
    // Window geometry, video layout, keys, mouse and system commands.
    ON_WM_SIZE()
    ON_WM_SIZING()
    ON_WM_WINDOWPOSCHANGED()
    ON_WM_SYSCOMMAND()
    ON_WM_MOUSEMOVE()
    ON_WM_CONTEXTMENU()
    ON_MESSAGE(WM_APPCOMMAND, OnAppCommand)
    ON_MESSAGE(WM_APP_SWITCH_VIDEO_WINDOW, OnSwitchVideoWindow)
    ON_MESSAGE(WM_APP_LAYOUT_WINDOWS, OnLayoutWindows)
    ON_MESSAGE(WM_APP_VIDEO_WINDOW_EVENT, OnVideoWindowEvent)
    ON_MESSAGE(WM_APP_PROGRAM_CHANGED, OnProgramChanged)
    ON_COMMAND(ID_CMD_SINGLE, OnCmdSingle)
    ON_COMMAND(ID_CMD_PIP, OnCmdPip)
    ON_COMMAND(ID_CMD_POP, OnCmdPop)
    ON_COMMAND(ID_CMD_PIP_POP_RC, OnCmdPipPopRC)
    ON_COMMAND(ID_CMD_PIP_POP_SWITCH, OnCmdPIPPOPSwitch)
    ON_COMMAND(ID_CMD_VIDEO_WINDOW_SWITCH, OnCmdVideoWindowSwitch)
    ON_COMMAND_RANGE(ID_CMD_RED, ID_CMD_BLUE, OnCmdColourKey)
    ON_UPDATE_COMMAND_UI(ID_CMD_SINGLE, OnUpdateCmdSingle)
    ON_UPDATE_COMMAND_UI(ID_CMD_PIP, OnUpdateCmdPip)
    ON_UPDATE_COMMAND_UI(ID_CMD_POP, OnUpdateCmdPop)
    ON_UPDATE_COMMAND_UI(ID_CMD_PIP_POP_SWITCH, OnUpdateCmdPIPPOPSwitch)
    ON_UPDATE_COMMAND_UI(ID_CMD_VIDEO_WINDOW_SWITCH, OnUpdateCmdVideoWindowSwitch)
    ON_COMMAND(ID_CMD_MINIMIZE, OnCmdMinimize)
    ON_COMMAND(ID_CMD_FULL_SCREEN_RESTORE, OnCmdFullScreen)
    ON_COMMAND(ID_CMD_FULL_SCREEN, OnCmdFullScreen)
    ON_UPDATE_COMMAND_UI(ID_CMD_FULL_SCREEN, OnUpdateCmdFullScreen)
    ON_COMMAND(ID_CMD_CONTROL_PANEL, OnCmdControlPanel)
    ON_COMMAND(ID_CMD_SHOW_PANEL_FULLSCREEN, OnCmdShowPanelFullScreen)
    // Favourite window, skin choice, speakers, play list and sources, device
    // services.
    ON_COMMAND(ID_CMD_FAVORITE_LIST, OnCmdFavoriteList)
    ON_COMMAND(ID_CMD_FAVORITE_LIST_KEY, OnCmdFavoriteList)
    ON_UPDATE_COMMAND_UI(ID_CMD_FAVORITE_LIST, OnUpdateCmdFavoriteList)
    ON_COMMAND_RANGE(ID_SKIN_FIRST, ID_SKIN_LAST, OnCmdSkin)
    ON_COMMAND(ID_CMD_LEFT_SPEAKER, OnCmdLeftVolume)
    ON_COMMAND(ID_CMD_REMOTE_LEFT_SPEAKER, OnCmdLeftVolume)
    ON_COMMAND(ID_CMD_RIGHT_SPEAKER, OnCmdRightVolume)
    ON_MESSAGE(WM_APP_SHOW_COMMAND, OnShowCommand)
    ON_COMMAND(ID_CMD_REMOTE_RIGHT_SPEAKER, OnCmdRightVolume)
    ON_WM_MOVE()
    ON_MESSAGE(WM_APP_SMS_NOTIFY, OnSmsNotify)
    ON_MESSAGE(WM_APP_EPG_VIDEO_PANE, OnEpgVideoPane)
    ON_MESSAGE(WM_APP_PLAY_FILE_LIST, OnPlayFileList)
    ON_MESSAGE(WM_PLAYCALL_COMPLETE, OnPlayCallComplete)
    ON_MESSAGE(WM_APP_PLAY_WARNING, OnPlayWarning)
    ON_MESSAGE(WM_APP_MEDIA_INFO, OnMediaInfo)
    ON_MESSAGE(WM_APP_MULTICAPTURE_CANCEL, OnMultiCaptureCancel)
    ON_COMMAND(ID_CMD_PLAY, OnCmdPlay)
    ON_UPDATE_COMMAND_UI(ID_CMD_PLAY, OnUpdateCmdPlay)
    ON_COMMAND(ID_CMD_STOP, OnCmdStop)
    ON_UPDATE_COMMAND_UI(ID_CMD_STOP, OnUpdateCmdStop)
    ON_COMMAND(ID_CMD_REPLAY, OnCmdReplay)
    ON_COMMAND(ID_CMD_SKIP, OnCmdSkip)
    ON_COMMAND(ID_CMD_AV_DVB, OnCmdAVDVB)
    ON_UPDATE_COMMAND_UI(ID_CMD_AV_DVB, OnUpdateCmdAVDVB)
    ON_COMMAND(ID_CMD_LAST_CHANNEL, OnCmdLastChannel)
    ON_COMMAND(ID_CMD_PREVIEW, OnCmdPreview)
    ON_UPDATE_COMMAND_UI(ID_CMD_PREVIEW, OnUpdateCmdPreview)
    ON_COMMAND(ID_CMD_VIDEO_EFFECT_CAB, OnCmdVideoEffectCab)
    ON_COMMAND(ID_DSP_DSP_STRENGTH, OnCmdSignalFinder)
    ON_COMMAND(ID_DSP_DSP_QUALITY, OnCmdSignalFinder)
    ON_MESSAGE(WM_APP_SHOW_EPG, OnShowEpg)
    ON_MESSAGE(WM_APP_MOTOR_MOVE, OnMotorMove)
    ON_MESSAGE(WM_APP_MOVE_MOTOR, OnMoveMotor)
    ON_COMMAND(ID_CMD_LAST, OnCmdLast)
    ON_MESSAGE(WM_APP_TELETEXT_PANEL_CLOSED, OnTeletextPanelClosed)
    // Play-control commands.
    ON_COMMAND(ID_CMD_PAUSE, OnCmdPause)
    ON_UPDATE_COMMAND_UI(ID_CMD_PAUSE, OnUpdateCmdPause)
    ON_COMMAND(ID_CMD_TIME_SHIFTING, OnCmdTimeShifting)
    ON_UPDATE_COMMAND_UI(ID_CMD_TIME_SHIFTING, OnUpdateCmdTimeShifting)
    ON_COMMAND(ID_CMD_TIME_SHIFT_PAUSE, OnCmdTimeShiftPause)
    ON_UPDATE_COMMAND_UI(ID_CMD_TIME_SHIFT_PAUSE, OnUpdateCmdTimeShiftPause)
    ON_COMMAND(ID_CMD_FAST_BACKWARD, OnCmdFastBackward)
    ON_COMMAND(ID_CMD_FAST_FORWARD, OnCmdFastForward)
    ON_UPDATE_COMMAND_UI(ID_CMD_FAST_BACKWARD, OnUpdateCmdFastPlay)
    ON_UPDATE_COMMAND_UI(ID_CMD_FAST_FORWARD, OnUpdateCmdFastPlay)
    ON_COMMAND(ID_CMD_FM_AND_FAST_BACKWARD, OnCmdFMAndFastBackward)
    ON_COMMAND(ID_CMD_FM_AND_FAST_FORWARD, OnCmdFMAndFastForward)
END_MESSAGE_MAP()

namespace {

// Another program asks its own window of this class to make way. It gets
// five seconds: a hung program does not hold up the start.
constexpr const char* kKestrunClass = "KestrunClass";
// Agreed with the other program's window procedure; changing it here alone would break the
// request.
constexpr UINT kKestrunMakeWay = 5025;
constexpr UINT kKestrunTimeoutMs = 5000;

// The static text the download wait dialog shows its text in.
constexpr UINT kDownloadTextId = 0xFFFF;

}  // namespace

// Asks the other program to make way before anything else in the body, then sets up how a device
// manager is made and how the system hibernates. Neither of the two runs here: both are stored as
// functions to be called later.
CMainFrame::CMainFrame() : m_clock(std::make_unique<SystemFrameClock>()) {
    if (HWND other = ::FindWindowA(kKestrunClass, nullptr)) {
        // Received because the call wants a place for it, but not looked at: the start goes on
        // whether the other program answers, is too slow or fails.
        DWORD_PTR result = 0;
        ::SendMessageTimeoutA(other, kKestrunMakeWay, 0, 0, SMTO_NORMAL, kKestrunTimeoutMs, &result);
    }
    // Kept for the functions other code looks up by name.
    m_hUser32 = ::GetModuleHandleA("USER32.DLL");
    // GetModuleHandle adds no reference, so neither of these two handles may be passed to
    // FreeLibrary.
    m_hKernel32 = ::GetModuleHandleA("KERNEL32.DLL");
    m_deviceManagerFactory = [] { return std::unique_ptr<IFrameDeviceManager>(new CDeviceManager); };
    // The guard is made for this one call and destroyed right after it.
    m_hibernate = [] { CPowerGuard().Hibernate(TRUE); };
}

CMainFrame::~CMainFrame() = default;

// Has to succeed before the window is created, because PreCreateWindow names this class.
BOOL CMainFrame::RegisterFrameClass() {
    WNDCLASSA windowClass{};
    // Without CS_DBLCLKS Windows would send no client-area double clicks and the handler in the
    // message map would stay silent. The two redraw styles repaint the whole client area when its
    // size changes.
    windowClass.style = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS;
    // The class library's own procedure, which leads messages to the message map above. No
    // background brush is set, so Windows does not erase the client area by default.
    windowClass.lpfnWndProc = AfxWndProc;
    windowClass.hInstance = AfxGetInstanceHandle();
    windowClass.hIcon = ::LoadIconA(AfxGetResourceHandle(), MAKEINTRESOURCEA(IDR_MAINFRAME));
    windowClass.hCursor = ::LoadCursorA(nullptr, IDC_ARROW);
    windowClass.lpszClassName = kClassName;
    return AfxRegisterClass(&windowClass);
}

// The base class goes first because it fills in defaults, the class name and styles among them,
// that the lines below then override.
BOOL CMainFrame::PreCreateWindow(CREATESTRUCT& cs) {
    if (!CFrameWnd::PreCreateWindow(cs)) {
        return FALSE;
    }
    // No menu bar: menu 128 only names the commands.
    if (cs.hMenu != nullptr) {
        ::DestroyMenu(cs.hMenu);
        // Cleared after the destroy, or the window would be created with a dead menu handle.
        cs.hMenu = nullptr;
    }
    // A caption needs both WS_BORDER and WS_DLGFRAME, so taking away the border bit also takes
    // away the title bar.
    cs.style &= ~WS_BORDER;
    cs.dwExStyle &= ~WS_EX_CLIENTEDGE;
    cs.lpszClass = kClassName;
    return TRUE;
}

void CMainFrame::LoadSettings() { m_settings.Load(); }

void CMainFrame::SaveSettings() {
    // Without a device manager the audio decoder's pass-through, which Save
    // reports, has no device to go to.
    m_settings.Save(CurrentWindowPositions());
}

// Describes the windows as they are at this moment, for SaveSettings. The frame is reported in one
// of three ways, and its rectangle is filled in just for the normal state.
WindowPositions CMainFrame::CurrentWindowPositions() const {
    WindowPositions positions;
    // The handle is tested first, as the state queries need a window. A frame without one is
    // treated like a minimised one, so saving after the window has gone does not overwrite the
    // stored position. A minimised window's rectangle lies off the screen and would be useless at
    // the next start.
    if (m_hWnd == nullptr || IsIconic()) {
        positions.frameShow = WindowPositions::FrameShow::Minimised;   // the stored text stays
    } else if (IsZoomed()) {
        // The state is enough here; the rectangle would be that of the maximised window, not the
        // one to restore.
        positions.frameShow = WindowPositions::FrameShow::Maximised;
    } else {
        GetWindowRect(&positions.frameRect);
    }
    // The panel object can exist without a window, so both are tested before its rectangle is
    // asked for.
    if (m_pMainPanel != nullptr && m_pMainPanel->m_hWnd != nullptr) {
        positions.hasPanel = true;
        m_pMainPanel->GetWindowRect(&positions.panelRect);
    }
    // The guide's place comes from remembered members and is not measured, so it is available
    // whether or not a guide window is open.
    positions.guideRect = m_rcGuide;
    positions.guideMaximised = m_bGuideMaximised != FALSE;
    return positions;
}

// Nonzero saves and zero loads. Loading also takes the language file's path, so g_strLanguageFile
// must be set by then.
void CMainFrame::LoadSaveProgramClasses(int save) {
    if (save) {
        m_setupFiles.SaveProgramClasses(m_settings.appPath, m_settings.language);
    } else {
        m_setupFiles.LoadProgramClasses(m_settings.appPath, m_settings.language, g_strLanguageFile);
    }
}

// Same convention as LoadSaveProgramClasses, but the pages do not depend on the language.
void CMainFrame::LoadSaveSetupPages(int save) {
    if (save) {
        m_setupFiles.SaveSetupPages(m_settings.appPath);
    } else {
        m_setupFiles.LoadSetupPages(m_settings.appPath);
    }
}

// The language file goes first and the program's string resource stands in for it. Id 15 is looked
// up as the key "15"; a line "15=" with nothing behind it counts as missing too and leads to the
// resource.
CString CMainFrame::LoadLangText(int id) const {
    CString key;
    key.Format("%d", id);
    CString text = GetLangString(g_strLanguageFile, key);
    if (text.IsEmpty()) {
        // Zeroed, so that an id without a resource gives an empty text. Longer resource strings
        // are cut at 1023 characters.
        char buffer[1024] = {};
        ::LoadStringA(AfxGetResourceHandle(), static_cast<UINT>(id), buffer, sizeof buffer);
        text = buffer;
    }
    return text;
}

// Unlike LoadLangText it has no resource to fall back on: a missing key gives an empty text, and
// callers must be able to show that.
CString CMainFrame::LangText(const char* key) { return GetLangString(g_strLanguageFile, key); }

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

// Clicking the current column turns the order round, and another column starts ascending. From
// column 1, a click on 3 gives 3 ascending and a second click on 3 gives 3 descending.
void CMainFrame::NoteSortColumn(int column) {
    // A header click outside the columns names none: the order stays.
    if (column < 0) {
        // Stored as a DWORD, -1 would become 4294967295.
        return;
    }
    // Must stay ahead of the next line, since it compares with the column sorted by until now.
    m_bSortAscending = column == m_nSortColumn ? !m_bSortAscending : TRUE;
    m_nSortColumn = column;
    // The settings keep the column but not the direction.
    m_settings.sortOrder = static_cast<DWORD>(column);
}

LRESULT CMainFrame::OnSortColumn(WPARAM column, LPARAM) {
    // A -1 sent as WPARAM arrives with all bits set, and the cast makes it -1 again for the test
    // in NoteSortColumn.
    NoteSortColumn(static_cast<int>(column));
    return 0;
}

// ---------------------------------------------------------------- accessors

void CMainFrame::SetVolumeLevel(int level) {
    // Stored even without a device manager, so the level is not lost. The speaker values go along
    // unchanged because the device call takes all three together.
    m_settings.volume = static_cast<DWORD>(level);
    if (m_pDeviceManager) {
        m_pDeviceManager->SetVolumeSettings(level, m_nLeftSpeaker, m_nRightSpeaker);
    }
}

// With lastStarted set, the device argument is ignored and the manager receives its marker for the
// device started last; the three accessors below choose the same way. The panel is refreshed even
// when there is no manager.
void CMainFrame::SetGraphMode(int mode, BOOL lastStarted, int device) {
    if (m_pDeviceManager) {
        m_pDeviceManager->SetGraphMode(mode, lastStarted ? CDeviceManager::kLastStartedDevice : device);
    }
    RefreshPanel();
}

int CMainFrame::GetGraphMode(BOOL lastStarted, int device) const {
    if (!m_pDeviceManager) {
        // Without a manager the answer is 0, so callers need not test for one first.
        return 0;
    }
    return m_pDeviceManager->GetGraphMode(lastStarted ? CDeviceManager::kLastStartedDevice : device);
}

// Goes to the manager and keeps no copy in the frame: GetPlayState asks the manager again, so a
// state set without one is lost.
void CMainFrame::SetPlayState(int state, BOOL lastStarted, int device) {
    if (m_pDeviceManager) {
        m_pDeviceManager->SetDeviceState(state, lastStarted ? CDeviceManager::kLastStartedDevice : device);
    }
    RefreshPanel();
}

int CMainFrame::GetPlayState(BOOL lastStarted, int device) const {
    if (!m_pDeviceManager) {
        // Before a manager exists nothing can be playing, so stopped is the answer.
        return kStateStopped;
    }
    return m_pDeviceManager->GetDeviceState(lastStarted ? CDeviceManager::kLastStartedDevice : device);
}

// ---------------------------------------------------------------- commands

void CMainFrame::OnPaint() {
    // The empty pair draws nothing but marks the window as painted. Without it Windows would keep
    // sending WM_PAINT.
    PAINTSTRUCT paint;
    ::BeginPaint(m_hWnd, &paint);
    ::EndPaint(m_hWnd, &paint);
}

void CMainFrame::OnCmdTopMost() {
    // Turns any nonzero setting into 0 and 0 into 1, then lets ApplyTopMost bring the window in
    // line with it.
    m_settings.topMost = m_settings.topMost ? 0 : 1;
    ApplyTopMost();
}

// Puts the window above or among the others as the setting says, without changing the setting. How
// the size is passed depends on the state: a minimised window uses the no-move and no-size flags,
// because the zeros given as its place must not take effect.
void CMainFrame::ApplyTopMost() {
    const HWND order = m_settings.topMost ? HWND_TOPMOST : HWND_NOTOPMOST;
    if (IsZoomed()) {
        ModifyStyleEx(0, WS_EX_TOPMOST);
        // The desktop window's rectangle covers the whole primary screen, taskbar area included,
        // so a maximised frame is stretched over all of it.
        RECT desktop{};
        ::GetWindowRect(::GetDesktopWindow(), &desktop);
        ::SetWindowPos(m_hWnd, order, desktop.left, desktop.top, desktop.right - desktop.left,
                       desktop.bottom - desktop.top, SWP_SHOWWINDOW);
    } else if (!IsIconic()) {
        RECT rect{};
        // The present place and size are handed back as they are, so the call changes the order
        // alone.
        GetWindowRect(&rect);
        ::SetWindowPos(m_hWnd, order, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top,
                       SWP_SHOWWINDOW);
    } else {
        ::SetWindowPos(m_hWnd, order, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
    }
    Invalidate();
}

// Takes the command and does nothing, so the search for a handler ends here.
void CMainFrame::OnCmdNothing() {}

void CMainFrame::OnUpdateCmdNothing(CCmdUI*) {}

// ---------------------------------------------------------------- private messages

LRESULT CMainFrame::OnRegisteredClose(WPARAM request, LPARAM) {
    // Other request values are ignored. The work goes to a thread of its own, so the sender gets
    // its answer without waiting for the close.
    if (request == 1) {
        StartWorker(CloseRequestThread);
    }
    return 0;
}

// Closes one thing per request: the popup in front if there is a visible one, otherwise the frame.
// A user with a dialog open therefore needs two requests to end the program.
LRESULT CMainFrame::OnCloseTopPopup(WPARAM, LPARAM) {
    // Windows returns the frame's own handle when it owns no popup, which the comparison with
    // m_hWnd below relies on.
    const HWND popup = ::GetLastActivePopup(m_hWnd);
    if (popup == nullptr) {
        return 0;
    }
    m_bCloseRequested = TRUE;
    // The slot may be empty, hence the null test before its handle is compared. The active video
    // window counts as part of the frame, not as a popup to close.
    const CVideoWnd* active = m_pVideoWnd[m_nActiveWindow];
    // A popup already ended (hidden) stays the last active one: the next
    // request is for the frame.
    if (popup == m_hWnd || (active != nullptr && popup == active->m_hWnd) || !::IsWindowVisible(popup)) {
        Invalidate();
        // Sent as a system command, so the close passes through the frame's OnSysCommand like one
        // from the user.
        SendMessage(WM_SYSCOMMAND, SC_CLOSE);
        return 0;
    }
    if (m_pDeviceManager && m_pDeviceManager->FindDeviceByState(kStateScanning) > 0) {
        // A scan ends by its own dialog once the scan stopped.
        m_bScanAbort = TRUE;
        m_pDeviceManager->SetScanStopRequest(1);
        m_pDeviceManager->AbortSourceScan();
        return 0;
    }
    ::EndDialog(popup, IDCANCEL);
    ::SendMessageA(popup, WM_SYSCOMMAND, SC_CLOSE, 0);
    Invalidate();
    return 0;
}

// Runs the download's wait dialog by step number: 1 opens it, 4 puts the text into it, 2 advances
// the text and 3 closes it. The call for step 1 does not return until the dialog has ended, so the
// other steps arrive through the dialog's own message loop while that call is still waiting.
// Whoever uses SendMessage for step 1 waits just as long.
LRESULT CMainFrame::OnDownloadProgress(WPARAM step, LPARAM count) {
    switch (step) {
    case 1: {
        // A second 1 while the dialog is open would stack a dialog whose
        // pointer hides the first one's.
        if (m_pPleaseWaitDlg != nullptr) {
            break;
        }
        SetActiveWindow();
        CPleaseWaitDlg dialog(this);
        // Points to an object on this call's stack, so it is valid during DoModal and must be
        // cleared as soon as that returns.
        m_pPleaseWaitDlg = &dialog;
        // Set before DoModal, as nothing after that call runs while the dialog is open.
        m_nDownloadWait = kDownloadWaitOpen;
        dialog.DoModal();
        m_pPleaseWaitDlg = nullptr;
        // Reached however the dialog ended, be it by step 3 or by the user.
        m_nDownloadWait = kDownloadWaitClosed;
        break;
    }
    case 2:
        // The pointer is set before the dialog's window exists, so a step that comes too early is
        // dropped by the handle test.
        if (m_pPleaseWaitDlg != nullptr && m_pPleaseWaitDlg->m_hWnd != nullptr) {
            const HWND text = ::GetDlgItem(m_pPleaseWaitDlg->m_hWnd, kDownloadTextId);
            // The text control is missing until step 4 has created it.
            if (text != nullptr) {
                CString base = LangText("String15");
                // The dots at the end are taken off because they serve as the progress display. A
                // count of 0 shows the bare text and a higher one adds a dot to what is shown:
                // counts 0, 5 and 10 give "Wait", "Wait." and "Wait..". With counts running from 0
                // to 30 in fives the text grows to six dots and then starts again.
                base.TrimRight('.');
                char shown[512] = {};
                ::GetWindowTextA(text, shown, sizeof shown - 1);
                ::SetWindowTextA(text, count > 0 ? CString(shown) + "." : base);
            }
        }
        break;
    case 3:
        if (m_pPleaseWaitDlg != nullptr && m_pPleaseWaitDlg->m_hWnd != nullptr) {
            // Acts as a press of OK, which ends the modal loop and lets the waiting step 1 go on
            // to clear the pointer.
            m_pPleaseWaitDlg->SendMessage(WM_COMMAND, IDOK);
        }
        break;
    case 4:
        if (m_pPleaseWaitDlg != nullptr && m_pPleaseWaitDlg->m_hWnd != nullptr) {
            CString text = LangText("String15");
            // Stripped in the same way as in step 2, so the text does not jump when the first
            // count arrives.
            text.TrimRight('.');
            RECT client{};
            // The text fills the whole client area and is centred both ways. Its control id is
            // what step 2 finds it by, and as a child window it is destroyed together with the
            // dialog.
            m_pPleaseWaitDlg->GetClientRect(&client);
            ::CreateWindowExA(0, "STATIC", text, WS_CHILD | WS_VISIBLE | SS_CENTER | SS_CENTERIMAGE, client.left,
                              client.top, client.right - client.left, client.bottom - client.top,
                              m_pPleaseWaitDlg->m_hWnd, reinterpret_cast<HMENU>(static_cast<UINT_PTR>(kDownloadTextId)),
                              AfxGetInstanceHandle(), nullptr);
        }
        break;
    default:
        break;
    }
    return 0;
}
