// The engine of one receiver: keeps the receiver's descriptor, builds and
// owns its DirectShow graphs (the BDA graph that receives the transport
// stream and the playback graph that shows it; the file-playback graph
// object holds only the second), and runs the worker threads that watch
// them. The device manager creates one per receiver plus one for file
// playback, addresses them by slot index and deletes them after
// StopThreadsAndTeardown.
//
// Where the code lives:
//   DeviceGraph.cpp            construction, setters, teardown, running
//                              object table, filter reset
//   GraphBuildBda.cpp          BuildGraph, the BDA graph and its tuner chain
//   GraphBuildPlayback.cpp     the playback graph, decoders and renderers
//   GraphFrontEnds.cpp         front ends and the model list
//   GraphEventThread.cpp       the graph-event thread and the trick-play ends
//   GraphTuning.cpp            tuning, lock and signal status (the
//                              rules themselves: TuningRules.h)
//   GraphPlayThread.cpp        the play thread
//   GraphAnalog.cpp            the analog graph
//   GraphDriverRequests.cpp    the private driver requests, through the
//                              request tunnel (DriverRequestTunnel.h)
//   GraphAudio.cpp             volume, mute, balance and audio language
//   GraphSourceServices.cpp    guide, recording, subtitles, teletext and
//                              preview through the source filter and the
//                              splitter
//   GraphSnapshot.cpp          snapshots (the bytes: SnapshotFormat.h)
//
// Threads: the graph-event, play, scan and CI data threads share this object
// with the main window's thread. The words they share (run flags, device
// state, graph mode, busy flags) are atomics; messages to the notify window
// are sent, so a thread that waits for a worker keeps pumping messages.
#pragma once

#include <windows.h>
#include <oleauto.h>
#include <dshow.h>
#include <bdaiface.h>
#include <d3d9.h>
#include <vmr9.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "device/SnapshotFormat.h"
#include "device/WorkerThread.h"
#include "lumarq/ChannelRecord.h"
#include "lumarq/ComRef.h"
#include "lumarq/DecoderInterfaces.h"
#include "lumarq/DeviceDescriptor.h"
#include "lumarq/ReceiveInterfaces.h"
#include "lumarq/ScanTypes.h"
#include "lumarq/SourceFilterInterfaces.h"
#include "lumarq/SplitterInterfaces.h"
#include "lumarq/TimeShiftInterfaces.h"
#include "lumarq/TransponderRecord.h"

struct CIMenuData;
class CMixerHelper;

// Graph modes (GetGraphMode).
enum GraphMode : int32_t {
    kGraphModeLiveTv = 1,
    kGraphModeLiveRadio = 2,
    kGraphModeFileProgramStream = 3,
    kGraphModeFileOther = 4,
    kGraphModePictureLost = 5,
    kGraphModeFm = 6,
    kGraphModeNone = 7,
};

// Device states (GetState).
enum DeviceState : int32_t {
    kStateClosingFile = 0,
    kStateLive = 1,
    kStateStopped = 2,
    kStateFilePaused = 3,
    kStateRecording = 4,
    kStateFilePlayback = 5,
    kStateTimeShiftPaused = 6,
    kStateTimeShiftRunning = 7,
    kStateTimeShiftForward = 8,
    kStateTimeShiftBackward = 9,
    kStateFileForward = 10,
    kStateFileBackward = 11,
    kStateScanning = 12,
};

// Play source types (GetPlaySourceType).
inline constexpr int32_t kPlaySourceDigital = 1;
inline constexpr int32_t kPlaySourceFilePlayback = 8;

class CDeviceGraph : public ScanTypes {
public:
    // Defaults: graph mode 7, state 2 (previous 2), renderer mode 1 (VMR9),
    // decoder sets 2 and 2, video 800 x 600, play source type 1, BDA graph
    // released, render succeeded, device-information values 2 and 2, FM
    // 88,000,000 Hz with levels 0 and 999; everything else zero or empty.
    CDeviceGraph();
    // Frees the BSTRs and releases what teardown left; does not stop
    // threads (the manager calls StopThreadsAndTeardown first).
    virtual ~CDeviceGraph();
    CDeviceGraph(const CDeviceGraph&) = delete;
    CDeviceGraph& operator=(const CDeviceGraph&) = delete;

    // --- Set-up by the manager before and after the build ---------------

    // Copies id (a new BSTR unless it is the same string), model, kind and
    // instance into the graph's descriptor copy.
    void SetDescriptor(const DeviceDescriptor& descriptor);
    // The same into the companion (capture-half) copy.
    void SetCaptureDescriptor(const DeviceDescriptor& descriptor);
    // The graph's descriptor copy; the build may have replaced model and
    // kind from the driver's device information.
    const DeviceDescriptor* GetDescriptor() const { return &m_descriptor; }
    const DeviceDescriptor* GetCaptureDescriptor() const { return &m_captureDescriptor; }
    // The companion id becomes the capture-search id.
    void CopyCompanionId();

    // Video window and notify window (the main window).
    void SetWindows(HWND videoWindow, HWND notifyWindow);
    HWND GetVideoWindow() const { return m_videoWindow; }
    HWND GetNotifyWindow() const { return m_notifyWindow; }
    // Stores the window as the video window and attaches the digital
    // renderer (flag set) or the analog renderer to it.
    void SetVideoOwnerWindow(HWND window, BOOL digital);

    // MPEG-2 decoder set and H.264 decoder set (an H.264 set other than 2,
    // 5 or 6 is stored as 2 when the build takes it).
    void SetDecoderChoice(int mpeg2Set, int h264Set);
    int GetMpeg2DecoderSet() const { return m_mpeg2DecoderSet; }
    int GetH264DecoderSet() const { return m_h264DecoderSet; }

    // The three device-family options: USB receiver back-end, hardware PID
    // filter through the driver, lock without polling.
    void SetDeviceOption1() { m_optionUsbBackEnd = 1; }
    void SetDeviceOption2() { m_optionHardwarePidFilter = 1; }
    void SetDeviceOption3() { m_optionLockWithoutPolling = 1; }
    // Analog-only operation: the first front-end kind becomes 2048.
    void SetAnalogOnlyMode(int flag);
    int IsAnalogOnlyMode() const { return m_analogMode; }

