// What the skinned windows and controls use of the main frame, taken anew
// from the thread's main window on each use.
#pragma once

#include <windows.h>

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
