/*
 * Receiver kind bits choose a registry key format and a list file, and text rules build the
 * download URL, the browser path and its quoted argument. The result of ListFileOfKind feeds
 * ListFileUrl, which answers a source without a path with empty text.
 */
#include "app/WebLinks.h"

#include <cctype>

namespace weblinks {

const char* LinkKeyFormat(uint32_t allKinds) {
    switch (allKinds) {
    case 1:
    case 2:
    case 256:
        return "%s\\Standard -S Web";
    case 4:
    case 128:
        return "%s\\Standard -C Web";
    default:
        // A mix of kinds matches no case: 1 with 8 gives 9 and takes the -T key through the mask,
        // 1 with 4 gives 5 and null.
        return (allKinds & 0x78) ? "%s\\Standard -T Web" : nullptr;
    }
}

int ClampLinkCount(uint32_t webCount) {
    // Compared as unsigned, so 0xFFFFFFFF becomes 10 and not a negative count.
    return webCount > static_cast<uint32_t>(kMaxLinks) ? kMaxLinks : static_cast<int>(webCount);
}

ListFileSource ListFileOfKind(uint32_t kind) {
    switch (kind) {
    case 8:
    case 16:
    case 32:
    case 64:
        return {ListStore::countries, "/files/QVDB_NEW.txt", "QVDB_NEW.txt", "Update Terrestrial list"};
    case 1:
    case 2:
    case 256:
        return {ListStore::satellites, "/files/satellite.dlt", "satellite.dlt", "Update satellite list"};
    case 4:
    case 128:
        return {ListStore::scanSettings, "/files/utilities/cable.dlt", "Cable.dlt", "Update Cable list"};
    default:
        return {};
    }
}

std::string ListFileUrl(const std::string& base, const ListFileSource& source) {
    if (!source.urlPath)
        return {};
    std::string lower;
    for (char c : base)
        lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (lower.rfind("http://", 0) != 0 && lower.rfind("https://", 0) != 0)
        return {};
    std::string url = base;
    // The list paths begin with a slash, so slashes that end the base go first.
    while (!url.empty() && url.back() == '/')
        url.pop_back();
    return url + source.urlPath;
}

std::string BrowserOfCommand(const std::string& command) {
    if (command.empty())
        return command;
    if (command[0] == '"') {
        const std::size_t end = command.find('"', 1);
        return end == std::string::npos ? command.substr(1) : command.substr(1, end - 1);
    }
    const std::size_t lastBackslash = command.rfind('\\');
    // Starting after the last backslash keeps the blank in C:\Program Files\b.exe %1 from ending
    // the path early.
    const std::size_t blank = command.find(' ', lastBackslash == std::string::npos ? 0 : lastBackslash + 1);
    return blank == std::string::npos ? command : command.substr(0, blank);
}

std::string QuotedArgument(const std::string& text) {
    std::string argument = "\"";
    std::size_t backslashes = 0;
    for (char c : text) {
        // Backslashes are held back until the next character shows whether they stand before a
        // quote.
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        if (c == '"') {
            argument.append(backslashes * 2 + 1, '\\');
        } else {
            argument.append(backslashes, '\\');
        }
        backslashes = 0;
        argument += c;
    }
    // Doubled, or a final backslash would escape the closing quote.
    argument.append(backslashes * 2, '\\');
    return argument + "\"";
}

}  // namespace weblinks
