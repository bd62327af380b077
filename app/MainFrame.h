// The main window. Its object exists before its window: start-up loads the
// registry settings into it, then creates the window, which loads the
// settings files, the device manager, the lists and the record files;
// closing stops the devices and saves all of it again.
//
// The frame's code lives in a file per concern: MainFrame.cpp (construction,
// accessors, commands and private messages), MainFrameCreate.cpp,
// MainFrameClose.cpp, MainFrameWorkers.cpp, MainFrameTimer.cpp,
// MainFrameEvents.cpp, and the calls into later parts of the viewer in
// MainFrameLists.cpp, MainFramePlay.cpp and MainFrameServices.cpp.
#pragma once

#include <windows.h>

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>

#include "app/DeviceSlotState.h"
#include "app/DeviceMonitor.h"
#include "app/FrameClock.h"
#include "app/FrameWorkers.h"
#include "app/MultiCapture.h"
#include "app/ScheduleCheck.h"
#include "app/ProgramCounts.h"
#include "recordings/RecordFileCatalog.h"
#include "recordings/RecordTask.h"
#include "app/RegistrySettings.h"
#include "app/SetupSettingsFiles.h"
#include "framework/Ui.h"
#include "lumarq/ChannelRecord.h"
#include "lumarq/FrameDeviceManager.h"
#include "skin/SkinFrame.h"
#include "skin/windows/SkOSD.h"

// The class library's frame style that adds the document name to the title.
#ifndef FWS_ADDTOTITLE
#define FWS_ADDTOTITLE 0x00008000L
#endif

class CChannelList;
class CMainPanel;
class CPleaseWaitDlg;
class CSkinFile;
class CSubPlayDlg;
class CUnsupportedCardDlg;
class CVideoWnd;
struct SatelliteListNode;

// One per device slot: a video window and its sub-play window.
constexpr int kSlotCount = 5;

// The frame's window timers.
enum FrameTimerId : UINT {
    kTimerOsdWarning = 101,
    kTimerStartGuard = 107,
    kTimerPlayReady = 108,
    kTimerChannelEntry = 109,       // Channel Up/Down time-out
    kTimerProgramName = 110,        // Program Name delay
    kTimerOsdClear = 111,
    kTimerFileStartGuard = 119,
    kTimerNumericCommit = 222,
    kTimerInfoText = 303,
    kTimerGuideRefresh = 304,
    kTimerChannelStart = 319,
    kTimerPlaceWindows = 338,
    kTimerCardRetry = 411,          // while the unsupported-card dialog waits
    kTimerHyperLinkCapture = 412,
    kTimerRecordLimits = 432,
    kTimerSecond = 501,
    kTimerRecordMonitor = 503,
    kTimerFullScreenHide = 504,
    kTimerBurnMonitor = 506,
    kTimerMultiCapture = 508,
    kTimerDigitEntry = 509,
    kTimerCreated = 555,
    kTimerMoveMotor = 608,
    kTimerPlayStart = 701,
    kTimerFmScan = 1000,
};

// Device states of the device manager.
enum DevicePlayState {
    kStateNotSetUp = 0,
    kStateLive = 1,
    kStateStopped = 2,
    kStateRecording = 4,
    kStateFilePlay = 5,
    kStateScanning = 12,
};

// Creates the device manager the frame works with; tests hand in a fake.
using FrameDeviceManagerFactory = std::function<std::unique_ptr<IFrameDeviceManager>()>;

// Process-wide values of the frame.
extern HANDLE g_hSubtitleEvents[kSlotCount];
extern CString g_strSkinFolder;

class CMainFrame : public CFrameWnd, public ISkinFrame, public IVideoFrame {
    DECLARE_DYNCREATE(CMainFrame)
public:
    static constexpr const char* kClassName = "SolvaneClass";

    // Every setting at its default.
    CMainFrame();
    ~CMainFrame() override;

    // Registers "SolvaneClass" with the class library's window procedure;
    // a class that exists already counts as registered.
    static BOOL RegisterFrameClass();

    void LoadSettings();
    void SaveSettings();
    // 0 loads, 1 saves "Class_<language>.ini".
    void LoadSaveProgramClasses(int save);
    // 0 loads, 1 saves NewPageSetting.ini and WizardSetup.ini.
    void LoadSaveSetupPages(int save);

