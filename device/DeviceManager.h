// The one object through which the program reaches the receivers: it finds
// them, sorts them into the device tables and owns one graph per receiver
// plus one for file playback. Almost every operation takes a device index
// and forwards to that device's graph.
//
// Device index conventions: 0..count-1 names a graph slot; -1 (in most
// operations any negative value) the current device; 100 the device that
// last started playing (only the graph-mode and device-state operations).
// A missing graph gives the no-device answer: E_FAIL for HRESULTs, 0 or null
// for the others, 2 (stopped) for GetDeviceState; setters return the index.
//
// Everything runs on the main window's thread.
#pragma once

#include <windows.h>

#include <memory>
#include <optional>
#include <string>

#include "device/DeviceSource.h"
#include "device/DeviceTables.h"
#include "device/MixerHelper.h"
#include "device/WorkerThread.h"
#include "lumarq/ChannelRecord.h"
#include "lumarq/DeviceDescriptor.h"
#include "lumarq/FrameDeviceManager.h"
#include "lumarq/SplitterInterfaces.h"
#include "lumarq/TransponderRecord.h"

class CDeviceGraph;

class CDeviceManager : public IFrameDeviceManager {
public:
    static constexpr int kMaxGraphs = 16;
    static constexpr int kMaxVideoWindows = 16;
    // The device index that stands for the device that last started.
    static constexpr int kLastStartedDevice = 100;

    // Count 5, current device 0, analog, playback and active analog device
    // -1, no graphs, empty device tables, no tuner-input map. Discovery
    // uses the system's devices.
    CDeviceManager();
    // The same with devices of the caller's choosing.
    explicit CDeviceManager(CDeviceSource& source);
    // Frees the ids of the device tables. Graphs still held (CloseDevices
    // was not called) are torn down first.
    ~CDeviceManager() override;
    CDeviceManager(const CDeviceManager&) = delete;
    CDeviceManager& operator=(const CDeviceManager&) = delete;

    // --- Discovery --------------------------------------------------------

    // The main window and up to 16 video windows (more are cut to 16);
    // nothing is stored for a count of 0 or less.
    void SetWindows(HWND mainWindow, const HWND* videoWindows, int count) override;
    // Clears the tables, finds the devices and builds their graphs: 1 on
    // success, 0 when no device graph could be built or on the hardware
    // mismatch of the two-part receiver.
    int Initshow() override;
    // Enters the devices of a category into the tables. flag 1: the BDA
    // tuner category (slot texts are read), 0: the video-capture category.
    HRESULT EnumDevices(REFGUID category, int flag);
    // Writes the slot text of a device into the slot-text buffer and its
    // location into `location` (size bytes); returns the slot number, 0
    // with an empty slot text when none is found.
    int GetPciSlotLabel(const char* displayName, REFGUID category, char* location, size_t size);
    const char* GetSlotText() const { return m_slotText; }
    // TRUE when a tuner of the BDA tuner category carries a supported id.
    BOOL IsSupportedDevicePresent() override;
    // Ends every graph and the USB receiver back-end; the back-end's result.
    int CloseDevices() override;
    // Makes the device that renders into the window current (else the
    // device at index when it has a graph): the old current device is
    // muted, and unless keepAudio is set the volume goes to the new one.
    void ActivateVideoWindow(HWND window, BOOL keepAudio, int index) override;

    // --- State and mode ---------------------------------------------------

