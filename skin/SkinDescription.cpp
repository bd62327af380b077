/*
 * Turns skin description text into plain records and checks picture names and BMP bytes.
 * ReadSkinDescription asks a SkinProfile for the group count, appends one record per group and
 * lets a GroupReader fill it, first the group's own fields and then its objects in a fixed order.
 * Missing values arrive as empty text, which the parsers turn into 0 or an empty name, so a gap
 * does not stop a load. Cuts and refused names are tallied in the shared SkinLoadCounters.
 * IsWholeBmp stands apart and works on raw file bytes.
 */
#include "skin/SkinDescription.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <unordered_set>

namespace {

std::string Upper(std::string text) {
    // The cast to unsigned char is needed: toupper is undefined for the negative values a signed
    // char gives to bytes above 0x7F.
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

std::string Trim(const std::string& text) {
    size_t first = 0;
    size_t last = text.size();
    while (first < last && (text[first] == ' ' || text[first] == '\t'))
        ++first;
    // A carriage return is dropped only at the end, where CRLF text leaves one after the split at
    // line feeds.
    while (last > first && (text[last - 1] == ' ' || text[last - 1] == '\t' || text[last - 1] == '\r'))
        --last;
    return text.substr(first, last - first);
}

// Key("BTN", 3, "_MOVETYPE") gives "BTN_3_MOVETYPE"; without a suffix it is "BTN_3".
CString Key(const char* word, int index, const char* suffix = "") {
    CString key;
    key.Format("%s_%d%s", word, index, suffix);
    return key;
}

// Fills one group record through references, so the record must not move while Read runs. The kind
// is appended to the section name: for group 2, "_BTN" reads from "GROUP_2_BTN" and an empty kind
// from "GROUP_2".
class GroupReader {
public:
    GroupReader(SkinProfile& profile, SkinGroupRecord& group, SkinLoadCounters& counters)
        : profile_(profile), group_(group), counters_(counters) {
        section_.Format("GROUP_%d", group.number);
    }

    // A missing number becomes 0 and replaces the record's default: without BTN_FONT_COLOR_DIS the
    // disabled colour is 0, not 0x808080. Faces alone fall back to "System". The objects come last
    // because they copy the zoom type, button style and button font read here.
    void Read() {
        group_.name = Text("", "GROUP_NAME");
        group_.zoomType = Number("", "GROUP_ZOOM_TYPE");
        group_.groupSize = Number("", "GROUP_SIZE");
        group_.bmpCount = Count("", "BMP_SIZE");
        group_.btnCount = Count("", "BTN_SIZE");
        group_.buttonStyle = static_cast<unsigned>(Number("", "BTN_STYLE"));
        group_.infoCount = Count("", "INFO_SIZE");
        group_.sldCount = Count("", "SLD_SIZE");
        group_.fontFace = FaceOrSystem(Text("", "FONT_FACE"));
        group_.zoomCount = Count("", "ZOOM_SIZE");
        group_.editCount = Count("", "EDIT_SIZE");
        group_.fontColor = static_cast<uint32_t>(Number("", "FONT_COLOR"));
        SkinFontRecord& font = group_.buttonFont;
        font.normal = static_cast<uint32_t>(Number("", "BTN_FONT_COLOR_NOR"));
        font.disabled = static_cast<uint32_t>(Number("", "BTN_FONT_COLOR_DIS"));
        font.mouseOver = static_cast<uint32_t>(Number("", "BTN_FONT_COLOR_MSO"));
        font.mouseDown = static_cast<uint32_t>(Number("", "BTN_FONT_COLOR_MSD"));
        font.size = Number("", "BTN_FONT_Height");
        font.face = FaceOrSystem(Text("", "BTN_FONT_FACE"));
        // The size is only tested against zero; the counts above bound the loops. With size 0 the
        // counts stay set but the group has no objects.
        if (group_.groupSize != 0)
            ReadObjects();
    }

private:
    static CString FaceOrSystem(const CString& face) { return face.IsEmpty() ? CString("System") : face; }

    CString Text(const char* kind, const CString& key) {
        return profile_.Read(section_ + kind, key);
    }
    int Number(const char* kind, const CString& key) { return ParseSkinNumber(Text(kind, key)); }
    // An entry count: negative reads none, more than the limit is cut.
    int Count(const char* kind, const char* key) {
        const int count = Number(kind, key);
        // The counter goes up once per list, not per entry dropped: BTN_SIZE 5000 gives 4096 and
        // adds 1.
        if (count > kMaxSkinEntries) {
            ++counters_.cutEntries;
            return kMaxSkinEntries;
        }
        return std::max(count, 0);
    }

    // Only counts: the record keeps the refused name, and the path functions return an empty path
    // for it later. An empty name is not counted.
    void NoteName(const CString& name) {
        if (!name.IsEmpty() && !IsSafePictureName(name))
            ++counters_.refusedNames;
    }

    // push_back stores a copy, so the caller can go on changing its working record for the next
    // entry.
    void Add(SkinObjectRecord& record, int type) {
        record.type = type;
        NoteName(record.name);
        group_.objects.push_back(record);
    }

    void ReadNamedEntry(const char* kind, const char* word, int i, SkinObjectRecord& record) {
        ParseNamedRect(Text(kind, Key(word, i)), record.name, record.rect);
    }

    void ReadObjects() {
        // One record serves all the loops, and a field that a loop does not set keeps its last
        // value. A zoom entry thus carries the moveType of the last slider, or of an earlier kind
        // if there are no sliders. Reordering the loops or declaring the record inside them would
        // change the results.
        SkinObjectRecord record;
        CString normalName;
        // BASE_0 to BASE_5 are read whatever the counts say. Missing ones are still added, with an
        // empty name, so later objects start at index 6.
        for (int i = 0; i < 6; ++i) {
            record.name = Text("_BASE", Key("BASE", i));
            record.baseName = record.name;
            // The last base name containing "_Normal" wins and becomes the base name of the later
            // kinds, except the BMP entries.
            if (record.name.Find("_Normal") >= 0)
                normalName = record.name;
            Add(record, kSkinBase);
        }
        const CString bmpBase = Text("_BMP", "BMP_BASEBMP");
        // Checked once here, since Add looks only at the entry's own name.
        NoteName(bmpBase);
        for (int i = 0; i < group_.bmpCount; ++i) {
            ReadNamedEntry("_BMP", "BMP", i, record);
            record.baseName = bmpBase;
            record.groupZoomType = group_.zoomType;
            Add(record, kSkinBmp);
        }
        for (int i = 0; i < group_.btnCount; ++i) {
            ReadNamedEntry("_BTN", "BTN", i, record);
            record.baseName = normalName;
            record.moveType = Number("_BTN", Key("BTN", i, "_MOVETYPE"));
            record.groupZoomType = group_.zoomType;
            record.buttonStyle = static_cast<int>(group_.buttonStyle);
            record.font = group_.buttonFont;
            Add(record, kSkinButton);
        }
        for (int i = 0; i < group_.infoCount; ++i) {
            ReadNamedEntry("_INFO", "INFO", i, record);
            record.baseName = normalName;
            record.moveType = Number("_INFO", Key("INFO", i, "_MOVETYPE"));
            record.zoomType = Number("_INFO", Key("INFO", i, "_ZOOMTYPE"));
            record.groupZoomType = group_.zoomType;
            Add(record, kSkinInfo);
        }
        for (int i = 0; i < group_.sldCount; ++i) {
            ReadNamedEntry("_SLD", "SLD", i, record);
            record.baseName = normalName;
            record.sliderType = Number("_SLD", Key("SLD", i, "_SLDTYPE"));
            record.moveType = Number("_SLD", Key("SLD", i, "_MOVETYPE"));
            record.zoomType = Number("_SLD", Key("SLD", i, "_ZOOMTYPE"));
            record.sliderLocationType = Number("_SLD", Key("SLD", i, "_SLDLOCTYPE"));
            record.beginAngle = Number("_SLD", Key("SLD", i, "_SLDBEGINANGLE"));
            record.endAngle = Number("_SLD", Key("SLD", i, "_SLDENDANGLE"));
            record.groupZoomType = group_.zoomType;
            Add(record, kSkinSlider);
        }
        for (int i = 0; i < group_.zoomCount; ++i) {
            ReadNamedEntry("_ZOOM", "ZOOM", i, record);
            record.baseName = normalName;
            record.locationType = Number("_ZOOM", Key("ZOOM", i, "_LOCATIONTYPE"));
            record.groupZoomType = group_.zoomType;
            Add(record, kSkinZoom);
        }
        for (int i = 0; i < group_.editCount; ++i) {
            ReadNamedEntry("_EDIT", "EDIT", i, record);
            record.baseName = normalName;
            record.moveType = Number("_EDIT", Key("EDIT", i, "_MOVETYPE"));
            record.zoomType = Number("_EDIT", Key("EDIT", i, "_ZOOMTYPE"));
            record.groupZoomType = group_.zoomType;
            // Set again because in a group without buttons the record still holds the default
            // font.
            record.font = group_.buttonFont;
            Add(record, kSkinEdit);
        }
    }

    SkinProfile& profile_;
    SkinGroupRecord& group_;
    SkinLoadCounters& counters_;
    CString section_;
};

}  // namespace

MemorySkinProfile::MemorySkinProfile(const std::string& text) {
    std::string section;
    bool inSection = false;
    std::unordered_set<std::string> seenSections;
    size_t start = 0;
    // The bound includes text.size() so that a last line without a line feed is handled; start
    // then becomes size + 1 and ends the loop.
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string line = Trim(text.substr(start, end - start));
        start = end + 1;
        if (line.empty())
            continue;
        if (line[0] == '[') {
            const size_t close = line.find(']');
            // Without a closing bracket the rest of the line is the name. "[ Group_0 ]" gives
            // "GROUP_0".
            section = Upper(Trim(line.substr(1, close == std::string::npos ? std::string::npos : close - 1)));
            // Only the first section of a name is read.
            inSection = seenSections.insert(section).second;
            continue;
        }
        const size_t equals = line.find('=');
        // Lines before the first section or under a repeated one are dropped here, as are comments
        // and lines without "=".
        if (!inSection || equals == std::string::npos || line[0] == ';')
            continue;
        std::string value = Trim(line.substr(equals + 1));
        // The size test keeps a lone quote from counting as both ends of a pair.
        if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
            value = value.substr(1, value.size() - 2);
        // emplace leaves an existing entry alone, which makes the first key win. The zero byte
        // keeps section "AB" with key "C" apart from section "A" with key "BC".
        values_.emplace(section + '\0' + Upper(Trim(line.substr(0, equals))), value);
    }
}

