// The orderly close of the main window: first what may keep the program
// running (recordings, the current device), then the teardown.
#include "app/DeviceKindGroups.h"
#include "app/MainFrame.h"

#include "app/ViewerApp.h"
#include "app/ViewerWindows.h"
#include "device/ChannelList.h"
#include "lumarq/CommandIds.h"
#include "lumarq/WindowMessages.h"
#include "skin/SkinFile.h"

namespace {

// Other programs the viewer asks to close with it.
constexpr const char* kTeletextViewerTitle = "Teletext Viewer";
constexpr const char* kBrimtoolTitle = "Brimtool";
constexpr UINT kPeerTimeoutMs = 5000;
// Workers end within a poll step once asked; the wait only ends a stuck one.
constexpr DWORD kWorkerStopWaitMs = 10000;


}  // namespace

void CMainFrame::OnClose() {
    ::OutputDebugStringA("CMainFrame::OnClose begin\n");
    if (m_pDeviceManager && GetPlayState(FALSE, -1) == kStateNotSetUp) {
        return;
    }
    if (!DecideToClose()) {
        ::OutputDebugStringA("CMainFrame::OnClose: the program keeps running\n");
        return;
    }

    SendMessage(WM_APP_STOP_MONITOR);
    if (HWND teletext = ::FindWindowA(nullptr, kTeletextViewerTitle)) {
        DWORD_PTR result = 0;
        ::SendMessageTimeoutA(teletext, WM_COMMAND, ID_APP_EXIT, 0, SMTO_NORMAL, kPeerTimeoutMs, &result);
    }
    // Missing: the context menu, the teletext control dialog and the
    // per-slot popups come with their own code; none is ever open yet.
    m_bClosing = TRUE;
    if (HWND brimtool = ::FindWindowA(nullptr, kBrimtoolTitle)) {
        ::PostMessageA(brimtool, WM_COMMAND, ID_APP_EXIT, 0);
    }

    RestoreSoundMixer();
    ReleaseDeviceManager();
    if (!g_bCreateFailed) {
        LoadSaveSetupPages(1);
        LoadSaveProgramClasses(1);
        // A file that could not be read at start is left as it is, and a
        // missing one is made only when there is something to keep.
        auto worthSaving = [](BOOL loaded, int count, const CString& path) {
            return loaded && (count > 0 || ::GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES);
        };
        const CString recordCatalog = InProgramFolder("Record.rcd");
        const CString recordFileList = InProgramFolder("RecordFile.rcd");
        if (worthSaving(m_bRecordCatalogLoaded, m_RecordCatalog.GetCount(), recordCatalog)) {
            m_RecordCatalog.SaveOrLoad(recordCatalog, 1);
        }
        if (worthSaving(m_bRecordFileListLoaded, m_RecordFileList.GetCount(), recordFileList)) {
            m_RecordFileList.SaveOrLoad(recordFileList, 1);
        }
        if (worthSaving(m_bScheduleLoaded, m_RecordTaskList.GetCount(), m_strSchedulePath)) {
            m_RecordTaskList.SaveOrLoad(m_strSchedulePath, 1);
        }
    }
    UninitFlatScrollBars();
    SaveSettings();
    for (HBITMAP* picture : {&m_hMainPicture, &m_hDigitalRadioPicture, &m_hFmRadioPicture}) {
        if (*picture != nullptr) {
            ::DeleteObject(*picture);
            *picture = nullptr;
        }
    }
    if (!g_bCreateFailed) {
        SaveCurrentProgramFile();
        SaveAndFreeLists();
    }
    KillFrameTimers();
    DestroyOsdWindows();
    InstallTeletextFonts(false);
    ::OutputDebugStringA("CMainFrame::OnClose end\n");
    CFrameWnd::OnClose();
}

