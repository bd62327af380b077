// Play requests of the device manager: which receiver plays a channel, how
// it is made ready, recorded-file playback, stopping and pausing.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "device/DeviceGraph.h"
#include "device/DeviceIdTable.h"
#include "device/DeviceManager.h"
#include "device/PlayDeviceChoice.h"
#include "lumarq/WindowMessages.h"

namespace {

constexpr int kAudioMute = 2;
// Play source types of a graph that shows an analog picture or A/V input.
constexpr int kPlaySourceAnalog = 2;
constexpr int kPlaySourceAvInput = 4;

// The four values below go out as lParam of WM_APP_VIDEO_WINDOW_EVENT, with the device index as
// wParam. The take-over and time-shift events act as questions: the sender reads the graph's state
// again afterwards and takes an unchanged state as a refusal.
constexpr int kVideoWindowTakeOver = 0;
constexpr int kVideoWindowReady = 1;
constexpr int kVideoWindowAnalogStopped = 2;
constexpr int kVideoWindowTimeShift = 3;

constexpr uint32_t kSourceAnalogTv = 4;
constexpr uint32_t kSourceFm = 10;

bool IsTimeShifting(int state) { return state == kStateTimeShiftPaused || state == kStateTimeShiftRunning; }

// Compares the three identities and the name, the name without regard to case. Tuning is left out,
// so the same program on another frequency still counts as the same.
bool SameProgram(const ChannelRecord& a, const ChannelRecord& b) {
    return a.service1.identity1 == b.service1.identity1 && a.service1.identity2 == b.service1.identity2 &&
           a.service1.identity3 == b.service1.identity3 &&
           _stricmp(a.service1.programName, b.service1.programName) == 0;
}

bool SameTransponder(const ChannelRecord& a, const ChannelRecord& b) {
    return a.tuning.frequency == b.tuning.frequency && a.tuning.rate == b.tuning.rate &&
           a.tuning.modulation == b.tuning.modulation;
}

}  // namespace

// SendMessageW returns only after the window has handled the message, so callers can read a
// graph's state right after it and see what the handler did. Without a main window the answer is 0
// and nothing is sent.
int CDeviceManager::SendToMain(UINT message, WPARAM wParam, LPARAM lParam) {
    return m_mainWindow ? static_cast<int>(SendMessageW(m_mainWindow, message, wParam, lParam)) : 0;
}

// Looks for a capture table entry that pairs with the device's id. The first entry of kind 0 ends
// the list, so entries behind a gap are not looked at.
bool CDeviceManager::HasPairedCaptureDevice(int index) const {
    const std::string id = IdOf(index);
    for (int i = 0; i < CDeviceTables::kEntries; ++i) {
        const DeviceDescriptor& capture = m_tables.Entry(DeviceTableKind::Capture, i);
        if (capture.kind == 0)
            break;
        if (IsCapturePair(id, DescriptorId(capture)))
            return true;
    }
    return false;
}

// The index must have a graph, as it is used without a check. Both callers make sure of that and
// call this only while every device is stopped, before playback starts.
void CDeviceManager::PrepareRendererWhenAllStopped(int index) {
    CDeviceGraph* graph = GraphAt(index);
    if (m_overlayEnabled)
        graph->SetRendererMode(1);
    else
        graph->AddOverlayMixer();
}

// A video window may sit in a frame of its own, in the main window or in the current device's
// video window. Only a frame of its own is shown and titled here.
void CDeviceManager::ShowVideoWindowOf(int index, const ChannelRecord& record) {
    const HWND video = VideoWindowOf(index);
    if (!video)
        return;
    const HWND parent = GetParent(video);
    if (parent && parent != m_mainWindow && parent != VideoWindowOf(m_currentDevice)) {
        ShowWindow(parent, SW_SHOW);
        char title[300];
        // Devices are numbered from 1 for the user, so index 0 appears as "#1". A long program
        // name is cut to fit the buffer.
        std::snprintf(title, sizeof(title), "%s #%d", record.service1.programName, index + 1);
        SetWindowTextA(parent, title);
    }
    if (!IsWindowVisible(video))
        ShowWindow(video, SW_SHOW);
}

void CDeviceManager::SetDecoderReset(int flag, int dev) {
    if (CDeviceGraph* graph = GetGraph(dev))
        graph->SetResetFilters(flag != 0 ? TRUE : FALSE);
}