    void SetSlotIndex(int index) { m_slotIndex = index; }
    int GetSlotIndex() const { return m_slotIndex; }
    void SetPlaySourceType(int type) { m_playSourceType = type; }
    int GetPlaySourceType() const { return m_playSourceType; }
    // The decoders are taken out and rebuilt at the next stop of the play.
    void SetResetFilters(BOOL reset) { m_resetFilters = reset; }
    void SetTunerInput(int input) { m_tunerInput = input; }
    int GetTunerInput() const { return m_tunerInput; }
    void SetListKind(int kind) { m_listKind = kind; }
    int GetListKind() const { return m_listKind; }
    void SetWindowsVersion(int code) { m_windowsVersion = code; }
    int GetWindowsVersion() const { return m_windowsVersion; }
    int SetAudioMixerIndex(int index) { return m_audioMixerIndex = index; }
    void SetOffFrequencyRetry(int flag) { m_offFrequencyRetry = flag; }
    int GetOffFrequencyRetry() const { return m_offFrequencyRetry; }
    void SetVbiMask(int flag) { m_vbiMask = flag; }
    int GetVbiMask() const { return m_vbiMask; }
    void SetSnapshotMode(int mode) { m_snapshotMode = mode; }
    void SetRetuneAfterMove(int flag) { m_retuneAfterMove = flag; }
    void SetDisplayOptions(int options) { m_displayOptions = options; }
    void SetScanLockCheck(int flag, int value1, int value2);
    // First method of the source filter's switch interface; 0 without it.
    int SetSelector(int value);
    // Gives the burn interface the notify window; FALSE without it.
    BOOL SetBurnNotifyWindow(HWND window);

    // --- State and mode -------------------------------------------------

    int GetGraphMode() const { return m_graphMode; }
    int SetGraphMode(int mode) { return m_graphMode = mode; }
    int GetState() const { return m_deviceState; }
    // Keeps the previous value and returns it.
    int SetState(int state);
    int GetPreviousState() const { return m_previousState; }
    int GetAudioChannelMode() const { return m_audioChannelMode; }
    void SetAudioChannelMode(int mode) { m_audioChannelMode = mode; }
    void SetTrickBoundarySuppress(int flag) { m_trickBoundarySuppress = flag; }
    int GetFrontEndFlag() const { return m_frontEndFlag; }
    int GetFrontEndMarker() const { return m_frontEndMarker; }
    int GetBuildFlags() const { return m_buildFlags; }
    BOOL HasPrivateRequests() const { return m_privateRequests; }
    BOOL IsBdaGraphReleased() const { return m_bdaReleased; }
    BOOL IsBdaGraphRunning() const { return m_bdaRunning; }
    // FALSE when the build went on without an audio decoder: the graph then
    // has no audio output.
    BOOL HasAudioOutput() const { return m_pAudioDecoder.get() != nullptr; }
    // The graph's own copy of the record it plays (null before the first
    // play); the play thread works from it.
    const ChannelRecord* GetPlayingChannel() const { return m_hasChannel ? &m_channel : nullptr; }
    const ChannelRecord& GetChannelCopy() const { return m_channel; }
    // TRUE while a play thread of this graph runs.
    BOOL HasPlayThread() const;
    // The play-thread-busy word, cleared when the play thread ends.
    int GetPlayThreadFlag() const { return m_playThreadBusy; }
    int GetModelCode() const { return m_descriptor.model; }
    int GetCurrentModel() const { return m_currentModel; }
    // The model list, 16 entries, 0-terminated.
    const int32_t* GetModelList() const { return m_modelList; }

    // --- Graph build ----------------------------------------------------

    // Builds the graphs of this object: 1 on success, 0 on failure. A build
    // that fails undoes itself (threads, graphs, COM), since the manager
    // deletes such a graph without teardown.
    int BuildGraph();
    // The BDA graph; 0 or positive on success.
    HRESULT BuildBdaGraph();
    // The playback graph; 0 or E_FAIL.
    HRESULT BuildPlaybackGraph();
    HRESULT LoadTuner();
    HRESULT LoadReceiverComponent(const wchar_t* receiverId, int instance);
    HRESULT ConnectFilters(IBaseFilter* upstream, IBaseFilter* downstream);
    BOOL GetControlNodes();
    BOOL FindTunerPins();
    // The first pin whose ANSI name contains the text (substring TRUE) or
    // begins with it; the caller owns the returned reference.
    static IPin* FindPinByName(IBaseFilter* filter, const char* text, BOOL substring);
    HRESULT AddDumpFilter();
    HRESULT ConnectDump();
    HRESULT RunBdaGraph();
    HRESULT StopBdaGraph();
    void ReleaseBdaGraph();
    void ReleaseTunerChain();
    void LinkDumpToSource();
    void SelectTunerModel(int model);

    // --- Front ends -----------------------------------------------------

    // Number of entries of the front-end kind list; 0 without the source
    // filter's switch interface.
    int EnumFrontEnds();
    int GetFrontEndKinds() const { return m_frontEndKindUnion; }
    int GetCurrentFrontEndKind();
    void SelectFrontEnd(int kind);
    enum class TunerBand { Satellite, Cable, Terrestrial };
    // Selects the band's tuner model and front end; a receiver without a
    // cable model runs its graph instead when runWithoutCableModel is set.
    void PrepareTunerForBand(TunerBand band, bool runWithoutCableModel);
    // Family 0 satellite, 1 or 5 cable, 2 terrestrial; 0 when none.
    int FindModelOfFamily(int family) const { return ModelOfFamily(m_modelList, family); }
    // The same over a 0-terminated list of 16 model codes.
    static int ModelOfFamily(const int32_t* models, int family);
    const int32_t* GetFrontEndKindList() const { return m_frontEndKinds; }

    // --- Renderer choice ------------------------------------------------

    void SetupVideoRenderer();
    void SetRendererMode(int mode);
    int GetRendererMode() const { return m_rendererMode; }
    void SetRendererLock(int lock) { m_rendererLock = lock; }
    HRESULT AddOverlayMixer();
    // A VMR9 makes a Direct3D device (with its thread and surfaces) at each
    // connection and frees them only when it is released: one that a stop
    // disconnected is replaced, keeping its aspect-ratio mode, before a play
    // connects it again. Called on the thread that built the graph, which
    // owns the renderers' windows.
    void RenewDisconnectedVmr9();
    // The video decoder of the MPEG-2 set; E_FAIL for a set without one.
    HRESULT AddVideoDecoder();
    // Makes sure the time-shift filter is in the playback graph.
    HRESULT EnsureTimeShiftFilter();
    // S/PDIF pass-through on the audio decoder; the last value sent is kept
    // per graph.
    void SetSpdifPassThrough(int on, int force);

    // --- Lifecycle ------------------------------------------------------

