// The English language file the viewer ships: every key the program asks
// for has a text, and texts used as formats read the program's arguments.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "app/LanguageFile.h"
#include "app/LanguageFormat.h"
#include "lumarq/CommandIds.h"

namespace {

// The build gives a path of the host; Wine's drive Z: is its root.
std::string EnglishFile() {
    // A host path such as /a/b.txt becomes Z:\a\b.txt.
    std::string path = "Z:";
    for (const char* c = LUMARQ_ENGLISH_LANGUAGE_FILE; *c != '\0'; ++c)
        path += *c == '/' ? '\\' : *c;
    return path;
}

// Both ends belong to the range, so a single key has first equal to last.
struct KeyRange {
    int first;
    int last;
};

// Writes out the keys of all ranges in order: prefix String with {1, 2} and {9, 9} gives String1,
// String2 and String9.
std::vector<std::string> Keys(const char* prefix, std::initializer_list<KeyRange> ranges) {
    std::vector<std::string> keys;
    for (const KeyRange& range : ranges) {
        for (int n = range.first; n <= range.last; ++n)
            keys.push_back(prefix + std::to_string(n));
    }
    return keys;
}

// Returns the lines in file order, duplicates included, which the check for repeated keys depends
// on. A file that cannot be opened gives an empty list, just as an empty file does; the
// ASSERT_FALSE on this result in the first test reports that case with the path.
std::vector<LanguageLine> ReadLines(const std::string& path) {
    std::vector<LanguageLine> lines;
    LanguageFileReader reader;
    if (!reader.Open(path.c_str()))
        return lines;
    LanguageLine line;
    // The same line object is filled again on each round, so the list stores a copy of it.
    while (reader.Next(line))
        lines.push_back(line);
    return lines;
}

bool IsNumber(const CString& key) {
    // Without this an empty key would pass as a number, since the loop below would find no
    // character to object to.
    if (key.IsEmpty())
        return false;
    for (int i = 0; i < key.GetLength(); ++i) {
        // isdigit is defined only for unsigned char values and EOF; a plain char above 0x7F may be
        // negative.
        if (!std::isdigit(static_cast<unsigned char>(key[i])))
            return false;
    }
    return true;
}

// Looks the key up without regard to case in the table of texts that are used as formats. The
// format test uses it to leave those lines out of the rule that a text reads no arguments.
bool IsFormatKey(const CString& key) {
    for (std::size_t i = 0; i < kLanguageFormatKeyCount; ++i) {
        if (key.CompareNoCase(kLanguageFormatKeys[i].key) == 0)
            return true;
    }
    return false;
}

TEST(EnglishLanguageFile, EveryKeyTheProgramAsksForHasAText) {
    // The gaps between the ranges, such as String8 and String11, are numbers this test does not
    // ask for. When the program starts to use another key, its number has to be added here for the
    // file to be checked for it.
    std::vector<std::string> keys = Keys("String", {{1, 7},     {9, 10},    {12, 17},   {21, 21},   {25, 25},
                                                    {27, 29},   {31, 33},   {35, 48},   {50, 52},   {56, 56},
                                                    {59, 59},   {63, 66},   {69, 70},   {72, 75},   {77, 77},
                                                    {79, 88},   {93, 98},   {100, 105}, {108, 124}, {126, 165},
                                                    {172, 214}, {251, 251}});
    for (const std::string& key :
         Keys("Dialog", {{0, 1}, {3, 3}, {6, 20}, {23, 25}, {27, 31}, {33, 39}, {50, 52}}))
        keys.push_back(key);
    for (const std::string& key : Keys("Xlass", {{1, 12}}))
        keys.push_back(key);
    // These keys fit no range: the two button texts and the version line, which has a number but
    // is no command.
    for (const char* key : {"Ok", "Cancel", "1469"})
        keys.push_back(key);
    // The commands' tooltips and on-screen echo.
    for (int id : {ID_CMD_PLAY, ID_CMD_PAUSE, ID_CMD_STOP, ID_CMD_RECORD, ID_CMD_STRENGTH_QUALITY,
                   ID_CMD_RECORD_SCHEDULE, ID_CMD_COMMON_INTERFACE, ID_CMD_PROPERTIES, ID_CMD_LINKS, ID_CMD_FIRST,
                   ID_CMD_LAST, ID_CMD_FAVORITE_LIST, ID_CMD_CHANNEL_UP, ID_CMD_CHANNEL_DOWN, ID_CMD_FAST_FORWARD,
                   ID_CMD_FAST_BACKWARD, ID_CMD_TIME_SHIFTING, ID_CMD_PREVIEW, ID_CMD_CAPTURE, ID_CMD_EPG,
                   ID_CMD_TELETEXT, ID_CMD_MINIMIZE, ID_CMD_EXTEND_PANNEL, ID_CMD_HYPERLINK_CAPTURE,
                   ID_CMD_MULTI_CAPTURE, ID_CMD_AV_DVB, ID_CMD_VIDEO_EFFECT_CAB, ID_CMD_CHANNEL_SCAN,
                   ID_CMD_ADVANCE_EPG, ID_CMD_SUBTITLE, ID_CMD_HIBERNATE, ID_CMD_LANGUAGE, ID_CMD_FM, ID_CMD_RED,
                   ID_CMD_GREEN, ID_CMD_YELLOW, ID_CMD_BLUE, ID_CMD_LEFT_RIGHT_SPEAKER_CTRL, ID_CMD_SKIP,
                   ID_CMD_ZOOM_PLUS, ID_CMD_ZOOM_MINUS, ID_CMD_SUB_PICTURE_PIP, ID_CMD_REPLAY,
                   ID_CMD_FM_AUTO_SCAN_BACKWARD, ID_CMD_FM_STEP_SCAN_BACKWARD, ID_CMD_SET,
                   ID_CMD_FM_STEP_SCAN_FORWARD, ID_CMD_FM_AUTO_SCAN_FORWARD, ID_CMD_FM_AND_FAST_BACKWARD,
                   ID_CMD_FM_AND_FAST_FORWARD, ID_CMD_POP, ID_CMD_PIP, ID_CMD_SINGLE, ID_CMD_PIP_POP_RC,
                   ID_CMD_RECORD_LIST_REMOVE_CTR, ID_CMD_PIP_POP_SWITCH, ID_CMD_VIDEO_WINDOW_SWITCH, ID_FAV_UP,
                   ID_FAV_DOWN, ID_FAV_LIST_MOVE, ID_FAV_LIST_VIEW, ID_FAV_CLOSE, ID_FAV_RESTORE,
                   ID_FAV_LIST_SATELLITE, ID_FAV_LIST_SCRAMBLE, ID_FAV_LIST_FREE_TO_AIR, ID_FAV_LIST_TV,
                   ID_FAV_LIST_RADIO, ID_FAV_LIST_CABLE, ID_FAV_LIST_TERRESTRIAL, ID_FAV_LIST_SCT,
                   ID_FAV_LIST_FSTR, ID_FAV_ASCEND, ID_FAV_DESCEND, ID_FAV_LIST_FM, ID_SLIDER_VOLUME, ID_SLIDER_TIME,
                   ID_CMD_LAST_CHANNEL, ID_CMD_TOP_MOST, ID_CMD_TIME_SHIFT_PAUSE, ID_CMD_VOLUME_INCREASE,
                   ID_CMD_VOLUME_DECREASE, ID_CMD_CONTROL_PANEL, ID_CMD_FAVORITE_LIST_KEY, ID_CMD_MUTE,
                   ID_CMD_SHOW_PANEL_FULLSCREEN, ID_CMD_FULL_SCREEN, ID_ASPECT_USER_DEFINITION, ID_ASPECT_4_3,
                   ID_ASPECT_16_9, ID_ASPECT_RATIO, ID_APP_ABOUT, ID_HELP})
        keys.push_back(std::to_string(id));

    const std::string file = EnglishFile();
    // Stops here with the path if nothing could be read, rather than going on to look up each key.
    ASSERT_FALSE(ReadLines(file).empty()) << file;
    // An empty result stands for a key without a text, so comparing with "" finds missing lines as
    // well as empty ones.
    for (const std::string& key : keys)
        EXPECT_STRNE("", GetLangString(file.c_str(), key.c_str()).GetString()) << key;

    const char* const classes[] = {"News",    "Sports",    "Movie",  "Music",  "Business", "Drama",
                                   "Variety", "Education", "Adult",  "Nature", "Politics", "Vogue"};
    // The keys count from 1 and the array from 0, so classes[0], News, belongs to Xlass1 and
    // classes[11], Vogue, to Xlass12. The exact words are compared, so a changed order in the file
    // fails too.
    for (int i = 0; i < 12; ++i) {
        const std::string key = "Xlass" + std::to_string(i + 1);
        EXPECT_STREQ(classes[i], GetLangString(file.c_str(), key.c_str()).GetString()) << key;
    }
}

// Where prompt and tip differ, one line cannot hold both: the string table
// keeps them.
TEST(EnglishLanguageFile, CommandsWithTwoTextsAreLeftToTheStringTable) {
    const std::string file = EnglishFile();
    // An empty result means the file has no line for the id. Adding a line for one of these
    // commands makes this test fail, even if its text is right for one of the two uses.
    for (int id : {ID_APP_EXIT, ID_CMD_RECORD_LIST, ID_CMD_LEFT_SPEAKER, ID_CMD_RIGHT_SPEAKER,
                   ID_CMD_FULL_SCREEN_RESTORE})
        EXPECT_STREQ("", GetLangString(file.c_str(), std::to_string(id).c_str()).GetString()) << id;
}

TEST(EnglishLanguageFile, FormatTextsReadTheProgramsArgumentsAndNoOtherTextReadsAny) {
    const std::string file = EnglishFile();
    for (std::size_t i = 0; i < kLanguageFormatKeyCount; ++i) {
        // The wording may differ from the built-in text; what has to agree is the arguments the
        // two formats read, because the program passes the same ones to either.
        const CString text = GetLangString(file.c_str(), kLanguageFormatKeys[i].key);
        EXPECT_TRUE(SameFormatArguments(text, kLanguageFormatKeys[i].builtIn)) << kLanguageFormatKeys[i].key;
    }
    // The remaining texts must be readable as formats and read no argument, so a stray conversion
    // such as %d in a plain text fails here.
    for (const LanguageLine& line : ReadLines(file)) {
        if (IsFormatKey(line.key))
            continue;
        // Made anew for each line, so arguments found in one text cannot count against the next.
        std::vector<std::string> arguments;
        EXPECT_TRUE(ReadFormatArguments(line.value, arguments) && arguments.empty())
            << line.key.GetString() << "=" << line.value.GetString();
    }
}

// Every line is read: one key each, no empty text, and numbers only for the
// version line and commands, since a numbered line sets that control in
// every dialog.
TEST(EnglishLanguageFile, EveryLineIsAKeyReadOnceWithAText) {
    std::set<std::string> seen;
    for (const LanguageLine& line : ReadLines(EnglishFile())) {
        // Adds the key to each failure message below, as most of these checks do not print it
        // themselves.
        SCOPED_TRACE(line.key.GetString());
        EXPECT_FALSE(line.key.IsEmpty());
        EXPECT_FALSE(line.value.IsEmpty());
        // Keys are collected in upper case, so a line "ok" after a line "Ok" counts as a repeat
        // although the spelling differs.
        CString upper = line.key;
        upper.MakeUpper();
        EXPECT_TRUE(seen.insert(upper.GetString()).second) << "a second line of the key is never read";
        // Refuses each key that begins with Page in any mix of case, not just Page followed by a
        // number.
        EXPECT_NE(0, upper.Left(4).Compare("PAGE"));
        if (IsNumber(line.key)) {
            const int id = std::atoi(line.key);
            // 32768 is 0x8000, where MFC command ids begin by convention. A line with a low number
            // such as 1000 would set the control of that id in the dialogs that have one.
            EXPECT_TRUE(id == 1469 || id >= 32768) << id;
        }
    }
}

}  // namespace
