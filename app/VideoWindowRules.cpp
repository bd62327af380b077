/*
 * Turns plain facts, rectangles, hit codes and key codes into decisions without calling a window
 * function. DecideVideoPaint answers for an ordinary paint and DecideIdleRedraw for the immediate
 * redraw after a move or resize; both choose with ChooseIdlePicture and then ask HasIdlePicture
 * whether that picture exists. SizingAspect supplies the ratio for a drag, which FitRectToAspect
 * applies, and for RestoredWidth. TwoKeyTracker alone keeps state between calls; the other
 * functions depend on their arguments.
 */
#include "app/VideoWindowRules.h"

namespace {

// Red sits in the lowest byte, as in a COLORREF: Colour(255, 255, 0) is 0x0000FFFF. Each part must
// stay within 0 to 255, or it spills into the next one.
constexpr DWORD Colour(DWORD red, DWORD green, DWORD blue) { return red | (green << 8) | (blue << 16); }

// A rectangle holds its left and top edges, not its right and bottom ones.
bool Contains(LONG left, LONG top, LONG right, LONG bottom, int x, int y) {
    return left < right && top < bottom && x >= left && x < right && y >= top && y < bottom;
}

// Relies on the eight edge and corner codes being consecutive, 10 to 17.
bool IsSizingHit(int hit) { return hit >= kHitLeft && hit <= kHitBottomRight; }

struct KeyPair {
    int first;
    int second;
    UINT command;
};

// The order inside a pair counts: Control then P matches, P then Control does not.
const KeyPair kKeyPairs[] = {
    {kKeyControl, 'P', 33254},          // PIP POP Switch
    {kKeyControl, kKeyOemPlus, 33139},  // Zoom +
    {kKeyControl, kKeyOemMinus, 33140}, // Zoom -
    {kKeyControl, 'D', 32901},          // AV/DVB
    {kKeyControl, 'E', 32878},          // Teletext
    {kKeyControl, 'K', 33138},          // Skip
    {kKeyControl, 'L', 33121},          // Language
    {kKeyControl, 'N', 32771},          // Play
    {kKeyControl, 'R', 33142},          // Replay
    {kKeyShift, 'R', 33131},            // Red
    {kKeyControl, 'S', 33118},          // Hibernate
    {kKeyControl, 'T', 33117},          // SubTitle
    {kKeyControl, 'V', 33135},          // Left/right speaker
    {kKeyShift, 'V', 32865},
    {kKeyShift, 'B', 33134},            // Blue
    {kKeyShift, 'G', 33132},            // Green
    {kKeyShift, 'Y', 33133},            // Yellow
    {kKeyShift, kKeyDown, 32825},       // Volume decrease
    {kKeyShift, kKeyUp, 32824},         // Volume increase
};

}  // namespace

bool IsRadioGraphMode(int graphMode) {
    return graphMode == kVideoGraphRadio || graphMode == kVideoGraphFileReceive || graphMode == kVideoGraphFmAnalog;
}

bool IsIdleDeviceState(int deviceState) { return deviceState == 2 || deviceState == 0 || deviceState == 12; }

// A missing radio picture falls back to Main without a check that Main exists, so callers ask
// HasIdlePicture about the result.
IdlePicture ChooseIdlePicture(int graphMode, const IdlePictures& present) {
    if ((graphMode == kVideoGraphRadio || graphMode == kVideoGraphFileReceive) && present.digitalRadio) {
        return IdlePicture::DigitalRadio;
    }
    if (graphMode == kVideoGraphFmAnalog && present.fmRadio) {
        return IdlePicture::FmRadio;
    }
    return IdlePicture::Main;
}

bool HasIdlePicture(IdlePicture picture, const IdlePictures& present) {
    switch (picture) {
    case IdlePicture::DigitalRadio:
        return present.digitalRadio;
    case IdlePicture::FmRadio:
        return present.fmRadio;
    case IdlePicture::Main:
        break;
    }
    return present.main;
}