    // Stops the worker threads and tears every graph down.
    void StopThreadsAndTeardown();
    void TeardownPlaybackGraph();
    // Running-object-table registration; a failure leaves the key 0.
    void AddToRot(IUnknown* graph, DWORD* key);
    void RemoveFromRot(DWORD* key);
    // Disconnects every pin of every filter in the graph.
    static void ResetFilterInGraph(IGraphBuilder* graph);
    HRESULT StartGraphEventThread();
    // Asks the graph-event thread to stop without waiting for it: a handler
    // of one of its messages may ask, but must not wait.
    void AskGraphEventThreadToStop();
    // The stop rule: asks, waits, and ends the thread by force only when it
    // did not end within its wait.
    void StopGraphEventThread();
    // TRUE from the start of the graph-event thread until it ended.
    BOOL IsGraphEventThreadRunning() const;

    // The play thread's stop wait; the graph-event thread's outlasts it,
    // since the end of a file stops the play thread.
    static constexpr DWORD kPlayThreadStopWaitMs = 5000;

    // The playback graph (null before the build and after teardown).
    IGraphBuilder* GetPlaybackGraph() const { return m_pGraph.get(); }
    IGraphBuilder* GetBdaGraph() const { return m_pBdaGraph.get(); }
    IMediaControl* GetMediaControl() const { return m_pMediaControl.get(); }
    IVideoWindow* GetVideoWindowInterface() const { return m_pVideoWindow.get(); }
    IBaseFilter* GetSourceFilter() const { return m_pSourceFilter.get(); }
    IDvbSourceControl* GetSourceControl() const { return m_pSourceControl.get(); }
    IDvbSourceSwitch* GetSourceSwitch() const { return m_pSourceSwitch.get(); }
    IDvbSourceCAData* GetSourceCAData() const { return m_pSourceCAData.get(); }
    IDvbSourcePower* GetSourcePower() const { return m_pSourcePower.get(); }
    ITimeShiftControl* GetTimeShiftControl() const { return m_pTimeShiftControl.get(); }
    // Puts another control in place of the time-shift filter's, such as a
    // test's wrapper that forwards to it but answers the drive's free space
    // itself (other programs fill and free the disk meanwhile).
    void SetTimeShiftControl(ITimeShiftControl* control) { m_pTimeShiftControl = control; }
    IDvdBurnControl* GetDvdBurnControl() const { return m_pDvdBurnControl.get(); }
    IReceivePlayback* GetReceivePlayback() const { return m_pReceivePlayback.get(); }
    IReceiveGraph* GetReceiveGraph() const { return m_pReceiveGraph.get(); }
    IKsPropertySet* GetAntennaPinProperties() const { return m_pAntennaPinProps.get(); }

    // --- Private driver requests (GraphDriverRequests.cpp) ---------------
    // Each returns 1 when the driver took the request, 0 when it failed or
    // the graph has no property set on the tuner's antenna input pin.

    int SendDriverRequest(DWORD code, void* in, DWORD inSize, void* out, DWORD outSize,
                          DWORD* bytesReturned);
    int QueryDeviceInfo(void* buffer, DWORD size);
    int QueryDriverInfo(void* buffer, DWORD size);
    int SendLnbPower(int on);
    int QueryCIState(void* buffer, DWORD size);
    int QueryCIAppInfo(void* buffer, DWORD size);
    int SendCIInit();
    int SendClearCIEvent(HANDLE event);
    int QueryCIMenu(void* buffer, DWORD size);
    int SendCIMenuBlock(void* buffer, DWORD size);
    int SendCICloseMenu();
    int SendCIData(const void* data, int length);
    int SendSetCIEvent(HANDLE event);
    int SendLnbData(const void* data, DWORD size);
    int QueryLnbData(void* buffer, DWORD size);
    int SendDiseqcCommand(const void* data, DWORD size);
    int SendByteOption(const void* data, DWORD size);
    int SendWordOption(const void* data, DWORD size);
    void SetDeviceActive(int on);
    // LNB power through the driver or the source filter; the last value
    // sent is cached in m_lastLnbPower (per graph).
    void SetLnbPower(int on);
    int GetDeviceInfo(void* buffer, DWORD size);
    int GetDriverInfo(void* buffer, DWORD size);
    int IsCIDevice();
    // Model code and kind from the driver's device information: 1 keeps the
    // device, 0 refuses the current model.
    int SetupModelFromDeviceInfo();

    // --- Tuning and signal (GraphTuning.cpp) ------------------------------

    // 0 none, 1 locked, 2 lock failed, 3 LNB frequencies refused; written by
    // LockChannel, read by the play thread.
    int GetLockResult() const { return m_lockResult; }
    // LNB set-up through the driver: 1 when the values were sent, 0 when the
    // LNB frequencies fit nowhere or the request failed. Symbol rate and LNB
    // type are not used.
    int SetLnbData(int frequency, int symbolRate, int lnbType, int lof1, int lof2, int lnbPower,
                   int diseqcPort, int tone22k, int toneBurst);
    // The source filter's LNB values (receivers without private requests);
    // E_FAIL without its main interface.
    HRESULT SetSourceLnbValues(int lnbType, int lof1, int lof2);
    // Tone burst A / B through the source filter; E_FAIL without it.
    HRESULT SetToneBurstA(int value);
    HRESULT SetToneBurstB(int value);
    // Locked (1/0), strength and quality in percent; each output may be
    // null. 1 when a figure was read, 0 when none could be (without a
    // current tuner model every figure is 0).
    int GetSignalStatus(BYTE* locked, int* strength, int* quality);

    // --- Operations the build and the threads call; the comment at each
    // body says what it still lacks ---

    // Tuning and lock.
    int LockChannel(const ChannelRecord& record);
    enum class BlockLock { Locked, Failed, LnbRefused };
    // Sets the LNB and switch of the block, then tunes its values and waits
    // for the lock. The driver gets LNB data only when satelliteLnb is set.
    BlockLock LockTuneBlock(const ScanTuneBlock& tune, bool satelliteLnb);
    HRESULT LockBDAChannel(int frequency, int rate, int polarisation, int tone, int diseqcPort,
                           int modulation);
    HRESULT TuneTransaction(int frequency, int rate, int polarisation, int tone, int diseqcPort,
                            int modulation);
    // Play thread and stream stop.
    int StartPlay(ChannelRecord* record);
    void StopPlayThread();
    // Trick play ends (value 1: to the newest resp. oldest data).
    HRESULT StopFastForward(int value);
    HRESULT StopFastBackward(int value);
    // The analog graph.
    HRESULT BuildAnalogGraph();
    HRESULT DestroyAnalogGraph();
    IGraphBuilder* GetAnalogGraph() const { return m_pAnalogGraph.get(); }
    // EVR renderer and the tuner-chain rebuild of hybrid cards.
    HRESULT AddEvrRenderer();
    int RebuildTunerChain();