    // The language file's text of the key ("String93"), else the string
    // resource of the number.
    CString LoadLangText(int id) const;
    static CString LangText(const char* key);

    RegistrySettings& GetSettings() { return m_settings; }
    SetupSettingsFiles& GetSetupSettingsFiles() { return m_setupFiles; }
    DWORD GetAllDeviceKinds() const { return m_nAllDeviceKinds; }
    // The user pressed OK in the unsupported-card dialog.
    void SetUserGaveUp() { m_bUserGaveUp = TRUE; }
    // Replaces how the device manager is made (before the window exists).
    void SetDeviceManagerFactory(FrameDeviceManagerFactory factory) { m_deviceManagerFactory = std::move(factory); }
    // Replaces the clock of the ticks and the due check.
    void SetClock(std::unique_ptr<IFrameClock> clock) { m_clock = std::move(clock); }
    const IFrameClock& GetClock() const { return *m_clock; }

    // The first-run sheets. FALSE when the sheet could not be shown.
    BOOL RunChannelScanSheet();
    BOOL RunPropertiesSheet();

    BOOL PreCreateWindow(CREATESTRUCT& cs) override;

    // What the skinned windows use of the frame.
    void HandleChannelKey(UINT key) override;
    HACCEL GetAcceleratorTable() const override { return m_hAccelTable; }
    BOOL IsParentalPasswordSet() const override { return m_settings.password.IsSet(); }
    void NoteSortColumn(int column) override;
    int GetSortColumn() const { return m_nSortColumn; }
    BOOL IsSortAscending() const { return m_bSortAscending; }

    // --- Accessors ---------------------------------------------------------
    IFrameDeviceManager* GetDeviceManager() const { return m_pDeviceManager.get(); }
    // The program folder without a trailing backslash.
    CString GetAppPath() const { return m_settings.appPath; }
    CRecordTaskList* GetRecordTaskList() { return &m_RecordTaskList; }
    CRecordFileCatalog* GetRecordFileCatalog() { return &m_RecordCatalog; }
    SatelliteListNode* GetSatelliteLists() const { return m_pSatelliteLists; }
    void SetSatelliteLists(SatelliteListNode* lists) { m_pSatelliteLists = lists; }
    ChannelRecord* GetCableList() const { return m_pCableList; }
    void SetCableList(ChannelRecord* list) { m_pCableList = list; }
    ChannelRecord* GetTerrestrialList() const { return m_pTerrestrialList; }
    void SetTerrestrialList(ChannelRecord* list) { m_pTerrestrialList = list; }
    ChannelRecord* GetFavoriteList() const { return m_pFavoriteList; }
    void SetFavoriteList(ChannelRecord* list) { m_pFavoriteList = list; }
    int GetVolumeLevel() const { return static_cast<int>(m_settings.volume); }
    void SetVolumeLevel(unsigned level);
    void SetGraphMode(int mode, BOOL lastStarted, int device);
    int GetGraphMode(BOOL lastStarted, int device) const;
    void SetPlayState(int state, BOOL lastStarted, int device);
    // 2 (stopped) without a device manager.
    int GetPlayState(BOOL lastStarted, int device) const;
    int GetPanelViewState() const { return m_nPanelViewState; }
    void SetPanelViewState(int state) { m_nPanelViewState = state; }
    CString GetPlayingFilePath() const { return m_strPlayingFilePath; }
    ChannelRecord* GetCurrentProgram() { return &m_CurrentProgram; }
    int GetDecoderType() const { return static_cast<int>(m_settings.decoderType); }
    void SetProgramPosition(int position) { m_settings.programPosition = static_cast<DWORD>(position); }
    void SetBroadcastMode(int mode) { m_settings.broadcastMode = static_cast<DWORD>(mode); }
    CString GetRecordDirectory() const { return m_settings.recordDirectory; }
    void SetRecordDirectory(const char* directory) { m_settings.recordDirectory = directory; }
    int IsTeletextEnabled() const { return static_cast<int>(m_settings.enableTeletext); }
    int GetOsVersionCode() const { return m_nOsVersionCode; }
    int GetActiveWindow() const { return m_nActiveWindow; }

