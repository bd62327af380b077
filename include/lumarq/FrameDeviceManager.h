// What the main frame asks of the device manager. CDeviceManager implements
// it; tests of the frame script a fake. Device arguments follow the device
// manager's convention: -1 the current device, 100 the one that last started.
#pragma once

#include <windows.h>

#include <optional>
#include <string>

#include "lumarq/ChannelRecord.h"
#include "lumarq/DeviceDescriptor.h"
#include "lumarq/SplitterInterfaces.h"
#include "lumarq/TransponderRecord.h"

// The module's CI menu as the application holds it (1,680 bytes).
struct CIMenuData;
constexpr int kCIMenuDataSize = 1680;

class IFrameDeviceManager {
public:
    virtual ~IFrameDeviceManager() = default;

    // Set-up before and after discovery.
    virtual void SetWindows(HWND mainWindow, const HWND* videoWindows, int count) = 0;
    virtual void SetOverlayEnabled(int flag) = 0;
    virtual void SetDecoderOptions(int decoderSet, int value) = 0;
    virtual void SetTunerInputMap(const int* table, int rows, int cols) = 0;
    // 1 when at least one receiver could be set up.
    virtual int Initshow() = 0;
    virtual void SetScanLockCheck(int flag, int value1, int value2) = 0;
    virtual void SetAudioMixerId(int id) = 0;
    virtual void SetVolumeSettings(int step, int value1, int value2) = 0;
    virtual void SetWindowsVersion(int code) = 0;
    // Null when discovery found no map; 8 ints (4 rows of 2).
    virtual const int* GetDefaultTunerInputMap() = 0;
    virtual int SetSplitterCallback(SplitterSubtitleCallback callback, int dev) = 0;
    virtual int OpenMixerControl(HWND window, DWORD componentType, int sourceType, DWORD controlType) = 0;
    virtual int MixerCommand(int op, DWORD a, int b, int dev) = 0;
    // The source lines of the open mixer; 0 for one line or none.
    virtual int GetMixerSourceCount() = 0;

    // Receivers.
    virtual DWORD GetAllDeviceKinds() const = 0;
    virtual int GetDeviceKind(int dev) = 0;
    virtual int GetTunerCount() const = 0;
    virtual int GetDeviceCount() const = 0;
    virtual int GetLastActiveDevice() = 0;
    // Tuner descriptor n; null outside the devices.
    virtual const DeviceDescriptor* GetDeviceDescriptor(int n) const = 0;
    virtual int SetSatelliteSelector(int value) = 0;
    // Sends the dish of a satellite receiver (-2: every one) to position 0.
    virtual int MotorGotoReference(int index) = 0;

    // Play state.
    virtual int GetGraphMode(int dev) = 0;
    virtual int SetGraphMode(int mode, int dev) = 0;
    virtual int GetDeviceState(int dev) = 0;
    virtual int SetDeviceState(int state, int dev) = 0;
    // Index + 1 of the first device in the state, 0 when none is.
    virtual int FindDeviceByState(int state) = 0;
    virtual BOOL AllDevicesInState(int state) = 0;
    virtual int GetSignalStatus(BYTE* locked, int* strength, int* quality, int dev) = 0;
    // Asks a running channel scan to stop, and aborts the source's scan.
    virtual void SetScanStopRequest(int flag) = 0;
    virtual void AbortSourceScan() = 0;
    // The channel scan: its type, the start on the device the type picks
    // (FALSE when none started), the event that releases the waiting scan
    // thread (null without a scanning device), and the step total, stored
    // first when given.
    virtual void SetScanType(int type) = 0;
    virtual int GetScanType() const = 0;
    virtual BOOL StartScan(const ScanParamBlock* block, const TransponderRecord* list) = 0;
    virtual HANDLE GetScanEvent() = 0;
    virtual int SetScanPosition(const int* total) = 0;

    // FM tuning of every receiver.
    virtual void SetFMFrequency(int frequency) = 0;
    virtual void SetFMStep(int step) = 0;
    virtual void SetFMScanLevels(int level1, int level2) = 0;

    // Disc burner of the current device: its drives, the drive chosen, the
    // disc's type code, whether the drive can be used, the muxer's reset
    // (an analog graph also loses its time shift) and the worker that
    // stops a burn.
    virtual int GetDvdBurnDeviceCount() = 0;
    virtual HRESULT GetDvdBurnDeviceName(int index, char* name) = 0;
    virtual HRESULT SetDvdBurnDevice(int index) = 0;
    virtual int GetDvdDiscStatus() = 0;
    virtual BYTE IsDvdBurnDeviceEnabled() = 0;
    virtual void ResetDvdMuxer() = 0;
    virtual HRESULT StartBurnStopWorker() = 0;