    // --- Audio (GraphAudio.cpp) --------------------------------------------

    // The numbered audio operation (AudioRules.h): volume by step (level,
    // clamped to 0..25) through the analog graph's DirectSound renderer and
    // the audio renderer, else the speakers' master volume := value; mute
    // (value non-zero) and unmute to the saved volume; balance and the
    // decoder's language or channel. A missing renderer or decoder skips its
    // part. 0.
    int AudioControl(int operation, int value, int level);
    int GetLastAudioOperation() const { return m_lastAudioOperation; }
    BOOL IsMuted() const { return m_muted; }
    // The mixer module the volume falls back to (null: none).
    void SetMixer(CMixerHelper* mixer) { m_mixer = mixer; }
    // Mixer id of the analog audio capture, mixer device id and line.
    void SetAudioMixerId(int id) { m_audioMixerId = id; }
    int GetAudioMixerId() const { return m_audioMixerId; }
    void SetMixerDevice(int id, int line) {
        m_mixerDeviceId = id;
        m_mixerDeviceLine = line;
    }
    int GetMixerDeviceId() const { return m_mixerDeviceId; }
    int GetMixerDeviceLine() const { return m_mixerDeviceLine; }
    int GetAudioMixerIndex() const { return m_audioMixerIndex; }

    // --- Source-filter services (GraphSourceServices.cpp) -----------------
    // Forwards to the source filter's and the splitter's interfaces. The
    // filters' own results are passed on; without the interface a forward
    // answers E_FAIL unless it says otherwise. Bad arguments (null buffers,
    // subtitle kinds other than 1 and 2, teletext pages outside 100-899,
    // preview slots below 1) get the same answer and reach no filter.

    // Most guide events a buffer holds: the filter's count is cut to it.
    static constexpr int kMaxEpgEvents = 65536;
    // The guide events of the multiplex into a new buffer of *count events
    // (AllocateEpgEvents; the caller frees it with FreeEpgEvents), filled
    // by the filter; the filter's result. E_FAIL, handing out nothing and
    // leaving *count, without the interface; E_FAIL, handing out nothing,
    // when the filter has no events.
    HRESULT GetEpgEvents(char** buffer, int* count);
    // The same on a given interface (null: E_FAIL).
    static HRESULT CopyEpgEvents(IDvbSourceControl* source, char** buffer, int* count);
    int RefreshSourceProgramInfo();
    // The teletext or subtitle data folder; "" stops.
    int SetSourceDataFolder(const char* path);
    int StartSourceRecording(const char* text, int value1, int value2);
    int StopSourceRecording();
    // The picture of the service (a record's first service part) to
    // <prefix><slot>.bmp; status 2 written, 1 failed, other values busy.
    int BeginPreviewGrab(void* recordData, const char* pathPrefix, int slot);
    int EndPreviewGrab();
    int GetPreviewGrabStatus(int* status, int* value);
    // TRUE when the splitter's method answers 0; without the interface TRUE
    // only for slot 0 resp. a null target.
    BOOL GetPreviewPicture(BYTE* buffer, int slot);
    BOOL SetPreviewPictureTarget(void* target);
    // The splitter calls it on its own thread; 0.
    int SetSplitterCallback(SplitterSubtitleCallback callback);
    // Kind 1 a 44-byte block, kind 2 an 84-byte block (from the splitter in
    // graph mode 3); TRUE when the block was filled.
    BOOL GetSubtitleInfo(int kind, void* block);
    int StopSubtitle(int kind);
    // The PID in the low 16 bits, the composition page in the high ones.
    // Graph mode 3: the splitter's selection, TRUE when it answers 0
    // (without the interface TRUE only for ancillary page 0); else the
    // source's, its result as a byte (1 without the interface).
    int SelectDvbSubtitle(int pidAndPage, int ancillaryPage);
    // Teletext subtitles on (page or text non-zero: the output switch goes
    // on first) or off (all zero: the output switch goes off after).
    int SetTeletextSubtitle(int page, int text, int value);
    // The splitter's render flag, read as the caption-data indicator; 0
    // without the interface.
    int HasCaptionData();
    int ResetTeletext();
    int OpenTeletext(int value1, int value2, int value3, int value4, int value5);
    int CloseTeletext();
    // 0 when the page is there.
    int IsTeletextPageReady(int page, int subpage);
    int RedrawTeletext();
    int GetNextTeletextPage(int* page, int* subpage);
    int GetPrevTeletextPage(int* page, int* subpage);
    int GetTeletextPage(int page, int subpage, BYTE* buffer);
    int GetTeletextPageNumbers(int* page, int* subpage);
    // The property pages of the analog graph's teletext decoder filter.
    HRESULT ShowTeletextFilterPage(HWND owner);
    // A new audio PID: on the USB back-end first as a PID filter, then the
    // source filter's audio PID, then the decoder's S/PDIF mode (forced).
    // The source filter's result.
    int SetAudioPid(int pid, int spdifValue);
    // Adds a PID filter on the USB receiver back-end; nothing for others.
    void AddSmsPid(int pid);
    // Stores the logical-channel-number flag and hands it to the source
    // filter at once (option 1, value 1 or 0).
    void SetLcnEnabled(int flag);
    // 1 when the analog graph uses the "Pagora Decoder" teletext filter.
    int UsesTeletextDecoderFilter() const { return m_teletextDecoderFilter; }

    // --- Play path (GraphPlayThread.cpp, GraphFilePlayback.cpp) -----------
    // One play thread per graph: StartPlay stops a running one first.
    // StopPlayThread cancels it and waits, handling sent messages; called in
    // the handler of a message the play thread sent, it does not wait, and
    // that thread touches the graph no more. Every attempt that is not
    // cancelled ends with one WM_PLAYCALL_COMPLETE (0, slot); a failed one
    // posts WM_APP_PLAY_WARNING (slot, 1) before it.

