// Command texts of the language file have the form prompt, line feed, tip:
// menus and sheet captions show the tip, the OSD echo the prompt.
#pragma once

#include <string>

// The part after the last line feed, or the whole text.
std::string GetPartAfterNewline(const std::string& text);
// The part before the first line feed; the whole text when it has none or
// starts with one.
std::string GetPartBeforeNewline(const std::string& text);