    int GetGraphMode(int dev) override;
    int SetGraphMode(int mode, int dev) override;
    int GetDeviceState(int dev) override;
    // The previous state.
    int SetDeviceState(int state, int dev) override;
    // 1 + index of the first graph in that mode resp. state, 0 when none.
    int FindDeviceByGraphMode(int mode);
    int FindDeviceByState(int state) override;
    BOOL AllDevicesInState(int state) override;
    // Graphs (the file-playback graph included) neither in state 0 nor 2.
    int CountActiveDevices();
    // Highest index neither in state 0 nor 2; 0 when none.
    int GetLastActiveDevice() override;
    // The control-panel buttons for a device state and source type.
    int GetButtonStateMask(int state, int source) override;
    void SetListKind(int kind) override { m_listKind = kind; }
    int GetDeviceListKind(int dev) override;
    int GetActivityFlags() const override { return m_activityFlags; }
    BOOL IsPlayThreadRunning() override;
    int GetPlayThreadFlag(int dev);
    const ChannelRecord* GetPlayingChannel(int dev) override;
    const ChannelRecord* GetCurrentChannel(int dev) override;
    const char* GetPlayFilePath(int dev) override;
    // The played file's title (CDeviceGraph::GetPlayFileTitle); none
    // without a graph.
    std::optional<std::string> GetPlayFileTitle(int dev, BOOL fullPath = FALSE) override;
    int GetFilePlayDevice() const override;
    int GetPlaySourceType(int dev) override;

    // --- Device facts -----------------------------------------------------

    // Devices without the file-playback graph; 1 in analog-only mode.
    int GetDeviceCount() const override;
    // Tuner descriptor n; null in analog-only mode or outside the devices.
    const DeviceDescriptor* GetDeviceDescriptor(int n) const override;
    int GetTunerCount() const override;
    // OR of the kinds of all three tables.
    DWORD GetAllDeviceKinds() const override;
    int GetDeviceKind(int dev) override;
    BOOL IsAnalogTVDevice(int dev) override;
    BOOL IsFMDevice(int dev) override;
    BOOL IsClearQAMDevice(int dev);
    BOOL IsSimpleScanDevice(int dev);
    int GetExtraRfInputCount(int dev);
    int GetRfInputBase(int dev);
    int GetRfInputIndex(int dev);
    int IsCIDevice(int dev);
    // The driver's device resp. driver information into buffer (size
    // bytes); 0 without device or when the request failed.
    int GetDeviceInfo(void* buffer, DWORD size, int dev);
    int GetDriverInfo(void* buffer, DWORD size, int dev);

    // --- Device choice ----------------------------------------------------

    // chosen device := dev (negative: current); 1 when it has a graph.
    int ChooseDevice(int flag, int dev);
    int GetChosenDevice() const { return m_chosenDevice; }
    // Chooses a device for a channel of the source type on tuner input n.
    int SelectDeviceForSource(int input, int preferred, int sourceType);
    // The same search without choosing; -1 when no device serves the type.
    int FindDeviceForSource(int input, int preferred, int sourceType) override;
    // Stores the tuner input (value when input < 0) in the device's graph
    // and chooses the device. Every caller passes identifier filter 0.
    int SetDeviceInput(int input, int value, int dev, int identifierFilter);
    // Copies rows x cols values (at most 4 x 2); nothing for a null table.
    void SetTunerInputMap(const int* table, int rows, int cols) override;
    // Fills the default map when none is stored; the map, 4 rows of 2.
    const int* GetDefaultTunerInputMap() override;
    // Index of the graph whose tuner pairs with the capture id; -1 when none.
    int FindPairedDevice(const char* captureId);
    int IsPairedCaptureDevice(const DeviceDescriptor* descriptor, const char* captureId, int type);
    // Makes the chosen device the active analog device; 1 when ready.
    int ActivateAnalogDevice();
    int GetActiveAnalogDevice() const { return m_activeAnalogDevice; }
    // Rebinds a hybrid graph to its terrestrial (3) or ClearQAM (5) half.
    int SwitchDeviceMode(int sourceType, int dev);
    // Makes sure a device can serve a terrestrial or ClearQAM channel.
    int EnsureDeviceMode(int input, int dev, int sourceType);

    // --- Per-device options -----------------------------------------------

