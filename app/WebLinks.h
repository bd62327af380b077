// The Links menu's rules: where the registry keeps the web links of a
// receiver kind, which list file the update entry fetches, and how the
// browser of the "open" command is started with one argument. Plain code;
// the frame reads the registry and starts the programs.
#pragma once

#include <cstdint>
#include <string>

namespace weblinks {

constexpr int kMaxLinks = 10;
constexpr uint32_t kFirstLinkId = 33000;

// The settings subkey format ("%s\\Standard -S Web") of the kind bits of all
// receivers; null for kinds without links.
const char* LinkKeyFormat(uint32_t allKinds);
// "WebCount" as the menu uses it: at most kMaxLinks.
int ClampLinkCount(uint32_t webCount);

enum class ListStore { none, countries, satellites, scanSettings };

// The list file the update entry of a receiver kind fetches.
struct ListFileSource {
    ListStore store = ListStore::none;
    const char* urlPath = nullptr;   // on the list server: "/files/satellite.dlt"
    const char* fileName = nullptr;  // in the program folder, the name its store reads
    const char* menuText = nullptr;  // "Update satellite list"
};
// store none (and null texts) for a kind without a list file.
ListFileSource ListFileOfKind(uint32_t kind);
// The server's base URL with the file's path; empty when there is no base
// or the base is not an http or https URL.
std::string ListFileUrl(const std::string& base, const ListFileSource& source);

// The browser of an "open" command: the quoted text of a command that
// begins with a quote, else the text up to the first blank after the last
// backslash.
std::string BrowserOfCommand(const std::string& command);
// One argument however many blanks or quotes the text holds: quoted, with
// backslashes before a quote doubled and inner quotes escaped.
std::string QuotedArgument(const std::string& text);

}  // namespace weblinks