CString MemorySkinProfile::Read(const char* section, const char* key) {
    // The names must be trimmed and upper-cased just as the constructor does, or the lookup
    // misses.
    const auto found = values_.find(Upper(Trim(section)) + '\0' + Upper(Trim(key)));
    if (found == values_.end())
        return CString();
    const std::string& value = found->second;
    return CString(value.substr(0, std::min<size_t>(value.size(), kMaxProfileValue)));
}

// Going through 64 bits and then uint32_t keeps the low 32 bits, so a colour above 0x7FFFFFFF
// survives the cast back to unsigned. "4294967295" gives -1.
int ParseSkinNumber(const CString& text) {
    return static_cast<int>(static_cast<uint32_t>(std::strtoll(text, nullptr, 10)));
}

// "ok[10,20,110,45]" gives the name "ok" and the rectangle 10, 20, 110, 45. Without a "[" the name
// is empty and Mid(0) reads the numbers from the start of the text.
void ParseNamedRect(const CString& text, CString& name, SkinRect& rect) {
    const int open = text.Find('[');
    name = open >= 0 ? text.Left(open) : CString();
    CString rest = text.Mid(open + 1);
    int* const fields[] = {&rect.left, &rect.top, &rect.right, &rect.bottom};
    const char terminators[] = {',', ',', ',', ']'};
    for (int i = 0; i < 4; ++i) {
        const int end = rest.Find(terminators[i]);
        *fields[i] = ParseSkinNumber(end >= 0 ? rest.Left(end) : rest);
        // Once a terminator is missing, the remaining fields parse empty text: "p[5,6" gives 5, 6,
        // 0, 0.
        rest = end >= 0 ? rest.Mid(end + 1) : CString();
    }
}

