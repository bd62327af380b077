// The video windows' plain rules: what an idle window paints, the resize at
// a kept aspect, the edge zones and the two-key commands.
#include "app/VideoWindowRules.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using C = VideoContent;
using P = IdlePicture;

// All pictures are there by default and the flags keep their own defaults, so a row names only
// what differs.
VideoPaintFacts Facts(int graphMode, int deviceState) {
    VideoPaintFacts facts;
    facts.graphMode = graphMode;
    facts.deviceState = deviceState;
    facts.pictures = {true, true, true};
    return facts;
}

// Works on a copy, so a row's changes never reach another row.
VideoPaintFacts With(VideoPaintFacts facts, void (*change)(VideoPaintFacts&)) {
    change(facts);
    return facts;
}

// The picture counts only when the content is Picture; the other rows carry Main merely to fill
// the field.
struct PaintCase {
    const char* name;
    VideoPaintFacts facts;
    bool frame;
    C content;
    P picture;
};

// The rows also fix the order of the rules: a removed device wins over mode 5, the lost picture,
// and that wins over an active slot. Device state 1 is running, while 0, 2 and 12 all count as
// stopped. The frame is decided apart from the content, so a framed slot may still paint nothing.
// Being active or in the separate-window layout overrules both the show-frame flag and the
// multi-window layout.
const PaintCase kPaintCases[] = {
    {"device removed, whatever else", With(Facts(5, 1), [](VideoPaintFacts& f) { f.deviceRemoved = f.active = f.showFrame = true; }),
     false, C::DeviceMissing, P::Main},
    {"picture lost is black, also when active", With(Facts(5, 1), [](VideoPaintFacts& f) { f.active = f.playRequested = true; }),
     false, C::Black, P::Main},
    {"active TV slot playing keeps the renderer's picture",
     With(Facts(1, 1), [](VideoPaintFacts& f) { f.active = f.activeOrIdle = f.playRequested = true; }), false, C::Nothing,
     P::Main},
    {"active radio slot playing shows the digital-radio picture",
     With(Facts(2, 1), [](VideoPaintFacts& f) { f.active = f.activeOrIdle = f.playRequested = true; }), false, C::Picture,
     P::DigitalRadio},
    {"active radio slot without its picture falls back to the main one",
     With(Facts(2, 1), [](VideoPaintFacts& f) { f.active = f.playRequested = true; f.pictures.digitalRadio = false; }),
     false, C::Picture, P::Main},
    {"active radio slot without pictures paints nothing",
     With(Facts(2, 1), [](VideoPaintFacts& f) { f.active = f.playRequested = true; f.pictures = {}; }), false,
     C::Nothing, P::Main},
    {"FM mode shows the FM picture", With(Facts(6, 1), [](VideoPaintFacts& f) { f.active = f.playRequested = true; }),
     false, C::Picture, P::FmRadio},
    {"other TV slot while play is requested prompts",
     With(Facts(1, 1), [](VideoPaintFacts& f) { f.playRequested = true; }), false, C::Prompt, P::Main},
    {"stopped slot shows the main picture", With(Facts(1, 2), [](VideoPaintFacts& f) { f.active = true; }), false,
     C::Picture, P::Main},
    {"stopped slot with the prompt flag prompts", With(Facts(1, 2), [](VideoPaintFacts& f) { f.prompt = true; }), false,
     C::Prompt, P::Main},
    {"stopped active slot with the prompt flag paints nothing",
     With(Facts(1, 0), [](VideoPaintFacts& f) { f.prompt = f.active = true; }), false, C::Nothing, P::Main},
    {"stopped slot without pictures prompts", With(Facts(1, 12), [](VideoPaintFacts& f) { f.pictures = {}; }), false,
     C::Prompt, P::Main},
    {"running TV slot, nothing requested, paints nothing", Facts(1, 1), false, C::Nothing, P::Main},
    {"the open guide lets a running slot show its picture",
     With(Facts(1, 1), [](VideoPaintFacts& f) { f.guideOpen = true; }), false, C::Picture, P::Main},
    {"show-frame flag frames a non-active slot", With(Facts(1, 2), [](VideoPaintFacts& f) { f.showFrame = true; }), true,
     C::Picture, P::Main},
    {"a busy slot in the multi-window layout is framed",
     With(Facts(1, 1), [](VideoPaintFacts& f) { f.multiWindow = true; }), true, C::Nothing, P::Main},
    {"an idle slot in the multi-window layout is not framed",
     With(Facts(1, 2), [](VideoPaintFacts& f) { f.multiWindow = f.activeOrIdle = true; }), false, C::Picture, P::Main},
    {"the separate-window layout never frames",
     With(Facts(1, 1), [](VideoPaintFacts& f) { f.multiWindow = f.showFrame = f.separateWindow = true; }), false,
     C::Nothing, P::Main},
    {"the active slot is never framed",
     With(Facts(1, 1), [](VideoPaintFacts& f) { f.multiWindow = f.showFrame = f.active = true; }), false, C::Nothing,
     P::Main},
};