    // Plays a recorded file through the receive filter: 1, or 0 without
    // the receive filter or when the file does not load (nothing changed).
    int PlayFile(const char* path, int streamType, int keepAnalog);
    // The path of the last file played ("" when none).
    const char* GetPlayFilePath() const { return m_playFilePath; }
    // 1 start, 2 back to live, 6 resume, 7 pause: 1; other codes 0. A start
    // on a running graph whose ring does not start gives 0 and stays live.
    int TimeShiftGraphOp(int op);
    // The frequency of the record the last play thread tuned, for every
    // graph of the process.
    static int GetCurrentFrequency() { return s_currentFrequency; }
    // The time-shift folder prefix: refused (FALSE, the old one kept) when
    // null or of 260 characters or more.
    BOOL SetTimeShiftPath(const char* path);
    const char* GetTimeShiftPath() const { return m_timeShiftPath; }
    // The display option after a play: the top-edge mask by the VBI-mask
    // flag and the stored overlay blend.
    void ApplyDisplayOption();
    HRESULT MaskTopEdge(int on);
    HRESULT ApplyOverlayBlend();
    // The old renderer's colour key (renderer mode 0).
    HRESULT SetRendererColourKey(DWORD key);
    // What later work of the device layer supplies to the play path.
    HRESULT StartCIDataThread();
    HRESULT AddUsbPidFilters(int pcrPid, int videoPid, int audioPid);
    HRESULT BuildTimeShiftChain();
    HRESULT RemoveTimeShiftChain();

    // --- Time shift, trick play and the DVD burner (GraphTimeShift.cpp) --
    // The splitter's render flag (0 without its interface).
    int ReadRenderFlag();
    BOOL SetPlayPosition(LONGLONG position);
    void GetPlayPosition(LONGLONG* position);
    void GetPlayLength(LONGLONG* length);
    void LimitTimeShiftBufferSize(LONGLONG size);
    void StartFastForward();
    void StartFastBackward();
    int SetTrickSpeed(int factor);
    int GetTrickPlayWord() const { return m_trickPlayWord; }
    HRESULT SetVolumeTitle(const char* title);
    HRESULT SetRecordType(int type);
    HRESULT SetCurDevice(int index);
    HRESULT GetDeviceName(int index, char* name);
    HRESULT EndBurn(int value);
    // The burner count, 0 when the interface or the call fails.
    int GetDeviceCnt();
    // The selected burner can be used; 0 without the burn interface.
    BYTE IsBurnDeviceEnabled();
    // The burn muxer starts over, and an analog graph loses its time-shift
    // chain.
    void ResetDvdMuxer();
    // The burn-stop worker: IDvdBurnControl::StopBurn on a thread of its
    // own, then WM_APP_GRAPH_EVENT (0, 0) to the notify window. A worker
    // still running is ended by the stop rule first. 0 when it started or
    // without the burn interface (nothing to stop), else the thread error.
    HRESULT StartBurnStopWorker();
    BOOL IsBurnStopWorkerRunning() const;

    // --- Channel scan (GraphScan.cpp) -------------------------------------
    // One scan at a time per graph, on the scan thread. The thread waits for
    // the scan event (the progress dialog sets it) or a stop request, walks
    // the steps of the scan type, and sends every notice to the notify
    // window: WM_APP_SCAN_PROGRESS, WM_APP_SCAN_PROGRAMS (the chain belongs
    // to the receiver from then on), WM_APP_SIGNAL_UPDATE and at the end
    // WM_APP_SCAN_FINISHED, after which the state is 2. The caller's list
    // and block are read, never written: the graph works on its own copy of
    // the block.

    // Program polls of 100 ms before a step's query counts as failed.
    static constexpr int kMaxProgramPolls = 600;
    static constexpr int kOffFrequencyShiftKhz = 167;

    void SetScanType(int type) { m_scanType = type; }
    int GetScanType() const { return m_scanType; }
    // Copies count values (at most 6; the rest of the list is cleared).
    void SetScanSymbolRates(const int32_t* values, int count);
    const int32_t* GetScanSymbolRates() const { return m_scanSymbolRates; }
    // Copies the block (zeroed when null), keeps the list and starts the
    // scan thread; FALSE while a scan of this graph runs or when the thread
    // cannot start.
    BOOL StartScan(const ScanParamBlock* block, const TransponderRecord* list);
    // TRUE from StartScan until the scan thread ended.
    BOOL IsScanRunning() const { return m_scanThreadRun != 0; }
    // The event the progress dialog sets to let the scan begin; null when no
    // scan was started.
    HANDLE GetScanEvent() const { return m_scanEvent; }
    // 1 asks the scan to end before its next step (and ends the wait for
    // the scan event).
    void SetScanStopRequest(int value);
    // 1, clearing the word, when a stop was asked; else 0.
    int TakeScanStopRequest();
    int GetScanStepTotal() const { return m_scanStepTotal; }
    void SetScanStepTotal(int total) { m_scanStepTotal = total; }
    // Breaks a running program query of the source filter.
    void AbortSourceScan();
    // One step: LNB, lock (with the off-frequency retry), lock check,
    // program query, records. The count of programs, with the chain's head
    // in *chain; 0 (chain untouched) when nothing was found.
    int QueryScanStatus(ScanParamBlock* block, ChannelRecord** chain);
    // The values the automatic LNB search found; FALSE before it found one.
    BOOL GetFoundLnb(int* type, int* lof1, int* lof2) const;

    // --- Video renderer control (GraphVideo.cpp) ---------------------------
    // Missing renderers, splitter or decoder interfaces end a call silently
    // with the answer given.

