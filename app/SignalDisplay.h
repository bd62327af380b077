// When the periodic signal update switches a terrestrial tuner's picture to
// the no-signal display and back: a plain rule over the figures, so it can be
// tested without a receiver.
#pragma once

struct NoSignalFacts {
    bool warningShowedNoSignal = false;  // the play warning already showed it
    int selectWeakSignal = 0;            // "SelectWeakSignal": on above 0
    int sourceType = 0;                  // of the current program; 3 terrestrial
    int graceCounter = 0;                // after a start; counts down to 0
    int deviceKind = 0;                  // of the current device
    int quality = 0;                     // percent
    int qualityLimit = 0;                // "QualityLimit", percent
    int graphMode = 0;
    int streamKind = 0;                  // of the current program; 0 or less: radio
};

constexpr int kGraphModeNoSignal = 5;

struct NoSignalDecision {
    // The graph mode to set; the facts' mode when nothing changes.
    int graphMode = 0;
    // The no-signal picture and its on-screen note appear.
    bool showNoSignal = false;
    // The picture comes back.
    bool hideNoSignal = false;
};

// A quality equal to the limit counts as enough signal.
NoSignalDecision DecideNoSignalDisplay(const NoSignalFacts& facts);
