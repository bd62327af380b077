/*
 * Parses the layout text in one pass into plain structs; look, icon and colour names are taken as
 * written. ReadSkinLayouts wraps each input line in a Line, which splits it into words, and the
 * first word selects the branch that converts the rest, with ReadObject handling the object lines.
 * The current position is simply the last skin and its last group, so a skin line must precede its
 * content and a group line whatever belongs to that group. Faults leave by exception, without a
 * partial result.
 */
#include "SkinLayout.h"

#include <algorithm>
#include <cstdio>
#include <sstream>
#include <stdexcept>

namespace skingen {
namespace {

[[noreturn]] void Fail(int line, const std::string& what) {
    throw std::runtime_error("layout line " + std::to_string(line) + ": " + what);
}

// Also applies to words that came out of quotes, so a text cannot contain a literal underscore.
std::string Spaced(std::string text) {
    std::replace(text.begin(), text.end(), '_', ' ');
    return text;
}

// Words are split once, and index 0 is the keyword. The accessors check the index and the form of
// a word themselves and fail with the line number, so callers need not test the count first.
class Line {
public:
    Line(const std::string& text, int number) : number_(number) {
        std::istringstream in(text);
        for (std::string w; in >> w;) {
            // A word in double quotes may hold blanks.
            if (w[0] == '"') {
                std::string rest;
                // Adds stream words until one ends in a quote, so a run of blanks inside the
                // quotes shrinks to one. The size test keeps a lone quote, which both starts and
                // ends the word, from counting as closed.
                while (w.size() < 2 || w.back() != '"') {
                    if (!(in >> rest)) Fail(number, "a quote is not closed");
                    w += " " + rest;
                }
                w = w.substr(1, w.size() - 2);
            }
            words_.push_back(w);
        }
    }
    int Number() const { return number_; }
    size_t Size() const { return words_.size(); }
    const std::string& Word(size_t i) const {
        if (i >= words_.size()) Fail(number_, "too few words for \"" + words_[0] + "\"");
        return words_[i];
    }
    int Int(size_t i) const {
        const std::string& w = Word(i);
        size_t used = 0;
        int v = 0;
        try {
            v = std::stoi(w, &used);
        } catch (const std::exception&) {
            used = 0;
        }
        // stoi stops at the first character it cannot use, so comparing lengths rejects a partly
        // numeric word: "12px" uses 2 of 4 characters. For "abc" stoi throws, used is 0 against 3,
        // and the same test fails.
        if (used != w.size()) Fail(number_, "\"" + w + "\" is not a number");
        return v;
    }
    Rect RectAt(size_t i) const { return Rect{Int(i), Int(i + 1), Int(i + 2), Int(i + 3)}; }
    // Trailing words from `from`: "k=v" options and bare flags.
    std::map<std::string, std::string> Options(size_t from) const {
        std::map<std::string, std::string> out;
        for (size_t i = from; i < words_.size(); ++i) {
            // Splits at the first '=', so a value may hold more of them. A repeated key keeps its
            // last value, and a bare flag is stored as "1", which OptionInt would read as the
            // number 1.
            const auto eq = words_[i].find('=');
            if (eq == std::string::npos)
                out[words_[i]] = "1";
            else
                out[words_[i].substr(0, eq)] = words_[i].substr(eq + 1);
        }
        return out;
    }
    int OptionInt(const std::map<std::string, std::string>& options, const std::string& key) const {
        const auto found = options.find(key);
        if (found == options.end()) return 0;
        try {
            return std::stoi(found->second);
        } catch (const std::exception&) {
            Fail(number_, key + "= needs a number");
        }
    }

private:
    int number_;
    std::vector<std::string> words_;
};

// Without this check a misspelt option would sit in the map unread and the object would quietly
// keep its default.
void CheckKnown(const Line& line, const std::map<std::string, std::string>& options,
                std::initializer_list<const char*> known) {
    for (const auto& option : options) {
        if (std::none_of(known.begin(), known.end(), [&](const char* k) { return option.first == k; }))
            Fail(line.Number(), "unknown option \"" + option.first + "\"");
    }
}

// Words 1 to 5 are the name and the box. A button has its look as word 6 and options from word 7;
// the other kinds have options from word 6.
SkinObject ReadObject(const Line& line, ObjectKind kind) {
    SkinObject o;
    o.kind = kind;
    o.name = line.Word(1);
    o.rect = line.RectAt(2);
    if (o.rect.w <= 0 || o.rect.h <= 0) Fail(line.Number(), "an object needs a width and a height");
    size_t next = 6;
    if (kind == ObjectKind::Btn) o.look = line.Word(next++);
    const auto options = line.Options(next);
    // An option that belongs to another kind is refused here, such as icon= on an info line, so
    // the reads below can treat the kinds alike.
    switch (kind) {
    case ObjectKind::Btn:
        CheckKnown(line, options, {"icon", "text", "checked", "mask", "move"});
        break;
    case ObjectKind::Info:
        CheckKnown(line, options, {"move", "zoom", "face"});
        break;
    case ObjectKind::Sld:
        CheckKnown(line, options, {"type", "thumb", "loc", "move", "zoom"});
        break;
    case ObjectKind::Zoom:
        CheckKnown(line, options, {"loc"});
        break;
    case ObjectKind::Bmp:
        break;
    }
    if (options.count("icon")) o.icon = options.at("icon");
    if (options.count("text")) o.text = Spaced(options.at("text"));
    if (options.count("face")) o.face = options.at("face");
    o.checked = options.count("checked") > 0;
    o.mask = options.count("mask") > 0;
    o.move = line.OptionInt(options, "move");
    o.zoom = line.OptionInt(options, "zoom");
    o.sliderType = line.OptionInt(options, "type");
    o.sliderLoc = line.OptionInt(options, "loc");
    o.location = o.sliderLoc;
    if (kind == ObjectKind::Sld) {
        const auto thumb = options.find("thumb");
        // The missing option is tested first, since the iterator must not be read at end(). For a
        // slider of 100 by 10, thumb=20x10 passes, while thumb=20x12 is too high and thumb=20
        // yields one number instead of two.
        if (thumb == options.end() || std::sscanf(thumb->second.c_str(), "%dx%d", &o.thumbW, &o.thumbH) != 2 ||
            o.thumbW <= 0 || o.thumbH <= 0 || o.thumbW > o.rect.w || o.thumbH > o.rect.h)
            Fail(line.Number(), "a slider needs thumb=<w>x<h> no larger than the slider");
    }
    return o;
}

}  // namespace

Rgb SkinLayout::Colour(const std::string& name) const {
    const auto found = palette.find(name);
    // The layout reader does not compare colour names with the palette, so a wrong name surfaces
    // when something asks for it; by then the line is unknown and the message gives the folder.
    if (found == palette.end()) throw std::runtime_error("skin " + folder + " has no colour \"" + name + "\"");
    return found->second;
}

std::vector<SkinLayout> ReadSkinLayouts(std::istream& in) {
    std::vector<SkinLayout> skins;
    std::string text;
    int number = 0;
    while (std::getline(in, text)) {
        ++number;
        if (!text.empty() && text.back() == '\r') text.pop_back();
        const Line line(text, number);
        // The size test must come first, as an empty line has no word 0. A '#' starts a comment
        // only at the beginning of the line's first word.
        if (line.Size() == 0 || line.Word(0)[0] == '#') continue;
        const std::string& what = line.Word(0);
        if (what == "skin") {
            skins.push_back(SkinLayout{});
            skins.back().folder = line.Word(1);
            skins.back().sknFile = line.Word(2);
            continue;
        }
        if (skins.empty()) Fail(number, "\"" + what + "\" before any skin");
        // Taken afresh for each line, because adding a skin can move the vector's elements and
        // leave an older reference dangling.
        SkinLayout& skin = skins.back();
        if (what == "colour") {
            try {
                skin.palette[line.Word(1)] = ParseRgb(line.Word(2));
            } catch (const std::runtime_error& e) {
                Fail(number, e.what());
            }
        } else if (what == "picture") {
            PictureSpec p{line.Word(1), line.Word(2), line.Int(3), line.Int(4), line.Word(5), {}};
            for (size_t i = 6; i < line.Size(); ++i) p.lines.push_back(Spaced(line.Word(i)));
            if (p.w <= 0 || p.h <= 0 || (p.kind != "splash" && p.kind != "idle"))
                Fail(number, "picture <file> <splash|idle> <w> <h> <icon> <text>...");
            skin.pictures.push_back(p);
        } else if (what == "cursor") {
            skin.cursors.emplace_back(line.Word(1), line.Word(2));
        } else if (what == "picset") {
            PictureSet s;
            s.prefix = line.Word(1);
            s.w = line.Int(2);
            s.h = line.Int(3);
            s.look = line.Word(4);
            const auto options = line.Options(5);
            CheckKnown(line, options, {"icon", "text", "checked", "highlight"});
            if (options.count("icon")) s.icon = options.at("icon");
            if (options.count("text")) s.text = Spaced(options.at("text"));
            s.checked = options.count("checked") > 0;
            s.highlight = options.count("highlight") > 0;
            skin.pictureSets.push_back(s);
        } else if (what == "group") {
            skin.groups.push_back(SkinGroupLayout{});
            skin.groups.back().name = line.Word(1);
        } else {
            if (skin.groups.empty()) Fail(number, "\"" + what + "\" before any group");
            SkinGroupLayout& group = skin.groups.back();
            if (what == "key") {
                group.keys.emplace_back(line.Word(1), line.Word(2));
            } else if (what == "window") {
                group.width = line.Int(1);
                group.height = line.Int(2);
                group.radius = line.Int(3);
                if (group.width <= 0 || group.height <= 0) Fail(number, "window needs a size");
            } else if (what == "outline") {
                group.outline.push_back(RoundRect{line.RectAt(1), line.Int(5)});
            } else if (what == "mask") {
                MaskSpec m;
                m.name = line.Word(1);
                m.whole = line.Word(2) == "all";
                if (!m.whole) m.part = RoundRect{line.RectAt(2), line.Int(6)};
                group.masks.push_back(m);
            } else if (what == "panel") {
                group.decorations.push_back(Decoration{Decoration::Panel, line.RectAt(1), line.Word(5), {}, 1});
            } else if (what == "text" || what == "icon") {
                Decoration d;
                d.kind = what == "text" ? Decoration::Text : Decoration::Icon;
                d.rect = Rect{line.Int(1), line.Int(2), 0, 0};
                d.scale = line.Int(3);
                d.look = line.Word(4);
                // Icon names keep their underscores and are passed on as written.
                d.what = what == "text" ? Spaced(line.Word(5)) : line.Word(5);
                group.decorations.push_back(d);
            } else if (what == "sheet") {
                group.sheet = line.Word(1);
            } else if (what == "digits") {
                group.sheetItems.push_back(SheetItem{SheetItem::Digits, line.Word(1), 11, line.Int(2), line.Int(3), {}, false});
            } else if (what == "bars") {
                group.sheetItems.push_back(
                    SheetItem{SheetItem::Bars, line.Word(1), line.Int(2), line.Int(3), line.Int(4), {}, false});
            } else if (what == "lcdicon") {
                const auto options = line.Options(5);
                CheckKnown(line, options, {"dim", "colour"});
                SheetItem item{SheetItem::LcdIcon, line.Word(1), 1, line.Int(2), line.Int(3), line.Word(4),
                               options.count("dim") > 0};
                if (options.count("colour")) item.colour = options.at("colour");
                group.sheetItems.push_back(item);
            } else if (what == "button") {
                group.objects.push_back(ReadObject(line, ObjectKind::Btn));
            } else if (what == "info") {
                group.objects.push_back(ReadObject(line, ObjectKind::Info));
            } else if (what == "slider") {
                group.objects.push_back(ReadObject(line, ObjectKind::Sld));
            } else if (what == "zoom") {
                group.objects.push_back(ReadObject(line, ObjectKind::Zoom));
            } else {
                Fail(number, "unknown keyword \"" + what + "\"");
            }
        }
    }
    // Runs after the whole input because the window line may stand anywhere in its group. A window
    // line never leaves a width of 0, so 0 means that the group had none.
    for (const SkinLayout& skin : skins)
        for (const SkinGroupLayout& group : skin.groups)
            if (group.width == 0) throw std::runtime_error("group " + group.name + " has no window line");
    return skins;
}

}  // namespace skingen