    // The splitter's video output and the renderer window on or off.
    void ShowVideo(int on);
    // Full screen, else the rectangle (null: nothing) in the video window;
    // the analog renderer window likewise.
    void SetVideoPosition(const RECT* rectangle, int fullScreen);
    // The renderer's native size, stored and written when known; 0.
    HRESULT GetVideoSize(int* width, int* height);
    // The splitter's audio type, aspect ratio (2 and 4 4:3, 3 16:9) and
    // progressive flag; 0 without it.
    int GetAudioType(int* type);
    int GetAspectRatio(int* ratio);
    int GetProgressiveFlag(int* progressive);
    // Modes 0 and 1 letter-box, others none on VMR9; on the overlay mixer
    // 0 letter-box, 1 crop, others stretched. 0; E_FAIL without a graph.
    HRESULT SetAspectRatioMode(int mode);
    // 1 when the H.264 decoder is there with every input pin connected.
    int IsH264Active();
    // Stores the overlay source and blends it over the video.
    HRESULT SetOverlayBitmap(HDC source, int width, int height);
    // The VMR9 alpha bitmap of an overlay source (none: blend off).
    static VMR9AlphaBitmap OverlayAlphaBitmap(HDC source, int width, int height);
    // The five picture levels (brightness, hue, sharpness, contrast,
    // saturation; 0-50) from the running analog capture, else the decoder
    // set's picture interface: 1 when read or set, 0 when nothing answered
    // (or a level lies outside 0-50: nothing is set).
    int ReadVideoProcAmp(int levels[5]);
    int SetVideoProcAmpEx(const int levels[5]);
    // The analog capture filter's defaults, set and returned; 0 without a
    // running analog capture.
    int ResetVideoProcAmp(int levels[5]);
    // On: the Enhanced Video Renderer; off: back to VMR9.
    void SetUseEvr(int on);
    int GetRendererLock() const { return m_rendererLock; }
    // With the Enhanced Video Renderer in the graph: its picture goes into
    // the window, filling its client area; E_NOINTERFACE without it.
    HRESULT AttachEvrVideo(HWND window);
    IBaseFilter* GetEvrRenderer() const { return m_pEvrRenderer.get(); }
    IBaseFilter* GetVmr9Renderer() const { return m_pVmr9Renderer.get(); }
    // 1 when some input pin of the filter is connected. A renderer is asked
    // about its picture only then: before it has none, and Wine's renderers
    // fault on the question.
    static bool HasConnectedInput(IBaseFilter* filter);
    // Version codes from which the Enhanced Video Renderer is used.
    static constexpr int kFirstVersionWithEvr = 20;

    // --- Graph setters (GraphSetters.cpp) -----------------------------------

    // The graph's channel copy when it names a channel (frequency above 0
    // or a channel number); else null.
    const ChannelRecord* GetCurrentChannel() const;
    // The play file's full path (fullPath set and not empty), else its name
    // without folder and extension; "" for no file, none for a name without
    // folder.
    std::optional<std::string> GetPlayFileTitle(BOOL fullPath) const;
    static std::optional<std::string> PlayFileTitle(const char* path, BOOL fullPath);
    // The video window owns the analog renderer window again.
    void SetAnalogVideoOwner();

    // --- Snapshots (GraphSnapshot.cpp) -----------------------------------
    // The current picture as a bitmap file at path (created anew), scaled
    // by the snapshot mode. 1 when written, and for decoder sets without a
    // grab (set 1 also opens the decoder's property pages); 0 without a
    // video decoder (sets 4 and 5: none answers), when the grab fails or
    // the file cannot be written.
    // Set 2 grabs from the renderer whose input is connected (VMR9); sets 4
    // and 5 ask the video, H.264 and audio decoders in that order.
    int SaveVideoSnapshot(const char* path);
    // The analog renderer's picture, unscaled: 1 when written, 0 without
    // the analog graph or a connected renderer, or when the grab or the
    // file failed.
    int SaveAnalogSnapshot(const char* path);
    // The description of a GDI bitmap with a zeroed colour table (empty
    // when the bitmap cannot be read); holds a BITMAPINFO.
    static std::vector<BYTE> CreateBitmapInfo(HBITMAP bitmap);
    // The bitmap's pixels, read through dc, as a bitmap file; FALSE when
    // they cannot be read or the file not be written whole.
    static BOOL WriteBitmapFile(const char* path, BITMAPINFO* info, HBITMAP bitmap, HDC dc);

    // Tables shared with the tests: the receiver id paired with a device id
    // (null when the tuner alone follows the Network Provider), and the kind
    // bit of a front-end type code (0 when the code is ignored).
    static const wchar_t* ReceiverIdForDevice(const wchar_t* deviceId);
    static int FrontEndKindOfType(int typeCode);

private:
    // Time shift operation 1 after the ring is set up: pauses the graph once
    // its run has taken effect; 1, or 0 when the ring did not start.
    int StartTimeShiftByPause();
    // Waits, for a limited time, until the time-shift filter runs.
    bool WaitForTimeShiftFilterToRun();
    // Play thread.
    struct PlayAttempt;
    static DWORD WINAPI PlayThreadProc(void* attempt);
    void RunPlayAttempt(PlayAttempt& attempt);
    // Sends (or posts) to the notify window unless the attempt was
    // cancelled; false when it is cancelled now.
    bool SendFromPlayThread(PlayAttempt& attempt, UINT message, WPARAM wParam, LPARAM lParam);
    void PostFromPlayThread(PlayAttempt& attempt, UINT message, WPARAM wParam, LPARAM lParam);
    // Ends the attempt as a failure: warning, then completion.
    void FailPlayAttempt(PlayAttempt& attempt);
    // Asks the play thread to stop and waits for it (or leaves it, see
    // StopPlayThread).
    void CancelPlayThread();
    // Waits for threads left inside a handler.
    void ReapLeftPlayThreads(DWORD timeoutMs);
    // Waits ms unless the attempt is cancelled: true when the time passed.
    static bool WaitUnlessCancelled(PlayAttempt& attempt, DWORD ms);
    void SendHardwarePidOptions(const ChannelRecord& record);
    // The video window owns the renderer's window; a failed placement is
    // tried once more, after a wait on retryWait when one is given.
    void AttachVideo(HANDLE retryWait);
    void SetOutputSwitch(int on);

    // Scan thread (GraphScan.cpp).
    static DWORD WINAPI ScanThreadProc(void* self);
    void RunScan();
    void PrepareTunerForScan();
    void ScanTerrestrialList();
    void ScanTerrestrialRange();
    void ScanCableRange(const int* qamSizes, int qamCount);
    void ScanCableList();
    void ScanClearQamList();
    void ScanSatelliteList();
    // The automatic LNB search of a satellite step with an empty LNB.
    int QueryScanStatusFindLnb(ScanParamBlock* block, ChannelRecord** chain);
    bool IsSatelliteTuner() const;
    // The program query and its polls; the count, 0 when it failed.
    int RunProgramQuery(bool signalNotices);
    // count zeroed records chained in reverse with their part links, filled
    // by the source filter; the head, null when none could be made. *made:
    // the records made (fewer when memory ran out).
    ChannelRecord* MakeScanRecords(const ScanParamBlock& block, int count, int* made);
    // Waits ms unless the scan is abandoned (teardown): false then.
    bool ScanWait(DWORD ms);
    bool ScanAbandoned() const { return m_scanAbandon != 0; }
    void SendScanNotice(UINT message, WPARAM wParam, LPARAM lParam);
    void SendScanPrograms(ChannelRecord* chain, int count);
    // Asks the scan to end now and waits for its thread, pumping.
    void StopScanThread();
    // The source type the graph's kind gives its records.
    uint32_t ScanSourceType() const;

