/*
 * Turns three device events into ordered calls on a host interface: the end of playback, a
 * trick-play boundary and a finished render. The functions keep no state of their own and ask the
 * host each time, so an answer can change after an earlier call. Playback end and render
 * completion treat the active slot differently from a secondary picture, whose events leave the
 * main slider and panel display alone.
 */
#include "app/DeviceEvents.h"

#include <algorithm>

namespace device_events {

void HandlePlaybackEnd(int device, int reason, PlaybackEndHost& host) {
    host.SetPlayReady();
    host.StopSubtitles(device);
    if (reason == kReasonPlayAgain) {
        host.PlayCurrentFileAgain();
        return;
    }
    const bool playList = host.IsPlayListMode();
    // Read before EndListFileOnGraph, which sets the state to stopped and would hide that the file
    // was running backward.
    const bool backward = host.DeviceState(device) == kStateFastBackward;
    if (playList && backward) {
        host.MovePlayListPosition(-1);
    }
    const bool active = device == host.ActiveSlot();
    if (!host.AllDevicesStopped() && host.IsPipOrPopLayout() && !active) {
        host.StopDeviceGraph(device);
        if (playList) {
            host.PlayNextListFile();
        }
        return;
    }
    if (active) {
        host.ResetPlaybackSlider();
    }
    host.KillProgressTimer(device);
    if (playList) {
        host.EndListFileOnGraph(device);
    } else {
        host.PlayAdjacentVolume(!backward);
    }
    host.RepaintFrame();
    if (active) {
        host.BlankTimeShiftDigits();
    }
    if (playList) {
        // Asked afresh, because EndListFileOnGraph may have changed the state since the start.
        if (host.DeviceState(device) == kStateStopped) {
            host.PlayNextListFile();
            host.RefreshPanel();
            return;
        }
        host.MovePlayListPosition(1);
    }
    host.RefreshPanel();
}

void HandleTrickBoundary(int state, int device, TrickBoundaryHost& host) {
    if (state == 0) {
        host.SuspendTeletextSubtitles();
    }
    if (state == kTrickStartReached || state == kTrickEndReached) {
        const int slot = host.SlotOfDevice(device);
        const int percent = host.BufferPercent(slot);
        const int span = host.MaxTimeShiftSpan();
        if (state == kTrickStartReached) {
            // Past a full buffer the start lies that far behind the span.
            host.SetSlotPosition(slot, 0, percent > 100 ? (percent - 100) * span * 60 / 100 : 0);
        } else {
            // At 120 percent of a 30-minute span the slider stops at 100 while the time becomes 30
            // * 120 * 60 / 100 = 2160 seconds. At the start boundary the same buffer gives slider
            // 0 and 20 * 30 * 60 / 100 = 360 seconds.
            host.SetSlotPosition(slot, std::min(percent, 100), span * percent * 60 / 100);
        }
        host.PassClosedCaptionSetting();
        if (host.TakeSubtitleStepMark()) {
            host.StepSubtitles();
        }
    }
    host.SetTrickBoundaryFlag(device != kLastStartedDevice);
    host.RefreshPanel();
    host.PlaceVideoWindows();
    host.SetDisplayRefresh();
}

int PictureWidth(int height, int aspectCode, bool analogOrFm) {
    if (aspectCode == kAspectWide && !analogOrFm) {
        // Multiplying first keeps the integer division from losing the ratio: height 1080 gives
        // 1920, whereas 16 / 9 alone would be 1.
        return height * 16 / 9;
    }
    return height * 4 / 3;
}

void HandleRenderComplete(bool hideVideo, int device, RenderCompleteHost& host) {
    if (!host.HasDeviceManager()) {
        return;
    }
    host.NoteRenderDevice(device);
    if (device == host.ActiveSlot()) {
        if (host.IsFrameMaximised() && host.ShowsPanelInFullScreen()) {
            host.ShowPanel();
        }
        if (hideVideo) {
            host.HideVideo();
            return;
        }
        host.ApplySourceAspect();
        host.RestartInfoTextTimer();
        host.RefreshPanel();
        return;
    }
    if (!host.HasVideoWindow(device)) {
        return;
    }
    const VideoLayout layout = host.Layout();
    if (layout != VideoLayout::Single && !host.IsFrameMinimised()) {
        VideoRect rect = host.WindowRectOf(device, layout);
        // Only the right edge moves: a window 144 high with its left edge at 100 ends at 356 for a
        // wide source.
        rect.right = rect.left + PictureWidth(rect.bottom - rect.top, host.SourceAspect(device), host.IsAnalogOrFm(device));
        if (layout == VideoLayout::Pip) {
            host.MoveVideoWindow(device, rect);
        } else {
            host.MoveSubPlayWindow(device, rect);
        }
    }
    host.RestartGuideRefreshTimer();
}

}  // namespace device_events