TEST(VideoPaintTest, DecidesFrameAndContent) {
    for (const PaintCase& c : kPaintCases) {
        const VideoPaint paint = DecideVideoPaint(c.facts);
        EXPECT_EQ(c.frame, paint.frame) << c.name;
        EXPECT_EQ(c.content, paint.content) << c.name;
        // For other contents the picture field has no meaning, so it is not compared.
        if (c.content == C::Picture) {
            EXPECT_EQ(c.picture, paint.picture) << c.name;
        }
    }
}

TEST(VideoPaintTest, IdleRedrawAfterMoveOrSize) {
    // This decision differs from the normal painting in places: a stopped slot without pictures
    // turns black here, where painting shows the prompt. In the multi-window layout a busy slot
    // shrinks and redraws its picture, although the painting gives a running slot no content
    // there.
    struct Case {
        const char* name;
        VideoPaintFacts facts;
        bool shrink;
        C content;
    } const cases[] = {
        {"running TV draws nothing", Facts(1, 1), false, C::Nothing},
        {"stopped with picture", Facts(1, 2), false, C::Picture},
        {"stopped without picture is black", With(Facts(1, 2), [](VideoPaintFacts& f) { f.pictures = {}; }), false,
         C::Black},
        {"picture lost is black", Facts(5, 1), false, C::Black},
        {"busy in multi-window shrinks", With(Facts(2, 1), [](VideoPaintFacts& f) { f.multiWindow = true; }), true,
         C::Picture},
    };
    for (const Case& c : cases) {
        const IdleRedraw redraw = DecideIdleRedraw(c.facts);
        EXPECT_EQ(c.shrink, redraw.shrink) << c.name;
        EXPECT_EQ(c.content, redraw.content) << c.name;
    }
}

TEST(VideoPaintTest, SlotColours) {
    // A COLORREF keeps red in its lowest byte, so 0x0000FF is red and 0xFF0000 is blue. The two
    // colour tables differ only for slot 4, which is green as a frame and light blue as a border.
    const DWORD red = 0x0000FF, green = 0x00FF00, yellow = 0x00FFFF, blue = 0xFF0000, lightBlue = 0xFF8080;
    const DWORD frames[] = {red, green, yellow, blue, green};
    const DWORD borders[] = {red, green, yellow, blue, lightBlue};
    for (int device = 0; device < 5; ++device) {
        EXPECT_EQ(frames[device], VideoFrameColour(device)) << device;
        EXPECT_EQ(borders[device], SubPlayBorderColour(device)) << device;
    }
}

TEST(FitRectToAspectTest, MovesTheUndraggedSide) {
    // The current rectangle supplies the left and top from which the spans are measured.
    const RECT current{100, 50, 260, 140};
    struct Case {
        RECT proposed;
        int x, y;
        // TRUE keeps the proposed height and computes the right edge; FALSE keeps the proposed
        // width and computes the bottom.
        BOOL keepHeight;
        RECT expected;
    } const cases[] = {
        // Bottom edge dragged at 16:9: the width follows the height from the current top.
        {{100, 50, 260, 230}, 16, 9, TRUE, {100, 50, 100 + 16 * 180 / 9, 230}},
        // Corner dragged at 4:3: the height follows the width.
        {{100, 50, 300, 999}, 4, 3, FALSE, {100, 50, 300, 50 + 3 * 200 / 4}},
        // Truncation toward zero: 3 * 101 / 4 = 75.
        {{100, 50, 201, 60}, 4, 3, FALSE, {100, 50, 201, 125}},
        // Dragged past the current corner: negative spans truncate toward zero.
        {{100, 50, 99, 60}, 4, 3, FALSE, {100, 50, 99, 50}},
        // No aspect: the proposal stays.
        {{1, 2, 3, 4}, 0, 0, FALSE, {1, 2, 3, 4}},
    };
    for (const Case& c : cases) {
        // In the first row the height 230 - 50 = 180 gives a width of 320 and a right edge of 420.
        // In the second the width 200 gives a height of 150, so the proposed bottom of 999 is
        // dropped. In the fourth the width is -1, and 3 * -1 / 4 truncates to 0, which leaves the
        // bottom at 50.
        const RECT fitted = FitRectToAspect(current, c.proposed, c.x, c.y, c.keepHeight);
        // Comparing each side by itself makes a failure name the side that is wrong.
        EXPECT_EQ(c.expected.left, fitted.left);
        EXPECT_EQ(c.expected.top, fitted.top);
        EXPECT_EQ(c.expected.right, fitted.right);
        EXPECT_EQ(c.expected.bottom, fitted.bottom);
    }
}