// Chooses a device, clears whatever it is doing and starts the channel on it. Returns 0 without a
// record or graph, and 1 when the program already plays or the main window leaves the device as it
// is. Otherwise the result is that of StartPlay.
int CDeviceManager::PlayChannel(ChannelRecord* record) {
    if (!record)
        return 0;
    const int sourceType = static_cast<int>(record->sourceType);
    const int input = static_cast<int>(record->tunerInput);
    const int slot = static_cast<int>(record->deviceSlot);
    // This comes before the facts are collected, so that the choice is based on the devices as
    // this call leaves them.
    EnsureDeviceMode(input, slot, sourceType);

    const int slots = m_deviceCount < kMaxGraphs ? m_deviceCount : kMaxGraphs;
    std::vector<PlayDeviceFacts> facts(slots > 0 ? slots : 0);
    for (int i = 0; i < slots; ++i) {
        const CDeviceGraph* graph = GraphAt(i);
        if (!graph)
            continue;
        facts[i].exists = true;
        facts[i].kind = graph->GetDescriptor()->kind;
        facts[i].state = graph->GetState();
        facts[i].id = IdOf(i);
        // Only the first four devices have their inputs read from the map; later ones keep the
        // defaults of PlayDeviceFacts.
        if (i < 4) {
            facts[i].inputs[0] = m_tunerInputMap[i][0];
            facts[i].inputs[1] = m_tunerInputMap[i][1];
        }
    }
    PlayChoiceRequest request;
    request.sourceType = sourceType;
    request.tunerInput = input;
    request.slot = slot;
    request.current = m_currentDevice;
    // The first cell alone tells whether a map has been stored.
    request.inputMapStored = m_tunerInputMap[0][0] != kNoTunerInputMap;
    const int a = ChoosePlayDevice(facts, request);
    CDeviceGraph* graph = GraphAt(a);
    if (!graph)
        return 0;

    // A paired capture device that shows an analog picture gives it up.
    bool pairedCapture = false;
    const int playSource = graph->GetPlaySourceType();
    if ((playSource == kPlaySourceAnalog || playSource == kPlaySourceAvInput) && HasPairedCaptureDevice(a)) {
        pairedCapture = true;
        const int state = graph->GetState();
        // Stopped and live devices may be taken without asking. In another state, such as
        // recording, the main window is asked first, and an unchanged state ends the request with
        // 1.
        if (state != kStateStopped && state != kStateLive) {
            SendToMain(WM_APP_VIDEO_WINDOW_EVENT, a, kVideoWindowTakeOver);
            if (graph->GetState() == state)
                return 1;
        }
        // The handler may already have stopped the device, so the state is read again before the
        // analog graph is destroyed.
        if (graph->GetState() != kStateStopped) {
            graph->DestroyAnalogGraph();
            if (playSource == kPlaySourceAnalog)
                SendToMain(WM_APP_VIDEO_WINDOW_EVENT, a, kVideoWindowAnalogStopped);
            graph->SetState(kStateStopped);
        }
    }

    const ChannelRecord* playing = graph->GetPlayingChannel();
    const int state = graph->GetState();
    // Live playback of the same program needs no restart, and a time shift of it is kept after
    // telling the main window. In other states the request goes on below.
    if (playing && SameProgram(*playing, *record)) {
        if (IsTimeShifting(state)) {
            SendToMain(WM_APP_VIDEO_WINDOW_EVENT, a, kVideoWindowTimeShift);
            return 1;
        }
        if (state == kStateLive)
            return 1;
    } else if (IsTimeShifting(state)) {
        // Another program would end the time shift, so the main window decides: if the state is
        // still the same afterwards, the shift stays and the channel is not changed.
        SendToMain(WM_APP_VIDEO_WINDOW_EVENT, a, kVideoWindowTimeShift);
        if (graph->GetState() == state)
            return 1;
    }

    // A recording can go on while another program of the same transponder is shown, because the
    // tuning stays the same. Analog TV and FM sources are excluded.
    const bool recordsSameTransponder = graph->GetState() == kStateRecording && playing &&
                                        playing->sourceType != kSourceAnalogTv && playing->sourceType != kSourceFm &&
                                        SameTransponder(*playing, *record);
    if (recordsSameTransponder) {
        graph->StopPlayThread();
        if (a != m_currentDevice)
            AudioControl(kAudioMute, 1, 0, a);
    } else {
        const int before = graph->GetState();
        SendToMain(WM_APP_VIDEO_WINDOW_EVENT, a, kVideoWindowTakeOver);
        // A device that was stopped before has nothing to give up and passes. One that was live
        // and is still live after the message has been refused.
        if (before != kStateStopped && graph->GetState() == before)
            return 1;
        if (graph->GetState() != kStateStopped)
            graph->StopPlayThread();
        if (AllDevicesInState(kStateStopped))
            PrepareRendererWhenAllStopped(a);
        // If another device is busy, the current device keeps its role and this one plays beside
        // it; if not, this one becomes current.
        bool otherBusy = false;
        for (int i = 0; i < kMaxGraphs; ++i)
            otherBusy = otherBusy || (i != a && GraphAt(i) && !IsIdle(i));
        if (!otherBusy) {
            m_currentDevice = a;
            SendToMain(WM_APP_SWITCH_VIDEO_WINDOW, a, 0);
            ApplyVolume(a);
            SendToMain(WM_APP_VIDEO_WINDOW_EVENT, a, kVideoWindowReady);
        } else {
            if (pairedCapture && a == m_currentDevice)
                SendToMain(WM_APP_SWITCH_VIDEO_WINDOW, a, 0);
            if (a == m_currentDevice) {
                SendToMain(WM_APP_VIDEO_WINDOW_EVENT, a, kVideoWindowReady);
            } else {
                // Beside a busy current device the new one starts muted, so that its sound does
                // not mix in.
                AudioControl(kAudioMute, 1, 0, a);
                graph->SetState(kStateLive);
            }
        }
    }

    // MaskTopEdge falls back on this device when it gets a negative index.
    m_lastStartedDevice = a;
    graph->SetWindows(VideoWindowOf(a), m_mainWindow);
    ShowVideoWindowOf(a, *record);
    if (a == m_currentDevice)
        SendToMain(WM_APP_PROGRAM_CHANGED, reinterpret_cast<WPARAM>(record), 0);
    SetDeviceInput(input, 0, a, 0);
    graph->SetListKind(m_listKind);
    graph->SetGraphMode(record->service2.streamKind >= 1 ? kGraphModeLiveTv : kGraphModeLiveRadio);
    // A device that was already stopped skipped this call above, so it is made here for all paths
    // before StartPlay.
    graph->StopPlayThread();
    return graph->StartPlay(record);
}

