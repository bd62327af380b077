/*
 * Builds the files of each skin in memory from its layout and the shared glyphs, then writes them
 * to the skin's folder. For each group, AllSheets checks the layout, paints the background, makes
 * the named bitmaps and packs them into a sheet. Description needs the places set by that packing,
 * so it runs afterwards. BuildSkin then adds state pictures, masks, slider parts, picture sets,
 * single pictures and cursors, and WriteSkins stores the result. The vectors of pieces, sheets and
 * backgrounds are parallel to the skin's groups and share one index.
 */
#include "SkinBuilder.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "IconFile.h"
#include "SkinPainter.h"
#include "TextPicture.h"

namespace skingen {
namespace {

constexpr Rgb kKeep{255, 255, 255};
constexpr Rgb kMaskCut{0, 0, 0};

// A named bitmap of the group's sheet: its name and its place there.
struct SheetPiece {
    std::string name;
    Raster picture;
    // Empty until PackSheet sets it; the description reads it afterwards.
    Rect place;
};

struct StateFile {
    FaceState state;
    const char* suffix;
};
// The order matters: BaseNames lists these suffixes first, so they become BASE_0 to BASE_3 in the
// description.
constexpr StateFile kGroupStates[] = {{FaceState::U, "_Base_Normal"},
                                      {FaceState::D, "_Base_MouseDown"},
                                      {FaceState::H, "_Base_MouseOver"},
                                      {FaceState::X, "_Base_Gray"}};
constexpr FaceState kCheckedStates[] = {FaceState::DU, FaceState::DD, FaceState::DH, FaceState::DX};

// The files are keyed by name, and emplace does not replace an existing entry. A clash therefore
// stops the build instead of silently losing one of the pictures.
void Add(SkinFiles& files, const std::string& name, std::vector<uint8_t> bytes) {
    if (!files.emplace(name, std::move(bytes)).second) throw std::runtime_error("two parts write " + name);
}

// The order of the result fixes the BMP_ numbers in the description: sheet items in layout order
// first, then the checked button faces.
std::vector<SheetPiece> SheetPieces(const SkinGroupLayout& group, const SkinPainter& painter, const Raster& background) {
    std::vector<SheetPiece> pieces;
    for (const SheetItem& item : group.sheetItems) {
        switch (item.kind) {
        case SheetItem::Digits:
            for (int d = 0; d < 10; ++d)
                pieces.push_back({item.name + std::to_string(d), painter.LcdDigit(item.w, item.h, d), {}});
            // Digits give eleven pieces: 0 to 9 with the digit added to the name, and this one,
            // drawn for -1 and named with "NULL".
            pieces.push_back({item.name + "NULL", painter.LcdDigit(item.w, item.h, -1), {}});
            break;
        case SheetItem::Bars:
            // The last argument is the highest index, not the count: five bars are drawn as 0 to 4
            // of 4.
            for (int i = 0; i < item.count; ++i)
                pieces.push_back({item.name + std::to_string(i), painter.LevelBar(item.w, item.h, i, item.count - 1), {}});
            break;
        case SheetItem::LcdIcon:
            pieces.push_back({item.name, painter.LcdIcon(item.w, item.h, item.icon, item.dim, item.colour), {}});
            break;
        }
    }
    // Checked faces of buttons, over the button's piece of the background.
    for (const SkinObject& o : group.objects) {
        if (o.kind != ObjectKind::Btn || !o.checked) continue;
        for (FaceState state : kCheckedStates) {
            // The face is painted over a copy of the background beneath the button, so whatever
            // the face leaves uncovered matches the window. The copy has its own origin, hence the
            // rectangle at 0, 0 below.
            Raster face = background.Crop(o.rect);
            painter.Face(face, Rect{0, 0, o.rect.w, o.rect.h}, o.look, state, o.icon, o.text);
            pieces.push_back({o.name + FaceSuffix(state), face, {}});
        }
    }
    return pieces;
}

// Places the pieces in rows, left to right, two pixels apart; returns the sheet.
Raster PackSheet(std::vector<SheetPiece>& pieces, Rgb fill) {
    // At least 256 wide, and wider when a piece needs it. The 4 is the two-pixel margin on both
    // sides, so any piece fits in a row of its own.
    int width = 256;
    for (const SheetPiece& p : pieces) width = std::max(width, p.picture.Width() + 4);
    int x = 2, y = 2, rowHeight = 0;
    for (SheetPiece& p : pieces) {
        // With pieces 100 wide in a sheet of 256, the first two start at 2 and 104. The third
        // would start at 206 and need 308, so it opens a new row.
        if (x + p.picture.Width() + 2 > width) {
            x = 2;
            y += rowHeight + 2;
            rowHeight = 0;
        }
        p.place = Rect{x, y, p.picture.Width(), p.picture.Height()};
        x += p.picture.Width() + 2;
        rowHeight = std::max(rowHeight, p.picture.Height());
    }
    // The height is known only after all pieces are placed, so pasting takes a second pass.
    Raster sheet(width, y + rowHeight + 2, fill);
    for (const SheetPiece& p : pieces) sheet.Paste(p.picture, p.place.x, p.place.y);
    return sheet;
}

// Writes left, top, right and bottom, not a size: x 10, y 20, w 30, h 40 becomes
// name[10,20,40,60].
std::string NamedRect(const std::string& name, const Rect& r) {
    return name + "[" + std::to_string(r.x) + "," + std::to_string(r.y) + "," + std::to_string(r.Right()) + "," +
           std::to_string(r.Bottom()) + "]";
}

std::vector<std::string> BaseNames(const SkinGroupLayout& group) {
    std::vector<std::string> names;
    for (const StateFile& s : kGroupStates) names.push_back(group.name + s.suffix);
    for (const MaskSpec& m : group.masks) names.push_back(m.name);
    // Four state pictures and two masks fill the six entries. The check has to precede the resize,
    // which would otherwise cut off further masks unnoticed; unused entries become empty names.
    if (names.size() > 6) throw std::runtime_error("group " + group.name + " has more than two masks");
    names.resize(6);
    return names;
}

class DescriptionWriter {
public:
    // Puts a blank line before every section but the first.
    void Section(const std::string& name) {
        if (!out_.str().empty()) out_ << "\r\n";
        out_ << "[" << name << "]\r\n";
    }
    void Key(const std::string& key, const std::string& value) { out_ << key << "=" << value << "\r\n"; }
    void Key(const std::string& key, int value) { Key(key, std::to_string(value)); }
    std::string Text() const { return out_.str(); }

private:
    std::ostringstream out_;
};

int Count(const SkinGroupLayout& group, ObjectKind kind) {
    return static_cast<int>(std::count_if(group.objects.begin(), group.objects.end(),
                                          [&](const SkinObject& o) { return o.kind == kind; }));
}

// Writes the skin's description as INI-like text with CRLF line ends. The sheets must be parallel
// to the skin's groups and already packed, since the bitmap rectangles come from their places.
std::string Description(const SkinLayout& skin, const std::vector<std::vector<SheetPiece>>& sheets) {
    DescriptionWriter w;
    w.Section("GROUP");
    w.Key("GROUP_NUM", static_cast<int>(skin.groups.size()));
    for (size_t g = 0; g < skin.groups.size(); ++g) {
        const SkinGroupLayout& group = skin.groups[g];
        const std::vector<SheetPiece>& sheet = sheets[g];
        const std::string section = "GROUP_" + std::to_string(g);
        const int bmp = static_cast<int>(sheet.size()), btn = Count(group, ObjectKind::Btn),
                  info = Count(group, ObjectKind::Info), sld = Count(group, ObjectKind::Sld),
                  zoom = Count(group, ObjectKind::Zoom);
        w.Section(section);
        w.Key("GROUP_NAME", group.name);
        // The 6 counts the base entries, which are written even when some are empty. Eleven
        // bitmaps, three buttons and one slider give 6 + 11 + 3 + 1 = 21.
        w.Key("GROUP_SIZE", 6 + bmp + btn + info + sld + zoom);
        w.Key("BMP_SIZE", bmp);
        w.Key("BTN_SIZE", btn);
        w.Key("INFO_SIZE", info);
        w.Key("SLD_SIZE", sld);
        w.Key("ZOOM_SIZE", zoom);
        w.Key("EDIT_SIZE", 0);
        // "@name" stands for a palette colour, written as a COLORREF.
        for (const auto& [key, value] : group.keys)
            w.Key(key, value.rfind('@', 0) == 0 ? std::to_string(ColorRef(skin.Colour(value.substr(1)))) : value);

        w.Section(section + "_BASE");
        const std::vector<std::string> bases = BaseNames(group);
        for (size_t i = 0; i < bases.size(); ++i) w.Key("BASE_" + std::to_string(i), bases[i]);

        if (bmp > 0) {
            w.Section(section + "_BMP");
            w.Key("BMP_BASEBMP", group.sheet);
            for (int i = 0; i < bmp; ++i) w.Key("BMP_" + std::to_string(i), NamedRect(sheet[i].name, sheet[i].place));
        }
        struct KindSection {
            ObjectKind kind;
            const char* word;
        };
        for (const KindSection& k : {KindSection{ObjectKind::Btn, "BTN"}, KindSection{ObjectKind::Info, "INFO"},
                                     KindSection{ObjectKind::Sld, "SLD"}, KindSection{ObjectKind::Zoom, "ZOOM"}}) {
            // A kind without objects gets no section; its size of 0 is already in the group's
            // section.
            if (Count(group, k.kind) == 0) continue;
            w.Section(section + "_" + k.word);
            // Numbers restart for each kind and count only objects of that kind, in layout order.
            // They must end at the count written in the group's section.
            int i = 0;
            for (const SkinObject& o : group.objects) {
                if (o.kind != k.kind) continue;
                const std::string key = std::string(k.word) + "_" + std::to_string(i++);
                w.Key(key, NamedRect(o.name, o.rect));
                switch (o.kind) {
                case ObjectKind::Btn:
                    w.Key(key + "_MOVETYPE", o.move);
                    break;
                case ObjectKind::Info:
                    w.Key(key + "_MOVETYPE", o.move);
                    w.Key(key + "_ZOOMTYPE", o.zoom);
                    break;
                case ObjectKind::Sld:
                    w.Key(key + "_SLDTYPE", o.sliderType);
                    w.Key(key + "_MOVETYPE", o.move);
                    w.Key(key + "_ZOOMTYPE", o.zoom);
                    w.Key(key + "_SLDLOCTYPE", o.sliderLoc);
                    w.Key(key + "_SLDBEGINANGLE", 0);
                    w.Key(key + "_SLDENDANGLE", 0);
                    break;
                case ObjectKind::Zoom:
                    w.Key(key + "_LOCATIONTYPE", o.location);
                    break;
                case ObjectKind::Bmp:
                    break;
                }
            }
        }
    }
    return w.Text();
}

// Runs before anything of the group is painted, so a layout fault is reported with the group's
// name.
void CheckGroup(const SkinGroupLayout& group) {
    const Rect window{0, 0, group.width, group.height};
    for (const SkinObject& o : group.objects)
        if (!window.Contains(o.rect)) throw std::runtime_error(group.name + ": " + o.name + " lies outside the window");
    if (group.outline.empty()) throw std::runtime_error(group.name + " has no outline");
    if (!group.sheetItems.empty() && group.sheet.empty())
        throw std::runtime_error(group.name + " has named bitmaps but no sheet");
}

// Returns the packed pieces of each group. Either output pointer may be null when the caller does
// not want those pictures.
std::vector<std::vector<SheetPiece>> AllSheets(const SkinLayout& skin, const SkinPainter& painter,
                                               std::vector<Raster>* sheetsOut, std::vector<Raster>* backgrounds) {
    std::vector<std::vector<SheetPiece>> all;
    for (const SkinGroupLayout& group : skin.groups) {
        CheckGroup(group);
        Raster background = painter.Background(group);
        // Made before the resting pictures are pasted below, so checked faces are cut from the
        // bare background.
        std::vector<SheetPiece> pieces = SheetPieces(group, painter, background);
        // Pictures shown at rest: the background holds them until the
        // window puts its own pictures in.
        for (const SkinObject& o : group.objects) {
            if (o.face.empty()) continue;
            // The name may be that of a checked button face as well as a sheet item, since both
            // are in the list by now.
            const auto found = std::find_if(pieces.begin(), pieces.end(), [&](const SheetPiece& p) { return p.name == o.face; });
            if (found == pieces.end()) throw std::runtime_error(o.name + ": no named bitmap \"" + o.face + "\"");
            background.Paste(found->picture, o.rect.x, o.rect.y);
        }
        Raster sheet = PackSheet(pieces, skin.Colour("dark"));
        if (sheetsOut) sheetsOut->push_back(sheet);
        if (backgrounds) backgrounds->push_back(background);
        // Moved only after PackSheet has set the places, and last in the loop because pieces is
        // not usable afterwards.
        all.push_back(std::move(pieces));
    }
    return all;
}

}  // namespace

SkinFiles BuildSkin(const SkinLayout& skin, const GlyphSet& glyphs, const std::string& sourceDir) {
    SkinFiles files;
    const SkinPainter painter(skin, glyphs);
    std::vector<Raster> sheets, backgrounds;
    const auto pieces = AllSheets(skin, painter, &sheets, &backgrounds);
    Add(files, skin.sknFile, [&] {
        const std::string text = Description(skin, pieces);
        return std::vector<uint8_t>(text.begin(), text.end());
    }());

    for (size_t g = 0; g < skin.groups.size(); ++g) {
        const SkinGroupLayout& group = skin.groups[g];
        const Raster& background = backgrounds[g];
        for (const StateFile& s : kGroupStates) {
            // Each state starts from a fresh copy of the background, so no face of one state shows
            // through in another.
            Raster state = background;
            for (const SkinObject& o : group.objects)
                if (o.kind == ObjectKind::Btn) painter.Face(state, o.rect, o.look, s.state, o.icon, o.text);
            Add(files, group.name + s.suffix + ".bmp", state.ToBmp());
        }
        for (const MaskSpec& m : group.masks) {
            Raster mask(group.width, group.height, kMaskCut);
            for (int y = 0; y < group.height; ++y)
                for (int x = 0; x < group.width; ++x) {
                    // The mask has two colours, so smooth coverage is cut at 128. For the part
                    // this means at least 9 of 16 samples, as 8 give 127 and 9 give 143.
                    const bool inPart = m.whole || RoundRectCoverage(m.part.rect, m.part.radius, x, y) >= 128;
                    // A pixel is kept only if it lies in both the mask's part and the window's
                    // outline; the rest stays in the cut colour set at creation.
                    if (inPart && painter.OutlineCoverage(group, x, y) >= 128) mask.Set(x, y, kKeep);
                }
            Add(files, m.name + ".bmp", mask.ToBmp());
        }
        // A group without pieces still has a small blank sheet in the vector to keep the indexes
        // aligned, but no file is written for it.
        if (!pieces[g].empty()) Add(files, group.sheet + ".bmp", sheets[g].ToBmp());
        for (const SkinObject& o : group.objects) {
            if (o.kind == ObjectKind::Sld) {
                Add(files, o.name + "_Base.bmp", background.Crop(o.rect).ToBmp());
                // The last argument is true for a slider at least as wide as it is high.
                Add(files, o.name + ".bmp", painter.Thumb(o.thumbW, o.thumbH, o.rect.w >= o.rect.h).ToBmp());
            }
            if (o.kind == ObjectKind::Btn && o.mask) {
                // Round buttons: everything beyond the circle is cut.
                Raster mask(o.rect.w, o.rect.h, kKeep);
                // The largest circle that fits, centred: a 30 x 20 button gets diameter 20 at x 5,
                // y 0.
                const int d = std::min(o.rect.w, o.rect.h);
                const Rect circle{(o.rect.w - d) / 2, (o.rect.h - d) / 2, d, d};
                for (int y = 0; y < o.rect.h; ++y)
                    for (int x = 0; x < o.rect.w; ++x)
                        if (RoundRectCoverage(circle, d / 2, x, y) < 128) mask.Set(x, y, kCutColour);
                Add(files, o.name + "_Mask.bmp", mask.ToBmp());
            }
        }
    }

    for (const PictureSet& set : skin.pictureSets) {
        std::vector<FaceState> states = {FaceState::U, FaceState::D, FaceState::H, FaceState::X};
        // Checked faces are added to the four plain states, and the highlight state comes on top
        // of either choice.
        if (set.checked) states.insert(states.end(), std::begin(kCheckedStates), std::end(kCheckedStates));
        if (set.highlight) states.push_back(FaceState::HS);
        for (FaceState state : states) {
            Raster face(set.w, set.h, skin.Colour("behind"));
            painter.Face(face, Rect{0, 0, set.w, set.h}, set.look, state, set.icon, set.text);
            Add(files, set.prefix + FaceSuffix(state) + ".bmp", face.ToBmp());
        }
    }
    for (const PictureSpec& p : skin.pictures)
        Add(files, p.file, (p.kind == "splash" ? painter.Splash(p) : painter.Idle(p)).ToBmp());
    for (const auto& [file, source] : skin.cursors) {
        std::ifstream in(sourceDir + "/" + source);
        if (!in) throw std::runtime_error("cannot open " + source);
        const imagegen::TextPicture picture = imagegen::ReadTextPicture(in);
        // MakeIconFile also accepts pictures of kind icon, so the kind has to be checked here.
        if (!picture.isCursor) throw std::runtime_error(source + " is not a cursor");
        Add(files, file, imagegen::MakeIconFile(picture));
    }
    return files;
}

void WriteSkins(const std::string& layoutPath, const std::string& glyphsPath, const std::string& outputDir) {
    namespace fs = std::filesystem;
    std::ifstream layoutIn(layoutPath), glyphsIn(glyphsPath);
    if (!layoutIn) throw std::runtime_error("cannot open " + layoutPath);
    if (!glyphsIn) throw std::runtime_error("cannot open " + glyphsPath);
    const GlyphSet glyphs = ReadGlyphs(glyphsIn);
    std::string sourceDir = fs::path(layoutPath).parent_path().string();
    // A bare file name has no parent path. Without the dot, the cursor path would begin with "/"
    // and point at the root.
    if (sourceDir.empty()) sourceDir = ".";
    for (const SkinLayout& skin : ReadSkinLayouts(layoutIn)) {
        const fs::path folder = fs::path(outputDir) / skin.folder;
        fs::create_directories(folder);
        // BuildSkin finishes before the first file is written, so a fault in a skin leaves its
        // existing files alone. Skins earlier in the layout have been written by then and stay.
        for (const auto& [name, bytes] : BuildSkin(skin, glyphs, sourceDir)) {
            // The temporary lies in the target folder, so the rename below stays within one
            // directory and the final name appears only once the bytes are written.
            const fs::path temporary = folder / (name + ".tmp");
            {
                std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
                out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
                // The flush brings out errors held back by buffering. It also fails when the file
                // could not be opened, so the open needs no check of its own.
                if (!out.flush()) throw std::runtime_error("cannot write " + temporary.string());
            }
            fs::rename(temporary, folder / name);
        }
    }
}

}  // namespace skingen