    // --- Video windows (MainFrameVideo.cpp) ----------------------------------
    HWND GetFrameWindow() const override { return m_hWnd; }
    int GetActiveVideoIndex() const override { return m_nActiveWindow; }
    // Missing: device removal is tracked with the device layer's removal
    // handling; no receiver counts as removed.
    BOOL IsDeviceRemoved() const override;
    BOOL IsMultiWindowLayout() const override;
    BOOL IsSeparateWindowLayout() const override;
    // Missing: the programme-guide window comes later; it is never open.
    BOOL IsGuideWindowOpen() const override;
    BOOL IsActiveOrIdleVideoWindow(int device) const override;
    int GetVideoGraphMode(int device) const override;
    int GetVideoDeviceState(int device) const override;
    HBITMAP GetIdlePicture(int kind) const override;
    // Missing: switching the active slot comes with the window layouts;
    // FALSE, nothing switches.
    BOOL ActivateVideoWindow(int device) override;
    // Missing: the PIP layout records come with the window layouts; nothing
    // is remembered.
    void RememberPipPositions() override;
    BOOL ConfirmStopDeviceRecording(int device) override;
    BOOL HasDeviceManager() const override { return m_pDeviceManager != nullptr; }
    // Missing: the device's aspect code is not on the frame's device
    // interface yet; 0 keeps no aspect.
    int GetDeviceAspectCode(int device) override;
    int GetPlayingSourceType(int device) override;
    void SetVideoPosition(const RECT& rect, int device) override;
    // Missing: as GetDeviceAspectCode; the renderer's mode stays.
    void SetAspectRatioMode(int mode, int device) override;
    int GetAspectSetting() const override { return static_cast<int>(m_settings.aspectRatio); }
    int GetFullScreenRatio() const override { return static_cast<int>(m_settings.fullScreenRatio); }
    CVideoWnd* GetVideoWnd(int slot) const { return m_pVideoWnd[slot]; }
    CSubPlayDlg* GetSubPlayDlg(int slot) const { return m_pSubPlayDlg[slot]; }

    // The on-screen displays; the last one is never created.
    enum OsdIndex {
        kOsdMainText,
        kOsdRightCorner,
        kOsdLeftCorner,
        kOsdFixedPlace,
        kOsdBottomLine,
        kOsdHeldCentre,
        kOsdBanner,
        kOsdCreated,
        kOsdObjects = 8
    };
    CSkOSD& GetOsd(int index) { return m_Osd[index]; }
    // The monitor stops polling the devices until ResumeDeviceMonitor.
    void PauseDeviceMonitor() { m_bMonitorPolling = 0; }
    void ResumeDeviceMonitor() { m_bMonitorPolling = 1; }
    BOOL IsDeviceMonitorPolling() const { return m_bMonitorPolling != 0; }
    // The monitor thread was started and has not ended.
    BOOL IsDeviceMonitorRunning() const {
        return m_hMonitorThread != nullptr && ::WaitForSingleObject(m_hMonitorThread, 0) == WAIT_TIMEOUT;
    }
    HANDLE GetDeviceMonitorThread() const { return m_hMonitorThread; }
    const FavoriteProgramCounts& GetProgramCounts() const { return m_ProgramCounts; }

    // --- Creation and close ------------------------------------------------
    // FALSE when no receiver could be set up; also retried by the card
    // retry tick while the unsupported-card dialog waits.
    BOOL CreateDeviceManager();
    void CreateMainPanel();
    void CountFavoritePrograms();
    afx_msg int OnCreate(LPCREATESTRUCT cs);
    afx_msg void OnClose();
    afx_msg void OnDestroy();
    afx_msg void OnPaint();
    afx_msg void OnCmdTopMost();
    // Places the frame topmost or not by "Top Most", keeping its place.
    void ApplyTopMost();
    afx_msg void OnCmdNothing();
    afx_msg void OnUpdateCmdNothing(CCmdUI* cmdUi);

    // --- Private messages of the frame's spine ------------------------------
    afx_msg LRESULT OnRegisteredClose(WPARAM request, LPARAM);
    afx_msg LRESULT OnDownloadProgress(WPARAM step, LPARAM count);
    afx_msg LRESULT OnCloseTopPopup(WPARAM, LPARAM);
    afx_msg LRESULT OnSortColumn(WPARAM column, LPARAM);