int CDeviceManager::PlayRecordedFile(const char* path, int streamType, int keepAnalog) {
    CDeviceGraph* graph = GraphAt(m_playbackDevice);
    if (!path || !graph)
        return 0;
    const int state = graph->GetState();
    // Fast forward or backward is ended first, while the graph still plays, and only then is the
    // play thread stopped.
    if (state == kStateFileForward)
        graph->StopFastForward(0);
    else if (state == kStateFileBackward)
        graph->StopFastBackward(0);
    if (state != kStateStopped)
        graph->StopPlayThread();
    // The file is loaded before the device changes hands: one that does not
    // play leaves current device, states and windows as they were.
    graph->SetWindows(VideoWindowOf(m_playbackDevice), m_mainWindow);
    const bool allStopped = AllDevicesInState(kStateStopped);
    if (allStopped)
        PrepareRendererWhenAllStopped(m_playbackDevice);
    if (!graph->PlayFile(path, streamType, keepAnalog))
        return 0;

    // As in PlayChannel, the playback device becomes current only if all others are idle.
    // Otherwise it plays muted, unless it is current already.
    bool otherBusy = false;
    for (int i = 0; i < kMaxGraphs; ++i)
        otherBusy = otherBusy || (i != m_playbackDevice && GraphAt(i) && !IsIdle(i));
    if (otherBusy) {
        if (m_currentDevice != m_playbackDevice)
            AudioControl(kAudioMute, 1, 0, m_playbackDevice);
    } else {
        m_currentDevice = m_playbackDevice;
        SendToMain(WM_APP_SWITCH_VIDEO_WINDOW, m_playbackDevice, 0);
        ApplyVolume(m_playbackDevice);
    }
    // Set only after PlayFile has succeeded; TogglePause pauses only in this state.
    graph->SetState(kStateFilePlayback);
    graph->SetGraphMode(streamType == 1 ? kGraphModeFileProgramStream : kGraphModeFileOther);
    const HWND video = VideoWindowOf(m_playbackDevice);
    if (video && !IsWindowVisible(video))
        ShowWindow(video, SW_SHOW);
    return 1;
}

// A negative index stops the current device and then hands its role to another busy one. An
// explicit index stops just that device and leaves the current device unchanged.
void CDeviceManager::StopDevice(int dev) {
    const int index = dev < 0 ? m_currentDevice : dev;
    if (CDeviceGraph* graph = GraphAt(index)) {
        const HWND video = graph->GetVideoWindow();
        const HWND parent = video ? GetParent(video) : nullptr;
        // A picture inside the current device's video window is hidden alone, while one in its own
        // frame is hidden with the frame. The main window is never hidden.
        if (parent && parent == VideoWindowOf(m_currentDevice))
            ShowWindow(video, SW_HIDE);
        else if (parent && parent != m_mainWindow)
            ShowWindow(parent, SW_HIDE);
        graph->StopPlayThread();
        graph->SetState(kStateStopped);
        graph->SetGraphMode(kGraphModeNone);
    }
    if (dev >= 0)
        return;
    // The lowest busy index wins: with 1 and 3 busy, 1 becomes current. With none busy, the
    // current device stays as it is.
    for (int i = 0; i < kMaxGraphs; ++i) {
        if (GraphAt(i) && !IsIdle(i)) {
            m_currentDevice = i;
            ApplyVolume(i);
            SendToMain(WM_APP_SWITCH_VIDEO_WINDOW, i, 0);
            return;
        }
    }
}

// Returns 1 whenever the current device has a graph, even if its state is neither file playback
// nor paused and nothing is done.
int CDeviceManager::TogglePause() {
    CDeviceGraph* graph = GraphAt(m_currentDevice);
    if (!graph)
        return 0;
    if (IMediaControl* control = graph->GetMediaControl()) {
        if (graph->GetState() == kStateFilePlayback)
            control->Pause();
        else if (graph->GetState() == kStateFilePaused)
            control->Run();
    }
    return 1;
}

int CDeviceManager::StopAnalogDevice(int) { return 0; }

int CDeviceManager::StopAnalogCapture(int, int) { return 0; }