    int SetSatelliteSelector(int value) override;
    // Missing: the positioner and FM tuning operations come with the
    // receivers' motor and FM back-ends; until then they reach no receiver.
    int MotorGotoReference(int index) override;
    // Missing: the positioner is not driven yet; 0 says the dish did not move.
    int MotorGotoPosition(int position, int dev) override;
    void SetFMFrequency(int frequency) override;
    void SetFMStep(int step) override;
    void SetFMScanLevels(int level1, int level2) override;
    // Missing: the Common Interface operations come with the receivers' CI
    // back-end; every device answers as one without a CI slot (states
    // untouched, no menu type).
    int GetCIStatus(int* moduleState, int* menuState, int dev) override;
    int GetCIMenu(CIMenuData* menu, int* menuType, int dev) override;
    void SetLnbPower(int on);
    // The overlay switch ("VMR9RendType") that lets overlay bitmaps through.
    void SetOverlayEnabled(int flag) override { m_overlayEnabled = flag; }
    int IsOverlayEnabled() const { return m_overlayEnabled; }
    void SetOffFrequencyScan(int flag) override;
    int SetLcnEnabled(int flag) override;
    // The first graph's USB back-end gets the PID too.
    void AddSmsPid(int pid) override;
    int SetVbiMask(int flag) override;
    void SetSnapshotMode(int mode);
    void SetDecoderOptions(int decoderSet, int value) override;
    void SetScanLockCheck(int flag, int value1, int value2) override;
    void SetRetuneAfterMove(int flag) override;
    void SetWindowsVersion(int code) override;

    // --- Channel scan (DeviceManagerScan.cpp) ------------------------------
    // The scan runs on the graph the scan type picks (CDeviceGraph's scan
    // section); the scanning device is in state 12 until the scan ended.

    void SetScanType(int type) override { m_scanType = type; }
    int GetScanType() const override { return m_scanType; }
    // Copies count values (at most 6) into the symbol-rate list of every
    // graph.
    void SetScanSymbolRates(const int32_t* values, int count);
    // Picks the device for the scan type, makes it the scanning device in
    // state 12 and starts its scan. FALSE, starting nothing, for types above
    // 10 and the analog types, without a fitting device, while that device
    // scans, without a list, and for range steps under 1 MHz.
    BOOL StartScan(const ScanParamBlock* block, const TransponderRecord* list) override;
    // The device StartScan would pick for the type; -1 when none.
    int PickScanDevice(int type) const;
    int GetScanningDevice() const { return m_scanningDevice; }
    // The scanning graph's scan event (null without graph).
    HANDLE GetScanEvent() override;
    void SetScanStopRequest(int flag) override;
    // Stores *total when given, then returns the scanning graph's step total.
    int SetScanPosition(const int* total) override;
    void AbortSourceScan() override;

    // --- Audio and mixer (DeviceManagerAudio.cpp) --------------------------

    // The graph's numbered audio operation (AudioRules.h); the index
    // without a graph.
    int AudioControl(int operation, int value, int level, int dev) override;
    // Applies the stored volume step and the graph's audio mode; the index
    // without a graph.
    int ApplyVolume(int dev);
    int GetAudioChannelMode(int dev) override;
    int SetAudioChannelMode(int mode, int dev) override;
    void SetVolumeSettings(int step, int value1, int value2) override;
    int GetVolumeStep() const { return m_volumeStep; }
    // The mixer command (CMixerHelper::RunCommand) with the graph's Windows
    // version code; the index without a graph.
    int MixerCommand(int op, DWORD a, int b, int dev) override;
    // The mixer object of the source-line operations; 0 without a graph.
    int OpenMixer(HWND window, int value1, int value2, int value3, int mixerId, int dev) override;
    // The notification mixer; 0 without a graph or when no mixer opens.
    int OpenMixerControl(HWND window, DWORD componentType, int sourceType, DWORD controlType) override;
    void CloseMixer() override;
    // Every graph.
    void SetAudioMixerId(int id) override;
    void SetMixerDevice(int id, int line) override;
    // The graph's audio mixer index; the index without a graph.
    int SetAudioMixerIndex(int index, int dev) override;
    // Name of mixer device id (clamped to the devices), "" on failure; null
    // without a current graph. Valid until the next call.
    const char* GetMixerName(int id);
    // Source lines of the mixer object; 0 without a current graph.
    int GetMixerSourceCount() override;
    // "" out of range; null without a current graph. Valid until the next
    // call.
    const char* GetMixerSourceName(int n);
    // The analog audio capture device of the maker's cards: its name when
    // the audio input category (A, B, C: the video input category) has a
    // device whose display name holds the card's id, else ""; null without
    // a current graph.
    const char* GetAudioCaptureName();
    const char* GetAudioCaptureNameA();
    const char* GetAudioCaptureNameB();
    const char* GetAudioCaptureNameC();
    // TRUE when slot 0 has a graph and the system a wave-out or MIDI-out
    // device.
    BOOL HasAudioOutput() override;
    // The mixer module of the manager and its graphs; tests hand one over a
    // mixer of their own.
    void SetMixerHelper(CMixerHelper* mixer);