// The tests stand in order of precedence: a removed device first, then a lost picture, a play
// request and last the device state. The first one returns before the frame is decided, so a
// missing device is painted without a frame.
VideoPaint DecideVideoPaint(const VideoPaintFacts& facts) {
    VideoPaint paint;
    if (facts.deviceRemoved) {
        paint.content = VideoContent::DeviceMissing;
        return paint;
    }
    // A busy slot in a multi-window layout gets the frame by itself, and showFrame gives it to an
    // idle one too. The active slot and a slot in its own window never get it.
    paint.frame = ((!facts.activeOrIdle && facts.multiWindow) || facts.showFrame) && !facts.active &&
                  !facts.separateWindow;
    paint.picture = ChooseIdlePicture(facts.graphMode, facts.pictures);
    const bool pictureExists = HasIdlePicture(paint.picture, facts.pictures);
    if (facts.graphMode == kVideoGraphPictureLost) {
        paint.content = VideoContent::Black;
        return paint;
    }
    const bool radio = IsRadioGraphMode(facts.graphMode);
    // A radio slot with its picture shows it; otherwise an idle slot that is
    // not active asks for something to play, the active one leaves the
    // renderer's picture alone.
    const VideoContent radioOrPrompt = radio && pictureExists ? VideoContent::Picture
                                       : facts.active        ? VideoContent::Nothing
                                                             : VideoContent::Prompt;
    if (facts.playRequested) {
        paint.content = radioOrPrompt;
        return paint;
    }
    // A running, non-radio device with the guide closed keeps content at Nothing, so the paint
    // does not cover moving video; the frame decided above still applies.
    if (!facts.guideOpen && !IsIdleDeviceState(facts.deviceState) && !radio) {
        return paint;
    }
    // The prompt flag holds back the main picture, but a radio slot with a picture still shows it
    // through radioOrPrompt.
    paint.content = pictureExists && !facts.prompt ? VideoContent::Picture : radioOrPrompt;
    return paint;
}

// Unlike DecideVideoPaint this never asks for text: a missing picture becomes Black. Shrinking
// leaves the two-pixel frame of a busy slot uncovered.
IdleRedraw DecideIdleRedraw(const VideoPaintFacts& facts) {
    IdleRedraw redraw;
    redraw.shrink = !facts.activeOrIdle && facts.multiWindow;
    redraw.picture = ChooseIdlePicture(facts.graphMode, facts.pictures);
    if (facts.graphMode != kVideoGraphPictureLost) {
        if (!IsIdleDeviceState(facts.deviceState) && !IsRadioGraphMode(facts.graphMode)) {
            return redraw;
        }
        if (HasIdlePicture(redraw.picture, facts.pictures)) {
            redraw.content = VideoContent::Picture;
            return redraw;
        }
    }
    redraw.content = VideoContent::Black;
    return redraw;
}

DWORD VideoFrameColour(int device) {
    switch (device) {
    case 0:
        return Colour(255, 0, 0);
    case 2:
        return Colour(255, 255, 0);
    case 3:
        return Colour(0, 0, 255);
    default:
        return Colour(0, 255, 0);
    }
}

DWORD SubPlayBorderColour(int device) {
    return device >= 4 ? Colour(128, 128, 255) : VideoFrameColour(device);
}

RECT FitRectToAspect(const RECT& current, const RECT& proposed, int x, int y, BOOL keepHeight) {
    RECT fitted = proposed;
    // Catches the empty aspect from SizingAspect and keeps the divisions below from dividing by
    // zero.
    if (x <= 0 || y <= 0) {
        return fitted;
    }
    if (keepHeight) {
        // Multiplying first keeps the fraction until the end. With the window at 100,100, a
        // proposed bottom of 400 and 4:3, right becomes 100 + 4 * 300 / 3 = 500.
        fitted.right = current.left + x * (proposed.bottom - current.top) / y;
    } else {
        fitted.bottom = current.top + y * (proposed.right - current.left) / x;
    }
    return fitted;
}