    // --- Worker entries (each gets the frame) ------------------------------
    static DWORD WINAPI MonitorThreadStart(LPVOID frame);
    static DWORD WINAPI RecordStartThread(LPVOID frame);
    static DWORD WINAPI CloseRequestThread(LPVOID frame);
    static DWORD WINAPI DownloadThread(LPVOID frame);
    // Starts a worker with the frame; the frame's teardown asks it to stop
    // and waits for it. Plain threads: the workers use nothing of the class
    // library's thread state.
    BOOL StartWorker(LPTHREAD_START_ROUTINE routine);
    // Called by the splitter on its own thread: sets the slot's subtitle
    // event and nothing else.
    template <int Slot>
    static int WINAPI SubtitleRenderCallback(int value);
    static const SplitterSubtitleCallback kSubtitleCallbacks[kSlotCount];

    // --- Channel lists and current program (declared here, built later) ---
    ChannelRecord* LoadChannelList(DWORD kind, bool favourite);
    void SaveChannelList(ChannelRecord* list, DWORD kind);
    SatelliteListNode* LoadSatelliteLists();
    void SaveSatelliteLists(SatelliteListNode* lists);
    void FreeSatelliteLists(SatelliteListNode* lists);
    BOOL LoadCurrentProgramFile(ChannelRecord* record);
    void SaveCurrentProgramFile();
    void FindHighestChannelNumber();

    void FreeChannelList(ChannelRecord*& list);
    void DownloadListFile();

    // --- Play (declared here, built later) ----------------------------------
    void StopPlay();
    void StopDevicePlay(int device) override;
    void StopRecord(int device);
    void StartPlay(ChannelRecord* program);
    void ReleasePlaybackResources();

    // --- Frame services (declared here, built later) ------------------------
    void RefreshPanel();
    void ApplyFrameAspect();
    void InitSystemCountry();
    void SetSnapshotMode(int mode);
    void InitTeletextLanguage();
    void SetPictureAdjust();
    void RegisterRemoteInput();
    BOOL RunSetupWizard();
    void UninitFlatScrollBars();
    void RestoreSoundMixer();

    // --- Timer: OnTimer and its rows -----------------------------------------
    afx_msg void OnTimer(UINT_PTR id);
    // Starts the schedule's due check from now; OnCreate calls it when it
    // arms the one-second timer.
    void StartScheduleCheck();
    // The task due now, null when none; closes the preview popup when a task
    // starts within five seconds.
    CRecordTask* FindDueRecordTask(CTime now);
    // Plays the task's channel and starts its recording.
    void StartScheduledChannel(ChannelRecord* record);
    DeviceSlotState& GetSlotState(int slot) { return m_SlotState[slot]; }
    // The preview dialog while it is open, else null.
    void SetOpenPopup(CWnd* popup) { m_pOpenPopup = popup; }
    // Missing: the window layout comes with the viewer windows; nothing moves.
    void PlaceVideoWindows(int mode);
    // Missing: the source aspect comes with the viewer windows; 0 is unknown.
    int GetSourceAspect(int device) override;
    // Missing: as PlaceVideoWindows.
    void ApplySourceAspect(int code);
    // Missing: as PlaceVideoWindows.
    void OnSwitchVideoWindow(int device, int flag);
    // Missing: the information display comes later; nothing is shown.
    void ShowProgramInfo();
    void BuildInfoText();
    // Missing: recording comes with the record start; FALSE, nothing records.
    BOOL BeginRecord();
    // Missing: as BeginRecord; nothing is checked.
    void MonitorRecording();
    void CheckRecordLimits();
    // Missing: snapshots come with the snapshot tools; nothing is saved.
    void CaptureSnapshot(int mode);
    // Missing: the FM scan comes with FM radio control; nothing is scanned.
    void RunPendingFmScan();
    // Missing: comes with playback; FALSE, no two programs count as one.
    BOOL IsSameProgram(const ChannelRecord* a, const ChannelRecord* b);

