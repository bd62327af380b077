// The shipped skins as made from data/skins/: the descriptions are read here
// with a reader of our own that follows the description format (sections,
// keys without regard to case, "name[left,top,right,bottom]"), independent of
// the generator, and every object the windows look up is checked against it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "SkinBuilder.h"
#include "testsupport/TempFolder.h"

namespace fs = std::filesystem;

namespace {

// The macro must expand to a string literal naming the folder that holds skins.txt and glyphs.txt.
// Both runs of the generator in this program read from it.
const std::string kSources = LUMARQ_SKIN_SOURCES;

// The lambda takes an unsigned char because std::toupper is only defined for values in that range
// and EOF; a negative char passed straight in would be undefined behaviour. The argument is a
// copy, so the caller's string keeps its case.
std::string Upper(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return s;
}

// Binary mode keeps every byte as stored, which the byte comparisons and picture offsets rely on.
// A file that cannot be opened yields an empty vector, not an error: ReadPicture then reports an
// invalid picture and Groups returns no groups.
std::vector<uint8_t> ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// --- The description, read as the program reads it -------------------------

struct Object {
    // The number is not in the description. ReadDescription assigns it from the section an entry
    // was found in.
    int type = 0;  // 1 named bitmap, 2 button, 3 slider, 4 picture, 5 base, 6 layout piece, 7 edit
    // `base` names the picture, without ".bmp", in which the rectangle lies: the group's sheet for
    // type 1, its own name for type 5, the normal window picture for the others.
    std::string name, base;
    // Right and bottom are exclusive: [10,5,40,25] is 30 wide and 20 high, and its last pixel is
    // (39,24). The pixel loops and the bounds checks below count on this.
    int left = 0, top = 0, right = 0, bottom = 0;
    int width() const { return right - left; }
    int height() const { return bottom - top; }
};

struct Group {
    std::string name;
    // `declaredSize` is the total the description states for itself. It has to equal
    // objects.size(), which includes the six base entries even when some are empty.
    int zoomType = 0, declaredSize = 0;
    std::string sheet;
    std::vector<Object> objects;