TEST(FitRectToAspectTest, AspectRules) {
    // Code 2 means 4:3. Code 3 means 16:9 for source type 1, yet 4:3 for types 4 and 10. Other
    // codes give 0:0, which leaves sizing free, but the restored width still falls back to 4:3: a
    // height of 90 gives 120, against 160 at 16:9.
    struct Case {
        int code, sourceType, x, y, restoredWidthFor90;
    } const cases[] = {
        {2, 1, 4, 3, 120}, {3, 1, 16, 9, 160}, {3, 4, 4, 3, 120}, {3, 10, 4, 3, 120}, {0, 1, 0, 0, 120}, {7, 3, 0, 0, 120},
    };
    for (const Case& c : cases) {
        const Aspect aspect = SizingAspect(c.code, c.sourceType);
        EXPECT_EQ(c.x, aspect.x) << c.code << "/" << c.sourceType;
        EXPECT_EQ(c.y, aspect.y) << c.code << "/" << c.sourceType;
        EXPECT_EQ(c.restoredWidthFor90, RestoredWidth(c.code, c.sourceType, 90));
    }
    // These are the edge codes of WM_SIZING: 3 is the top and 6 the bottom, where the drag sets
    // the height; 2 is the right edge and 8 the bottom right corner, where it sets the width.
    EXPECT_TRUE(KeepsHeight(3));
    EXPECT_TRUE(KeepsHeight(6));
    EXPECT_FALSE(KeepsHeight(8));
    EXPECT_FALSE(KeepsHeight(2));
    // "Aspect Radio" 2 with a 16:9 source, 1 with a 4:3 source: mode 2;
    // any other pairing takes "FullScreen Ratio".
    EXPECT_EQ(2, MaximisedAspectMode(2, 3, 7));
    EXPECT_EQ(2, MaximisedAspectMode(1, 2, 7));
    EXPECT_EQ(7, MaximisedAspectMode(1, 3, 7));
    EXPECT_EQ(7, MaximisedAspectMode(0, 2, 7));
}

TEST(VideoHitTestTest, EdgeAndCornerZones) {
    // The window is 200 by 100, and its right and bottom edges are exclusive, so 299 and 199 are
    // its last points.
    const RECT w{100, 100, 300, 200};
    // Width and height of the zones: the left one covers x 100 to 115, so 116 already belongs to
    // the client area.
    const int cx = 16, cy = 16;
    // The default hit decides only outside the zones: sizing codes pass through, and anything else
    // becomes client.
    struct Case {
        int x, y, defaultHit, expected;
    } const cases[] = {
        {299, 199, kHitClient, kHitBottomRight},
        {100, 199, kHitClient, kHitBottomLeft},
        {105, 190, kHitClient, kHitBottomLeft},
        {299, 100, kHitClient, kHitTopRight},
        {100, 100, kHitClient, kHitTopLeft},
        {200, 100, kHitClient, kHitTop},
        {100, 150, kHitClient, kHitLeft},
        {200, 199, kHitClient, kHitBottom},
        {299, 150, kHitClient, kHitRight},
        {200, 150, kHitClient, kHitClient},
        {116, 116, kHitClient, kHitClient},  // just inside both zones' far edges
        {300, 150, kHitClient, kHitClient},  // the right edge is outside the window
        {200, 150, 2, kHitClient},           // a caption becomes client
        {200, 150, kHitTop, kHitTop},        // a sizing code stays
        {200, 150, 18, kHitClient},          // border is no sizing code
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.expected, VideoWindowHitTest(w, c.x, c.y, cx, cy, c.defaultHit)) << c.x << "," << c.y;
    }
    // Narrower than two zones: no top or bottom edge between the corners.
    const RECT narrow{0, 0, 30, 100};
    // In a window 30 wide the right zone reaches back to about 14 and the left one runs to 15. At
    // x = 15 both match and the right corner wins, while x = 10 lies in the left zone only.
    EXPECT_EQ(kHitTopLeft, VideoWindowHitTest(narrow, 10, 5, cx, cy, kHitClient));
    EXPECT_EQ(kHitTopRight, VideoWindowHitTest(narrow, 15, 5, cx, cy, kHitClient)) << "the corners overlap";
    EXPECT_EQ(kHitBottomLeft, VideoWindowHitTest(narrow, 10, 95, cx, cy, kHitClient));
    EXPECT_EQ(kHitRight, VideoWindowHitTest(narrow, 20, 50, cx, cy, kHitClient));
}

