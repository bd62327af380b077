// What the recording dialogs use of the main frame. Each dialog finds the
// frame as the thread's main window and does nothing without one; the frame
// implements the interface of each dialog it opens.
#pragma once

#include <cstdint>

#include "recordings/RecordingDialogRules.h"

class IRecordLengthFrame {
public:
    virtual ~IRecordLengthFrame() = default;
    // The frame's length settings with the figures of the device.
    virtual RecordLengthState GetRecordLengthState(int device) = 0;
    virtual void SetRecordLengthState(int device, const RecordLengthState& state) = 0;
};

class IRecordingStatusFrame {
public:
    virtual ~IRecordingStatusFrame() = default;
    // The running recording of the device, with the frame's disc figures.
    virtual RecordingStatusFigures GetRecordingStatus(int device) = 0;
    // Reads the burned bytes from the device layer into the frame.
    virtual int64_t ReadDvdBurnedBytes() = 0;
    // Reads the disc capacity from the device layer into the frame.
    virtual void ReadDvdDiscCapacity() = 0;
    // The closing progress starts: burned bytes and the burn's position 0.
    virtual void ResetDvdBurnedBytes() = 0;
    virtual void ClearDvdRecording() = 0;
    // The disc is closed: the burn's words and the disc-closing flag clear.
    virtual void FinishDiscClosing() = 0;
    // The disc is being closed: the burn stops (0 once asked).
    virtual HRESULT StartDvdBurn() = 0;
    virtual void StopPlay() = 0;
};

struct ChannelRecord;

class IRecordSetupFrame {
public:
    virtual ~IRecordSetupFrame() = default;
    // The channel chains the dialog offers, favourites first.
    virtual ChannelRecord* GetFavoriteList() const = 0;
    virtual ChannelRecord* GetAnalogList() const = 0;
    // The title a guide dialog gives the task; empty from the schedule page.
    virtual CString GetRecordProgramName() const = 0;
    virtual BOOL IsParentalPasswordSet() const = 0;
    // Shows the parental password dialog: TRUE when the password was
    // entered, the frame's password-entered flags cleared again.
    virtual BOOL AskParentalPassword() = 0;
};

class CRecordFileCatalog;

class IRecordListFrame {
public:
    virtual ~IRecordListFrame() = default;
    virtual CRecordFileCatalog* GetRecordFileCatalog() = 0;
    virtual CRecordFileCatalog* GetPlayList() = 0;
    // The record folder with a trailing backslash.
    virtual CString GetRecordFolder() = 0;
    // FALSE when the file could not be played.
    virtual BOOL PlayFile(const char* path) = 0;
    virtual void SetPlayListMode(BOOL on) = 0;
    // The setting "RepeatPlay".
    virtual int GetRepeatPlay() const = 0;
    virtual void SetRepeatPlay(int repeat) = 0;
    // A device plays a file (graph mode 3 or 4).
    virtual BOOL IsPlayingFile() = 0;
    virtual CString GetPlayingFilePath() const = 0;
    // The setting "SaveRecFileName".
    virtual void SetSaveRecFileName(const CString& path) = 0;
    // The skin's "Main.bmp", shown for a recording the decoder cannot read.
    virtual CString GetSkinPicturePath() const = 0;
};
