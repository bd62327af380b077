/*
 * Paints the pictures of one skin from its palette and the glyph set: window backgrounds, control
 * faces, slider parts, display bitmaps, and splash and idle screens. Methods either start a new
 * Raster and return it or draw into the caller's at a given box. Background uses Panel and Track,
 * and Face uses Content for its icon or text. Drawing is in layers, so the order of steps inside a
 * method decides what stays visible.
 */
#include "SkinPainter.h"

#include <algorithm>

namespace skingen {
namespace {

constexpr Rgb kWhite{255, 255, 255};
constexpr Rgb kBlack{0, 0, 0};

Rect Shrink(const Rect& r, int by) { return Rect{r.x + by, r.y + by, r.w - 2 * by, r.h - 2 * by}; }

Gradient Reversed(const Gradient& g) { return Gradient{g.bottom, g.top}; }

Gradient Lighter(const Gradient& g, int num, int den) {
    return Gradient{Mix(g.top, kWhite, num, den), Mix(g.bottom, kWhite, num, den)};
}

Gradient Darker(const Gradient& g, int num, int den) {
    return Gradient{Mix(g.top, kBlack, num, den), Mix(g.bottom, kBlack, num, den)};
}

}  // namespace

const char* FaceSuffix(FaceState state) {
    // The enum value is the index, so the entries must follow the order of FaceState, and a state
    // added there needs its suffix here.
    static const char* const kSuffixes[] = {"U", "D", "H", "X", "DU", "DD", "DH", "DX", "HS"};
    return kSuffixes[static_cast<int>(state)];
}

int SkinPainter::OutlineCoverage(const SkinGroupLayout& group, int x, int y) const {
    int best = 0;
    // Takes the largest coverage and not the sum, so overlapping parts act as one shape: 100 and
    // 60 give 100. Without parts the result is 0 and the whole window counts as outside.
    for (const RoundRect& part : group.outline) best = std::max(best, RoundRectCoverage(part.rect, part.radius, x, y));
    return best;
}

Raster SkinPainter::Background(const SkinGroupLayout& group) const {
    Raster r(group.width, group.height, C("dark"));
    const Gradient body{C("body_top"), C("body_bottom")};
    for (const RoundRect& part : group.outline) {
        // Each part is drawn one pixel smaller than its outline, with the radius reduced to match,
        // which leaves a thin rim in the dark colour of the new raster.
        r.FillRoundRect(Shrink(part.rect, 1), part.radius - 1, body);
        r.BevelRoundRect(Shrink(part.rect, 1), part.radius - 1, C("light"), C("dark"));
    }
    // Beyond the outline only the exact outside colour, so that a key
    // colour there cuts cleanly.
    for (int y = 0; y < r.Height(); ++y)
        for (int x = 0; x < r.Width(); ++x)
            if (OutlineCoverage(group, x, y) < 128) r.Set(x, y, C("outside"));
    // Decorations follow the cut and are not clipped to the outline, so they must lie within it to
    // leave the outside colour exact. Layout order counts: a text on a panel has to come after it.
    for (const Decoration& d : group.decorations) {
        switch (d.kind) {
        case Decoration::Panel:
            Panel(r, d.rect, d.look);
            break;
        case Decoration::Text:
            DrawText(r, glyphs_, d.what, d.rect.x, d.rect.y, skin_.Colour(d.look), d.scale);
            break;
        case Decoration::Icon:
            DrawGlyph(r, glyphs_.Icon(d.what), d.rect.x, d.rect.y, skin_.Colour(d.look), d.scale);
            break;
        }
    }
    for (const SkinObject& o : group.objects)
        if (o.kind == ObjectKind::Sld) Track(r, o.rect);
    return r;
}

void SkinPainter::Panel(Raster& r, const Rect& box, const std::string& look) const {
    if (look == "raised") {
        r.FillRoundRect(box, 6, Gradient{C("panel_top"), C("panel_bottom")});
        r.BevelRoundRect(box, 6, C("light"), C("dark"));
    } else if (look == "well") {
        r.FillRoundRect(box, 5, Gradient{C("well"), Mix(C("well"), C("panel_bottom"), 1, 3)});
        r.BevelRoundRect(box, 5, C("dark"), C("light"));
    } else if (look == "lcd") {
        r.FillRoundRect(box, 6, Gradient{C("dark"), C("dark")});
        r.FillRoundRect(Shrink(box, 2), 4, Gradient{C("lcd"), C("lcd")});
        r.BevelRoundRect(box, 6, C("dark"), C("light"));
    } else if (look == "flat" || look == "paper") {
        // One even colour inside, so that a control over it can take it as
        // its own background.
        r.FillRoundRect(box, 4, Gradient{C("dark"), C("dark")});
        r.FillRect(Shrink(box, 2), C(look == "flat" ? "well" : "paper"));
    } else if (look == "frame") {
        r.FillRoundRect(box, 10, Gradient{C("face_top"), C("face_bottom")});
        r.BevelRoundRect(box, 10, C("light"), C("dark"));
        r.FillRect(Shrink(box, 14), C("dark"));
        r.FillRect(Shrink(box, 16), kBlack);
    } else if (look == "groove") {
        // The longer side sets the direction, and a square counts as horizontal. The two lines lie
        // at the top or left edge of the box, whose thickness is otherwise unused.
        if (box.h <= box.w) {
            r.FillRect(Rect{box.x, box.y, box.w, 1}, C("dark"));
            r.FillRect(Rect{box.x, box.y + 1, box.w, 1}, C("light"));
        } else {
            r.FillRect(Rect{box.x, box.y, 1, box.h}, C("dark"));
            r.FillRect(Rect{box.x + 1, box.y, 1, box.h}, C("light"));
        }
    } else {
        throw std::runtime_error("unknown panel look \"" + look + "\"");
    }
}

// An icon takes precedence and the text is then ignored; with neither, nothing is drawn. Content
// is centred but not cut to the box, so a glyph larger than the box overhangs on both sides.
void SkinPainter::Content(Raster& r, const Rect& box, const std::string& icon, const std::string& text, Rgb ink,
                          int shift, int scale) const {
    const Rgb shadow = Mix(ink, kBlack, 3, 4);
    auto both = [&](auto draw, int w, int h) {
        const int x = box.x + (box.w - w) / 2 + shift, y = box.y + (box.h - h) / 2 + shift;
        draw(x + 1, y + 1, shadow);
        draw(x, y, ink);
    };
    if (!icon.empty()) {
        const Glyph& g = glyphs_.Icon(icon);
        both([&](int x, int y, Rgb c) { DrawGlyph(r, g, x, y, c, scale); }, g.width * scale, g.height * scale);
    } else if (!text.empty()) {
        both([&](int x, int y, Rgb c) { DrawText(r, glyphs_, text, x, y, c, scale); }, glyphs_.TextWidth(text, scale),
             glyphs_.TextHeight(scale));
    }
}

void SkinPainter::Face(Raster& r, const Rect& box, const std::string& look, FaceState state,
                       const std::string& icon, const std::string& text) const {
    if (look == "label") return;
    const Gradient normal{C("face_top"), C("face_bottom")};
    const Gradient on{C("on_top"), C("on_bottom")};
    Gradient face = normal;
    Rgb ink = C("ink");
    bool pressed = false;
    // The state sets colours and the pressed flag, and the look below decides the shape. The
    // key-like looks use these colours, while lcd and check test the state again for their own.
    switch (state) {
    case FaceState::U:
        break;
    case FaceState::H:
        face = Gradient{C("hover_top"), C("hover_bottom")};
        ink = C("ink_hover");
        break;
    case FaceState::D:
        face = Reversed(Darker(normal, 1, 4));
        ink = C("ink_hover");
        pressed = true;
        break;
    case FaceState::X:
        face = Gradient{C("dis_top"), C("dis_bottom")};
        ink = C("ink_dis");
        break;
    case FaceState::DU:
        face = on;
        ink = C("ink_on");
        break;
    case FaceState::DH:
        face = Lighter(on, 1, 4);
        ink = C("ink_on");
        break;
    case FaceState::DD:
        face = Reversed(Darker(on, 1, 4));
        ink = C("ink_on");
        pressed = true;
        break;
    case FaceState::DX:
        face = Gradient{Mix(C("dis_top"), on.top, 1, 3), Mix(C("dis_bottom"), on.bottom, 1, 3)};
        ink = C("ink_dis");
        break;
    case FaceState::HS:
        face = Gradient{C("accent"), Mix(C("accent"), kBlack, 1, 3)};
        ink = kWhite;
        break;
    }
    const int shift = pressed ? 1 : 0;
    if (look == "key" || look == "round" || look == "title" || look == "tab" || look == "row") {
        Rect b = box;
        if (look == "round") {
            // The largest circle that fits, centred: a box of 40 by 24 gives a 24 pixel square at
            // x offset 8, and radius 12 below.
            const int d = std::min(box.w, box.h);
            b = Rect{box.x + (box.w - d) / 2, box.y + (box.h - d) / 2, d, d};
        }
        const int radius = look == "round" ? b.w / 2 : look == "title" ? 3 : look == "row" ? 3 : 5;
        r.FillRoundRect(b, radius, Gradient{C("dark"), C("dark")});
        const Rect inner = Shrink(b, 1);
        r.FillRoundRect(inner, radius - 1, face);
        // Edge colours come from the face itself and so follow the state; swapping them when
        // pressed turns the raised edge into a sunken one.
        const Rgb light = Mix(face.top, kWhite, 1, 2), dark = Mix(face.bottom, kBlack, 1, 2);
        r.BevelRoundRect(inner, radius - 1, pressed ? dark : light, pressed ? light : dark);
        // A soft sheen over the upper half of raised faces.
        if (!pressed && look != "row") {
            const Rect sheen{inner.x + 2, inner.y + 1, inner.w - 4, inner.h / 2 - 1};
            if (sheen.w > 0 && sheen.h > 0)
                for (int y = sheen.y; y < sheen.Bottom(); ++y)
                    for (int x = sheen.x; x < sheen.Right(); ++x) {
                        const int cover = RoundRectCoverage(inner, radius - 1, x, y);
                        // The white fades row by row. With a sheen 10 rows high and a coverage of
                        // 240, the top row gets 240 * 10 / 60 = 40 and the last 240 * 1 / 60 = 4.
                        r.Blend(x, y, kWhite, cover * (sheen.Bottom() - y) / (sheen.h * 6));
                    }
        }
        Content(r, b, icon, text, ink, shift);
    } else if (look == "lcd") {
        Rgb fill = C("lcd");
        if (state == FaceState::H || state == FaceState::DH) fill = Mix(C("lcd"), C("lcd_on"), 1, 8);
        if (pressed) fill = Mix(C("lcd"), kBlack, 1, 3);
        if (state == FaceState::X || state == FaceState::DX) fill = Mix(C("lcd"), C("dis_bottom"), 2, 3);
        r.FillRoundRect(box, 3, Gradient{fill, fill});
        // Passes 0 as shift, so a pressed display button shows by its darker fill alone. X dims
        // the content, while DX keeps it lit.
        Content(r, box, icon, text, state == FaceState::X ? C("lcd_off") : C("lcd_on"), 0);
    } else if (look == "check") {
        // A centred square of at most 14 pixels: a box of 20 by 16 gives side 14 at offsets 3 and
        // 1. The caller's icon and text are not used by this look.
        const int d = std::min({box.w, box.h, 14});
        const Rect b{box.x + (box.w - d) / 2, box.y + (box.h - d) / 2, d, d};
        Rgb fill = C("well");
        Rgb edge = C("dark");
        if (state == FaceState::H || state == FaceState::DH) edge = C("accent");
        if (pressed) fill = Mix(fill, kBlack, 1, 3);
        if (state == FaceState::X || state == FaceState::DX) fill = C("dis_bottom");
        r.FillRoundRect(b, 3, Gradient{edge, edge});
        r.FillRoundRect(Shrink(b, 1), 2, Gradient{Mix(fill, kBlack, 1, 3), fill});
        const bool checked = state == FaceState::DU || state == FaceState::DD || state == FaceState::DH ||
                             state == FaceState::DX;
        if (checked) Content(r, b, "check", "", state == FaceState::DX ? C("ink_dis") : C("ink_on"), shift);
    } else {
        throw std::runtime_error("unknown button look \"" + look + "\"");
    }
}

void SkinPainter::Track(Raster& r, const Rect& box) const {
    const bool horizontal = box.w >= box.h;
    const int thick = 6;
    const Rect groove = horizontal ? Rect{box.x + 2, box.y + (box.h - thick) / 2, box.w - 4, thick}
                                   : Rect{box.x + (box.w - thick) / 2, box.y + 2, thick, box.h - 4};
    r.FillRoundRect(groove, 3, Gradient{C("dark"), C("track")});
    r.BevelRoundRect(groove, 3, C("dark"), C("light"));
    // Tick marks beside the groove, every tenth of its length.
    for (int i = 0; i <= 10; ++i) {
        if (horizontal) {
            // Multiplying before dividing keeps rounding from adding up. In a groove 100 long the
            // marks lie at 3 + 93 * i / 10, which is 3, 12, 21 and so on to 96, so 3 pixels remain
            // free at both ends.
            const int x = groove.x + 3 + (groove.w - 7) * i / 10;
            r.Set(x, groove.Bottom() + 1, C("light"));
            if (i % 5 == 0) r.Set(x, groove.Bottom() + 2, C("light"));
        } else {
            const int y = groove.y + 3 + (groove.h - 7) * i / 10;
            r.Set(groove.Right() + 1, y, C("light"));
            if (i % 5 == 0) r.Set(groove.Right() + 2, y, C("light"));
        }
    }
}

Raster SkinPainter::Thumb(int w, int h, bool horizontal) const {
    Raster r(w, h, C("track"));
    const Rect box{0, 0, w, h};
    const int radius = std::min(w, h) / 3;
    r.FillRoundRect(box, radius, Gradient{C("dark"), C("dark")});
    const Gradient body{C("thumb_top"), C("thumb_bottom")};
    r.FillRoundRect(Shrink(box, 1), radius - 1, body);
    r.BevelRoundRect(Shrink(box, 1), radius - 1, Mix(body.top, kWhite, 1, 2), Mix(body.bottom, kBlack, 1, 2));
    // Three grip lines across the thumb.
    for (int i = -1; i <= 1; ++i) {
        // With horizontal set the lines are upright, three pixels apart around the middle. A thumb
        // 12 wide and 20 high has them at x = 3, 6 and 9, from y = 6 to 13.
        if (horizontal) {
            const int x = w / 2 + 3 * i;
            for (int y = h / 4 + 1; y < h - h / 4 - 1; ++y) {
                r.Set(x, y, Mix(body.bottom, kBlack, 1, 2));
                r.Set(x + 1, y, Mix(body.top, kWhite, 1, 2));
            }
        } else {
            const int y = h / 2 + 3 * i;
            for (int x = w / 4 + 1; x < w - w / 4 - 1; ++x) {
                r.Set(x, y, Mix(body.bottom, kBlack, 1, 2));
                r.Set(x, y + 1, Mix(body.top, kWhite, 1, 2));
            }
        }
    }
    // Comes last and overwrites whole pixels, so that the cut colour is never blended with another
    // and no near match is left at the corners.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (RoundRectCoverage(box, radius, x, y) < 128) r.Set(x, y, kCutColour);
    return r;
}

Raster SkinPainter::LcdDigit(int w, int h, int digit) const {
    Raster r(w, h, C("lcd"));
    // Every digit is placed by the size of lcd8, so it falls on the ghost only if its glyph has
    // the same size. A negative digit leaves the ghost alone, as the blank picture.
    const Glyph& ghost = glyphs_.Icon("lcd8");
    const int x = (w - ghost.width) / 2, y = (h - ghost.height) / 2;
    DrawGlyph(r, ghost, x, y, C("lcd_off"));
    if (digit >= 0) DrawGlyph(r, glyphs_.Icon("lcd" + std::to_string(digit)), x, y, C("lcd_on"));
    return r;
}

Raster SkinPainter::LevelBar(int w, int h, int lit, int segments) const {
    Raster r(w, h, C("lcd"));
    // Cells are one pixel narrower than the step, which makes the gap: with w = 41 and 8 segments
    // the step is 5 and the cells are 4 wide, starting at x = 1 to 36. segments must not be 0.
    const int step = (w - 1) / segments;
    for (int i = 0; i < segments; ++i) {
        Rgb c = C("lcd_off");
        if (i < lit) {
            // Red at the weak end, through amber, to green at the strong end.
            const int half = segments / 2;
            // With 8 segments half is 4, so cells 0 to 3 mix at 0/4 to 3/4 and cells 4 to 7 at 0/3
            // to 3/3. The colour depends on a cell's place and not on how many are lit.
            c = i < half ? Mix(C("ramp_low"), C("ramp_mid"), i, half)
                         : Mix(C("ramp_mid"), C("ramp_high"), i - half, segments - 1 - half);
        }
        r.FillRect(Rect{1 + i * step, 1, step - 1, h - 2}, c);
    }
    return r;
}

Raster SkinPainter::LcdIcon(int w, int h, const std::string& icon, bool dim, const std::string& colour) const {
    Raster r(w, h, C("lcd"));
    const Rgb ink = dim ? C("lcd_off") : skin_.Colour(colour);
    // Position 0 limits the search to the start of the name; "text:FM" draws the letters FM
    // instead of a glyph.
    if (icon.rfind("text:", 0) == 0) {
        const std::string text = icon.substr(5);
        DrawText(r, glyphs_, text, (w - glyphs_.TextWidth(text, 1)) / 2, (h - glyphs_.TextHeight(1)) / 2, ink);
    } else {
        const Glyph& g = glyphs_.Icon(icon);
        DrawGlyph(r, g, (w - g.width) / 2, (h - g.height) / 2, ink);
    }
    return r;
}

Raster SkinPainter::Splash(const PictureSpec& spec) const {
    Raster r(spec.w, spec.h, C("dark"));
    const Rect all{0, 0, spec.w, spec.h};
    r.FillGradient(all, Gradient{C("body_top"), C("body_bottom")});
    // A lit band across the lower third.
    const Rect band{0, spec.h * 2 / 3, spec.w, spec.h / 10};
    r.FillGradient(band, Gradient{C("accent"), Mix(C("accent"), C("body_bottom"), 2, 3)});
    r.BevelRoundRect(all, 0, C("light"), C("dark"));
    const Glyph& g = glyphs_.Icon(spec.icon);
    // The largest whole scale that fits a third of the height, but at least 1. With h = 300 and a
    // glyph 24 high it is 100 / 24 = 4, and iconY is 100 - 48 = 52.
    const int iconScale = std::max(1, spec.h / 3 / g.height);
    const int iconY = spec.h / 3 - g.height * iconScale / 2;
    DrawGlyph(r, g, spec.w / 12 + 2, iconY + 2, C("dark"), iconScale);
    DrawGlyph(r, g, spec.w / 12, iconY, C("ink_on"), iconScale);
    const int textX = spec.w / 12 + g.width * iconScale + spec.w / 16;
    int y = iconY;
    for (size_t i = 0; i < spec.lines.size(); ++i) {
        const int scale = i == 0 ? std::max(1, spec.h / 60) : std::max(1, spec.h / 100);
        DrawText(r, glyphs_, spec.lines[i], textX + 2, y + 2, C("dark"), scale);
        DrawText(r, glyphs_, spec.lines[i], textX, y, i == 0 ? C("ink_on") : C("ink"), scale);
        y += glyphs_.TextHeight(scale) + scale * 4;
    }
    return r;
}

Raster SkinPainter::Idle(const PictureSpec& spec) const {
    Raster r(spec.w, spec.h, kBlack);
    r.FillGradient(Rect{0, 0, spec.w, spec.h}, Gradient{C("idle_top"), C("idle_bottom")});
    const Glyph& g = glyphs_.Icon(spec.icon);
    const int scale = std::max(1, spec.h / 3 / g.height);
    const int x = (spec.w - g.width * scale) / 2, y = spec.h / 3 - g.height * scale / 2;
    // The shadow offset grows with the icon; at scale 1 it is 0 and the icon hides its shadow.
    DrawGlyph(r, g, x + scale / 2, y + scale / 2, kBlack, scale);
    DrawGlyph(r, g, x, y, C("accent"), scale);
    int ty = y + g.height * scale + spec.h / 12;
    for (size_t i = 0; i < spec.lines.size(); ++i) {
        // Each line is centred on its own, with smaller scales than on the splash: 5 for the first
        // and 2 for the others at h = 480. The minimum of 1 keeps text visible in a small picture.
        const int ts = i == 0 ? std::max(1, spec.h / 90) : std::max(1, spec.h / 200);
        const std::string& line = spec.lines[i];
        DrawText(r, glyphs_, line, (spec.w - glyphs_.TextWidth(line, ts)) / 2, ty, i == 0 ? C("ink") : C("ink_dis"),
                 ts);
        ty += glyphs_.TextHeight(ts) + ts * 4;
    }
    return r;
}

}  // namespace skingen
