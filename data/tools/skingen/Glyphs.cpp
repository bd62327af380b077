/*
 * Parses the text tables of letters and pictograms into a GlyphSet, and measures and draws them on
 * a Raster. ReadGlyphs fills the two maps, and the drawing calls then only read them. TextWidth
 * and DrawText share the same fallback and spacing rules, so a change to one must be made in the
 * other or measured text will no longer match drawn text.
 */
#include "Glyphs.h"

#include <stdexcept>

namespace skingen {
namespace {

[[noreturn]] void Fail(int line, const std::string& what) {
    throw std::runtime_error("line " + std::to_string(line) + ": " + what);
}

// Tells a row from a comment, since both may begin with '#'. "#..#" is a row; "# note" is not,
// because of the space and letters. A line of nothing but '#' also counts as a row.
bool IsRow(const std::string& line) {
    return !line.empty() && line.find_first_not_of(".#+") == std::string::npos;
}

}  // namespace

const Glyph& GlyphSet::Icon(const std::string& name) const {
    const auto found = icons.find(name);
    if (found == icons.end()) throw std::runtime_error("no pictogram named \"" + name + "\"");
    return found->second;
}

int GlyphSet::TextWidth(const std::string& text, int scale) const {
    int width = 0;
    for (char ch : text) {
        auto found = letters.find(ch);
        if (found == letters.end()) found = letters.find('0');
        width += (found == letters.end() ? 0 : found->second.width + 1) * scale;
    }
    // Drops the gap after the last letter. Two letters 4 wide at scale 2 add up to (5 + 5) * 2 =
    // 20, which gives 18.
    return width > 0 ? width - scale : 0;
}

int GlyphSet::TextHeight(int scale) const {
    const auto found = letters.find('0');
    return found == letters.end() ? 0 : found->second.height * scale;
}

GlyphSet ReadGlyphs(std::istream& in) {
    GlyphSet set;
    // Points at the glyph whose rows are being read. It stays valid while other glyphs are added,
    // because a std::map does not move its elements.
    Glyph* open = nullptr;
    int lineNo = 0;
    std::string line;
    // Run at each new heading and once at the end of input, so the last glyph is checked as well.
    auto finish = [&](int at) {
        if (open && open->height == 0) Fail(at, "a glyph without rows");
    };
    while (std::getline(in, line)) {
        ++lineNo;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || (line[0] == '#' && !IsRow(line))) continue;
        if (IsRow(line)) {
            if (!open) Fail(lineNo, "a row before any glyph heading");
            if (open->height > 0 && static_cast<int>(line.size()) != open->width)
                Fail(lineNo, "row length differs from the glyph's first row");
            open->width = static_cast<int>(line.size());
            for (char c : line) open->ink.push_back(c == '#' ? 255 : c == '+' ? 128 : 0);
            ++open->height;
        } else if (line.rfind("char ", 0) == 0) {
            finish(lineNo);
            const std::string what = line.substr(5);
            if (what != "space" && what.size() != 1) Fail(lineNo, "char takes one character or \"space\"");
            const char key = what == "space" ? ' ' : what[0];
            // Must come before the operator[] below, which creates the entry and would make every
            // character look like a duplicate.
            if (set.letters.count(key)) Fail(lineNo, "the character is given twice");
            open = &set.letters[key];
        } else if (line.rfind("icon ", 0) == 0) {
            finish(lineNo);
            const std::string name = line.substr(5);
            if (name.empty() || set.icons.count(name)) Fail(lineNo, "icon needs a name of its own");
            open = &set.icons[name];
        } else {
            Fail(lineNo, "expected \"char\", \"icon\" or a row");
        }
    }
    finish(lineNo);
    return set;
}

void DrawGlyph(Raster& raster, const Glyph& glyph, int x, int y, Rgb c, int scale) {
    for (int gy = 0; gy < glyph.height; ++gy)
        for (int gx = 0; gx < glyph.width; ++gx) {
            const int ink = glyph.At(gx, gy);
            if (ink == 0) continue;
            for (int sy = 0; sy < scale; ++sy)
                for (int sx = 0; sx < scale; ++sx) raster.Blend(x + gx * scale + sx, y + gy * scale + sy, c, ink);
        }
}

void DrawText(Raster& raster, const GlyphSet& glyphs, const std::string& text, int x, int y, Rgb c, int scale) {
    for (char ch : text) {
        auto found = glyphs.letters.find(ch);
        if (found == glyphs.letters.end()) found = glyphs.letters.find('0');
        if (found == glyphs.letters.end()) continue;
        // Spaces and unknown characters draw nothing but still move x on. A space without a glyph
        // of its own takes the width of '0'.
        if (ch != ' ' && glyphs.letters.count(ch)) DrawGlyph(raster, found->second, x, y, c, scale);
        x += (found->second.width + 1) * scale;
    }
}

}  // namespace skingen