    // --- Events: asynchronous device events, power, monitor ----------------
    afx_msg LRESULT OnPlaybackEnd(WPARAM device, LPARAM reason);
    afx_msg LRESULT OnSignalUpdate(WPARAM, LPARAM kind);
    afx_msg LRESULT OnTrickBoundary(WPARAM state, LPARAM device);
    afx_msg LRESULT OnShowCiMenu(WPARAM, LPARAM);
    afx_msg LRESULT OnRenderComplete(WPARAM hideVideo, LPARAM device);
    afx_msg LRESULT OnPowerBroadcast(WPARAM event, LPARAM);
    afx_msg LRESULT OnStopMonitor(WPARAM, LPARAM);
    // The body of the monitor thread: posts a round to the window every two
    // seconds; it ends when OnStopMonitor asks.
    void DeviceMonitorLoop();
    // Missing: the video and its no-signal picture come with the viewer
    // windows; nothing is shown or hidden.
    void SetVideoShown(BOOL hidden);
    // Missing: as SetVideoShown; the picture never counts as visible.
    BOOL IsNoSignalPictureVisible() const;

private:
    WindowPositions CurrentWindowPositions() const;
    CString InProgramFolder(const char* name) const { return m_settings.appPath + "\\" + name; }
    void CreateVideoWindow(int slot);
    void CreateSubPlayDialog(int slot);
    void InstallTeletextFonts(bool install);
    void LoadLists();
    void PlaceFrame();
    CString ChooseScheduleFile() const;
    // Stops every device but the active slot's, giving up on one whose
    // state does not change.
    void StopOtherDevices();
    void RunFirstUseCheck();
    void KillFrameTimers();
    // The recording questions and the stop of the current device; FALSE
    // keeps the program running.
    BOOL DecideToClose();
    // Asks "String93"; FALSE when the user answered No.
    BOOL ConfirmStopRecording();
    // Stops the current device; FALSE when a stop made no progress.
    BOOL StopCurrentDeviceForClose();
    void SaveAndFreeLists();
    void DestroyChildren();
    void CreateOsdWindows();
    void DestroyOsdWindows();

    RegistrySettings m_settings;
    SetupSettingsFiles m_setupFiles;
    HACCEL m_hAccelTable = nullptr;
    HMODULE m_hUser32 = nullptr;
    HMODULE m_hKernel32 = nullptr;
    std::unique_ptr<IFrameClock> m_clock;

    // Windows.
    std::array<CVideoWnd*, kSlotCount> m_pVideoWnd{};
    std::array<CSubPlayDlg*, kSlotCount> m_pSubPlayDlg{};
    int m_nActiveWindow = 0;
    int m_nPanelViewState = 0;

    // Panel and skin.
    CMainPanel* m_pMainPanel = nullptr;
    CSkinFile* m_pSkinFile = nullptr;
    HBITMAP m_hMainPicture = nullptr;
    HBITMAP m_hDigitalRadioPicture = nullptr;
    HBITMAP m_hFmRadioPicture = nullptr;
    BOOL m_bSplashShown = FALSE;
    // The splash window shows this picture without owning it.
    HBITMAP m_hSplashPicture = nullptr;
    void EndSplash();
    std::array<CSkOSD, kOsdObjects> m_Osd;

    // Devices.
    FrameDeviceManagerFactory m_deviceManagerFactory;
    std::unique_ptr<IFrameDeviceManager> m_pDeviceManager;
    DWORD m_nAllDeviceKinds = 0;
    int m_nOsVersionCode = 0;
    BOOL m_bOutsideSource = FALSE;
    BYTE m_bSignalLocked = 0;
    int m_nSignalStrength = 0;
    int m_nSignalQuality = 0;

    // Channel lists.
    SatelliteListNode* m_pSatelliteLists = nullptr;
    ChannelRecord* m_pCableList = nullptr;
    ChannelRecord* m_pTerrestrialList = nullptr;
    ChannelRecord* m_pFavoriteList = nullptr;
    ChannelRecord* m_pFmList = nullptr;
    ChannelRecord* m_pAnalogList = nullptr;
    std::unique_ptr<CChannelList> m_pChannelListStore;
    BOOL m_bNoListAtStart = FALSE;
    BOOL m_bCurrentProgramRead = FALSE;

    // Programs.
    ChannelRecord m_CurrentProgram{};
    ChannelRecord m_RequestedProgram{};
    ChannelRecord m_PendingProgram{};
    ChannelRecord m_LastProgram{};
    CString m_strPlayingFilePath;
    FavoriteProgramCounts m_ProgramCounts;

