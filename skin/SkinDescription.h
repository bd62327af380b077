// The skin description (.SKN) as plain records: what the reader takes from
// the profile file before any window or bitmap exists. No window or GDI here,
// so the reader also builds natively and is fuzzed.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "framework/String.h"

// A rectangle in skin picture coordinates (left, top, right, bottom).
struct SkinRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    // Has a positive width and height; reversed rectangles count as empty.
    bool HasArea() const { return Width() > 0 && Height() > 0; }
    bool operator==(const SkinRect& o) const {
        return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
    }
};

// Face and caption colours (decimal COLORREF values, 0x00BBGGRR).
struct SkinFontRecord {
    CString face = "System";
    int size = 12;
    uint32_t normal = 0x000000;
    uint32_t disabled = 0x808080;
    uint32_t mouseOver = 0xFF0000;
    uint32_t mouseDown = 0xFF00FF;
};

// Skin object type codes.
enum SkinObjectType {
    kSkinPlain = 0,
    kSkinBmp = 1,
    kSkinButton = 2,
    kSkinSlider = 3,
    kSkinInfo = 4,
    kSkinBase = 5,
    kSkinZoom = 6,
    kSkinEdit = 7,
};

// What the reader knows of one object. It is also the working record that
// carries fields from one entry of a group to the next.
struct SkinObjectRecord {
    int buttonStyle = 0;
    int sliderLocationType = 0;
    SkinFontRecord font;
    int locationType = -1;
    int groupZoomType = 0;
    int moveType = 0;
    int zoomType = 0;
    int type = kSkinPlain;
    int sliderType = 0;
    int beginAngle = 0;
    int endAngle = 0;
    CString name;
    CString baseName;
    SkinRect rect;
};

struct SkinGroupRecord {
    CString name;
    int number = 0;
    int zoomType = 0;
    int groupSize = 0;
    int bmpCount = 0;
    int btnCount = 0;
    int infoCount = 0;
    int sldCount = 0;
    int zoomCount = 0;
    int editCount = 0;
    unsigned buttonStyle = 0;
    CString fontFace = "System";
    uint32_t fontColor = 0;
    SkinFontRecord buttonFont;
    std::vector<SkinObjectRecord> objects;
};

// What a load met that it did not take as written.
struct SkinLoadCounters {
    int cutGroups = 0;        // groups beyond kMaxSkinGroups
    int cutEntries = 0;       // entries of a kind beyond kMaxSkinEntries
    int refusedNames = 0;     // picture names that could leave the skin folder
    bool Any() const { return cutGroups || cutEntries || refusedNames; }
};

constexpr int kMaxSkinGroups = 1024;
constexpr int kMaxSkinEntries = 4096;
constexpr int kMaxFilmFrames = 1024;
// Profile values arrive through a 256-character buffer.
constexpr int kMaxProfileValue = 255;

// Where the reader takes its values: one text per (section, key), empty when
// missing, at most kMaxProfileValue characters.
class SkinProfile {
public:
    virtual ~SkinProfile() = default;
    virtual CString Read(const char* section, const char* key) = 0;
};

// A profile held in memory, read as the private-profile functions read a
// file: "[section]" lines, "key=value" lines, names without regard to case,
// the first section and key of a name win, blanks around names and values
// dropped, a value inside one pair of quotes loses them.
class MemorySkinProfile : public SkinProfile {
public:
    explicit MemorySkinProfile(const std::string& text);
    CString Read(const char* section, const char* key) override;

private:
    // Keyed by upper-case section, a zero byte and upper-case key.
    std::unordered_map<std::string, std::string> values_;
};

// Decimal number as atoi reads it (blanks and a sign, then digits), kept to
// 32 bits; text that does not start with a number gives 0.
int ParseSkinNumber(const CString& text);
// "name[left,top,right,bottom]"; the name is the text before the first "[";
// each number ends at "," (the last at "]"); a missing number gives 0.
void ParseNamedRect(const CString& text, CString& name, SkinRect& rect);
// A picture name that stays inside the skin folder: no "\", "/", ":" or "..".
bool IsSafePictureName(const CString& name);

// A BMP file whose header is sound and whose pixel rows are all in the file,
// at most maxSide pixels each way. Pictures that fail are not handed to the
// system's loader, which trusts the sizes a file claims.
bool IsWholeBmp(const unsigned char* data, size_t size, int maxSide);

// Reads the description into group records. Returns false only when
// GROUP_NUM reads -1. Group counts above kMaxSkinGroups and entry counts
// above kMaxSkinEntries are cut and counted; unsafe names are counted (they
// load no picture later).
bool ReadSkinDescription(SkinProfile& profile, std::vector<SkinGroupRecord>& groups,
                         SkinLoadCounters& counters);