    // What the frame's timer ticks read and drive.
    virtual int GetFilePlayDevice() const = 0;
    virtual const ChannelRecord* GetPlayingChannel(int dev) = 0;
    // The channel the device's graph holds, played or not (null when it
    // names none), and the path of the last file it played ("" when none).
    virtual const ChannelRecord* GetCurrentChannel(int dev) = 0;
    virtual const char* GetPlayFilePath(int dev) = 0;
    // The played file's name without folder and extension (the whole path
    // when fullPath); none without the device.
    virtual std::optional<std::string> GetPlayFileTitle(int dev, BOOL fullPath) = 0;
    virtual int FindDeviceForSource(int input, int preferred, int sourceType) = 0;
    virtual int TimeShiftControl(int op, int dev) = 0;
    virtual void GetPlayPosition(LONGLONG* position, int dev) = 0;
    virtual void GetPlayLength(LONGLONG* length, int dev) = 0;
    virtual void LimitTimeShiftBufferSize(DWORD sizeLow, LONG sizeHigh, int dev) = 0;
    virtual LONGLONG GetDvdBurnedBytes() = 0;
    virtual int SetSourceDataFolder(const char* path, int dev) = 0;
    virtual void SetVideoPosition(const RECT* rectangle, int dev, int fullScreen) = 0;
    virtual int MotorGotoPosition(int position, int dev) = 0;
    virtual int StopSourceRecording(int dev) = 0;
    virtual HRESULT StopAnalogRecording(int dev) = 0;
    virtual HRESULT StopAnalogRecord(ChannelRecord channel) = 0;
    // Recording starts: the played service into a program-stream file (video
    // when the stream kind is 1 or more, the given audio PID), the analog
    // input's or the FM program's capture; 0 (S_OK) when the recording runs.
    virtual int StartSourceRecording(const char* path, int streamKind, int audioPid, int dev) = 0;
    virtual HRESULT StartAnalogRecording(const char* path, ChannelRecord channel, int quality, int dev) = 0;
    virtual HRESULT StartAnalogRecord(const char* path, ChannelRecord channel) = 0;
    virtual BOOL IsAnalogTimeShifting(int dev) = 0;
    // Common Interface of the receiver: the module and menu states (left
    // untouched without a CI device), and the module's menu with its type.
    virtual int GetCIStatus(int* moduleState, int* menuState, int dev) = 0;
    virtual int GetCIMenu(CIMenuData* menu, int* menuType, int dev) = 0;

    // What the render-complete answer needs: the current device's video
    // shown or hidden, and the receivers whose picture is always 4:3.
    virtual void ShowVideo(int on) = 0;
    virtual BOOL IsAnalogTVDevice(int dev) = 0;
    virtual BOOL IsFMDevice(int dev) = 0;