// An empty name passes, and ".." is refused anywhere, even in "a..b".
bool IsSafePictureName(const CString& name) {
    return name.FindOneOf("\\/:") < 0 && name.Find("..") < 0;
}

bool ReadSkinDescription(SkinProfile& profile, std::vector<SkinGroupRecord>& groups, SkinLoadCounters& counters) {
    const CString groupNum = profile.Read("GROUP", "GROUP_NUM");
    int count = ParseSkinNumber(groupNum);
    // A missing GROUP_NUM reads as 0 and other negative numbers skip the loop, so both succeed
    // with no groups.
    if (count == -1)
        return false;
    if (count > kMaxSkinGroups) {
        ++counters.cutGroups;
        count = kMaxSkinGroups;
    }
    for (int i = 0; i < count; ++i) {
        groups.emplace_back();
        groups.back().number = i;
        // The reader is a temporary that is gone before the next emplace_back, which may move the
        // records its reference points to.
        GroupReader(profile, groups.back(), counters).Read();
    }
    return true;
}

bool IsWholeBmp(const unsigned char* data, size_t size, int maxSide) {
    // These little-endian reads do no bounds check; the size tests below must come before each
    // use.
    const auto u16 = [&](size_t at) { return unsigned(data[at]) | (unsigned(data[at + 1]) << 8); };
    const auto u32 = [&](size_t at) { return uint32_t(u16(at)) | (uint32_t(u16(at + 2)) << 16); };
    // 26 bytes are the 14-byte file header and the smallest, 12-byte, info header.
    if (!data || size < 26 || data[0] != 'B' || data[1] != 'M')
        return false;
    const uint32_t dataOffset = u32(10);
    const uint32_t headerSize = u32(14);
    // The sum is taken in 64 bits, so a header size near 2^32 cannot wrap round and pass.
    if (headerSize < 12 || 14ull + headerSize > size)
        return false;
    // Wider than the 32-bit fields, so that negating the lowest possible height does not overflow.
    long long width, height;
    unsigned bits, compression = 0;
    uint32_t imageSize = 0;
    if (headerSize == 12) {
        width = u16(18);
        height = u16(20);
        bits = u16(24);
    } else {
        if (headerSize < 40)
            return false;
        width = static_cast<int32_t>(u32(18));
        height = static_cast<int32_t>(u32(22));
        bits = u16(28);
        compression = u32(30);
        imageSize = u32(34);
    }
    // A negative height marks rows stored from the top down; only its size matters here.
    if (height < 0)
        height = -height;
    if (width <= 0 || height <= 0 || width > maxSide || height > maxSide)
        return false;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
        return false;
    if (dataOffset < 14 + headerSize || dataOffset > size)
        return false;
    unsigned long long pixelBytes;
    if (compression == 0 || compression == 3) {
        // Rows are padded to 4 bytes: 3 pixels of 24 bits are 72 bits, (72 + 31) / 32 = 3 words,
        // so 12 bytes a row.
        pixelBytes = ((static_cast<unsigned long long>(width) * bits + 31) / 32) * 4 * height;
    } else if (compression == 1 || compression == 2) {
        pixelBytes = imageSize;  // run-length rows: the header's size must be in the file
        if (pixelBytes == 0)
            return false;
    } else {
        return false;
    }
    // The addition is in 64 bits, so a large offset and size cannot wrap below the file size.
    return dataOffset + pixelBytes <= size;
}
