/*
 * Builds the menu in one pass of appends, so the order of the calls is the order of the items.
 * Command items get their text through commandText, cut down to the tip, and default-made entries
 * separate the groups. The facts decide the check marks, whether the last-channel item appears,
 * which panel item is offered and how the full-screen item reads.
 */
#include "app/ContextMenuModel.h"

#include "app/CommandTexts.h"
#include "lumarq/CommandIds.h"

std::vector<ContextMenuItem> BuildContextMenu(const ContextMenuFacts& f,
                                              const std::function<std::string(unsigned id)>& commandText,
                                              const std::function<std::string(const char* key)>& languageText) {
    std::vector<ContextMenuItem> menu;
    const auto item = [&](unsigned id, bool checked = false) {
        menu.push_back({id, GetPartAfterNewline(commandText(id)), checked});
    };
    const auto separator = [&] { menu.push_back({}); };
    const int s = f.playState;

    // States 1 and 5 both check Play, and 6 and 7 both check time shifting; a state not tested
    // here leaves these seven items unchecked.
    item(ID_CMD_PLAY, s == 1 || s == 5);
    item(ID_CMD_PAUSE, s == 3);
    item(ID_CMD_STOP, s == 2);
    item(ID_CMD_RECORD, s == 4);
    item(ID_CMD_FAST_BACKWARD, s == 11);
    item(ID_CMD_FAST_FORWARD, s == 10);
    item(ID_CMD_TIME_SHIFTING, s == 6 || s == 7);
    separator();

    item(ID_CMD_CHANNEL_UP);
    item(ID_CMD_CHANNEL_DOWN);
    if (f.deviceCount <= 1) {
        item(ID_CMD_LAST_CHANNEL);
    }
    item(ID_CMD_EPG);
    item(ID_CMD_PREVIEW);
    item(ID_CMD_CAPTURE);
    item(ID_CMD_TELETEXT, f.teletextOn);
    item(ID_CMD_LANGUAGE);
    item(ID_CMD_MUTE, f.muted);
    separator();

    item(ID_CMD_PROPERTIES);
    item(ID_CMD_CHANNEL_SCAN);
    item(ID_CMD_RECORD_LIST);
    item(ID_CMD_FAVORITE_LIST, f.favouriteWindowVisible);
    if (f.maximised) {
        item(ID_CMD_SHOW_PANEL_FULLSCREEN, f.panelShownFullScreen);
    } else {
        item(ID_CMD_CONTROL_PANEL);
    }
    std::string fullScreen = languageText(f.maximised ? "String194" : "String195");
    if (fullScreen.empty()) {
        fullScreen = f.maximised ? "Restore Screen" : "Full Screen";
    }
    // Added directly because its text comes from languageText, not from a command text with a tip
    // to cut out.
    menu.push_back({ID_CMD_FULL_SCREEN, fullScreen, false});
    separator();

    item(ID_CMD_TOP_MOST, f.topMost);
    separator();
    item(ID_APP_ABOUT);
    separator();
    item(ID_APP_EXIT);
    return menu;
}