    // --- Playing (DeviceManagerPlay.cpp) ------------------------------------

    // Chooses the receiver for the record, makes room on it and starts its
    // play thread (the caller keeps the record alive while it plays): the
    // start result (1), 1 when the program already plays or the main window
    // kept the device, 0 when no device fits or the record is null.
    int PlayChannel(ChannelRecord* record) override;
    // The device's decoders are rebuilt at the next stop (1) or kept (0).
    void SetDecoderReset(int flag, int dev) override;
    // Plays a recorded file on the file-playback graph (stream type 1: MPEG-2
    // program stream); 1, or 0 when the file does not play.
    int PlayRecordedFile(const char* path, int streamType, int keepAnalog) override;
    // Stops the device's playback (negative: the current device, and the
    // first device still busy becomes current).
    void StopDevice(int dev) override;
    // The current device: pauses a file in state 5, runs it in state 3;
    // 1, 0 without a device.
    int TogglePause() override;
    // Missing: the analog TV and FM graphs come with the analog back-end;
    // no analog graph runs, nothing is stopped (0).
    int StopAnalogDevice(int dev) override;
    int StopAnalogCapture(int value, int dev) override;

    // --- Time shift, trick play, file position, DVD burner
    //     (DeviceManagerTimeShift.cpp) -------------------------------------

    // 1 start, 2 back to live, 6 resume, 7 pause: 1; 0 for other ops or
    // without a device.
    int TimeShiftControl(int op, int dev) override;
    // The current graph's time-shift folder prefix; FALSE (the old one
    // kept) for null, 260 characters or more, or without a device.
    BOOL SetTimeShiftPath(const char* text) override;
    BOOL SetPlayPosition(DWORD positionLow, LONG positionHigh, int dev) override;
    // Untouched when the mode has no position.
    void GetPlayPosition(LONGLONG* position, int dev) override;
    void GetPlayLength(LONGLONG* length, int dev) override;
    // Shrinks the time-shift ring, never grows it.
    void LimitTimeShiftBufferSize(DWORD sizeLow, LONG sizeHigh, int dev) override;
    void StartFastForward(int dev) override;
    void StartFastBackward(int dev) override;
    // value 1: to the newest (forward) resp. oldest (backward) data.
    void StopFastForward(int value, int dev) override;
    void StopFastBackward(int value, int dev) override;
    int SetTrickSpeed(int factor, int dev) override;
    // The current graph's BDA graph: run, resp. pause and stop.
    HRESULT RunGraph();
    HRESULT StopGraph() override;
    // The DVD burner of the current graph's time-shift filter: E_FAIL
    // without a device, 0 without the burner.
    HRESULT StartDvdBurn();
    HRESULT SetDvdVolumeTitle(const char* title);
    HRESULT SetDvdBurnType(int type);
    HRESULT SetDvdBurnDevice(int index) override;
    HRESULT GetDvdBurnDeviceName(int index, char* name) override;
    int GetDvdBurnDeviceCount() override;
    LONGLONG GetDvdBurnedBytes() override;
    LONGLONG GetDvdDiscCapacity();
    int GetDvdDiscStatus() override;
    // The current graph's burner: whether it can be used (0 without device
    // or in analog-only mode), the muxer's reset, and the burn-stop worker
    // (E_FAIL without device).
    BYTE IsDvdBurnDeviceEnabled() override;
    void ResetDvdMuxer() override;
    HRESULT StartBurnStopWorker() override;
    HRESULT FinalizeDvdDisc();
    HRESULT EndDvdBurn(int value) override;