    // Thread routines.
    static DWORD WINAPI GraphEventThreadProc(void* self);
    static DWORD WINAPI BurnStopThreadProc(void* self);
    void StopBurnStopWorker();
    DWORD RunGraphEventLoop();
    // Waits on the graph-event thread's stop event: true when the time
    // passed, false when the thread was asked to stop.
    bool WaitUnlessStopped(DWORD ms);
    void OnTimeShiftBoundary();
    void OnFileEnd();

    // Build helpers.
    HRESULT AddFilterByClsid(IGraphBuilder* graph, REFCLSID clsid, const wchar_t* name,
                             ComRef<IBaseFilter>& out);
    HRESULT AddSourceFilter();
    HRESULT AddReceiveFilter();
    HRESULT AddAudioDecoder();
    HRESULT AddSplitter();
    HRESULT AddH264Decoder();
    HRESULT AddAudioRenderer();
    HRESULT FindDeviceFilter(REFGUID category, const wchar_t* searchId, int instance,
                             const wchar_t* const* skipNames, ComRef<IBaseFilter>& out);
    void ReleaseSourceGroup();

    // Video renderer control.
    bool IsAnalogCaptureRunning();
    // The decoder that serves a picture or snapshot interface: for set 2
    // the H.264 decoder while it is active, else the video decoder; for the
    // other sets the first of the video, H.264 (and its second filter) and
    // audio decoders that answers. False when none does.
    bool QueryDecoderInterface(REFIID iid, void** out);
    template <typename T>
    ComRef<T> PictureInterface(REFIID iid) {
        ComRef<T> found;
        QueryDecoderInterface(iid, found.putVoid());
        return found;
    }
    static HRESULT SetMixerColourKey(IMixerPinConfig* config, COLORREF key);
    // The BDA tuner chain's interfaces, tuner and receiver component go;
    // the chain is marked released.
    void RemoveTunerAndReceiver();
    HDC m_overlaySource = nullptr;
    int m_overlayWidth = 0;
    int m_overlayHeight = 0;

    // Snapshots.
    // Writes the file at path, then scales it to the snapshot mode's size.
    int ScaleSnapshotFile(const char* path, const std::vector<BYTE>& file, snapshot::GrabSource source);
    static ComRef<IBasicVideo> ConnectedVideoRenderer(IFilterGraph* graph);
    int GrabRendererImage(IBasicVideo* video, std::vector<BYTE>& file) const;
    int SnapshotFromSet4(std::vector<BYTE>& file);
    int SnapshotFromSet5(std::vector<BYTE>& file);
    void ShowDecoderPropertyPages() const;

    // Renderer.
    int m_rendererLock = 0;
    int m_rendererMode = 1;
    HWND m_notifyWindow = nullptr;
    int m_frontEndFlag = 0;
    int m_analogMode = 0;
    // Device-family options.
    int m_optionUsbBackEnd = 0;
    int m_optionHardwarePidFilter = 0;
    int m_optionLockWithoutPolling = 0;
    DWORD m_lockStartTick = 0;
    std::atomic<int> m_playBusy{0};

    DeviceDescriptor m_descriptor;
    DeviceDescriptor m_captureDescriptor;

    std::atomic<int> m_playThreadBusy{0};
    int m_displayOptions = 0;
    int m_offFrequencyRetry = 0;
    int m_lcnOption = 0;
    HWND m_videoWindow = nullptr;
    int m_mpeg2DecoderSet = 2;
    int m_h264DecoderSet = 2;

    // Front ends.
    int32_t m_frontEndKinds[16] = {};
    int m_frontEndCount = 0;
    int m_frontEndKindUnion = 0;
    int m_currentFrontEndKind = 0;
    int m_frontEndMarker = 0;

    // Playback graph.
    ComRef<IGraphBuilder> m_pGraph;
    ComRef<IMediaControl> m_pMediaControl;
    ComRef<IBaseFilter> m_pSourceFilter;
    ComRef<IDvbSourceControl> m_pSourceControl;
    ComRef<IDvbSourceToneBurst> m_pSourceToneBurst;
    ComRef<IDvbSourceSwitch> m_pSourceSwitch;
    ComRef<IDvbSourcePower> m_pSourcePower;
    ComRef<IDvbSourceAux> m_pSourceAux;
    ComRef<IDvbSourceAudio> m_pSourceAudio;
    ComRef<IUnknown> m_pSourceExtra1;
    ComRef<IUnknown> m_pSourceExtra2;
    ComRef<IUnknown> m_pSourceExtra3;
    ComRef<IDvbSourceCI> m_pSourceCI;
    ComRef<IDvbSourcePositioner> m_pSourcePositioner;
    ComRef<IDvbSourceCAData> m_pSourceCAData;
    ComRef<IDvbSourceSubtitle> m_pSourceSubtitle;
    ComRef<IUnknown> m_pSourceExtra4;
    ComRef<IDvbSourceTeletext> m_pSourceTeletext;
    ComRef<IBaseFilter> m_pReceiveFilter;
    ComRef<IReceivePlayback> m_pReceivePlayback;
    ComRef<IReceiveGraph> m_pReceiveGraph;
    ComRef<IBaseFilter> m_pTimeShiftFilter;
    ComRef<ITimeShiftControl> m_pTimeShiftControl;
    ComRef<IBaseFilter> m_pSplitter;
    ComRef<ITsVideoOutput> m_pSplitterVideoOutput;
    ComRef<ITsSplitterControl> m_pSplitterControl;
    ComRef<ITsSplitterPreview> m_pSplitterPreview;
    ComRef<ITsTrickControl> m_pSplitterTrick;
    ComRef<IVideoWindow> m_pVideoWindow;
    ComRef<IBaseFilter> m_pOldRenderer;
    ComRef<IBaseFilter> m_pVmr9Renderer;
    ComRef<IBaseFilter> m_pEvrRenderer;
    ComRef<IBaseFilter> m_pVideoDecoder;
    ComRef<IBaseFilter> m_pAudioDecoder;
    ComRef<IBaseFilter> m_pH264Decoder;
    ComRef<IBaseFilter> m_pH264PostDecoder;
    ComRef<IBaseFilter> m_pOverlayMixer;
    ComRef<IBaseFilter> m_pAudioRenderer;
    ComRef<IBasicAudio> m_pBasicAudio;
    ComRef<IAudioDecoderControl> m_pAudioDecoderControl;
    ComRef<IPin> m_pSourceStreamPin;     // "Stream 1"
    ComRef<IPin> m_pSplitterInputPin;    // "Input"
    ComRef<IPin> m_pTimeShiftInputPin;   // "Stream In"
    ComRef<IPin> m_pTimeShiftOutputPin;  // "Stream Out"
    ComRef<IPin> m_pReceiveOutputPin;    // "Output"
    ComRef<IMediaEventEx> m_pMediaEvent;

