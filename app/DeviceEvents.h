// What the frame does when the device layer reports the end of a played
// file, a trick-play boundary or a finished render: plain rules over what
// the frame can do, so each branch can be tested without windows or graphs.
#pragma once

namespace device_events {

constexpr int kStateStopped = 2;
constexpr int kStateFastBackward = 11;
// The graph event's reason that asks to play the same file again.
constexpr int kReasonPlayAgain = 11;
// The device index that stands for the device that last started.
constexpr int kLastStartedDevice = 100;

class PlaybackEndHost {
public:
    virtual ~PlaybackEndHost() = default;
    virtual void SetPlayReady() = 0;
    virtual void StopSubtitles(int device) = 0;
    // Plays the frame's current file path again.
    virtual void PlayCurrentFileAgain() = 0;
    virtual bool IsPlayListMode() = 0;
    virtual int DeviceState(int device) = 0;
    virtual void MovePlayListPosition(int step) = 0;
    virtual bool AllDevicesStopped() = 0;
    virtual bool IsPipOrPopLayout() = 0;
    virtual int ActiveSlot() = 0;
    virtual void StopDeviceGraph(int device) = 0;
    virtual void PlayNextListFile() = 0;
    virtual void ResetPlaybackSlider() = 0;
    virtual void KillProgressTimer(int device) = 0;
    // Stops the graph's play thread and sets state 2 and graph mode 7 on
    // the graph itself.
    virtual void EndListFileOnGraph(int device) = 0;
    // The next part of a split recording (forward) or the previous one, or
    // the stop when there is none.
    virtual void PlayAdjacentVolume(bool forward) = 0;
    virtual void RepaintFrame() = 0;
    virtual void BlankTimeShiftDigits() = 0;
    virtual void RefreshPanel() = 0;
};

// The end of the file played on the device, for the graph event's reason.
void HandlePlaybackEnd(int device, int reason, PlaybackEndHost& host);

// Trick-play states of the boundary event.
constexpr int kTrickEndReached = 8;     // fast forward reached the live end
constexpr int kTrickStartReached = 9;   // fast backward reached the start

class TrickBoundaryHost {
public:
    virtual ~TrickBoundaryHost() = default;
    virtual void SuspendTeletextSubtitles() = 0;
    // The slot of the device's figures.
    virtual int SlotOfDevice(int device) = 0;
    virtual int BufferPercent(int slot) = 0;
    // "Max TimeShift Span", minutes.
    virtual int MaxTimeShiftSpan() = 0;
    virtual void SetSlotPosition(int slot, int sliderPos, int playSeconds) = 0;
    // Passes the active slot's closed-caption setting to the device manager.
    virtual void PassClosedCaptionSetting() = 0;
    // The active slot's subtitle step mark: step once and clear it.
    virtual bool TakeSubtitleStepMark() = 0;
    virtual void StepSubtitles() = 0;
    virtual void SetTrickBoundaryFlag(bool set) = 0;
    virtual void RefreshPanel() = 0;
    virtual void PlaceVideoWindows() = 0;
    virtual void SetDisplayRefresh() = 0;
};

void HandleTrickBoundary(int state, int device, TrickBoundaryHost& host);

enum class VideoLayout { Single, Pip, Pop };

struct VideoRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

// The aspect code of a 16:9 source.
constexpr int kAspectWide = 3;

class RenderCompleteHost {
public:
    virtual ~RenderCompleteHost() = default;
    virtual bool HasDeviceManager() = 0;
    virtual void NoteRenderDevice(int device) = 0;
    virtual int ActiveSlot() = 0;
    virtual bool IsFrameMaximised() = 0;
    virtual bool IsFrameMinimised() = 0;
    // "Show Panel_FullScreen" is 1 and the panel exists.
    virtual bool ShowsPanelInFullScreen() = 0;
    virtual void ShowPanel() = 0;
    virtual void HideVideo() = 0;
    virtual void ApplySourceAspect() = 0;
    virtual void RestartInfoTextTimer() = 0;
    virtual void RefreshPanel() = 0;
    virtual VideoLayout Layout() = 0;
    virtual bool HasVideoWindow(int device) = 0;
    // The device's video window (PIP, in frame client coordinates) or its
    // sub-play window (POP).
    virtual VideoRect WindowRectOf(int device, VideoLayout layout) = 0;
    virtual int SourceAspect(int device) = 0;
    virtual bool IsAnalogOrFm(int device) = 0;
    virtual void MoveVideoWindow(int device, const VideoRect& rect) = 0;
    // Moves the sub-play window, then fits the video into its client area.
    virtual void MoveSubPlayWindow(int device, const VideoRect& rect) = 0;
    virtual void RestartGuideRefreshTimer() = 0;
};

// The width of a picture of that height: 16:9 for a wide source, else 4:3;
// analog inputs and FM are always 4:3.
int PictureWidth(int height, int aspectCode, bool analogOrFm);

void HandleRenderComplete(bool hideVideo, int device, RenderCompleteHost& host);

}  // namespace device_events