    // --- Tuning and signal ------------------------------------------------

    // Locked (1/0), strength and quality in percent of a device; a negative
    // index means the scanning device while it scans, else the current one.
    // 0 without device (the outputs untouched).
    int GetSignalStatus(BYTE* locked, int* strength, int* quality, int dev) override;
    // Tunes and waits for the lock: 0 when locked; E_FAIL without device.
    HRESULT LockBDAChannel(int frequency, int rate, int polarisation, int tone, int diseqcPort,
                           int modulation, int dev);
    // Tunes to the record: 1 when locked; 0 without record or device.
    int LockChannel(const ChannelRecord* record, int dev);
    // The current device's source-filter LNB values; E_FAIL without device.
    HRESULT SetLnbData(int lnbType, int lof1, int lof2);

    // --- Source-filter services (DeviceManagerServices.cpp) ---------------
    // Forwards to the graph of the device (CDeviceGraph's section of the
    // same name says what each answers); those without an index act on the
    // current device. Without a graph: E_FAIL, or FALSE for the BOOLs.

    // Only -1 means the current device here. The caller owns *buffer and
    // frees it with FreeEpgEvents (lumarq/EpgEvent.h).
    HRESULT GetEpgEvents(char** buffer, int* count, int dev) override;
    int RefreshSourceProgramInfo() override;
    int SetSourceDataFolder(const char* path, int dev) override;
    int StartSourceRecording(const char* text, int value1, int value2, int dev) override;
    // An index stops that graph's recording. A negative index stops the
    // current graph's when it records (state 4), else every recording
    // graph's. 0.
    int StopSourceRecording(int dev) override;
    // Missing: analog and FM recording come with the analog graphs; E_FAIL.
    HRESULT StopAnalogRecording(int dev) override;
    HRESULT StopAnalogRecord(ChannelRecord channel) override;
    // Missing: analog and FM recording come with the analog graphs; E_FAIL,
    // nothing records, and no analog device shifts time.
    HRESULT StartAnalogRecording(const char* path, ChannelRecord channel, int quality, int dev) override;
    HRESULT StartAnalogRecord(const char* path, ChannelRecord channel) override;
    BOOL IsAnalogTimeShifting(int dev) override;
    int BeginPreviewGrab(void* recordData, const char* pathPrefix, int slot);
    int EndPreviewGrab();
    int GetPreviewGrabStatus(int* status, int* value);
    BOOL GetPreviewPicture(BYTE* buffer, int slot, int dev);
    BOOL SetPreviewPictureTarget(void* target, int dev);
    int SetSplitterCallback(SplitterSubtitleCallback callback, int dev) override;
    BOOL GetSubtitleInfo(int kind, void* block, int dev) override;
    int StopSubtitle(int kind, int dev) override;
    int SelectDvbSubtitle(int pidAndPage, int ancillaryPage, int dev) override;
    int SetTeletextSubtitle(int page, int text, int value, int dev) override;
    // 0 without a device.
    int HasCaptionData() override;
    int ResetTeletext(int dev);
    int OpenTeletext(int value1, int value2, int value3, int value4, int value5, int dev);
    int CloseTeletext(int dev);
    int IsTeletextPageReady(int page, int subpage, int dev);
    int RedrawTeletext(int dev);
    int GetNextTeletextPage(int* page, int* subpage, int dev);
    int GetPrevTeletextPage(int* page, int* subpage, int dev);
    int GetTeletextPage(int page, int subpage, BYTE* buffer, int dev);
    int GetTeletextPageNumbers(int* page, int* subpage, int dev);
    HRESULT ShowTeletextFilterPage(HWND owner, int dev);
    int SetAudioPid(int pid, int spdifValue) override;