    // Record files.
    CRecordFileCatalog m_RecordCatalog;
    CRecordFileCatalog m_RecordFileList;
    CRecordTaskList m_RecordTaskList;
    CString m_strSchedulePath;
    BOOL m_bRecordCatalogLoaded = FALSE;
    BOOL m_bRecordFileListLoaded = FALSE;
    BOOL m_bScheduleLoaded = FALSE;
    BOOL m_bRecordToDisc = FALSE;
    CString m_strBurnerName;
    // Multi-capture counts and interval, FM tuning values.
    int m_nMultiCaptureCount = 0;
    int m_nMultiCaptureLeft = 0;
    int m_nCaptureInterval = 0;
    int m_nFmFrequency = 0;
    int m_nFmStep = 100000;
    int m_nFmScanLevel1 = 0;
    int m_nFmScanLevel2 = 0;
    // The three record-start requests and the start permission.
    // Missing: the permission is given when a started play settles, which
    // comes with the play core; until then a scheduled recording's start
    // waits its 60 s and gives up with a debug text.
    std::atomic<int> m_bRecordStartAllowed{0};
    std::array<BOOL, 3> m_bRecordStartRequest{};
    int m_nRecordStartSwitchDevice = -1;

    // Threads and flags.
    FrameWorkers m_workers;
    HANDLE m_hMonitorThread = nullptr;
    std::atomic<int> m_bMonitorRunning{0};
    std::atomic<int> m_bMonitorPolling{1};
    std::atomic<int> m_bMonitorEnabled{1};
    BOOL m_bClosing = FALSE;
    BOOL m_bStoppingForClose = FALSE;
    BOOL m_bRecordingStoppedByClose = FALSE;
    BOOL m_bFlag13A0 = FALSE;
    BOOL m_bUserGaveUp = FALSE;
    BOOL m_bDeviceFound = FALSE;
    CUnsupportedCardDlg* m_pUnsupportedCardDlg = nullptr;
    CPleaseWaitDlg* m_pPleaseWaitDlg = nullptr;
    BOOL m_bCloseRequested = FALSE;
    BOOL m_bScanAbort = FALSE;
    // The speaker values the speaker commands set; passed with the volume.
    int m_nLeftSpeaker = 0;
    int m_nRightSpeaker = 0;
    RECT m_rcNormal = {};

    // Running frame timers (0: not running).
    UINT_PTR m_nCardRetryTimer = 0;
    UINT_PTR m_nSecondTimer = 0;
    UINT_PTR m_nPlayStartTimer = 0;

    // The skinned guide window's last place, kept from "EpgWindowPos".
    RECT m_rcGuide = {};
    BOOL m_bGuideMaximised = FALSE;
    // The list column sorted last and its order.
    int m_nSortColumn = -1;
    BOOL m_bSortAscending = TRUE;

    // --- Timer state ---------------------------------------------------------
    void OnSecondTick();
    void UpdateVideoAspects(BOOL forced);
    void WatchTeletextViewer();
    void CheckSchedule(CTime now);
    void StartDueTask(CRecordTask* task, CTime now);
    void StopScheduledEnds(CTime now);
    void OnNumericCommit();
    void OnMultiCaptureTick();
    void OnFullScreenHideTick();
    void OnBurnMonitorTick();
    void AdvanceSlotProgress(UINT_PTR id);
    CTime Now() const;

