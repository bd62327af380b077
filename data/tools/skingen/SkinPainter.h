// Draws the parts of a skin from a skin's palette and glyphs: window
// backgrounds and their panels, button faces in each state, LCD digits,
// level bars, slider tracks and thumbs, splash and idle pictures.
#pragma once

#include <string>

#include "Glyphs.h"
#include "Raster.h"
#include "SkinLayout.h"

namespace skingen {

// Button states in the order of their file suffixes.
enum class FaceState { U, D, H, X, DU, DD, DH, DX, HS };
const char* FaceSuffix(FaceState state);

// Magenta: the colour cut out of button and slider shapes.
constexpr Rgb kCutColour{255, 0, 255};

class SkinPainter {
public:
    SkinPainter(const SkinLayout& skin, const GlyphSet& glyphs) : skin_(skin), glyphs_(glyphs) {}

    // The window picture without buttons: body inside the outline, the
    // palette's "outside" colour beyond it, panels, texts, slider tracks.
    Raster Background(const SkinGroupLayout& group) const;
    // Coverage (0..255) of a pixel by the group's outline.
    int OutlineCoverage(const SkinGroupLayout& group, int x, int y) const;

    // A face of the look in `box` of `r`, over what `r` holds there.
    void Face(Raster& r, const Rect& box, const std::string& look, FaceState state, const std::string& icon,
              const std::string& text) const;
    void Panel(Raster& r, const Rect& box, const std::string& look) const;
    void Track(Raster& r, const Rect& box) const;
    // The thumb picture: magenta where it is not.
    Raster Thumb(int w, int h, bool horizontal) const;

    Raster LcdDigit(int w, int h, int digit) const;  // digit -1 is the blank digit
    Raster LevelBar(int w, int h, int lit, int segments) const;
    Raster LcdIcon(int w, int h, const std::string& icon, bool dim, const std::string& colour) const;

    Raster Splash(const PictureSpec& spec) const;
    Raster Idle(const PictureSpec& spec) const;

    // Centres the icon (or "text:<t>" letters) in the box.
    void Content(Raster& r, const Rect& box, const std::string& icon, const std::string& text, Rgb ink, int shift,
                 int scale = 1) const;

private:
    Rgb C(const char* name) const { return skin_.Colour(name); }

    const SkinLayout& skin_;
    const GlyphSet& glyphs_;
};

}  // namespace skingen
