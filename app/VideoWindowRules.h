// What the video windows and the sub-play window decide without touching a
// window: what an idle window paints, the aspect-keeping resize, the edge
// zones of a movable video window and the two-key commands. Plain rules, so
// they are tested without a desktop.
#pragma once

#include "framework/PortableTypes.h"

// Graph modes and device states the video windows tell apart.
constexpr int kVideoGraphRadio = 2;
constexpr int kVideoGraphFileReceive = 4;
constexpr int kVideoGraphPictureLost = 5;
constexpr int kVideoGraphFmAnalog = 6;

// Only the radio modes show a radio picture instead of a moving one.
bool IsRadioGraphMode(int graphMode);
// Stopped (2), no state (0) or scanning (12): nothing draws a picture.
bool IsIdleDeviceState(int deviceState);

enum class IdlePicture { Main, DigitalRadio, FmRadio };

// Which of the skin's idle pictures a slot shows; each may be missing.
struct IdlePictures {
    bool main = false;
    bool digitalRadio = false;
    bool fmRadio = false;
};

// The main picture unless a radio mode has its own.
IdlePicture ChooseIdlePicture(int graphMode, const IdlePictures& present);
bool HasIdlePicture(IdlePicture picture, const IdlePictures& present);

enum class VideoContent {
    Nothing,        // the renderer's picture stays
    DeviceMissing,  // black with "Please check your device"
    Black,
    Picture,        // the chosen idle picture, stretched
    Prompt,         // black with "Please play recorded" / "file or select channel"
};

struct VideoPaintFacts {
    bool deviceRemoved = false;
    bool multiWindow = false;     // picture in picture or outside picture
    bool separateWindow = false;  // non-active slots in their sub-play windows
    bool guideOpen = false;
    bool playRequested = false;
    bool active = false;          // this slot is the active one
    bool activeOrIdle = false;    // active, or its device stopped or absent
    bool showFrame = false;
    bool prompt = false;
    int graphMode = 0;
    int deviceState = 0;
    IdlePictures pictures;
};

struct VideoPaint {
    bool frame = false;  // the two-pixel frame in the slot's colour
    VideoContent content = VideoContent::Nothing;
    IdlePicture picture = IdlePicture::Main;
};

VideoPaint DecideVideoPaint(const VideoPaintFacts& facts);

// What a moved or resized window draws at once, without waiting for paint:
// Nothing, Black or Picture; the area loses 2 pixels per side when shrunk.
struct IdleRedraw {
    bool shrink = false;
    VideoContent content = VideoContent::Nothing;
    IdlePicture picture = IdlePicture::Main;
};

IdleRedraw DecideIdleRedraw(const VideoPaintFacts& facts);

// Red, green, yellow, blue; slots above 3 differ between the video
// window's frame (green) and the sub-play window's border (light blue).
DWORD VideoFrameColour(int device);
DWORD SubPlayBorderColour(int device);

// The proposed rectangle with the side not dragged made to fit x:y,
// measured from the window's current top-left corner. Keeping the height
// (top or bottom edge dragged) moves the right edge; otherwise the bottom.
// A zero or negative aspect leaves the proposal as it is.
RECT FitRectToAspect(const RECT& current, const RECT& proposed, int x, int y, BOOL keepHeight);

struct Aspect {
    int x = 0;
    int y = 0;  // 0: the drag is left as the user makes it
};

// Analog and A/V sources (types 4 and 10) count as 4:3; code 2 is 4:3,
// code 3 is 16:9; other codes keep no aspect.
Aspect SizingAspect(int aspectCode, int sourceType);
// Dragging the top (3) or bottom (6) edge keeps the height.
BOOL KeepsHeight(int sizingEdge);
// The width a restored sub-play window gets for its height.
int RestoredWidth(int aspectCode, int sourceType, int height);
// The renderer's aspect mode for a maximised sub-play window.
int MaximisedAspectMode(int aspectSetting, int sourceAspect, int fullScreenRatio);

// Hit-test codes of the window's edges and corners.
constexpr int kHitClient = 1;
constexpr int kHitLeft = 10;
constexpr int kHitRight = 11;
constexpr int kHitTop = 12;
constexpr int kHitTopLeft = 13;
constexpr int kHitTopRight = 14;
constexpr int kHitBottom = 15;
constexpr int kHitBottomLeft = 16;
constexpr int kHitBottomRight = 17;

// A non-active video window's own hit test: a client point near an edge or
// corner (cx by cy zones) sizes; any other default result that is no sizing
// code becomes client, so the window never shows a caption of its own.
int VideoWindowHitTest(const RECT& window, int x, int y, int cx, int cy, int defaultHit);

// Key codes of the two-key table.
constexpr int kKeyShift = 0x10;
constexpr int kKeyControl = 0x11;
constexpr int kKeyUp = 0x26;
constexpr int kKeyDown = 0x28;
constexpr int kKeyOemPlus = 0xBB;
constexpr int kKeyOemMinus = 0xBD;

// The command of a first key followed by a second, 0 when none.
UINT TwoKeyCommandFor(int firstKey, int secondKey);

// Remembers the last key pressed and its tick; a second key within 1,000 ms
// that completes a pair gives the pair's command. Key codes are compared as
// they come, so function and numeric-pad keys never count as letters.
class TwoKeyTracker {
public:
    static constexpr DWORD kPairWindowMs = 1000;

    // The command to send, or 0 when the key only becomes the first key.
    UINT OnKeyDown(int key, DWORD tick);

private:
    int previousKey_ = 0;
    DWORD previousTick_ = 0;
    bool hasPrevious_ = false;
};