    // --- Video (DeviceManagerVideo.cpp) ------------------------------------
    // Forwards to the graph of the device (CDeviceGraph's "Video renderer
    // control" section); without a graph nothing, E_FAIL or 0.

    // The current device.
    void ShowVideo(int on) override;
    void SetVideoPosition(const RECT* rectangle, int dev, int fullScreen) override;
    // The graph that renders into the window; none: nothing.
    void SetVideoPositionForWindow(const RECT* rectangle, HWND videoWindow, int fullScreen);
    // Analog graphs: the video window owns the analog renderer again.
    void ResetVideoOwner(int dev);
    // The guide window's video pane, which stopping a device leaves visible.
    void SetEpgVideoWindow(HWND window) { m_epgVideoWindow = window; }
    HWND GetEpgVideoWindow() const { return m_epgVideoWindow; }
    // The third output is not written.
    int GetVideoSize(int* width, int* height, int* third, int dev) override;
    int GetAudioType(int* type, int dev) override;
    int GetAspectRatio(int* ratio, int dev);
    int GetProgressiveFlag(int* progressive, int dev) override;
    HRESULT SetAspectRatioMode(int mode, int dev) override;
    int IsH264Active(int dev) override;
    // Missing: closed captions come with the line-21 decoder of the video
    // renderer controls; 0, no caption is switched.
    int SetClosedCaptionState(int) override { return 0; }
    // Missing: the capture devices' table comes with the analog play
    // requests; 0 (none found) with the index 0.
    int FindStreamSourceDevice(int* index) override {
        *index = 0;
        return 0;
    }
    // Missing: the analog TV audio modes come with the analog controls;
    // one mode, so the language button offers no choice.
    int GetAvailableTVAudioModes(int) override { return 1; }
    // A negative index means the device that last started.
    HRESULT MaskTopEdge(int on, int dev) override;
    // Missing: the analog capture graph comes with the analog device layer;
    // E_FAIL, as for a receiver without analog graph.
    HRESULT MaskAnalogTopEdge(int on) override;
    // Only while the overlay switch is on (else S_FALSE, nothing stored).
    HRESULT SetOverlayBitmap(HDC source, int width, int height, int dev);
    // The current device's levels, 0-50; 1 when read (null outputs: 0).
    int ReadVideoProcAmp(int* brightness, int* hue, int* sharpness, int* contrast, int* saturation);
    int SetVideoProcAmpEx(int brightness, int hue, int sharpness, int contrast, int saturation, int dev);
    // The analog device's defaults; 1 when set.
    int ResetVideoProcAmp(int* brightness, int* hue, int* sharpness, int* contrast, int* saturation);
    // Every graph.
    void SetUseEvr(int on) override;
    void SetSpdifPassThrough(int on, int force) override;

    // --- Snapshots (DeviceManagerSnapshot.cpp) ----------------------------
    // The current device's picture as a bitmap file; 0 without a graph.
    int SaveSnapshot(const char* path);
    // The analog device's picture, unscaled; 0 without a graph.
    int SaveAnalogSnapshot(const char* path);

    // --- Graph access -----------------------------------------------------

    // The graph of a slot (negative: the current device); null when none.
    CDeviceGraph* GetGraph(int dev);
    int GetCurrentDevice() const { return m_currentDevice; }
    int GetAnalogDevice() const { return m_analogDevice; }
    BOOL IsAnalogOnlyMode() const override { return m_analogOnly; }

private:
    static constexpr int kInitialDeviceCount = 5;
    // Table entries that discovery gives a graph of its own, per table.
    static constexpr int kGraphsPerTable = kInitialDeviceCount - 1;
    static constexpr int kNoTunerInputMap = 100;

