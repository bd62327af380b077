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

struct ChannelRecord;

// What the channel list window asks of the frame, and through which it plays
// a row.
class IChannelListFrame {
public:
    virtual ~IChannelListFrame() = default;
    // The lists the views are filled from (first record; null when none).
    virtual ChannelRecord* GetFavoriteList() const = 0;
    virtual ChannelRecord* GetFmList() const = 0;
    virtual ChannelRecord* GetAnalogList() const = 0;
    virtual BOOL HasAnalogSource() const = 0;
    // "BroadcastMode" (the view last played from) and the analog view's
    // remembered row.
    virtual int GetBroadcastMode() const = 0;
    virtual int GetAnalogProgramRow() const = 0;
    // "RecFavListAscend": 0 while Ascend is pressed, 1 while Descend is.
    virtual int GetFavListDescending() const = 0;
    virtual void SetFavListDescending(int descending) = 0;
    // The frame's copies of the window's sort column (1-3) and direction
    // (1 ascending, 2 descending).
    virtual int GetListSortColumn() const = 0;
    virtual int GetListSortDirection() const = 0;
    virtual void SetListSort(int column, int direction) = 0;
    // The channel numbers of the sorted rows in list order.
    virtual void SetSortedChannelNumbers(const int* numbers, int count) = 0;
    // Device slot, video standard and analog flag of the current analog
    // settings, copied into the S-Video and Composite rows.
    virtual void FillAnalogInputSettings(ChannelRecord& record) const = 0;
    // The copy of the program playing now.
    virtual ChannelRecord* GetCurrentProgram() = 0;
    // 0 one window, 1 picture in or outside picture, 2 separate windows.
    virtual int GetVideoLayout() const = 0;
    virtual BOOL AreAllDevicesStopped() const = 0;
    // The device state (1 live, 2 stopped, 4 recording, 6 and 7 time
    // shift); device -1 is the active one.
    virtual int GetPlayState(BOOL lastStarted, int device) const = 0;
    virtual void SetPlayState(int state, BOOL lastStarted, int device) = 0;
    virtual void StopFmSearch() = 0;
    virtual void StopPlay() = 0;
    virtual void StopRecord(int device) = 0;
    virtual void StartPlay(ChannelRecord* program) = 0;
    // The view and row played from ("BroadcastMode", "Program Position").
    virtual void SetProgramPosition(int row) = 0;
    virtual void SetBroadcastMode(int view) = 0;
    // The list window shows and selects this channel again.
    virtual void SelectInFavoriteWindow(int channelNumber) = 0;
    // A row is about to play: the play request the video windows paint by,
    // the list-play flag, the channel-change flag while the old playback
    // stops, and the pending numeric entry dropped.
    virtual void NotePlayRequested() = 0;
    virtual void SetListPlay() = 0;
    virtual void SetChannelChanging(BOOL changing) = 0;
    virtual void ClearChannelEntry() = 0;
};

// The calling thread's main window as the channel list's frame; null when
// there is none.
IChannelListFrame* GetChannelListFrame();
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
