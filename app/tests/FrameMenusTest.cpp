// The context menu's items, the Channel Scan sheet's pages and the command
// text parts they show.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "app/CommandTexts.h"
#include "app/ContextMenuModel.h"
#include "app/ScanSheetPages.h"
#include "lumarq/CommandIds.h"

namespace {

// Gives each command a text with two distinguishable parts, so an item's text shows which part the
// menu took: 32771 becomes "Prompt 32771", a line feed and "Tip 32771".
std::string CommandText(unsigned id) { return "Prompt " + std::to_string(id) + "\nTip " + std::to_string(id); }

struct Menu {
    std::vector<ContextMenuItem> items;

    // The pointer leads into items, so it lasts only as long as this Menu; null means that no item
    // has the id. Id 0 occurs several times in a menu, and for it the first one would be returned.
    const ContextMenuItem* Find(unsigned id) const {
        for (const ContextMenuItem& item : items) {
            if (item.id == id) return &item;
        }
        return nullptr;
    }
    // Keeps the menu's order, so an expected list has to name the checked items from top to
    // bottom.
    std::vector<unsigned> Checked() const {
        std::vector<unsigned> ids;
        for (const ContextMenuItem& item : items) {
            if (item.checked) ids.push_back(item.id);
        }
        return ids;
    }
};

// For a key the test did not give, operator[] inserts an empty string, so the builder receives
// empty text for it. Tests without texts therefore see the built-in wording, such as "Full
// Screen".
Menu Build(const ContextMenuFacts& facts, std::map<std::string, std::string> texts = {}) {
    return {BuildContextMenu(facts, CommandText, [&](const char* key) { return texts[key]; })};
}

TEST(ContextMenu, ItemsAndTextsOfANormalWindow) {
    const Menu menu = Build({2, 1});
    // The order counts as well as the ids: a 0 stands between two groups, and a command moved to
    // another group fails the comparison.
    const std::vector<unsigned> expected = {
        ID_CMD_PLAY, ID_CMD_PAUSE, ID_CMD_STOP, ID_CMD_RECORD, ID_CMD_FAST_BACKWARD, ID_CMD_FAST_FORWARD,
        ID_CMD_TIME_SHIFTING, 0, ID_CMD_CHANNEL_UP, ID_CMD_CHANNEL_DOWN, ID_CMD_LAST_CHANNEL, ID_CMD_EPG,
        ID_CMD_PREVIEW, ID_CMD_CAPTURE, ID_CMD_TELETEXT, ID_CMD_LANGUAGE, ID_CMD_MUTE, 0, ID_CMD_PROPERTIES,
        ID_CMD_CHANNEL_SCAN, ID_CMD_RECORD_LIST, ID_CMD_FAVORITE_LIST, ID_CMD_CONTROL_PANEL, ID_CMD_FULL_SCREEN, 0,
        ID_CMD_TOP_MOST, 0, ID_APP_ABOUT, 0, ID_APP_EXIT};
    std::vector<unsigned> ids;
    for (const ContextMenuItem& item : menu.items) ids.push_back(item.id);
    EXPECT_EQ(expected, ids);
    EXPECT_EQ("Tip 32771", menu.Find(ID_CMD_PLAY)->text);
    EXPECT_EQ("Full Screen", menu.Find(ID_CMD_FULL_SCREEN)->text);
    EXPECT_EQ((std::vector<unsigned>{ID_CMD_STOP}), menu.Checked());
}

TEST(ContextMenu, ChecksFollowTheState) {
    // Several play states can share one check: 1 and 5 both check Play, 6 and 7 both check time
    // shifting. State 0 checks nothing, not even Stop, which belongs to state 2.
    const struct {
        int playState;
        std::vector<unsigned> checked;
    } cases[] = {{1, {ID_CMD_PLAY}},          {5, {ID_CMD_PLAY}},          {3, {ID_CMD_PAUSE}},
                 {4, {ID_CMD_RECORD}},        {11, {ID_CMD_FAST_BACKWARD}}, {10, {ID_CMD_FAST_FORWARD}},
                 {6, {ID_CMD_TIME_SHIFTING}}, {7, {ID_CMD_TIME_SHIFTING}},  {0, {}}};
    for (const auto& c : cases) {
        EXPECT_EQ(c.checked, Build({c.playState, 1}).Checked()) << c.playState;
    }
    ContextMenuFacts all{0, 1, true, true, true, false, false, true};
    // The extra parentheses are needed because the macro would otherwise split its arguments at
    // the commas inside the braces. Play state 0 adds no check, so the four listed come from the
    // flags alone.
    EXPECT_EQ((std::vector<unsigned>{ID_CMD_TELETEXT, ID_CMD_MUTE, ID_CMD_FAVORITE_LIST, ID_CMD_TOP_MOST}),
              Build(all).Checked());
}

TEST(ContextMenu, MaximisedAndSeveralDevices) {
    ContextMenuFacts facts{1, 2};
    facts.maximised = true;
    facts.panelShownFullScreen = true;
    const Menu empty = Build(facts);
    EXPECT_EQ(nullptr, empty.Find(ID_CMD_LAST_CHANNEL));
    EXPECT_EQ(nullptr, empty.Find(ID_CMD_CONTROL_PANEL));
    // Stops the test here if the item is missing, since the next line reads through the pointer.
    ASSERT_NE(nullptr, empty.Find(ID_CMD_SHOW_PANEL_FULLSCREEN));
    EXPECT_TRUE(empty.Find(ID_CMD_SHOW_PANEL_FULLSCREEN)->checked);
    EXPECT_EQ("Restore Screen", empty.Find(ID_CMD_FULL_SCREEN)->text);
    // The Menu is a temporary that lives until the comparison is done, so the pointer may be used
    // within this expression but not stored. A given String194 replaces the built-in "Restore
    // Screen".
    EXPECT_EQ("Back", Build(facts, {{"String194", "Back"}}).Find(ID_CMD_FULL_SCREEN)->text);
    facts.maximised = false;
    // Both texts are given so that a mix-up would show: the window that is not maximised has to
    // take String195, "Big".
    EXPECT_EQ("Big", Build(facts, {{"String195", "Big"}, {"String194", "Back"}}).Find(ID_CMD_FULL_SCREEN)->text);
}

TEST(CommandTexts, Parts) {
    // In the row with three lines the middle one, B, is in neither part. A text without a line
    // feed serves whole as both parts.
    const struct {
        const char* text;
        const char* before;
        const char* after;
    } cases[] = {{"Play\nStart playing", "Play", "Start playing"},
                 {"Play", "Play", "Play"},
                 {"\nTip", "\nTip", "Tip"},
                 {"A\nB\nC", "A", "C"},
                 {"", "", ""}};
    for (const auto& c : cases) {
        EXPECT_EQ(c.before, GetPartBeforeNewline(c.text)) << c.text;
        EXPECT_EQ(c.after, GetPartAfterNewline(c.text)) << c.text;
    }
}

TEST(ScanSheetPages, PagesByReceiverKinds) {
    using P = ScanSheetPage;
    // The facts are a device manager flag, a mask of receiver kinds and a number for FM. EasySetup
    // comes first and Device last in each row; the mask decides what stands between. Without a
    // device manager the mask is ignored, even 0x1FFFFF. The FM page needs both a fitting analog
    // bit and a nonzero third value: 0x200 with 1 has it, while 0x200 with 0 and 0x10000 with 1 do
    // not.
    const struct {
        const char* name;
        ScanSheetFacts facts;
        std::vector<P> pages;
    } cases[] = {
        {"terrestrial only", {true, 0x08, 0}, {P::EasySetup, P::Terrestrial, P::Device}},
        {"no device manager", {false, 0x1FFFFF, 2}, {P::EasySetup, P::Device}},
        {"satellite and cable", {true, 0x101 | 0x04, 0}, {P::EasySetup, P::Satellite, P::Cable, P::Device}},
        {"ClearQAM", {true, 0x100000, 0}, {P::EasySetup, P::ClearQam, P::Device}},
        {"analog with FM", {true, 0x200, 1}, {P::EasySetup, P::AnalogTv, P::Fm, P::Device}},
        {"analog without an FM device", {true, 0x200, 0}, {P::EasySetup, P::AnalogTv, P::Device}},
        {"analog video only: no FM page", {true, 0x10000, 1}, {P::EasySetup, P::AnalogTv, P::Device}},
        {"every kind", {true, 0x7FFFFF, 1},
         {P::EasySetup, P::Satellite, P::Cable, P::ClearQam, P::Terrestrial, P::AnalogTv, P::Fm, P::Device}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.pages, ScanSheetPages(c.facts)) << c.name;
    }
}

}  // namespace