    // Ignores case and returns the first match in reading order, so a base wins over a later
    // object of the same name. The pointer goes into `objects` and lasts only as long as this
    // group, which is why the tests keep their Group in a local variable.
    const Object* Find(const std::string& name) const {
        for (const Object& o : objects)
            if (Upper(o.name) == Upper(name)) return &o;
        return nullptr;
    }
};

// Holds the whole text as section, key and value. Sections and keys are upper-cased both when
// stored and when looked up, while values keep their case.
class Profile {
public:
    explicit Profile(const std::string& text) {
        std::istringstream in(text);
        std::string line, section;
        while (std::getline(in, line)) {
            // The text was read in binary mode, so getline leaves the carriage return of a CRLF
            // line ending in place. Kept, it would end up in the values and break the name
            // comparisons.
            if (!line.empty() && line.back() == '\r') line.pop_back();
            if (line.empty()) continue;
            if (line.front() == '[') {
                // For "[GROUP_0]" the bracket is found at 8, so 7 characters from position 1 give
                // "GROUP_0". Without a closing bracket the length is huge and substr takes the
                // rest of the line.
                section = Upper(line.substr(1, line.find(']') - 1));
            } else if (const auto eq = line.find('='); eq != std::string::npos) {
                // Splits at the first "=", so a value may itself contain one. Blanks around the
                // sign are not trimmed, a repeated key replaces the earlier value, and a repeated
                // section adds to the one already there.
                values_[section][Upper(line.substr(0, eq))] = line.substr(eq + 1);
            }
        }
    }
    // A missing section, a missing key and an empty value all come back as an empty string. Longer
    // values are cut to 255 characters, so an overlong entry loses its tail, rectangle included.
    std::string Text(const std::string& section, const std::string& key) const {
        const auto s = values_.find(Upper(section));
        if (s == values_.end()) return {};
        const auto k = s->second.find(Upper(key));
        return k == s->second.end() ? std::string() : k->second.substr(0, 255);
    }
    // atoi turns missing or non-numeric text into 0, so a count that is absent simply makes the
    // loops in ReadDescription run zero times.
    int Number(const std::string& section, const std::string& key) const {
        return std::atoi(Text(section, key).c_str());
    }
    bool Has(const std::string& section, const std::string& key) const {
        const auto s = values_.find(Upper(section));
        return s != values_.end() && s->second.count(Upper(key)) > 0;
    }

private:
    std::map<std::string, std::map<std::string, std::string>> values_;
};

// "name[l,t,r,b]": the name before the first "[", then four numbers.
Object NamedRect(const std::string& value, int type) {
    Object o;
    o.type = type;
    const auto open = value.find('[');
    // An entry without a bracket keeps its type but has no name and an empty rectangle. It is
    // still added to the group, so it counts towards the size and then fails the check that left
    // lies before right.
    if (open == std::string::npos) return o;
    o.name = value.substr(0, open);
    // Scanning starts at the bracket: "Play[10,20,50,60]" gives the name "Play" and a 40 by 40
    // box. If a number is missing, it and those after it stay 0.
    std::sscanf(value.c_str() + open, "[%d,%d,%d,%d]", &o.left, &o.top, &o.right, &o.bottom);
    return o;
}

// Walks the sections by index. For group 0 the counts stand in GROUP_0 and the entries in
// GROUP_0_BTN under BTN_0, BTN_1 and so on. The objects are stored in a fixed order, bases first,
// which decides what Group::Find returns for a repeated name.
std::vector<Group> ReadDescription(const std::string& text) {
    const Profile p(text);
    std::vector<Group> groups;
    const int count = p.Number("GROUP", "GROUP_NUM");
    for (int g = 0; g < count; ++g) {
        const std::string s = "GROUP_" + std::to_string(g);
        Group group;
        group.name = p.Text(s, "GROUP_NAME");
        group.zoomType = p.Number(s, "GROUP_ZOOM_TYPE");
        group.declaredSize = p.Number(s, "GROUP_SIZE");
        group.sheet = p.Text(s + "_BMP", "BMP_BASEBMP");
        std::string normal;
        // All six base slots are added, empty ones too, because GROUP_SIZE is compared with the
        // full number of objects.
        for (int i = 0; i < 6; ++i) {
            Object o;
            o.type = 5;
            o.name = o.base = p.Text(s + "_BASE", "BASE_" + std::to_string(i));
            // Must be known before the next loop, which hands this name to the buttons, sliders
            // and other pieces as their base. With no "_Normal" entry their base stays empty and
            // the tests on it fail.
            if (o.name.find("_Normal") != std::string::npos) normal = o.name;
            group.objects.push_back(o);
        }
        struct Kind {
            const char* word;
            const char* size;
            int type;
        };
        // This order is the order in which objects are stored, and it is not the order of the type
        // numbers: INFO is type 4 and comes before SLD, type 3.
        for (const Kind& k : {Kind{"BMP", "BMP_SIZE", 1}, Kind{"BTN", "BTN_SIZE", 2}, Kind{"INFO", "INFO_SIZE", 4},
                              Kind{"SLD", "SLD_SIZE", 3}, Kind{"ZOOM", "ZOOM_SIZE", 6}, Kind{"EDIT", "EDIT_SIZE", 7}}) {
            for (int i = 0; i < p.Number(s, k.size); ++i) {
                // A count larger than the entries present does not shorten the loop: each missing
                // entry reads as empty text and becomes a nameless object, so the mistake shows up
                // in the checks.
                Object o = NamedRect(p.Text(s + "_" + k.word, std::string(k.word) + "_" + std::to_string(i)), k.type);
                // Named bitmaps are cut from the group's own sheet; everything else is measured on
                // the normal window picture.
                o.base = k.type == 1 ? group.sheet : normal;
                group.objects.push_back(o);
            }
        }
        groups.push_back(group);
    }
    return groups;
}

// --- Pictures ---------------------------------------------------------------

struct Picture {
    // Test this before calling Pixel. Width and height may already be set in a picture that was
    // refused, with too few bytes behind them.
    bool valid = false;
    int width = 0, height = 0;
    std::vector<uint8_t> bytes;
    // Does no bounds check: the caller keeps x and y inside the picture. With y counted from the
    // top, the row is flipped here because the file stores the bottom row first.
    uint32_t Pixel(int x, int y) const {  // 0xRRGGBB
        // Rows are padded to a multiple of 4 bytes: a width of 5 needs 15 and takes 16. With a
        // height of 10, pixel (2,0) lies in the last stored row, at 54 + 9 * 16 + 6 = 204, with
        // blue at 204, green at 205 and red at 206.
        const size_t stride = (static_cast<size_t>(width) * 3 + 3) & ~size_t{3};
        const size_t at = 54 + (static_cast<size_t>(height) - 1 - y) * stride + static_cast<size_t>(x) * 3;
        return bytes[at + 2] << 16 | bytes[at + 1] << 8 | bytes[at];
    }
};

// Reads four bytes, lowest first. The top byte is made unsigned before the shift, since as an int
// it could run into the sign bit. The caller guarantees that at + 3 is in range; ReadPicture does
// so by asking for 54 bytes first.
uint32_t U32(const std::vector<uint8_t>& b, size_t at) {
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}

// Never throws for a bad picture: it returns with `valid` false, so the caller can fail with the
// picture's name.
Picture ReadPicture(const fs::path& path) {
    Picture p;
    p.bytes = ReadFile(path);
    const auto& b = p.bytes;
    if (b.size() < 54 || b[0] != 'B' || b[1] != 'M') return p;
    p.width = static_cast<int32_t>(U32(b, 18));
    p.height = static_cast<int32_t>(U32(b, 22));
    const uint32_t stride = (static_cast<uint32_t>(p.width) * 3 + 3) & ~3u;
    // Accepts just one form of BMP, the one Pixel can address: a 54-byte header, one plane, 24
    // bits, no compression and a positive height, meaning bottom-up rows. The size fields must be
    // filled in and exact: 5 by 10 pixels need an image size of 160 and a file of 214 bytes.
    p.valid = U32(b, 2) == b.size() && U32(b, 10) == 54 && U32(b, 14) == 40 && p.width > 0 && p.height > 0 &&
              (b[26] | b[27] << 8) == 1 && (b[28] | b[29] << 8) == 24 && U32(b, 30) == 0 &&
              U32(b, 34) == stride * static_cast<uint32_t>(p.height) && b.size() == 54 + stride * p.height;
    return p;
}

// Written as 0xRRGGBB to match what Picture::Pixel returns.
constexpr uint32_t kMagenta = 0xFF00FF;

// --- The made skins, once for the whole program ----------------------------

class ShippedSkinsTest : public ::testing::Test {
protected:
    // Runs the generator once, before the first test of the suite. The tests share the result and
    // must only read it: a file added or changed here would break the comparison with a second
    // run.
    static void SetUpTestSuite() {
        folder_ = new std::string(lumarq::test::MakeTempFolder("skins"));
        skingen::WriteSkins(kSources + "/skins.txt", kSources + "/glyphs.txt", *folder_);
    }
    static void TearDownTestSuite() {
        std::error_code ignored;
        // The error_code form keeps a folder that cannot be removed from throwing during teardown.
        // The removal comes before the delete because the path is read from that string.
        fs::remove_all(*folder_, ignored);
        delete folder_;
    }