BOOL CMainFrame::DecideToClose() {
    m_bFlag13A0 = FALSE;
    if (!m_pDeviceManager) {
        return TRUE;
    }
    if (GetPlayState(FALSE, -1) == kStateRecording) {
        if (!ConfirmStopRecording()) {
            return FALSE;
        }
        m_bRecordingStoppedByClose = TRUE;
        StopRecord(-1);
        SetPlayState(kStateLive, FALSE, -1);
        Invalidate();
        UpdateWindow();
    }
    const int recording = m_pDeviceManager->FindDeviceByState(kStateRecording);
    if (recording > 0) {
        // Missing: the recording status window comes with the recording
        // dialogs; none is open yet.
        if (!ConfirmStopRecording()) {
            return FALSE;
        }
        StopRecord(recording - 1);
    }
    // Missing: a recording straight to disc comes with the burner's
    // dialogs; no such recording runs yet, so there is nothing to wait for.

    // The monitor would poll the devices while they stop.
    PauseDeviceMonitor();
    if (!StopCurrentDeviceForClose()) {
        ResumeDeviceMonitor();
        return FALSE;
    }
    return TRUE;
}

BOOL CMainFrame::ConfirmStopRecording() {
    return MessageBox(LangText("String93"), nullptr, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) == IDYES;
}

BOOL CMainFrame::StopCurrentDeviceForClose() {
    int state = GetPlayState(FALSE, -1);
    while (state != kStateStopped) {
        const int activeBefore = m_nActiveWindow;
        m_bStoppingForClose = TRUE;
        StopPlay();
        m_bStoppingForClose = FALSE;
        const int after = GetPlayState(FALSE, -1);
        if (after == state && m_nActiveWindow == activeBefore) {
            return FALSE;
        }
        state = after;
    }
    return TRUE;
}

void CMainFrame::SaveAndFreeLists() {
    if (m_nAllDeviceKinds & kSatelliteKinds) {
        SaveSatelliteLists(m_pSatelliteLists);
        FreeSatelliteLists(m_pSatelliteLists);
        m_pSatelliteLists = nullptr;
    }
    if (m_nAllDeviceKinds & kCableKinds) {
        SaveChannelList(m_pCableList, kCableListKind);
        FreeChannelList(m_pCableList);
    }
    if (m_nAllDeviceKinds & kTerrestrialKinds) {
        SaveChannelList(m_pTerrestrialList, kTerrestrialListKind);
        FreeChannelList(m_pTerrestrialList);
    }
    SaveChannelList(m_pAnalogList, kAnalogListKind);
    FreeChannelList(m_pAnalogList);
    SaveChannelList(m_pFmList, kFmListKind);
    FreeChannelList(m_pFmList);
    SaveChannelList(m_pFavoriteList, kFavoriteListKind);
    FreeChannelList(m_pFavoriteList);
}

void CMainFrame::KillFrameTimers() {
    for (UINT_PTR* timer : {&m_nCardRetryTimer, &m_nSecondTimer, &m_nPlayStartTimer}) {
        if (*timer != 0) {
            KillTimer(*timer);
            *timer = 0;
        }
    }
}

void CMainFrame::OnDestroy() {
    m_workers.StopAll(kWorkerStopWaitMs);
    // A window destroyed without its close still ends the monitor, which
    // uses this object.
    OnStopMonitor(0, 0);
    EndSplash();
    // A frame that never finished its creation tears nothing down here.
    if (!m_bClosing) {
        return;
    }
    DestroyChildren();
    m_pDeviceManager.reset();
    for (HANDLE& event : g_hSubtitleEvents) {
        if (event != nullptr) {
            ::CloseHandle(event);
            event = nullptr;
        }
    }
    m_pChannelListStore.reset();
    delete m_pSkinFile;
    m_pSkinFile = nullptr;
    CFrameWnd::OnDestroy();
}

void CMainFrame::DestroyChildren() {
    DestroyFavoriteWindow();
    DestroyPanelWindow();
    for (int slot = 0; slot < kSlotCount; ++slot) {
        if (CVideoWnd* window = m_pVideoWnd[slot]) {
            window->DestroyWindow();
            delete window;
            m_pVideoWnd[slot] = nullptr;
        }
        if (CSubPlayDlg* dialog = m_pSubPlayDlg[slot]) {
            dialog->DestroyWindow();
            delete dialog;
            m_pSubPlayDlg[slot] = nullptr;
        }
    }
}
