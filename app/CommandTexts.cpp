/*
 * Cuts a text at its last or its first line feed, so lines a, b, c give c or a.
 */
#include "app/CommandTexts.h"

std::string GetPartAfterNewline(const std::string& text) {
    const std::size_t at = text.rfind('\n');
    return at == std::string::npos ? text : text.substr(at + 1);
}

std::string GetPartBeforeNewline(const std::string& text) {
    const std::size_t at = text.find('\n');
    return at == std::string::npos || at == 0 ? text : text.substr(0, at);
}