    static fs::path Skin(const std::string& name) { return fs::path(*folder_) / name; }
    // Reads and parses the file again on each call and returns independent copies. A missing file
    // gives an empty list, so callers check the size or go through GroupOf.
    static std::vector<Group> Groups(const std::string& skin, const std::string& file) {
        const auto bytes = ReadFile(Skin(skin) / file);
        return ReadDescription(std::string(bytes.begin(), bytes.end()));
    }
    static Group GroupOf(const std::string& skin, const std::string& file, const std::string& name) {
        for (const Group& g : Groups(skin, file))
            if (Upper(g.name) == Upper(name)) return g;
        // ASSERT macros cannot be used in a function that returns a value, so the failure is
        // recorded here and an empty group returned. Find on that group gives nullptr, and the
        // caller's own ASSERT then stops the test.
        ADD_FAILURE() << "no group " << name << " in " << skin;
        return {};
    }
    static Picture PictureOf(const std::string& skin, const std::string& name) {
        return ReadPicture(Skin(skin) / (name + ".bmp"));
    }

    // A plain pointer, set by SetUpTestSuite and freed by TearDownTestSuite, so it may be used
    // only while the suite runs.
    static std::string* folder_;
};
std::string* ShippedSkinsTest::folder_ = nullptr;

TEST_F(ShippedSkinsTest, TwoRunsWriteByteIdenticalFolders) {
    const std::string again = lumarq::test::MakeTempFolder("skins");
    skingen::WriteSkins(kSources + "/skins.txt", kSources + "/glyphs.txt", again);
    std::map<std::string, fs::path> first, second;
    // Paths are taken relative to each root, since the two temporary folders have different names
    // and the full paths could never match.
    for (const auto& e : fs::recursive_directory_iterator(*folder_))
        if (e.is_regular_file()) first[fs::relative(e.path(), *folder_).string()] = e.path();
    for (const auto& e : fs::recursive_directory_iterator(again))
        if (e.is_regular_file()) second[fs::relative(e.path(), again).string()] = e.path();
    // Keeps the test from passing on two equally empty folders.
    EXPECT_GT(first.size(), 60u);
    ASSERT_EQ(first.size(), second.size());
    for (const auto& [name, path] : first) {
        // Equal sizes plus every first name present in the second make the two sets of names the
        // same. The check also has to precede second[name], which would insert an empty path for
        // an unknown name.
        ASSERT_TRUE(second.count(name)) << name;
        EXPECT_TRUE(ReadFile(path) == ReadFile(second[name])) << name;
    }
    fs::remove_all(again);
}

TEST_F(ShippedSkinsTest, DescriptionsHoldTheGroupsTheWindowsAskFor) {
    const auto panel = Groups("default", "Default.SKN");
    // Stops here on a wrong count, because the entries are indexed directly below. The order of
    // the groups is checked as well as their names.
    ASSERT_EQ(2u, panel.size());
    EXPECT_EQ("Player", panel[0].name);
    EXPECT_EQ("Favorite_List", panel[1].name);
    const auto guide = Groups("EPG", "EPG.SKN");
    ASSERT_EQ(1u, guide.size());
    EXPECT_EQ("Player", guide[0].name);
    // The guide scales its objects; the others keep their size.
    EXPECT_EQ(0, panel[0].zoomType);
    EXPECT_EQ(0, panel[1].zoomType);
    EXPECT_EQ(8, guide[0].zoomType);
    // One description per folder: the panel takes the first "*.SKN" it finds.
    int descriptions = 0;
    // The comparison yields a bool that adds 0 or 1. The extension is upper-cased so that a ".skn"
    // would be counted too.
    for (const auto& e : fs::directory_iterator(Skin("default")))
        descriptions += Upper(e.path().extension().string()) == ".SKN";
    EXPECT_EQ(1, descriptions);
    for (const Group& g : {panel[0], panel[1], guide[0]}) {
        EXPECT_EQ(static_cast<int>(g.objects.size()), g.declaredSize) << g.name;
        ASSERT_NE(nullptr, g.Find(g.name + "_Base_Normal")) << g.name;
        EXPECT_EQ(5, g.Find(g.name + "_Base_Normal")->type);
        for (const Object& o : g.objects) {
            // Leaves out named bitmaps, which lie on the sheet, and the bases, which are their own
            // base. Types 2, 3, 4, 6 and 7 must all refer to the normal window picture.
            if (o.type >= 2 && o.type != 5) {
                EXPECT_EQ(g.name + "_Base_Normal", o.base) << o.name;
            }
        }
    }
}

TEST_F(ShippedSkinsTest, PanelHasEveryObjectOfTheControlTableAndItsPictures) {
    const Group g = GroupOf("default", "Default.SKN", "Player");
    const char* const kTable[] = {
        "Play", "Stop", "Channel_Up", "Channel_Down", "Fast_Backward", "Fast_Forward", "TimeShifting", "Preview",
        "Capture", "EPG", "AdvEPG", "Teletext", "Power_Off", "Exit", "Minimize", "Restore", "Pause", "Record",
        "Playlist", "Properties", "Channel_Scan", "About", "Left_Volume", "Right_Volume", "Favorite", "Help", "Web",
        "Extend_Pannel", "Qua_Str", "Mute", "Hyper_Capture", "Multi_Capture", "Vedio_Effect_Cab", "Language_Section",
        "SubTitle", "Hibernate", "FM", "PIP", "POP", "Volume", "PlaybackTime", "Display_Hour_0", "Display_Hour_10",
        "Display_Minute_10", "Display_Minute_0", "Display_Second_10", "Display_Second_0", "Display_HourTS_0",
        "Display_HourTS_10", "Display_MinuteTS_10", "Display_MinuteTS_0", "Display_SecondTS_10",
        "Display_SecondTS_0", "Display_Channel_0", "Display_Channel_10", "Display_Channel_100",
        "Display_Channel_1000", "Display_Channel_Name", "Display_Operate_State", "Reception", "Quality",
        "DspReception", "DspQuality", "Display_CAM", "LeftR_Volume", "RightL_Volume", "FMAutoScanBackward",
        "FMStepScanBackward", "FMSet", "FMStepScanForward", "FMAutoScanForward"};
    // Guards the table itself: a name dropped or added by mistake fails here. The set of
    // upper-cased names below catches one entered twice in place of another.
    ASSERT_EQ(71u, std::size(kTable));
    std::set<std::string> distinct;
    for (const char* name : kTable) {
        const Object* o = g.Find(name);
        ASSERT_NE(nullptr, o) << name;
        // Find returns the first object of that name whatever its kind, so this also rejects a
        // name that belongs to a bitmap, a base or a layout piece.
        EXPECT_TRUE(o->type == 2 || o->type == 3 || o->type == 4) << name;
        EXPECT_GT(o->width(), 0) << name;
        EXPECT_GT(o->height(), 0) << name;
        distinct.insert(Upper(name));
    }
    EXPECT_EQ(71u, distinct.size());
    EXPECT_EQ(2, g.Find("Exit")->type);
    EXPECT_EQ(2, g.Find("Power_Off")->type);
    EXPECT_EQ(3, g.Find("Volume")->type);
    EXPECT_EQ(3, g.Find("PlaybackTime")->type);
    EXPECT_EQ(2, g.Find("Display_Channel_Name")->type);  // it takes a caption

    // The image objects the panel puts into its pictures, unscaled: each as
    // large as the picture that shows it.
    struct Images {
        std::vector<std::string> names;
        const char* shownIn;
    };
    std::vector<Images> images;
    Images digits{{"LCD_NO_NULL"}, "Display_Channel_0"};
    for (int d = 0; d < 10; ++d) digits.names.push_back("LCD_NO_" + std::to_string(d));
    images.push_back(digits);
    Images reception{{}, "Reception"}, quality{{}, "Quality"};
    // The upper bound is included: levels 0 to 20 make 21 bitmaps for each of the two bars.
    for (int i = 0; i <= 20; ++i) {
        reception.names.push_back("Reception_Bitmap_" + std::to_string(i));
        quality.names.push_back("Quality_Bitmap_" + std::to_string(i));
    }
    images.push_back(reception);
    images.push_back(quality);
    images.push_back({{"Display_Operate_State_Play", "Display_Operate_State_Stop", "Display_Operate_State_Pause",
                       "Display_Operate_State_Burn", "Display_Operate_State_Record",
                       "Display_Operate_State_Play_Shift", "Display_Operate_State_FF", "Display_Operate_State_FB"},
                      "Display_Operate_State"});
    images.push_back({{"Display_CAM_Enable", "Display_CAM_Disable"}, "Display_CAM"});
    for (const Images& set : images) {
        // Needs no null check because each `shownIn` name is in kTable and was found above. A new
        // set must name a picture from that table or bring its own check.
        const Object* picture = g.Find(set.shownIn);
        for (const std::string& name : set.names) {
            const Object* o = g.Find(name);
            ASSERT_NE(nullptr, o) << name;
            EXPECT_EQ(1, o->type) << name;
            EXPECT_EQ(picture->width(), o->width()) << name;
            EXPECT_EQ(picture->height(), o->height()) << name;
        }
    }
    // The digits were compared with Display_Channel_0 alone. These samples from the clock, the
    // time shift display and the channel number must have the same size, as one set of digit
    // bitmaps serves them.
    for (const char* digit : {"Display_Hour_0", "Display_MinuteTS_10", "Display_Channel_1000"}) {
        EXPECT_EQ(g.Find("LCD_NO_0")->width(), g.Find(digit)->width()) << digit;
        EXPECT_EQ(g.Find("LCD_NO_0")->height(), g.Find(digit)->height()) << digit;
    }
    // Both shapes of the panel.
    EXPECT_NE(nullptr, g.Find("Player_Base_Mask"));
    EXPECT_NE(nullptr, g.Find("Player_Base_Mask_Second"));
}

TEST_F(ShippedSkinsTest, ChannelListHasItsEighteenObjects) {
    const Group g = GroupOf("default", "Default.SKN", "Favorite_List");
    for (const char* name : {"List_Close", "List_Down", "List_Up", "List_Scramble", "List_FreeToAir", "List_TV",
                             "List_Radio", "List_DST", "List_DCT", "List_DTT", "List_SCT", "List_FSTR", "List_Ascend",
                             "List_Descend", "List_FM", "List_Move", "List_Move2", "List_View"}) {
        const Object* o = g.Find(name);
        ASSERT_NE(nullptr, o) << name;
        EXPECT_GT(o->width(), 0) << name;
    }
    EXPECT_EQ(3, g.Find("List_Move")->type);
    EXPECT_EQ(3, g.Find("List_Move2")->type);
    // The lists take their colour from four pixels of the view's area: one
    // even colour there.
    const Object* view = g.Find("List_View");
    const Picture base = PictureOf("default", "Favorite_List_Base_Normal");
    // The division comes before the doubling and the order matters: a width of 101 gives offsets
    // 33 and 66, whereas 2 * 101 / 3 would give 67.
    const uint32_t colour = base.Pixel(view->left + view->width() / 3, view->top + view->height() / 3);
    EXPECT_EQ(colour, base.Pixel(view->left + 2 * (view->width() / 3), view->top + 2 * (view->height() / 3)));
    EXPECT_EQ(colour, base.Pixel(view->left + view->width() / 3, view->top + 2 * (view->height() / 3)));
}

TEST_F(ShippedSkinsTest, GuideHasItsFortyFiveRowsAndTheirPictureSets) {
    const Group g = GroupOf("EPG", "EPG.SKN", "Player");
    struct Row {
        // `pictures` is the prefix of the row's picture files, "Share" for ShareU.bmp and its
        // other states. It is empty for objects that have no such set.
        std::string name, pictures;
    };
    std::vector<Row> rows = {{"Refresh", "Share"}, {"Set Record", "Share"}, {"Time_Zone_Flag_Text", ""},
                             {"Time_Zone_Flag", "Check"}, {"Daylight_Flag", "Check"}, {"Daylight_Text", ""},
                             {"Daylight_Uint", ""}, {"Daylight_Time_Text", ""}, {"Daylight_Time_Up", "Left"},
                             {"Daylight_Time_Down", "Right"}, {"EPG Description", ""},
                             {"Daylight_Save_Flag", "Check"}, {"Daylight_Save_Text", ""}, {"Message", ""},
                             {"Timer", ""}, {"Video_Window", ""}, {"Full_Screen", ""}, {"Epg_Switch", "Share"},
                             {"Message_1", "Share"}, {"Epg_Restore", "Restore"}, {"Epg_Exit", "Exit"},
                             {"List_Info_EPGDown", "Down"}, {"List_Info_EPGUp", "Up"}, {"List_Info_Down", "Down"},
                             {"List_Info_Up", "Up"}};
    // Adds 20 rows to the 25 listed above, which makes the 45 checked next.
    for (int k = 0; k < 10; ++k) {
        rows.push_back({"List_Info_EPG" + std::to_string(k), "List"});
        rows.push_back({"List_Info_" + std::to_string(k), "List"});
    }
    ASSERT_EQ(45u, rows.size());
    for (const Row& row : rows) {
        const Object* o = g.Find(row.name);
        ASSERT_NE(nullptr, o) << row.name;
        EXPECT_GT(o->width(), 0) << row.name;
        // Rows without pictures have still been checked for existence and a width; only the size
        // comparison is skipped.
        if (row.pictures.empty()) continue;
        // A button that loads its pictures takes their size.
        const Picture normal = PictureOf("EPG", row.pictures + "U");
        ASSERT_TRUE(normal.valid) << row.pictures;
        EXPECT_EQ(normal.width, o->width()) << row.name;
        EXPECT_EQ(normal.height, o->height()) << row.name;
    }
    // Lists only the states a set has beyond the four common ones, which the loop appends. Check
    // therefore ends up with eight faces, List with five and the others with four.
    std::map<std::string, std::vector<std::string>> sets = {
        {"Share", {}}, {"Check", {"DU", "DD", "DH", "DX"}}, {"Left", {}}, {"Right", {}}, {"List", {"HS"}},
        {"Down", {}}, {"Up", {}}, {"Restore", {}}, {"Exit", {}}};
    for (auto& [prefix, extra] : sets) {
        extra.insert(extra.end(), {"U", "D", "H", "X"});
        const Picture normal = PictureOf("EPG", prefix + "U");
        for (const std::string& state : extra) {
            const Picture p = PictureOf("EPG", prefix + state);
            EXPECT_TRUE(p.valid) << prefix << state;
            EXPECT_EQ(normal.width, p.width) << prefix << state;
            EXPECT_EQ(normal.height, p.height) << prefix << state;
            // U is the reference and would equal itself. The other faces must have its size but
            // not its bytes, so a state that was drawn just like the normal one is reported.
            if (state != "U") {
                EXPECT_NE(normal.bytes, p.bytes) << prefix << state << " looks like " << prefix << "U";
            }
        }
    }
    // The guide is resized from its corner and recomposes its background from
    // five layout pieces.
    int zoomPieces = 0;
    for (const Object& o : g.objects) zoomPieces += o.type == 6;
    EXPECT_EQ(5, zoomPieces);
}

TEST_F(ShippedSkinsTest, ButtonsHaveDistinctFacesInEveryState) {
    struct Case {
        const char* skin;
        const char* file;
        const char* group;
        std::vector<std::string> checked;
    };
    const Case cases[] = {
        {"default", "Default.SKN", "Player", {"Mute", "Left_Volume", "Right_Volume", "LeftR_Volume", "RightL_Volume"}},
        {"default", "Default.SKN", "Favorite_List",
         {"List_Scramble", "List_FreeToAir", "List_TV", "List_Radio", "List_DST", "List_DCT", "List_DTT", "List_SCT",
          "List_FM", "List_Ascend", "List_Descend"}},
        {"EPG", "EPG.SKN", "Player", {}},
    };
    for (const Case& c : cases) {
        const Group g = GroupOf(c.skin, c.file, c.group);
        // Four pictures of the whole window, one per state, from which the
        // buttons without picture files of their own are cut.
        std::vector<Picture> states;
        // The normal picture has to come first: states[0] is what the other three are compared
        // with.
        for (const char* state : {"_Base_Normal", "_Base_MouseDown", "_Base_MouseOver", "_Base_Gray"}) {
            states.push_back(PictureOf(c.skin, g.name + state));
            ASSERT_TRUE(states.back().valid) << g.name << state;
            // Equal sizes matter beyond looks, because the loop below reads the same coordinates
            // from both pictures and Pixel does not check them.
            EXPECT_EQ(states[0].width, states.back().width);
            EXPECT_EQ(states[0].height, states.back().height);
        }
        for (const Object& o : g.objects) {
            // Only buttons are compared, and captions are passed over. The search for "Text"
            // respects case, so Teletext is still checked, and so is Display_Channel_Name, which
            // is a button by type.
            if (o.type != 2 || o.name.find("Text") != std::string::npos || o.name == "Daylight_Uint") continue;
            // Each state's piece differs from the normal piece.
            for (size_t s = 1; s < states.size(); ++s) {
                // One differing pixel is enough, and the flag in both loop conditions ends the
                // search there. Only a button that looks the same in both states is scanned in
                // full.
                bool differs = false;
                for (int y = o.top; y < o.bottom && !differs; ++y)
                    for (int x = o.left; x < o.right && !differs; ++x)
                        differs = states[0].Pixel(x, y) != states[s].Pixel(x, y);
                EXPECT_TRUE(differs) << g.name << " " << o.name << " state " << s;
            }
        }
        for (const std::string& name : c.checked) {
            const Object* button = g.Find(name);
            ASSERT_NE(nullptr, button) << name;
            for (const char* state : {"DU", "DD", "DH", "DX"}) {
                // The faces of a checked button are bitmaps on the sheet, named by appending the
                // state: Mute has MuteDU, MuteDD, MuteDH and MuteDX. They must match the button's
                // size.
                const Object* face = g.Find(name + state);
                ASSERT_NE(nullptr, face) << name << state;
                EXPECT_EQ(1, face->type);
                EXPECT_EQ(button->width(), face->width()) << name << state;
                EXPECT_EQ(button->height(), face->height()) << name << state;
            }
        }
    }
}

TEST_F(ShippedSkinsTest, EveryPictureIsValidAndEveryRectangleLiesInsideItsBase) {
    // The first pair spells out its type so that the braced list has one; the second is converted
    // to it.
    for (const auto& [skin, file] : {std::pair<std::string, std::string>{"default", "Default.SKN"}, {"EPG", "EPG.SKN"}}) {
        for (const auto& e : fs::directory_iterator(Skin(skin))) {
            if (e.path().extension() != ".bmp") continue;
            EXPECT_TRUE(ReadPicture(e.path()).valid) << e.path();
        }
        for (const Group& g : Groups(skin, file)) {
            // Many objects share a base, so each picture is read once per group and kept under its
            // name.
            std::map<std::string, Picture> bases;
            for (const Object& o : g.objects) {
                if (o.type == 5) {
                    // A base slot may be empty, but one that is named must have a picture.
                    if (!o.name.empty()) {
                        EXPECT_TRUE(PictureOf(skin, o.name).valid) << o.name;
                    }
                    continue;
                }
                if (!bases.count(o.base)) bases[o.base] = PictureOf(skin, o.base);
                const Picture& base = bases[o.base];
                // Stops before the size of an unreadable base is used as a limit, which would
                // report every rectangle on it as wrong.
                ASSERT_TRUE(base.valid) << o.base;
                EXPECT_TRUE(o.left >= 0 && o.top >= 0 && o.left < o.right && o.top < o.bottom &&
                            o.right <= base.width && o.bottom <= base.height)
                    << g.name << " " << o.name << " in " << o.base;
            }
            // Slider tracks fill the slider; thumbs fit in it and are cut by magenta.
            for (const Object& o : g.objects) {
                if (o.type != 3) continue;
                // For the slider Volume the track is Volume_Base.bmp and the thumb is Volume.bmp.
                const Picture track = PictureOf(skin, o.name + "_Base"), thumb = PictureOf(skin, o.name);
                ASSERT_TRUE(track.valid && thumb.valid) << o.name;
                EXPECT_EQ(o.width(), track.width);
                EXPECT_EQ(o.height(), track.height);
                EXPECT_LE(thumb.width, o.width());
                EXPECT_LE(thumb.height, o.height());
                // The corner must be cut away and the centre must not. A thumb filled to its
                // corners fails the first check, one left entirely magenta the second.
                EXPECT_EQ(kMagenta, thumb.Pixel(0, 0)) << o.name;
                EXPECT_NE(kMagenta, thumb.Pixel(thumb.width / 2, thumb.height / 2)) << o.name;
            }
        }
    }
}

TEST_F(ShippedSkinsTest, MasksShapeTheWindowsAndTheRoundButtons) {
    const Picture normal = PictureOf("default", "Player_Base_Normal");
    const Picture compact = PictureOf("default", "Player_Base_Mask");
    const Picture extended = PictureOf("default", "Player_Base_Mask_Second");
    ASSERT_TRUE(compact.valid && extended.valid);
    EXPECT_EQ(normal.width, compact.width);
    EXPECT_EQ(normal.height, compact.height);
    EXPECT_EQ(normal.width, extended.width);
    EXPECT_EQ(normal.height, extended.height);
    for (const Picture* mask : {&compact, &extended})
        for (int y = 0; y < mask->height; ++y)
            for (int x = 0; x < mask->width; ++x) {
                const uint32_t c = mask->Pixel(x, y);
                // Pure black or white only, so a softened edge with grey pixels fails. ASSERT ends
                // the test at the first such pixel instead of reporting thousands.
                ASSERT_TRUE(c == 0 || c == 0xFFFFFF) << x << "," << y;
            }
    // Rounded corners are cut from both; the drawer shows only in the extended shape.
    EXPECT_EQ(0u, compact.Pixel(0, 0));
    EXPECT_EQ(0u, extended.Pixel(0, 0));
    // All four checks use the middle column. Row 60 lies in the body, which both shapes show; the
    // row 10 above the bottom edge lies in the drawer, which the compact shape leaves out.
    EXPECT_EQ(0xFFFFFFu, compact.Pixel(normal.width / 2, 60));
    EXPECT_EQ(0xFFFFFFu, extended.Pixel(normal.width / 2, 60));
    EXPECT_EQ(0u, compact.Pixel(normal.width / 2, normal.height - 10));
    EXPECT_EQ(0xFFFFFFu, extended.Pixel(normal.width / 2, normal.height - 10));
    const Picture list = PictureOf("default", "Favorite_List_Base_Mask");
    EXPECT_EQ(0u, list.Pixel(0, 0));
    EXPECT_EQ(0xFFFFFFu, list.Pixel(list.width / 2, list.height / 2));
    // Round buttons cut magenta beyond their circle.
    const Picture play = PictureOf("default", "Play_Mask");
    ASSERT_TRUE(play.valid);
    // Unlike the window masks, which are black outside the shape, a button mask is magenta there
    // and white inside.
    EXPECT_EQ(kMagenta, play.Pixel(0, 0));
    EXPECT_EQ(0xFFFFFFu, play.Pixel(play.width / 2, play.height / 2));
    // The guide's shape after a resize is keyed on the colour of pixel (0, 0):
    // beyond the rounded corners only, never inside the window.
    const Picture guide = PictureOf("EPG", "Player_Base_Normal");
    const uint32_t key = guide.Pixel(0, 0);
    EXPECT_EQ(guide.Pixel(guide.width - 1, guide.height - 1), key);
    // Leaves out a border of 16 pixels on each side, since the corners there do hold the key
    // colour. Further in, a single pixel of that colour would be taken for outside and become a
    // hole in the window.
    for (int y = 16; y < guide.height - 16; ++y)
        for (int x = 16; x < guide.width - 16; ++x) ASSERT_NE(key, guide.Pixel(x, y)) << x << "," << y;
}

TEST_F(ShippedSkinsTest, PanelFolderHoldsItsPicturesAndCursors) {
    for (const char* name : {"Main", "DigitalRadio", "FMRadio", "Splash"}) {
        const Picture p = PictureOf("default", name);
        EXPECT_TRUE(p.valid) << name;
        EXPECT_GE(p.width, 320) << name;
    }
    for (const char* name : {"Hand.cur", "Hand_H.cur", "Hand_V.cur"}) {
        const auto b = ReadFile(Skin("default") / name);
        // 22 bytes are the 6-byte header and one 16-byte directory entry, so the indexing below
        // stays in range. The header holds three 16-bit numbers, low byte first: 0, the type, and
        // the count of images. Byte 6 opens the entry and is the width.
        ASSERT_GE(b.size(), 22u) << name;
        EXPECT_EQ(0, b[0] | b[1] << 8) << name;
        EXPECT_EQ(2, b[2] | b[3] << 8) << name;  // a cursor
        EXPECT_EQ(1, b[4] | b[5] << 8) << name;
        EXPECT_EQ(32, b[6]) << name;
    }
}

}  // namespace
