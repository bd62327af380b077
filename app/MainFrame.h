// The main window. Its object exists before its window: start-up loads the
// registry settings into it, then creates the window, which loads the
// settings files, the device manager, the lists and the record files;
// closing stops the devices and saves all of it again.
//
// The frame's code lives in a file per concern: MainFrame.cpp (construction,
// accessors, commands and private messages), MainFrameCreate.cpp,
// MainFrameClose.cpp, MainFrameWorkers.cpp, MainFrameTimer.cpp,
// MainFrameEvents.cpp, MainFrameLayout.cpp (geometry and video layout),
// MainFrameKeys.cpp (system commands, keys, mouse), MainFrameInfo.cpp
// (information display, volume, mute, receiver removal),
// MainFrameAvCommands.cpp, MainFrameRemote.cpp, MainFrameMenus.cpp (dialog
// launchers and services), MainFrameRecord.cpp and MainFrameRecordFinish.cpp
// (starting and finishing recordings), MainFrameScan.cpp (channel scans:
// the scan dialogs, the scan notices and the merge of the jobs' results),
// and the calls into later parts of the viewer in MainFrameLists.cpp and
// MainFrameServices.cpp.
#pragma once

#include <windows.h>

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/DeviceSlotState.h"
#include "app/DeviceMonitor.h"
#include "app/EpgTime.h"
#include "app/ProgramByNumber.h"
#include "app/FrameClock.h"
#include "app/RecordFileSystem.h"
#include "app/FrameWorkers.h"
#include "app/FrameScanHost.h"
#include "app/MultiCapture.h"
#include "app/PlayListSteps.h"
#include "app/PlayRules.h"
#include "app/ScheduleCheck.h"
#include "app/ProgramCounts.h"
#include "recordings/RecordFileCatalog.h"
#include "recordings/RecordTask.h"
#include "recordings/RecordingFrames.h"
#include "app/RegistrySettings.h"
#include "app/SetupSettingsFiles.h"
#include "app/VideoLayout.h"
#include "framework/Ui.h"
#include "guide/EpgRecordStore.h"
#include "lumarq/ChannelRecord.h"
#include "lumarq/FrameDeviceManager.h"
#include "scan/ScanDialogFrame.h"
#include "skin/SkinFrame.h"
#include "skin/windows/SkOSD.h"

// The class library's frame style that adds the document name to the title.
#ifndef FWS_ADDTOTITLE
#define FWS_ADDTOTITLE 0x00008000L
#endif

class CChannelList;
class CFavoriteListWnd;
class CMainPanel;
class CScanProgressDlg;
class CCableScanTask;
class CTerrScanTask;
class CPleaseWaitDlg;
class CSkinFile;
class CSkinGroup;
class CSubPlayDlg;
class CUnsupportedCardDlg;
class CVideoWnd;
struct SatelliteListNode;
struct TransponderGroup;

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
    kTimerSingleAfterClose = 339,   // a sub window closed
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
    kTimerAutoTimeShiftStart = 702,     // "Auto TimeShift" after a start: 1 s
    kTimerAutoTimeShiftResume = 703,    // and 0.5 s later
    kTimerFmScan = 1000,
};

// The frame's own request to start a recording on its window thread.
constexpr UINT WM_APP_BEGIN_RECORD = WM_APP + 0x121;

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