    // What the control panel's button rules read: the buttons allowed in a
    // device state for a source type (4 analog, 1 the others), the analog
    // activity, the H.264 decoder and caption data of the current device,
    // and the analog TV audio modes.
    virtual int GetButtonStateMask(int state, int source) = 0;
    virtual int GetActivityFlags() const = 0;
    virtual int IsH264Active(int dev) = 0;
    virtual int HasCaptionData() = 0;
    virtual int GetAvailableTVAudioModes(int dev) = 0;
    // The window layout: which device's window is the active one, its
    // renderer's aspect mode, and the sound of a minimised frame.
    // The device rendering into the window becomes current (else the one
    // at index); unless keepAudio the volume follows it.
    virtual void ActivateVideoWindow(HWND window, BOOL keepAudio, int index) = 0;
    virtual HRESULT SetAspectRatioMode(int mode, int dev) = 0;
    // Only analog receivers are in use: no picture beside the first.
    virtual BOOL IsAnalogOnlyMode() const = 0;
    virtual int AudioControl(int operation, int value, int level, int dev) = 0;
    virtual int SetAudioChannelMode(int mode, int dev) = 0;
    // What the information display, the audio commands and the receiver
    // removal need: guide events (the caller frees the buffer with
    // FreeEpgEvents), subtitle information blocks and their choice, the
    // caption indicator, the numbered audio operations, and the teardown and
    // return of the receivers.
    virtual HRESULT GetEpgEvents(char** buffer, int* count, int dev) = 0;
    virtual int RefreshSourceProgramInfo() = 0;
    virtual BOOL GetSubtitleInfo(int kind, void* block, int dev) = 0;
    virtual int SelectDvbSubtitle(int pidAndPage, int ancillaryPage, int dev) = 0;
    virtual int SetTeletextSubtitle(int page, int text, int value, int dev) = 0;
    virtual int StopSubtitle(int kind, int dev) = 0;
    virtual int SetAudioPid(int pid, int spdifValue) = 0;
    virtual int GetAudioType(int* type, int dev) = 0;
    virtual BOOL IsSupportedDevicePresent() = 0;
    virtual void StopDevice(int dev) = 0;
    virtual HRESULT StopGraph() = 0;
    virtual int CloseDevices() = 0;
    virtual HRESULT EndDvdBurn(int value) = 0;
    // What the speaker, source and device services of the frame need: the
    // device's audio channel mode, the LCN numbering and off-centre retry of
    // every graph, a PID for the first graph's USB back-end, and the end of
    // a file's or time shift's fast mode (value 1: to the newest resp.
    // oldest data).
    virtual int GetAudioChannelMode(int dev) = 0;
    virtual int SetLcnEnabled(int flag) = 0;
    virtual void SetOffFrequencyScan(int flag) = 0;
    virtual void AddSmsPid(int pid) = 0;
    virtual void StopFastForward(int value, int dev) = 0;
    virtual void StopFastBackward(int value, int dev) = 0;
    // Channel switching: the list kind the device's graph was started
    // from (0 when none is known).
    virtual int GetDeviceListKind(int dev) = 0;
    // Starting and stopping playback: the play request and its thread, the
    // decoders' reset before the next start, what the start sets on every
    // graph, the current device's pause and stream format, and the release
    // of the sound at close.
    virtual int PlayChannel(ChannelRecord* record) = 0;
    virtual BOOL IsPlayThreadRunning() = 0;
    virtual void SetDecoderReset(int flag, int dev) = 0;
    virtual BOOL HasAudioOutput() = 0;
    virtual void SetUseEvr(int on) = 0;
    virtual void SetSpdifPassThrough(int on, int force) = 0;
    virtual void SetListKind(int kind) = 0;
    virtual int SetVbiMask(int flag) = 0;
    virtual void SetRetuneAfterMove(int flag) = 0;
    virtual int TogglePause() = 0;
    virtual int GetPlaySourceType(int dev) = 0;
    virtual int GetVideoSize(int* width, int* height, int* third, int dev) = 0;
    virtual int GetProgressiveFlag(int* progressive, int dev) = 0;
    virtual void CloseMixer() = 0;
    // The analog TV graph of a device, and the FM or analog capture.
    virtual int StopAnalogDevice(int dev) = 0;
    virtual int StopAnalogCapture(int value, int dev) = 0;
    // Recorded-file playback: a file played on the file-playback device
    // (stream type 1: an MPEG-2 program stream), the mixer of a sound card
    // opened for the window, and the top 8 lines of the picture hidden on
    // the digital renderer (a negative device: the one that started last)
    // or the analog one.
    virtual int PlayRecordedFile(const char* path, int streamType, int keepAnalog) = 0;
    virtual int OpenMixer(HWND window, int value1, int value2, int value3, int mixerId, int dev) = 0;
    virtual HRESULT MaskTopEdge(int on, int dev) = 0;
    virtual HRESULT MaskAnalogTopEdge(int on) = 0;
    // What the play-control commands drive: the current device's time-shift
    // folder prefix, seeking (TRUE when the filter took the
    // position), the fast modes and their speed, the mixer line that the
    // time shift of an analog program records, and the current device's
    // closed captions. A stream-source capture device (FM radio) is found
    // as 1 with its index.
    virtual BOOL SetTimeShiftPath(const char* text) = 0;
    virtual BOOL SetPlayPosition(DWORD positionLow, LONG positionHigh, int dev) = 0;
    virtual void StartFastForward(int dev) = 0;
    virtual void StartFastBackward(int dev) = 0;
    virtual int SetTrickSpeed(int factor, int dev) = 0;
    virtual void SetMixerDevice(int id, int line) = 0;
    virtual int SetAudioMixerIndex(int index, int dev) = 0;
    virtual int SetClosedCaptionState(int on) = 0;
    virtual int FindStreamSourceDevice(int* index) = 0;
};
