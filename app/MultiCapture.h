// The picture series of the Capture command: one picture per capture
// interval, counted in the timer's ticks of a tenth of the interval.
#pragma once

#include "framework/PortableSystem.h"

#include "framework/String.h"
#include "framework/Time.h"

class MultiCaptureSeries {
public:
    // The first picture comes at the first tick.
    void Start(int count);

    struct Step {
        enum Kind { kNothing, kCapture, kCloseProgress, kFinish };
        Kind kind = kNothing;
        int number = 0;   // of the picture to take, from 1
        CString name;     // to save it under
    };
    // One tick of the timer; enabled is the "Enable Multi Capture" setting.
    // The names share the time of the first picture ("%d%m%y%H%M%S_n").
    // A series that showed pictures finishes once none remain, and asks its
    // progress to close when playing stopped before.
    Step Tick(bool enabled, bool playing, CTime now);

private:
    bool running_ = false;
    bool showing_ = false;
    int total_ = 0;
    int remaining_ = 0;
    int tickCounter_ = 0;
    CString baseName_;
};