Aspect SizingAspect(int aspectCode, int sourceType) {
    // The source type overrides the code, so this must precede the tests below: type 10 with code
    // 3 still gives 4:3.
    if (sourceType == 4 || sourceType == 10) {
        aspectCode = 2;
    }
    if (aspectCode == 2) {
        return {4, 3};
    }
    if (aspectCode == 3) {
        return {16, 9};
    }
    return {};
}

BOOL KeepsHeight(int sizingEdge) { return sizingEdge == 3 || sizingEdge == 6; }

// Without a known aspect the width falls back to 4:3, so a restored window always gets one. Height
// 300 gives 400, or 533 for 16:9.
int RestoredWidth(int aspectCode, int sourceType, int height) {
    const Aspect aspect = SizingAspect(aspectCode, sourceType);
    return aspect.x == 16 ? 16 * height / 9 : 4 * height / 3;
}

// The setting and the source code are numbered one apart: setting 1 matches code 2, setting 2
// matches code 3.
int MaximisedAspectMode(int aspectSetting, int sourceAspect, int fullScreenRatio) {
    const bool matches = (aspectSetting == 1 && sourceAspect == 2) || (aspectSetting == 2 && sourceAspect == 3);
    return matches ? 2 : fullScreenRatio;
}

int VideoWindowHitTest(const RECT& w, int x, int y, int cx, int cy, int defaultHit) {
    if (defaultHit != kHitClient) {
        return IsSizingHit(defaultHit) ? defaultHit : kHitClient;
    }
    struct Zone {
        LONG left, top, right, bottom;
        int hit;
    };
    // Corners come before edges, so a corner wins where zones overlap in a small window. With a
    // 100 by 80 window at 0,0 and 16-pixel zones, 90,70 is bottom right, 50,5 is top and 50,40
    // stays client.
    const Zone zones[] = {
        {w.right - cx, w.bottom - cy, w.right, w.bottom, kHitBottomRight},
        {w.left, w.bottom - cy, w.left + cx, w.bottom, kHitBottomLeft},
        {w.right - cx, w.top, w.right, w.top + cy, kHitTopRight},
        {w.left, w.top, w.left + cx, w.top + cy, kHitTopLeft},
        {w.left + cx, w.top, w.right - cx, w.top + cy, kHitTop},
        {w.left, w.top + cy, w.left + cx, w.bottom - cy, kHitLeft},
        {w.left + cx, w.bottom - cy, w.right - cx, w.bottom, kHitBottom},
        {w.right - cx, w.top + cy, w.right, w.bottom - cy, kHitRight},
    };
    for (const Zone& zone : zones) {
        if (Contains(zone.left, zone.top, zone.right, zone.bottom, x, y)) {
            return zone.hit;
        }
    }
    return kHitClient;
}

UINT TwoKeyCommandFor(int firstKey, int secondKey) {
    for (const KeyPair& pair : kKeyPairs) {
        if (pair.first == firstKey && pair.second == secondKey) {
            return pair.command;
        }
    }
    return 0;
}

UINT TwoKeyTracker::OnKeyDown(int key, DWORD tick) {
    // Unsigned difference: a pair across the tick count's wrap still counts.
    if (hasPrevious_ && tick - previousTick_ <= kPairWindowMs) {
        // A completed pair returns before anything is stored, so the first key and its tick stay.
        // After Control at tick 5000, R at 5900 and again at 6000 both give 33142; at 6001 R only
        // becomes the new first key.
        if (const UINT command = TwoKeyCommandFor(previousKey_, key)) {
            return command;
        }
    }
    // A key that completes nothing replaces the first key: Control, X, P gives no command.
    previousKey_ = key;
    previousTick_ = tick;
    hasPrevious_ = true;
    return 0;
}