TEST(TwoKeyTest, Table) {
    // Order matters: the modifier must come first, so P followed by Ctrl gives 0. Keys are
    // virtual-key codes and not characters: F3 is 0x72 and numeric-pad 2 is 0x62, the character
    // codes of small r and b, so treating them as letters would send the commands of R and B.
    struct Case {
        int first, second;
        UINT command;
    } const cases[] = {
        {kKeyControl, 'P', 33254}, {kKeyControl, kKeyOemPlus, 33139}, {kKeyControl, kKeyOemMinus, 33140},
        {kKeyControl, 'D', 32901}, {kKeyControl, 'E', 32878},         {kKeyControl, 'K', 33138},
        {kKeyControl, 'L', 33121}, {kKeyControl, 'N', 32771},         {kKeyControl, 'R', 33142},
        {kKeyShift, 'R', 33131},   {kKeyControl, 'S', 33118},         {kKeyControl, 'T', 33117},
        {kKeyControl, 'V', 33135}, {kKeyShift, 'V', 32865},           {kKeyShift, 'B', 33134},
        {kKeyShift, 'G', 33132},   {kKeyShift, 'Y', 33133},           {kKeyShift, kKeyDown, 32825},
        {kKeyShift, kKeyUp, 32824}, {kKeyShift, 'P', 0},              {kKeyControl, 'Y', 0},
        {'P', kKeyControl, 0},
        // F3 and numeric-pad 2 are no letters.
        {kKeyControl, 0x72, 0},     {kKeyShift, 0x62, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.command, TwoKeyCommandFor(c.first, c.second)) << c.first << "+" << c.second;
    }
}

TEST(TwoKeyTest, PairsWithinOneSecondByTick) {
    // The command is what this very key press must return; 0 means none, as for a first key that
    // is still waiting for its partner.
    struct Step {
        int key;
        DWORD tick;
        UINT command;
    };
    struct Case {
        const char* name;
        // A gap of exactly 1000 ms still pairs and 1001 does not. Across the wrap, unsigned
        // subtraction gives 0x100 - 0xFFFFFF00 = 0x200, or 512 ms. After Shift and G, the Y at 300
        // still pairs with the Shift of 100. A repeated Ctrl counts from its last press: 1900 -
        // 1000 = 900 is in time, where 1800 from the first press would not be.
        std::vector<Step> steps;
    } const cases[] = {
        {"quick pair", {{kKeyControl, 5000, 0}, {'R', 5300, 33142}}},
        {"quick pair across a second boundary", {{kKeyControl, 5990, 0}, {'R', 6010, 33142}}},
        {"at the limit", {{kKeyShift, 5000, 0}, {'R', 6000, 33131}}},
        {"too slow", {{kKeyControl, 5000, 0}, {'R', 6001, 0}}},
        {"F3 after Ctrl is no R", {{kKeyControl, 5000, 0}, {0x72, 5010, 0}}},
        {"across the tick count's wrap", {{kKeyControl, 0xFFFFFF00u, 0}, {'N', 0x100, 32771}}},
        {"the first key stays after a pair", {{kKeyShift, 100, 0}, {'G', 200, 33132}, {'Y', 300, 33133}}},
        {"an unpaired key becomes the first key", {{kKeyControl, 100, 0}, {'Q', 200, 0}, {'R', 300, 0}}},
        {"a repeated first key renews its time", {{kKeyControl, 100, 0}, {kKeyControl, 1000, 0}, {'R', 1900, 33142}}},
        {"a second key alone sends nothing", {{'R', 100, 0}}},
    };
    for (const Case& c : cases) {
        // Each case gets a new tracker, because a first key left from the case before could pair
        // with its opening key.
        TwoKeyTracker tracker;
        for (const Step& step : c.steps) {
            EXPECT_EQ(step.command, tracker.OnKeyDown(step.key, step.tick)) << c.name << " key " << step.key;
        }
    }
}

}  // namespace
