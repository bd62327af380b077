// The frame's right-click menu as a list of items: what it offers, each
// item's text and which items carry a check mark, from the frame's state.
#pragma once

#include <functional>
#include <string>
#include <vector>

struct ContextMenuFacts {
    int playState = 0;
    int deviceCount = 0;
    bool teletextOn = false;
    bool muted = false;
    bool favouriteWindowVisible = false;
    bool maximised = false;
    bool panelShownFullScreen = false;  // the panel is shown in full screen
    bool topMost = false;
};

struct ContextMenuItem {
    unsigned id = 0;  // 0: a separator
    std::string text;
    bool checked = false;
};

// commandText gives a command's language text (prompt, line feed, tip); the
// item shows its tip. languageText gives the text of a "String" key, empty
// when the language file lacks it: Full screen reads "String194" when
// maximised, else "String195", with "Restore Screen" and "Full Screen" for
// empty texts.
std::vector<ContextMenuItem> BuildContextMenu(const ContextMenuFacts& facts,
                                              const std::function<std::string(unsigned id)>& commandText,
                                              const std::function<std::string(const char* key)>& languageText);