class CMainFrame : public CFrameWnd, public ISkinFrame, public IVideoFrame, public IChannelListFrame,
                   public IPanelFrame, public IRecordLengthFrame, public IRecordingStatusFrame,
                   public IRecordListFrame, public ScanDialogFrame {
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
    CString LoadLangText(int id) const override;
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
    CRecordFileCatalog* GetRecordFileCatalog() override { return &m_RecordCatalog; }
    SatelliteListNode* GetSatelliteLists() const { return m_pSatelliteLists; }
    void SetSatelliteLists(SatelliteListNode* lists) { m_pSatelliteLists = lists; }
    ChannelRecord* GetCableList() const { return m_pCableList; }
    void SetCableList(ChannelRecord* list) { m_pCableList = list; }
    ChannelRecord* GetTerrestrialList() const { return m_pTerrestrialList; }
    void SetTerrestrialList(ChannelRecord* list) { m_pTerrestrialList = list; }
    ChannelRecord* GetFavoriteList() const override { return m_pFavoriteList; }
    void SetFavoriteList(ChannelRecord* list) { m_pFavoriteList = list; }
    void SetAnalogList(ChannelRecord* list) { m_pAnalogList = list; }
    void SetFmList(ChannelRecord* list) { m_pFmList = list; }
    void SetGraphMode(int mode, BOOL lastStarted, int device);
    int GetGraphMode(BOOL lastStarted, int device) const;
    void SetPlayState(int state, BOOL lastStarted, int device) override;
    // 2 (stopped) without a device manager.
    int GetPlayState(BOOL lastStarted, int device) const override;
    CString GetPlayingFilePath() const override { return m_strPlayingFilePath; }
    ChannelRecord* GetCurrentProgram() override { return &m_CurrentProgram; }
    int GetDecoderType() const { return static_cast<int>(m_settings.decoderType); }
    void SetProgramPosition(int position) override { m_settings.programPosition = static_cast<DWORD>(position); }
    void SetBroadcastMode(int mode) override { m_settings.broadcastMode = static_cast<DWORD>(mode); }
    CString GetRecordDirectory() const { return m_settings.recordDirectory; }
    void SetRecordDirectory(const char* directory) { m_settings.recordDirectory = directory; }
    int IsTeletextEnabled() const { return static_cast<int>(m_settings.enableTeletext); }
    int GetActiveWindow() const { return m_nActiveWindow; }

    // --- Video windows (MainFrameVideo.cpp) ----------------------------------
    HWND GetFrameWindow() const override { return m_hWnd; }
    int GetActiveVideoIndex() const override { return m_nActiveWindow; }
    // The receivers were removed and have not returned.
    BOOL IsDeviceRemoved() const override;
    BOOL IsMultiWindowLayout() const override;
    BOOL IsSeparateWindowLayout() const override;
    // Missing: the programme-guide window comes later; it is never open.
    BOOL IsGuideWindowOpen() const override;
    BOOL IsActiveOrIdleVideoWindow(int device) const override;
    int GetVideoGraphMode(int device) const override;
    int GetVideoDeviceState(int device) const override;
    HBITMAP GetIdlePicture(int kind) const override;
    BOOL ActivateVideoWindow(int device) override;
    void RememberPipPositions() override;
    BOOL ConfirmStopDeviceRecording(int device) override;
    BOOL HasDeviceManager() const override { return m_pDeviceManager != nullptr; }
    // Missing: the device's aspect code is not on the frame's device
    // interface yet; 0 keeps no aspect.
    int GetDeviceAspectCode(int device) override;
    int GetPlayingSourceType(int device) override;
    void SetVideoPosition(const RECT& rect, int device) override;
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

    // --- Channel list window (MainFrameList.cpp) -----------------------------
    ChannelRecord* GetFmList() const override { return m_pFmList; }
    ChannelRecord* GetAnalogList() const override { return m_pAnalogList; }
    BOOL HasAnalogSource() const override;
    int GetBroadcastMode() const override { return static_cast<int>(m_settings.broadcastMode); }
    int GetAnalogProgramRow() const override { return static_cast<int>(m_settings.playAnalogProgramPos); }
    int GetFavListDescending() const override { return static_cast<int>(m_settings.recFavListAscend); }
    void SetFavListDescending(int descending) override {
        m_settings.recFavListAscend = static_cast<DWORD>(descending);
    }
    int GetListSortColumn() const override { return m_nListSortColumn; }
    int GetListSortDirection() const override { return m_nListSortDirection; }
    void SetListSort(int column, int direction) override;
    void SetSortedChannelNumbers(const int* numbers, int count) override;
    const std::vector<int>& GetSortedChannelNumbers() const { return m_SortedChannelNumbers; }
    void FillAnalogInputSettings(ChannelRecord& record) const override;
    BOOL AreAllDevicesStopped() const override;
    // Missing: the FM search comes with FM radio control; no search runs
    // that could be stopped.
    void StopFmSearch() override;
    void SelectInFavoriteWindow(int channelNumber) override;
    void NotePlayRequested() override;
    void SetListPlay() override { m_bListPlay = TRUE; }
    BOOL IsListPlay() const { return m_bListPlay; }
    void SetChannelChanging(BOOL changing) override { m_bChannelChanging = changing; }
    void ClearChannelEntry() override { m_entry = {}; }
    // Creates the channel list window from the skin's "Favorite_List" group
    // at the right screen edge, hidden; TRUE when it exists. The Favorite
    // List command shows and hides it.
    BOOL MakeFavoriteWindow();
    CFavoriteListWnd* GetFavoriteWindow() const { return m_pFavoriteWnd; }
    void DestroyFavoriteWindow();
    // --- Control panel (MainFramePanel.cpp) ----------------------------------
    CMainPanel* GetMainPanel() const { return m_pMainPanel; }
    // The panel's buttons follow the frame's state.
    void RefreshPanel();
    BOOL GatherPanelInputs(PanelInputs& inputs) override;
    // Missing: disc burning comes with recording; no disc is burned.
    BOOL IsDiscBurning() const override;
    int GetVolumeLevel() const override { return static_cast<int>(m_settings.volume); }
    // The level 0-25 to the current device's sound; unless raw, un-mutes
    // first and keeps a speaker that is off silent. Nothing is stored
    // (SetVolumeLevel stores the level).
    void SetVolume(int level, BOOL raw) override;
    void SetVolumeLevel(int level) override;
    // Seeks the played file or the time-shift ring to the slider's percent.
    void SeekByPercent(int percent) override;
    int GetPanelViewState() const override { return m_nPanelViewState; }
    void SetPanelViewState(int state) override { m_nPanelViewState = state; }
    void StartFmScanTimer(int operation) override;
    void StopFmScanTimer() override;
    // Extend Pannel: the panel shows its other shape.
    afx_msg void OnCmdExtendPannel();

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

    // --- Channel lists and current program ---------------------------------
    ChannelRecord* LoadChannelList(DWORD kind, bool favourite);
    void SaveChannelList(ChannelRecord* list, DWORD kind);
    void SaveCableList(ChannelRecord* list);
    void SaveTerrestrialList(ChannelRecord* list);
    void SaveFavoriteList(ChannelRecord* list);
    void WriteListFile(const CString& path, ChannelRecord* list, int part, DWORD kind);
    SatelliteListNode* LoadSatelliteLists();
    void SaveSatelliteLists(SatelliteListNode* lists);
    void FreeSatelliteLists(SatelliteListNode* lists);
    void UpdateListProgram(DWORD oldNumber, ChannelRecord* list, const ChannelRecord* edited);
    BOOL IsSameTransponder(const TransponderGroup* a, const TransponderGroup* b);
    int GetAnalogProgramIndex(DWORD programNumber);
    // Fills the record with the last played program, the first favourite or
    // the zero record "0"; FALSE (record untouched) when the file cannot be
    // opened or read.
    BOOL LoadCurrentProgramFile(ChannelRecord* record);
    void SaveCurrentProgramFile();
    void FindHighestChannelNumber();
    uint32_t GetProgramNumberCounter() const { return m_nProgramNumberCounter; }

    // --- Merging scan results into the stored lists (MainFrameLists.cpp) ----
    // Each takes the found chain over; TRUE when it merged something.
    BOOL MergeSatelliteList(SatelliteListNode* found);
    BOOL MergeCableList(ChannelRecord* found);
    BOOL MergeTerrestrialList(ChannelRecord* found);
    // With a result: merge, save the kind's lists, rebuild the favourites
    // (save and rebuild also when nothing was merged).
    void MergeScannedSatelliteLists(SatelliteListNode* result);
    void MergeScannedCableList(ChannelRecord* found);
    void MergeScannedTerrestrialList(ChannelRecord* found);
    // The favourites: copies of every satellite, cable and terrestrial
    // program in that order; written to their file at close.
    void RebuildFavoriteFromAllLists();

    // --- Channel scans (MainFrameScan.cpp) ----------------------------------
    // What a page hands the job it makes; the frame behind it.
    FrameScanHost* GetScanHost() { return &m_scanHost; }
    // The job a page started, kept until the scan's end merges its result
    // and deletes it.
    void SetSatelliteScanJob(CSatelliteFile* job) { m_pSatelliteScanJob = job; }
    void SetCableScanJob(CCableScanTask* job) { m_pCableScanJob = job; }
    void SetTerrScanJob(CTerrScanTask* job) { m_pTerrScanJob = job; }
    CSatelliteFile* GetSatelliteScanJob() const { return m_pSatelliteScanJob; }
    CCableScanTask* GetCableScanJob() const { return m_pCableScanJob; }
    CTerrScanTask* GetTerrScanJob() const { return m_pTerrScanJob; }
    // A job whose scan did not start is its creator's again.
    void ForgetScanJob(const CObject* job);
    // The progress dialog while the scan runs, then the summary; TRUE when
    // the scan counted programs. The scan's end releases the jobs inside.
    BOOL RunScanDialogs();
    CScanProgressDlg* GetScanProgressDialog() const { return m_pScanProgressDlg; }
    // Each job's result to its merge, then the job deleted.
    void MergeScanJobResults();
    afx_msg LRESULT OnScanProgress(WPARAM number, LPARAM data);
    afx_msg LRESULT OnScanPrograms(WPARAM first, LPARAM count);
    afx_msg LRESULT OnScanProgramFound(WPARAM record, LPARAM channel);
    afx_msg LRESULT OnScanFinished(WPARAM, LPARAM);
    afx_msg LRESULT OnScanEnded(WPARAM, LPARAM);
    afx_msg LRESULT OnAnalogScanDone(WPARAM, LPARAM code);
    // What the scan pages set before they start a scan.
    void SetClearQamScan(BOOL on) { m_bClearQamScan = on; }
    void SetCablePageScan(BOOL on) { m_bCablePageScan = on; }
    void SetAnalogPageScan(BOOL on) { m_bAnalogPageScan = on; }
    void SetSelectAfterScan(BOOL on) { m_bSelectAfterScan = on; }
    // The analog scan's channel values, one per channel from channel 1.
    void SetAnalogChannelTable(std::vector<int32_t> table) { m_AnalogChannelTable = std::move(table); }
    BOOL IsClearQamScanSet() const { return m_bClearQamScan; }
    BOOL IsCablePageScan() const { return m_bCablePageScan; }
    BOOL IsAnalogPageScan() const { return m_bAnalogPageScan; }
    // A page's scan runs from its start to the end of its kind; no
    // scheduled recording starts meanwhile.
    bool IsScanBusy() const { return m_bAnalogPageScan || m_bCablePageScan || m_bClearQamScan; }
    BOOL IsScanFinishedMarked() const { return m_bScanFinished; }
    int GetScanTransponderNumber() const { return m_nScanTransponder; }
    const TransponderRecord& GetScanTransponder() const { return m_ScanTransponder; }
    const ScanParamBlock& GetScanBlock() const { return m_ScanBlock; }
    int GetAnalogChannelCount() const { return m_nAnalogChannelCount; }
    void EndScanKeepAwake();
    void SaveAnalogList(ChannelRecord* list);
    // The wizard's satellite scan page hands its result over; kept only.
    void StoreWizardScanResult(void* result);

    // The frame as the scan dialogs see it.
    bool HasScanDevices() const override { return m_pDeviceManager != nullptr; }
    bool IsAnalogScan() const override { return m_bAnalogScan != FALSE; }
    bool IsClearQamScan() const override { return m_bClearQamScan != FALSE; }
    bool IsAnalogDisplay() const override { return m_bAnalogDisplay != FALSE; }
    bool GetProgressLayoutFlag() const override { return m_bProgressLayout != FALSE; }
    void SetProgressLayoutFlag(bool set) override { m_bProgressLayout = set ? TRUE : FALSE; }
    void BeginScanKeepAwake() override;
    void SetScanCancelled(bool cancelled) override { m_bScanAbort = cancelled ? TRUE : FALSE; }
    void SetTotalSet(bool set) override { m_bScanTotalSet = set ? TRUE : FALSE; }
    ScanValues GetCurrentScanValues() const override;
    uint32_t GetDeviceKinds() const override { return m_nAllDeviceKinds; }
    int GetScanType() override;
    void ReleaseScan() override;
    void SetScanStopRequest(int value) override;
    void SetScanPosition(int position) override;
    void AbortSourceScan() override;
    // Missing: the Channel Scan sheet comes with the scan pages; it is never
    // open, so nothing reopens it.
    bool IsScanSheetOpen() const override { return false; }
    void ReopenScanSheet(int result) override;
    int GetTvCount() const override { return m_nScanTvCount; }
    int GetOtherProgramCount() const override { return m_nScanRadioCount; }
    void SelectProgramAfterScan() override;
    // The record folder with a trailing backslash, and making sure a folder
    // is there.
    CString GetRecordFolder() override;
    BOOL FolderExists(const CString& path);
    BOOL CreateFolderPath(const CString& path);

    void FreeChannelList(ChannelRecord*& list);

    // --- Links menu and list update (MainFrameLinks.cpp) --------------------
    // The web links of the receivers' kind and the update entry of the
    // current receiver's list file, at the cursor.
    afx_msg void OnCmdLinks();
    // The update entry (the id after the links) downloads the list file
    // from the "ListServer" base URL; a link opens in the browser.
    afx_msg void OnCmdLink(UINT id);
    // Fills the link table from the registry; the number of links.
    int ReadLinks();
    // The default value of the http "open" command; empty when unreadable.
    static std::string HttpOpenCommand();
    const CString& GetLinkText(int slot) const { return m_LinkTexts[slot]; }
    // Waits for the wait dialog, then fetches the file; an error shows
    // "String100" and keeps the old file.
    void DownloadListFile();
    BOOL IsDownloadRunning() const { return m_bDownloadRunning != 0; }

    // --- Starting and stopping playback (MainFrameStart.cpp,
    //     MainFrameStop.cpp) ------------------------------------------------
    // Plays the record on the current device, or with none resumes a paused
    // file or leaves time shift or trick play. A digital start settles when
    // the play thread reports back.
    void StartPlay(ChannelRecord* program) override;
    // The PIP/POP variant: plays into the device chosen for the record.
    void StartPlayInWindow(ChannelRecord* program);
    afx_msg LRESULT OnPlayCallComplete(WPARAM, LPARAM device);
    afx_msg LRESULT OnPlayWarning(WPARAM device, LPARAM kind);
    afx_msg LRESULT OnMediaInfo(WPARAM, LPARAM);
    afx_msg LRESULT OnMultiCaptureCancel(WPARAM, LPARAM);
    // The stream format line of the current device; empty without devices.
    void GetMediaInfoText(CString& out);
    // At close: the sound as it was before the program changed it, the
    // mixer and the receivers closed.
    void ReleaseDeviceManager();
    // The frame-wide stop of the current device: ends the stream, or takes
    // one step back from time shift, trick play or a recording.
    void StopPlay() override;
    void StopDevicePlay(int device) override;
    // kind 0 digital, 1 analog, 2 nothing; a negative device is the current.
    void StopDeviceGraph(int kind, int device);
    void StopRecord(int device) override;
    afx_msg void OnCmdPlay();
    afx_msg void OnCmdStop();
    afx_msg void OnUpdateCmdPlay(CCmdUI* cmdUi);
    // Set when a start is done with its request, at the latest after 10 s.
    BOOL IsPlayReady() const { return m_bPlayReady; }
    // Clear while a digital play request is with the play thread.
    BOOL IsPlaySettled() const { return m_bPlaySettled; }
    // The password dialog's answer: the typed password was the right one.
    void SetPasswordEntered(BOOL entered) { m_bPasswordEntered = entered; }

    // --- Play-control commands (MainFramePlayControl.cpp) -------------------
    // Pause and resume a played file; start, pause and resume time shift;
    // fast forward and backward at 2, 4, 8 and 16 X; the remote's keys that
    // step FM radio or else run the fast modes.
    afx_msg void OnCmdPause();
    afx_msg void OnUpdateCmdPause(CCmdUI* cmdUi);
    afx_msg void OnCmdTimeShifting();
    afx_msg void OnUpdateCmdTimeShifting(CCmdUI* cmdUi);
    afx_msg void OnCmdTimeShiftPause();
    afx_msg void OnUpdateCmdTimeShiftPause(CCmdUI* cmdUi);
    afx_msg void OnCmdFastBackward();
    afx_msg void OnCmdFastForward();
    afx_msg void OnUpdateCmdFastPlay(CCmdUI* cmdUi);
    afx_msg void OnCmdFMAndFastBackward();
    afx_msg void OnCmdFMAndFastForward();
    // The seekable seconds: the played file's length, else the filled part
    // of the time-shift ring.
    unsigned GetPlayableSeconds();
    // Back from fast forward or backward to a playing file (state 5) or a
    // running time shift (7).
    void EndTrickPlay();
    // The length of the recorded file that plays, in seconds.
    void SetPlayedFileLength(int seconds) { m_nPlayedFileSeconds = seconds; }
    BOOL IsFmPlaying() const { return m_bFmPlaying; }
    void SetFmPlaying(BOOL playing) { m_bFmPlaying = playing; }
    // How the frame lets the device settle between the steps of trick play
    // (Sleep); tests hand in a pause of their own.
    using SettlePause = std::function<void(DWORD)>;
    void SetSettlePause(SettlePause pause) { m_settlePause = std::move(pause); }
    // Missing: the FM step commands come with FM radio control; no
    // frequency changes.
    void OnCmdFmStepScanForward();
    void OnCmdFmStepScanBackward();

private:
    void RunFastPress(TrickDirection direction);
    void RunFmOrFastPress(TrickDirection direction);
    void Settle(DWORD milliseconds) { m_settlePause(milliseconds); }
    // The trick-play factors of the last forward and backward runs.
    int m_nFastForwardSpeed = 2;
    int m_nFastBackwardSpeed = 2;
    SettlePause m_settlePause = [](DWORD milliseconds) { ::Sleep(milliseconds); };

public:

    // --- Frame services (declared here, built later) ------------------------
    void InitSystemCountry();
    void SetSnapshotMode(int mode);
    void InitTeletextLanguage();
    void SetPictureAdjust();
    void RegisterRemoteInput();
    BOOL RunSetupWizard();
    void UninitFlatScrollBars();
    void RestoreSoundMixer();

    // --- Window geometry and video layout (MainFrameLayout.cpp) -------------
    enum VideoLayoutMode { kLayoutSingle, kLayoutPip, kLayoutPop };
    // 0 Single, 1 PIP (insets in the active picture), 2 POP (sub windows).
    int GetVideoLayout() const override { return m_nLayoutMode; }
    // Keeps the frame at 4:3 (1), 16:9 (2) or free (0); a maximised frame
    // is not moved. Returns 1.
    BOOL ApplyFrameAspect(int mode);
    int GetFrameAspect() const { return m_nFrameAspect; }
    // The frame follows the source's aspect code (2 4:3, 3 16:9), the
    // renderer the full-screen ratio while maximised.
    void ApplySourceAspect(int code);
    // place 1 re-applies the insets' rectangles so that the renderers
    // redraw; then the layout is applied again.
    LRESULT PlaceVideoWindows(BOOL place);
    void LayoutPip();
    void LayoutPop();
    void PlacePipWindows();
    const PipTable& GetPipTable() const { return m_settings.pipRadio; }
    // The frame's speaker modes as the device's audio channel mode.
    void ApplySpeakerMode(int device);
    // Gives back the A/V audio line that an analog time shift took: the
    // mixer records from it no more. The mixer's result; without a device
    // manager, whether the line was taken.
    int ReleaseAvAudioLine(int device);
    BOOL IsAvAudioLineTaken() const { return m_bAvLineOn; }
    afx_msg void OnSize(UINT type, int cx, int cy);
    afx_msg void OnSizing(UINT edge, LPRECT rect);
    afx_msg void OnWindowPosChanged(WINDOWPOS* pos);
    // wParam the new active index, lParam > 0 keeps the sound as it is.
    afx_msg LRESULT OnSwitchVideoWindow(WPARAM index, LPARAM keepSound);
    // wParam 1: a sub window was closed.
    afx_msg LRESULT OnLayoutWindows(WPARAM closing, LPARAM);
    // From the device layer: wParam the device, lParam what happened to its
    // window (1 ready, 2 analog input line, 3 and 4 time shift cannot go
    // on, others: the device is taken over and stops).
    afx_msg LRESULT OnVideoWindowEvent(WPARAM device, LPARAM event);
    // wParam the record the current device plays now.
    afx_msg LRESULT OnProgramChanged(WPARAM record, LPARAM);
    afx_msg void OnCmdSingle();
    afx_msg void OnCmdPip();
    afx_msg void OnCmdPop();
    afx_msg void OnCmdPipPopRC();
    afx_msg void OnCmdPIPPOPSwitch();
    afx_msg void OnCmdVideoWindowSwitch();
    afx_msg void OnCmdColourKey(UINT id);
    afx_msg void OnUpdateCmdSingle(CCmdUI* cmdUi);
    afx_msg void OnUpdateCmdPip(CCmdUI* cmdUi);
    afx_msg void OnUpdateCmdPop(CCmdUI* cmdUi);
    afx_msg void OnUpdateCmdPIPPOPSwitch(CCmdUI* cmdUi);
    afx_msg void OnUpdateCmdVideoWindowSwitch(CCmdUI* cmdUi);

    // --- Keyboard, mouse and system commands (MainFrameKeys.cpp) ----------
    BOOL PreTranslateMessage(MSG* msg) override;
    afx_msg void OnSysCommand(UINT code, LPARAM lParam);
    afx_msg void OnMouseMove(UINT flags, CPoint point);
    afx_msg void OnLButtonDown(UINT flags, CPoint point);
    afx_msg void OnContextMenu(CWnd* window, CPoint point);
    afx_msg LRESULT OnAppCommand(WPARAM window, LPARAM command);
    afx_msg void OnCmdMinimize();
    afx_msg void OnCmdFullScreen();
    afx_msg void OnUpdateCmdFullScreen(CCmdUI* cmdUi);
    afx_msg void OnCmdControlPanel();
    afx_msg void OnCmdShowPanelFullScreen();
    // The frame's right-click menu for the current state.
    HMENU BuildContextMenuHandle();
    // Help opens the program's ".chm" beside it, when there is one.
    void WinHelp(DWORD_PTR data, UINT command = HELP_CONTEXT) override;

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
    // Missing: the source aspect comes with the viewer windows; 0 is unknown.
    int GetSourceAspect(int device) override;
    // The channel information text on the OSD: BuildInfoText on the main
    // display, ShowProgramInfo on the program-information display.
    void ShowProgramInfo();
    void BuildInfoText();
    // --- Recording (MainFrameRecord.cpp, MainFrameRecordFinish.cpp) --------
    // Starts a recording of the active device; TRUE when it records.
    BOOL BeginRecord();
    // The disk recording of the active device, from live only.
    void StartRecord();
    // One tick of the recording monitor: sizes, splits and the free space.
    void MonitorRecording();
    // Total and free bytes (the caller's) of the folder's volume.
    BOOL GetDiskSpace(const char* folder, uint64_t* totalBytes, uint64_t* freeBytes);
    // Stops the record branch, names the files and enters them in
    // "Record.rcd"; a negative device is the active slot.
    void FinishRecord(int device);
    afx_msg void OnCmdRecord();
    afx_msg void OnUpdateCmdRecord(CCmdUI* cmdUi);
    // A scheduled start's recording, sent by RecordStartThread so that it
    // runs on the window thread.
    afx_msg LRESULT OnBeginRecordRequest(WPARAM, LPARAM);
    // The recording status dialog for the active slot, modal; its result
    // (0 when a stop of the recording ended it).
    INT_PTR RunRecordingStatus();
    BOOL IsRecordingStatusOpen() const { return m_pRecordingStatusDlg != nullptr; }
    RecordingStatusFigures GetRecordingStatus(int device) override;
    int64_t ReadDvdBurnedBytes() override;
    void ReadDvdDiscCapacity() override;
    void ResetDvdBurnedBytes() override;
    void ClearDvdRecording() override;
    void FinishDiscClosing() override;
    // The Record List sheet, and the same opened on its recorded files.
    afx_msg void OnCmdRecordList();
    afx_msg void OnCmdRecordListRemoveCtr();
    BOOL IsRecordListOpen() const { return m_pRecordListSheet != nullptr; }
    CRecordFileCatalog* GetPlayList() override { return &m_RecordFileList; }
    void SetPlayListMode(BOOL on) override;
    int GetRepeatPlay() const override { return static_cast<int>(m_settings.repeatPlay); }
    void SetRepeatPlay(int repeat) override { m_settings.repeatPlay = static_cast<DWORD>(repeat); }
    BOOL IsPlayingFile() override;
    void SetSaveRecFileName(const CString& path) override { m_settings.saveRecFileName = path; }
    CString GetSkinPicturePath() const override;
    RecordLengthState GetRecordLengthState(int device) override;
    void SetRecordLengthState(int device, const RecordLengthState& state) override;
    // Where free space, sizes and renames come from; tests hand in their own.
    void SetRecordFileSystem(std::unique_ptr<IRecordFileSystem> files) { m_recordFiles = std::move(files); }
    uint64_t GetFreeBytes() const { return m_nFreeBytes; }
    BOOL IsRecordCancelled() const { return m_bRecordCancelled; }
    void CheckRecordLimits();
    // Missing: snapshots come with the snapshot tools; nothing is saved.
    void CaptureSnapshot(int mode);
    // Missing: the FM scan comes with FM radio control; nothing is scanned.
    void RunPendingFmScan();
    // Same tuning, stream kind and audio PIDs; FALSE without store.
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
    // The current device's video hidden (its window shows the idle
    // picture) or shown again.
    void SetVideoShown(BOOL hidden);
    BOOL IsNoSignalPictureVisible() const;

    // --- Information display, audio, video and signal commands, remote
    //     input, menus and dialog launchers --------------------------------
    // Shows a text on the OSD when the "OSD" setting is on: kind 0 the main
    // display, kind 1 the program-information display, one line per line.
    void ShowOsdText(const CString& text, int kind);
    // The volume bar and similar short texts; colour 0 keeps the display's.
    void ShowVolumeText(const CString& text, COLORREF colour);
    // The information text last built (the event lines alone when the frame
    // was minimised).
    const CString& GetInfoText() const { return m_strInfoText; }
    // The name of the program the active picture shows, kept as "LastChannel"
    // when it stops.
    const CString& GetCurrentChannelName() const { return m_strCaptionText; }
    BOOL IsMuted() const { return m_bMuted; }
    // The mute display while the sound is off; null otherwise.
    CSkOSD* GetMuteOsd() const { return m_pMuteOsd.get(); }
    // The time zone values the guide texts are read with.
    EpgZoneValues GetEpgZoneValues() const;
    // 1 when a record task starts within the next five minutes.
    BOOL IsRecordTaskDueSoon();
    // How the hibernate worker puts the PC to sleep; tests replace it.
    using HibernateAction = std::function<void()>;
    void SetHibernateAction(HibernateAction action) { m_hibernate = std::move(action); }
    static DWORD WINAPI HibernateThread(LPVOID frame);
    // Replaces how raw input is read (GetRawInputData's signature); tests
    // hand in records of their own.
    using RawInputReader = UINT(WINAPI*)(HRAWINPUT, UINT, LPVOID, PUINT, UINT);
    void SetRawInputReader(RawInputReader reader) { m_pfnGetRawInputData = reader; }
    RawInputReader GetRawInputReader() const { return m_pfnGetRawInputData; }
    BOOL IsDeviceChangeHandled() const { return m_bRemovalHandled; }
    afx_msg void OnCmdVolumeIncrease();
    afx_msg void OnCmdVolumeDecrease();
    afx_msg void OnCmdMute();
    afx_msg void OnCmdSubTitle();
    afx_msg void OnUpdateCmdSubTitle(CCmdUI* cmdUi);
    afx_msg void OnCmdLanguage();
    afx_msg void OnUpdateCmdLanguage(CCmdUI* cmdUi);
    afx_msg void OnCmdHyperLinkCapture();
    afx_msg void OnCmdHibernate();
    afx_msg LRESULT OnHibernate(WPARAM, LPARAM);
    afx_msg void OnCmdProperties();
    afx_msg void OnCmdChannelScan();
    afx_msg void OnCmdEpg();
    afx_msg void OnUpdateCmdEpg(CCmdUI* cmdUi);
    afx_msg void OnCmdFunctionNotSupported();
    afx_msg void OnCmdProgramName();
    // The record a typed number selects in the list of the view, or one
    // made for an A/V input (998, 999) that the caller then owns.
    ProgramChoice FindProgramByNumber(int number, int listView);
    // The highest program number of the favourite list (compared unsigned),
    // 0 when it is empty.
    int GetHighestProgramNumber() const;
    // Before a setup action: a recording ends after the question, then
    // playback stops while the stops make progress.
    void StopPlayAndRecord();
    // Preview once a channel or a file has started; Stop unless a stop runs.
    afx_msg void OnUpdateCmdPreview(CCmdUI* cmdUi);
    afx_msg void OnUpdateCmdStop(CCmdUI* cmdUi);
    afx_msg void OnUpdateCmdChannelUpDown(CCmdUI* cmdUi);
    afx_msg void OnUpdateCmdLastChannel(CCmdUI* cmdUi);
    afx_msg void OnCmdChannelUpKey();
    afx_msg void OnCmdChannelDownKey();
    afx_msg void OnLButtonDblClk(UINT flags, CPoint point);
    afx_msg void OnNcLButtonDblClk(UINT hitTest, CPoint point);
    // The remote's speaker key: both speakers the left channel, both the
    // right, back to normal, through the left and right speaker commands.
    afx_msg void OnCmdSpeakerCycle();
    // The left speaker's return to normal shows "Normal" at the cycle's
    // last step.
    BOOL IsRemoteSpeakerCycleAtLast() const { return m_nRemoteSpeakerCycle == 2; }
    afx_msg LRESULT OnDvdBurnProgress(WPARAM stage, LPARAM value);
    afx_msg LRESULT OnDvdFinalized(WPARAM showMessage, LPARAM);
    afx_msg LRESULT OnBurnFinished(WPARAM, LPARAM);
    // The stages the burn went through, at most 5 ("Progress %d/5").
    int GetBurnStageCount() const { return m_nBurnStageCount; }
    BOOL IsBurnFinalising() const { return m_bBurnFinalising; }
    BOOL IsBurnFinished() const { return m_bBurnFinished; }
    afx_msg void OnCmdFm();
    afx_msg void OnUpdateCmdFm(CCmdUI* cmdUi);
    afx_msg void OnCapture();
    afx_msg LRESULT OnDeviceChange(WPARAM event, LPARAM data);
    afx_msg LRESULT OnGraphEvent(WPARAM, LPARAM code);
    afx_msg LRESULT OnStopPlayAsync(WPARAM, LPARAM);
    afx_msg LRESULT OnRawInput(WPARAM code, LPARAM input);
    afx_msg LRESULT OnHibernateRequest(WPARAM, LPARAM);
    afx_msg LRESULT OnIgnoredMessage(WPARAM, LPARAM);
    // Services the setup pages and dialogs call. The burner list leaves out
    // a drive named "Virtual drive"; its indices skip it.
    int GetDvdBurnDeviceCount();
    HRESULT GetDvdBurnDeviceName(int index, char* name);
    HRESULT SetDvdBurnDevice(int index);
    // The disc in the current burner: 0 unknown (also without devices),
    // 1 CD-R, 2 CD-RW, 3 DVD-R, 4 DVD-RW, 5 DVD+R, 6 DVD+RW, 7 DVD-RAM.
    int GetDvdDiscStatus();
    // The current device's burner can be used.
    BYTE IsDvdBurnDeviceEnabled();
    // The burn muxer starts over and an analog graph loses its time shift;
    // TRUE in analog-only mode, else FALSE.
    BOOL ResetDvdMuxer();
    // The disc recording ends: the disc is being closed, and the current
    // device's burn-stop worker stops the burn. 1 without a device manager,
    // E_FAIL without a device, else 0.
    HRESULT StartDvdBurn() override;
    BOOL IsRecordingToDisc() const { return m_bRecordToDisc; }
    BOOL IsDiscClosing() const { return m_bDiscClosing; }
    // Empties the teletext page folder (subtitle FALSE) or the subtitle
    // page folder: only its "*.dat" files, nothing below it.
    void ClearTeletextFolders(BOOL subtitle);
    // The name forms look the number up in the favourite list first; FALSE
    // when no favourite has the name or there is no list window.
    BOOL SelectInFavoriteWindow(const char* name);
    BOOL SelectNameInFavoriteWindow(const char* name);
    // The saved guide store "RecordEpgFile.txt" keeps the events of the
    // program watched live; RefreshEpgStore fetches them first.
    void UpdateEpgStore(const EpgEvent* events, int count);
    void RefreshEpgStore();

    // --- Favourite window, skin choice, speakers, play list and sources,
    //     device services (MainFrameFavorites.cpp, MainFrameSpeakers.cpp,
    //     MainFrameSources.cpp, MainFrameDeviceServices.cpp) -------------
    // Favorite List and its key: the channel list window shown or hidden,
    // made from the skin the first time.
    afx_msg void OnCmdFavoriteList();
    afx_msg void OnUpdateCmdFavoriteList(CCmdUI* cmdUi);
    // Skin entry n of the skin menu: the panel and the list window are made
    // again from that skin.
    afx_msg void OnCmdSkin(UINT id);
    // The skin names of the menu entries, in entry order; whoever builds the
    // skin menu fills it, the choice empties it.
    void SetSkinNames(std::vector<CString> names) { m_SkinNames = std::move(names); }
    // The favourites again from the marked records of the satellite, cable
    // and terrestrial lists, saved.
    void RebuildFavoriteList() override;
    // Left and right speaker: normal, off, takes the other channel.
    afx_msg void OnCmdLeftVolume();
    afx_msg void OnCmdRightVolume();
    // The command's text on the OSD when the "OSD" setting is on (sent as
    // WM_APP_SHOW_COMMAND); the id, or the send's result.
    LRESULT NotifyCommand(int id);
    afx_msg LRESULT OnShowCommand(WPARAM id, LPARAM);
    int GetLeftSpeakerMode() const { return m_nLeftSpeaker; }
    int GetRightSpeakerMode() const { return m_nRightSpeaker; }
    // The active device's audio channel mode back into the speaker modes.
    void LoadSpeakerMode();
    // The kind of subtitles the active device offers: 0 none or captions,
    // 1 teletext, 2 DVB.
    void DetectSubtitleKind();
    int GetSubtitleKind(int slot) const { return m_nSubtitleKind[slot]; }
    // 1 when a recording may start on the device.
    BOOL IsRecordAllowed(int device);
    // Set by the record length dialog: a recording that reached its length
    // also stops its playback.
    void SetStopPlaybackWhenDone(BOOL stop) { m_bStopPlaybackWhenDone = stop; }
    // Whether a live device may record (the device watched keeps playing).
    void SetRecordWhileViewing(BOOL allowed) { m_bRecordWhileViewing = allowed; }
    void EnableLcn(BOOL enable);
    void EnableOffsetScan(BOOL enable);
    // The number of the "%s #%d" names of the setup pages: how many devices
    // right before this one are of its kind and carry its id in theirs.
    int GetDeviceInstanceNumber(int device);
    // Missing: the program-list page comes with the settings sheets; there
    // is no list whose class names could be renewed.
    void UpdateProgramClassNames();
    // The recording line of the OSD ("String198" for kind 1, else
    // "String199"), or none.
    void ShowRecordMark(BOOL show, int kind);
    afx_msg void OnMove(int x, int y);
    afx_msg LRESULT OnSmsNotify(WPARAM pid, LPARAM);
    afx_msg LRESULT OnEpgVideoPane(WPARAM, LPARAM);
    // Missing: the preview mosaic, picture adjust, the signal finder, the
    // guide windows and the dish positioner come with their own parts of
    // the viewer; each
    // handler shows nothing and moves nothing.
    afx_msg void OnCmdPreview();
    afx_msg void OnCmdVideoEffectCab();
    afx_msg void OnCmdSignalFinder();
    afx_msg LRESULT OnShowEpg(WPARAM, LPARAM style);
    afx_msg LRESULT OnMotorMove(WPARAM, LPARAM satellite);
    afx_msg LRESULT OnMoveMotor(WPARAM, LPARAM satellite);
    // lParam 1 repeats the list.
    afx_msg LRESULT OnPlayFileList(WPARAM, LPARAM repeat);
    afx_msg void OnCmdReplay();
    afx_msg void OnCmdSkip();
    afx_msg void OnCmdAVDVB();
    afx_msg void OnUpdateCmdAVDVB(CCmdUI* cmdUi);
    afx_msg void OnCmdLastChannel();
    // Missing: the FM search comes with FM radio control; Replay and Skip
    // search no station.
    void OnCmdFmAutoScanBackward();
    void OnCmdFmAutoScanForward();
    // What the play start leaves for the source commands: the source played
    // (0 none, 1 digital, 2 analog TV, 3 S-Video, 4 Composite, 5 FM radio),
    // the kind of the last start (1 TV, 5 a recorded file, 14 FM radio), the
    // channel numbers of the previous program, the last digital and last
    // analog ones (-1: none), whether the previous program came from the
    // analog list, and the last FM record.
    void NotePlayedSource(int source, int startedKind) {
        m_nPlayedSource = source;
        m_nStartedSourceKind = startedKind;
    }
    void NoteChannelNumbers(int previous, BOOL previousAnalog, int lastDigital, int lastAnalog);
    const ChannelRecord& GetLastFmProgram() const { return m_LastFmProgram; }
    const PlayListSteps& GetPlayListSteps() const { return m_playList; }

    // --- Recorded-file playback (MainFramePlayFile.cpp) ---------------------
    // Plays a recorded file on the file-playback device: 1 when its play
    // started; 0 for an empty path, no devices, a current device that does
    // not stop, a missing file (with a message box) or a play that did not
    // start (with an error line).
    BOOL PlayFile(const char* path) override;
    // The end-of-file step: the next (forward) or previous part of a split
    // recording, or the device stops and the panel shows the current program.
    void PlayAdjacentVolume(BOOL forward);
    // The part to play next, which becomes the playing file; empty when none
    // exists.
    CString FindVolumeFile(BOOL forward);
    afx_msg void OnCmdLast();
    // The favourite at the position among those that fit the view; null
    // when the list ends first.
    ChannelRecord* FindFavoriteByPosition(int position, int view);
    // wParam 1 the teletext page dialog closed, 2 the teletext panel.
    afx_msg LRESULT OnTeletextPanelClosed(WPARAM which, LPARAM);
    // The top 8 lines of the playing picture hidden or shown again.
    void SetVbiMask(BOOL on);
    // The Windows version code (8 2000, 9 XP, 10 Server 2003, 20 Vista and
    // later).
    int GetOsVersionCode() const;
    // The part number of the file played (0 its main file), its probed
    // length in seconds and whether it holds video.
    int GetVolumeNumber() const { return m_nVolumeNumber; }
    int GetPlayedFileSeconds() const { return m_nPlayedFileSeconds; }
    BOOL IsPlayedFileTv() const { return m_bFileIsTv; }
    BOOL IsFileStartGuarded() const { return m_bFileStartGuard; }
    // The frame owns the teletext dialogs handed to it and destroys them
    // when they report their close.
    void AdoptTeletextDialogs(CWnd* pageDialog, CWnd* controlDialog);
    // --- Channel switching (MainFrameSwitch.cpp) ------------------------------
    // Digit keys and Esc start the numeric entry, Delete cancels it.
    afx_msg void OnKeyDown(UINT key, UINT repeat, UINT flags);
    // 32826-32835 the digits 0-9, 32836 cancels.
    afx_msg void OnChannelEntry(UINT id);
    afx_msg void OnCmdChannelUp();
    afx_msg void OnCmdChannelDown();
    // 32837-32840: Left, Right, Up, Down.
    afx_msg void OnCmdMoveSelection(UINT id);
    // 32774 free, 32775 4:3, 32776 16:9.
    afx_msg void OnCmdAspect(UINT id);
    // The channel list window made anew on the view, shown.
    void CreateFavoriteWindow(int view);
    // The list window after the program list settings closed.
    void FillFavoriteWindow();
    // A channel scan finished: the next refill chooses the list kind from
    // the receivers found.
    void MarkScanFinished() { m_bScanFinished = TRUE; }
    // The first record of the list of the kind (4 analog, 10 FM, others the
    // favourites) with the channel number; null when none.
    ChannelRecord* FindChannelByNumber(uint32_t number, int kind) const;
    // What the numeric entry holds and the record it would play.
    const ChannelEntry& GetChannelEntry() const { return m_entry; }
    const ChannelRecord* GetPendingProgram() const { return m_bRecordPending ? &m_PendingProgram : nullptr; }
    const ChannelRecord& GetRequestedProgram() const { return m_RequestedProgram; }

private:
    // One Channel Up (TRUE) or Down step.
    void StepChannel(BOOL up);
    // The row after or before the one numbered base in the list window's
    // list of the view; q the record it names, null when the step ends.
    const ChannelRecord* StepInFavoriteView(int view, int lookupKind, uint32_t base, BOOL up);
    // Missing: the preview mosaic comes with its own part of the viewer; no
    // selection moves.
    void MovePreviewSelection(int code);
    // Missing: the program list settings page comes with the settings
    // sheets; it is never shown.
    BOOL IsProgramListPageVisible() const;
    // The panel shows the current program's number and name again.
    void ShowCurrentChannelOnPanel();
    void CancelChannelEntry();
    BOOL m_bSkipPlayEcho = FALSE;
    BOOL m_bScanFinished = FALSE;
    BOOL m_bFavoritesCounted = FALSE;

    WindowPositions CurrentWindowPositions() const;
    CString InProgramFolder(const char* name) const { return m_settings.appPath + "\\" + name; }
    void CreateVideoWindow(int slot);
    void CreateSubPlayDialog(int slot);
    void InstallTeletextFonts(bool install);
    void LoadLists();
    void PlaceFrame();
    CString ChooseScheduleFile() const;
    // The program folder's copy in the user's virtual store, where Windows
    // put what the viewer wrote into the program folder; empty when there is
    // none or this Windows does not redirect (version code other than 20).
    CString VirtualStoreFolder() const;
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
    // The main OSD window made again as a child of the frame, not held.
    void RecreateMainOsd();
    void DestroyOsdWindows();
    // The panel of the skin group, shown by "Show Panel"; none when its
    // window cannot be made.
    void CreatePanelWindow(CSkinGroup* group);
    void DestroyPanelWindow();

    RegistrySettings m_settings;
    SetupSettingsFiles m_setupFiles;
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
    uint32_t m_nProgramNumberCounter = 0;  // the highest program number handed out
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
    BOOL m_bDiscClosing = FALSE;
    CString m_strBurnerName;
    // Multi-capture counts and interval, FM tuning values.
    int m_nMultiCaptureCount = 0;
    int m_nMultiCaptureLeft = 0;
    int m_nCaptureInterval = 0;
    int m_nFmFrequency = 0;
    int m_nFmStep = 100000;
    int m_nFmScanLevel1 = 0;
    int m_nFmScanLevel2 = 0;
    // The three record-start requests; a scheduled recording's start waits
    // for the play to settle (m_bPlaySettled).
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
    // The download's view of the wait dialog, set on the window thread.
    enum DownloadWait { kDownloadWaitPending, kDownloadWaitOpen, kDownloadWaitClosed };
    std::atomic<int> m_nDownloadWait{kDownloadWaitPending};
    std::atomic<int> m_bDownloadRunning{0};
    int m_nDownloadKind = 0;  // the current receiver's kind when the download began
    int m_nLinkCount = 0;
    std::array<CString, 10> m_LinkTexts;
    BOOL m_bCloseRequested = FALSE;
    // The scan-cancelled flag: the next progress or programs notice is dropped.
    BOOL m_bScanAbort = FALSE;
    // --- Channel scans ------------------------------------------------------
    FrameScanHost m_scanHost{*this};
    CScanProgressDlg* m_pScanProgressDlg = nullptr;
    CSatelliteFile* m_pSatelliteScanJob = nullptr;
    CCableScanTask* m_pCableScanJob = nullptr;
    CTerrScanTask* m_pTerrScanJob = nullptr;
    int m_nScanTransponder = 0;
    TransponderRecord m_ScanTransponder{};
    ScanParamBlock m_ScanBlock{};
    BOOL m_bScanTotalSet = FALSE;
    int m_nScanTvCount = 0;
    int m_nScanRadioCount = 0;
    BOOL m_bProgressLayout = TRUE;
    BOOL m_bClearQamScan = FALSE;
    BOOL m_bAnalogScan = FALSE;
    BOOL m_bAnalogDisplay = FALSE;
    BOOL m_bCablePageScan = FALSE;
    BOOL m_bAnalogPageScan = FALSE;
    BOOL m_bSelectAfterScan = FALSE;
    std::vector<int32_t> m_AnalogChannelTable;
    int m_nAnalogChannelCount = 0;
    void* m_pWizardScanResult = nullptr;
    // "%d TV, %d %s" of the counts.
    CString ScanCountsText() const;
    void ShowScanCounts();
    BOOL RunScanSummary();
    // Sends the message to the job's owner window; nothing without a job.
    template <class Job>
    void SendToScanOwner(const Job* job, UINT message, WPARAM wParam, LPARAM lParam);
    // The chain to the job; the frame frees what no job takes.
    template <class Job>
    LRESULT AddToScanJob(Job* job, ChannelRecord* chain, LPARAM count);
    // Missing: the TV-video settings page comes with the settings pages; no
    // row is marked.
    void MarkAnalogPageChannelFound(int row);
    // Missing: the TV-video settings page comes with the settings pages; no
    // checks are refreshed.
    void RefreshAnalogPageChannels();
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
    // The channel list window, its sort (column 1-3, direction 1 ascending
    // or 2 descending) and the channel numbers of its sorted rows; the
    // list-play and channel-change flags of a row played from it.
    CFavoriteListWnd* m_pFavoriteWnd = nullptr;
    int m_nListSortColumn = 1;
    int m_nListSortDirection = 1;
    std::vector<int> m_SortedChannelNumbers;
    BOOL m_bListPlay = FALSE;
    BOOL m_bChannelChanging = FALSE;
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
    // Allows one Channel Up/Down step while the list window is hidden; the
    // step clears it, timer 109 sets it again.
    BOOL m_bChannelEntryTimedOut = TRUE;
    BOOL m_bPlayReady = FALSE;
    BOOL m_bStartGuard = FALSE;
    BOOL m_bFileStartGuard = FALSE;
    BOOL m_bOsdMessageTimed = FALSE;
    BOOL m_bChannelChosen = FALSE;
    BOOL m_bDisplayRefresh = FALSE;
    BOOL m_bHyperLinkBusy = FALSE;
    BOOL m_bTeletextViewerOpen = FALSE;
    BOOL m_bAskParentalPassword = TRUE;
    int m_nFmScanTicks = 0;
    // The search the held FM step button asks for (5 backward, 4 forward).
    int m_nFmScanOperation = 0;
    int m_nMotorTargetPosition = 0;
    int m_nTeletextDevice = 0;
    int64_t m_nDiscCapacity = 0;   // bytes
    std::array<int, kSlotCount + 1> m_nRememberedAspect{};
    // Numeric channel entry.
    ChannelEntry m_entry;
    BOOL m_bEntryCommit = FALSE;
    BOOL m_bEntryBusy = FALSE;
    BOOL m_bRecordPending = FALSE;
    // Multi-capture, started by the Capture command.
    MultiCaptureSeries m_multiCapture;
    CString m_strCaptureName;
    BOOL m_bCaptureDone = FALSE;
    // The schedule task being started.
    ChannelRecord* m_pScheduledProgram = nullptr;
    CDialog* m_pRecordingStatusDlg = nullptr;   // while it runs modally
    // The Record List sheet while it runs; the flag opens it on the
    // recorded files.
    CPropertySheet* m_pRecordListSheet = nullptr;
    BOOL m_bRecordListOnFiles = FALSE;
    int64_t m_nBurnedBytes = 0;
    int m_nScheduleAudioPid = 0;
    CTime m_tScheduleEnd;
    CTime m_tTaskEnd;
    int m_nRecordLength = 0;
    int m_nRecordLengthChoice = 0;
    // The recording being started and the record folder's volume.
    CTime m_tRecordStart;
    BOOL m_bRecordCancelled = FALSE;
    uint64_t m_nFreeBytes = 0;
    CString m_strFreeMegabytes;
    std::unique_ptr<IRecordFileSystem> m_recordFiles = std::make_unique<SystemRecordFileSystem>();
    // The slot of a device index; -1 and out-of-range indices are the active.
    int SlotOf(int device) const;
    // Starts the record branch of the playing source into path; TRUE when
    // it records.
    BOOL StartRecordBranch(int device, const CString& path, int audioPid, const ChannelRecord& program);
    void StopRecordBranch(int device, const ChannelRecord* program);
    // After an FM recording the mixer records from its own source again.
    void ReselectMixerAfterFmRecord();
    // Renames from to target and enters it in the catalogue as name; when
    // the name is refused, tries up to twice a name of the current time
    // (entered as fallbackName, or the time name when that is empty);
    // "String31" when the third name is refused too.
    void RenameIntoCatalog(const CString& from, const CString& target, const CString& name,
                           const CString& fallbackName, DWORD retryPause);
    void AddToRecordCatalog(const CString& path, const CString& name);
    // --- Events: signal, CI menu, power and the monitor ----------------------
    class MonitorHost;
    class PowerHost;
    class PlaybackEndHost;
    class TrickBoundaryHost;
    class RenderCompleteHost;
    // Missing: subtitles come with the viewer windows; none are drawn, so
    // none are stopped.
    void StopSubtitles(int device);
    // The active window's subtitles to their next entry: captions on and
    // off, DVB entries then off, teletext entries then off.
    void CycleSubtitles(BOOL stepBack);
    // Teletext subtitles off on the device (suspend), or back on with the
    // page kept.
    void SuspendTeletextSubtitles(BOOL suspend);
    // The next file of the play list after one ended.
    void PlayNextListFile();
    // Missing: closed captions come with the device layer's caption
    // operations; the slot's setting reaches no device.
    void PassClosedCaptionSetting(int slot);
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
    // The panel's bars; the setup pages' come with the settings sheets.
    void ShowPanelSignalLevels(int strength, int quality);
    void ShowPanelCamState(BOOL present);
    // Missing: the CI menu page and its sheet come with the settings sheets;
    // no sheet is shown.
    void RunCiMenuSheet(const CString& caption);
    // Missing: the no-signal note comes with the on-screen display texts;
    // nothing is shown.
    void ShowNoSignalNote();

    DeviceMonitor m_monitor;
    // The device that rendered last.
    int m_nRenderCompleteDevice = -1;
    BOOL m_bTrickBoundary = TRUE;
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

    // --- Window geometry, video layout, keys (MainFrameLayout.cpp,
    // MainFrameKeys.cpp) ---------------------------------------------------
    int CountVisibleVideoWindows() const;
    int CountVisibleSubWindows() const;
    int CountPlayingDevices() const;
    BOOL IsDeviceIdle(int device) const;
    // The aspect code a device's picture is laid out with.
    int AspectCodeOf(int device);
    CSubPlayDlg* SubWindowHosting(int device) const;
    RECT InsetRect(int k, const RECT& client, int device);
    void ReturnToSingle();
    void ShowSecondWindow(BOOL pop);
    void StartSecondPicture();
    void ShapeSubWindow(CSubPlayDlg* sub, int device);
    void CaptionHostedWindow(CWnd* window, int device);
    // The device's played file without folder and extension; empty when none.
    CString PlayFileTitleOf(int device);
    void ShowSlotPlaybackSlider(int device);
    // The sound card's input lines for the program of the new active picture.
    void RouteInputLines(const ChannelRecord* record);
    void ReselectAvInputLine();
    void RenumberTitle();
    void HideOsdWindows();
    void ShowCursorAgain();
    // The sound of a minimised frame ("MuteMinimize"), on each change.
    void NoteMinimised(BOOL minimised);
    void OnSingleAfterCloseTick();
    // The panel and the channel list window, where they exist.
    void ShowControlPanel(BOOL show);
    void ShowFavoriteWindow(BOOL show);
    BOOL IsFavoriteWindowVisible() const;
    BOOL IsMutedBySpeakers() const { return m_nLeftSpeaker == 1 && m_nRightSpeaker == 1; }

    int m_nLayoutMode = kLayoutSingle;
    BOOL m_bPipStarted = FALSE;
    BOOL m_bPopStarted = FALSE;
    int m_nPipShownIndex = -1;
    // The frame's own copy of the record a second picture plays: the
    // graph's copy changes with the play it starts.
    ChannelRecord m_SecondPictureProgram{};
    // Set while the program moves the insets itself: its moves are not the
    // user's.
    BOOL m_bLayoutBusy = FALSE;
    int m_nFrameAspect = 0;
    BOOL m_bFavoriteWasVisible = FALSE;
    BOOL m_bWasMinimised = FALSE;
    int m_nMinimisedDevice = -1;
    UINT_PTR m_nCursorTimer = 0;
    CPoint m_ptLastMouse{-1, -1};
    // --- Information display, audio commands, remote input ------------------
    // The channel information lines of the current program and its guide.
    // keepEvents: the guide events fetched for it go to the guide store.
    CString ComposeInfoText(BOOL minimised, BOOL keepEvents);
    void ShowMuteDisplay(BOOL wasMuted);
    void SetAvInputLines(BOOL unmuting);
    // The current device's audio is AC3 (audio type 1).
    BOOL IsAc3Playing();
    // Missing: analog time shifting comes with the analog recording graphs.
    void StopAnalogTimeShift();
    // The device's index of a burner of the list; -1 outside it.
    int BurnerDeviceIndex(int listIndex);
    // Per slot: DVB subtitle position (0 off, n entry n), teletext subtitle
    // position, teletext subtitles shown with their page and language, and
    // whether the subtitles were used at all.
    std::array<int, kSlotCount> m_nDvbSubtitlePosition{};
    std::array<int, kSlotCount> m_nTeletextSubtitlePosition{};
    std::array<BOOL, kSlotCount> m_bTeletextSubtitleShown{};
    std::array<BOOL, kSlotCount> m_bDvbSubtitleShown{};
    std::array<BOOL, kSlotCount> m_bSubtitleUsed{};
    int m_nKeptTeletextPage = 0;
    int m_nKeptTeletextLanguage = 0;
    BOOL m_bSuppressOsdMessages = FALSE;
    CString m_strInfoText;
    BOOL m_bVolumeChanged = FALSE;
    BOOL m_bMuted = FALSE;
    // Set when an analog program's time shift takes the A/V audio line.
    BOOL m_bAvLineOn = FALSE;
    std::unique_ptr<CSkOSD> m_pMuteOsd;
    int m_nSystemCountry = 0;
    int m_nRemoteSpeakerCycle = 0;
    int m_nBurnStage = -1;
    int m_nBurnStageCount = 0;
    LPARAM m_nBurnValue = 0;
    BOOL m_bBurnFinalising = FALSE;
    BOOL m_bBurnFinished = FALSE;
    EpgRecordStore m_EpgStore;
    HibernateAction m_hibernate;
    // Asks "String93" when a device records and stops that recording;
    // FALSE when the user keeps it.
    BOOL StopRecordingForHibernate();
    void StartHibernateWorkers();
    RawInputReader m_pfnGetRawInputData = nullptr;
    // Receiver removal: the messages of a burst, the marks of a removal
    // handled and of a receiver gone, and the play state before it.
    LONG m_nDeviceChangeCount = 0;
    BOOL m_bDeviceChangeBlock = FALSE;
    BOOL m_bRemovalHandled = FALSE;
    BOOL m_bDeviceRemoved = FALSE;
    int m_nStateBeforeRemoval = kStateStopped;
    BOOL m_bStopPending = FALSE;
    // A channel or a file has started playing (the Preview command waits
    // for it); a stop before a setup action is running.
    BOOL m_bPlaybackStarted = FALSE;
    BOOL m_bStopLocked = FALSE;
    // --- Favourite window, skin choice, speakers, play list and sources,
    //     device services ------------------------------------------------
    std::vector<CString> m_SkinNames;
    std::array<int, kSlotCount> m_nSubtitleKind{};
    BOOL m_bStopPlaybackWhenDone = FALSE;
    BOOL m_bRecordWhileViewing = TRUE;
    BOOL m_bVideoHidden = FALSE;
    // The client origin at the last move; the two OSD windows that follow
    // the frame move by the difference.
    std::optional<CPoint> m_ptLastClientOrigin;
    PlayListSteps m_playList;
    int m_nPlayedSource = 0;
    int m_nStartedSourceKind = 0;
    int m_nPreviousChannelNumber = -1;
    BOOL m_bPreviousChannelAnalog = FALSE;
    int m_nLastDigitalChannel = -1;
    int m_nLastAnalogChannel = -1;
    ChannelRecord m_LastFmProgram{};
    // The S-Video or Composite record the A/V-DVB switch made, kept while
    // it may play.
    std::unique_ptr<ChannelRecord> m_pAvInputRecord;
    // Sends the teletext viewer to the new active device's pages.
    void ResetTeletextViewer(int oldDevice, int newDevice);
    // Plays the list's file at the index; nothing for none.
    void PlayListFile(int index);
    // The Play echo and the way back from a file's or time shift's fast
    // mode, then from time shift; FALSE when the user keeps time shift.
    BOOL LeaveFastModeAndTimeShift();
    void FollowWithFavoriteWindow(const ChannelRecord& record);
    // One step of the left (TRUE) or right speaker.
    void RunSpeakerCommand(BOOL left);
    void UpdatePanelSpeakerButtons();
    // --- Recorded-file playback ----------------------------------------------
    // The file is missing: the slider and the file device cleared, the
    // favourite at "Program Position" on the panel, the message box.
    void ShowMissingFile(const char* path, int device);
    // The play started on the device: timers, panel, sound and subtitles.
    void NoteFileStarted(int device, const CString& baseName);
    void KillProgressTimer(int device);
    int m_nVolumeNumber = 0;
    int m_nPlayedFileSeconds = 0;
    BOOL m_bFileIsTv = FALSE;
    std::unique_ptr<CWnd> m_pTeletextPageDlg;
    std::unique_ptr<CWnd> m_pTeletextCtrlDlg;

    // --- Starting and stopping playback ------------------------------------
    // A language text as the error line: shown for 3 s, or in lines.
    void ShowErrorLine(const CString& text, int lines = 0);
    CString NoSoundText() const;
    // Missing: analog TV and FM radio starts come with the analog and FM
    // graphs; the start fails with "String74" and nothing else changes.
    void StartAnalogOrFmPlay(ChannelRecord* record);
    // Missing: the motor countdown dialog comes with the dish set-up pages;
    // the play goes on without it.
    void RunDrivingMotorCountdown(const ChannelRecord& record, int degrees);
    // The dish before a satellite program; the start goes on after it.
    void MoveDishFor(const ChannelRecord& record);
    // The start's end with a different program on the transponder being
    // recorded, a recording stop or a stop that made no progress; FALSE
    // when the start is abandoned.
    BOOL ClearWayForDigitalStart(ChannelRecord* record);
    void StartDigitalPlay(ChannelRecord* record);
    void ShowPanelProgram(uint32_t channelNumber, const CString& name);
    // Leaves time shift after "String70"; FALSE when the user keeps it.
    void LeaveTimeShiftForStart();
    // The shared steps of the stops.
    void ResetPanelTimeShift(BOOL repaint);
    void ResetTeletextFor(int device);
    void RestorePowerWhenAllStopped();
    void LeaveTimeShiftOn(int device);
    void StopReceiverFilePlay();
    void ReturnReceiverToLive();
    // FALSE (after "String75") when the capture folder is missing and
    // cannot be made.
    BOOL CheckCaptureFolder();
    void FinishStop();
    void StopDigitalOrGeneral();
    void CommonStop();
    // Asks "String93" unless the recording was confirmed; FALSE on No.
    BOOL ConfirmRecordingStop();
    void RunAutoTimeShiftStep(UINT_PTR id);

    // Read by RecordStartThread while the window thread sets it.
    std::atomic<BOOL> m_bPlaySettled{TRUE};
    BOOL m_bFmPlaying = FALSE;
    BOOL m_bPasswordEntered = FALSE;
    int m_nRecordResumeMarker = 0;
    int m_nLastVideoCode = 0;
    int m_nLastAudioCode = 0;
    int m_nDishPosition = 0;
    int m_nLastMoveDegrees = 0;
    int m_nMediaWidth = 0;
    int m_nMediaHeight = 0;
    CString m_strCaptionText;
    CString m_strPanelName;
    const void* m_pCurrentService = nullptr;
    // The device "Auto TimeShift" runs on after a start settled.
    int m_nAutoTimeShiftDevice = -1;

    DECLARE_MESSAGE_MAP()
};