    std::array<DeviceSlotState, kSlotCount> m_SlotState{};
    std::optional<ScheduleCheck> m_scheduleCheck;
    CWnd* m_pOpenPopup = nullptr;          // the preview dialog while it is open
    UINT_PTR m_nChannelEntryTimer = 0;
    UINT_PTR m_nProgramNameTimer = 0;
    UINT_PTR m_nHyperLinkTimer = 0;
    BOOL m_bChannelEntryTimedOut = FALSE;
    BOOL m_bPlayReady = FALSE;
    BOOL m_bStartGuard = FALSE;
    BOOL m_bFileStartGuard = FALSE;
    BOOL m_bOsdMessageTimed = FALSE;
    BOOL m_bChannelChosen = FALSE;
    BOOL m_bDisplayRefresh = FALSE;
    BOOL m_bHyperLinkBusy = FALSE;
    BOOL m_bTeletextViewerOpen = FALSE;
    BOOL m_bAskParentalPassword = TRUE;
    BOOL m_bScanBusy = FALSE;
    BOOL m_bScanBusyWizard = FALSE;
    int m_nFmScanTicks = 0;
    int m_nMotorTargetPosition = 0;
    int m_nTeletextDevice = 0;
    int m_nDiscCapacity = 0;
    std::array<int, kSlotCount + 1> m_nRememberedAspect{};
    // Numeric channel entry.
    CString m_strEnteredDigits;
    BOOL m_bEntryCommit = FALSE;
    BOOL m_bEntryBusy = FALSE;
    BOOL m_bRecordPending = FALSE;
    // Multi-capture, started by the Capture command.
    MultiCaptureSeries m_multiCapture;
    CString m_strCaptureName;
    BOOL m_bCaptureDone = FALSE;
    // The schedule task being started.
    ChannelRecord* m_pScheduledProgram = nullptr;
    int m_nScheduleAudioPid = 0;
    CTime m_tScheduleEnd;
    CTime m_tTaskEnd;
    int m_nRecordLength = 0;
    int m_nRecordLengthChoice = 0;
    // --- Events: signal, CI menu, power and the monitor ----------------------
    class MonitorHost;
    class PowerHost;
    class PlaybackEndHost;
    class TrickBoundaryHost;
    class RenderCompleteHost;
    // Missing: subtitles come with the viewer windows; none are drawn, so
    // none are stopped or stepped.
    void StopSubtitles(int device);
    void CycleSubtitles(BOOL forward);
    // Missing: teletext subtitles come with the teletext commands; nothing
    // is suspended.
    void SuspendTeletextSubtitles(BOOL suspend);
    // Missing: recorded-file playback and the play list come with the play
    // code; FALSE, nothing plays.
    BOOL PlayFile(const char* path);
    void PlayAdjacentVolume(BOOL forward);
    void PlayNextListFile();
    // Missing: with the play code; the device's graph keeps running.
    void StopDeviceGraph(int mode, int device);
    // Missing: the window layouts come with the viewer windows; every slot
    // shows alone (0), never PIP (1) or POP (2).
    int GetVideoLayout() const;
    // Missing: closed captions come with the device layer's caption
    // operations; the slot's setting reaches no device.
    void PassClosedCaptionSetting(int slot);
    // Missing: as ShowPanelSignalLevels.
    void ShowPanelWindow();
    void ResetPanelPlaybackTime();
    void BlankPanelTimeShiftDigits();
    // The signal figures of the current device on the panel and the open
    // setup pages.
    void ShowSignalLevels();
    // The periodic signal update: the current device's figures and the
    // no-signal display.
    void UpdateSignalPeriodically();
    // Polls the current device for the monitor and shows what it found.
    void RunMonitorRound();
    // Missing: the control panel and the setup pages come with the viewer
    // windows and the settings sheets; nothing is shown.
    void ShowPanelSignalLevels(int strength, int quality);
    void ShowPanelCamState(BOOL present);
    // Missing: the CI menu page and its sheet come with the settings sheets;
    // no sheet is shown.
    void RunCiMenuSheet(const CString& caption);
    // Missing: the no-signal note comes with the on-screen display texts;
    // nothing is shown.
    void ShowNoSignalNote();

    DeviceMonitor m_monitor;
    // The play list (its mode and position) and the device that rendered
    // last.
    BOOL m_bPlayListMode = FALSE;
    int m_nPlayListPosition = 0;
    int m_nRenderCompleteDevice = -1;
    BOOL m_bTrickBoundary = FALSE;
    // Per slot: closed captions on, and a subtitle step asked for while the
    // trick play ran.
    std::array<int, kSlotCount> m_nClosedCaption{};
    std::array<BOOL, kSlotCount> m_bSubtitleStepMark{};
    BOOL m_bCiMenuPosted = FALSE;
    // The open CI menu sheet, and whether the program opened it (the module
    // may then close it).
    CPropertySheet* m_pCiSheet = nullptr;
    BOOL m_bCiAutoClose = TRUE;
    BOOL m_bNoSignalShownByWarning = FALSE;
    int m_nStartGraceCount = 0;
    BOOL m_bRecordConfirmed = FALSE;
    // Set around the stop of a power event.
    BOOL m_bPowerStop = FALSE;

    DECLARE_MESSAGE_MAP()
};
