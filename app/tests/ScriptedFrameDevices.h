// The frame's tests script the devices and answer the message boxes.
#pragma once

#include <windows.h>

#include <atomic>
#include <cstring>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/MainFrame.h"
#include "app/resource.h"
#include "lumarq/EpgEvent.h"
#include "lumarq/SubtitleInfoBlocks.h"

namespace lumarq::test {

// Devices whose states the test sets; the frame's stops change nothing, as
// a device that refuses to stop.
class FakeDevices : public IFrameDeviceManager {
public:
    struct Script {
        std::atomic<int> initshowResult{1};
        std::atomic<DWORD> kinds{4};
        std::atomic<int> initshowCalls{0};
        int states[kSlotCount] = {2, 2, 2, 2, 2};
        SplitterSubtitleCallback callbacks[kSlotCount] = {};
        int motorDrives = 0;
        std::vector<int> recordingsStopped;
        std::atomic<int> buttonMask{2097};
        // The window layout's calls: devices made current, renderer aspect
        // modes as (mode, device), audio channel modes.
        std::vector<int> activated;
        std::vector<std::pair<int, int>> aspectModes;
        std::vector<int> channelModes;
        BOOL analogOnly = FALSE;
        // Guide events, subtitle blocks and caption data of the current
        // device; what the frame chose and the audio operations it ran.
        std::vector<EpgEvent> events;
        uint8_t dvbSubtitles[kDvbSubtitleBlockSize] = {};
        uint8_t teletextSubtitles[kTeletextSubtitleBlockSize] = {};
        int captionData = 0;
        std::vector<int> dvbSelections;      // 0: subtitles stopped
        std::vector<int> teletextPages;
        std::vector<std::vector<int>> audioOperations;
        int audioPid = 0;
        std::vector<std::vector<int>> mixerCommands;
        int mixerSourceCount = 0;
        int programInfoRefreshes = 0;
        // Receiver removal and return.
        std::atomic<bool> receiverPresent{true};
        int stopDeviceCalls = 0;
        int stopGraphCalls = 0;
        int closeDevicesCalls = 0;
        std::vector<std::string> burnerNames;
        std::vector<int> burnEnds;
        // The burner: drives chosen, the disc's type code, whether the drive
        // can be used, muxer resets and burn-stop workers started (with the
        // result the start gives).
        std::vector<int> burnDevicesChosen;
        int discStatus = 0;
        BYTE burnDeviceEnabled = 0;
        int muxerResets = 0;
        int burnStopWorkers = 0;
        HRESULT burnStopResult = 0;
        // Speakers, sources and device services: graph modes and audio
        // channel modes per device, what reached every graph, the first
        // graph's PIDs, the fast modes ended as (value, device), teletext
        // folders as (device, folder) and the playing records.
        int graphModes[kSlotCount] = {};
        int deviceChannelModes[kSlotCount] = {};
        std::vector<int> lcnFlags;
        std::vector<int> offsetScanFlags;
        std::vector<int> smsPids;
        std::vector<std::pair<int, int>> fastForwardEnds;
        std::vector<std::pair<int, int>> fastBackwardEnds;
        std::vector<std::pair<int, std::string>> dataFolders;
        const ChannelRecord* playing[kSlotCount] = {};
        // What each graph holds beside what it plays: its channel and the
        // last file it played; the device a record of the PIP/POP layouts
        // goes to (-1: none fits).
        const ChannelRecord* current[kSlotCount] = {};
        std::string playFilePaths[kSlotCount];
        int sourceDevice = -1;
        int deviceCount = kSlotCount;
        // Channel switching: the list kind of each device's graph.
        int listKinds[kSlotCount] = {};
        // Playing: the result of the next play requests, the records asked
        // for (by channel number), the play thread, the sound output, the
        // decoder resets as (flag, device), pauses toggled, and whether a
        // stop of a device really stops it (state 2, graph mode 7).
        int playResult = 1;
        std::vector<uint32_t> played;
        bool playThreadRunning = false;
        BOOL audioOutput = TRUE;
        std::vector<std::pair<int, int>> decoderResets;
        int pauseToggles = 0;
        bool stopsDevices = false;
        std::vector<int> retuneAfterMove;
        int playSourceType = 1;
        int videoWidth = 0;
        int videoHeight = 0;
        int progressive = 0;
        // Analog graph and FM capture stops, by device.
        std::vector<int> analogStops;
        std::vector<int> captureStops;
        // Recorded-file playback: the file device, whether a play starts
        // (it then leaves state 5 and graph mode 3 for a program stream, 4
        // else), the plays asked for as (path, stream type), the top-edge
        // masks as (on, device; -10 the analog one) and the mixers opened.
        int filePlayDevice = -1;
        int playFileResult = 1;
        std::vector<std::pair<std::string, int>> filePlays;
        std::vector<std::pair<int, int>> topEdgeMasks;
        std::vector<int> mixersOpened;
        // Play control: the time-shift operations (the states follow them
        // as on a device), folder prefixes, seeks, the caption states and
        // mixers asked for; the length and position the device reports, an
        // index of a stream-source capture device (-1: none); and in order,
        // the pauses, fast modes, speeds and sound switches of the device.
        std::vector<int> timeShiftOps;
        std::vector<std::string> timeShiftPaths;
        std::vector<LONGLONG> seeks;
        std::vector<int> captionStates;
        std::vector<std::pair<int, int>> mixerDevices;
        LONGLONG playLength = 0;
        LONGLONG playPosition = 0;
        int streamSourceDevice = -1;
        std::vector<std::string> playCalls;
        // Recording: the result of the next source-recording starts (0 runs;
        // a running one writes "recording" into the file so that it exists),
        // the starts as (path, stream kind, audio PID, device), and the
        // analog starts, which fail.
        int recordStartResult = 0;
        bool recordWritesFile = true;
        struct RecordStart {
            std::string path;
            int streamKind;
            int audioPid;
            int dev;
        };
        std::vector<RecordStart> recordStarts;
        int analogRecordStarts = 0;
        // The title of each device's played file (none: no device), and the
        // tuner descriptors' ids and kinds (an empty id: no descriptor).
        std::optional<std::string> playFileTitles[kSlotCount];
        std::wstring descriptorIds[kSlotCount];
        int descriptorKinds[kSlotCount] = {};
        // Channel scans: the type set, whether a start starts (it then
        // keeps the block and the list's frequencies), the release event
        // the progress dialog sets, the stop requests and aborts asked for,
        // and the step total.
        int scanType = -1;
        BOOL scanStarts = TRUE;
        std::vector<ScanParamBlock> scanBlocks;
        std::vector<std::vector<int32_t>> scanLists;
        HANDLE scanEvent = nullptr;
        std::vector<int> scanStopRequests;
        int sourceScanAborts = 0;
        int scanTotal = 0;
    };
    explicit FakeDevices(Script& script) : script_(script) {}