    std::atomic<int> m_graphMode{kGraphModeNone};
    std::atomic<int> m_deviceState{kStateStopped};
    std::atomic<int> m_previousState{kStateStopped};

    HANDLE m_eventThread = nullptr;
    HANDLE m_eventThreadStop = nullptr;  // manual reset, set by a stop
    int m_videoWidth = 800;
    int m_videoHeight = 600;
    std::atomic<int> m_trickBoundarySuppress{0};

    // BDA graph.
    ComRef<IGraphBuilder> m_pBdaGraph;
    ComRef<IBaseFilter> m_pNetworkProvider;
    ComRef<IMediaControl> m_piMediaControl;
    ComRef<ICreateDevEnum> m_pSystemDeviceEnum;
    ComRef<IDvbTsDumpLink> m_pDumpLink;
    ComRef<IBDA_DeviceControl> m_pDeviceControl;
    ComRef<IBDA_FrequencyFilter> m_pFrequencyFilter;
    ComRef<IBDA_DigitalDemodulator> m_pDemodulator;
    ComRef<IBDA_LNBInfo> m_pLnbInfo;
    ComRef<IBDA_SignalStatistics> m_pSignalStatistics;
    ComRef<IBaseFilter> m_pDumpFilter;
    ComRef<IBaseFilter> m_pTunerDevice;
    ComRef<IBaseFilter> m_pCaptureDevice;
    ComRef<IKsPropertySet> m_pAntennaPinProps;
    ComRef<IKsPropertySet> m_pMpeg2PinProps;

    DWORD m_playbackRotKey = 0;
    DWORD m_bdaRotKey = 0;

    BOOL m_privateRequests = FALSE;
    BOOL m_bdaRunning = FALSE;
    BOOL m_bdaReleased = TRUE;
    int m_buildFlags = 0;  // bit 0 digital graph built, bit 1 analog graph built

    int32_t m_modelList[16] = {};
    int m_currentModel = 0;
    int m_modelIndex = 0;
    int m_boardVariantRead = 2;
    int m_boardVariantUsed = 2;

    BSTR m_tunerSearchId = nullptr;
    BSTR m_captureSearchId = nullptr;

    // Analog graph (built elsewhere in the device layer).
    ComRef<IGraphBuilder> m_pAnalogGraph;
    ComRef<IBaseFilter> m_pAnalogCaptureFilter;
    ComRef<IVideoWindow> m_pAnalogVideoWindow;

    HANDLE m_ciEvent = nullptr;
    ChannelRecord m_channel;
    char m_playFilePath[MAX_PATH] = {};

    std::atomic<int> m_eventThreadRun{0};
    std::atomic<int> m_scanThreadRun{0};

    int m_audioMixerIndex = 0;
    int m_windowsVersion = 0;

    ComRef<IDvdBurnControl> m_pDvdBurnControl;
    HANDLE m_scanThread = nullptr;
    HANDLE m_burnStopThread = nullptr;
    std::atomic<int> m_burnStopRun{0};
    HANDLE m_playThread = nullptr;
    HANDLE m_ciDataThread = nullptr;

    int m_slotIndex = 0;
    int m_playSourceType = kPlaySourceDigital;
    int m_tunerInput = 0;
    int m_listKind = 0;
    BOOL m_renderSucceeded = TRUE;
    // Set by a stop that disconnected a connected VMR9 (on any thread).
    std::atomic<bool> m_vmr9Disconnected{false};

    int m_fmFrequency = 88000000;
    int m_fmLevelLow = 0;
    int m_fmLevelHigh = 999;

    std::atomic<int> m_retuneAfterMove{0};

    // Further per-graph words of the device layer.
    int m_lockResult = 0;
    int m_audioChannelMode = 0;
    int m_vbiMask = 0;
    int m_snapshotMode = 0;
    // Channel scan.
    int m_scanType = 0;
    ScanParamBlock m_scanBlock = {};
    const TransponderRecord* m_scanList = nullptr;
    HANDLE m_scanEvent = nullptr;      // manual reset; set by the progress dialog
    HANDLE m_scanStopEvent = nullptr;  // manual reset; a stop request before the release
    HANDLE m_scanAbandonEvent = nullptr;  // manual reset; teardown
    std::atomic<int> m_scanStopRequest{0};
    std::atomic<int> m_scanAbandon{0};
    std::atomic<int> m_scanStepTotal{0};
    int32_t m_scanSymbolRates[6] = {};
    int m_foundLnb = 0;
    int m_foundLnbType = 0;
    int m_foundLof1 = 0;
    int m_foundLof2 = 0;
    // What the satellite progress notice points at: the summary
    // (frequency, symbol rate, polarisation, 0, 1) in a zeroed record.
    TransponderRecord m_scanProgressRecord = {};
    int m_scanLockCheck = 0;
    int m_scanLockValue1 = 0;
    int m_scanLockValue2 = 0;
    int m_lastLnbPower = -1;  // none sent yet
    int m_lastSpdif = -1;     // none sent yet

    // Audio operations.
    int m_lastAudioOperation = 0;
    int m_lastAudioValue = 0;
    int m_lastAudioLevel = 0;
    long m_savedVolume = 0;  // the renderer volume before a mute
    BOOL m_muted = FALSE;
    CMixerHelper* m_mixer = nullptr;
    int m_audioMixerId = 0;
    int m_mixerDeviceId = 0;
    int m_mixerDeviceLine = 0;

    // Set by the analog graph when it uses "Pagora Decoder".
    int m_teletextDecoderFilter = 0;

    // Play path.
    std::shared_ptr<PlayAttempt> m_playAttempt;  // shared with its thread
    HANDLE m_leftPlayThreads[8] = {};
    int m_leftPlayThreadCount = 0;
    BOOL m_hasChannel = FALSE;
    BOOL m_resetFilters = FALSE;
    char m_timeShiftPath[MAX_PATH] = {};
    std::atomic<int> m_trickPlayWord{0};
    static std::atomic<int> s_currentFrequency;

    // COM of the thread that built the graph: left at teardown only when the
    // build entered it.
    ComThreadInit m_com;
};