    void ResetDiscovery();
    bool IsHardwareMismatch() const;
    // Builds the graphs of the first entries of a table that have a model,
    // from `slot` on; returns the index where the table walk stopped.
    int BuildTableGraphs(DeviceTableKind table, int& slot);
    // Creates and builds the graph of a descriptor; null when the build
    // failed. The caller gives it windows and a slot.
    std::unique_ptr<CDeviceGraph> BuildDeviceGraph(const DeviceDescriptor& descriptor, int playSourceType,
                                                   bool analogMode);
    // Windows and slot index of a graph entering `slot`.
    void PlaceGraph(std::unique_ptr<CDeviceGraph> graph, int slot);
    HWND VideoWindowOf(int slot) const;
    void TeardownGraphs();
    void TakeOption(DeviceFamilyOption option);

    // The slot of an index argument: negative is the current device, and
    // 100 the last-started device where honoured.
    int ResolveIndex(int dev, bool honourLastStarted) const;
    CDeviceGraph* GraphAt(int index) const;
    // Slots that hold a receiver's graph (not the file-playback graph).
    bool IsReceiverSlot(int index) const;
    std::string IdOf(int index) const;
    int KindOf(int index) const;
    bool IsIdle(int index) const;
    bool IsBusy(int index) const;
    bool ServesInput(int index, int input) const;
    // The device that serves the source type; -1 when none. A line input
    // found at its position is chosen at once when chosenAtOnce is given.
    int SearchDeviceForSource(int& preferred, int sourceType, bool* chosenAtOnce);
    // Stops the digital use of a device that is handed to analog use.
    void StopDigitalUse(int index);

    // Play helpers (DeviceManagerPlay.cpp).
    int SendToMain(UINT message, WPARAM wParam, LPARAM lParam);
    bool HasPairedCaptureDevice(int index) const;
    // With every device stopped: the renderer for the device about to play.
    void PrepareRendererWhenAllStopped(int index);
    // The window that hosts the device's video window is shown and titled.
    void ShowVideoWindowOf(int index, const ChannelRecord& record);

    CSystemDeviceSource m_systemSource;
    CDeviceSource& m_source;
    ComThreadInit m_com;

    int m_deviceCount = kInitialDeviceCount;
    int m_currentDevice = 0;
    int m_analogDevice = -1;
    int m_playbackDevice = -1;
    int m_activeAnalogDevice = -1;
    int m_listKind = 0;
    int m_activityFlags = 0;
    int m_lastStartedDevice = 0;
    // Decoder sets handed to each graph; a manager whose owner chooses none
    // builds with the graph's own defaults.
    int m_decoderSet = 2;
    int m_decoderValue = 2;
    int m_chosenDevice = 0;
    int m_tunerInputMap[4][2] = {{kNoTunerInputMap, 0}, {0, 0}, {0, 0}, {0, 0}};
    BOOL m_analogOnly = FALSE;
    // Device-family options switched on by the rows that found a device.
    BOOL m_optionHardwarePidFilter = FALSE;
    BOOL m_optionUsbBackEnd = FALSE;
    BOOL m_optionLockWithoutPolling = FALSE;
    int m_overlayEnabled = 0;
    HWND m_epgVideoWindow = nullptr;

    HWND m_mainWindow = nullptr;
    HWND m_videoWindows[kMaxVideoWindows] = {};
    int m_videoWindowCount = 0;
    std::unique_ptr<CDeviceGraph> m_graphs[kMaxGraphs];
    CDeviceTables m_tables;
    char m_slotText[MAX_PATH] = {};

    // --- Tuning and signal ---
    // The device a scan runs on (set when the scan starts).
    int m_scanningDevice = 0;
    int m_scanType = 0;

    // --- Audio and mixer ---
    const char* FindCaptureName(REFGUID category, const char* id, const char* name);
    CWinmmMixerApi m_winmm;
    CMixerHelper m_ownMixer{m_winmm};
    CMixerHelper* m_mixer = &m_ownMixer;
    int m_volumeStep = 0;
    int m_volumeValue1 = 0;
    int m_volumeValue2 = 0;
    std::string m_mixerText;
};