    void SetWindows(HWND, const HWND*, int) override {}
    void SetOverlayEnabled(int) override {}
    void SetDecoderOptions(int, int) override {}
    void SetTunerInputMap(const int*, int, int) override {}
    int Initshow() override {
        ++script_.initshowCalls;
        return script_.initshowResult;
    }
    void SetScanLockCheck(int, int, int) override {}
    void SetAudioMixerId(int) override {}
    void SetVolumeSettings(int, int, int) override {}
    void SetWindowsVersion(int) override {}
    const int* GetDefaultTunerInputMap() override { return nullptr; }
    int SetSplitterCallback(SplitterSubtitleCallback callback, int dev) override {
        script_.callbacks[dev] = callback;
        return dev;
    }
    int OpenMixerControl(HWND, DWORD, int, DWORD) override { return 0; }
    int MixerCommand(int op, DWORD a, int b, int dev) override {
        script_.mixerCommands.push_back({op, static_cast<int>(a), b, dev});
        return 0;
    }
    int GetMixerSourceCount() override { return script_.mixerSourceCount; }
    DWORD GetAllDeviceKinds() const override { return script_.kinds; }
    int GetDeviceKind(int) override { return static_cast<int>(script_.kinds.load()); }
    int GetTunerCount() const override { return 1; }
    int GetDeviceCount() const override { return script_.deviceCount; }
    int GetLastActiveDevice() override { return kSlotCount - 1; }
    const DeviceDescriptor* GetDeviceDescriptor(int n) const override {
        if (n < 0 || n >= kSlotCount || script_.descriptorIds[n].empty())
            return nullptr;
        DeviceDescriptor& descriptor = descriptors_[n];
        descriptor.id = const_cast<BSTR>(script_.descriptorIds[n].c_str());
        descriptor.kind = script_.descriptorKinds[n];
        return &descriptor;
    }
    int SetSatelliteSelector(int) override { return 0; }
    int MotorGotoReference(int) override { return 0; }
    int GetGraphMode(int dev) override { return script_.graphModes[Index(dev)]; }
    int SetGraphMode(int mode, int dev) override {
        script_.graphModes[Index(dev)] = mode;
        return dev;
    }
    int GetDeviceState(int dev) override { return script_.states[Index(dev)]; }
    int SetDeviceState(int state, int dev) override {
        script_.states[Index(dev)] = state;
        return dev;
    }
    int FindDeviceByState(int state) override {
        for (int i = 0; i < kSlotCount; ++i) {
            if (script_.states[i] == state) {
                return i + 1;
            }
        }
        return 0;
    }
    BOOL AllDevicesInState(int state) override {
        for (int i = 0; i < kSlotCount; ++i) {
            if (script_.states[i] != state) {
                return FALSE;
            }
        }
        return TRUE;
    }
    int GetSignalStatus(BYTE*, int*, int*, int) override { return 0; }
    void SetScanStopRequest(int flag) override { script_.scanStopRequests.push_back(flag); }
    void AbortSourceScan() override { ++script_.sourceScanAborts; }
    void SetScanType(int type) override { script_.scanType = type; }
    int GetScanType() const override { return script_.scanType; }
    BOOL StartScan(const ScanParamBlock* block, const TransponderRecord* list) override {
        if (!script_.scanStarts)
            return FALSE;
        script_.scanBlocks.push_back(block != nullptr ? *block : ScanParamBlock{});
        std::vector<int32_t> frequencies;
        for (; list != nullptr; list = list->next)
            frequencies.push_back(list->frequency);
        script_.scanLists.push_back(frequencies);
        return TRUE;
    }
    HANDLE GetScanEvent() override { return script_.scanEvent; }
    int SetScanPosition(const int* total) override {
        if (total != nullptr)
            script_.scanTotal = *total;
        return script_.scanTotal;
    }
    void SetFMFrequency(int) override {}
    void SetFMStep(int) override {}
    void SetFMScanLevels(int, int) override {}
    int GetDvdBurnDeviceCount() override { return static_cast<int>(script_.burnerNames.size()); }
    HRESULT GetDvdBurnDeviceName(int index, char* name) override {
        if (index < 0 || index >= static_cast<int>(script_.burnerNames.size()))
            return E_FAIL;
        lstrcpynA(name, script_.burnerNames[static_cast<size_t>(index)].c_str(), 256);
        return S_OK;
    }
    HRESULT SetDvdBurnDevice(int index) override {
        script_.burnDevicesChosen.push_back(index);
        return S_OK;
    }
    int GetDvdDiscStatus() override { return script_.discStatus; }
    BYTE IsDvdBurnDeviceEnabled() override { return script_.burnDeviceEnabled; }
    void ResetDvdMuxer() override { ++script_.muxerResets; }
    HRESULT StartBurnStopWorker() override {
        ++script_.burnStopWorkers;
        return script_.burnStopResult;
    }
    int GetCIStatus(int*, int*, int) override { return 0; }
    int GetCIMenu(CIMenuData*, int*, int) override { return 0; }
    void ShowVideo(int) override {}
    BOOL IsAnalogTVDevice(int) override { return FALSE; }
    BOOL IsFMDevice(int) override { return FALSE; }
    int GetFilePlayDevice() const override { return script_.filePlayDevice; }
    const ChannelRecord* GetPlayingChannel(int dev) override { return script_.playing[Index(dev)]; }
    const ChannelRecord* GetCurrentChannel(int dev) override { return script_.current[Index(dev)]; }
    const char* GetPlayFilePath(int dev) override { return script_.playFilePaths[Index(dev)].c_str(); }
    std::optional<std::string> GetPlayFileTitle(int dev, BOOL) override { return script_.playFileTitles[Index(dev)]; }
    int FindDeviceForSource(int, int, int) override { return script_.sourceDevice; }
    int TimeShiftControl(int op, int dev) override {
        script_.timeShiftOps.push_back(op);
        const int after = op == 1 || op == 7 ? 6 : op == 6 ? 7 : op == 2 ? 1 : 0;
        if (after == 0)
            return 0;
        script_.states[Index(dev)] = after;
        return 1;
    }
    void GetPlayPosition(LONGLONG* position, int) override { *position = script_.playPosition; }
    void GetPlayLength(LONGLONG* length, int) override { *length = script_.playLength; }
    void LimitTimeShiftBufferSize(DWORD, LONG, int) override {}
    LONGLONG GetDvdBurnedBytes() override { return 0; }
    int SetSourceDataFolder(const char* path, int dev) override {
        script_.dataFolders.emplace_back(dev, path);
        return 0;
    }
    void SetVideoPosition(const RECT*, int, int) override {}
    int MotorGotoPosition(int, int) override { return ++script_.motorDrives; }
    int StopSourceRecording(int dev) override {
        script_.recordingsStopped.push_back(dev);
        return 0;
    }
    int StartSourceRecording(const char* path, int streamKind, int audioPid, int dev) override {
        script_.recordStarts.push_back({path != nullptr ? path : "", streamKind, audioPid, dev});
        if (script_.recordStartResult == 0 && script_.recordWritesFile && path != nullptr) {
            const HANDLE file = CreateFileA(path, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                            CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
            if (file != INVALID_HANDLE_VALUE) {
                DWORD written = 0;
                WriteFile(file, "recording", 9, &written, nullptr);
                CloseHandle(file);
            }
        }
        return script_.recordStartResult;
    }
    HRESULT StartAnalogRecording(const char*, ChannelRecord, int, int) override {
        ++script_.analogRecordStarts;
        return E_FAIL;
    }
    HRESULT StartAnalogRecord(const char*, ChannelRecord) override {
        ++script_.analogRecordStarts;
        return E_FAIL;
    }
    BOOL IsAnalogTimeShifting(int) override { return FALSE; }
    HRESULT StopAnalogRecording(int) override { return E_FAIL; }
    HRESULT StopAnalogRecord(ChannelRecord) override { return E_FAIL; }
    int GetButtonStateMask(int, int) override { return script_.buttonMask; }
    int GetActivityFlags() const override { return 0; }
    int IsH264Active(int) override { return 0; }
    int GetAvailableTVAudioModes(int) override { return 1; }
    void ActivateVideoWindow(HWND, BOOL, int index) override { script_.activated.push_back(index); }
    HRESULT SetAspectRatioMode(int mode, int dev) override {
        script_.aspectModes.emplace_back(mode, dev);
        return S_OK;
    }
    BOOL IsAnalogOnlyMode() const override { return script_.analogOnly; }
    int SetAudioChannelMode(int mode, int dev) override {
        script_.channelModes.push_back(mode);
        return dev;
    }
    HRESULT GetEpgEvents(char** buffer, int* count, int) override {
        *count = static_cast<int>(script_.events.size());
        if (*count <= 0)
            return E_FAIL;
        *buffer = AllocateEpgEvents(script_.events.size());
        std::memcpy(*buffer, script_.events.data(), script_.events.size() * sizeof(EpgEvent));
        return S_OK;
    }
    int RefreshSourceProgramInfo() override { return ++script_.programInfoRefreshes; }
    BOOL GetSubtitleInfo(int kind, void* block, int) override {
        if (kind == kSubtitleInfoDvb)
            std::memcpy(block, script_.dvbSubtitles, sizeof script_.dvbSubtitles);
        else if (kind == kSubtitleInfoTeletext)
            std::memcpy(block, script_.teletextSubtitles, sizeof script_.teletextSubtitles);
        else
            return FALSE;
        return TRUE;
    }
    int SelectDvbSubtitle(int pidAndPage, int, int) override {
        script_.dvbSelections.push_back(pidAndPage);
        return 1;
    }
    int SetTeletextSubtitle(int page, int, int, int) override {
        script_.teletextPages.push_back(page);
        return 0;
    }
    int StopSubtitle(int kind, int) override {
        if (kind == kSubtitleInfoDvb)
            script_.dvbSelections.push_back(0);
        return 0;
    }
    int HasCaptionData() override { return script_.captionData; }
    int AudioControl(int operation, int value, int level, int dev) override {
        script_.audioOperations.push_back({operation, value, level, dev});
        if (operation == 2)
            script_.playCalls.push_back(value != 0 ? "mute" : "unmute");
        return dev;
    }
    int SetAudioPid(int pid, int) override {
        script_.audioPid = pid;
        return 1;
    }
    int GetAudioType(int* type, int) override {
        *type = 0;
        return 1;
    }
    BOOL IsSupportedDevicePresent() override { return script_.receiverPresent ? TRUE : FALSE; }
    void StopDevice(int dev) override {
        ++script_.stopDeviceCalls;
        if (script_.stopsDevices) {
            script_.states[Index(dev)] = 2;
            script_.graphModes[Index(dev)] = 7;
        }
    }
    HRESULT StopGraph() override {
        ++script_.stopGraphCalls;
        return S_OK;
    }
    int CloseDevices() override { return ++script_.closeDevicesCalls; }
    HRESULT EndDvdBurn(int value) override {
        script_.burnEnds.push_back(value);
        return S_OK;
    }
    int GetAudioChannelMode(int dev) override { return script_.deviceChannelModes[Index(dev)]; }
    int SetLcnEnabled(int flag) override {
        script_.lcnFlags.push_back(flag);
        return kSlotCount;
    }
    void SetOffFrequencyScan(int flag) override { script_.offsetScanFlags.push_back(flag); }
    void AddSmsPid(int pid) override { script_.smsPids.push_back(pid); }
    int GetDeviceListKind(int dev) override { return script_.listKinds[Index(dev)]; }
    int PlayChannel(ChannelRecord* record) override {
        script_.played.push_back(record->channelNumber);
        if (script_.playResult != 0)
            script_.states[Index(script_.sourceDevice)] = 1;
        return script_.playResult;
    }
    BOOL IsPlayThreadRunning() override { return script_.playThreadRunning ? TRUE : FALSE; }
    void SetDecoderReset(int flag, int dev) override { script_.decoderResets.emplace_back(flag, dev); }
    BOOL HasAudioOutput() override { return script_.audioOutput; }
    void SetUseEvr(int) override {}
    void SetSpdifPassThrough(int, int) override {}
    void SetListKind(int) override {}
    int SetVbiMask(int) override { return 0; }
    void SetRetuneAfterMove(int flag) override { script_.retuneAfterMove.push_back(flag); }
    int TogglePause() override {
        ++script_.pauseToggles;
        script_.playCalls.push_back("pause");
        return 1;
    }
    int GetPlaySourceType(int) override { return script_.playSourceType; }
    int GetVideoSize(int* width, int* height, int*, int) override {
        *width = script_.videoWidth;
        *height = script_.videoHeight;
        return 1;
    }
    int GetProgressiveFlag(int* progressive, int) override {
        *progressive = script_.progressive;
        return 1;
    }
    void CloseMixer() override {}
    int StopAnalogDevice(int dev) override {
        script_.analogStops.push_back(dev);
        return 0;
    }
    int StopAnalogCapture(int, int dev) override {
        script_.captureStops.push_back(dev);
        return 0;
    }
    int PlayRecordedFile(const char* path, int streamType, int) override {
        script_.filePlays.emplace_back(path, streamType);
        if (script_.playFileResult == 0)
            return 0;
        const int dev = Index(script_.filePlayDevice);
        script_.states[dev] = 5;
        script_.graphModes[dev] = streamType == 1 ? 3 : 4;
        return 1;
    }
    void StopFastForward(int value, int dev) override {
        script_.fastForwardEnds.emplace_back(value, dev);
        script_.playCalls.push_back("end forward");
    }
    void StopFastBackward(int value, int dev) override {
        script_.fastBackwardEnds.emplace_back(value, dev);
        script_.playCalls.push_back("end backward");
    }
    BOOL SetTimeShiftPath(const char* text) override {
        script_.timeShiftPaths.emplace_back(text);
        return TRUE;
    }
    BOOL SetPlayPosition(DWORD low, LONG high, int) override {
        script_.seeks.push_back(static_cast<LONGLONG>((static_cast<ULONGLONG>(static_cast<ULONG>(high)) << 32) | low));
        return TRUE;
    }
    void StartFastForward(int) override { script_.playCalls.push_back("forward"); }
    void StartFastBackward(int) override { script_.playCalls.push_back("backward"); }
    int SetTrickSpeed(int factor, int) override {
        script_.playCalls.push_back("speed " + std::to_string(factor));
        return 1;
    }
    void SetMixerDevice(int id, int line) override { script_.mixerDevices.emplace_back(id, line); }
    int SetAudioMixerIndex(int index, int) override { return index; }
    int OpenMixer(HWND, int, int, int, int mixerId, int) override {
        script_.mixersOpened.push_back(mixerId);
        return 1;
    }
    HRESULT MaskTopEdge(int on, int dev) override {
        script_.topEdgeMasks.emplace_back(on, dev);
        return S_OK;
    }
    HRESULT MaskAnalogTopEdge(int on) override {
        script_.topEdgeMasks.emplace_back(on, -10);
        return S_OK;
    }
    int SetClosedCaptionState(int on) override {
        script_.captionStates.push_back(on);
        return 1;
    }
    int FindStreamSourceDevice(int* index) override {
        *index = script_.streamSourceDevice < 0 ? 0 : script_.streamSourceDevice;
        return script_.streamSourceDevice < 0 ? 0 : 1;
    }

private:
    static int Index(int dev) { return dev < 0 || dev >= kSlotCount ? 0 : dev; }
    Script& script_;
    mutable DeviceDescriptor descriptors_[kSlotCount] = {};
};

// Answers every message box of the frame and keeps its text.
class MessageBoxAnswers {
public:
    explicit MessageBoxAnswers(std::vector<int> answers) : answers_(std::move(answers)) {
        current_ = this;
        previous_ = fw::SetMessageBoxHandler(Answer);
    }
    ~MessageBoxAnswers() {
        fw::SetMessageBoxHandler(previous_);
        current_ = nullptr;
    }
    std::vector<std::string> texts;
    std::vector<std::string> captions;

private:
    static int Answer(HWND, const char* text, const char* caption, UINT) {
        current_->captions.push_back(caption != nullptr ? caption : "");
        current_->texts.push_back(text != nullptr ? text : "");
        const size_t n = current_->texts.size() - 1;
        return n < current_->answers_.size() ? current_->answers_[n] : IDNO;
    }
    static inline MessageBoxAnswers* current_ = nullptr;
    std::vector<int> answers_;
    fw::MessageBoxHandler previous_ = nullptr;
};

// The unsupported-card dialog while it runs modally inside the creation.
inline BOOL CALLBACK FindCardDialogWindow(HWND window, LPARAM context) {
    if (GetDlgItem(window, IDC_UNSUPPORTED_CARD_TEXT) != nullptr && IsWindowVisible(window)) {
        *reinterpret_cast<HWND*>(context) = window;
        return FALSE;
    }
    return TRUE;
}

inline HWND FindCardDialog() {
    HWND found = nullptr;
    EnumThreadWindows(GetCurrentThreadId(), FindCardDialogWindow, reinterpret_cast<LPARAM>(&found));
    return found;
}

}  // namespace lumarq::test
