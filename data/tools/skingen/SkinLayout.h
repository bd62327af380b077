// The layout description of the shipped skins: one text file naming every
// skin folder, its pictures, cursors and picture sets, and for each skinned
// window (group) its size, shape, decoration and objects. The builder turns
// it into the .SKN file and the pictures (SkinBuilder.h).
//
//   # comment                      words are separated by blanks; a word in
//                                  double quotes may hold blanks; in texts
//                                  an underscore stands for a blank
//   skin <folder> <file.SKN>
//   colour <name> <RRGGBB>         a colour of the skin's palette
//   picture <file> <splash|idle> <w> <h> <icon> <text> [<text>]
//   cursor <file> <text picture>   (path beside the layout file)
//   picset <prefix> <w> <h> <look> [icon=<name>] [text=<t>] [checked] [highlight]
//   group <name>
//   key <KEY> <value>              a key of the group's section, as written
//   window <w> <h> <radius>        the normal background picture
//   outline <x> <y> <w> <h> <r>    part of the window's shape (a union)
//   mask <object> all | <x> <y> <w> <h> <r>
//   panel <x> <y> <w> <h> <raised|well|lcd|flat|paper|frame|groove>
//   text <x> <y> <scale> <colour> <text>
//   icon <x> <y> <scale> <colour> <icon>
//   sheet <name>                   the picture the named bitmaps are cut from
//   digits <prefix> <w> <h>        <prefix>0 .. <prefix>9 and <prefix>NULL
//   bars <prefix> <count> <w> <h>  <prefix>0 .. <prefix><count-1>
//   lcdicon <name> <w> <h> <icon> [dim] [colour=<name>]   (icon "text:<t>" draws letters)
//   button <name> <x> <y> <w> <h> <look> [icon=] [text=] [checked] [mask] [move=]
//   info <name> <x> <y> <w> <h> [move=] [zoom=] [face=<named bitmap shown in the background>]
//   slider <name> <x> <y> <w> <h> type=<n> thumb=<w>x<h> [loc=] [move=] [zoom=]
//   zoom <name> <x> <y> <w> <h> loc=<n>
#pragma once

#include <istream>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "Raster.h"

namespace skingen {

enum class ObjectKind { Bmp, Btn, Info, Sld, Zoom };

struct SkinObject {
    ObjectKind kind = ObjectKind::Btn;
    std::string name;
    Rect rect;
    std::string look;
    std::string icon;
    std::string text;
    std::string face;
    bool checked = false;
    bool mask = false;
    int move = 0;
    int zoom = 0;
    int sliderType = 0;
    int sliderLoc = 0;
    int location = 0;
    int thumbW = 0;
    int thumbH = 0;
};

struct RoundRect {
    Rect rect;
    int radius = 0;
};

struct MaskSpec {
    std::string name;
    bool whole = true;  // the whole outline, else the outline inside `part`
    RoundRect part;
};

struct Decoration {
    enum Kind { Panel, Text, Icon } kind = Panel;
    Rect rect;          // panel box; text and icon use x, y
    std::string look;   // panel look, colour name of a text or icon
    std::string what;   // text or icon name
    int scale = 1;
};

struct SheetItem {
    enum Kind { Digits, Bars, LcdIcon } kind = Digits;
    std::string name;  // the name, or the prefix of a series
    int count = 0;
    int w = 0, h = 0;
    std::string icon;
    bool dim = false;
    std::string colour = "lcd_on";
};

struct SkinGroupLayout {
    std::string name;
    std::vector<std::pair<std::string, std::string>> keys;
    int width = 0, height = 0, radius = 0;
    std::vector<RoundRect> outline;
    std::vector<MaskSpec> masks;
    std::vector<Decoration> decorations;
    std::string sheet;
    std::vector<SheetItem> sheetItems;
    std::vector<SkinObject> objects;
};

struct PictureSpec {
    std::string file, kind;
    int w = 0, h = 0;
    std::string icon;
    std::vector<std::string> lines;
};

struct PictureSet {
    std::string prefix;
    int w = 0, h = 0;
    std::string look, icon, text;
    bool checked = false, highlight = false;
};

struct SkinLayout {
    std::string folder, sknFile;
    std::map<std::string, Rgb> palette;
    std::vector<PictureSpec> pictures;
    std::vector<std::pair<std::string, std::string>> cursors;  // file, source
    std::vector<PictureSet> pictureSets;
    std::vector<SkinGroupLayout> groups;

    Rgb Colour(const std::string& name) const;  // throws when not in the palette
};

// Throws std::runtime_error naming the line of the first fault.
std::vector<SkinLayout> ReadSkinLayouts(std::istream& in);

}  // namespace skingen
