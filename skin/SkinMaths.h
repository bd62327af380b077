// The arithmetic of the skinned windows, apart from any window: object zoom,
// key-colour regions read from pixels, film-strip cells, button face choice,
// slider positions and frames, the thirteen pieces of a zoom skin and the
// placement of a skinned window.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "skin/SkinDescription.h"

// ---- Object zoom ----------------------------------------------------------

// The rectangle an object's window takes when its window is resized; false
// when the window stays where it is. dx, dy: growth since the skin load.
bool ZoomObjectRect(int type, int groupZoomType, int moveType, int zoomType, const SkinRect& rect, float fx,
                    float fy, int dx, int dy, SkinRect& out);

// ---- Pixels and key-colour regions ---------------------------------------

// A bitmap's pixels as COLORREF values (0x00BBGGRR), row 0 at the top.
struct SkinPixels {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> colours;
    // Pixels outside the image never match a key colour.
    bool Is(int x, int y, uint32_t key) const {
        return x >= 0 && y >= 0 && x < width && y < height && colours[size_t(y) * width + x] == key;
    }
};

// The vertical runs of the key colour found by scanning columns xFrom..xTo and
// rows yFrom..yTo (both inclusive); a run ends at a pixel of another colour,
// outside the image or past yTo. Runs are clipped to the window (0, 0, W, H),
// so a mask larger than the window never adds area outside it.
std::vector<SkinRect> KeyColourRuns(const SkinPixels& pixels, uint32_t key, int xFrom, int xTo, int yFrom,
                                    int yTo, int windowWidth, int windowHeight);
// The runs of the whole window (columns 0..W, rows 0..H).
std::vector<SkinRect> KeyColourRuns(const SkinPixels& pixels, uint32_t key, int windowWidth, int windowHeight);

// The runs of a zoom skin's colour-keyed shape: only the four border strips
// of the composed image of size W x H are scanned. centre is the layout's C,
// baseWidth and baseHeight the base picture's size.
std::vector<SkinRect> ZoomShapeRuns(const SkinPixels& pixels, uint32_t key, const SkinRect& centre,
                                    int baseWidth, int baseHeight, int W, int H);

constexpr uint32_t kSkinMagenta = 0xFF00FF;
constexpr uint32_t kSkinWhite = 0xFFFFFF;
constexpr uint32_t kSkinBlack = 0x000000;

// ---- Film strips ----------------------------------------------------------

struct FilmGrid {
    int columns = 0;
    int rows = 0;
};
// Cells of frameWidth x frameHeight in an image (partial cells ignored).
FilmGrid FilmGridOf(int imageWidth, int imageHeight, int frameWidth, int frameHeight);
// Indexes (row by row, left to right) of the cells that are not empty, at
// most kMaxFilmFrames; isEmpty says whether cell i's marker pixel is white.
std::vector<int> FilledFilmCells(const FilmGrid& grid, const std::function<bool(int)>& isEmpty);

// ---- Skin state images and button faces -----------------------------------

enum SkinStateBit : uint32_t {
    kStateU = 0x001,
    kStateD = 0x002,
    kStateH = 0x004,
    kStateX = 0x008,
    kStateDU = 0x010,
    kStateDD = 0x020,
    kStateDH = 0x040,
    kStateDX = 0x080,
    kStateHS = 0x100,
};
// The slot of a state bit in the strip; unknown bits give slot 0.
int SlotOfState(uint32_t bit);

enum class CaptionColour { Normal, Disabled, MouseOver, Pressed };

struct ButtonFace {
    uint32_t state = kStateU;
    CaptionColour colour = CaptionColour::Normal;
    bool clearHighlight = false;
};
// The picture and caption colour of a button in the given situation.
ButtonFace ChooseButtonFace(uint32_t stateMask, bool checked, bool hovering, bool selected, bool disabled,
                            bool highlight);

// ---- Sliders --------------------------------------------------------------

// The slider's client area w x h, thumb W x H, range and orientation code.
struct SliderGeometry {
    int w = 0;
    int h = 0;
    int thumbW = 0;
    int thumbH = 0;
    int min = 0;
    int max = 100;
    int orientation = 0;
};
struct SkinPoint {
    int x = 0;
    int y = 0;
    bool operator==(const SkinPoint& o) const { return x == o.x && y == o.y; }
};

int SliderPointToPos(const SliderGeometry& g, SkinPoint point);
SkinPoint SliderThumbOrigin(const SliderGeometry& g, int pos);
SkinPoint SliderFillEdge(const SliderGeometry& g, int pos);

// Round slider: the position for a pointer, or current when the pointer lies
// outside the sweep. rect is the client rectangle.
int RoundSliderPointToPos(const SliderGeometry& g, int startAngle, int endAngle, const SkinRect& rect,
                          SkinPoint point, int current);
// Angle offset and direction of a round orientation code.
int RoundAngleOffset(int orientation);
bool RoundCounterClockwise(int orientation);

// The frame shown for a position of a film-strip slider.
int SliderFrameIndex(int pos, int min, int max, int frameCount);

// Position, mark and click stepping of a slider, as the mouse moves them.
class SliderModel {
public:
    int min = 0;
    int max = 100;
    int pos = 0;
    int mark = 0;
    int step = 0;
    int style = 0;
    bool stepping = false;

    // From the program: false (ignored) outside the range, when unchanged or
    // while dragging.
    bool SetPos(int value, bool dragging);
    bool SetMark(int value, bool dragging);
    // A press beside the thumb aiming at target; false when nothing changes
    // (no message, no redraw).
    bool Press(int target);
    // A move while the button is held, aiming at target.
    void Drag(int target);

private:
    void HoldToMark();
};

// What a zoom of the dialog does to a slider: extra size and thumb offsets.
struct SliderZoom {
    int extraWidth = 0;
    int extraHeight = 0;
    int horizontalOffset = 0;
    int verticalOffset = 0;
};
SliderZoom SliderZoomFor(int firstCode, int secondCode, int dw, int dh);

// ---- Skinned dialog -------------------------------------------------------

// The thirteen pieces of a zoom skin from the zones Z0..Z4 and the base
// picture's size; and where each is drawn at the current size W x H.
struct ZoomLayout {
    SkinRect pieces[13];
    SkinRect centre;
};
ZoomLayout MakeZoomLayout(const SkinRect zones[5], int baseWidth, int baseHeight);
SkinRect ZoomPieceDestination(const ZoomLayout& layout, int piece, int W, int H);

// Where PlaceWindow puts a window of w x h on the desktop rectangle. With
// bottomCentre: centred, bottom 30 pixels above the desktop's bottom;
// without: the current left, lifted only when its bottom comes too low.
SkinPoint PlaceSkinWindow(int w, int h, const SkinRect& desktop, bool bottomCentre, int currentLeft,
                          int currentTop);
