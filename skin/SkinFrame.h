// What the skinned windows and controls use of the main frame, taken anew
// from the thread's main window on each use.
#pragma once

#include <windows.h>

#include "framework/String.h"

class ISkinFrame {
public:
    virtual ~ISkinFrame() = default;
    // Digit keys and numeric-pad digits of the channel-number entry.
    virtual void HandleChannelKey(UINT key) = 0;
    // The frame's accelerator table (resource 128).
    virtual HACCEL GetAcceleratorTable() const = 0;
    // A parental password is stored.
    virtual BOOL IsParentalPasswordSet() const = 0;
    // A column header of an editable list was clicked: the frame records the
    // column and flips its ascending flag when the column repeats.
    virtual void NoteSortColumn(int column) = 0;
};

// The calling thread's main window as a frame; null when there is none or it
// is no frame.
ISkinFrame* GetSkinFrame();

// What the video windows and their sub-play windows ask of the frame.
class IVideoFrame {
public:
    virtual ~IVideoFrame() = default;
    // Where the video windows' mouse input, commands and layout requests go.
    virtual HWND GetFrameWindow() const = 0;
    virtual int GetActiveVideoIndex() const = 0;
    // A receiver was unplugged and not found again.
    virtual BOOL IsDeviceRemoved() const = 0;
    // Picture in picture or outside picture is on.
    virtual BOOL IsMultiWindowLayout() const = 0;
    // Non-active slots show in their sub-play windows.
    virtual BOOL IsSeparateWindowLayout() const = 0;
    virtual BOOL IsGuideWindowOpen() const = 0;
    // The slot is the active one or its device is stopped or absent.
    virtual BOOL IsActiveOrIdleVideoWindow(int device) const = 0;
    virtual int GetVideoGraphMode(int device) const = 0;
    // The device state of the slot; 2 stopped, 0 none, 12 scanning.
    virtual int GetVideoDeviceState(int device) const = 0;
    // The skin's idle pictures: 0 main, 1 digital radio, 2 FM radio; null
    // when missing.
    virtual HBITMAP GetIdlePicture(int kind) const = 0;
    // Makes the slot active; FALSE when it already was or its device is
    // stopped or absent.
    virtual BOOL ActivateVideoWindow(int device) = 0;
    virtual void RememberPipPositions() = 0;
    virtual void StopDevicePlay(int device) = 0;
    // Asks "String93" when the device records; FALSE when the user keeps it.
    virtual BOOL ConfirmStopDeviceRecording(int device) = 0;
    virtual int GetSourceAspect(int device) = 0;
    virtual BOOL HasDeviceManager() const = 0;
    // The device's aspect code: 2 is 4:3, 3 is 16:9.
    virtual int GetDeviceAspectCode(int device) = 0;
    // Source type of the channel the device plays, 0 when none.
    virtual int GetPlayingSourceType(int device) = 0;
    virtual void SetVideoPosition(const RECT& rect, int device) = 0;
    virtual void SetAspectRatioMode(int mode, int device) = 0;
    // "Aspect Radio" and "FullScreen Ratio".
    virtual int GetAspectSetting() const = 0;
    virtual int GetFullScreenRatio() const = 0;
};

// What the control panel asks of the frame.
struct PanelInputs;
class IPanelFrame {
public:
    virtual ~IPanelFrame() = default;
    // Fills what the button rules read; FALSE while there is no device
    // manager.
    virtual BOOL GatherPanelInputs(PanelInputs& inputs) = 0;
    // A disc is being burned: the recording state shows the disc picture.
    virtual BOOL IsDiscBurning() const = 0;
    // The language file's text of a command, else its string resource: a
    // prompt and a tooltip part separated by a line feed.
    virtual CString LoadLangText(int id) const = 0;
    // Volume levels are 0 to 25.
    virtual int GetVolumeLevel() const = 0;
    virtual void SetVolume(int level, BOOL raw) = 0;
    virtual void SetVolumeLevel(int level) = 0;
    virtual void SeekByPercent(int percent) = 0;
    // Which of the panel's two shapes shows: 0 the first, 1 the second.
    virtual int GetPanelViewState() const = 0;
    virtual void SetPanelViewState(int state) = 0;
    // Direction 5 steps backward, 4 forward.
    virtual void StartFmScanTimer(int direction) = 0;
    virtual void StopFmScanTimer() = 0;
};

// The calling thread's main window as the panel's frame; null when there is
// none or it is no such frame.
IPanelFrame* GetPanelFrame();
